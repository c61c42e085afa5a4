/*
 * Runs the built server executable as a child process and checks it from outside: exit codes,
 * printed text, the files it leaves, its answers over the network and its resident memory. Program
 * gives each test a data folder and a lock folder of its own, which the test fills with settings
 * and a database as needed before the start. Tests that need a listening server pass two callbacks
 * to a start helper: one writes the settings for a port, the other starts the process and keeps it
 * in a variable of the test. Those tests end the server with SIGTERM and wait for its exit.
 */
#include "common/compress/KzCompress.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/testsupport/BuildPaths.h"
#include "common/testsupport/ServerProgramSupport.h"
#include "server/tests/ServerTestDb.h"

// The built KzAppServer executable, started as a user or the service would.
namespace {

// Both folders are removed with the object, so a test declares its Program before the server
// process: the QProcess is then destroyed first, which kills a server still running, while its
// folders exist.
struct Program
{
    QTemporaryDir data;
    QTemporaryDir runtime; // where the single-instance lock lives

    QProcessEnvironment env() const { return kzServerProgramEnvironment(runtime.path()); }

    // Returns without waiting for the program's end. A null stdinText leaves the input channel
    // open; an empty but non-null one, such as QByteArray(""), closes it at once, so a program
    // that reads input sees the end. Variables in `extra` win over those of env().
    std::unique_ptr<QProcess> start(const QStringList &args, const QByteArray &stdinText = QByteArray(),
                                    const QProcessEnvironment &extra = QProcessEnvironment()) const
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = env();
        for (const QString &key : extra.keys())
            e.insert(key, extra.value(key));
        p->setProcessEnvironment(e);
        p->start(kzAppServerPath(), QStringList{"--data-dir", data.path()} + args);
        p->waitForStarted();
        if (!stdinText.isNull()) {
            p->write(stdinText);
            p->closeWriteChannel();
        }
        return p;
    }

    // Runs to the end; returns the exit code, with its output in `out`.
    int run(const QStringList &args, QString *out = nullptr, const QByteArray &stdinText = QByteArray(""),
            const QProcessEnvironment &extra = QProcessEnvironment()) const
    {
        auto p = start(args, stdinText, extra);
        // -1 stands for a run cut off after a minute as well as for a crash, so a test that
        // expects a real exit code fails on both. After a cut-off `out` keeps its old text.
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished();
            return -1;
        }
        // All of stdout comes before all of stderr, so the text does not show the order in which
        // the lines were printed.
        if (out)
            *out = QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }

    QString file(const QString &name) const { return QDir(data.path()).filePath(name); }
};

// Stores the keys one by one in the settings file of the data folder, in whatever order the hash
// yields them, so no key may rely on another being stored first.
void writeConfig(const Program &program, const QHash<QString, QString> &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        KzServerConfig::store(program.file("ServerConfig.kz"), it.key(), it.value(), nullptr);
}

} // namespace

// Nothing is put into the data folder, so the start has no settings to read and must end by itself
// instead of staying up.
TEST(Program, MissingSettingsFileEndsTheStart)
{
    Program program;
    QString out;
    EXPECT_EQ(program.run({"--daemon"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("丢失服务器配置文件！"))) << out.toStdString();
}

// Exit code 2 keeps a bad switch apart from a failed start, which the other tests see as 1.
TEST(Program, BadSwitchesAreReported)
{
    Program program;
    QString out;
    EXPECT_EQ(program.run({"/NOSUCH"}, &out), 2);
    EXPECT_TRUE(out.contains("/NOSUCH")) << out.toStdString();
}

TEST(Program, ServesOnSqliteAndRefusesASecondInstance)
{
    Program program;
    kzCopyServerSqliteFile(program.file("KzData.kz"));

    // Owned by the test and not by the callback, which hands out only a reference, because the
    // process is needed after the helper returns. Another call of the callback would replace the
    // process, and so kill the one before.
    std::unique_ptr<QProcess> server;
    const KzServerStart started = kzStartListeningServer(
        [&](quint16 port) {
            writeConfig(program, {{"Port", QString::number(port)}, {"PoolSize", "2"}, {"Protocol", "TCP"}});
        },
        [&]() -> QProcess & {
            server = program.start({"--daemon"});
            return *server;
        });
    const quint16 port = started.port;
    ASSERT_TRUE(started.listening) << started.output.toStdString();

    {
        TSocketConnection client;
        client.setAddress(QStringLiteral("127.0.0.1"));
        client.setPort(port);
        client.setServerName(QStringLiteral("KzAppServer.KzServer"));
        client.Open();
        client.Login(QStringLiteral("C1"));
        EXPECT_EQ(client.GetVersion(2.69), 2);
        EXPECT_TRUE(client.VerifyUser(QString(kzSystemUserId), QStringLiteral("sys-Pass1")));
        client.Close();
    }

    QString out;
    // The same Program means the same lock folder and the same port in the settings. A taken port
    // also ends with 1, so the text has to show that it was the running instance that stopped this
    // start.
    EXPECT_EQ(program.run({"--daemon"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("澄岚启明应用服务器已经运行"))) << out.toStdString();
    EXPECT_EQ(server->state(), QProcess::Running); // the first one goes on

    server->terminate(); // SIGTERM, as systemd stops the service
    ASSERT_TRUE(server->waitForFinished(20000));
    EXPECT_EQ(server->exitCode(), 0);
}

TEST(Program, DesktopModeRunsUntilStopped)
{
    Program program;
    kzCopyServerSqliteFile(program.file("KzData.kz"));
    QProcessEnvironment env;
    // Qt's offscreen platform lets the windowed mode run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QProcess> server;
    const KzServerStart started = kzStartListeningServer(
        [&](quint16 port) {
            writeConfig(program, {{"Port", QString::number(port)}, {"PoolSize", "1"}, {"Protocol", "TCP"}});
        },
        [&]() -> QProcess & {
            // No --daemon here, which is what selects the desktop mode. The null QByteArray leaves
            // stdin open, as in the daemon tests.
            server = program.start({}, QByteArray(), env);
            return *server;
        });
    ASSERT_TRUE(started.listening) << started.output.toStdString();

    // A stop from the system (logout, service stop) ends the server even while
    // a client is connected: nobody is there to answer the window's question.
    TSocketConnection client;
    client.setAddress(QStringLiteral("127.0.0.1"));
    client.setPort(started.port);
    client.setServerName(QStringLiteral("KzAppServer.KzServer"));
    client.Open();
    client.Login(QStringLiteral("C1"));
    EXPECT_EQ(client.GetVersion(2.69), 2);

    server->terminate();
    ASSERT_TRUE(server->waitForFinished(20000));
    // exitCode() means nothing after a crash, so the normal end is checked as well.
    EXPECT_EQ(server->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server->exitCode(), 0);
}

TEST(Program, PortInUseAndBadPortSetting)
{
    Program program;
    kzCopyServerSqliteFile(program.file("KzData.kz"));
    // Port 0 lets the system pick a free port. The listener lives to the end of the test, so the
    // port is certain to be taken when the server tries it.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    writeConfig(program, {{"Port", QString::number(taken.serverPort())}, {"PoolSize", "2"}, {"Protocol", "TCP"}});
    QString out;
    EXPECT_EQ(program.run({"--daemon"}, &out), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("打开端口 %1 出错 错误信息为：").arg(taken.serverPort())))
        << out.toStdString();

    // A value that is no number must end the start with a message naming the setting. run()
    // replaces `out`, so the text checked below comes from this second start.
    writeConfig(program, {{"Port", "x1"}});
    EXPECT_EQ(program.run({"--daemon"}, &out), 1);
    EXPECT_TRUE(out.contains("Port")) << out.toStdString();
}

// "tcp" in small letters does not count as "TCP" here: the server has to listen on the UDP port
// and leave the TCP port shut.
TEST(Program, OtherProtocolsTakeTheUdpRoad)
{
    Program program;
    kzCopyServerSqliteFile(program.file("KzData.kz"));
    // Chosen once, outside the callback, which is given only the UDP port; the check at the end
    // connects to this one.
    const quint16 port = kzFreeLoopbackPort();
    std::unique_ptr<QProcess> server;
    const KzServerStart started = kzStartUdpListeningServer(
        [&](quint16 udpPort) {
            writeConfig(program,
                        {{"Port", QString::number(port)},
                         {"PoolSize", "2"},
                         {"Protocol", "tcp"},
                         {"UDPPort", QString::number(udpPort)},
                         {"UDPBroadcast", "off"}});
        },
        [&]() -> QProcess & {
            server = program.start({"--daemon"});
            return *server;
        });
    EXPECT_TRUE(started.listening) << started.output.toStdString();
    EXPECT_EQ(server->state(), QProcess::Running);
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_FALSE(s.waitForConnected(300)); // nothing on the TCP port
    server->terminate();
    ASSERT_TRUE(server->waitForFinished(20000));
}

TEST(Program, InstallAndUninstallInAnyForm)
{
    Program program;
    QTemporaryDir units;
    const QString unit = QDir(units.path()).filePath("KzAppServer.service");
    const QStringList installs{"/INSTALL", "-install", "\\Install"};
    const QStringList uninstalls{"/UNINSTALL", "-uninstall", "\\UnInstall"};
    for (int i = 0; i < installs.size(); ++i) {
        SCOPED_TRACE(installs[i].toStdString());
        QString out;
        EXPECT_EQ(program.run({installs[i], "--unit-dir", units.path()}, &out), 0) << out.toStdString();
        ASSERT_TRUE(QFile::exists(unit));
        QFile f(unit);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The unit has to start the server on the data folder given at install time; the quotes
        // keep a path with spaces in one piece for systemd.
        EXPECT_TRUE(text.contains("--daemon --data-dir \"" + program.data.path() + "\"")) << text.toStdString();
        f.close();
        EXPECT_EQ(program.run({uninstalls[i], "--unit-dir", units.path()}, &out), 0) << out.toStdString();
        EXPECT_FALSE(QFile::exists(unit));
    }
    // The unit folder can also come from the environment.
    QProcessEnvironment env;
    env.insert("KZ_SYSTEMD_UNIT_DIR", units.path());
    // The last round removed the unit, so finding it again shows that this call wrote it, without
    // --unit-dir.
    EXPECT_EQ(program.run({"/install"}, nullptr, QByteArray(""), env), 0);
    EXPECT_TRUE(QFile::exists(unit));
}

TEST(Program, SetConfigSealsSecretsAndCreateDbMakesTheDatabase)
{
    Program program;
    QString out;
    // The value comes through stdin, as an argument would show in the process list. The line end
    // is not part of it, as the comparison with "db secret" below proves.
    ASSERT_EQ(program.run({"/SETCONFIG", "DBPassword"}, &out, QByteArray("db secret\n")), 0) << out.toStdString();
    ASSERT_EQ(program.run({"/SETCONFIG", "PoolSize"}, &out, QByteArray("3\n")), 0) << out.toStdString();
    QFile raw(program.file("ServerConfig.kz"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Searches the raw bytes, so the check does not depend on how the settings are parsed.
    EXPECT_FALSE(raw.readAll().contains("db secret"));
    // The key lies in a file of its own beside the settings. Reading the password back with it
    // shows that the two files together are enough to recover the value.
    const KzSecretBox box = KzSecretBox::open(program.file("ServerConfig.key"));
    const KzServerConfig config = KzServerConfig::load(program.file("ServerConfig.kz"), &box);
    EXPECT_EQ(config.GetServerConfig("DBPassword"), "db secret");
    EXPECT_EQ(config.poolSize(), 3);

    QProcessEnvironment env;
    // The password is taken from the environment; stdin is empty and closed in these runs, so a
    // prompt could not be answered.
    env.insert("KZ_SYSTEM_PASSWORD", "sys-Pass1");
    EXPECT_EQ(program.run({"/CREATEDB", "--sqlite"}, &out, QByteArray(""), env), 0) << out.toStdString();
    EXPECT_TRUE(QFile::exists(program.file("KzData.kz")));
    // A second creation refuses to overwrite the database.
    EXPECT_NE(program.run({"/CREATEDB", "--sqlite"}, &out, QByteArray(""), env), 0);
}

namespace {

// Endless zeros of a given length, to deflate a bomb without holding it.
class ZeroDevice : public QIODevice
{
public:
    explicit ZeroDevice(qint64 size) : m_size(size) { open(QIODevice::ReadOnly); }
    // Not sequential, so that size() and pos() describe a place in the data, which readData relies
    // on.
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // QIODevice moves pos() on as data is read, so no counter is kept here. With a size of 10
        // and pos() at 8, a request for 5 bytes gives 2; at the end it gives 0.
        const qint64 n = qMin(maxSize, m_size - pos());
        if (n <= 0)
            return 0;
        std::memset(data, 0, size_t(n));
        return n;
    }
    // The device is read only; -1 is how a QIODevice reports a failed write.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_size;
};

// A create call whose payload inflates to `inflated` zero bytes.
QByteArray zeroBomb(qint64 inflated)
{
    ZeroDevice zeros(inflated);
    QBuffer compressed;
    compressed.open(QIODevice::ReadWrite);
    CompressStream(zeros, compressed);
    const QByteArray payload = compressed.data();
    // Eight bytes of header, both fields little-endian: the call at offset 0, where 0xDA04 becomes
    // the bytes 04 DA 00 00, and the payload length at offset 4. The length is that of the
    // compressed data, so the frame looks small until it is inflated.
    QByteArray frame(8, '\0');
    qToLittleEndian<quint32>(0xDA04, frame.data());
    qToLittleEndian<qint32>(qint32(payload.size()), frame.data() + 4);
    return frame + payload;
}

// A raw connection from one loopback address.
struct Peer
{
    int fd = -1;
    // Binding to `from` before connecting decides which address the server sees. Linux accepts any
    // 127.x.x.x address on loopback, so one machine can play several hosts, each counted
    // separately by the limit per address. The local port stays 0, so the system picks one.
    Peer(const char *from, quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        ::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote);
    }
    ~Peer() { ::close(fd); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;
    void send(const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            // send() may take only part of the bytes, so the loop goes on from `done`.
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; the SIGPIPE
            // raised otherwise would end the test program.
            const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return; // the server closed already
            done += n;
        }
    }
    // Tells without blocking whether the server has ended the connection. A poll with timeout 0
    // that finds nothing means it is still open. Data that has arrived, such as a refusal message,
    // is read and dropped until recv shows the end of the stream (0) or an error such as a reset;
    // EAGAIN only means that nothing more is waiting.
    bool closed()
    {
        char buffer[256];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return false;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return n == 0 || errno != EAGAIN;
        }
    }
};

// VmHWM is the kernel's high-water mark of resident memory, so it can be read after a burst has
// passed. From "VmHWM:   12345 kB" the six characters of the label are cut, the rest is trimmed
// and split at the space, which leaves 12345. Gives -1 when the file or the line is not there, as
// after the process has ended.
qint64 peakResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Parses the same way, but VmRSS is the memory resident at this moment and can fall again, which
// is what the burst test waits for.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The UI texts, read as every client reads them at its start.
QVariant readUiTexts(TSocketConnection &client)
{
    return client.GetData(QStringLiteral("DM_DataAccess_GetCustomField"), QVariantList{QStringLiteral("fieldname")},
                          QVariantList{QStringLiteral("CustomField")}, QString(), QVariant());
}

} // namespace

// A hundred clients come at once, read, and leave: the server gives the
// memory of the burst back instead of keeping its busiest moment.
TEST(Program, MemoryOfABurstIsGivenBack)
{
    Program program;
    kzCopyServerSqliteFile(program.file("KzData.kz"));
    {
        // Long UI texts make each answer weigh about half a megabyte.
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(program.file("KzData.kz"));
        // One transaction for all the rows; otherwise SQLite would commit each insert by itself,
        // which is far slower.
        db.BeginTrans();
        // 2000 entries of 120 characters are 240,000 characters, or 480,000 bytes at two bytes
        // each in UTF-16.
        for (int i = 0; i < 2000; ++i)
            db.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values "
                                   "(?1, 'CustomField', ?2, ?3)"),
                    {QStringLiteral("BURST%1").arg(i), QStringLiteral("Burst_%1").arg(i), QString(120, QChar(0x6587))});
        db.CommitTrans();
    }
    std::unique_ptr<QProcess> server;
    const KzServerStart started = kzStartListeningServer(
        [&](quint16 port) {
            writeConfig(program,
                        {{"Port", QString::number(port)},
                         {"PoolSize", "4"},
                         {"Protocol", "TCP"},
                         {"MaxConnectionsPerAddress", "128"}});
        },
        [&]() -> QProcess & {
            server = program.start({"--daemon"});
            return *server;
        });
    const quint16 port = started.port;
    ASSERT_TRUE(started.listening) << started.output.toStdString();
    const qint64 pid = server->processId();
    const auto connect = [port] {
        auto client = std::make_unique<TSocketConnection>();
        client->setAddress(QStringLiteral("127.0.0.1"));
        client->setPort(port);
        client->setServerName(QStringLiteral("KzAppServer.KzServer"));
        client->Open();
        return client;
    };
    // Clients on threads of their own, each reading the texts twice.
    const auto clientsCome = [&](int threadCount, int clientsEach) {
        // Shared by the threads: the counter is atomic, while the text needs the mutex. Both are
        // read only after the joins.
        std::atomic<int> failures{0};
        std::mutex errorMutex;
        QString error;
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&] {
                // An exception leaving a thread's function would end the whole test program, so a
                // KzError is turned into a failure that the main thread reports.
                try {
                    std::vector<std::unique_ptr<TSocketConnection>> clients;
                    // Opens all of the thread's clients before the first read, so that they are
                    // connected together. The vector destroys them when the try block is left, so
                    // none remains once clientsCome returns.
                    for (int c = 0; c < clientsEach; ++c)
                        clients.push_back(connect());
                    for (int round = 0; round < 2; ++round)
                        for (auto &client : clients)
                            failures += readUiTexts(*client).toByteArray().isEmpty() ? 1 : 0;
                } catch (const KzError &e) {
                    std::lock_guard lock(errorMutex);
                    error = e.message();
                    ++failures;
                }
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0) << error.toStdString();
    };
    // A few clients first, so that every engine of the pool exists.
    clientsCome(4, 1);
    // Lets the server come to rest, so that the baseline is not taken while it is still busy with
    // the first clients.
    QThread::msleep(1500);
    const qint64 beforeKb = residentKb(pid);

    // Twenty threads with five clients each make the hundred.
    clientsCome(20, 5);
    // Only printed: this test sets no limit on the peak, just on what stays afterwards.
    const qint64 peakKb = peakResidentKb(pid);

    // The burst is over: the server settles within a few seconds.
    qint64 afterKb = residentKb(pid);
    QElapsedTimer settling;
    settling.start();
    // /proc counts in kB, so 24 * 1024 is 24 MB. From a baseline of 40 MB (40,960 kB) the loop
    // waits while the server is above 65,536 kB, for about eight seconds at most.
    while (afterKb > beforeKb + 24 * 1024 && settling.elapsed() < 8000) {
        QThread::msleep(250);
        afterKb = residentKb(pid);
    }
    std::cout << "KzAppServer resident memory: " << beforeKb / 1024 << " MB before 100 clients, peak " << peakKb / 1024
              << " MB, " << afterKb / 1024 << " MB " << settling.elapsed() << " ms after they left" << std::endl;
    EXPECT_LT(afterKb, beforeKb + 24 * 1024);

    server->terminate();
    ASSERT_TRUE(server->waitForFinished(20000));
}

// Zip bombs, a silent crowd and dribblers at once, while a real client logs
// in and reads: the strangers are closed, the client is served, and the
// server's memory stays small.
TEST(Program, StrangersCannotExhaustTheServer)
{
    Program program;
    kzCopyServerSqliteFile(program.file("KzData.kz"));
    std::unique_ptr<QProcess> server;
    const KzServerStart started = kzStartListeningServer(
        [&](quint16 port) {
            // The short timeouts let the strangers be closed within this test's waits. Those let
            // in, 6 + 20 + 5, and the real client make 32, well below 64, so it is the limit per
            // address that turns callers away.
            writeConfig(program,
                        {{"Port", QString::number(port)},
                         {"PoolSize", "2"},
                         {"Protocol", "TCP"},
                         {"PreLoginTimeout", "1"},
                         {"BlockTimeout", "0.5"},
                         {"MaxConnections", "64"},
                         {"MaxConnectionsPerAddress", "20"}});
        },
        [&]() -> QProcess & {
            server = program.start({"--daemon"});
            return *server;
        });
    const quint16 port = started.port;
    ASSERT_TRUE(started.listening) << started.output.toStdString();
    const qint64 pid = server->processId();

    // Each bomb is deflated once and sent three times, the small one for even i and the big one
    // for odd i. Fully inflated together they would take 3 * (250 + 60) = 930 MB, far above the
    // 150 MB allowed at the end.
    const QByteArray bigBomb = zeroBomb(qint64(250) * 1024 * 1024);  // ~250 KB on the wire
    const QByteArray smallBomb = zeroBomb(qint64(60) * 1024 * 1024); // ~60 KB on the wire
    std::vector<std::unique_ptr<Peer>> strangers;
    for (int i = 0; i < 6; ++i) {
        // Each kind of stranger has an address of its own, so none uses up the share of another or
        // of the real client on 127.0.0.1.
        strangers.push_back(std::make_unique<Peer>("127.0.0.3", port));
        strangers.back()->send(i % 2 ? bigBomb : smallBomb);
    }
    for (int i = 0; i < 40; ++i) // twenty get in, twenty are told "服务器太繁忙!"
        strangers.push_back(std::make_unique<Peer>("127.0.0.2", port));
    for (int i = 0; i < 5; ++i) {
        strangers.push_back(std::make_unique<Peer>("127.0.0.4", port));
        // 0x04 is the first byte of the header zeroBomb writes, so the server sees a frame that
        // begins and never goes on.
        strangers.back()->send(QByteArray(1, '\x04'));
    }

    // The real client comes after all the strangers, so it has to get in while they are being
    // dealt with.
    TSocketConnection client;
    client.setAddress(QStringLiteral("127.0.0.1"));
    client.setPort(port);
    client.setServerName(QStringLiteral("KzAppServer.KzServer"));
    client.Open();
    client.Login(QStringLiteral("C1"));
    EXPECT_EQ(client.GetVersion(2.69), 2);
    ASSERT_TRUE(client.VerifyUser(QString(kzSystemUserId), QStringLiteral("sys-Pass1")));
    QElapsedTimer t;
    t.start();
    // Keeps reading about every 100 ms, so that the client's calls overlap with the closing of the
    // strangers.
    while (t.elapsed() < 1800) {
        const QVariant texts =
            client.GetData(QStringLiteral("DM_DataAccess_GetCustomField"), QVariantList{QStringLiteral("fieldname")},
                           QVariantList{QStringLiteral("CustomField")}, QString(), QVariant());
        EXPECT_FALSE(texts.toByteArray().isEmpty());
        QThread::msleep(100);
    }
    // Every stranger is gone by its deadline (allowing for a slow machine).
    QElapsedTimer waited;
    waited.start();
    int open = 0;
    do {
        // Counted afresh on each pass. A peer found closed is asked again, which does no harm, as
        // recv goes on reporting the end.
        open = 0;
        for (auto &peer : strangers)
            open += peer->closed() ? 0 : 1;
        if (open > 0)
            QThread::msleep(100);
    } while (open > 0 && waited.elapsed() < 5000);
    EXPECT_EQ(open, 0);
    // The connection opened in the middle of the crowd must still answer after the strangers are
    // gone.
    EXPECT_EQ(client.GetVersion(2.69), 2);

    // Has to be read before terminate(), as the /proc entry goes away with the process.
    const qint64 peakKb = peakResidentKb(pid);
    std::cout << "KzAppServer peak resident memory under attack: " << peakKb / 1024 << " MB" << std::endl;
    // Puts the figure into GoogleTest's XML report, beside the line printed above.
    RecordProperty("peak_rss_kb", std::to_string(peakKb));
    // Catches the -1 of a failed reading, which would pass the upper limit below.
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 150 * 1024);

    client.Close();
    server->terminate();
    ASSERT_TRUE(server->waitForFinished(20000));
}
