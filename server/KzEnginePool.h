#pragma once

#include "common/types/KzError.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Lends pooled engines to one call at a time. A count of permits holds one
// per engine that may be lent out; one mutex guards it, the entries and their
// busy flags. Engines are created on demand up to the pool's size and stay
// until the pool goes. Every path that took a permit and lends no engine gives
// the permit back, so a failed creation never shrinks the pool. A permit given
// back wakes one waiter, after the lock is let go: waking every waiter for one
// engine made each of them take the lock only to sleep again.
template <class Engine>
class KzEnginePool
{
public:
    using Factory = std::function<std::unique_ptr<Engine>()>;
    // Whether an idle engine can serve a call (its connection is not known
    // to be broken); a null check takes every engine as healthy.
    using HealthCheck = std::function<bool(const Engine &)>;

    static constexpr int kDefaultTimeoutMs = 30000;

    KzEnginePool(int size, Factory factory, int timeoutMs = kDefaultTimeoutMs, HealthCheck healthy = {})
        : m_size(size), m_timeoutMs(timeoutMs), m_factory(std::move(factory)), m_healthy(std::move(healthy)),
          m_permits(size)
    {
        if (size < 1)
            throw KzError(QStringLiteral("配置项 PoolSize 必须至少为 1"));
    }

    KzEnginePool(const KzEnginePool &) = delete;
    KzEnginePool &operator=(const KzEnginePool &) = delete;

    int size() const { return m_size; }
    int timeoutMs() const { return m_timeoutMs; }

    int created() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_entries.size());
    }

    int lentOut() const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Entry &e : m_entries)
            n += e.busy ? 1 : 0;
        return n;
    }

    // An engine for one call; give it back with UnLockRDM. An idle engine
    // whose connection broke is replaced by a new one before it is lent.
    Engine *LockRDM()
    {
        std::unique_lock taking(m_mutex);
        if (!m_permitBack.wait_for(taking, std::chrono::milliseconds(m_timeoutMs), [this] { return m_permits > 0; }))
            throw KzError(QStringLiteral("服务器太繁忙!"));
        --m_permits;
        try {
            Engine *broken = nullptr;
            {
                const std::unique_lock lock(std::move(taking));
                for (Entry &e : m_entries) {
                    if (!e.busy) {
                        e.busy = true;
                        if (m_healthy && !m_healthy(*e.engine)) {
                            broken = e.engine.get();
                            break;
                        }
                        return e.engine.get();
                    }
                }
            }
            if (broken) {
                try {
                    return replace(broken);
                } catch (...) {
                    // Lent no engine: the broken one waits for the next call.
                    std::lock_guard lock(m_mutex);
                    if (Entry *e = entryOf(broken))
                        e->busy = false;
                    throw;
                }
            }
            {
                std::lock_guard lock(m_mutex);
                if (int(m_entries.size()) + m_creating >= m_size)
                    throw KzError(QStringLiteral("未能锁定远程数据模块!"));
                ++m_creating;
            }
            // Connecting a new engine can take long (it checks and seeds the
            // database, and may wait for another engine's transaction), so it
            // runs outside the lock: calls that find an idle engine go on.
            std::unique_ptr<Engine> engine;
            try {
                engine = m_factory();
            } catch (...) {
                std::lock_guard lock(m_mutex);
                --m_creating;
                throw;
            }
            std::lock_guard lock(m_mutex);
            --m_creating;
            if (!engine)
                throw KzError(QStringLiteral("未能锁定远程数据模块!"));
            m_entries.push_back(Entry{std::move(engine), true});
            return m_entries.back().engine.get();
        } catch (...) {
            givePermit();
            throw;
        }
    }

    // Puts a new engine in the place of a lent one whose connection broke;
    // the new one stays lent to the caller, the old one is destroyed. When no
    // new engine can be made, the old one stays lent and the error is raised.
    Engine *RenewRDM(Engine *lent)
    {
        {
            std::lock_guard lock(m_mutex);
            const Entry *e = entryOf(lent);
            if (!e || !e->busy)
                throw KzError(QStringLiteral("未能锁定远程数据模块!"));
        }
        return replace(lent);
    }

    // An engine this pool did not lend is ignored. The permit goes back after
    // the lock is let go: a waiter woken by it takes the lock next, and would
    // only sleep again on a lock still held by the giver.
    void UnLockRDM(Engine *engine)
    {
        if (!engine)
            return;
        bool givenBack = false;
        {
            std::lock_guard lock(m_mutex);
            if (Entry *e = entryOf(engine); e && e->busy) {
                e->busy = false;
                givenBack = true;
            }
        }
        if (givenBack)
            givePermit();
    }

    // Admission of a client: with `wait`, a permit must come within the time-out
    // and is given back at once.
    void Login(bool wait)
    {
        if (!wait)
            return;
        std::unique_lock lock(m_mutex);
        if (!m_permitBack.wait_for(lock, std::chrono::milliseconds(m_timeoutMs), [this] { return m_permits > 0; }))
            throw KzError(QStringLiteral("服务器太繁忙!"));
        lock.unlock();
        // The wake this admission may have had was meant for a permit it
        // does not take: it goes on to the next waiter.
        m_permitBack.notify_one();
    }

private:
    struct Entry
    {
        std::unique_ptr<Engine> engine;
        bool busy = false;
    };

    void givePermit()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_permits;
        }
        m_permitBack.notify_one();
    }

    Entry *entryOf(const Engine *engine)
    {
        for (Entry &e : m_entries)
            if (e.engine.get() == engine)
                return &e;
        return nullptr;
    }

    // Makes a new engine (outside the lock: connecting takes long) and puts
    // it into the lent entry of `old`.
    Engine *replace(Engine *old)
    {
        std::unique_ptr<Engine> fresh = m_factory();
        if (!fresh)
            throw KzError(QStringLiteral("未能锁定远程数据模块!"));
        std::unique_ptr<Engine> retired;
        std::lock_guard lock(m_mutex);
        Entry *e = entryOf(old);
        if (!e)
            throw KzError(QStringLiteral("未能锁定远程数据模块!"));
        retired = std::exchange(e->engine, std::move(fresh));
        return e->engine.get();
    }

    const int m_size;
    const int m_timeoutMs;
    Factory m_factory;
    HealthCheck m_healthy;
    mutable std::mutex m_mutex;
    std::condition_variable m_permitBack;
    int m_permits; // engines that may be lent out now
    std::vector<Entry> m_entries;
    int m_creating = 0; // engines being created outside the lock
};

// Borrows one engine for a scope and gives it back however the scope ends.
template <class Pool, class Engine>
class KzLentEngine
{
public:
    explicit KzLentEngine(Pool &pool) : m_pool(pool), m_engine(pool.LockRDM()) {}
    ~KzLentEngine() { m_pool.UnLockRDM(m_engine); }
    KzLentEngine(const KzLentEngine &) = delete;
    KzLentEngine &operator=(const KzLentEngine &) = delete;
    Engine *operator->() const { return m_engine; }
    Engine &operator*() const { return *m_engine; }
    Engine *get() const { return m_engine; }

private:
    Pool &m_pool;
    Engine *m_engine;
};
