#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

// The growing wait after wrong passwords, kept by the server for each user and
// peer address, so that a client cannot skip the login dialog's wait by
// talking to the server directly. After a failure the pair is closed for
// 3000 ms while fewer than four failures were counted, then for the count
// times 5000 ms; a proof asked inside the wait fails without being checked
// and does not lengthen it. A success forgets the pair.
class KzLoginThrottle
{
public:
    // Milliseconds of a monotonic clock; tests step their own.
    using Clock = std::function<qint64()>;

    KzLoginThrottle();

    void setClock(Clock clock);

    // The wait that follows the given number of failures.
    static qint64 waitAfter(int failures);

    // Whether a proof may be checked now for the user from the address.
    bool mayTry(const QString &userId, const QString &peer);
    void failed(const QString &userId, const QString &peer);
    void succeeded(const QString &userId, const QString &peer);

    // For tests and the log: failures counted for the pair.
    int failures(const QString &userId, const QString &peer) const;

private:
    struct Entry
    {
        int failures = 0;
        qint64 closedUntil = 0;
    };
    static QString keyOf(const QString &userId, const QString &peer);
    void forgetStale(qint64 now);

    mutable std::mutex m_mutex;
    Clock m_clock;
    QHash<QString, Entry> m_entries;
};
