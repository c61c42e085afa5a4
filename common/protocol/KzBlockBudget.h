#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// The bytes of received blocks that the whole process holds at once (the
// payload as it came and its inflated form), shared by every connection, so
// that many connections sending large blocks together cannot take the memory
// of the machine. A block waits a little for others to finish; a block larger
// than the whole budget never fits.
class KzBlockBudget
{
public:
    static constexpr qint64 kDefaultCapacity = qint64(512) * 1024 * 1024;

    explicit KzBlockBudget(qint64 capacity = kDefaultCapacity);
    KzBlockBudget(const KzBlockBudget &) = delete;
    KzBlockBudget &operator=(const KzBlockBudget &) = delete;

    // The process's budget, used by the socket server.
    static KzBlockBudget &process();

    void setCapacity(qint64 bytes);
    qint64 capacity() const;
    qint64 inUse() const;
    // The most that was in use at once since the last reset (for tests).
    qint64 peak() const;
    void resetPeak();

    // Takes `bytes`, waiting up to waitMs for other blocks to give theirs
    // back; false when they do not fit in time.
    bool acquire(qint64 bytes, int waitMs);
    void release(qint64 bytes);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_capacity;
    qint64 m_inUse = 0;
    qint64 m_peak = 0;
};

// Bytes held for one block from a budget, and as much again from a share of
// it (what one user's connections hold together); given back when the lease
// ends.
class KzBudgetLease
{
public:
    KzBudgetLease() = default;
    ~KzBudgetLease() { reset(); }
    KzBudgetLease(const KzBudgetLease &) = delete;
    KzBudgetLease &operator=(const KzBudgetLease &) = delete;

    // Adds `bytes` to the lease; false (and nothing added) when they did not
    // fit within waitMs. Without a budget everything fits.
    bool add(KzBlockBudget *budget, qint64 bytes, int waitMs) { return add(budget, nullptr, bytes, waitMs); }
    // The same from both (either may be null): the share first, so that a
    // user at his share waits for his own blocks, not for everybody's.
    bool add(KzBlockBudget *budget, KzBlockBudget *share, qint64 bytes, int waitMs);
    void reset();
    qint64 held() const { return m_held; }

private:
    KzBlockBudget *m_budget = nullptr;
    KzBlockBudget *m_share = nullptr;
    qint64 m_held = 0;
};
