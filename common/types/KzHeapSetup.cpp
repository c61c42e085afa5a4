#include "common/types/KzHeapSetup.h"

#include <malloc.h>

#include <algorithm>
#include <thread>

void kzTuneHeap()
{
#ifdef M_TRIM_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}

void kzTuneServerHeap()
{
#ifdef M_TRIM_THRESHOLD
    mallopt(M_ARENA_MAX, int(std::max(2u, std::thread::hardware_concurrency())));
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}
