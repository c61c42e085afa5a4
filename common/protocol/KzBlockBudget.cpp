/*
 * Counts bytes against a capacity under one mutex and makes a thread wait when its bytes do not
 * fit; the memory itself is allocated by the callers. A request waits on a condition variable that
 * is signalled when bytes come back or the capacity changes. A lease takes the same amount from a
 * share and then from a budget, remembers both, and returns everything in reset().
 */
#include "common/protocol/KzBlockBudget.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>

KzBlockBudget::KzBlockBudget(qint64 capacity) : m_capacity(std::max<qint64>(0, capacity))
{
}

KzBlockBudget &KzBlockBudget::process()
{
    static KzBlockBudget budget;
    return budget;
}

// Lowering the capacity below what is in use takes nothing back; new requests wait until enough is
// released.
void KzBlockBudget::setCapacity(qint64 bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_capacity = std::max<qint64>(0, bytes);
    }
    m_freed.notify_all();
}

qint64 KzBlockBudget::capacity() const
{
    std::lock_guard lock(m_mutex);
    return m_capacity;
}

qint64 KzBlockBudget::inUse() const
{
    std::lock_guard lock(m_mutex);
    return m_inUse;
}

qint64 KzBlockBudget::peak() const
{
    std::lock_guard lock(m_mutex);
    return m_peak;
}

void KzBlockBudget::resetPeak()
{
    std::lock_guard lock(m_mutex);
    m_peak = m_inUse;
}

bool KzBlockBudget::acquire(qint64 bytes, int waitMs)
{
    if (bytes <= 0)
        return true;
    std::unique_lock lock(m_mutex);
    const auto fits = [&] { return m_inUse + bytes <= m_capacity; };
    // Waiting could not help here unless the capacity grew, so this fails at once.
    if (bytes > m_capacity)
        return false;
    if (!m_freed.wait_for(lock, std::chrono::milliseconds(std::max(0, waitMs)), fits))
        return false;
    m_inUse += bytes;
    m_peak = std::max(m_peak, m_inUse);
    return true;
}

void KzBlockBudget::release(qint64 bytes)
{
    if (bytes <= 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_inUse = std::max<qint64>(0, m_inUse - bytes);
    }
    // Waiters want different amounts, so all are woken and each tests its own fit.
    m_freed.notify_all();
}

bool KzBudgetLease::add(KzBlockBudget *budget, KzBlockBudget *share, qint64 bytes, int waitMs)
{
    if ((!budget && !share) || bytes <= 0)
        return true;
    // One m_held serves one pair of budgets, so a different pair first gives back the old bytes.
    if ((m_budget || m_share) && (m_budget != budget || m_share != share))
        reset();
    QElapsedTimer clock;
    clock.start();
    if (share && !share->acquire(bytes, waitMs))
        return false;
    // Both waits share one deadline: of 1000 ms, a share that took 300 leaves 700.
    const int left = int(qMax<qint64>(0, waitMs - clock.elapsed()));
    if (budget && !budget->acquire(bytes, left)) {
        if (share)
            share->release(bytes);
        return false;
    }
    m_budget = budget;
    m_share = share;
    m_held += bytes;
    return true;
}

void KzBudgetLease::reset()
{
    if (m_budget)
        m_budget->release(m_held);
    if (m_share)
        m_share->release(m_held);
    m_budget = nullptr;
    m_share = nullptr;
    m_held = 0;
}
