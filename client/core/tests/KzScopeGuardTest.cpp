#include <gtest/gtest.h>

#include <QString>

#include <stdexcept>

#include "client/core/KzScopeGuard.h"
#include "common/types/KzError.h"

namespace {

enum class End { Normally, ByException, Dismissed, DismissedThenException };

// Leaves a scope holding both guards the way `end` says; counts the restores.
void leave(End end, int &onFailureRuns, int &onExitRuns)
{
    try {
        KzRestoreOnFailure onFailure([&] { ++onFailureRuns; });
        KzRestoreOnExit onExit([&] { ++onExitRuns; });
        if (end == End::Dismissed || end == End::DismissedThenException) {
            onFailure.dismiss();
            onExit.dismiss();
        }
        if (end == End::ByException || end == End::DismissedThenException)
            throw KzError(QStringLiteral("the work failed"));
    } catch (const KzError &) {
    }
}

// The failure guard restores only when an exception leaves its scope, the
// exit guard however the scope ends; neither once dismissed.
TEST(ScopeGuard, RestoresAsItsKindAndTheScopesEndSay)
{
    struct Case
    {
        End end;
        int onFailure;
        int onExit;
    };
    // clang-format off
    const Case cases[] = {
        {End::Normally,               0, 1},
        {End::ByException,            1, 1},
        {End::Dismissed,              0, 0},
        {End::DismissedThenException, 0, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        int onFailure = 0, onExit = 0;
        leave(c.end, onFailure, onExit);
        EXPECT_EQ(onFailure, c.onFailure) << "end " << int(c.end);
        EXPECT_EQ(onExit, c.onExit) << "end " << int(c.end);
    }
}

// The restore runs after the scope's later locals are gone, as a catch block
// after the try would: a unit of work opened inside has rolled back first.
TEST(ScopeGuard, RestoresAfterTheLocalsDeclaredAfterIt)
{
    QString order;
    struct Local
    {
        QString &order;
        ~Local() { order += u'L'; }
    };
    EXPECT_THROW(
        {
            const KzRestoreOnFailure onFailure([&] { order += u'R'; });
            const Local local{order};
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_EQ(order, QStringLiteral("LR"));
}

// A restore that fails while the work's failure leaves the scope is logged:
// the work's failure is what goes on to the user, and the program lives on.
TEST(ScopeGuard, TheWorksFailureGoesOnWhenTheRestoreFailsToo)
{
    for (const bool exitGuard : {false, true}) {
        try {
            if (exitGuard) {
                const KzRestoreOnExit onExit([] { throw KzError(QStringLiteral("restore failed")); });
                throw KzError(QStringLiteral("work failed"));
            } else {
                const KzRestoreOnFailure onFailure([] { throw KzError(QStringLiteral("restore failed")); });
                throw KzError(QStringLiteral("work failed"));
            }
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("work failed")) << "exit guard " << exitGuard;
        }
    }
}

// After work that ended well the exit guard's restore is the last step of the
// scope: its failure reaches the caller rather than being lost.
TEST(ScopeGuard, AFailingRestoreAfterGoodWorkReachesTheCaller)
{
    bool workDone = false;
    try {
        const KzRestoreOnExit onExit([] { throw KzError(QStringLiteral("restore failed")); });
        workDone = true;
    } catch (const KzError &e) {
        EXPECT_TRUE(workDone);
        EXPECT_EQ(e.message(), QStringLiteral("restore failed"));
        return;
    }
    FAIL() << "the restore's failure was lost";
}

// A scope that ends normally inside a destructor run by another exception's
// unwinding is no failure of its own: its failure guard keeps still.
TEST(ScopeGuard, AScopeEndingNormallyDuringAnotherUnwindingIsNoFailure)
{
    int restored = 0;
    struct CleansUp
    {
        int &restored;
        ~CleansUp()
        {
            const KzRestoreOnFailure onFailure([this] { ++restored; });
        }
    };
    EXPECT_THROW(
        {
            const CleansUp cleanUp{restored};
            throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_EQ(restored, 0);
}

} // namespace
