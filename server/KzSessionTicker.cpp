/*
 * Ticks the registered sessions from one thread, which sleeps on a condition variable between
 * rounds so that the destructor can stop it at once.
 */
#include "server/KzSessionTicker.h"

#include <algorithm>
#include <chrono>

KzSessionTicker::KzSessionTicker(int intervalMs) : m_intervalMs(intervalMs)
{
    m_thread = std::thread([this] { run(); });
}

KzSessionTicker::~KzSessionTicker()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void KzSessionTicker::add(KzTickable *session)
{
    std::lock_guard lock(m_mutex);
    m_sessions.push_back(session);
}

void KzSessionTicker::remove(KzTickable *session)
{
    std::lock_guard lock(m_mutex);
    m_sessions.erase(std::remove(m_sessions.begin(), m_sessions.end(), session), m_sessions.end());
}

void KzSessionTicker::run()
{
    auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_intervalMs);
    for (;;) {
        {
            std::unique_lock lock(m_wakeMutex);
            if (m_wake.wait_until(lock, next, [this] { return m_stop; }))
                return;
        }
        // Counting from the previous deadline keeps a slow round from shifting later ones: 10 s,
        // 20 s, 30 s.
        next += std::chrono::milliseconds(m_intervalMs);
        // Held for the whole round, so tick() must not call add() or remove().
        std::lock_guard lock(m_mutex);
        for (KzTickable *session : m_sessions)
            session->tick();
    }
}
