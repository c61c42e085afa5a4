// Linked into every benchmark of a build that compiles them unoptimised
// (KZ_BENCH_OPTIMISED=OFF, as scripts/test.sh builds them only to check that
// they still compile): says so before and after the run, so that no figure
// printed between is taken for a measurement.
#include <cstdio>
#include <cstdlib>

namespace {

void kzPrintUnoptimisedNotice()
{
    std::fputs("*** This benchmark was compiled without optimisation (KZ_BENCH_OPTIMISED=OFF): its figures mean "
               "nothing. Build it with scripts/build.sh to measure. ***\n",
               stderr);
    std::fflush(stderr);
}

const bool kzUnoptimisedNoticeShown = [] {
    kzPrintUnoptimisedNotice();
    std::atexit(kzPrintUnoptimisedNotice);
    return true;
}();

} // namespace
