#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "common/testsupport/BuildPaths.h"
#include "common/testsupport/ServerProgramSupport.h"

// Both built programs, as a user runs them: KzAppServer serving a single-user
// database over TCP on loopback, and KzClient in network mode reaching it.
namespace {

// The server runs in the background; it gets the same environment as the
// programs runTestProgram starts.
void startServerProgram(QProcess &process, const QStringList &args, const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.remove(QStringLiteral("KZ_DATA_DIR"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(kzAppServerPath(), args);
    process.waitForStarted();
}

class ClientAndServerPrograms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(20000)) {
                server.kill();
                server.waitForFinished();
            }
        }
    }

    ProgramRun serverCommand(const QStringList &args, const QByteArray &input)
    {
        return runTestProgram(kzAppServerPath(), QStringList{"--data-dir", serverData.path()} + args, runtime.path(),
                              input);
    }
    ProgramRun clientCommand(const QStringList &args, const QByteArray &input = QByteArray())
    {
        return runTestProgram(kzClientPath(), QStringList{"--data-dir", clientData.path()} + args, runtime.path(),
                              input);
    }

    // Creates the server's SQLite database and settings and starts it on a
    // free loopback port.
    quint16 startServer()
    {
        ProgramRun run = serverCommand({"/CREATEDB", "--sqlite"}, "sys-Pass1\n");
        EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
        const KzServerStart started = kzStartListeningServer(
            server,
            [&](quint16 port) {
                for (const auto &[name, value] :
                     {std::pair{"Port", QByteArray::number(port)}, std::pair{"PoolSize", QByteArray("2")},
                      std::pair{"Protocol", QByteArray("TCP")}}) {
                    const ProgramRun set = serverCommand({"/SETCONFIG", QString::fromLatin1(name)}, value + '\n');
                    EXPECT_EQ(set.exitCode, 0) << name << ": " << set.log.toStdString();
                }
            },
            [&] {
                startServerProgram(server, {"--data-dir", serverData.path(), "--daemon"}, runtime.path());
            });
        EXPECT_TRUE(started.listening) << started.output.toStdString();
        return started.port;
    }

    // A client data folder in network mode: UserConfig.kz with the server's
    // address, and no single-user database beside it.
    void configureClient(const QByteArray &host, quint16 port)
    {
        for (const auto &[name, value] :
             {std::pair{"ServerName", host}, std::pair{"ServerPort", QByteArray::number(port)}}) {
            const ProgramRun run = clientCommand({"--set-config", QString::fromLatin1(name)}, value + '\n');
            ASSERT_EQ(run.exitCode, 0) << name << ": " << run.log.toStdString();
        }
        ASSERT_FALSE(QFile::exists(clientData.filePath(QStringLiteral("KzData.kz"))));
    }

    QTemporaryDir runtime;
    QTemporaryDir serverData;
    QTemporaryDir clientData;
    QProcess server;
};

TEST_F(ClientAndServerPrograms, TheClientReachesTheLoginThroughTheServer)
{
    const quint16 port = startServer();
    ASSERT_FALSE(HasFailure());
    configureClient("127.0.0.1", port);

    // A script that cancels the login dialog at once.
    QFile script(runtime.filePath(QStringLiteral("quit.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("quit\n");
    script.close();
    const ProgramRun run = clientCommand({QStringLiteral("--script"), script.fileName()});
    EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
    // Network mode: the server accepted this client version (2, SQLInternet).
    EXPECT_TRUE(run.log.contains(QStringLiteral("KzClient: connected (mode 2)"))) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("script: quit"))) << run.log.toStdString();
    EXPECT_FALSE(QFile::exists(clientData.filePath(QStringLiteral("KzData.kz"))));
    EXPECT_EQ(server.state(), QProcess::Running);
}

TEST_F(ClientAndServerPrograms, WithTheServerStoppedTheClientSaysItCannotConnect)
{
    const quint16 port = startServer();
    ASSERT_FALSE(HasFailure());
    configureClient("127.0.0.1", port);
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(20000));

    const ProgramRun run = clientCommand({});
    EXPECT_EQ(run.exitCode, 1) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("无法连接到服务器！"))) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("KzClient: connected"))) << run.log.toStdString();
}

// A peer that takes the connection (the system's backlog does, nobody
// accepts it) and never says a word: the client gives up at its deadlines.
TEST_F(ClientAndServerPrograms, AServerThatNeverAnswersEndsTheStartAtTheDeadline)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    configureClient("127.0.0.1", ntohs(addr.sin_port));
    for (const char *name : {"ConnectTimeout", "StartupTimeout"}) {
        const ProgramRun run = clientCommand({"--set-config", QString::fromLatin1(name)}, "700\n");
        ASSERT_EQ(run.exitCode, 0) << run.log.toStdString();
    }

    QElapsedTimer clock;
    clock.start();
    const ProgramRun run = clientCommand({});
    ::close(listener);
    EXPECT_EQ(run.exitCode, 1) << run.log.toStdString();
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(run.log.contains(QStringLiteral("无法连接到服务器！"))) << run.log.toStdString();
}

} // namespace

namespace {

// The server stopped under an idle, logged-in client and started again: the
// client tells the loss at most once, its window keeps answering, and the
// first action after the restart works (the road reopens and the user is
// proved again). The outage is short here, the deadlines shortened to match
// (ConnectTimeout, ServerClockInterval); KZ_LOST_SERVER_REAL_TIMING=1 runs
// the program's own deadlines through a 60-second outage.
class LostServerPrograms : public ClientAndServerPrograms, public ::testing::WithParamInterface<bool>
{
protected:
    bool udp() const { return GetParam(); }
    static bool realTiming() { return qEnvironmentVariableIntValue("KZ_LOST_SERVER_REAL_TIMING") == 1; }

    quint16 createServer()
    {
        ProgramRun run = serverCommand({"/CREATEDB", "--sqlite"}, "sys-Pass1\n");
        EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
        // The client keeps this port over the server's restart.
        const quint16 port = kzFreeLoopbackPort();
        const QByteArray protocol = udp() ? "UDP" : "TCP";
        for (const auto &[name, value] : {std::pair{"Port", QByteArray::number(udp() ? kzFreeLoopbackPort() : port)},
                                          std::pair{"UDPPort", QByteArray::number(port)},
                                          std::pair{"PoolSize", QByteArray("2")}, std::pair{"Protocol", protocol}}) {
            run = serverCommand({"/SETCONFIG", QString::fromLatin1(name)}, value + '\n');
            EXPECT_EQ(run.exitCode, 0) << name << ": " << run.log.toStdString();
        }
        return port;
    }
    void runServer(quint16 port)
    {
        startServerProgram(server, {"--data-dir", serverData.path(), "--daemon"}, runtime.path());
        if (udp())
            QThread::msleep(500); // the UDP listener needs no handshake to be there
        else {
            const KzServerStart started = kzWaitListening(server, port);
            EXPECT_TRUE(started.listening) << started.output.toStdString();
        }
    }
    void stopServer()
    {
        server.terminate();
        ASSERT_TRUE(server.waitForFinished(20000));
    }
    void configure(quint16 port)
    {
        QList<std::pair<QString, QByteArray>> rows{{"ServerName", "127.0.0.1"}};
        if (udp())
            rows << std::pair{QStringLiteral("Protocol"), QByteArray("UDP")}
                 << std::pair{QStringLiteral("UDPPort"), QByteArray::number(port)};
        else
            rows << std::pair{QStringLiteral("ServerPort"), QByteArray::number(port)};
        if (!realTiming())
            rows << std::pair{QStringLiteral("ConnectTimeout"), QByteArray("1000")}
                 << std::pair{QStringLiteral("ServerClockInterval"), QByteArray("300")};
        for (const auto &[name, value] : rows) {
            const ProgramRun run = clientCommand({"--set-config", name}, value + '\n');
            ASSERT_EQ(run.exitCode, 0) << name.toStdString() << ": " << run.log.toStdString();
        }
    }
};

TEST_P(LostServerPrograms, AnIdleClientTellsTheLossOnceAndWorksAfterTheRestart)
{
    const quint16 port = createServer();
    ASSERT_FALSE(HasFailure());
    runServer(port);
    ASSERT_FALSE(HasFailure());
    configure(port);

    const int outageMs = realTiming() ? 60000 : 2500;
    const int idleMs = outageMs + (realTiming() ? 5000 : 2000);
    QFile script(runtime.filePath(QStringLiteral("steps.txt")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The first idle lets the start's own reads settle (the customer window's
    // delayed loads): the outage comes under a client nobody touches.
    script.write(QStringLiteral("login 管理部 admin sys-Pass1\nidle 1500\nidle %1\ncustomer-add 断线后的客户\n"
                                "keyword 断线后\nquit\n")
                     .arg(idleMs)
                     .toUtf8());
    script.close();

    QProcess client;
    client.setProcessEnvironment(kzTestProgramEnvironment(runtime.path()));
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(kzClientPath(), {"--data-dir", clientData.path(), "--script", script.fileName()});
    ASSERT_TRUE(client.waitForStarted());

    // The outage begins once the client settled (the second idle step runs).
    QByteArray log;
    QElapsedTimer clock;
    clock.start();
    while (!log.contains("script: idle") && clock.elapsed() < 30000 && client.state() == QProcess::Running) {
        client.waitForReadyRead(100);
        log += client.readAll();
    }
    ASSERT_TRUE(log.contains("script: idle")) << log.toStdString();
    stopServer();
    QElapsedTimer outage;
    outage.start();
    while (outage.elapsed() < outageMs && client.state() == QProcess::Running) {
        client.waitForReadyRead(100);
        log += client.readAll();
    }
    runServer(port);
    ASSERT_FALSE(HasFailure());
    if (!client.waitForFinished(idleMs + 60000))
        client.kill();
    log += client.readAll();
    const QString out = QString::fromUtf8(log);
    EXPECT_EQ(client.exitCode(), 0) << out.toStdString();

    const QRegularExpression idle(QStringLiteral("script: idle -> (\\d+) messages, longest pause (\\d+) ms(.*)"));
    QRegularExpressionMatch m;
    for (auto it = idle.globalMatch(out); it.hasNext();)
        m = it.next(); // the outage's idle step is the last
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    // At most one message: the reconnect question, once (the clock says
    // 未连接 meanwhile).
    EXPECT_LE(m.captured(1).toInt(), 1) << out.toStdString();
    if (m.captured(1).toInt() == 1) {
        EXPECT_EQ(m.captured(3), QStringLiteral(": 已经与服务器断开连接，是否重新连接？"));
    }
    // The window answered throughout: no wait longer than the road's bound
    // (the connection's deadline, which UDP notices at its next resend, at
    // most 2 s later), with room for a slow machine.
    const int boundMs = realTiming() ? 10000 + 2000 : 1000 + 1000;
    EXPECT_LT(m.captured(2).toInt(), boundMs + 1500) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("script: customer-add ok"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("script: keyword -> 1 rows"))) << out.toStdString();
    // What the user saw speaks the UI's words; the socket's go to the log.
    for (const QString &line : out.split(u'\n'))
        if (line.startsWith(QLatin1String("script: "))) {
            EXPECT_FALSE(line.contains(QLatin1String("socket"), Qt::CaseInsensitive)) << line.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Roads, LostServerPrograms, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Udp" : "Tcp"; });

} // namespace
