#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class TSocketConnection;

// Instant messages on the TCP road: the application server keeps the users on
// line and hands each message to the receiver's session, and this client asks
// for what waits for it every few seconds (the connection only reads while
// it calls). A server that relays nothing (an older one) is asked once.
class KzSocketMessages : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPollMs = 2000;

    explicit KzSocketMessages(TSocketConnection &connection, QObject *parent = nullptr);

    // Asks now and then every kPollMs while active.
    void setActive(bool active);
    bool active() const { return m_timer.isActive(); }
    // Whether the server relays messages (false once it said it does not).
    bool relayed() const { return m_relayed; }

    // The users on line as last heard.
    QStringList users() const { return m_users; }
    // Sends one message; false when the server relays none or the receiver
    // has no session. KzError when the server refuses it.
    bool send(const QString &from, const QString &to, const QString &text);
    // One round: the users on line and the waiting messages. A round is
    // skipped while another thread's call holds the connection; a failure is
    // only logged (the next data call shows a lost connection).
    void poll();

    // A message arrived (on the caller's thread of poll, the main thread).
    std::function<void(const QString &SendUserName, const QString &ReceiveUserName, const QString &IM_Msg)> onMessage;

Q_SIGNALS:
    void usersChanged();

private:
    bool unknownToServer(const QString &message);

    TSocketConnection &m_connection;
    QTimer m_timer;
    QStringList m_users;
    bool m_relayed = true;
    bool m_polling = false;
};
