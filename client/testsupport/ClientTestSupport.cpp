/*
 * Gives client tests their surroundings: a main database, a client folder with its settings, an
 * application server inside the test process, and a recorder in place of message boxes.
 * ClientFolder either makes a TestMainDb and the settings that go with it, or just writes down a
 * server's address and port. TestAppServer makes a database or borrows another server's, and
 * serves it over TCP or UDP on a port the system picks. A test's own SQL goes through one session
 * per TestMainDb, opened at first use and guarded by a lock. The road helpers turn a test
 * parameter into choices of database and transport.
 */
#include "ClientTestSupport.h"

#include "TestRows.h"

#include "server/TUDPServerConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include "client/core/KzClientFiles.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/protocol/SocketDispatcher.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "server/KzMessageRelay.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"

// ------------------------------------------------------------------ messages

MessageRecorder::MessageRecorder()
{
    // Both hooks capture this, so the recorder must stay where it was built for as long as they
    // are set.
    KzClientMessages::setErrorHook([this](const QString &text, const QString &) { errors.append(text); });
    KzClientMessages::setQuestionHook([this](const QString &text, const QString &caption) {
        questions.append(text);
        questionCaptions.append(caption);
        return answer;
    });
}

// Clears the hooks, which would otherwise call into a destroyed recorder at the next message.
MessageRecorder::~MessageRecorder()
{
    KzClientMessages::setErrorHook({});
    KzClientMessages::setQuestionHook({});
}

// ------------------------------------------------------------------ databases

TestMainDb::TestMainDb(TKzDBType type, const QString &folder) : m_type(type)
{
    const QString password = QString::fromLatin1(kTestSystemPassword);
    // Fills a new template. Its connection is local and closes when the builder returns;
    // PostgreSQL refuses to copy a template database that still has sessions on it.
    const auto build = [type, password](const QString &where) {
        kzCreateDatabase(type, where, password);
        // The system user's password as the test databases store it.
        TKzDataBase db(type == TKzDBType::ADO ? KzDialect::PostgreSQL : KzDialect::SQLite);
        db.ConnectDB(where);
        // The binds follow the placeholder numbers: 1 is the hash, 2 the user the row is looked up
        // by.
        db.exec(QStringLiteral("update %1 set %2 = %3 where %4 = %5")
                    .arg(QString(kzUserRightTable), QString(kzUserRightPasswordColumn), db.placeholder(1),
                         QString(kzUserRightUserColumn), db.placeholder(2)),
                {kzTestPasswordHash(password), QString(kzSystemUserId)});
        // A query of the tests' own, in the template so that making a database
        // needs no connection of the test's.
        db.exec(QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values (%1, %2, %2)")
                    .arg(db.placeholder(1), db.placeholder(2)),
                {QStringLiteral("ClientTest_DeleteLookup"), QStringLiteral("delete from lookup @where\r\ngo")});
    };
    // m_name holds a database name on PostgreSQL but a full file path on SQLite; connStr(), the
    // destructor and the file check rely on that difference.
    if (type == TKzDBType::ADO) {
        m_name =
            TestPgServer::fromEnvironment().createDatabaseFromTemplate(QStringLiteral("kz_client"), password, build);
    } else {
        m_name = QDir(folder).filePath(QString::fromLatin1(kzLocalDatabaseFileName));
        // Keyed apart from other fixtures' files of the same password, which
        // are built differently.
        kzCopyTestSqliteTemplate(m_name, QStringLiteral("client|") + password, build);
    }
}

TestMainDb::~TestMainDb()
{
    // The session goes first: PostgreSQL does not drop a database while somebody is connected to
    // it. An exception leaving a destructor would end the whole test run, so a failed drop is
    // swallowed.
    m_session.reset();
    if (m_type == TKzDBType::ADO) {
        try {
            TestPgServer::fromEnvironment().dropDatabase(m_name);
        } catch (...) {
        }
    }
}

QString TestMainDb::connStr() const
{
    return m_type == TKzDBType::ADO ? TestPgServer::fromEnvironment().connectionString(m_name) : m_name;
}

// Writes the nth bind marker in the dialect of this database, so one test text serves both: p(2)
// gives $2 on PostgreSQL and ?2 on SQLite.
QString TestMainDb::p(int n) const
{
    return m_type == TKzDBType::ADO ? QStringLiteral("$%1").arg(n) : QStringLiteral("?%1").arg(n);
}

namespace {

// The device and inode of a file; zeros when it is missing.
QPair<quint64, quint64> fileIdentity(const QString &path)
{
    // Device and inode together tell a replaced file from the old one even when the path is the
    // same. The zeros of a missing file differ from those of a file that was opened, so removal
    // counts as a change too.
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {0, 0};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace

void TestMainDb::connectSession() const
{
    // The new session is stored only once it is connected. If ConnectDB throws, m_session stays
    // empty and the next call tries again instead of using a half-open one.
    m_session.reset();
    auto session = std::make_unique<TKzDataBase>(m_type == TKzDBType::ADO ? KzDialect::PostgreSQL : KzDialect::SQLite);
    session->ConnectDB(connStr());
    if (m_type != TKzDBType::ADO)
        m_sessionFile = fileIdentity(m_name);
    m_session = std::move(session);
}

// Runs the work on the kept session, reconnecting first where needed. On PostgreSQL the work may
// run twice, so it must not change anything of the caller's that a second run would spoil. The
// return type is deduced, which is why this definition has to stand above the methods that use it.
template <typename Work>
auto TestMainDb::withConnection(const Work &work) const
{
    // Held until the work has returned, so threads sharing this object take turns on the one
    // session.
    QMutexLocker locker(&m_sessionLock);
    if (m_type != TKzDBType::ADO) {
        // A file the code under test put in place of the old one (a restore)
        // or removed is opened anew; a removed one then fails as before.
        if (!m_session || fileIdentity(m_name) != m_sessionFile)
            connectSession();
        return work(*m_session);
    }
    // Catches a session already known to be closed; one whose loss shows only when a statement
    // fails is handled by the catch below. An ordinary SQL error leaves the session connected and
    // goes to the caller at once.
    if (!m_session || !m_session->isConnected())
        connectSession();
    try {
        return work(*m_session);
    } catch (const KzError &) {
        // A session ended from outside (a restore, a forced disconnect) ran
        // nothing: the statement goes again on a new one.
        if (m_session->isConnected())
            throw;
    }
    // There is one retry only: an error from here on reaches the caller.
    connectSession();
    return work(*m_session);
}

void TestMainDb::exec(const QString &sql, const QVariantList &binds) const
{
    withConnection([&](TKzDataBase &db) { return db.exec(sql, binds); });
}

// Returns the first column of the first row, or -1 when there is no row, so a query that found
// nothing differs from a count of 0. A null or non-numeric value reads as 0.
qint64 TestMainDb::count(const QString &sql, const QVariantList &binds) const
{
    const KzDataPacket rows = query(sql, binds);
    return rows.rows.isEmpty() ? -1 : rows.rows.first().value(0).toLongLong();
}

// No row gives an invalid QVariant.
QVariant TestMainDb::value(const QString &sql, const QVariantList &binds) const
{
    const KzDataPacket rows = query(sql, binds);
    return rows.rows.isEmpty() ? QVariant() : rows.rows.first().value(0);
}

KzDataPacket TestMainDb::query(const QString &sql, const QVariantList &binds) const
{
    return withConnection([&](TKzDataBase &db) { return db.query(sql, binds); });
}

// ------------------------------------------------------------------ folders

QString ClientFolder::file(const QString &name) const
{
    return QDir(dir.path()).filePath(name);
}

void ClientFolder::makeUserConfig(const QList<QPair<QString, QString>> &rows)
{
    const QString path = file(QString::fromLatin1(kzUserConfigFileName));
    // Every client test starts with a fresh settings file: copied from one the
    // client's own code made once for the run, instead of a schema build and
    // a synced commit per test.
    kzCopyTestSqliteTemplate(path, QStringLiteral("userconfig"),
                             [](const QString &where) { kzCreateUserConfig(where); });
    // Without rows the copied file is already complete, and no connection is opened.
    if (rows.isEmpty())
        return;
    TKzDataBase db(KzDialect::SQLite);
    db.ConnectDB(path);
    // One commit for all rows (each statement on its own would sync the file twice).
    db.BeginTrans();
    // Delete and insert replace a setting whether or not the file already has it. With a name
    // given twice the later row wins.
    for (const auto &row : rows) {
        db.exec(QStringLiteral("delete from userconfig where configname = ?1"), {row.first});
        db.exec(QStringLiteral("insert into userconfig (configname, configvalue) values (?1, ?2)"),
                {row.first, row.second});
    }
    db.CommitTrans();
}

void ClientFolder::makeJet()
{
    db = std::make_unique<TestMainDb>(TKzDBType::Jet, path());
    makeUserConfig();
}

// The database comes first because its generated name is written to the server configuration. The
// key file is placed in the same folder as that configuration, and one box serves all four values.
void ClientFolder::makePostgres()
{
    db = std::make_unique<TestMainDb>(TKzDBType::ADO, path());
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString config = file(QString::fromLatin1(kzServerConfigFileName));
    const KzSecretBox box = KzSecretBox::openOrCreate(KzServerConfig::keyFilePathIn(path()));
    KzServerConfig::store(config, QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg.host).arg(pg.port),
                          &box);
    KzServerConfig::store(config, QStringLiteral("DBName"), db->name(), &box);
    KzServerConfig::store(config, QStringLiteral("UserName"), pg.user, &box);
    KzServerConfig::store(config, QStringLiteral("DBPassword"), pg.password, &box);
    makeUserConfig();
}

// Makes no database, only settings. The extra rows come after the two defaults, so a test can
// override them: an extra ServerPort replaces the port passed in.
void ClientFolder::makeNetwork(quint16 port, const QList<QPair<QString, QString>> &extraRows)
{
    QList<QPair<QString, QString>> rows{{QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")},
                                        {QStringLiteral("ServerPort"), QString::number(port)}};
    rows += extraRows;
    makeUserConfig(rows);
}

// ------------------------------------------------------------------ server

namespace {

// An empty pgDatabase leaves out the four connection values, and the server then has only its
// folder to find a database by. Any other text is taken as the name of a PostgreSQL database.
QHash<QString, QString> serverSettings(int poolSize, const QString &pgDatabase)
{
    QHash<QString, QString> values{{QStringLiteral("PoolSize"), QString::number(poolSize)},
                                   {QStringLiteral("Protocol"), QStringLiteral("TCP")}};
    if (!pgDatabase.isEmpty()) {
        const TestPgServer pg = TestPgServer::fromEnvironment();
        values.insert(QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg.host).arg(pg.port));
        values.insert(QStringLiteral("DBName"), pgDatabase);
        values.insert(QStringLiteral("UserName"), pg.user);
        values.insert(QStringLiteral("DBPassword"), pg.password);
    }
    return values;
}

} // namespace

// The database is made before serving because the settings need its name. It lies in m_dir, the
// same folder the pooler is given.
TestAppServer::TestAppServer(TKzDBType type, Transport transport, int poolSize)
{
    m_db = std::make_unique<TestMainDb>(type, m_dir.path());
    serve(serverSettings(poolSize, type == TKzDBType::ADO ? m_db->name() : QString()), transport);
}

// Serves the other server's database through a pooler of its own, always over TCP. The other
// server must be on PostgreSQL, as its database name goes into the PostgreSQL settings, and must
// outlive this one, since its TestMainDb drops the database when destroyed.
TestAppServer::TestAppServer(TestAppServer &sharing, int poolSize) : m_sharing(&sharing)
{
    serve(serverSettings(poolSize, sharing.db().name()), Transport::Tcp);
}

void TestAppServer::serve(const QHash<QString, QString> &settings, Transport transport)
{
    m_pooler = std::make_unique<TKzPoolerManager>(KzServerConfig::fromValues(settings), m_dir.path(), 30000);
    if (transport == Transport::Udp) {
        TUDPServerConnection::Options o;
        // Port 0 lets the system choose a free one, so tests running side by side do not collide;
        // port() tells which it was.
        o.port = 0;
        o.bindAddress = QHostAddress::LocalHost;
        o.broadcast = QStringLiteral("off");
        o.timing.waitMs = 150;
        o.timing.initialRtoMs = 50;
        m_udp = std::make_unique<TUDPServerConnection>(*m_pooler, o);
        m_udp->Open();
        // On UDP neither relay nor dispatcher is made. stop() and port() go by which pointer is
        // set.
        return;
    }
    TKzPoolerManager *pooler = m_pooler.get();
    m_relay = std::make_unique<KzMessageRelay>();
    KzMessageRelay *relay = m_relay.get();
    // Each call makes a new TKzServer, all on the same pooler and relay. The lambda holds plain
    // pointers to both, so they must live until the dispatcher is closed.
    m_dispatcher = std::make_unique<TSocketDispatcher>([pooler, relay](const QString &) -> std::unique_ptr<IKzServer> {
        return std::make_unique<TKzServer>(*pooler, nullptr, true, relay);
    });
    m_dispatcher->setBindAddress(QStringLiteral("127.0.0.1"));
    m_dispatcher->setPort(0);
    m_dispatcher->setLogFolder(m_dir.path());
    m_dispatcher->open();
}

TestAppServer::~TestAppServer()
{
    stop();
}

// Closes whichever transport was made. The pointers stay set, so after an explicit stop the
// destructor closes it a second time.
void TestAppServer::stop()
{
    if (m_udp)
        m_udp->Close();
    if (m_dispatcher)
        m_dispatcher->close();
}

KzLoginThrottle &TestAppServer::loginThrottle()
{
    return m_pooler->loginThrottle();
}

quint16 TestAppServer::port() const
{
    return m_udp ? m_udp->port() : m_dispatcher->listeningPort();
}

// ------------------------------------------------------------------ roads

std::string testRoadName(const ::testing::TestParamInfo<TestRoad> &info)
{
    // These become the ends of the test names, as in
    // Roads/SearchCenterDM.DeleteIsBatchOrSingleAndStopsAtTheFirstRefusal/TcpSqlite. GoogleTest
    // wants them unique and made of letters, digits and underscores.
    switch (info.param) {
    case TestRoad::LocalSqlite: return "LocalSqlite";
    case TestRoad::LocalPostgres: return "LocalPostgres";
    case TestRoad::TcpSqlite: return "TcpSqlite";
    case TestRoad::TcpPostgres: return "TcpPostgres";
    case TestRoad::UdpSqlite: return "UdpSqlite";
    case TestRoad::UdpPostgres: return "UdpPostgres";
    }
    return "Unknown";
}

bool roadNeedsPostgres(TestRoad road)
{
    return road == TestRoad::LocalPostgres || road == TestRoad::TcpPostgres || road == TestRoad::UdpPostgres;
}

bool roadIsUdp(TestRoad road)
{
    return road == TestRoad::UdpSqlite || road == TestRoad::UdpPostgres;
}

// Decided by exclusion: a road added to the enum counts as a network road until it is named here,
// while the two checks above would answer false for it.
bool roadIsNetwork(TestRoad road)
{
    return road != TestRoad::LocalSqlite && road != TestRoad::LocalPostgres;
}

// Starts from the caller's environment and removes what would tie the program to the desktop or
// data folder of whoever runs the tests. The offscreen platform lets Qt open windows without a
// display.
QProcessEnvironment kzTestProgramEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.remove(QStringLiteral("KZ_DATA_DIR"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

ProgramRun runTestProgram(const QString &program, const QStringList &args, const QString &runtimeDir,
                          const QByteArray &input)
{
    QProcess process;
    process.setProcessEnvironment(kzTestProgramEnvironment(runtimeDir));
    // Qt writes its warnings to standard error; merged, they land in the log, where the thread
    // check below looks for one.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A step given a relative path (a screenshot's) writes beside the run's
    // other leftovers, never into the folder the tests were started from.
    process.setWorkingDirectory(runtimeDir);
    process.start(program, args);
    ProgramRun run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    // Lets a program that reads its input to the end see that end instead of waiting until the
    // timeout.
    process.closeWriteChannel();
    // After 60 seconds the program is killed and then waited for, so no running process is left
    // behind. The caller gets the ProgramRun as constructed, without a log, just as when the start
    // fails.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash has no meaningful exit code and is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.log = QString::fromUtf8(process.readAll());
    // Qt's main thread is the first that makes a Qt object. A run where another
    // thread won only sometimes corrupts the heap when it quits; it fails
    // every time here.
    if (run.log.contains(QLatin1String("was not created in the main() thread")))
        run.exitCode = -1;
    return run;
}
