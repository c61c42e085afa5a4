#pragma once

#include <QMutex>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

#include "client/core/KzClientMessages.h"
#include "common/engine/TKzDBType.h"
#include "common/testsupport/TestDatabases.h"
#include "server/KzLoginThrottle.h"

class TKzDataBase;
struct KzDataPacket;

class KzMessageRelay;
class KzSessionTicker;
class TKzPoolerManager;
class TSocketDispatcher;
class TUDPServerConnection;

inline constexpr char kTestSystemPassword[] = "sys-Pass1";

// Answers the client's message boxes while alive: errors and notices are
// recorded, questions are recorded and answered with `answer`.
struct MessageRecorder
{
    QStringList errors;
    QStringList questions;
    QStringList questionCaptions;
    KzClientMessages::Answer answer = KzClientMessages::No;

    MessageRecorder();
    ~MessageRecorder();
};

// The end of a built program's run: its exit code (-1 when it crashed or ran
// longer than a minute) and its standard output and error, merged.
struct ProgramRun
{
    int exitCode = -1;
    QString log;
};

// The environment a program under test runs in: offscreen, its runtime files
// in runtimeDir, no data folder or display inherited from the caller.
QProcessEnvironment kzTestProgramEnvironment(const QString &runtimeDir);

// Runs a built program offscreen, without a display, with its single-instance
// lock in `runtimeDir`; `input` goes to its standard input.
ProgramRun runTestProgram(const QString &program, const QStringList &args, const QString &runtimeDir,
                          const QByteArray &input = QByteArray());

// A main database of either kind made by kzCreateDatabase, with the system
// user's password kTestSystemPassword and a catalogued test command
// "ClientTest_DeleteLookup" (delete from lookup @where). PostgreSQL databases
// are dropped at the end.
class TestMainDb
{
public:
    TestMainDb(TKzDBType type, const QString &folder);
    ~TestMainDb();

    TKzDBType type() const { return m_type; }
    // PostgreSQL: the database name; SQLite: the file path.
    const QString &name() const { return m_name; }
    QString connStr() const;

    void exec(const QString &sql, const QVariantList &binds = {}) const;
    qint64 count(const QString &sql, const QVariantList &binds = {}) const;
    // The first column of the first row; null when no row.
    QVariant value(const QString &sql, const QVariantList &binds = {}) const;
    // Every row of a query, on the kept session where there is one.
    KzDataPacket query(const QString &sql, const QVariantList &binds = {}) const;
    QString p(int n) const; // placeholder n of this kind

private:
    // Runs `work` on a connection to the database, kept between calls: a
    // fresh one costs more than most statements (an SQLite file's whole
    // schema is read again on each). A PostgreSQL session that the code
    // under test ended is opened again, and so is an SQLite file that it
    // replaced or removed.
    template <typename Work>
    auto withConnection(const Work &work) const;
    void connectSession() const;

    TKzDBType m_type;
    QString m_name;
    mutable QMutex m_sessionLock;
    mutable std::unique_ptr<TKzDataBase> m_session;
    // The SQLite file the session has open (device and inode). SQLite closes
    // a session whose file was replaced without touching the side files of
    // the name, which belong to the new file.
    mutable QPair<quint64, quint64> m_sessionFile;
};

// A client data folder of one mode:
//  Jet     KzData.kz (+ UserConfig.kz)
//  ADO     ServerConfig.kz pointing at a test PostgreSQL database (+ UserConfig.kz)
//  Network UserConfig.kz only, pointing at `port` on 127.0.0.1
struct ClientFolder
{
    QTemporaryDir dir;
    std::unique_ptr<TestMainDb> db;

    QString path() const { return dir.path(); }
    QString file(const QString &name) const;
    void makeUserConfig(const QList<QPair<QString, QString>> &rows = {});
    void makeJet();
    void makePostgres();
    void makeNetwork(quint16 port, const QList<QPair<QString, QString>> &extraRows = {});
};

// A real application server on 127.0.0.1 (any free port), on a main database
// of the given kind in a folder of its own.
class TestAppServer
{
public:
    enum class Transport { Tcp, Udp };
    // `poolSize` data engines serve the sessions (parallel clients need more
    // than the default two).
    explicit TestAppServer(TKzDBType type, Transport transport = Transport::Tcp, int poolSize = 2);
    // A second server over TCP on the PostgreSQL database of `sharing`, as
    // when several servers serve one installation.
    TestAppServer(TestAppServer &sharing, int poolSize);
    ~TestAppServer();
    // The TCP port, or the UDP listener's port.
    quint16 port() const;
    // Stops answering (the UDP listener closes with its sessions).
    void stop();
    TestMainDb &db() { return m_sharing ? m_sharing->db() : *m_db; }
    // The server's own failed-proof throttle (tests step its clock).
    KzLoginThrottle &loginThrottle();

private:
    void serve(const QHash<QString, QString> &settings, Transport transport);

    QTemporaryDir m_dir;
    std::unique_ptr<TestMainDb> m_db;
    TestAppServer *m_sharing = nullptr;
    std::unique_ptr<TKzPoolerManager> m_pooler;
    // The TCP road's instant messages; its sessions leave it as they end.
    std::unique_ptr<KzMessageRelay> m_relay;
    std::unique_ptr<TSocketDispatcher> m_dispatcher;
    std::unique_ptr<TUDPServerConnection> m_udp;
};

// The roads a client can take.
enum class TestRoad { LocalSqlite, LocalPostgres, TcpSqlite, TcpPostgres, UdpSqlite, UdpPostgres };
std::string testRoadName(const ::testing::TestParamInfo<TestRoad> &info);
bool roadNeedsPostgres(TestRoad road);
bool roadIsUdp(TestRoad road);
bool roadIsNetwork(TestRoad road);
