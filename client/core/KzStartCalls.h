#pragma once

#include <QString>
#include <QVariantList>

#include <exception>
#include <optional>
#include <thread>

#include "common/packet/DataPacket.h"

class TSocketConnection;

// A read the client makes first once its road is open (the UI texts).
struct KzFirstRead
{
    QString query;
    QVariantList names;
    QVariantList values;
};

// The calls that open a session over TCP (the connection, the login, the
// version check) and the client's first read, made on a thread of their own
// while the main thread makes the connecting notice: its fonts and layout
// took some 30 ms, and the calls after it then waited for the server as long
// again. The main thread takes each outcome in the order it made the calls
// before and handles it as before; a call the thread did not make (the thread
// stops at the first failure, or where the main thread's handling would go
// another way) the main thread makes itself when it asks for it. Nothing else
// touches the connection until the thread has ended: every outcome waits for
// that first.
class KzStartCalls
{
public:
    struct Plan
    {
        QString host;
        quint16 port = 0;
        // LoginManaged with the account, or Login with the client id.
        bool managed = false;
        QString managedUserName;
        QString managedPassword;
        QString clientId;
        double clientVersion = 0;
        std::optional<KzFirstRead> firstRead;
    };

    // Starts the calls.
    KzStartCalls(TSocketConnection &connection, Plan plan);
    ~KzStartCalls(); // waits for the calls
    KzStartCalls(const KzStartCalls &) = delete;
    KzStartCalls &operator=(const KzStartCalls &) = delete;

    // The client id the login gives.
    const QString &clientId() const { return m_plan.clientId; }
    // Whether the thread made the call. The main thread's own checks before
    // a call (is the connection open?) are for a call it makes itself: one
    // the thread made passed them then, and the connection may since have
    // closed under the thread's next call.
    bool loginMade();
    bool versionMade();
    // Each returns (or raises) the outcome of its call.
    void open();
    void login();
    int getVersion();
    // The first read's packet, once: empty when the thread did not make it
    // (or it failed: the caller reads as usual and handles its failure).
    std::optional<KzDataPacket> takeFirstRead();

private:
    struct Outcome
    {
        bool made = false;
        std::exception_ptr failure;
    };
    void run();
    void waitForCalls();
    // Makes `call` and records it; false when it failed.
    template <typename Call>
    bool make(Outcome &outcome, Call call);
    static void given(const Outcome &outcome);
    void openNow();
    void loginNow();

    TSocketConnection &m_connection;
    const Plan m_plan;
    Outcome m_open;
    Outcome m_login;
    Outcome m_version;
    int m_versionAnswer = -1;
    std::optional<KzDataPacket> m_firstRead;
    std::thread m_thread;
};
