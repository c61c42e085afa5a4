#include "client/core/DM_Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/protocol/KzAddressService.h"

#include "client/core/KzClientFiles.h"
#include "client/core/KzLocalBackup.h"
#include "client/core/KzLocalRoad.h"
#include "client/core/KzLongWork.h"
#include "client/core/KzRestoreOnSchema.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSocketMessages.h"
#include "client/core/KzTcpRoad.h"
#include "client/core/KzUdpRoad.h"
#include "client/core/UDPConnection.h"
#include "client/faces/KzIMWindows.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/engine/TSystemLog.h"
#include "common/protocol/DataBlockInterpreter.h"
#include "common/protocol/KzServerDispatch.h"
#include "common/protocol/SocketConnection.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzDatabaseAdmin.h"
#include "common/util/KzFormatSettings.h"
#include "common/util/KzUtils.h"

namespace {

const QString kVersionError = QStringLiteral("Version Error!");

int portOrDefault(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : TDM_ConnectionForm::DefaultServerPort;
}

// A deadline setting in milliseconds; a text that is no positive number
// keeps the default.
int timeoutOrDefault(const QString &text, int fallback)
{
    bool ok = false;
    const int ms = text.trimmed().toInt(&ok);
    return ok && ms > 0 ? ms : fallback;
}

} // namespace

TDM_ConnectionForm::TDM_ConnectionForm(IKzConnectionHost &host, const QString &dataFolder, QObject *owner)
    : TDM_RootForm(owner), m_dataAccess(host), m_dataFolder(dataFolder)
{
    UseTransferService = false;
    createEvent();
}

TDM_ConnectionForm::~TDM_ConnectionForm()
{
    m_startCalls.reset(); // the connection is this thread's again
    CloseNet();
}

std::optional<KzDataPacket> TDM_ConnectionForm::takeFirstRead()
{
    if (!m_startCalls)
        return std::nullopt;
    std::optional<KzDataPacket> read = m_startCalls->takeFirstRead();
    m_startCalls.reset();
    return read;
}

bool TDM_ConnectionForm::socketConnected() const
{
    return SocketConnection1 && SocketConnection1->Connected();
}

bool TDM_ConnectionForm::udpActive() const
{
    return UDPClient && UDPClient->Active();
}

void TDM_ConnectionForm::createEvent()
{
    removeUnfinishedCopies();
    try {
        readSettings();
        const QDir dir(m_dataFolder);
        if (QFileInfo::exists(dir.filePath(QString::fromLatin1(kzLocalDatabaseFileName))))
            openJetMode();
        else if (QFileInfo::exists(serverConfigPath()))
            openServerMode();
        else
            openNetworkMode();
    } catch (const std::exception &e) {
        // A local engine that could not be opened is no road.
        m_road.reset();
        LocalServer.reset();
        const auto *kz = dynamic_cast<const KzError *>(&e);
        KzClientMessages::showError(kz ? kz->message() : QString::fromLocal8Bit(e.what()));
    }
}

// ------------------------------------------------------------------ settings

void TDM_ConnectionForm::readSettings()
{
    m_protocol.clear();
    m_serverName.clear();
    m_commonUserName.clear();
    m_commonPassword.clear();
    ManagedUserName.clear();
    ManagedPassword.clear();
    m_serverPort = 0;
    m_udpPort = DefaultServerPort;
    m_transferServer.clear();
    m_udpBroadcast = QStringLiteral("255.255.255.255");
    m_autoConnect = false;
    UsedManaged = false;
    m_connectTimeoutMs = DefaultConnectTimeoutMs;
    m_connectTimeoutSet = false;
    m_startupCallTimeoutMs = DefaultStartupCallTimeoutMs;

    // Account passwords are kept sealed in UserConfig.kz under the key file
    // beside it; a password in clear text is refused.
    const auto secret = [this](const QString &name, const QString &value) -> QString {
        if (value.isEmpty())
            return value;
        if (!KzSecretBox::isSealed(value))
            throw KzError(kzUiText(QStringLiteral("DM_ConnectionForm_PlainSecret")).replace(QLatin1String("%s"), name));
        const QString keyFile = QDir(m_dataFolder).filePath(QString::fromLatin1(kzUserConfigKeyFileName));
        return KzSecretBox::open(keyFile).unseal(value);
    };

    QString v;
    if (m_dataAccess.userConfigValue(QStringLiteral("Protocol"), &v))
        m_protocol = v;
    if (m_dataAccess.userConfigValue(QStringLiteral("AutoConnect"), &v))
        m_autoConnect = v == QLatin1String("true");
    if (m_dataAccess.userConfigValue(QStringLiteral("ServerName"), &v))
        m_serverName = v;
    m_serverPort = DefaultServerPort;
    if (m_dataAccess.userConfigValue(QStringLiteral("ServerPort"), &v))
        m_serverPort = portOrDefault(v);

    // The UDP road: the server's port, the relay (host[:port]; empty: no
    // relay traffic) and the broadcast address of the automatic search ("off":
    // none).
    if (m_dataAccess.userConfigValue(QStringLiteral("UDPPort"), &v))
        m_udpPort = portOrDefault(v);
    if (m_dataAccess.userConfigValue(QStringLiteral("TransferServer"), &v))
        m_transferServer = v.trimmed();
    if (m_dataAccess.userConfigValue(QStringLiteral("UDPBroadcast"), &v) && !v.trimmed().isEmpty())
        m_udpBroadcast = v.trimmed();

    if (m_dataAccess.userConfigValue(QStringLiteral("ConnectTimeout"), &v)) {
        m_connectTimeoutMs = timeoutOrDefault(v, DefaultConnectTimeoutMs);
        m_connectTimeoutSet = m_connectTimeoutMs != DefaultConnectTimeoutMs;
    }
    if (m_dataAccess.userConfigValue(QStringLiteral("StartupTimeout"), &v))
        m_startupCallTimeoutMs = timeoutOrDefault(v, DefaultStartupCallTimeoutMs);

    if (m_dataAccess.userConfigValue(QStringLiteral("UseManaged"), &v) && v == QLatin1String("true")) {
        m_serverName.clear();
        m_serverPort = DefaultServerPort;
        if (m_dataAccess.userConfigValue(QStringLiteral("ManagedServer"), &v))
            m_serverName = v;
        if (m_dataAccess.userConfigValue(QStringLiteral("ManagedPort"), &v))
            m_serverPort = portOrDefault(v);
        if (m_dataAccess.userConfigValue(QStringLiteral("ManagedUserName"), &v))
            ManagedUserName = v;
        if (m_dataAccess.userConfigValue(QStringLiteral("ManagedPassword"), &v))
            ManagedPassword = secret(QStringLiteral("ManagedPassword"), v);
        UsedManaged = true;
        return;
    }

    if (m_dataAccess.userConfigValue(QStringLiteral("UseTransferService"), &v) && v == QLatin1String("true")) {
        m_serverName.clear();
        UseTransferService = true;
        // Without the row there is no account to ask the address service
        // with: it is not asked, and the server name stays empty.
        const bool haveAccount = m_dataAccess.userConfigValue(QStringLiteral("TransferCommonService"), nullptr);
        if (haveAccount) {
            if (m_dataAccess.userConfigValue(QStringLiteral("CommonUserName"), &v))
                m_commonUserName = v;
            if (m_dataAccess.userConfigValue(QStringLiteral("CommonPassword"), &v))
                m_commonPassword = secret(QStringLiteral("CommonPassword"), v);
        }
        // The address service's hosts are settings of the deployment.
        if (haveAccount && m_protocol == QLatin1String("TCP")) {
            QString host;
            if (m_dataAccess.userConfigValue(QStringLiteral("TransferServiceHost"), &host) && !host.isEmpty())
                m_serverName = kzAskAddressService(host, m_commonUserName, m_commonPassword);
            if (m_dataAccess.userConfigValue(QStringLiteral("TransferServiceHost2"), &host) && !host.isEmpty())
                CNCHost = kzAskAddressService(host, m_commonUserName, m_commonPassword);
        }
        // On the UDP road the relay tells the server's address at connect.
        if (m_serverName.isEmpty() && m_protocol != QLatin1String("UDP"))
            throw KzError(kzUiText(QStringLiteral("DM_ConnectionForm_NoTransferAddress")));
    }
}

QString TDM_ConnectionForm::serverConfigPath() const
{
    return QDir(m_dataFolder).filePath(QString::fromLatin1(kzServerConfigFileName));
}

const KzServerConfig &TDM_ConnectionForm::serverConfig()
{
    if (!m_serverConfig)
        m_serverConfig = std::make_unique<KzServerConfig>(KzServerConfig::loadFromFolder(m_dataFolder));
    return *m_serverConfig;
}

QString TDM_ConnectionForm::pgConnectionString(const QString &database)
{
    const KzPgRestoreTarget target = kzPgTargetFromConfig(serverConfig());
    const QString server =
        target.port > 0 ? target.host + QLatin1Char(':') + QString::number(target.port) : target.host;
    return kzPgConnectionString(server, database, target.user, target.password);
}

// ------------------------------------------------------------------ modes

void TDM_ConnectionForm::openJetMode()
{
    const QString path = QDir(m_dataFolder).filePath(QString::fromLatin1(kzLocalDatabaseFileName));
    kzMakeDatabaseFileWritable(path);
    Version = JetSingle;
    LocalServer = std::make_unique<TKzRemoteObject>();
    LocalServer->setDataBaseType(TKzDBType::Jet);
    // A damaged or empty file is named, with what is wrong with it. An empty
    // file would open as a new, empty database: it is refused like a damaged
    // one, in the engine's words for a database that cannot be opened.
    const QStringList mainTables{QStringLiteral("SQLText"), QStringLiteral("Lookup")};
    const QString problem = kzDatabaseFileProblem(path, mainTables);
    try {
        if (!problem.isEmpty())
            throw KzError(kzUiText(QStringLiteral("DM_ConnectionForm_DatabaseOpenFailed")));
        LocalServer->ConnectDB(QFileInfo(path).absoluteFilePath());
    } catch (const KzError &e) {
        const QString reason = problem.isEmpty() ? kzDatabaseFileProblem(path, mainTables) : problem;
        if (reason.isEmpty())
            throw;
        throw KzError(kzFileUnusableMessage(e.message(), path, reason));
    }
    m_systemLog = std::make_unique<TSystemLog>();
    m_systemLog->SourceIP = QStringLiteral("local");
    m_systemLog->Init(*LocalServer);
    LocalServer->setSystemLog(m_systemLog.get());
    m_road = std::make_unique<KzLocalRoad>(*LocalServer, m_systemLog.get());

    // Files of older versions lack this column of table stock.
    if (LocalServer->hasTable(QStringLiteral("stock"))) {
        const QStringList columns = LocalServer->database().columnNames(QStringLiteral("stock"));
        if (!columns.contains(QStringLiteral("Quote_Order_ID"), Qt::CaseInsensitive))
            LocalServer->ExecSQL(QStringLiteral("alter table stock add Quote_Order_ID varchar(50)\r\ngo"));
    }
}

void TDM_ConnectionForm::openServerMode()
{
    Version = SQLSingle;
    const QString conn = kzServerPgConnectionString(serverConfig());
    LocalServer = std::make_unique<TKzRemoteObject>();
    LocalServer->setDataBaseType(TKzDBType::ADO);
    LocalServer->ConnectDB(conn);
    m_systemLog = std::make_unique<TSystemLog>();
    m_systemLog->SourceIP = QStringLiteral("local");
    m_systemLog->Init(*LocalServer);
    LocalServer->setSystemLog(m_systemLog.get());
    m_road = std::make_unique<KzLocalRoad>(*LocalServer, m_systemLog.get());
}

void TDM_ConnectionForm::openNetworkMode()
{
    if (m_protocol == QLatin1String("UDP")) {
        openUdpMode();
        return;
    }
    SocketConnection1 = std::make_unique<TSocketConnection>();
    SocketConnection1->setServerGUID(QString::fromLatin1(kzServerClassGuid));
    SocketConnection1->setServerName(QString::fromLatin1(kzServerClassName));
    SocketConnection1->setConnectTimeoutMs(m_connectTimeoutMs);
    SocketConnection1->setCallTimeoutMs(m_startupCallTimeoutMs);
    // The calls go ahead while the notice is made; their outcomes are taken
    // below in the order they were always made.
    KzStartCalls::Plan plan;
    plan.host = m_serverName;
    plan.port = quint16(m_serverPort);
    plan.managed = UsedManaged;
    plan.managedUserName = ManagedUserName;
    plan.managedPassword = ManagedPassword;
    plan.clientId = NewGUIDText();
    plan.clientVersion = ClientVersion;
    plan.firstRead = m_dataAccess.firstRead();
    m_startCalls = std::make_unique<KzStartCalls>(*SocketConnection1, std::move(plan));
    // The user sees that the program is working while it waits for the
    // server; every wait has a deadline.
    const KzClientMessages::BusyNotice notice(kzUiText(QStringLiteral("DM_ConnectionForm_Connecting")));
    try {
        m_startCalls->open();
    } catch (const KzError &e) {
        qWarning("KzClient: cannot connect to %s:%d: %s", qUtf8Printable(m_serverName), m_serverPort,
                 qUtf8Printable(e.message()));
        bool reached = false;
        if (UseTransferService && !CNCHost.isEmpty()) {
            try {
                SocketConnection1->setHost(CNCHost);
                SocketConnection1->Open();
                reached = true;
            } catch (const KzError &second) {
                qWarning("KzClient: cannot connect to %s:%d: %s", qUtf8Printable(CNCHost), m_serverPort,
                         qUtf8Printable(second.message()));
            }
        }
        if (!reached) {
            cannotConnect();
            return;
        }
    }
    m_road = std::make_unique<KzTcpRoad>(*SocketConnection1, [this] { reconnectSocket(); });
    m_socketMessages = std::make_unique<KzSocketMessages>(*SocketConnection1);
    m_socketMessages->onMessage = [this](const QString &SendUserName, const QString &ReceiveUserName,
                                         const QString &IM_Msg) { OnIMMsg(SendUserName, ReceiveUserName, IM_Msg); };
    connect(m_socketMessages.get(), &KzSocketMessages::usersChanged, this,
            [this] { OnLineUser = m_socketMessages->users(); });
    if (!login())
        return;
    checkVersion();
    // Past the start, a call may take as long as its work needs.
    SocketConnection1->setCallTimeoutMs(-1);
}

void TDM_ConnectionForm::openUdpMode()
{
    const KzClientMessages::BusyNotice notice(kzUiText(QStringLiteral("DM_ConnectionForm_Connecting")));
    UDPClient = std::make_unique<TUDPConnection>();
    UDPClient->ServerIP = m_serverName;
    UDPClient->ServerPort = quint16(m_udpPort);
    UDPClient->FixedAddress = m_serverName;
    UDPClient->TransferServerHost = m_transferServer;
    // The relay is asked by the server's relay account, only with a relay.
    if (!m_transferServer.isEmpty()) {
        UDPClient->TransferName = m_commonUserName;
        UDPClient->TransferPassword = m_commonPassword;
    }
    UDPClient->BroadcastAddress = m_udpBroadcast;
    UDPClient->AutoConnect = m_autoConnect;
    // A ConnectTimeout row bounds the handshake too: its 16 rounds share it.
    if (m_connectTimeoutSet)
        UDPClient->Timing.waitMs = qMax(10, m_connectTimeoutMs / TUDPConnection::ConnectRounds);
    // A server that takes no request within the connection's deadline is
    // gone: the window that asked waits no longer than that. An answer may
    // take as long as the server's work, as before.
    UDPClient->Timing.answerLimitMs = UDPClient->Timing.firstAckLimitMs;
    UDPClient->Timing.firstAckLimitMs = m_connectTimeoutMs;
    UDPClient->OnIMMsg = [this](const QString &SendUserName, const QString &ReceiveUserName, const QString &IM_Msg) {
        OnIMMsg(SendUserName, ReceiveUserName, IM_Msg);
    };
    UDPClient->setActive(true);
    if (!UDPClient->Active()) {
        qWarning("KzClient: no UDP session with %s:%d", qUtf8Printable(m_serverName), m_udpPort);
        cannotConnect();
        return;
    }
    // A reconnection waits no longer than the connection's deadline.
    UDPClient->Timing.waitMs = qMax(10, m_connectTimeoutMs / TUDPConnection::ConnectRounds);
    m_road = std::make_unique<KzUdpRoad>(*UDPClient, [this] { loginUdp(); });
    if (UsedManaged) {
        // Managed accounts log in on the TCP road only.
        CloseNet();
        KzClientMessages::showError(kzUiText(QStringLiteral("DM_DataAccessForm_NotConnected")));
        return;
    }
    ClientID = NewGUIDText();
    try {
        loginUdp();
    } catch (const KzError &e) {
        if (!udpActive()) {
            cannotConnect();
            return;
        }
        CloseNet();
        KzClientMessages::showError(e.message());
    }
    checkVersion();
}

void TDM_ConnectionForm::loginUdp()
{
    UDPClient->Login();
}

void TDM_ConnectionForm::cannotConnect()
{
    Version = SQLLAN;
    try {
        if (SocketConnection1)
            SocketConnection1->Close();
    } catch (...) {
    }
    if (UDPClient)
        UDPClient->setActive(false);
    KzClientMessages::showError(kzUiText(QStringLiteral("DM_ConnectionForm_CannotConnect")));
}

bool TDM_ConnectionForm::login()
{
    try {
        if (UsedManaged) {
            m_startCalls->login();
        } else {
            ClientID = m_startCalls->clientId();
            if (m_startCalls->loginMade() || socketConnected())
                m_startCalls->login();
        }
    } catch (const KzError &e) {
        // A server that stopped answering (or went away) is one that cannot
        // be reached; a refusal is the server's own word.
        if (!socketConnected()) {
            qWarning("KzClient: login: %s", qUtf8Printable(e.message()));
            cannotConnect();
            return false;
        }
        CloseNet();
        KzClientMessages::showError(e.message());
    }
    return true;
}

void TDM_ConnectionForm::checkVersion()
{
    int answer = -1;
    try {
        if (m_startCalls && m_startCalls->versionMade())
            answer = m_startCalls->getVersion();
        else if (socketConnected())
            answer = SocketConnection1->GetVersion(ClientVersion);
        else if (udpActive())
            answer = UDPClient->GetVersion(ClientVersion);
    } catch (const KzError &e) {
        if (!socketConnected() && !udpActive()) {
            qWarning("KzClient: version check: %s", qUtf8Printable(e.message()));
            cannotConnect();
            return;
        }
        KzClientMessages::showError(e.message());
        answer = -1;
    }
    Version = answer;
    if (Version == -1) {
        if (socketConnected())
            SocketConnection1->Close();
        if (udpActive())
            UDPClient->setActive(false);
        throw KzError(kVersionError);
    }
}

void TDM_ConnectionForm::CloseNet()
{
    if (UDPClient) {
        // Command 2 ends the server's session (and rolls back its unit).
        UDPClient->setIMActive(false);
        UDPClient->setActive(false);
    }
    if (m_socketMessages)
        m_socketMessages->setActive(false);
    if (!SocketConnection1)
        return;
    try {
        // A server gone silent must not hold the program's end.
        SocketConnection1->setCallTimeoutMs(m_startupCallTimeoutMs);
        if (SocketConnection1->Connected())
            SocketConnection1->Logout(ClientID);
    } catch (...) {
        // Closing never fails for the caller.
    }
    try {
        SocketConnection1->Close();
    } catch (...) {
    }
}

void TDM_ConnectionForm::reconnectSocket()
{
    if (!SocketConnection1)
        throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_NotConnected")));
    const KzClientMessages::BusyNotice notice(kzUiText(QStringLiteral("DM_ConnectionForm_Connecting")));
    // The same deadlines as at start: a silent server must not freeze the
    // window that asked.
    SocketConnection1->setCallTimeoutMs(m_startupCallTimeoutMs);
    {
        const KzRestoreOnExit onExit([&] { SocketConnection1->setCallTimeoutMs(-1); });
        if (!SocketConnection1->Connected())
            SocketConnection1->Open();
        if (UsedManaged) {
            QList<KzDispArg> args{KzDispArg{ManagedUserName}, KzDispArg{ManagedPassword}};
            SocketConnection1->CallMethod(QStringLiteral("LoginManaged"), args, false);
        }
        SocketConnection1->Login(ClientID);
    }
}

// ------------------------------------------------------------------ backup

QString TDM_ConnectionForm::backupFileName(const QString &BackupPath, const QString &dateText)
{
    QString folder = BackupPath;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("KzData") + dateText + QStringLiteral(".bak");
}

QStringList TDM_ConnectionForm::backupFileNames(const QString &BackupPath, const QDateTime &when)
{
    const QString day = KzFormatSettings::current().dateToText(when.date());
    // The day's first backup keeps the plain name; later ones the time too.
    QStringList names{backupFileName(BackupPath, day)};
    const QString stamped = day + QLatin1Char('-') + when.toString(QStringLiteral("HHmmss"));
    names << backupFileName(BackupPath, stamped);
    for (int n = 2; n <= 9; ++n)
        names << backupFileName(BackupPath, stamped + QLatin1Char('-') + QString::number(n));
    return names;
}

void TDM_ConnectionForm::removeUnfinishedCopies()
{
    // The folders backups and restores write their copies into: the data
    // folder (a restore's new database file), the automatic backup's folder
    // and the one last chosen in the backup dialog.
    kzRemoveUnfinishedCopies(m_dataFolder);
    kzRemoveUnfinishedCopies(QDir(m_dataFolder).filePath(QString::fromLatin1(kzAutomaticBackupFolderName)));
    QString chosen;
    if (m_dataAccess.userConfigValue(QStringLiteral("BackDir"), &chosen) && !chosen.trimmed().isEmpty())
        kzRemoveUnfinishedCopies(chosen.trimmed());
}

QString TDM_ConnectionForm::BackupDB(const QString &BackupPath)
{
    const QStringList files = backupFileNames(BackupPath, m_dataAccess.GetDateTime());
    const QString label = kzUiText(QStringLiteral("DM_ConnectionForm_BackupProgress"));
    QString written;
    if (Version == JetSingle && LocalServer) {
        const QString source = QDir(m_dataFolder).filePath(QString::fromLatin1(kzLocalDatabaseFileName));
        kzRunLongWork(label, [&] { written = kzSqliteBackup(source, files); });
    } else if (Version == SQLSingle && LocalServer) {
        const KzPgRestoreTarget target = kzPgTargetFromConfig(serverConfig());
        kzRunLongWork(label, [&] { written = kzPgDump(target, files); });
    } else {
        throw KzError(kzUiText(QStringLiteral("DM_ConnectionForm_LocalModeOnly")));
    }
    return written;
}

namespace {

// A file written by a later program holds query texts this one cannot
// vouch for and may lack what it needs: refused before anything changes.
void refuseLaterProgram(const QStringList &versions)
{
    for (const QString &version : versions)
        if (KzCatalogue::builtIn().storedVersionIsLater(version))
            throw KzError(kzUiText(QStringLiteral("KzLocalBackup_LaterVersion")));
}

} // namespace

bool TDM_ConnectionForm::RestoreDB(const QString &RestoreFile)
{
    const QString label = kzUiText(QStringLiteral("DM_ConnectionForm_RestoreProgress"));
    // A restore that failed leaves the database as it was: the engine opens
    // it again, the user reads the program's text, the log the reason.
    const auto failed = [this](const KzError &e, const std::function<void()> &reconnect) {
        qWarning("KzClient: the restore failed: %s", qUtf8Printable(e.message()));
        reconnect();
        throw KzError(kzUiText(QStringLiteral("KzLocalBackup_RestoreFailed")));
    };
    if (Version == JetSingle && LocalServer) {
        if (!kzIsSqliteMainDatabase(RestoreFile))
            throw KzError(kzUiText(QStringLiteral("BackupForm_BackupFileInvalid")));
        refuseLaterProgram(kzSqliteCatalogueVersions(RestoreFile));
        const QString target = QDir(m_dataFolder).filePath(QString::fromLatin1(kzLocalDatabaseFileName));
        LocalServer->DisConnect();
        try {
            kzRunLongWork(label, [&] {
                // The copy holds the program's tables and indexes, query texts
                // and default UI texts before it takes the database's name.
                kzReplaceSqliteFile(RestoreFile, target, [](const QString &copy) {
                    kzRebuildSqliteOnSchema(copy);
                    TKzRemoteObject engine;
                    engine.setDataBaseType(TKzDBType::Jet);
                    engine.ConnectDB(QFileInfo(copy).absoluteFilePath());
                    engine.ReseedProgramTexts();
                    engine.DisConnect();
                });
            });
        } catch (const KzError &e) {
            failed(e, [&] { LocalServer->ConnectDB(QFileInfo(target).absoluteFilePath()); });
        }
        return true;
    }
    if (Version == SQLSingle && LocalServer) {
        const KzPgRestoreTarget target = kzPgTargetFromConfig(serverConfig());
        // Vetted before any session is ended: only a dump of this program's
        // tables, and then exactly its vetted entries, run.
        const QString vetted = kzVettedPgRestoreList(target, RestoreFile);
        refuseLaterProgram(kzPgDumpCatalogueVersions(target, RestoreFile));
        if (!KillActiveConnection(target.database))
            return false;
        LocalServer->DisConnect();
        try {
            // The dump's rows only, in one transaction on tables the program
            // makes again: none of the dump's own definitions runs.
            kzRunLongWork(label, [&] {
                const QList<KzDumpedRows> rows = kzPgDumpedRows(target, RestoreFile, vetted);
                TKzDataBase db(KzDialect::PostgreSQL);
                db.ConnectDB(kzServerPgConnectionString(serverConfig()));
                db.BeginTrans();
                kzRebuildPgOnSchema(db, rows);
                db.CommitTrans();
            });
        } catch (const KzError &e) {
            failed(e, [&] { LocalServer->ConnectDB(kzServerPgConnectionString(serverConfig())); });
        }
        // The catalogue came back empty; the program's texts go in now.
        // Should this fail, the engine fills the catalogue from the program
        // at the first query it misses.
        try {
            LocalServer->ConnectDB(kzServerPgConnectionString(serverConfig()));
            LocalServer->ReseedProgramTexts();
        } catch (const KzError &e) {
            qWarning("KzClient: the restored database's texts are put back at the next start: %s",
                     qUtf8Printable(e.message()));
        }
        LocalServer->DisConnect();
        return true;
    }
    throw KzError(kzUiText(QStringLiteral("DM_ConnectionForm_LocalModeOnly")));
}

bool TDM_ConnectionForm::KillActiveConnection(const QString &DBName)
{
    try {
        // Our own engine's session goes when the restore disconnects it.
        qint64 ownPid = -1;
        if (LocalServer && LocalServer->isConnected() && LocalServer->dialect() == KzDialect::PostgreSQL) {
            const KzDataPacket own = LocalServer->database().query(QStringLiteral("select pg_backend_pid()"));
            if (!own.rows.isEmpty())
                ownPid = own.rows.first().value(0).toLongLong();
        }
        TKzDataBase master(KzDialect::PostgreSQL);
        master.ConnectDB(pgConnectionString(QStringLiteral("postgres")));
        const QString others = QStringLiteral("from pg_stat_activity where datname = $1 and pid <> pg_backend_pid() "
                                              "and pid <> $2::integer");
        const QVariantList binds{DBName, ownPid};
        const KzDataPacket sessions = master.query(QStringLiteral("select pid ") + others, binds);
        if (sessions.rows.isEmpty())
            return true;
        if (QueryMessage(kzUiText(QStringLiteral("BackupForm_AcitveConnection"))) != KzClientMessages::Yes)
            return false;
        if (m_imHost)
            m_imHost->closeAllWindows();
        master.query(QStringLiteral("select pg_terminate_backend(pid) ") + others, binds);
        return true;
    } catch (const KzError &) {
        throw;
    } catch (const std::exception &e) {
        throw KzError(QString::fromLocal8Bit(e.what()));
    }
}

// ------------------------------------------------------------------ messages

void TDM_ConnectionForm::setSocketMessagesActive(bool active)
{
    if (m_socketMessages)
        m_socketMessages->setActive(active && socketConnected());
}

bool TDM_ConnectionForm::SendSocketMessage(const QString &SendUserName, const QString &ReceiveUserName,
                                           const QString &IM_Msg)
{
    return m_socketMessages && m_socketMessages->send(SendUserName, ReceiveUserName, IM_Msg);
}

void TDM_ConnectionForm::OnIMMsg(const QString &SendUserName, const QString &ReceiveUserName, const QString &IM_Msg)
{
    // A host of its own, else the windows the communication module installed.
    IKzIMWindowHost *const host = m_imHost ? m_imHost : kzInstalledIMWindowHost();
    if (SendUserName.isEmpty() || !host)
        return;
    const auto append = [&](IKzIMWindow &window) {
        KzDataSet &ds = window.ClientDataSet1();
        ds.Append();
        ds.FieldByName(QStringLiteral("IM_ID")).setValue(NewGUIDText());
        ds.FieldByName(QStringLiteral("User_ID")).setValue(host->currentUserId());
        ds.FieldByName(QStringLiteral("SendTime")).setValue(m_dataAccess.GetDateTime());
        ds.FieldByName(QStringLiteral("SendUserName")).setValue(SendUserName);
        ds.FieldByName(QStringLiteral("ReceiveUserName")).setValue(ReceiveUserName);
        ds.FieldByName(QStringLiteral("IM_Msg")).setValue(IM_Msg);
        ds.Post();
        // Shown, never saved from here: the server already holds the message.
        ds.MergeChangeLog();
    };
    const auto toTop = [&](IKzIMWindow &window) {
        if (!host->applicationActive())
            host->flashMainWindow();
        if (!window.isActiveWindow())
            window.bringToTop();
    };

    bool chatOpen = false;
    for (IKzIMWindow *window : host->openWindows()) {
        if (window->imKind() == IKzIMWindow::Kind::MessageList) {
            append(*window);
        } else if (window->ReceiveUserName() == SendUserName) {
            append(*window);
            toTop(*window);
            chatOpen = true;
        }
    }
    if (!chatOpen) {
        if (!host->applicationActive())
            host->flashMainWindow();
        if (IKzIMWindow *chat = host->createChatRoom(SendUserName))
            chat->bringToTop();
    }
}
