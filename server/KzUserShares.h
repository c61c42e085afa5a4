#pragma once

#include <QString>

#include <condition_variable>
#include <map>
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
    struct Held
    {
        int engines = 0;
        int units = 0;
    };
    void forgetIfIdle(const QString &user);

    const int m_enginesPerUser;
    const int m_unitsPerUser;
    mutable std::mutex m_mutex;
    std::condition_variable m_returned;
    std::map<QString, Held> m_held;
};
