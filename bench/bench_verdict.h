#pragma once

// The verdict every benchmark prints under a figure, from one rule: a figure
// meets or misses its goal only on a machine quiet enough to measure it. When
// the 1-minute load is above the number of cores, or the plain side's own
// processor time per transaction is over twice its quiet value, the plain
// side has been slowed by others (pgbench at load 50 runs at a twentieth of
// its speed) and the figure says "no verdict". Each program keeps its goals
// in one table and prints them from there, so a title cannot promise one
// goal while the verdict checks another.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace kzbench {

enum class GoalDirection { AtMost, AtLeast };

// One goal of a program's table: `figure` names it as the program's titles do.
struct Goal
{
    const char *figure;
    GoalDirection direction;
    double bound;
    const char *unit = ""; // "" for a ratio, "MB", ...
    // The plain side's processor time per transaction on a quiet machine, in
    // microseconds; 0: the lowest of the run's pairs stands for it.
    double quietPlainCpuUs = 0;
};

enum class Verdict { Met, Missed, NoVerdict };

// What the machine was doing while a figure was taken.
struct Conditions
{
    double load = 0;         // 1-minute load average
    int cores = 1;           // processors online
    double plainCpuUs = 0;   // the plain side's own CPU per transaction (median); 0: not measured
    double quietCpuUs = 0;   // its quiet value; 0: unknown
    bool loadMatters = true; // false for a figure no other process can change (memory)
};

inline Verdict verdictOf(const Goal &goal, double value, const Conditions &c)
{
    if (c.loadMatters) {
        if (c.load > double(c.cores))
            return Verdict::NoVerdict;
        if (c.plainCpuUs > 0 && c.quietCpuUs > 0 && c.plainCpuUs > 2 * c.quietCpuUs)
            return Verdict::NoVerdict;
    }
    const bool met = goal.direction == GoalDirection::AtMost ? value <= goal.bound : value >= goal.bound;
    return met ? Verdict::Met : Verdict::Missed;
}

inline const char *verdictText(Verdict v)
{
    switch (v) {
    case Verdict::Met: return "met";
    case Verdict::Missed: return "missed";
    case Verdict::NoVerdict: break;
    }
    return "no verdict";
}

// The goal as titles show it: "goal <= 0.8", "goal >= 0.5", "goal <= 120 MB".
inline std::string goalText(const Goal &goal)
{
    char text[64];
    std::snprintf(text, sizeof text, "goal %s %g%s%s",
                  goal.direction == GoalDirection::AtMost ? "<=" : ">=", goal.bound, *goal.unit ? " " : "", goal.unit);
    return text;
}

// The goal of that figure in the table; the program's own error when it has
// none (a title naming a figure the table lacks is a slip of the program).
template <size_t N>
const Goal &goalOf(const Goal (&table)[N], const char *figure)
{
    for (const Goal &g : table)
        if (std::string(g.figure) == figure)
            return g;
    std::fprintf(stderr, "no goal for figure %s\n", figure);
    std::exit(2);
}

inline double loadAverage1()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

inline int coresOnline()
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

// Processor time of the calling thread, and of the children reaped so far
// (a plain program run to its end), in seconds.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double childrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The conditions of a figure whose pairs gave the plain side's CPU per
// transaction `plainCpuUs` (empty: not measured), taken now.
inline Conditions conditionsNow(const Goal &goal, const std::vector<double> &plainCpuUs)
{
    Conditions c;
    c.load = loadAverage1();
    c.cores = coresOnline();
    c.plainCpuUs = medianOf(plainCpuUs);
    c.quietCpuUs = goal.quietPlainCpuUs;
    if (c.quietCpuUs <= 0 && !plainCpuUs.empty())
        c.quietCpuUs = *std::min_element(plainCpuUs.begin(), plainCpuUs.end());
    return c;
}

// The verdict line under a figure: the goal, the verdict, and what it rests on.
inline void printVerdict(const Goal &goal, double value, const Conditions &c)
{
    const Verdict v = verdictOf(goal, value, c);
    std::printf("    %s: %.2f%s%s -> %s", goalText(goal).c_str(), value, *goal.unit ? " " : "", goal.unit,
                verdictText(v));
    if (c.loadMatters) {
        std::printf("  (load %.2f on %d cores", c.load, c.cores);
        if (c.plainCpuUs > 0)
            std::printf("; plain side %.0f us CPU a transaction, quiet %.0f", c.plainCpuUs, c.quietCpuUs);
        std::printf(")");
    }
    std::printf("\n");
    std::fflush(stdout);
}

inline void printVerdict(const Goal &goal, double value, const std::vector<double> &plainCpuUs)
{
    printVerdict(goal, value, conditionsNow(goal, plainCpuUs));
}

// A figure no other process changes (peak memory): met or missed whatever the load.
inline void printVerdictUnloaded(const Goal &goal, double value)
{
    Conditions c;
    c.loadMatters = false;
    printVerdict(goal, value, c);
}

} // namespace kzbench
