#pragma once

#include "common/engine/TSystemLog.h"
#include "common/protocol/IKzServer.h"
#include "common/protocol/KzSessionProof.h"
#include "server/KzProofCheck.h"
#include "server/KzSessionIdentity.h"
#include "server/KzSessionTicker.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <mutex>

class KzMessageRelay;
class TKzPoolerManager;
class TKzRemoteObject;

// The server object of one client session. Each call borrows a data engine
// from the pool for its duration; inside a unit of work the session keeps
// one engine from BeginWork until CommitWork or RollbackWork. Until the
// client proved a user's password (VerifyUser) the session answers only
// what the login dialog needs.
class TKzServer : public IKzServer, public IKzSessionProof, public KzTickable
{
public:
    // Ticks without a data call after which a logged-in session is logged out.
    static constexpr int kIdleTicks = 12;

    // `ticker` drives the idle clock (may be null: then only tick() does).
    // `waitForAdmission`: the TCP road waits for a free engine at Login.
    // `relay`: the TCP road's instant messages (null: the session relays
    // none, as on the UDP road, which carries them itself).
    TKzServer(TKzPoolerManager &pool, KzSessionTicker *ticker = nullptr, bool waitForAdmission = true,
              KzMessageRelay *relay = nullptr);
    // The longest instant message, as table IM holds it.
    static constexpr int kMaxMessageLength = 200;
    ~TKzServer() override;

    // The catalogue reads allowed before the password proof: the login
    // dialog's department and user lists (never passwords: no result of any
    // read carries a stored password).
    static const QStringList &loginQueries();
    // Whether a read may run before the password proof: the login queries, or
    // the UI-text and ShowUser reads with exactly their own parameters.
    static bool isPreLoginRead(const QString &QueryName, const QVariantList &names, const QVariantList &values,
                               const QString &CustomParams);

    void Login(const QString &ClientID) override;
    QVariant GetData(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                     const QString &CustomParams, const QVariant &CustomParamValues) override;
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QVariant &DataTables,
                    QString &LogTableName) override;
    void ExecSQL(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                 const QString &CustomParams, const QVariant &CustomParamValues, QString &LogTableName) override;
    QDateTime GetDateTime() override;
    int GetVersion(double Param) override;
    void SetIPAddress(const QString &IPAddress) override;
    void ReSetCustomField() override;
    void Logout(const QString &ClientID) override;
    bool VerifyUser(const QString &UserID, const QString &Password) override;
    void BeginWork() override;
    void CommitWork() override;
    void RollbackWork() override;
    bool SendMsg(const QString &SendUserName, const QString &ReceiveUserName, const QString &Msg) override;
    QVariant ReceiveMsg() override;

    // One tick of the 10-second idle timer. Skipped while a call runs.
    void tick() override;
    // Rolls back a unit of work open longer than the server allows (the
    // tick does it too); skipped while a call runs. The road without a
    // ticker calls it.
    void expireWork();

    // State, for the window and the tests.
    bool logined() const;
    int loopCount() const;
    bool inWork() const;
    QString clientId() const;
    QString remoteAddress() const;
    KzSessionIdentity identity() const;
    // Whether the client proved a user (VerifyUser) and has not logged out.
    bool userProved() const override;
    QString provedUser() const override;

private:
    class Call;
    // Whether a call that found its connection broken may run again on a new
    // one: a read always, a write only when none of its statements ran.
    enum class Repeat { Read, Write };
    template <typename F>
    auto withEngine(F &&operation, Repeat repeat);
    void requireVerified() const;
    // KzError, and the session unproved, when the user changed under the proof.
    void requireProof(TKzRemoteObject &engine);
    void endWork(bool commit);
    static void rollBackLent(TKzRemoteObject &engine);
    void requireUnitIntact() const;
    // The user whose share the session's engines count against.
    QString shareKey() const;
    bool workTooLong() const;
    // Rolls the unit back and raises the message when it is open too long.
    void endWorkIfTooLong();
    void expireWorkLocked();
    void logoutLocked(bool explicitLogout);

    void requireRelay();

    TKzPoolerManager &m_pool;
    KzSessionTicker *m_ticker;
    const bool m_waitForAdmission;
    KzMessageRelay *const m_relay;

    mutable std::mutex m_mutex; // one call at a time; the ticker skips while held
    int m_loopCount = 0;
    QString m_clientId;
    bool m_logined = false;
    QString m_remoteAddress;
    KzSessionIdentity m_identity;
    KzProofCheck m_proof;
    TSystemLog m_systemLog;
    TKzRemoteObject *m_workEngine = nullptr;
    // A call inside the unit failed and ended it: the client still counts
    // itself inside, so its data calls are refused until it ends the unit.
    bool m_workFailed = false;
    // What ended the unit, when the client is to hear that rather than the
    // failed call's own message.
    QString m_workEndedBy;
    QString m_workUser; // whose share the unit counts against
    QElapsedTimer m_workClock;
};
