#include "common/types/KzHeapSetup.h"

#include <malloc.h>

#include <atomic>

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
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the largest glibc takes
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

namespace {
std::atomic<quint64> largeAnswers{0};
std::atomic<quint64> longKeptAnswers{0};
} // namespace

void kzNoteLargeAnswer(qint64 bytes)
{
    if (bytes >= kzLongKeptAnswerBytes)
        longKeptAnswers.fetch_add(1, std::memory_order_relaxed);
    largeAnswers.fetch_add(1, std::memory_order_relaxed);
}

quint64 kzLongKeptAnswersNoted()
{
    return longKeptAnswers.load(std::memory_order_relaxed);
}

quint64 kzLargeAnswersNoted()
{
    return largeAnswers.load(std::memory_order_relaxed);
}
