/*
 * Counts engines and units of work per user under one mutex and makes a user at his limit wait on
 * his own condition variables. The public pairs differ only in the member pointers they pass to
 * take and give, which do the work for both kinds. Every successful take needs its matching give,
 * or the share stays used up. An entry lives only while something in it is counted or waited for.
 */
#include "server/KzUserShares.h"

#include "common/types/KzError.h"

#include <QtGlobal>

#include <chrono>

// A share below 1 becomes 1, since with 0 every take would wait and then be refused.
KzUserShares::KzUserShares(int enginesPerUser, int unitsPerUser)
    : m_enginesPerUser(qMax(1, enginesPerUser)), m_unitsPerUser(qMax(1, unitsPerUser))
{
}

void KzUserShares::take(const QString &user, int waitMs, int Held::*count, int Held::*waiters, int share,
                        std::condition_variable Gates::*gate, const QString &refusal)
{
    if (user.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    Held &held = m_held[user]; // map nodes stay where they are while others come and go
    if (held.*count >= share) {
        const std::shared_ptr<Gates> gates = held.gates;
        // The wait lets the mutex go; this count keeps forgetIfIdle from erasing the entry that
        // `held` refers to. With a share of 2 and both lent, a third caller sleeps until a give
        // lowers the count to 1, then raises it to 2 again. If a newcomer takes the place first,
        // the predicate sends the woken one back to sleep for the rest of its time.
        ++(held.*waiters);
        const bool room = ((*gates).*gate).wait_for(lock, std::chrono::milliseconds(qMax(0, waitMs)), [&] {
            return held.*count < share;
        });
        --(held.*waiters);
        if (!room) {
            forgetIfIdle(user);
            throw KzError(refusal);
        }
    }
    ++(held.*count);
}

void KzUserShares::give(const QString &user, int Held::*count, int Held::*waiters, std::condition_variable Gates::*gate)
{
    if (user.isEmpty())
        return;
    std::shared_ptr<Gates> wake;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_held.find(user);
        // A give without a take is ignored, so a count never drops below zero.
        if (it == m_held.end() || it->second.*count == 0)
            return;
        --(it->second.*count);
        if (it->second.*waiters > 0)
            wake = it->second.gates; // kept alive here should the entry go meanwhile
        // May erase the entry, so `it` must not be used after this.
        forgetIfIdle(user);
    }
    // The one woken finds the lock free.
    if (wake)
        ((*wake).*gate).notify_one();
}

void KzUserShares::takeEngine(const QString &user, int waitMs)
{
    take(user, waitMs, &Held::engines, &Held::engineWaiters, m_enginesPerUser, &Gates::engineBack,
         QStringLiteral("服务器太繁忙!"));
}

void KzUserShares::giveEngine(const QString &user)
{
    give(user, &Held::engines, &Held::engineWaiters, &Gates::engineBack);
}

void KzUserShares::takeUnit(const QString &user, int waitMs)
{
    take(user, waitMs, &Held::units, &Held::unitWaiters, m_unitsPerUser, &Gates::unitBack,
         QStringLiteral("当前用户已有%1个事务正在进行，请稍后再试！").arg(m_unitsPerUser));
}

void KzUserShares::giveUnit(const QString &user)
{
    give(user, &Held::units, &Held::unitWaiters, &Gates::unitBack);
}

int KzUserShares::engines(const QString &user) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(user);
    return it == m_held.end() ? 0 : it->second.engines;
}

int KzUserShares::units(const QString &user) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(user);
    return it == m_held.end() ? 0 : it->second.units;
}

void KzUserShares::forgetIfIdle(const QString &user)
{
    const auto it = m_held.find(user);
    if (it != m_held.end() && it->second.engines == 0 && it->second.units == 0 && it->second.engineWaiters == 0
        && it->second.unitWaiters == 0)
        m_held.erase(it);
}
