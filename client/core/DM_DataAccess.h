#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

#include "client/core/DM_Connection.h"
#include "client/core/DM_Root.h"
#include "client/core/KzServerClock.h"
#include "client/core/KzUnitSaves.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class IKzServer;
class KzError;
class KzRoad;
class QTimer;
class TDM_CustomFieldForm;
class TKzRemoteObject;

// The one gate through which the client reaches data. Every call goes down
// the road the connection module opened (KzRoad: the data engine in this
// process in the local modes, the application server over TCP in the network
// mode), whichever it is. The module also owns
// the client's settings file UserConfig.kz, the cached server clock and the
// cache of UI texts.
class TDM_DataAccessForm : public TDM_RootForm, public IKzConnectionHost
{
    Q_OBJECT
public:
    // Opens UserConfig.kz in `dataFolder`, creates the connection module
    // (which picks the mode and opens the road) and, with a road open, fetches
    // the UI texts and creates the UI-text module. KzError when the settings
    // file cannot be opened; a connection failure leaves the module without a
    // road (roadOpen() false) after the connection module reported it.
    explicit TDM_DataAccessForm(const QString &dataFolder, QObject *owner = nullptr);
    ~TDM_DataAccessForm() override;

    const QString &dataFolder() const { return m_dataFolder; }
    TDM_ConnectionForm *ConnectionForm() const { return m_connection; }
    // A road is open: the in-process engine, or the connected socket.
    bool roadOpen() const;
    // Run (once the failed call has been reported) when the server has
    // dropped the user's proof: he was forbidden, deleted, moved to another
    // group or given a new password. The frame shows the login dialog.
    std::function<void()> onProofLost;

    // Start-up check of what must lie in the data folder (UserConfig.kz, and
    // the folder writable); false with the message to show.
    static bool CheckFile(const QString &dataFolder, QString *message);

    // ---- data calls
    KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                         const QString &CustomParams, const QVariantList &CustomParamValues);
    KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues);
    // Saves the changes of the datasets (one per table name). The change logs
    // are merged only after the call returned normally; any failure keeps them.
    // Inside a unit of work the merge is tentative until the unit ends: a
    // rollback leaves the changes pending again (KzUnitSaves).
    // A refusal in the database's own words raises a KzDatabaseFailure with
    // "DM_DataAccessForm_SaveFailed" (KzDatabaseFailure.h); so do ExecSQL and
    // CommitWork, and reads with "DM_DataAccessForm_DatabaseFailed".
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDataSet *> &DataSets,
                    const QString &LogTableName);
    void ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                 const QString &CustomParams, const QVariantList &CustomParamValues, const QString &LogTableName);
    void ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                 const QString &LogTableName);
    // The server interface of the socket; when the socket is closed, asks
    // whether to reconnect and returns the reopened one, or null on No.
    IKzServer *FAppServer();

    // A unit of work on the open road: every call until CommitWork or
    // RollbackWork runs in one database transaction. Callers use the scope
    // KzUnitOfWork rather than these.
    void BeginWork();
    void CommitWork();
    void RollbackWork();
    bool InWork() const;
    // Which unit of work is open (KzRoad::workNumber); 0 outside a unit.
    quint64 WorkNumber() const;
    // Runs `undo` if the open unit of work rolls back, once the datasets it
    // saved have their changes pending again: what a save wrote into a row
    // that the database no longer holds (a claimed number) is taken back.
    // Nothing happens outside a unit.
    void whenRolledBack(std::function<void()> undo);
    // Runs `work` in the open unit of work, or in a unit of its own that is
    // committed when `work` returns and rolled back when it throws.
    void RunInWork(const std::function<void()> &work);

    // What UpdateData sends for each dataset (a pending edit posted first; an
    // empty delta for a closed or unchanged one), and what it does after the
    // save returned: merge each open dataset's change log.
    static QList<KzDeltaPacket> PendingDeltas(const QList<KzDataSet *> &DataSets);
    static void MergeChangeLogs(const QList<KzDataSet *> &DataSets);

    // The user's password proof: the server checks it in network mode, the
    // engine's stored hash is checked here in the local modes. A proof that
    // succeeded is repeated after a reconnection.
    bool VerifyUserPassword(const QString &UserID, const QString &Password);

    // The server's current time (the machine's in a local mode).
    QDateTime GetDateTime() override;
    // The server's time for a display that must never wait: the machine's in
    // a local mode, else the offset taken at the last fetch carried on; an
    // invalid date-time while the road is closed or the time was never fetched.
    QDateTime knownServerTime() const;
    // True when no system option ShowUser exists or its Entry is "yes".
    bool GetShowUserbySystemOption();

    // ---- UI texts
    // The read of the UI texts, the first of every start.
    static KzFirstRead customFieldRead();
    std::optional<KzFirstRead> firstRead() const override { return customFieldRead(); }
    void GetCustomData();
    void CreateCustomList();
    QString GetCustomFieldValue(const QString &CustomFieldName);

    // ---- per-user options (rows of table userconfig; a write saves at once)
    int SysFontSize() const;
    void setSysFontSize(int size);
    bool HideCustomerList() const;
    void setHideCustomerList(bool on);
    bool InComing() const;
    void setInComing(bool on);
    bool TrayIcon() const;
    void setTrayIcon(bool on);
    bool ShowWorktable() const;
    void setShowWorktable(bool on);
    bool Showbbs() const;
    void setShowbbs(bool on);

    // A userconfig row's value; false when the row does not exist.
    bool userConfigValue(const QString &configName, QString *value) const override;
    // Writes a userconfig row (appended when absent) and saves it at once.
    void setUserConfigValue(const QString &configName, const QString &value) { writeConfig(configName, value); }

    // Work dataset of the change-password dialog.
    KzDataSet RightDM_GetPasswordByUserID;
    // The rows of table userconfig.
    KzDataSet UserConfig;
    // The UI-text rows as fetched.
    KzDataSet FCustomField;
    // Refreshes the server clock every 30 seconds (userconfig row
    // ServerClockInterval, milliseconds, when set).
    QTimer *LoopTimer = nullptr;
    static constexpr int DefaultServerClockIntervalMs = 30000;
    // Format of the UI-text miss message.
    QString ECustomFieldNotFound;
    // The in-process engine of a local mode (owned by the connection module).
    TKzRemoteObject *FLocalServer = nullptr;
    // The engine on UserConfig.kz, for every write to that file.
    std::unique_ptr<TKzRemoteObject> FUserConfigConnection;
    // Look-and-feel kind of all windows (3 until the login dialog reads it).
    int FUISetting = 3;

private:
    // The road of the run; null when the set-up found none.
    KzRoad *road() const;
    // The road, open, for a read. A closed road is reopened without asking
    // (the server may be back); when that fails the reconnect question
    // decides, asked once per loss. Null on No and once the loss was told.
    KzRoad *openRoadOrAsk();
    // The road, open; KzError when it is closed (a save never reconnects: it
    // fails visibly and keeps its changes).
    KzRoad &openRoad();
    // A read on the open road. A read that lost its connection under it is
    // made once more on the reopened road: a read can be repeated safely.
    template <typename Result, typename Call>
    Result readOnRoad(Result none, Call call);
    // Runs a call that writes; a connection lost under it is reported as the
    // UI text (the transport's own words go to the log), a refusal in the
    // database's own words as the text of `failureKey`.
    template <typename Call>
    void writeOnRoad(const QString &failureKey, Call call);
    IKzServer *socketServer() const;
    bool askReconnect();
    // Hands the loss of the user's proof to onProofLost, after the call.
    void noteProofLost(const KzError &e);
    // The question of the UDP client after a failed exchange: asked once per
    // lost connection.
    bool askReconnectOnce(const QString &question);
    // Reopens the closed road; false (logged) when it cannot.
    bool reopenQuietly(KzRoad &r);
    [[noreturn]] void raiseNoRoad() const;
    void LoopTimerTimer();
    int serverClockIntervalMs() const;
    bool readFlag(const QString &name) const;
    void writeConfig(const QString &name, const QString &value);
    void writeFlag(const QString &name, bool on) { writeConfig(name, on ? QStringLiteral("yes") : QStringLiteral("")); }

    QString m_dataFolder;
    TDM_ConnectionForm *m_connection = nullptr;
    TDM_CustomFieldForm *m_customField = nullptr;
    KzServerClock m_clock;
    KzUnitSaves m_unitSaves;
    // The user was told that the connection was lost (the reconnect question
    // or a failed save's message) and it has not been opened since: nothing
    // asks again, and the next read reopens it when the server is back.
    bool m_lossTold = false;
    // The last reconnect question was answered No.
    bool m_reconnectRefused = false;
    QHash<QString, QString> FCustomList; // key (lower case) -> text
};

// The one instance, while it exists.
extern TDM_DataAccessForm *DM_DataAccessForm;
