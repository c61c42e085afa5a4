#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

// A loopback port nobody uses at the moment of the call, for TCP and UDP
// alike. It lies below the system's ephemeral range, so no outgoing
// connection and no listener on port 0 is given it, also while a server that
// a test stops and starts again is down; only another test's probe could take
// it before the caller binds it (kzStartListeningServer retries).
quint16 kzFreeLoopbackPort();
quint16 kzFreeLoopbackUdpPort();

// The environment of a server program started by a test: the caller's, with
// the single-instance lock in `runtimeDir` and neither a display nor a data
// folder passed on.
QProcessEnvironment kzServerProgramEnvironment(const QString &runtimeDir);

// Waits until `server` has written `text` to its standard error, has ended,
// or `timeoutMs` has passed; returns what it wrote there meanwhile.
QString kzWaitForErrorOutput(QProcess &server, const QString &text, int timeoutMs = 20000);

// What a started server program showed until it listened or gave up.
struct KzServerStart
{
    bool listening = false;
    quint16 port = 0;
    QString output; // its standard output and error so far
};

// Waits until `server` accepts a TCP connection on `port`, ends, or
// `timeoutMs` passes. The child's end and its output are taken while waiting,
// so a server that stopped at once is seen at once and its words are kept.
KzServerStart kzWaitListening(QProcess &server, quint16 port, int timeoutMs = 60000);

// Starts a server program on a free loopback port: `configurePort` writes the
// port into its settings and `start` launches it into `server`. A start that
// lost its port to another process between the probe and the bind is tried
// again on a new port.
KzServerStart kzStartListeningServer(QProcess &server, const std::function<void(quint16 port)> &configurePort,
                                     const std::function<void()> &start, int attempts = 4);
// The same where `start` makes the process and gives it to watch.
KzServerStart kzStartListeningServer(const std::function<void(quint16 port)> &configurePort,
                                     const std::function<QProcess &()> &start, int attempts = 4);

// The same for a server program's UDP listener: `start` launches the program
// and gives the process to watch; listening is the server saying so.
KzServerStart kzStartUdpListeningServer(const std::function<void(quint16 port)> &configurePort,
                                        const std::function<QProcess &()> &start, int attempts = 4);
