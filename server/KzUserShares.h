#pragma once

#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

// What one proven user's sessions hold of the pool at once: engines lent
// (for calls and for units of work) and open units of work. A user at his
// share waits for one of his own engines to come back, never for everybody
// else's, so the rest of the pool stays free for the other users and their
// logins. Sessions without a proven user (the login dialog's few calls)
// are not counted.
class KzUserShares
{
public:
    KzUserShares(int enginesPerUser, int unitsPerUser);
    KzUserShares(const KzUserShares &) = delete;
    KzUserShares &operator=(const KzUserShares &) = delete;

    int enginesPerUser() const { return m_enginesPerUser; }
    int unitsPerUser() const { return m_unitsPerUser; }

    // Takes one engine of the user's share, waiting up to waitMs for one of
    // his own to come back; KzError "服务器太繁忙!" when none does.
    void takeEngine(const QString &user, int waitMs);
    void giveEngine(const QString &user);
    // Takes one unit of work, waiting up to waitMs for one of the user's
    // units to end; KzError when none does.
    void takeUnit(const QString &user, int waitMs);
    void giveUnit(const QString &user);

    int engines(const QString &user) const;
    int units(const QString &user) const;

private:
    // One user's holdings and those of his sessions that wait for room. A
    // give wakes one waiter of the same user, never the waiters of others:
    // with many sessions of one user at his share every call gives back an
    // engine, and waking them all made each call pay for every waiter.
    struct Held
    {
        int engines = 0;
        int units = 0;
        int engineWaiters = 0;
        int unitWaiters = 0;
        std::condition_variable engineReturned;
        std::condition_variable unitReturned;
    };
    using Entries = std::map<QString, std::shared_ptr<Held>>;
    // The user's entry, made when he has none.
    Held &entryOf(const QString &user);
    // Waits (the lock held) until `count` is below `most`; false on time-out.
    static bool waitForRoom(std::unique_lock<std::mutex> &lock, std::condition_variable &returned, int &waiters,
                            const int &count, int most, int waitMs);
    void forgetIfIdle(const QString &user);

    const int m_enginesPerUser;
    const int m_unitsPerUser;
    mutable std::mutex m_mutex;
    // Shared, so that a giver wakes a waiter after letting the lock go (the
    // waiter need not wait for it again) even when the entry is dropped.
    Entries m_held;
};
