/*
 * Offers functions whose result shifts when an argument is lost or misplaced, and counts runs of
 * its static constructor to show loads.
 */
#include "client/core/lazy/probe/KzLazyProbe.h"

#include <cstdarg>

namespace {
int loads = 0;
struct CountLoad
{
    CountLoad() { ++loads; }
} countLoad;
} // namespace

long kz_probe_add(long a, long b)
{
    return a + b;
}

double kz_probe_many(long a1, double d1, long a2, double d2, long a3, double d3, long a4, double d4, long a5, double d5,
                     long a6, double d6, long a7, double d7, long a8, double d8, double d9)
{
    const long as[] = {a1, a2, a3, a4, a5, a6, a7, a8};
    const double ds[] = {d1, d2, d3, d4, d5, d6, d7, d8, d9};
    double sum = 0;
    // The weights 1 to 8 and 11 to 19 all differ, so two unequal arguments that change places
    // change the sum.
    for (int i = 0; i < 8; ++i)
        sum += double(as[i]) * (i + 1);
    for (int i = 0; i < 9; ++i)
        sum += ds[i] * (i + 11);
    return sum;
}

double kz_probe_sum(int count, ...)
{
    va_list args;
    va_start(args, count);
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += va_arg(args, double);
    va_end(args);
    return sum;
}

int kz_probe_loads(void)
{
    return loads;
}
