#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <unordered_map>

// How fast each sender may hand instant messages to the server: a bucket of
// kBurst messages per sender that refills by kPerSecond. A person typing
// never meets it; a script sending thousands a second is refused after its
// burst and cannot keep the relay's lock or its receivers' queues for itself.
// Senders are proven user names, so the table holds at most one row per user;
// full buckets are forgotten when it grows past kMaxSenders.
class KzSendRate
{
public:
    // Milliseconds of a monotonic clock; tests step their own.
    using Clock = std::function<qint64()>;

    static constexpr double kBurst = 20;
    static constexpr double kPerSecond = 5;
    static constexpr std::size_t kMaxSenders = 4096;

    explicit KzSendRate(Clock clock = {});

    // Takes one message from the sender's bucket; false when it is empty.
    bool allow(const QString &sender);

private:
    struct Bucket
    {
        double tokens;
        qint64 stampMs;
    };
    double refilled(const Bucket &bucket, qint64 nowMs) const;

    Clock m_clock;
    std::mutex m_mutex;
    std::unordered_map<QString, Bucket> m_buckets;
};
