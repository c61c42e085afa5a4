#pragma once

#include <QProcess>
#include <QString>

#include <functional>

// A loopback TCP port nobody listens on at the moment of the call. Another
// process may take it before the caller does: kzStartListeningServer retries.
quint16 kzFreeLoopbackPort();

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
