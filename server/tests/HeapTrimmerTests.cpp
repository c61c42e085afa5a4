#include "server/KzHeapTrimmer.h"

#include <gtest/gtest.h>

#include <vector>

// The heap is trimmed once a burst is over: not while memory grows, not
// while it stays level between bursts, once for each burst that ends.
TEST(HeapTrimmer, TrimsOnceWhenABurstIsOver)
{
    constexpr qint64 MB = 1024 * 1024;
    qint64 inUse = 20 * MB;
    int trims = 0;
    KzHeapTrimmer trimmer(
        0, 8 * MB, [&] { return KzHeapTrimmer::Figures{inUse}; }, [&] { ++trims; });
    struct Step
    {
        qint64 inUseMB;
        bool trimmed;
    };
    const std::vector<Step> steps{
        {20, false},  {60, false},  {200, false}, // a burst grows
        {190, true},                              // and ends: 10 MB given back at once
        {120, true},  {40, true},                 // still falling: each further 8 MB goes back
        {35, false},  {35, false},  {34, false},  // quiet: nothing to do, whatever the free heap holds
        {100, false}, {150, false}, {95, true},   // the next burst
        {96, false},
    };
    for (const Step &step : steps) {
        inUse = step.inUseMB * MB;
        const int before = trims;
        EXPECT_EQ(trimmer.lookOnce(), step.trimmed) << step.inUseMB;
        EXPECT_EQ(trims - before, step.trimmed ? 1 : 0) << step.inUseMB;
    }
}
