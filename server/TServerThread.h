#pragma once

#include "common/udp/KzDatagramSocket.h"
#include "common/udp/KzUdpExchange.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TDBService;
class TKzPoolerManager;
class TKzServer;
class TUDPServerConnection;

// One UDP session of KzAppServer on a thread and socket of its own: finds the
// client (handshake), then receives its request records, runs each on the
// session's server object and sends the answer back. Datagrams count only
// from the client's request socket (the sender of its command 1): a hello
// with any ThreadID, everything else with this session's ThreadID; relay
// datagrams only from the relay.
class TServerThread
{
public:
    struct Setup
    {
        QString ClientID;       // from command 1
        QHostAddress ServiceIP; // the client's request socket
        quint16 ServicePort = 0;
        quint16 ServerPort = 0; // the listener's port
        QHostAddress Gateway;   // the relay; null: none
        quint16 GatewayPort = 3553;
        QString TransferName;     // the relay account's name; empty: none
        QHostAddress BindAddress; // where the session's socket binds (any by default)
        quint32 ThreadID = 0;     // the session's identifier on the wire
        KzUdpTiming Timing;
        std::function<bool(const QString &)> IsPublic; // empty: IsPublicAddress
        int OpeningBytes = 0;                          // the size of the command 1 that opened the session
        quint64 Serial = 0;                            // the order of the openings (older ones are lower)
    };

    TServerThread(TUDPServerConnection &listener, TKzPoolerManager &pool, Setup setup);
    ~TServerThread();

    // Binds the session's socket and starts the thread. False when no socket could be had.
    bool start();
    // Asks the thread to end and waits for it.
    void stop();
    void requestStop();
    bool finished() const { return m_finished; }
    bool stopping() const { return m_stop; }

    // The client repeated its command 1 (`bytes` long) while the handshake
    // runs: it is still waiting, and may be answered once more.
    void openingRepeated(int bytes);
    // Whether the client's hello arrived (the handshake is done).
    bool greeted() const { return m_greeted; }
    bool proven() const { return !provenUserName().isEmpty(); }

    const Setup &setup() const { return m_setup; }
    quint32 threadId() const { return m_setup.ThreadID; }
    quint16 threadPort() const { return m_port; }
    // The proven user's name, empty before VerifyUser succeeded.
    QString provenUserName() const;

private:
    void run();
    bool ConnectClient();
    void receiveLoop();
    void handleRecord(const QByteArray &packed);
    bool isReplay(const TDBService &request);
    void DispatchService(TDBService &record);
    void greet();
    void noteIdentity();
    bool spendOnClient(int bytes);

    TUDPServerConnection &m_listener;
    TKzPoolerManager &m_pool;
    Setup m_setup;
    std::unique_ptr<KzDatagramSocket> m_socket;
    std::unique_ptr<KzUdpExchange> m_exchange;
    std::unique_ptr<TKzServer> m_session;
    quint16 m_port = 0;
    bool m_added = false; // session add ran
    quint64 m_answers = 0;
    // The number of the last request handled: a record that is not newer is
    // a late repeat and must not run twice.
    quint64 m_lastRequest = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_greeted{false};
    // Bytes the client's address sent during the handshake less the bytes
    // sent to it: a forged opening names someone else's address, which must
    // never get more than the forger sent.
    std::atomic<qint64> m_handshakeCredit{0};
    std::atomic<int> m_repeatedOpenings{0};
    mutable std::mutex m_identityMutex;
    QString m_provenUserName;
    std::thread m_thread;
};
