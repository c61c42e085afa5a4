/*
 * Keeps a list of joined sessions, each with its own queue of undelivered messages. One mutex
 * covers the list and the queues, so connection threads may join, deliver and take at the same
 * time. A message is cleaned once and then copied into the queue of each session whose user name
 * matches exactly. The rate check is a separate call that deliver does not make itself.
 */
#include "server/KzMessageRelay.h"

#include <QHash>

#include <algorithm>
#include <utility>

#include "server/KzMessageText.h"

void KzMessageRelay::join(const void *session, const QString &userName)
{
    std::lock_guard lock(m_mutex);
    for (Session &s : m_sessions) {
        if (s.id == session) {
            // Another user on the same session: what waited for the first is not his.
            if (s.userName != userName)
                s.waiting.clear();
            s.userName = userName;
            return;
        }
    }
    m_sessions.append({session, userName, {}});
}

void KzMessageRelay::leave(const void *session)
{
    std::lock_guard lock(m_mutex);
    m_sessions.removeIf([session](const Session &s) { return s.id == session; });
}

QStringList KzMessageRelay::onlineUsers() const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const Session &s : m_sessions)
        if (!names.contains(s.userName))
            names.append(s.userName);
    return names;
}

bool KzMessageRelay::withinRate(const QString &from)
{
    return m_rate.allow(from);
}

// The caller holds m_mutex. With 256 waiting, 200 from A and 56 from B, B's next message pushes
// out A's oldest, leaving 199 and 57; at 128 each, 129 >= 128 refuses B.
bool KzMessageRelay::enqueue(QList<Message> &waiting, Message message)
{
    if (waiting.size() < kMaxWaiting) {
        waiting.append(std::move(message));
        return true;
    }
    QHash<QString, qsizetype> held;
    for (const Message &m : waiting)
        ++held[m.from];
    QString busiest;
    qsizetype most = 0;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            busiest = it.key();
        }
    }
    // Taking a place must not make the sender the busiest: equal shares stay put.
    if (held.value(message.from) + 1 >= most)
        return false;
    // The queue is full here, so the busiest sender has at least one message and the search finds
    // it. New messages go to the end, so the first match is his oldest.
    waiting.erase(std::find_if(waiting.begin(), waiting.end(), [&](const Message &m) { return m.from == busiest; }));
    waiting.append(std::move(message));
    return true;
}

int KzMessageRelay::deliver(const QString &from, const QString &to, const QString &text)
{
    const QString clean = kzCleanInstantMessage(text);
    if (clean.isEmpty())
        return 0;
    std::lock_guard lock(m_mutex);
    int reached = 0;
    for (Session &s : m_sessions)
        if (s.userName == to && enqueue(s.waiting, {from, to, clean}))
            ++reached;
    return reached;
}

QList<KzMessageRelay::Message> KzMessageRelay::take(const void *session)
{
    std::lock_guard lock(m_mutex);
    for (Session &s : m_sessions)
        if (s.id == session)
            return std::exchange(s.waiting, {});
    return {};
}
