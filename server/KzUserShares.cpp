#include "server/KzUserShares.h"

#include "common/types/KzError.h"

#include <QtGlobal>

#include <chrono>

KzUserShares::KzUserShares(int enginesPerUser, int unitsPerUser)
    : m_enginesPerUser(qMax(1, enginesPerUser)), m_unitsPerUser(qMax(1, unitsPerUser))
{
}

void KzUserShares::takeEngine(const QString &user, int waitMs)
{
    if (user.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    const bool room = m_returned.wait_for(lock, std::chrono::milliseconds(qMax(0, waitMs)),
                                          [&] { return m_held[user].engines < m_enginesPerUser; });
    if (!room) {
        forgetIfIdle(user);
        throw KzError(QStringLiteral("服务器太繁忙!"));
    }
    ++m_held[user].engines;
}

void KzUserShares::giveEngine(const QString &user)
{
    if (user.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_held.find(user);
        if (it == m_held.end() || it->second.engines == 0)
            return;
        --it->second.engines;
        forgetIfIdle(user);
    }
    m_returned.notify_all();
}

void KzUserShares::takeUnit(const QString &user, int waitMs)
{
    if (user.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    const bool room = m_returned.wait_for(lock, std::chrono::milliseconds(qMax(0, waitMs)),
                                          [&] { return m_held[user].units < m_unitsPerUser; });
    if (!room) {
        forgetIfIdle(user);
        throw KzError(QStringLiteral("当前用户已有%1个事务正在进行，请稍后再试！").arg(m_unitsPerUser));
    }
    ++m_held[user].units;
}

void KzUserShares::giveUnit(const QString &user)
{
    if (user.isEmpty())
        return;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_held.find(user);
        if (it == m_held.end() || it->second.units == 0)
            return;
        --it->second.units;
        forgetIfIdle(user);
    }
    m_returned.notify_all();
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
    if (it != m_held.end() && it->second.engines == 0 && it->second.units == 0)
        m_held.erase(it);
}
