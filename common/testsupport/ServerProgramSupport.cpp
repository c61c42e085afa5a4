/*
 * Picks loopback ports for server programs, has them started and watches until they listen. Each
 * start attempt draws a port, passes it to configurePort, calls start and then waits. TCP
 * readiness is shown by a successful connection, UDP readiness by a line on standard error. Only
 * output that reports a lost port leads to another attempt; any other failure is returned at once
 * with the text gathered.
 */
#include "ServerProgramSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

int ephemeralRangeStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int start = range.readAll().simplified().split(' ').value(0).toInt(&ok);
        // The start is used as the exclusive upper bound of a draw from 10000, so a low or
        // unreadable value gives way to 32768, which yields ports 10000 to 32767.
        if (ok && start > 12000)
            return start;
    }
    return 32768;
}

// The system's choice when no port below its range is free.
quint16 anyFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

quint16 kzFreeLoopbackPort()
{
    const int end = ephemeralRangeStart();
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<quint16>(QRandomGenerator::global()->bounded(10000, end));
        QTcpServer tcp;
        QUdpSocket udp;
        // Both sockets are held together, so the port was free for TCP and UDP at the same moment;
        // they close on leaving the loop body, before the caller can bind it.
        if (tcp.listen(QHostAddress::LocalHost, port) && udp.bind(QHostAddress::LocalHost, port))
            return port;
    }
    return anyFreePort();
}

quint16 kzFreeLoopbackUdpPort()
{
    // The shared probe binds UDP as well, so its result serves here unchanged.
    return kzFreeLoopbackPort();
}

QProcessEnvironment kzServerProgramEnvironment(const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    for (const char *name : {"KZ_DATA_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

QString kzWaitForErrorOutput(QProcess &server, const QString &text, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString out;
    // The whole accumulated text is searched because the phrase may arrive split over two reads.
    // Waiting in slices of 200 ms lets the deadline and the process state be checked again.
    while (!out.contains(text) && !deadline.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(200);
        out += QString::fromUtf8(server.readAllStandardError());
    }
    return out;
}

namespace {

QString takeOutput(QProcess &server)
{
    // Reading empties both channels, so each piece is returned once; within a piece standard
    // output comes before standard error, whatever order they were written in.
    return QString::fromUtf8(server.readAllStandardOutput() + server.readAllStandardError());
}

bool accepts(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(200);
}

// The server's own words when its port was taken by someone else.
bool lostItsPort(const KzServerStart &start)
{
    // The UDP message has "UDP" between these words, so it does not match here, and neither check
    // takes the other's failure for its own.
    return start.output.contains(QStringLiteral("打开端口"));
}

bool lostItsUdpPort(const KzServerStart &start)
{
    return start.output.contains(QStringLiteral("打开UDP端口"));
}

} // namespace

KzServerStart kzWaitListening(QProcess &server, quint16 port, int timeoutMs)
{
    KzServerStart result;
    result.port = port;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (accepts(port)) {
            result.listening = true;
            break;
        }
        if (server.state() == QProcess::NotRunning)
            break;
        // Also notices the child's end, which a plain sleep would not.
        server.waitForReadyRead(100);
        result.output += takeOutput(server);
    }
    // Collects what arrived since the last read, including everything written before a first probe
    // that succeeded.
    result.output += takeOutput(server);
    return result;
}

KzServerStart kzStartListeningServer(QProcess &server, const std::function<void(quint16 port)> &configurePort,
                                     const std::function<void()> &start, int attempts)
{
    return kzStartListeningServer(
        configurePort,
        [&]() -> QProcess & {
            start();
            return server;
        },
        attempts);
}

KzServerStart kzStartListeningServer(const std::function<void(quint16 port)> &configurePort,
                                     const std::function<QProcess &()> &start, int attempts)
{
    KzServerStart result;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const quint16 port = kzFreeLoopbackPort();
        configurePort(port);
        QProcess &server = start();
        result = kzWaitListening(server, port);
        if (result.listening || !lostItsPort(result))
            return result;
        // The failed process gets up to 20 seconds to end before start is called again, possibly
        // on the same QProcess.
        server.waitForFinished(20000);
    }
    // With all attempts used up, the caller gets the last one's port and output, with listening
    // false.
    return result;
}

KzServerStart kzStartUdpListeningServer(const std::function<void(quint16 port)> &configurePort,
                                        const std::function<QProcess &()> &start, int attempts)
{
    KzServerStart result;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        result = KzServerStart();
        result.port = kzFreeLoopbackUdpPort();
        configurePort(result.port);
        QProcess &server = start();
        // The phrase contains this attempt's port, so a message about another port does not count
        // as success.
        const QString listening = QStringLiteral("listens on UDP port %1").arg(result.port);
        result.output = kzWaitForErrorOutput(server, listening, 60000);
        result.listening = result.output.contains(listening);
        if (result.listening || !lostItsUdpPort(result))
            return result;
        server.waitForFinished(20000);
    }
    return result;
}
