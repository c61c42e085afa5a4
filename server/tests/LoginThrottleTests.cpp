#include "common/schema/KzSchema.h"
#include "server/KzLoginThrottle.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/tests/ServerTestDb.h"

#include <QElapsedTimer>
#include <QUuid>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <latch>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

const QString kUser = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
const QString kUser2 = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3302");
const QString kPeer = QStringLiteral("10.0.0.5");

struct SteppedThrottle
{
    qint64 now = 1000;
    KzLoginThrottle throttle;
    SteppedThrottle()
    {
        throttle.setClock([this] { return now; });
        // One thread holds the try under way: a second one must not wait for it.
        throttle.setTurnWaitMs(0);
    }
};

} // namespace

TEST(LoginThrottle, WaitsThreeSecondsBelowFourFailuresThenFiveSecondsPerFailure)
{
    const std::vector<std::pair<int, qint64>> cases{{0, 0},     {1, 3000},  {2, 3000}, {3, 3000},
                                                    {4, 20000}, {5, 25000}, {9, 45000}};
    for (const auto &[failures, wait] : cases)
        EXPECT_EQ(KzLoginThrottle::waitAfter(failures), wait) << failures;
}

TEST(LoginThrottle, ClosesThePairForTheWaitOnly)
{
    SteppedThrottle t;
    for (int failure = 1; failure <= 5; ++failure) {
        ASSERT_TRUE(t.throttle.mayTry(kUser, kPeer)) << failure;
        t.throttle.failed(kUser, kPeer);
        const qint64 wait = KzLoginThrottle::waitAfter(failure);
        t.now += wait - 1;
        EXPECT_FALSE(t.throttle.mayTry(kUser, kPeer)) << failure;
        // Another address, another user: not held up.
        EXPECT_TRUE(t.throttle.mayTry(kUser, QStringLiteral("10.0.0.6")));
        EXPECT_TRUE(t.throttle.mayTry(kUser2, kPeer));
        t.throttle.released(kUser, QStringLiteral("10.0.0.6"));
        t.throttle.released(kUser2, kPeer);
        t.now += 1;
    }
    EXPECT_EQ(t.throttle.failures(kUser, kPeer), 5);
    ASSERT_TRUE(t.throttle.mayTry(kUser, kPeer));
    t.throttle.succeeded(kUser, kPeer);
    EXPECT_EQ(t.throttle.failures(kUser, kPeer), 0);
    ASSERT_TRUE(t.throttle.mayTry(kUser, kPeer));
    t.throttle.failed(kUser, kPeer);
    t.now += 2999;
    EXPECT_FALSE(t.throttle.mayTry(kUser, kPeer)); // a success started the count again
    t.now += 1;
    EXPECT_TRUE(t.throttle.mayTry(kUser, kPeer));
}

TEST(LoginThrottle, CountsOnlyIdsThatFitTheUserIdColumn)
{
    SteppedThrottle t;
    const QStringList malformed{QString(), QString(37, QLatin1Char('x')), QString(4096, QLatin1Char('x')),
                                QLatin1Char('{') + kUser + QLatin1Char('}')};
    for (const QString &id : malformed) {
        EXPECT_FALSE(KzLoginThrottle::isWellFormedUserId(id)) << id.left(40).toStdString();
        EXPECT_FALSE(t.throttle.mayTry(id, kPeer));
        t.throttle.failed(id, kPeer);
    }
    EXPECT_EQ(t.throttle.pairCount(), 0u);
    EXPECT_EQ(t.throttle.addressCount(), 0u);
    // A GUID, and the IDs of other forms that older data may hold, are counted.
    for (const QString &id : {kUser, QStringLiteral("U-LI")}) {
        ASSERT_TRUE(t.throttle.mayTry(id, kPeer));
        t.throttle.failed(id, kPeer);
        EXPECT_EQ(t.throttle.failures(id, kPeer), 1);
    }
    EXPECT_EQ(t.throttle.pairCount(), 2u);
}

TEST(LoginThrottle, AReservedTryClosesThePairUntilItEnds)
{
    SteppedThrottle t;
    ASSERT_TRUE(t.throttle.mayTry(kUser, kPeer));
    EXPECT_FALSE(t.throttle.mayTry(kUser, kPeer)) << "a second guess while the first is checked";
    // Another address is never held up by it.
    ASSERT_TRUE(t.throttle.mayTry(kUser, QStringLiteral("10.0.0.6")));
    t.throttle.succeeded(kUser, QStringLiteral("10.0.0.6"));
    t.throttle.failed(kUser, kPeer);
    EXPECT_FALSE(t.throttle.mayTry(kUser, kPeer));
    t.now += 3000;
    // A try that proved nothing (no such user) leaves nothing behind.
    ASSERT_TRUE(t.throttle.mayTry(kUser2, kPeer));
    t.throttle.released(kUser2, kPeer);
    EXPECT_EQ(t.throttle.pairCount(), 1u);
    EXPECT_EQ(t.throttle.failures(kUser, kPeer), 1);
}

// Guessing one password for each of many users from one address: past the
// allowance the address waits like a pair, one guess at a time, and other
// addresses go on.
TEST(LoginThrottle, AnAddressGuessingManyUsersWaitsToo)
{
    SteppedThrottle t;
    const auto user = [](int i) {
        return QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C%1").arg(i, 4, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < KzLoginThrottle::kAddressAllowance; ++i) {
        ASSERT_TRUE(t.throttle.mayTry(user(i), kPeer)) << i;
        ASSERT_TRUE(t.throttle.mayTry(user(i + 100), kPeer)) << "within the allowance guesses go in parallel";
        t.throttle.released(user(i + 100), kPeer);
        t.throttle.failed(user(i), kPeer);
    }
    EXPECT_EQ(t.throttle.addressFailures(kPeer), KzLoginThrottle::kAddressAllowance);
    ASSERT_TRUE(t.throttle.mayTry(user(50), kPeer));
    EXPECT_FALSE(t.throttle.mayTry(user(51), kPeer)) << "past the allowance one guess at a time";
    t.throttle.failed(user(50), kPeer);
    EXPECT_FALSE(t.throttle.mayTry(user(52), kPeer));
    EXPECT_TRUE(t.throttle.mayTry(user(52), QStringLiteral("10.0.0.6")));
    t.throttle.released(user(52), QStringLiteral("10.0.0.6"));
    t.now += KzLoginThrottle::waitAfter(1);
    EXPECT_TRUE(t.throttle.mayTry(user(52), kPeer));
}

// Failures for random users from random addresses, as a flood of guesses
// would make them: the tables stay within their caps and the memory within a
// fixed figure (what a call costs is printed; on a busy machine a timing is
// no verdict, so the caps stand for "flat").
TEST(LoginThrottle, AFloodOfFailuresStaysBoundedAndFlat)
{
    SteppedThrottle t;
    constexpr int kFailures = 300000;
    constexpr int kBatches = 10;
    std::vector<QString> users(kFailures / kBatches), peers(kFailures / kBatches);
    std::mt19937 random(26);
    std::vector<qint64> batchNs;
    const auto heapInUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    const size_t heapBefore = heapInUse();
    QElapsedTimer total;
    total.start();
    for (int batch = 0; batch < kBatches && total.elapsed() < 120000; ++batch) {
        for (size_t i = 0; i < users.size(); ++i) {
            users[i] = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            peers[i] = QStringLiteral("10.%1.%2.%3").arg(random() % 256).arg(random() % 256).arg(random() % 256);
        }
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < users.size(); ++i) {
            t.throttle.failed(users[i], peers[i]);
            ++t.now;
        }
        batchNs.push_back(timer.nsecsElapsed());
    }
    users.clear();
    peers.clear();
    users.shrink_to_fit();
    peers.shrink_to_fit();
    const size_t heapAfter = heapInUse();
    ASSERT_EQ(int(batchNs.size()), kBatches) << "300,000 failures took over two minutes";
    const double heapMiB = double(qint64(heapAfter) - qint64(heapBefore)) / (1024.0 * 1024.0);
    const qint64 firstNs = *std::min_element(batchNs.begin(), batchNs.begin() + 3);
    const qint64 lastNs = *std::min_element(batchNs.end() - 3, batchNs.end());
    std::cout << "throttle after " << kFailures << " failures: " << heapMiB << " MiB held, "
              << double(firstNs) / (kFailures / kBatches) << " ns a call at first, "
              << double(lastNs) / (kFailures / kBatches) << " ns at the end\n";
    EXPECT_LT(heapMiB, 8.0);
    EXPECT_LE(t.throttle.pairCount(), KzLoginThrottle::kMaxPairs);
    EXPECT_LE(t.throttle.addressCount(), KzLoginThrottle::kMaxAddresses);
}

// The session: a proof inside the wait fails without being checked, even with
// the right password, and a success after the wait forgets the failures.
class LoginWait : public ServerKindTest
{
};

TEST_P(LoginWait, VerifyUserInsideTheWaitFailsUnchecked)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(2000);
    qint64 now = 0;
    pooler->loginThrottle().setClock([&] { return now; });
    TKzServer session(*pooler);
    session.SetIPAddress(QStringLiteral("127.0.0.1"));
    TKzServer otherPeer(*pooler);
    otherPeer.SetIPAddress(QStringLiteral("127.0.0.2"));

    EXPECT_FALSE(session.VerifyUser(ServerTestDb::kUser2, QStringLiteral("wrong")));
    now += 2999;
    EXPECT_FALSE(session.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    EXPECT_FALSE(session.userProved());
    // A second session from the same address is held up the same way.
    TKzServer samePeer(*pooler);
    samePeer.SetIPAddress(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(samePeer.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    // Another address and another user are not.
    EXPECT_TRUE(otherPeer.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    EXPECT_TRUE(samePeer.VerifyUser(QString(kzSystemUserId), ServerTestDb::kSystemPassword));
    EXPECT_EQ(pooler->loginThrottle().failures(ServerTestDb::kUser2, QStringLiteral("127.0.0.1")), 1);

    now += 1;
    EXPECT_TRUE(session.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    EXPECT_EQ(pooler->loginThrottle().failures(ServerTestDb::kUser2, QStringLiteral("127.0.0.1")), 0);
}

// Sixteen sessions from one address sending sixteen guesses at once: one is
// checked, the others wait their turn and then meet its wait, unchecked, and
// the pair's wait starts from one failure. The right password sent at once
// from several sessions is checked in turn and passes every time. Unknown and
// malformed IDs leave nothing behind.
TEST_P(LoginWait, ParallelGuessesFromOneAddressAreCheckedOneAtATime)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(30000);
    qint64 now = 0;
    pooler->loginThrottle().setClock([&] { return now; });
    const QString address = QStringLiteral("127.0.0.9");
    constexpr int kGuesses = 16;
    std::vector<std::unique_ptr<TKzServer>> sessions;
    for (int i = 0; i < kGuesses; ++i) {
        sessions.push_back(std::make_unique<TKzServer>(*pooler));
        sessions.back()->SetIPAddress(address);
    }
    std::latch start(kGuesses);
    std::atomic<int> accepted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kGuesses; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            accepted += sessions[i]->VerifyUser(ServerTestDb::kUser2, QStringLiteral("guess-%1").arg(i)) ? 1 : 0;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(accepted.load(), 0);
    EXPECT_EQ(pooler->loginThrottle().failures(ServerTestDb::kUser2, address), 1);
    EXPECT_FALSE(sessions[0]->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password)) << "inside the wait";

    // Another address is not locked out by all this.
    TKzServer elsewhere(*pooler);
    elsewhere.SetIPAddress(QStringLiteral("127.0.0.10"));
    EXPECT_TRUE(elsewhere.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));

    now += KzLoginThrottle::waitAfter(1);
    EXPECT_TRUE(sessions[1]->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));

    std::latch again(kGuesses);
    std::atomic<int> proved{0};
    threads.clear();
    for (int i = 0; i < kGuesses; ++i) {
        threads.emplace_back([&, i] {
            again.arrive_and_wait();
            proved += sessions[i]->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password) ? 1 : 0;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(proved.load(), kGuesses) << "one user opening several sessions at once";

    // IDs of nobody, well-formed or not, are refused and never counted.
    const std::size_t pairs = pooler->loginThrottle().pairCount();
    for (const QString &id : {newId(), QString(4096, QLatin1Char('7')), QStringLiteral("admin")})
        EXPECT_FALSE(sessions[2]->VerifyUser(id, QStringLiteral("x")));
    EXPECT_EQ(pooler->loginThrottle().pairCount(), pairs);
    EXPECT_EQ(pooler->loginThrottle().addressFailures(address), 1);
}

KZ_SERVER_KINDS(LoginWait);
