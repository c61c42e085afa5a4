#include "common/types/KzError.h"
#include "server/KzEnginePool.h"
#include "server/tests/ServerTestDb.h"

#include <QElapsedTimer>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// The pool's mechanics on a plain object; the pool of real engines is
// exercised by the session tests.
namespace {

struct Engine
{
    int serial = 0;
    std::atomic<bool> connected{true};
};

struct Counting
{
    std::atomic<int> made{0};
    std::atomic<int> failuresLeft{0};

    KzEnginePool<Engine>::Factory factory()
    {
        return [this] {
            if (failuresLeft > 0) {
                --failuresLeft;
                throw KzError(QStringLiteral("连接SQL Server数据库失败！"));
            }
            auto e = std::make_unique<Engine>();
            e->serial = ++made;
            return e;
        };
    }
};

} // namespace

TEST(EnginePool, CreatesLazilyAndReusesAFreeEngine)
{
    Counting c;
    KzEnginePool<Engine> pool(3, c.factory(), 200);
    EXPECT_EQ(pool.created(), 0);
    Engine *first = pool.LockRDM();
    EXPECT_EQ(pool.created(), 1);
    pool.UnLockRDM(first);
    EXPECT_EQ(pool.LockRDM(), first); // reused, not a second one
    EXPECT_EQ(c.made.load(), 1);
    Engine *second = pool.LockRDM();
    EXPECT_NE(second, first);
    EXPECT_EQ(pool.lentOut(), 2);
    pool.UnLockRDM(first);
    pool.UnLockRDM(second);
    EXPECT_EQ(pool.lentOut(), 0);
}

// PoolSize 2, two long calls, a third call: it fails with "服务器太繁忙!" when
// neither ends within the wait, and gets the engine that is given back when
// one ends in time.
TEST(EnginePool, ThirdCallWaitsThenFailsOrGetsTheFreedEngine)
{
    Counting c;
    KzEnginePool<Engine> pool(2, c.factory(), 300);
    Engine *a = pool.LockRDM();
    Engine *b = pool.LockRDM();

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(messageOf([&] { pool.LockRDM(); }), QStringLiteral("服务器太繁忙!"));
    EXPECT_GE(timer.elapsed(), 250);

    auto third = std::async(std::launch::async, [&] { return pool.LockRDM(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pool.UnLockRDM(b);
    EXPECT_EQ(third.get(), b);
    EXPECT_EQ(pool.created(), 2);
    pool.UnLockRDM(a);
    pool.UnLockRDM(b);
}

TEST(EnginePool, FailedCreationGivesThePermitBack)
{
    Counting c;
    c.failuresLeft = 3;
    KzEnginePool<Engine> pool(1, c.factory(), 100);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(messageOf([&] { pool.LockRDM(); }), QStringLiteral("连接SQL Server数据库失败！"));
    // Had a permit been lost, this would wait and fail as too busy.
    Engine *e = pool.LockRDM();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pool.created(), 1);
    pool.UnLockRDM(e);
}

// An idle engine whose connection broke is never lent: a new one takes its
// place before the call; while the database stays away the call fails with
// the connection error and costs no permit.
TEST(EnginePool, ABrokenIdleEngineIsReplacedBeforeItIsLent)
{
    Counting c;
    KzEnginePool<Engine> pool(1, c.factory(), 100, [](const Engine &e) { return e.connected.load(); });
    Engine *first = pool.LockRDM();
    pool.UnLockRDM(first);
    first->connected = false;

    c.failuresLeft = 2;
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(messageOf([&] { pool.LockRDM(); }), QStringLiteral("连接SQL Server数据库失败！"));
    EXPECT_EQ(pool.lentOut(), 0);

    Engine *second = pool.LockRDM();
    EXPECT_TRUE(second->connected);
    EXPECT_EQ(second->serial, 2);
    EXPECT_EQ(pool.created(), 1);
    pool.UnLockRDM(second);
    EXPECT_EQ(pool.LockRDM(), second); // healthy: kept
    pool.UnLockRDM(second);
}

// A lent engine whose call found the connection broken is renewed in place
// and stays lent; failing to renew keeps the old one lent until given back.
TEST(EnginePool, RenewingALentEngineKeepsItLent)
{
    Counting c;
    KzEnginePool<Engine> pool(1, c.factory(), 100, [](const Engine &e) { return e.connected.load(); });
    Engine *lent = pool.LockRDM();
    lent->connected = false;
    c.failuresLeft = 1;
    EXPECT_EQ(messageOf([&] { pool.RenewRDM(lent); }), QStringLiteral("连接SQL Server数据库失败！"));
    EXPECT_EQ(pool.lentOut(), 1);
    Engine *renewed = pool.RenewRDM(lent);
    EXPECT_EQ(renewed->serial, 2);
    EXPECT_EQ(pool.lentOut(), 1);
    EXPECT_EQ(pool.created(), 1);
    EXPECT_EQ(messageOf([&] { pool.LockRDM(); }), QStringLiteral("服务器太繁忙!"));
    pool.UnLockRDM(renewed);
    EXPECT_EQ(pool.LockRDM(), renewed);
    pool.UnLockRDM(renewed);
    Engine stranger;
    EXPECT_EQ(messageOf([&] { pool.RenewRDM(&stranger); }), QStringLiteral("未能锁定远程数据模块!"));
}

TEST(EnginePool, UnknownOrDoubleGiveBackChangesNothing)
{
    Counting c;
    KzEnginePool<Engine> pool(1, c.factory(), 100);
    Engine stranger;
    pool.UnLockRDM(&stranger);
    pool.UnLockRDM(nullptr);
    Engine *e = pool.LockRDM();
    pool.UnLockRDM(e);
    pool.UnLockRDM(e); // a second give-back must not add a permit
    Engine *again = pool.LockRDM();
    EXPECT_EQ(messageOf([&] { pool.LockRDM(); }), QStringLiteral("服务器太繁忙!"));
    pool.UnLockRDM(again);
}

TEST(EnginePool, AdmissionWaitsOnlyWhenAsked)
{
    Counting c;
    KzEnginePool<Engine> pool(1, c.factory(), 100);
    EXPECT_NO_THROW(pool.Login(true));
    Engine *e = pool.LockRDM();
    EXPECT_EQ(messageOf([&] { pool.Login(true); }), QStringLiteral("服务器太繁忙!"));
    EXPECT_NO_THROW(pool.Login(false));
    pool.UnLockRDM(e);
    EXPECT_NO_THROW(pool.Login(true));
    EXPECT_EQ(pool.created(), 1); // admission takes no engine
}

// An engine given back wakes one waiter; admissions wait beside calls and
// take no engine, so one woken by it must hand the wake on: otherwise the
// call (or the other admissions) sleep on to their time-out beside a free
// engine.
TEST(EnginePool, AdmissionsWaitingBesideACallHandTheWakeOn)
{
    Counting c;
    constexpr int kLongWaitMs = 20000;
    KzEnginePool<Engine> pool(1, c.factory(), kLongWaitMs);
    Engine *held = pool.LockRDM();
    std::atomic<int> done{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            try {
                pool.Login(true);
                ++done;
            } catch (const KzError &) {
                ++refused;
            }
        });
    waiters.emplace_back([&] {
        try {
            pool.UnLockRDM(pool.LockRDM());
            ++done;
        } catch (const KzError &) {
            ++refused;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // all of them waiting
    QElapsedTimer clock;
    clock.start();
    pool.UnLockRDM(held);
    for (std::thread &t : waiters)
        t.join();
    EXPECT_EQ(done.load(), 4);
    EXPECT_EQ(refused.load(), 0);
    EXPECT_LT(clock.elapsed(), kLongWaitMs / 2);
}

TEST(EnginePool, SizeBelowOneIsRefused)
{
    Counting c;
    EXPECT_THROW(KzEnginePool<Engine>(0, c.factory()), KzError);
}

TEST(EnginePool, ManyThreadsNeverExceedTheSize)
{
    Counting c;
    KzEnginePool<Engine> pool(4, c.factory(), 5000);
    std::atomic<int> inUse{0};
    std::atomic<int> peak{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                KzLentEngine<KzEnginePool<Engine>, Engine> lent(pool);
                const int now = ++inUse;
                int seen = peak;
                while (now > seen && !peak.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                --inUse;
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_LE(peak.load(), 4);
    EXPECT_LE(pool.created(), 4);
    EXPECT_EQ(pool.lentOut(), 0);
}

// Connecting a new engine can be slow; meanwhile an engine given back must be
// lent to the next call at once instead of waiting behind the creation.
TEST(EnginePool, ASlowCreationDoesNotHoldUpIdleEngines)
{
    std::promise<void> releaseCreation;
    std::shared_future<void> creationMayFinish = releaseCreation.get_future().share();
    std::atomic<int> made{0};
    KzEnginePool<Engine> pool(
        2,
        [&] {
            auto e = std::make_unique<Engine>();
            e->serial = ++made;
            if (e->serial == 2)
                creationMayFinish.wait();
            return e;
        },
        5000);

    Engine *first = pool.LockRDM();
    auto slow = std::async(std::launch::async, [&] { return pool.LockRDM(); });
    while (made.load() < 2)
        std::this_thread::yield();

    auto quick = std::async(std::launch::async, [&] {
        pool.UnLockRDM(first);
        return pool.LockRDM();
    });
    const bool quickWasQuick = quick.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
    releaseCreation.set_value();
    EXPECT_TRUE(quickWasQuick);
    EXPECT_EQ(quick.get(), first);

    Engine *second = slow.get();
    EXPECT_EQ(second->serial, 2);
    EXPECT_EQ(pool.created(), 2);
    pool.UnLockRDM(first);
    pool.UnLockRDM(second);
}

// Engines handed on between many more threads than the pool holds: every
// engine serves one call at a time, every waiter is served (no permit is lost
// or made up on a hand-over), and all engines are back at the end.
TEST(EnginePool, EnginesHandedBetweenManyThreadsServeOneCallEach)
{
    struct Case
    {
        int size;
        int threads;
    };
    for (const Case &k : {Case{1, 32}, Case{4, 64}, Case{32, 128}}) {
        SCOPED_TRACE(testing::Message() << "size " << k.size << ", threads " << k.threads);
        struct Counted : Engine
        {
            std::atomic<int> users{0};
        };
        std::atomic<int> made{0};
        KzEnginePool<Counted> pool(
            k.size,
            [&] {
                ++made;
                return std::make_unique<Counted>();
            },
            20000);
        std::atomic<int> overlaps{0};
        std::atomic<int> served{0};
        constexpr int kCalls = 200;
        std::vector<std::thread> threads;
        for (int t = 0; t < k.threads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kCalls; ++i) {
                    KzLentEngine<KzEnginePool<Counted>, Counted> lent(pool);
                    if (lent->users.fetch_add(1) != 0)
                        ++overlaps;
                    if (i % 8 == 0)
                        std::this_thread::yield();
                    lent->users.fetch_sub(1);
                    ++served;
                }
            });
        }
        for (auto &t : threads)
            t.join();
        EXPECT_EQ(overlaps.load(), 0);
        EXPECT_EQ(served.load(), k.threads * kCalls);
        EXPECT_LE(made.load(), k.size);
        EXPECT_EQ(pool.lentOut(), 0);
        // No permit was lost on the way: the whole size can be lent at once.
        std::vector<Counted *> all;
        for (int i = 0; i < k.size; ++i)
            all.push_back(pool.LockRDM());
        EXPECT_EQ(pool.lentOut(), k.size);
        for (Counted *e : all)
            pool.UnLockRDM(e);
    }
}
