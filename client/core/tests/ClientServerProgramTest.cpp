#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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
    process.start(QStringLiteral(KZ_APPSERVER_PATH), args);
    process.waitForStarted();
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitListening(quint16 port, const QProcess &server)
{
    for (int i = 0; i < 300; ++i) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (s.waitForConnected(100))
            return true;
        if (server.state() == QProcess::NotRunning)
            return false;
        QThread::msleep(50);
    }
    return false;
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
        return runTestProgram(QStringLiteral(KZ_APPSERVER_PATH), QStringList{"--data-dir", serverData.path()} + args,
                          runtime.path(), input);
    }
    ProgramRun clientCommand(const QStringList &args, const QByteArray &input = QByteArray())
    {
        return runTestProgram(QStringLiteral(KZ_CLIENT_PATH), QStringList{"--data-dir", clientData.path()} + args,
                          runtime.path(), input);
    }

    // Creates the server's SQLite database and settings and starts it on a
    // free loopback port.
    quint16 startServer()
    {
        ProgramRun run = serverCommand({"/CREATEDB", "--sqlite"}, "sys-Pass1\n");
        EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
        const quint16 port = freePort();
        for (const auto &[name, value] : {std::pair{"Port", QByteArray::number(port)}, std::pair{"PoolSize", QByteArray("2")},
                                          std::pair{"Protocol", QByteArray("TCP")}}) {
            run = serverCommand({"/SETCONFIG", QString::fromLatin1(name)}, value + '\n');
            EXPECT_EQ(run.exitCode, 0) << name << ": " << run.log.toStdString();
        }
        startServerProgram(server, {"--data-dir", serverData.path(), "--daemon"}, runtime.path());
        EXPECT_TRUE(waitListening(port, server)) << server.readAll().toStdString();
        return port;
    }

    // A client data folder in network mode: UserConfig.kz with the server's
    // address, and no single-user database beside it.
    void configureClient(const QByteArray &host, quint16 port)
    {
        for (const auto &[name, value] : {std::pair{"ServerName", host}, std::pair{"ServerPort", QByteArray::number(port)}}) {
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
