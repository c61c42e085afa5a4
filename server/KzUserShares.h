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
    // Where one user's waiters sleep: an engine or a unit given back wakes
    // one waiter of that user and kind (after the lock is let go), never
    // every session of every user waiting on one condition.
    struct Gates
    {
        std::condition_variable engineBack;
        std::condition_variable unitBack;
    };
    struct Held
    {
        int engines = 0;
        int units = 0;
        int engineWaiters = 0;
        int unitWaiters = 0;
        std::shared_ptr<Gates> gates = std::make_shared<Gates>();
    };
    void take(const QString &user, int waitMs, int Held::*count, int Held::*waiters, int share,
              std::condition_variable Gates::*gate, const QString &refusal);
    void give(const QString &user, int Held::*count, int Held::*waiters, std::condition_variable Gates::*gate);
    void forgetIfIdle(const QString &user);

    const int m_enginesPerUser;
    const int m_unitsPerUser;
    mutable std::mutex m_mutex;
    std::map<QString, Held> m_held;
};
