#pragma once

#include <QDateTime>
#include <QElapsedTimer>

#include <functional>

// The client's cached copy of the server's clock: the last time fetched plus
// the time elapsed since, on a monotonic clock. A cache that was invalidated,
// or that would show a year before 2008 (a server clock not yet set), is
// fetched again on the next read.
class KzServerClock
{
public:
    using Fetch = std::function<QDateTime()>;

    // The server's current time; calls `fetch` when the cache needs it. A
    // failing fetch leaves the cache as it was.
    QDateTime read(const Fetch &fetch);
    // The next read fetches.
    void invalidate() { m_valid = false; }
    bool valid() const { return m_valid; }
    // The server's time as last known, carried on by the time elapsed since,
    // without fetching (an invalidated cache still knows its offset); invalid
    // when the server's time was never fetched. For displays that must never
    // wait for the server.
    QDateTime estimate() const;

private:
    QDateTime m_serverTime;
    QElapsedTimer m_since;
    bool m_valid = false;
    bool m_known = false;
};
