#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>

#include "server/KzSendRate.h"

// Instant messages between the users of the TCP road. A session joins under
// its proven user's name and leaves when it logs out or its connection ends;
// the users of the joined sessions are the users on line. A message is handed
// to every session of its receiver and waits there until that session's
// client fetches it (each client asks every few seconds). Nothing is kept
// when a session leaves: the message itself is stored by the sender's client.
// One per server, shared by the connection threads.
class KzMessageRelay
{
public:
    struct Message
    {
        QString from;
        QString to;
        QString text;
        friend bool operator==(const Message &, const Message &) = default;
    };
    // Messages waiting for one session: a client that stops fetching costs
    // the server no more. A full queue is shared fairly among its senders: a
    // message from a sender holding fewer than the busiest one takes the
    // place of the busiest one's oldest, so one sender flooding a user cannot
    // keep everyone else's messages out; the busiest sender's own are refused.
    static constexpr qsizetype kMaxWaiting = 256;

    // `session` identifies a session (its address); joining again changes its name.
    void join(const void *session, const QString &userName);
    void leave(const void *session);
    // The users on line, each once, in the order their first session joined.
    QStringList onlineUsers() const;
    // Whether the sender may send one more message now (KzSendRate).
    bool withinRate(const QString &from);
    // Hands the message, cleaned of controls (kzCleanInstantMessage), to every
    // session of the receiver; how many took it. Nothing left after cleaning
    // reaches no one.
    int deliver(const QString &from, const QString &to, const QString &text);
    // The messages waiting for the session, oldest first; they wait no more.
    QList<Message> take(const void *session);

private:
    struct Session
    {
        const void *id;
        QString userName;
        QList<Message> waiting;
    };
    static bool enqueue(QList<Message> &waiting, Message message);

    KzSendRate m_rate;
    mutable std::mutex m_mutex;
    QList<Session> m_sessions; // in joining order
};
