#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <memory>

struct KzDatagram
{
    QByteArray bytes;
    QHostAddress address; // IPv4 of the sender
    quint16 port = 0;
};

// A UDP socket as the road uses it: blocking receives with a time-out, sends
// to any IPv4 peer, broadcasting allowed. Tests put a loss layer under every
// socket of a process through the factory.
class KzDatagramSocket
{
public:
    virtual ~KzDatagramSocket() = default;

    // Port 0: any free port. False (errorString set) when it cannot be bound.
    virtual bool bind(const QHostAddress &address, quint16 port) = 0;
    virtual bool isBound() const = 0;
    virtual quint16 localPort() const = 0;
    virtual void close() = 0;
    virtual bool sendTo(const QByteArray &bytes, const QHostAddress &address, quint16 port) = 0;
    // Waits up to timeoutMs; false when nothing came (or interrupt() was called).
    virtual bool receive(KzDatagram &datagram, int timeoutMs) = 0;
    // Wakes a receive waiting on another thread (for shutting down).
    virtual void interrupt() = 0;
    virtual QString errorString() const = 0;
};

using KzDatagramSocketFactory = std::function<std::unique_ptr<KzDatagramSocket>()>;

// A new socket from the process's factory (a plain UDP socket by default).
std::unique_ptr<KzDatagramSocket> kzNewDatagramSocket();
// Replaces the factory; an empty one restores plain sockets.
void kzSetDatagramSocketFactory(KzDatagramSocketFactory factory);
// A plain UDP socket, whatever the factory.
std::unique_ptr<KzDatagramSocket> kzNewPlainDatagramSocket();

// Loss, duplication and reordering under a socket, from a seeded generator,
// for tests of the road under a bad network.
struct KzLossPlan
{
    quint64 seed = 1;
    int dropPercent = 20;
    int duplicatePercent = 5;
    int reorderPercent = 5; // held back 1-3 ms, so that later datagrams overtake it
};
std::unique_ptr<KzDatagramSocket> kzNewLossySocket(std::unique_ptr<KzDatagramSocket> inner, const KzLossPlan &plan);
