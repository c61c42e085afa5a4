#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <QDateTime>

#include "client/core/DM_Root.h"
#include "client/core/KzRoad.h"
#include "client/core/KzStartCalls.h"

class IKzIMWindowHost;
class KzServerConfig;
class KzSocketMessages;
class TKzRemoteObject;
class TSocketConnection;
class TSystemLog;
class TUDPConnection;

// The kind of a run.
enum TKzVersion { SQLSingle = 0, SQLLAN = 1, SQLInternet = 2, JetSingle = 3, JetLAN = 4, JetInternet = 5 };

// What the connection module needs of the module that creates it: the rows of
// the client's settings file and the server's clock.
class IKzConnectionHost
{
public:
    virtual ~IKzConnectionHost() = default;
    // A userconfig row's value; false when the row does not exist.
    virtual bool userConfigValue(const QString &configName, QString *value) const = 0;
    virtual QDateTime GetDateTime() = 0;
    // The read the host makes first once the road is open; over TCP it is
    // made ahead, beside the connecting notice (takeFirstRead).
    virtual std::optional<KzFirstRead> firstRead() const { return std::nullopt; }
};

// Decides once per run how the client reaches its database, by the files in
// the data folder: KzData.kz (single-user SQLite file), else ServerConfig.kz
// (a PostgreSQL database of this machine), else the application server over
// the network. Opens that road, logs the client in, checks that the server
// accepts this client version, and closes the road at the end. Also backs up
// and restores the database of the local modes, and hands received instant
// messages to the message windows.
class TDM_ConnectionForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr double ClientVersion = 2.69;
    static constexpr int DefaultServerPort = 3553;
    // Deadlines of the start (userconfig rows ConnectTimeout and
    // StartupTimeout, milliseconds): the connection to the server, and each
    // of the login and the version check.
    static constexpr int DefaultConnectTimeoutMs = 10000;
    static constexpr int DefaultStartupCallTimeoutMs = 20000;

    // Runs the whole set-up; its failures are shown in the application's error
    // box and leave the module without a road.
    TDM_ConnectionForm(IKzConnectionHost &host, const QString &dataFolder, QObject *owner = nullptr);
    ~TDM_ConnectionForm() override;

    // ---- state
    int Version = SQLSingle;
    QString ClientID;
    std::unique_ptr<TKzRemoteObject> LocalServer;
    std::unique_ptr<TSocketConnection> SocketConnection1;
    // The UDP client of the UDP road; null on the other roads.
    std::unique_ptr<TUDPConnection> UDPClient;
    // The users on line on the TCP road (kept by the instant messages).
    QStringList OnLineUser;
    QString ManagedUserName;
    QString ManagedPassword;
    bool UsedManaged = false;
    bool UseTransferService = false;
    QString CNCHost;

    // The road of the mode, made once when the mode's connection opened; null
    // when the set-up failed before that.
    KzRoad *road() const { return m_road.get(); }

    bool socketConnected() const;
    bool udpActive() const;
    // The log writer of the in-process engine (local modes).
    TSystemLog *localSystemLog() const { return m_systemLog.get(); }
    // The settings of the run, as read.
    const QString &protocol() const { return m_protocol; }
    const QString &serverName() const { return m_serverName; }
    int serverPort() const { return m_serverPort; }
    int udpPort() const { return m_udpPort; }
    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    int startupCallTimeoutMs() const { return m_startupCallTimeoutMs; }

    // ---- operations
    void CloseNet();
    // Reopens the socket and logs in again (the reconnect of the data-access
    // module). KzError when the socket cannot be opened.
    void reconnectSocket();
    // Backs the database up into the folder as KzData<yyyy-MM-dd>.bak, or,
    // when the day has one already, with the time added; the file written.
    // No file is ever overwritten: KzError when every name is taken.
    QString BackupDB(const QString &BackupPath);
    // True when the database was restored from the file; false when the user
    // declined to end the other sessions. A file of a later program is
    // refused ("KzLocalBackup_LaterVersion"); a restored database holds the
    // program's own query texts and default UI texts, whatever the file held.
    bool RestoreDB(const QString &RestoreFile);
    // True when no other session uses the database any more (PostgreSQL).
    bool KillActiveConnection(const QString &DBName);
    // Instant messages on the TCP road for the logged-in user: asked for
    // while active (the users on line into OnLineUser, messages to OnIMMsg).
    void setSocketMessagesActive(bool active);
    // Hands a message to the server for the receiver's client; false when
    // the server relays none or the receiver is not on line.
    bool SendSocketMessage(const QString &SendUserName, const QString &ReceiveUserName, const QString &IM_Msg);
    KzSocketMessages *socketMessages() const { return m_socketMessages.get(); }
    // The host's first read when it was made ahead (once; empty otherwise).
    std::optional<KzDataPacket> takeFirstRead();
    // An instant message received.
    void OnIMMsg(const QString &SendUserName, const QString &ReceiveUserName, const QString &IM_Msg);

    // The message windows (not owned); null: messages are dropped.
    void setIMWindowHost(IKzIMWindowHost *host) { m_imHost = host; }

    // The backup file name of a folder and a date text.
    static QString backupFileName(const QString &BackupPath, const QString &dateText);
    // The names a backup made at `when` may take, in the order tried: the
    // day's plain name, then with the time, then numbered.
    static QStringList backupFileNames(const QString &BackupPath, const QDateTime &when);

private:
    void createEvent();
    // Removes the copies a killed backup or restore left (at the start).
    void removeUnfinishedCopies();
    void readSettings();
    void openJetMode();
    void openServerMode();
    void openNetworkMode();
    void openUdpMode();
    // Logs a new UDP session in (at start and after a reconnection).
    void loginUdp();
    // False when the server could not be reached (shown as such).
    bool login();
    void checkVersion();
    void cannotConnect();
    QString serverConfigPath() const;
    const KzServerConfig &serverConfig();
    QString pgConnectionString(const QString &database);

    IKzConnectionHost &m_dataAccess;
    std::unique_ptr<KzRoad> m_road;
    std::unique_ptr<KzSocketMessages> m_socketMessages;
    // The start's calls over TCP, until the first read is taken.
    std::unique_ptr<KzStartCalls> m_startCalls;
    QString m_dataFolder;
    IKzIMWindowHost *m_imHost = nullptr;
    std::unique_ptr<TSystemLog> m_systemLog;
    std::unique_ptr<KzServerConfig> m_serverConfig;

    QString m_protocol;
    QString m_serverName;
    int m_serverPort = 0;
    int m_udpPort = DefaultServerPort;
    QString m_transferServer;
    QString m_udpBroadcast;
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    bool m_connectTimeoutSet = false;
    int m_startupCallTimeoutMs = DefaultStartupCallTimeoutMs;
    bool m_autoConnect = false;
    QString m_commonUserName;
    QString m_commonPassword;
};
