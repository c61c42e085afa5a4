#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The one remote interface between KzClient and KzAppServer. The server
// implements it once per client session; the client's socket connection
// implements it by remote calls, so callers never see which road is in use.
//
// Every method reports a failure by throwing KzError with the message the user
// should see; over the wire that message travels unchanged.
//
// Values follow common/types/KzVariant.h: a data packet is a QByteArray in a
// QVariant, parameter lists are QVariantList.
class IKzServer
{
public:
    // Dispatch identifiers; the wire carries them after a name resolution.
    enum DispId : int {
        DispLogin = 301,
        DispGetData = 302,
        DispUpdateData = 303,
        DispExecSQL = 304,
        DispGetDateTime = 305,
        DispGetVersion = 306,
        DispSetIPAddress = 307,
        DispReSetCustomField = 308,
        DispLogout = 309,
        // Added so that the server knows who is calling and can run several
        // calls as one database transaction.
        DispVerifyUser = 310,
        DispBeginWork = 311,
        DispCommitWork = 312,
        DispRollbackWork = 313,
        // Added so that instant messages reach the users of the TCP road.
        DispSendMsg = 314,
        DispReceiveMsg = 315,
    };

    virtual ~IKzServer() = default;

    virtual void Login(const QString &ClientID) = 0;
    // Returns a data packet (QByteArray in a QVariant).
    virtual QVariant GetData(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                             const QString &CustomParams, const QVariant &CustomParamValues) = 0;
    // DataTables: QVariantList of delta packets (QByteArray each). LogTableName
    // travels by reference: whatever the server leaves in it comes back to the
    // caller's variable.
    virtual void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QVariant &DataTables,
                            QString &LogTableName) = 0;
    virtual void ExecSQL(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                         const QString &CustomParams, const QVariant &CustomParamValues, QString &LogTableName) = 0;
    virtual QDateTime GetDateTime() = 0;
    virtual int GetVersion(double Param) = 0;
    virtual void SetIPAddress(const QString &IPAddress) = 0;
    virtual void ReSetCustomField() = 0;
    virtual void Logout(const QString &ClientID) = 0;

    // Proves that the session's user knows the password. True when UserID
    // (the user's key, as the login dialog's user list gives it) and Password
    // match the stored hash; false on a wrong user or password. Until a proof
    // succeeds, the server only answers what the login dialog needs.
    virtual bool VerifyUser(const QString &UserID, const QString &Password) = 0;
    // A unit of work: from BeginWork until CommitWork or RollbackWork every
    // call of the session runs in one transaction on one engine. A session that
    // ends without committing rolls back.
    virtual void BeginWork() = 0;
    virtual void CommitWork() = 0;
    virtual void RollbackWork() = 0;

    // Instant messages between the users of one server on the TCP road.
    // SendMsg hands the text to every session of the receiver; the sender
    // must be the session's own user (proved). True when a session took it.
    virtual bool SendMsg(const QString &SendUserName, const QString &ReceiveUserName, const QString &Msg) = 0;
    // What waits for this session: a variant array of two arrays, the names
    // of the users on line, and the messages as sender, receiver and text in
    // turn, oldest first. Each message is handed over once.
    virtual QVariant ReceiveMsg() = 0;
};

// Makes the session object of one client connection; peerAddress is the
// client's dotted IPv4 address. The socket server calls it on the connection's
// own thread, so the object (and any timer it owns) lives there; it is
// destroyed on that thread when the client frees it or the connection ends.
using KzSessionFactory = std::function<std::unique_ptr<IKzServer>(const QString &peerAddress)>;
