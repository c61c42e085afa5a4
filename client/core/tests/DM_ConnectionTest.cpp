/*
 * Runs the client's start, end, backup, restore and message delivery against real temporary
 * folders and small test servers, and checks what the user would be shown. A test usually prepares
 * a ClientFolder, then constructs a TDM_DataAccessForm on its path; that constructor performs the
 * whole start, so settings, files and servers have to be ready before it. The connection module
 * behind ConnectionForm() then tells which road was taken, while MessageRecorder holds the errors
 * and questions raised and gives the preset answers. Blocks end the data-access module early where
 * a test looks at what its destruction did, or opens the same folder again.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "ManagedTestServer.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_CustomField.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzLocalBackup.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzIMWindowsStandIn.h"
#include "common/engine/KzSqliteBackup.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "common/util/KzFormatSettings.h"
#include "common/util/KzUtils.h"

namespace {

using Rows = QList<QPair<QString, QString>>;

// A loopback port on which nothing listens.
quint16 closedPort()
{
    // The socket is bound but never put into the listening state, and it is closed before the
    // number is returned, so a TCP connect to that port is refused at once instead of waiting for
    // a timeout.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves sin_port at 0, which makes bind pick a free port; getsockname
    // then tells which one it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    // getsockname reads this as the size of the buffer before it writes the address, so it must be
    // set beforehand.
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(s);
    // The kernel fills in the port in network byte order; without the conversion, port 3553
    // (0x0DE1) would read as 57613 (0xE10D) on a little-endian machine.
    return ntohs(addr.sin_port);
}

// Reduces the file's whole content to one value, so that a backup can be compared with itself
// after a later backup has run.
QByteArray connectionFileHash(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The managed settings of a network folder; the password is stored sealed.
void makeManaged(ClientFolder &folder, quint16 port, const QString &password)
{
    // The ordinary server port is a closed one on purpose: a start that succeeds with these
    // settings must have connected to ManagedPort.
    folder.makeNetwork(closedPort(),
                       {{QStringLiteral("UseManaged"), QStringLiteral("true")},
                        {QStringLiteral("ManagedServer"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("ManagedPort"), QString::number(port)},
                        {QStringLiteral("ManagedUserName"), QStringLiteral("acct")},
                        // Ignored with the managed login.
                        {QStringLiteral("UseTransferService"), QStringLiteral("true")}});
    // The password goes through kzStoreUserConfig and not through the rows above, because a
    // ManagedPassword row written in clear makes the start fail, as the "managed password in
    // clear" case shows.
    kzStoreUserConfig(folder.path(), QStringLiteral("ManagedPassword"), password);
}

// The folder holds both a local database and a server setting. Version JetSingle together with an
// existing local server shows that the local file decided the mode and the server name was not
// tried, since no error was raised.
TEST(ConnectionMode, TheSingleUserFileWinsOverTheServerSettings)
{
    MessageRecorder messages;
    ClientFolder folder;
    folder.makeJet();
    KzServerConfig::store(folder.file(QStringLiteral("ServerConfig.kz")), QStringLiteral("DBName"),
                          QStringLiteral("nowhere"), nullptr);
    TDM_DataAccessForm dm(folder.path());
    EXPECT_EQ(dm.ConnectionForm()->Version, JetSingle);
    EXPECT_TRUE(dm.roadOpen());
    EXPECT_NE(dm.FLocalServer, nullptr);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(ConnectionMode, AReadOnlySingleUserFileIsMadeWritable)
{
    MessageRecorder messages;
    ClientFolder folder;
    folder.makeJet();
    // Leaves the owner with read permission alone, so the write permission found after the start
    // can only have been put back by it.
    QFile::setPermissions(folder.file(QStringLiteral("KzData.kz")), QFileDevice::ReadOwner);
    TDM_DataAccessForm dm(folder.path());
    EXPECT_TRUE(dm.roadOpen());
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("KzData.kz"))).permissions() & QFileDevice::WriteOwner);
}

// Each case stops the start for another reason, and the end state must be the same: no road, no
// local server, no custom-field module, and exactly one error for the user.
TEST(ConnectionMode, NetworkModeFailuresLeaveNoRoad)
{
    // An empty message means that the exact text is not fixed, only that there is one. The UDP
    // case sets its own ConnectTimeout of 480 ms, as UDP has no refused connect to end the attempt
    // early.
    const struct
    {
        const char *name;
        Rows rows;
        QString message;
    } cases[] = {
        {"nothing listens", {}, QStringLiteral("无法连接到服务器！")},
        {"no UDP server",
         {{"Protocol", "UDP"}, {"UDPPort", "1"}, {"UDPBroadcast", "off"}, {"ConnectTimeout", "480"}},
         QStringLiteral("无法连接到服务器！")},
        {"address service",
         {{"UseTransferService", "true"}, {"TransferCommonService", ""}},
         QStringLiteral("IP中转服务无法获取IP地址！")},
        {"managed password in clear", {{"UseManaged", "true"}, {"ManagedPassword", "secret"}}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        ClientFolder folder;
        folder.makeNetwork(closedPort(), c.rows);
        TDM_DataAccessForm dm(folder.path());
        EXPECT_FALSE(dm.roadOpen());
        EXPECT_EQ(dm.FLocalServer, nullptr);
        EXPECT_EQ(DM_CustomFieldForm, nullptr);
        // An ASSERT, because first() below must not be called on an empty list.
        ASSERT_EQ(messages.errors.size(), 1);
        if (!c.message.isEmpty())
            EXPECT_EQ(messages.errors.first(), c.message);
        else
            EXPECT_FALSE(messages.errors.first().isEmpty());
    }
}

// Surrounding blanks are accepted, so " 4001 " gives 4001. A missing row, an empty value, a word,
// and a number beyond the 16-bit port range such as 70000 each fall back to 3553.
TEST(ConnectionMode, ServerPortIsReadAsANumberWith3553ByDefault)
{
    const struct
    {
        const char *value;
        int port;
    } cases[] = {
        {nullptr, 3553}, {"4000", 4000}, {" 4001 ", 4001}, {"abc", 3553}, {"", 3553}, {"70000", 3553},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(no row)");
        MessageRecorder messages;
        ClientFolder folder;
        // Nothing listens: the start stops at the connection, after the settings were read.
        Rows rows;
        // makeNetwork writes a ServerPort row of its own, which the code below then overwrites or
        // deletes. An update is enough for that, and it keeps the value exactly as text, blanks
        // included.
        folder.makeNetwork(closedPort(), rows);
        if (c.value) {
            // The database object lives only in this block, so it is gone before the data-access
            // module opens the same settings file.
            TKzDataBase file(KzDialect::SQLite);
            file.ConnectDB(folder.file(QStringLiteral("UserConfig.kz")));
            file.exec(QStringLiteral("update userconfig set configvalue = ?1 where configname = 'ServerPort'"),
                      {QString::fromLatin1(c.value)});
        } else {
            TKzDataBase file(KzDialect::SQLite);
            file.ConnectDB(folder.file(QStringLiteral("UserConfig.kz")));
            file.exec(QStringLiteral("delete from userconfig where configname = 'ServerPort'"));
        }
        TDM_DataAccessForm dm(folder.path());
        EXPECT_EQ(dm.ConnectionForm()->serverPort(), c.port);
    }
}

// The protocol value is compared with its case: "udp" is not "UDP". The test server is reached
// over TCP, so a connected socket proves which road was taken.
TEST(ConnectionMode, ALowerCaseUdpProtocolTakesTheTcpRoad)
{
    MessageRecorder messages;
    TestAppServer server(TKzDBType::Jet);
    ClientFolder folder;
    folder.makeNetwork(server.port(), {{QStringLiteral("Protocol"), QStringLiteral("udp")}});
    TDM_DataAccessForm dm(folder.path());
    EXPECT_TRUE(dm.ConnectionForm()->socketConnected());
    EXPECT_EQ(dm.ConnectionForm()->Version, SQLInternet);
}

TEST(ConnectionMode, ARefusedVersionEndsTheStart)
{
    MessageRecorder messages;
    // The -1 given to the server here comes back as the connection's Version below, and the start
    // treats it as a refusal.
    ManagedTestServer server(QStringLiteral("acct"), QStringLiteral("pw"), -1);
    ClientFolder folder;
    folder.makeNetwork(server.port());
    {
        TDM_DataAccessForm dm(folder.path());
        EXPECT_FALSE(dm.roadOpen());
        EXPECT_EQ(dm.ConnectionForm()->Version, -1);
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("Version Error!")});
    }
    // Looked at after the module is destroyed, so that a call made by its destructor would show up
    // too. The list ends at GetVersion: a refused start sends no Logout.
    EXPECT_EQ(server.calls(), (QStringList{QStringLiteral("Login"), QStringLiteral("GetVersion")}));
}

// Follows a managed start from the stored password to the logout: the settings file must not show
// the password, the server must see LoginManaged in place of Login, and the version check comes
// next as with an ordinary login.
TEST(ConnectionMode, TheManagedLoginUsesTheManagedAccount)
{
    MessageRecorder messages;
    ManagedTestServer server(QStringLiteral("acct"), QStringLiteral("托管密码"));
    ClientFolder folder;
    makeManaged(folder, server.port(), QStringLiteral("托管密码"));
    // Kept sealed in the settings file.
    {
        // Reads the row directly from the file, since a read through the settings functions might
        // hand back the opened password instead of the stored form.
        TKzDataBase file(KzDialect::SQLite);
        file.ConnectDB(folder.file(QStringLiteral("UserConfig.kz")));
        const QString stored = file.query(QStringLiteral("select configvalue from userconfig where configname = "
                                                         "'ManagedPassword'"))
                                   .rows.value(0)
                                   .value(0)
                                   .toString();
        EXPECT_TRUE(KzSecretBox::isSealed(stored));
        EXPECT_FALSE(stored.contains(QStringLiteral("托管密码")));
    }
    {
        TDM_DataAccessForm dm(folder.path());
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(dm.roadOpen());
        EXPECT_TRUE(dm.ConnectionForm()->UsedManaged);
        // The managed login identifies itself by the account, and no client ID is set on this
        // road.
        EXPECT_TRUE(dm.ConnectionForm()->ClientID.isEmpty());
        EXPECT_EQ(dm.ConnectionForm()->Version, SQLInternet);
    }
    // Fetched after the block above has destroyed the module; before that, Logout would not be in
    // the list yet.
    const QStringList calls = server.calls();
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.first(), QStringLiteral("LoginManaged:acct"));
    EXPECT_EQ(calls.at(1), QStringLiteral("GetVersion"));
    EXPECT_EQ(calls.last(), QStringLiteral("Logout"));
}

// The rejected login does not end the start by itself. The version check still follows and fails,
// so the user gets two messages, and their order is part of what is checked.
TEST(ConnectionMode, AFailedManagedLoginIsShownAndEndsInAVersionError)
{
    MessageRecorder messages;
    ManagedTestServer server(QStringLiteral("acct"), QStringLiteral("right"));
    ClientFolder folder;
    makeManaged(folder, server.port(), QStringLiteral("wrong"));
    TDM_DataAccessForm dm(folder.path());
    EXPECT_FALSE(dm.roadOpen());
    EXPECT_EQ(messages.errors, (QStringList{QStringLiteral("托管账号或密码错误！"), QStringLiteral("Version Error!")}));
}

// The UI texts are read while the connecting notice is being made, after the
// login and the version check as always, and the start takes its texts from
// that read: the server's texts, read once. A key the texts lack later asks
// the server again rather than the read of the start.
TEST(ConnectionMode, TheTextsAreReadBesideTheNoticeAndServeTheStart)
{
    const QString textsRead = QStringLiteral("GetData:DM_DataAccess_GetCustomField");
    const struct
    {
        const char *name;
        bool managed;
        QString login;
    } cases[] = {
        {"login", false, QStringLiteral("Login")},
        {"managed login", true, QStringLiteral("LoginManaged:acct")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        ManagedTestServer server(QStringLiteral("acct"), QStringLiteral("pw"));
        // The stand-in has no clock: the start's fetch of the time fails, with this text.
        server.setTexts({{QStringLiteral("LoginForm_Welcome"), QStringLiteral("欢迎使用测试服务器")},
                         {QStringLiteral("DM_DataAccessForm_DatabaseFailed"), QStringLiteral("数据库操作失败")}});
        ClientFolder folder;
        if (c.managed)
            makeManaged(folder, server.port(), QStringLiteral("pw"));
        else
            folder.makeNetwork(server.port());
        bool readDuringNotice = false;
        // The hook runs at the point where the notice is shown and holds the start there until the
        // server has seen the request for the texts, for up to 5 seconds. If the texts were
        // requested only after the notice, the wait would run out and readDuringNotice would stay
        // false.
        KzClientMessages::setBusyHook([&](const QString &) {
            QElapsedTimer waited;
            waited.start();
            while (!server.calls().contains(textsRead) && waited.elapsed() < 5000)
                QThread::msleep(1);
            readDuringNotice = server.calls().contains(textsRead);
        });
        {
            TDM_DataAccessForm dm(folder.path());
            // The hook is global and refers to locals of this loop pass, so it is removed as soon
            // as the start is over.
            KzClientMessages::setBusyHook({});
            EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(dm.roadOpen());
            EXPECT_TRUE(readDuringNotice);
            EXPECT_EQ(kzUiText("LoginForm_Welcome"), QStringLiteral("欢迎使用测试服务器"));
            QStringList calls = server.calls();
            // The request for the texts may run beside the notice, but not before the login and
            // the version check: the first three calls have a fixed order.
            EXPECT_EQ(calls.mid(0, 3), (QStringList{c.login, QStringLiteral("GetVersion"), textsRead}));
            // A count of 1 shows that the start used the texts already fetched and did not ask for
            // them a second time.
            EXPECT_EQ(calls.count(textsRead), 1) << calls.join(QLatin1Char(' ')).toStdString();

            // Replaces the server's texts after the start. The lookup of the new key can succeed
            // only through a fresh request, which raises the count from 1 to 2.
            server.setTexts({{QStringLiteral("Late_Key"), QStringLiteral("后来加上的文字")}});
            EXPECT_EQ(kzUiText("Late_Key"), QStringLiteral("后来加上的文字"));
            EXPECT_EQ(server.calls().count(textsRead), 2);
        }
    }
}

// A server that accepts the connection and then never answers, at each step
// of the start: the start ends at its deadline with "无法连接到服务器！"
// (not with the version error of a failed login), after a busy notice.
TEST(ConnectionMode, ASilentServerEndsTheStartAtItsDeadline)
{
    // silentFrom names the first call that gets no answer, and callsBeforeSilence lists what the
    // server recorded until then. The first two cases both expect an empty list, because the
    // creation of the remote object is not recorded as a call.
    const struct
    {
        const char *silentFrom;
        QStringList callsBeforeSilence;
    } cases[] = {
        {"CreateObject", {}},
        {"Login", {}},
        {"GetVersion", {QStringLiteral("Login")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.silentFrom);
        MessageRecorder messages;
        QStringList notices;
        KzClientMessages::setBusyHook([&](const QString &text) { notices << text; });
        ManagedTestServer server(QStringLiteral("acct"), QStringLiteral("pw"));
        server.setSilentFrom(QString::fromLatin1(c.silentFrom));
        ClientFolder folder;
        // Both deadlines are cut to 300 ms, so the 5000 ms limit below leaves ample room for a
        // slow machine while still catching a start that hangs.
        folder.makeNetwork(server.port(),
                           {{QStringLiteral("ConnectTimeout"), QStringLiteral("300")},
                            {QStringLiteral("StartupTimeout"), QStringLiteral("300")}});
        QElapsedTimer clock;
        clock.start();
        {
            TDM_DataAccessForm dm(folder.path());
            // Measured right after the constructor, inside the block, so the time the destructor
            // takes is not counted.
            EXPECT_LT(clock.elapsed(), 5000);
            EXPECT_FALSE(dm.roadOpen());
            EXPECT_EQ(DM_CustomFieldForm, nullptr);
            EXPECT_EQ(messages.errors, QStringList{QStringLiteral("无法连接到服务器！")});
            EXPECT_EQ(notices, QStringList{QStringLiteral("正在连接服务器，请稍候……")});
        }
        KzClientMessages::setBusyHook({});
        QStringList calls = server.calls();
        // The server marks its silence with this entry; it is dropped to leave just the calls that
        // were answered.
        calls.removeAll(QStringLiteral("(silent)"));
        EXPECT_EQ(calls, c.callsBeforeSilence);
    }
}

// The logout at the end has the same deadline: a server gone silent does not
// hold the program's end.
TEST(ConnectionMode, ASilentServerDoesNotHoldTheEnd)
{
    MessageRecorder messages;
    ManagedTestServer server(QStringLiteral("acct"), QStringLiteral("pw"));
    server.setSilentFrom(QStringLiteral("Logout"));
    ClientFolder folder;
    // StartupTimeout also bounds the Logout call, although that one is made at the end and not at
    // the start.
    folder.makeNetwork(server.port(), {{QStringLiteral("StartupTimeout"), QStringLiteral("300")}});
    // Held by a pointer so that the destruction, which sends the Logout, can be started at a
    // chosen moment and timed alone.
    auto dm = std::make_unique<TDM_DataAccessForm>(folder.path());
    // Without an open road the end would have no silent Logout to wait for, and the timing below
    // would prove nothing.
    ASSERT_TRUE(dm->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
    QElapsedTimer clock;
    clock.start();
    dm.reset();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(messages.errors.isEmpty());
}

// Numbers are taken as milliseconds, so "2500" gives 2500. A word and a negative number both fall
// back to the default of their own setting, just like rows that are absent.
TEST(ConnectionMode, StartDeadlinesAreSettingsWithDefaults)
{
    const struct
    {
        const char *connect;
        const char *startup;
        int connectMs;
        int startupMs;
    } cases[] = {
        {nullptr, nullptr, TDM_ConnectionForm::DefaultConnectTimeoutMs,
         TDM_ConnectionForm::DefaultStartupCallTimeoutMs},
        {"2500", "4000", 2500, 4000},
        {"abc", "-5", TDM_ConnectionForm::DefaultConnectTimeoutMs, TDM_ConnectionForm::DefaultStartupCallTimeoutMs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.connect ? c.connect : "(no rows)");
        MessageRecorder messages;
        ClientFolder folder;
        // Nothing listens: the start stops at the connection, after the settings were read.
        Rows rows;
        // With no value in the case, no row is written at all, which tests the absent setting and
        // not an empty one.
        if (c.connect)
            rows += Rows{{QStringLiteral("ConnectTimeout"), QString::fromLatin1(c.connect)},
                         {QStringLiteral("StartupTimeout"), QString::fromLatin1(c.startup)}};
        folder.makeNetwork(closedPort(), rows);
        TDM_DataAccessForm dm(folder.path());
        EXPECT_EQ(dm.ConnectionForm()->connectTimeoutMs(), c.connectMs);
        EXPECT_EQ(dm.ConnectionForm()->startupCallTimeoutMs(), c.startupMs);
    }
}

// ------------------------------------------------------------------ backup

class BackupTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    // Runs before each test, once per database kind. GTEST_SKIP leaves this method at once and the
    // test body is not run, so the folder is never prepared for a PostgreSQL server that is not
    // there. Otherwise each test begins with a backups folder and the single row "before".
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        if (GetParam() == TKzDBType::ADO)
            folder.makePostgres();
        else
            folder.makeJet();
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("backups"))));
        addRow(QStringLiteral("before"));
    }
    // Writes straight into the database, past the client. p(1) and p(2) give the parameter marks
    // of the database in use, so one statement serves both kinds. The field name 'ClientTest'
    // marks the rows of these tests, and rows() selects by it.
    void addRow(const QString &value)
    {
        folder.db->exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values (%1, "
                                       "'ClientTest', %2)")
                            .arg(folder.db->p(1), folder.db->p(2)),
                        {NewGUIDText(), value});
    }
    // Starts a new module for each call and so reads what is really stored, not what an earlier
    // module still held. The tests call it after their own module has ended. The values are sorted
    // to make the result independent of the query's order: "after" comes ahead of "before".
    QStringList rows()
    {
        TDM_DataAccessForm dm(folder.path());
        const KzDataPacket p = dm.GetData(QStringLiteral("LookupForm_GetData"), {QStringLiteral("FieldName")},
                                          {QStringLiteral("ClientTest")});
        QStringList values;
        for (const KzRow &row : p.rows)
            values << row.value(p.fieldIndex(QStringLiteral("FieldValue"))).toString();
        values.sort();
        return values;
    }
    QString backupFolder() const { return folder.file(QStringLiteral("backups")) + QLatin1Char('/'); }

    MessageRecorder messages;
    ClientFolder folder;
};

// Makes a backup holding "before", adds "after", and restores the first backup. The row "after"
// must be gone again, which shows that the data was replaced and not merged.
TEST_P(BackupTest, ABackupRestoredGivesBackTheSameData)
{
    QString file;
    {
        TDM_DataAccessForm dm(folder.path());
        file = dm.ConnectionForm()->BackupDB(backupFolder());
        EXPECT_EQ(file,
                  TDM_ConnectionForm::backupFileName(backupFolder(),
                                                     KzFormatSettings::current().dateToText(QDate::currentDate())));
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        // Spelled out separately from backupFileName, so the name on disk is fixed too: 20 May
        // 2026 gives /KzData2026-05-20.bak, whatever date format the user has set.
        EXPECT_TRUE(file.endsWith(QStringLiteral("/KzData")
                                  + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                  + QStringLiteral(".bak")));
        // A second backup the same day writes a file of its own, the time in
        // its name, and leaves the first as it was.
        const QByteArray first = connectionFileHash(file);
        addRow(QStringLiteral("after"));
        const QString second = dm.ConnectionForm()->BackupDB(backupFolder());
        EXPECT_NE(second, file);
        // The base name without .bak plus a hyphen must lead the second name, for example
        // KzData2026-05-20- followed by the time.
        EXPECT_TRUE(QFileInfo(second).fileName().startsWith(QFileInfo(file).completeBaseName() + QLatin1Char('-')))
            << second.toStdString();
        EXPECT_TRUE(QFileInfo(second).isFile());
        EXPECT_EQ(connectionFileHash(file), first);
    }
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("after"), QStringLiteral("before")}));

    // A restore may ask whether to go on while other connections are active; the answer has to be
    // set before RestoreDB is called.
    messages.answer = KzClientMessages::Yes;
    {
        TDM_DataAccessForm dm(folder.path());
        EXPECT_TRUE(dm.ConnectionForm()->RestoreDB(file));
        // A successful restore leaves this module without its database connection, so the restored
        // data is read through a new module afterwards.
        EXPECT_FALSE(dm.ConnectionForm()->LocalServer->isConnected());
    }
    EXPECT_EQ(rows(), QStringList{QStringLiteral("before")});
}

// A file to restore may be a live database in the write-ahead mode whose last
// commits are still in its log beside it: the restore takes them too, and the
// restored file is the owner's alone.
TEST_P(BackupTest, ARestoreTakesWhatTheChosenFilesLogHolds)
{
    if (GetParam() != TKzDBType::Jet)
        GTEST_SKIP() << "a file of the embedded database";
    const QString chosen = folder.file(QStringLiteral("backups/chosen.kz"));
    // Copies the current database, with its row "before", to the file that will later be chosen
    // for the restore.
    kzSqliteOnlineBackup(folder.file(QString::fromLatin1(kzLocalDatabaseFileName)), chosen);
    // Stays open until the end of the test. When the last connection to a write-ahead database
    // closes, SQLite normally moves the log into the main file and deletes it, and the case under
    // test would be gone.
    TKzDataBase live(KzDialect::SQLite);
    live.ConnectDB(chosen);
    live.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values (?1, 'ClientTest', ?2)"),
              {NewGUIDText(), QStringLiteral("in the log")});
    // Checks the precondition: if the row were already in the main file, a restore that ignored
    // the log would pass as well.
    ASSERT_TRUE(QFileInfo(chosen + QStringLiteral("-wal")).size() > 0) << "the row waits in the log";

    messages.answer = KzClientMessages::Yes;
    {
        TDM_DataAccessForm dm(folder.path());
        EXPECT_TRUE(dm.ConnectionForm()->RestoreDB(chosen));
    }
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("before"), QStringLiteral("in the log")}));
    // Masks out the rights of group and others and expects nothing to remain; the owner's own
    // rights are left open.
    EXPECT_EQ(
        QFileInfo(folder.file(QString::fromLatin1(kzLocalDatabaseFileName))).permissions()
            & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
}

// The file is recognised as no backup before the running database is touched, so the refusal comes
// as a KzError, the connection stays up, and the data is unchanged.
TEST_P(BackupTest, AFileThatIsNoBackupIsRefusedAndChangesNothing)
{
    const QString bogus = folder.file(QStringLiteral("backups/bogus.bak"));
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    {
        TDM_DataAccessForm dm(folder.path());
        try {
            dm.ConnectionForm()->RestoreDB(bogus);
            // Reached only if RestoreDB returns without throwing; FAIL then records the failure
            // and leaves the test.
            FAIL() << "a bogus file was restored";
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("该文件不是一个有效的备份文件！"));
        }
        // The engine keeps working after the refusal.
        EXPECT_TRUE(dm.ConnectionForm()->LocalServer->isConnected());
    }
    EXPECT_EQ(rows(), QStringList{QStringLiteral("before")});
}

// What a backup or a restore killed half-way left (its copy under the
// temporary name and SQLite's journal beside it) goes at the next start, in
// the data folder, the automatic backup's folder and the folder last chosen;
// the database's own journal, finished backups and other files stay.
TEST_P(BackupTest, WhatAKilledBackupOrRestoreLeftGoesAtTheNextStart)
{
    const QString chosen = folder.file(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    const QString automatic = folder.file(QString::fromLatin1(kzAutomaticBackupFolderName));
    ASSERT_TRUE(QDir().mkpath(automatic));
    QString kept;
    {
        TDM_DataAccessForm dm(folder.path());
        // Stores the chosen folder in the user settings, which is how the next start learns that
        // it has to look there as well.
        dm.setUserConfigValue(QStringLiteral("BackDir"), chosen);
        kept = dm.ConnectionForm()->BackupDB(chosen);
    }
    // The content is plain junk: whether such a file goes or stays is decided by its name and
    // place.
    const auto make = [](const QString &file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write("left behind");
    };
    QStringList leftovers;
    // One target for each of the three folders. Each yields the unfinished copy and its journal,
    // which makes six leftovers.
    for (const QString &target : {QDir(folder.path()).filePath(QString::fromLatin1(kzLocalDatabaseFileName)),
                                  TDM_ConnectionForm::backupFileName(chosen, QStringLiteral("2026-05-20")),
                                  TDM_ConnectionForm::backupFileName(automatic, QStringLiteral("2026-05-19-101500"))}) {
        const QString copy = kzUnfinishedCopyName(target);
        leftovers << copy << copy + QStringLiteral("-journal");
    }
    for (const QString &file : leftovers)
        make(file);
    // Near misses that must survive: a journal beside a finished backup's name, the finished
    // backup itself, a .tmp file unrelated to backups, and one with a temporary-looking ending
    // whose front part is no backup name.
    const QStringList others{QDir(chosen).filePath(QStringLiteral("KzData2026-05-18.bak-journal")),
                             QDir(chosen).filePath(QStringLiteral("KzData2026-05-18.bak")),
                             QDir(chosen).filePath(QStringLiteral("notes.tmp")),
                             QDir(automatic).filePath(QStringLiteral("other.bak.1234abcd.tmp"))};
    for (const QString &file : others)
        make(file);

    // This second start does the clearing. The road must open as usual, and the real backup made
    // earlier is checked along with the other files.
    TDM_DataAccessForm again(folder.path());
    EXPECT_TRUE(again.roadOpen());
    for (const QString &file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString &file : others + QStringList{kept})
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackupTest, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             // Becomes the last part of the test name, as in
                             // Kinds/BackupTest.ARestoreTakesWhatTheChosenFilesLogHolds/Sqlite, so
                             // one kind can be picked with a filter.
                             return std::string(info.param == TKzDBType::ADO ? "Postgres" : "Sqlite");
                         });

TEST(BackupPostgres, OtherSessionsAreEndedOnlyWhenTheUserAgrees)
{
    KZ_REQUIRE_POSTGRES();
    MessageRecorder messages;
    ClientFolder folder;
    folder.makePostgres();
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("backups"))));
    TDM_DataAccessForm dm(folder.path());
    const QString file = dm.ConnectionForm()->BackupDB(folder.file(QStringLiteral("backups/")));

    // A second session on the same database, kept open over both restore attempts; it is the
    // active connection the question is about.
    TKzDataBase other(KzDialect::PostgreSQL);
    other.ConnectDB(folder.db->connStr());

    messages.answer = KzClientMessages::No;
    // With the answer No, RestoreDB returns false after one question and has changed nothing: the
    // other session still answers and the module keeps its own connection.
    EXPECT_FALSE(dm.ConnectionForm()->RestoreDB(file));
    ASSERT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(messages.questions.first(),
              QStringLiteral("目前数据库还存在活动连接，强行恢复数据库将使这些活动连接丢失，是否强行恢复数据库？"));
    EXPECT_NO_THROW(other.query(QStringLiteral("select 1")));
    EXPECT_TRUE(dm.ConnectionForm()->LocalServer->isConnected());

    messages.answer = KzClientMessages::Yes;
    EXPECT_TRUE(dm.ConnectionForm()->RestoreDB(file));
    // The restore ended this session on the server's side. The client object does not know that
    // yet, so it shows at the next query.
    EXPECT_THROW(other.query(QStringLiteral("select 1")), KzError);
}

// ------------------------------------------------------------------ messages

TEST(InstantMessages, AMessageGoesToTheListsAndTheSendersChat)
{
    MessageRecorder messages;
    ClientFolder folder;
    folder.makeJet();
    TDM_DataAccessForm dm(folder.path());
    KzIMWindowsStandIn host;
    host.userId = QStringLiteral("U1");
    dm.ConnectionForm()->setIMWindowHost(&host);
    KzIMWindowStandIn *list1 = host.openMessageList();
    KzIMWindowStandIn *list2 = host.openMessageList();
    KzIMWindowStandIn *zhang = host.openChatRoom(QStringLiteral("张三"));
    KzIMWindowStandIn *li = host.openChatRoom(QStringLiteral("李四"));

    // The first argument is the sender and picks the chat. The message must reach both lists and
    // that chat, but not the other open chat.
    dm.ConnectionForm()->OnIMMsg(QStringLiteral("张三"), QStringLiteral("王五"), QStringLiteral("你好"));
    for (KzIMWindowStandIn *w : {list1, list2, zhang}) {
        KzDataSet &ds = w->ClientDataSet1();
        ASSERT_EQ(ds.RecordCount(), 1);
        // The row is taken in as settled data, not as a pending change that a later save would try
        // to send.
        EXPECT_EQ(ds.ChangeCount(), 0);
        EXPECT_EQ(ds.FieldByName(QStringLiteral("IM_Msg")).AsString(), QStringLiteral("你好"));
        EXPECT_EQ(ds.FieldByName(QStringLiteral("User_ID")).AsString(), QStringLiteral("U1"));
        EXPECT_TRUE(IsGUIDText(ds.FieldByName(QStringLiteral("IM_ID")).AsString()));
    }
    EXPECT_EQ(li->ClientDataSet1().RecordCount(), 0);
    EXPECT_EQ(zhang->broughtToTop, 1);
    // Still the two lists and two chats from above: an existing chat is reused, and an active
    // application does not flash.
    EXPECT_EQ(host.windowCount(), 4);
    EXPECT_EQ(host.flashes, 0);

    // No chat with the sender: one is opened; an inactive application flashes.
    host.appActive = false;
    dm.ConnectionForm()->OnIMMsg(QStringLiteral("赵六"), QStringLiteral("王五"), QStringLiteral("在吗"));
    EXPECT_EQ(host.windowCount(), 5);
    EXPECT_EQ(host.flashes, 1);
    EXPECT_EQ(host.openWindows().last()->ReceiveUserName(), QStringLiteral("赵六"));

    // No sender: ignored.
    dm.ConnectionForm()->OnIMMsg(QString(), QStringLiteral("王五"), QStringLiteral("x"));
    EXPECT_EQ(host.windowCount(), 5);
    // The two messages with a sender are there; the one without has added neither a row nor a
    // window.
    EXPECT_EQ(list1->ClientDataSet1().RecordCount(), 2);
}

} // namespace
namespace {

// A damaged or empty local file is named, with its fault, after the message
// the start gives for it: for UserConfig.kz the creation of the data-access
// module fails, for KzData.kz the connection module shows it and leaves no road.
TEST(DamagedLocalFiles, TheFileAndItsFaultAreNamed)
{
    // Empty is a file of zero bytes, Garbage is 200 bytes that are no database, and OtherTables is
    // a sound SQLite file that lacks the table the client needs.
    enum class Content { Empty, Garbage, OtherTables };
    // An empty firstLine means that any text will do for the first line. SQLite opens a zero-byte
    // file as a database without tables, which is why the empty UserConfig.kz fails at its first
    // query with "no such table" and not at the connection.
    const struct
    {
        const char *file;
        Content content;
        QString firstLine;
        QString reason;
    } cases[] = {
        {"UserConfig.kz", Content::Empty, QStringLiteral("no such table: userconfig"), QStringLiteral("文件是空的")},
        {"UserConfig.kz", Content::Garbage, QStringLiteral("连接SQL Server数据库失败！"),
         QStringLiteral("不是数据库文件或已经损坏")},
        {"UserConfig.kz", Content::OtherTables, QString(), QStringLiteral("缺少数据表 userconfig")},
        {"KzData.kz", Content::Empty, QStringLiteral("连接SQL Server数据库失败！"), QStringLiteral("文件是空的")},
        {"KzData.kz", Content::Garbage, QStringLiteral("连接SQL Server数据库失败！"),
         QStringLiteral("不是数据库文件或已经损坏")},
        {"KzData.kz", Content::OtherTables, QStringLiteral("连接SQL Server数据库失败！"),
         QStringLiteral("缺少数据表 SQLText")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(int(c.content)));
        MessageRecorder messages;
        ClientFolder folder;
        folder.makeJet();
        const QString path = folder.file(QString::fromLatin1(c.file));
        // Removes the good file first, so that the OtherTables case builds a new database and does
        // not add a table to the working one.
        QFile::remove(path);
        if (c.content == Content::OtherTables) {
            TKzDataBase db(KzDialect::SQLite);
            db.ConnectDB(path, nullptr, true);
            db.exec(QStringLiteral("create table other (x integer)"));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            if (c.content == Content::Garbage)
                f.write(QByteArray(200, 'x'));
        }
        // Collects the text from either route: a damaged UserConfig.kz makes the constructor
        // throw, while a damaged KzData.kz lets it finish with one recorded error. The checks
        // after the try block are then the same for both.
        QString message;
        try {
            TDM_DataAccessForm dm(folder.path());
            EXPECT_FALSE(dm.roadOpen());
            ASSERT_EQ(messages.errors.size(), 1);
            message = messages.errors.first();
        } catch (const KzError &e) {
            message = e.message();
        }
        const QStringList lines = message.split(QLatin1Char('\n'));
        // Exactly two lines: the message of the failed step, then the file with its fault. The
        // ASSERT protects the reading of the first and last line.
        ASSERT_EQ(lines.size(), 2) << message.toStdString();
        if (!c.firstLine.isEmpty())
            EXPECT_EQ(lines.first(), c.firstLine);
        else
            EXPECT_FALSE(lines.first().isEmpty());
        // The two-argument form of arg fills both places in one pass, so a percent sign in the
        // path cannot be taken for a place mark.
        EXPECT_EQ(lines.last(), QStringLiteral("文件 %1 无法使用：%2").arg(path, c.reason));
    }
}

} // namespace
