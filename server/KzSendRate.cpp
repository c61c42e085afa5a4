/*
 * Keeps one token bucket per sender under a mutex and refills it by elapsed time when it is used,
 * so no timer runs.
 */
#include "server/KzSendRate.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

KzSendRate::KzSendRate(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

double KzSendRate::refilled(const Bucket &bucket, qint64 nowMs) const
{
    return std::min(kBurst, bucket.tokens + double(nowMs - bucket.stampMs) * kPerSecond / 1000.0);
}

bool KzSendRate::allow(const QString &sender)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = m_clock();
    // A full bucket equals a new one, so dropping it loses nothing.
    if (m_buckets.size() >= kMaxSenders && !m_buckets.count(sender))
        std::erase_if(m_buckets, [&](const auto &entry) { return refilled(entry.second, now) >= kBurst; });
    auto [it, added] = m_buckets.try_emplace(sender, Bucket{kBurst, now});
    Bucket &bucket = it->second;
    // From empty, 200 ms give 5 * 200 / 1000 = 1 token. A refusal keeps the fraction gained so
    // far.
    bucket.tokens = refilled(bucket, now);
    bucket.stampMs = now;
    if (bucket.tokens < 1)
        return false;
    bucket.tokens -= 1;
    return true;
}
