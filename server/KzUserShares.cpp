#include "server/KzUserShares.h"

#include "common/types/KzError.h"

#include <QtGlobal>

#include <chrono>

KzUserShares::KzUserShares(int enginesPerUser, int unitsPerUser)
    : m_enginesPerUser(qMax(1, enginesPerUser)), m_unitsPerUser(qMax(1, unitsPerUser))
{
}

KzUserShares::Held &KzUserShares::entryOf(const QString &user)
{
    std::shared_ptr<Held> &held = m_held[user];
    if (!held)
        held = std::make_shared<Held>();
    return *held;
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
    Held &held = entryOf(user);
    if (!waitForRoom(lock, held.engineReturned, held.engineWaiters, held.engines, m_enginesPerUser, waitMs)) {
        forgetIfIdle(user);
        throw KzError(QStringLiteral("服务器太繁忙!"));
    }
    ++held.engines;
}

void KzUserShares::giveEngine(const QString &user)
{
    if (user.isEmpty())
        return;
    std::shared_ptr<Held> wake;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_held.find(user);
        if (it == m_held.end() || it->second->engines == 0)
            return;
        --it->second->engines;
        if (it->second->engineWaiters > 0)
            wake = it->second;
        forgetIfIdle(user);
    }
    if (wake)
        wake->engineReturned.notify_one();
}

void KzUserShares::takeUnit(const QString &user, int waitMs)
{
    if (user.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    Held &held = entryOf(user);
    if (!waitForRoom(lock, held.unitReturned, held.unitWaiters, held.units, m_unitsPerUser, waitMs)) {
        forgetIfIdle(user);
        throw KzError(QStringLiteral("当前用户已有%1个事务正在进行，请稍后再试！").arg(m_unitsPerUser));
    }
    ++held.units;
}

void KzUserShares::giveUnit(const QString &user)
{
    if (user.isEmpty())
        return;
    std::shared_ptr<Held> wake;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_held.find(user);
        if (it == m_held.end() || it->second->units == 0)
            return;
        --it->second->units;
        if (it->second->unitWaiters > 0)
            wake = it->second;
        forgetIfIdle(user);
    }
    if (wake)
        wake->unitReturned.notify_one();
}

int KzUserShares::engines(const QString &user) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(user);
    return it == m_held.end() ? 0 : it->second->engines;
}

int KzUserShares::units(const QString &user) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_held.find(user);
    return it == m_held.end() ? 0 : it->second->units;
}

void KzUserShares::forgetIfIdle(const QString &user)
{
    const auto it = m_held.find(user);
    if (it == m_held.end())
        return;
    const Held &held = *it->second;
    if (held.engines == 0 && held.units == 0 && held.engineWaiters == 0 && held.unitWaiters == 0)
        m_held.erase(it);
}
