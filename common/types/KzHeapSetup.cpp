#include "common/types/KzHeapSetup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <atomic>

void kzTuneHeap()
{
#ifdef M_TRIM_THRESHOLD
    mallopt(M_ARENA_MAX, 1);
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

std::jthread kzPrefaultHeap(std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // A block as large, freed at once, leaves the heap's top (where the next
    // allocations come from) grown over that range; mapping its pages in
    // keeps what the program writes there, as it never writes the pages.
    void *block = std::malloc(bytes);
    if (!block)
        return {};
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    if (end <= begin)
        return {};
    // A kernel that cannot do it leaves the faults where they were.
    return std::jthread([begin, end] { madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); });
#else
    Q_UNUSED(bytes);
    return {};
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
