#pragma once

#include "common/protocol/KzBlockBudget.h"
#include "common/settings/KzServerConfig.h"
#include "common/udp/KzUdpExchange.h"

#include <QObject>
#include <QString>

#include <memory>

class KzMessageRelay;
class KzSessionTicker;
class TKzPoolerManager;
class TSocketDispatcher;
class TUDPServerConnection;

// The running server: settings → pool of engines → the road chosen by the
// setting Protocol, with one TKzServer per client session.
class KzServerRuntime : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int poolTimeoutMs = 30000;  // longest wait for a free engine
        int tickIntervalMs = 10000; // the sessions' idle clock
        int portOverride = -1;      // >= 0: listen there instead of the Port setting (0: any free port)
        QString bindAddress;        // empty: every interface
        KzUdpTiming udpTiming;      // the UDP road's waits (tests shorten them)
        QString udpBroadcast;       // non-empty: replaces the UDPBroadcast setting
    };

    KzServerRuntime(KzServerConfig config, QString dataFolder, Options options, QObject *parent = nullptr);
    KzServerRuntime(KzServerConfig config, QString dataFolder, QObject *parent = nullptr);
    ~KzServerRuntime() override;

    // Creates the pool and starts the road. KzError "打开端口 %d 出错 错误信息为： %s"
    // when the TCP port cannot be opened, or a settings error.
    void start();
    void stop();

    bool tcpRoad() const;
    quint16 listeningPort() const; // 0 when nothing listens
    TSocketDispatcher *dispatcher() const { return m_dispatcher.get(); }
    TUDPServerConnection *udpListener() const { return m_udp.get(); }
    TKzPoolerManager *pooler() const { return m_pooler.get(); }
    const KzBlockBudget &blockBudget() const { return m_budget; }
    const KzServerConfig &config() const { return m_config; }
    QString logFolder() const;

private:
    void startUdpRoad();

    KzServerConfig m_config;
    QString m_dataFolder;
    Options m_options;
    std::unique_ptr<TKzPoolerManager> m_pooler;
    std::unique_ptr<KzSessionTicker> m_ticker;
    // Before the dispatcher: its sessions leave the relay as they end.
    std::unique_ptr<KzMessageRelay> m_relay;
    std::unique_ptr<TSocketDispatcher> m_dispatcher;
    // Memory of received blocks, shared by every connection of this server.
    KzBlockBudget m_budget;

    std::unique_ptr<TUDPServerConnection> m_udp;
};
