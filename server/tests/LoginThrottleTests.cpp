#include "common/schema/KzSchema.h"
#include "server/KzLoginThrottle.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/tests/ServerTestDb.h"

#include <gtest/gtest.h>

namespace {

const QString kUser = QStringLiteral("U1");
const QString kPeer = QStringLiteral("10.0.0.5");

struct SteppedThrottle
{
    qint64 now = 1000;
    KzLoginThrottle throttle;
    SteppedThrottle()
    {
        throttle.setClock([this] { return now; });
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
        EXPECT_TRUE(t.throttle.mayTry(QStringLiteral("U2"), kPeer));
        t.now += 1;
    }
    EXPECT_EQ(t.throttle.failures(kUser, kPeer), 5);
    t.throttle.succeeded(kUser, kPeer);
    EXPECT_EQ(t.throttle.failures(kUser, kPeer), 0);
    t.throttle.failed(kUser, kPeer);
    t.now += 2999;
    EXPECT_FALSE(t.throttle.mayTry(kUser, kPeer)); // a success started the count again
    t.now += 1;
    EXPECT_TRUE(t.throttle.mayTry(kUser, kPeer));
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

KZ_SERVER_KINDS(LoginWait);
