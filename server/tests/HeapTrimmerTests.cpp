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

// Memory taken and freed between two looks (an engine's start, a short
// burst) is never seen in use; the heap holding that much more free memory
// than after the last trim is given back after the idle time all the same,
// and only once: what stays free after a trim holds no pages.
TEST(HeapTrimmer, GivesBackWhatWasFreedBetweenTwoLooks)
{
    constexpr qint64 MB = 1024 * 1024;
    qint64 inUse = 10 * MB;
    qint64 free = 1 * MB;
    int trims = 0;
    KzHeapTrimmer trimmer(
        0, 4 * MB,
        [&] {
            return KzHeapTrimmer::Figures{inUse, 0, 0, free};
        },
        [&] { ++trims; }, 2);
    struct Step
    {
        qint64 inUseMB;
        qint64 freeMB;
        bool trimmed;
    };
    const std::vector<Step> steps{
        {10, 4, false},  {10, 4, false},  {10, 4, false}, // 3 MB more free: not worth a trim
        {12, 7, false},                                   // grew between two looks, 6 MB freed since the start
        {12, 7, false},  {12, 7, true},                   // quiet for the idle time: given back
        {12, 7, false},  {12, 7, false},  {12, 7, false}, // nothing more to give back
        {12, 10, false}, {11, 10, false},                 // 3 MB more: not yet
        {11, 12, false}, {11, 12, true},                  // 5 MB more than after the trim
        {11, 12, false},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        inUse = steps[i].inUseMB * MB;
        free = steps[i].freeMB * MB;
        const int before = trims;
        EXPECT_EQ(trimmer.lookOnce(), steps[i].trimmed) << "step " << i;
        EXPECT_EQ(trims - before, steps[i].trimmed ? 1 : 0) << "step " << i;
    }
}

// Large answers coming one after another keep their memory: the heap is
// trimmed only when it stayed quiet (no growth, no large answer made) for
// the idle time, here three looks.
TEST(HeapTrimmer, GivesTheMemoryOfLargeAnswersBackAfterTheIdleTime)
{
    constexpr qint64 MB = 1024 * 1024;
    qint64 inUse = 20 * MB;
    quint64 answers = 0;
    int trims = 0;
    KzHeapTrimmer trimmer(
        0, 8 * MB,
        [&] {
            return KzHeapTrimmer::Figures{inUse, answers};
        },
        [&] { ++trims; }, 3);
    struct Step
    {
        qint64 inUseMB;
        quint64 answers;
        bool trimmed;
    };
    const std::vector<Step> steps{
        {60, 1, false},                                 // a large answer is being made
        {20, 1, false},                                 // and sent: its memory is free, but kept
        {20, 2, false},                                 // another one came and went between two looks
        {20, 2, false}, {20, 2, false},                 // quiet for two looks
        {45, 3, false},                                 // the next answer
        {20, 3, false}, {20, 3, false},                 // quiet again
        {20, 3, true},                                  // for the whole idle time: given back
        {20, 3, false}, {20, 3, false}, {20, 3, false}, // nothing more to give back
        {20, 4, false},                                 // an answer made and sent between two looks, never seen in use
        {20, 4, false}, {20, 4, false}, {20, 4, true},  // is given back after the idle time all the same
        {20, 4, false}, {70, 4, false},                 // memory grows without a large answer (a burst of small ones)
        {30, 4, false}, {31, 4, false},                 // a look that finds it growing starts the idle time again
        {30, 4, false}, {30, 4, false}, {30, 4, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        inUse = steps[i].inUseMB * MB;
        answers = steps[i].answers;
        const int before = trims;
        EXPECT_EQ(trimmer.lookOnce(), steps[i].trimmed) << "step " << i;
        EXPECT_EQ(trims - before, steps[i].trimmed ? 1 : 0) << "step " << i;
    }
}

// What a very large answer left is kept for its own, longer idle time (a user
// reads a long list before opening the next), while a burst of small or
// merely large answers goes back after the short one.
TEST(HeapTrimmer, KeepsAVeryLargeAnswersMemoryForItsLongerIdleTime)
{
    constexpr qint64 MB = 1024 * 1024;
    qint64 inUse = 20 * MB;
    quint64 answers = 0;
    quint64 veryLarge = 0;
    int trims = 0;
    KzHeapTrimmer trimmer(
        0, 8 * MB,
        [&] {
            return KzHeapTrimmer::Figures{inUse, answers, veryLarge};
        },
        [&] { ++trims; }, 2, 5);
    struct Step
    {
        qint64 inUseMB;
        quint64 answers;
        quint64 veryLarge;
        bool trimmed;
    };
    const std::vector<Step> steps{
        {150, 1, 1, false}, {20, 1, 1, false},                    // a very large answer made and sent
        {20, 1, 1, false},  {20, 1, 1, false}, {20, 1, 1, false}, // quiet, but not yet for five looks
        {20, 1, 1, true},                                         // the fifth: given back
        {90, 1, 1, false},  {20, 1, 1, false}, {20, 1, 1, true},  // a burst of small answers: two looks
        {20, 2, 1, false},  {20, 2, 1, false}, {20, 2, 1, true},  // a merely large answer: two looks
        {20, 3, 2, false},  {20, 3, 2, false},                    // a very large one between two looks
        {60, 3, 2, false},  {20, 3, 2, false},                    // growth starts the idle time again
        {20, 3, 2, false},  {20, 3, 2, false}, {20, 3, 2, false}, {20, 3, 2, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        inUse = steps[i].inUseMB * MB;
        answers = steps[i].answers;
        veryLarge = steps[i].veryLarge;
        const int before = trims;
        EXPECT_EQ(trimmer.lookOnce(), steps[i].trimmed) << "step " << i;
        EXPECT_EQ(trims - before, steps[i].trimmed ? 1 : 0) << "step " << i;
    }
}
