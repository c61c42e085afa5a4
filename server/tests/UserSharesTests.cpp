#include "common/types/KzError.h"
#include "server/KzUserShares.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// The shares' waiting on a plain object: who is let in when an engine or a
// unit comes back, and who keeps waiting. The shares of real sessions over
// TCP are exercised by UserSharesOverTcp.
namespace {

const QString kAnna = QStringLiteral("anna");
const QString kBert = QStringLiteral("bert");

// A wait long enough that only a missed wake can use it up on a busy machine.
constexpr int kLongWaitMs = 20000;

struct Holding
{
    const char *what;
    std::function<void(KzUserShares &, const QString &, int)> take;
    std::function<void(KzUserShares &, const QString &)> give;
};

const Holding kHoldings[] = {
    {"engines", [](KzUserShares &s, const QString &u, int ms) { s.takeEngine(u, ms); },
     [](KzUserShares &s, const QString &u) { s.giveEngine(u); }},
    {"units", [](KzUserShares &s, const QString &u, int ms) { s.takeUnit(u, ms); },
     [](KzUserShares &s, const QString &u) { s.giveUnit(u); }},
};

} // namespace

// Every waiter of a user at his share is let in, one per thing his sessions
// give back, however many wait: a give that wakes nobody (or wakes a waiter
// of the other kind) leaves a waiter to its time-out.
TEST(UserShares, EachGiveLetsInOneWaiterOfTheSameUser)
{
    for (const Holding &h : kHoldings) {
        SCOPED_TRACE(h.what);
        KzUserShares shares(2, 2);
        h.take(shares, kAnna, 0);
        h.take(shares, kAnna, 0);
        constexpr int kWaiters = 6;
        std::atomic<int> admitted{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < kWaiters; ++i)
            waiters.emplace_back([&] {
                try {
                    h.take(shares, kAnna, kLongWaitMs);
                    ++admitted;
                    h.give(shares, kAnna);
                } catch (const KzError &) {
                    ++refused;
                }
            });
        // Let them all reach their wait first.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QElapsedTimer clock;
        clock.start();
        h.give(shares, kAnna);
        h.give(shares, kAnna);
        for (std::thread &t : waiters)
            t.join();
        EXPECT_EQ(admitted.load(), kWaiters);
        EXPECT_EQ(refused.load(), 0);
        EXPECT_LT(clock.elapsed(), kLongWaitMs / 2);
        // Nothing is held any more, so nothing is counted.
        EXPECT_EQ(shares.engines(kAnna), 0);
        EXPECT_EQ(shares.units(kAnna), 0);
    }
}

// What another user gives back, or what comes back of the other kind, makes
// no room in this user's share: his waiter stays out until its time-out.
TEST(UserShares, AGiveOfAnotherUserOrKindLetsNobodyIn)
{
    const Holding &engines = kHoldings[0];
    const Holding &units = kHoldings[1];
    struct Case
    {
        const char *what;
        const Holding &waitsFor;
        const Holding &givenBack;
        QString giver;
    };
    const Case cases[] = {
        {"an engine waiter, another user's engine", engines, engines, kBert},
        {"an engine waiter, his own unit", engines, units, kAnna},
        {"a unit waiter, another user's unit", units, units, kBert},
        {"a unit waiter, his own engine", units, engines, kAnna},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KzUserShares shares(1, 1);
        for (const Holding &h : kHoldings) {
            h.take(shares, kAnna, 0);
            h.take(shares, kBert, 0);
        }
        std::atomic<bool> in{false};
        std::thread waiter([&] {
            try {
                c.waitsFor.take(shares, kAnna, 400);
                in = true;
            } catch (const KzError &) {
            }
        });
        c.givenBack.give(shares, c.giver);
        waiter.join();
        EXPECT_FALSE(in.load());
        EXPECT_EQ(&c.waitsFor == &engines ? shares.engines(kAnna) : shares.units(kAnna), 1);
    }
}
