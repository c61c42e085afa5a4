#include <gtest/gtest.h>

#include <stdexcept>

#include "client/core/KzScopedFlag.h"

namespace {

// The flag is set inside the scope and back to what it was after it, however
// the scope ends: an exception leaves it cleared, and a nested scope leaves
// the outer one's flag set.
TEST(ScopedFlag, IsSetInsideAndBackToWhatItWasHoweverTheScopeEnds)
{
    bool busy = false;
    bool seenInside = false;
    {
        const KzScopedFlag scope(busy);
        seenInside = busy;
    }
    EXPECT_TRUE(seenInside);
    EXPECT_FALSE(busy) << "after a normal end";

    EXPECT_THROW(
        {
            const KzScopedFlag scope(busy);
            throw std::runtime_error("unexpected");
        },
        std::runtime_error);
    EXPECT_FALSE(busy) << "after an exception";

    {
        const KzScopedFlag outer(busy);
        {
            const KzScopedFlag inner(busy);
        }
        EXPECT_TRUE(busy) << "the outer scope is still under way";
    }
    EXPECT_FALSE(busy);
}

} // namespace
