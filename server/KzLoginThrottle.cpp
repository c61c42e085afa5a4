#include "server/KzLoginThrottle.h"

#include <QElapsedTimer>

namespace {

// A pair whose wait ended this long ago starts again from nothing, so the
// table cannot grow without bound under guessed user IDs.
constexpr qint64 kForgetAfterMs = 3600 * 1000;
constexpr int kMaxEntries = 100000;

} // namespace

KzLoginThrottle::KzLoginThrottle()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
}

void KzLoginThrottle::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

qint64 KzLoginThrottle::waitAfter(int failures)
{
    if (failures <= 0)
        return 0;
    return failures < 4 ? 3000 : qint64(failures) * 5000;
}

QString KzLoginThrottle::keyOf(const QString &userId, const QString &peer)
{
    return userId + QLatin1Char('\n') + peer;
}

bool KzLoginThrottle::mayTry(const QString &userId, const QString &peer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.constFind(keyOf(userId, peer));
    return it == m_entries.cend() || m_clock() >= it->closedUntil;
}

void KzLoginThrottle::failed(const QString &userId, const QString &peer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const qint64 now = m_clock();
    if (m_entries.size() >= kMaxEntries)
        forgetStale(now);
    Entry &entry = m_entries[keyOf(userId, peer)];
    if (entry.failures > 0 && now - entry.closedUntil > kForgetAfterMs)
        entry.failures = 0;
    ++entry.failures;
    entry.closedUntil = now + waitAfter(entry.failures);
}

void KzLoginThrottle::succeeded(const QString &userId, const QString &peer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.remove(keyOf(userId, peer));
}

int KzLoginThrottle::failures(const QString &userId, const QString &peer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.value(keyOf(userId, peer)).failures;
}

void KzLoginThrottle::forgetStale(qint64 now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now - it->closedUntil > kForgetAfterMs)
            it = m_entries.erase(it);
        else
            ++it;
    }
}
