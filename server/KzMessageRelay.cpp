#include "server/KzMessageRelay.h"

#include <utility>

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

int KzMessageRelay::deliver(const QString &from, const QString &to, const QString &text)
{
    std::lock_guard lock(m_mutex);
    int reached = 0;
    for (Session &s : m_sessions) {
        if (s.userName != to || s.waiting.size() >= kMaxWaiting)
            continue;
        s.waiting.append({from, to, text});
        ++reached;
    }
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
