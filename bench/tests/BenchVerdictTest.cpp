/*
 * Checks the verdict rule with made-up conditions, then the choice of the quiet value and the
 * goal's text. The conditions are written out by hand or, where conditionsNow reads the real load,
 * that load is not compared, so the tests pass on a busy machine too.
 */
#include "bench/bench_verdict.h"

#include <gtest/gtest.h>

using namespace kzbench;

// A figure gets a verdict only on a quiet machine; then the direction of its
// goal decides.
TEST(BenchVerdict, MetMissedOrNoVerdict)
{
    const Goal atMost{"a", GoalDirection::AtMost, 0.8};
    const Goal atLeast{"b", GoalDirection::AtLeast, 0.5};
    const Goal memory{"d memory", GoalDirection::AtMost, 120, "MB"};
    struct Case
    {
        const char *label;
        // A reference, so the goals above have to outlive the table.
        const Goal &goal;
        double value;
        Conditions conditions;
        Verdict verdict;
    };
    // Quiet by both tests: load 2 on 8 cores, and 100 us against a limit of 2 * 90 = 180.
    const Conditions quiet{2.0, 8, 100, 90};
    // Both limits are tried on the edge and just past it: load 8.0 and 180 us still get a verdict,
    // 8.5 and 181 do not.
    const Case cases[] = {
        {"below an upper bound", atMost, 0.79, quiet, Verdict::Met},
        {"on an upper bound", atMost, 0.8, quiet, Verdict::Met},
        {"above an upper bound", atMost, 0.81, quiet, Verdict::Missed},
        {"above a lower bound", atLeast, 0.6, quiet, Verdict::Met},
        {"below a lower bound", atLeast, 0.4, quiet, Verdict::Missed},
        {"load at the core count", atMost, 0.81, {8.0, 8, 100, 90}, Verdict::Missed},
        {"load above the core count, figure met", atMost, 0.5, {8.5, 8, 100, 90}, Verdict::NoVerdict},
        {"load above the core count, figure missed", atMost, 2.0, {50, 8, 100, 90}, Verdict::NoVerdict},
        {"plain side at twice its quiet time", atLeast, 0.1, {1.0, 8, 180, 90}, Verdict::Missed},
        {"plain side over twice its quiet time", atLeast, 0.9, {1.0, 8, 181, 90}, Verdict::NoVerdict},
        {"plain side's time unmeasured", atMost, 0.5, {1.0, 8, 0, 0}, Verdict::Met},
        {"memory under load", memory, 119, {50, 8, 0, 0, false}, Verdict::Met},
        {"memory over its goal under load", memory, 137, {50, 8, 0, 0, false}, Verdict::Missed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(verdictOf(c.goal, c.value, c.conditions), c.verdict) << c.label;
}

// Sorted, the pairs are 100, 110, 120, 250, 300: the median is 120 and the lowest 100. The table's
// 50 wins over that 100 when it is given.
TEST(BenchVerdict, TheQuietValueIsTheTablesElseTheRunsLowest)
{
    const Goal known{"a", GoalDirection::AtMost, 0.8, "", 50};
    const Goal unknown{"a", GoalDirection::AtMost, 0.8};
    const std::vector<double> pairs{300, 100, 120, 250, 110};
    EXPECT_EQ(conditionsNow(known, pairs).quietCpuUs, 50);
    EXPECT_EQ(conditionsNow(unknown, pairs).quietCpuUs, 100);
    EXPECT_EQ(conditionsNow(unknown, pairs).plainCpuUs, 120);
    EXPECT_EQ(goalText(known), "goal <= 0.8");
    EXPECT_EQ(goalText(Goal{"d", GoalDirection::AtMost, 120, "MB"}), "goal <= 120 MB");
    EXPECT_EQ(goalText(Goal{"b", GoalDirection::AtLeast, 0.5}), "goal >= 0.5");
}
