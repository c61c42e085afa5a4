/*
 * Brings the server up and down around one pool of engines. start() builds the pool, then hands
 * over to a UDP listener or goes on to set up a TCP dispatcher that makes a session for each
 * client through a factory. Both roads take their limits from the same settings, and the start
 * options override some of these. Sessions borrow the pool, the ticker and the relay by plain
 * pointer or reference, so stop() ends the road before it frees the pool.
 */
#include "server/KzServerRuntime.h"

#include "common/protocol/SocketDispatcher.h"
#include "common/types/KzError.h"
#include "common/udp/KzUdpReassembly.h"
#include "server/KzMessageRelay.h"
#include "server/KzServerLimits.h"
#include "server/KzSessionTicker.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/TUDPServerConnection.h"

#include <QDir>
#include <QtDebug>

KzServerRuntime::KzServerRuntime(KzServerConfig config, QString dataFolder, Options options, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_dataFolder(std::move(dataFolder)), m_options(options)
{
}

KzServerRuntime::KzServerRuntime(KzServerConfig config, QString dataFolder, QObject *parent)
    : KzServerRuntime(std::move(config), std::move(dataFolder), Options(), parent)
{
}

// Stopping here, while all members still exist, matters because m_budget is declared after the
// dispatcher that points to it and would otherwise be destroyed first.
KzServerRuntime::~KzServerRuntime()
{
    stop();
}

bool KzServerRuntime::tcpRoad() const
{
    return m_config.isTcp();
}

QString KzServerRuntime::logFolder() const
{
    return QDir(m_dataFolder).filePath(QStringLiteral("log"));
}

void KzServerRuntime::start()
{
    // The port is read before anything starts, so a bad setting stops the start.
    const int port = m_options.portOverride >= 0 ? m_options.portOverride : m_config.port();
    // Comes first because both roads need the pool; the UDP listener is given a reference to it.
    m_pooler = std::make_unique<TKzPoolerManager>(m_config, m_dataFolder, m_options.poolTimeoutMs);
    if (!tcpRoad()) {
        startUdpRoad();
        return;
    }
    m_ticker = std::make_unique<KzSessionTicker>(m_options.tickIntervalMs);
    TKzPoolerManager *pooler = m_pooler.get();
    KzSessionTicker *ticker = m_ticker.get();
    m_relay = std::make_unique<KzMessageRelay>();
    KzMessageRelay *relay = m_relay.get();
    // The factory runs later, when a client connects, and captures raw pointers. The pool, ticker
    // and relay must therefore outlive the dispatcher and its sessions.
    m_dispatcher = std::make_unique<TSocketDispatcher>([pooler, ticker, relay](const QString &peerAddress) {
        auto session = std::make_unique<TKzServer>(*pooler, ticker, true, relay);
        session->SetIPAddress(peerAddress);
        return std::unique_ptr<IKzServer>(std::move(session));
    });
    m_dispatcher->setPort(quint16(port));
    if (!m_options.bindAddress.isEmpty())
        m_dispatcher->setBindAddress(m_options.bindAddress);
    m_dispatcher->setTimeout(30);
    const QString maxConnections = m_config.GetServerConfig(QStringLiteral("MaxConnections"));
    // An empty setting keeps the dispatcher's own maximum; "0" or "abc" stops the start before the
    // port is opened.
    if (!maxConnections.isEmpty()) {
        bool ok = false;
        const int n = maxConnections.toInt(&ok);
        if (!ok || n < 1)
            throw KzError(QStringLiteral("配置项 MaxConnections 的值“%1”不是有效的正整数").arg(maxConnections));
        m_dispatcher->setMaxConnections(n);
    }
    // With ReceiveMemoryMB at 512 and no UserReceiveMemoryMB, the budget is 536870912 bytes and
    // one user's share half of that, 268435456.
    const KzServerLimits limits = KzServerLimits::fromConfig(m_config);
    m_budget.setCapacity(limits.receiveMemoryBytes);
    m_dispatcher->setBlockBudget(&m_budget);
    m_dispatcher->setUserReceiveShare(limits.receiveShareBytes());
    m_dispatcher->setPreLoginBlockBytes(limits.preLoginBlockBytes);
    m_dispatcher->setPreLoginTimeoutMs(limits.preLoginTimeoutMs);
    m_dispatcher->setBlockTimeoutMs(limits.blockTimeoutMs);
    m_dispatcher->setMaxConnectionsPerAddress(limits.maxConnectionsPerAddress);
    QDir().mkpath(logFolder());
    m_dispatcher->setLogFolder(logFolder());
    // Everything is configured before open(), since clients may connect from then on. On failure
    // the dispatcher is dropped, so dispatcher() gives null and listeningPort() 0, and the error
    // is thrown again with the port number added.
    try {
        m_dispatcher->open();
    } catch (const KzError &e) {
        m_dispatcher.reset();
        throw KzError(QStringLiteral("打开端口 %1 出错 错误信息为： %2").arg(port).arg(e.message()));
    }
    qInfo().noquote() << QStringLiteral("KzAppServer listens on TCP port %1").arg(m_dispatcher->listeningPort());
}

void KzServerRuntime::startUdpRoad()
{
    TUDPServerConnection::Options options = TUDPServerConnection::optionsFrom(m_config);
    // Zero counts as an override too and asks for any free port; only a negative value leaves the
    // configured one.
    if (m_options.portOverride >= 0)
        options.port = quint16(m_options.portOverride);
    if (!m_options.bindAddress.isEmpty())
        options.bindAddress = QHostAddress(m_options.bindAddress);
    if (!m_options.udpBroadcast.isEmpty())
        options.broadcast = m_options.udpBroadcast;
    // Unlike the fields above, the timing is replaced unconditionally.
    options.timing = m_options.udpTiming;
    // Before the proof the UDP road has the TCP road's caps.
    const KzServerLimits limits = KzServerLimits::fromConfig(m_config);
    options.maxUnprovenPerAddress = limits.maxConnectionsPerAddress;
    // Set on the class, not on this listener, and before Open() so that it already holds for the
    // first records.
    KzUdpReassembly::setPreProofRecordLimit(limits.preLoginBlockBytes);
    m_udp = std::make_unique<TUDPServerConnection>(*m_pooler, options);
    m_udp->Open();
    qInfo().noquote() << QStringLiteral("KzAppServer listens on UDP port %1").arg(m_udp->port());
}

// Can be called twice, or after a start that failed halfway: each part is skipped when it is null.
void KzServerRuntime::stop()
{
    if (m_udp) {
        m_udp->Close();
        m_udp.reset();
    }
    // Connections first: their sessions give their engines back to the pool.
    if (m_dispatcher) {
        m_dispatcher->close();
        m_dispatcher.reset();
    }
    // Released only now because the sessions closed above were given both the ticker and the pool.
    m_ticker.reset();
    m_pooler.reset();
}

// After a start with port 0, this tells which port was really taken.
quint16 KzServerRuntime::listeningPort() const
{
    if (m_udp)
        return m_udp->port();
    return m_dispatcher && m_dispatcher->isOpen() ? m_dispatcher->listeningPort() : 0;
}
