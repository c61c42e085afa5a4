#include "server/KzUserShares.h"

#include "common/types/KzError.h"

#include <QtGlobal>

#include <chrono>

KzUserShares::KzUserShares(int enginesPerUser, int unitsPerUser)
    : m_enginesPerUser(qMax(1, enginesPerUser)), m_unitsPerUser(qMax(1, unitsPerUser))
{
}

bool KzUserShares::waitForRoom(std::unique_lock<std::mutex> &lock, std::condition_variable &returned, int &waiters,
                               const int &count, int most, int waitMs)
{
    if (count < most)
        return true;
    ++waiters;
    const bool room = returned.wait_for(lock, std::chrono::milliseconds(qMax(0, waitMs)), [&] { return count < most; });
    --waiters;
    return room;
}

void KzUserShares::takeEngine(const QString &user, int waitMs)
{
    if (user.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    const auto it = m_held.try_emplace(user).first;
    Held &held = it->second;
    if (!waitForRoom(lock, held.engineReturned, held.engineWaiters, held.engines, m_enginesPerUser, waitMs)) {
        forgetIfIdle(it);
        throw KzError(QStringLiteral("服务器太繁忙!"));
    }
    ++held.engines;
}

void KzUserShares::giveEngine(const QString &user)
{
    if (user.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(user);
    if (it == m_held.end() || it->second.engines == 0)
        return;
    --it->second.engines;
    // Under the lock: a waiter that times out may otherwise drop the entry
    // between the unlock and the wake.
    if (it->second.engineWaiters > 0)
        it->second.engineReturned.notify_one();
    forgetIfIdle(it);
}

void KzUserShares::takeUnit(const QString &user, int waitMs)
{
    if (user.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    const auto it = m_held.try_emplace(user).first;
    Held &held = it->second;
    if (!waitForRoom(lock, held.unitReturned, held.unitWaiters, held.units, m_unitsPerUser, waitMs)) {
        forgetIfIdle(it);
        throw KzError(QStringLiteral("当前用户已有%1个事务正在进行，请稍后再试！").arg(m_unitsPerUser));
    }
    ++held.units;
}

void KzUserShares::giveUnit(const QString &user)
{
    if (user.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(user);
    if (it == m_held.end() || it->second.units == 0)
        return;
    --it->second.units;
    if (it->second.unitWaiters > 0)
        it->second.unitReturned.notify_one();
    forgetIfIdle(it);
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

void KzUserShares::forgetIfIdle(std::map<QString, Held>::iterator it)
{
    const Held &held = it->second;
    if (held.engines == 0 && held.units == 0 && held.engineWaiters == 0 && held.unitWaiters == 0)
        m_held.erase(it);
}
