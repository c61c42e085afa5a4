/*
 * Checks that heap pages mapped ahead by kzPrefaultHeap() spare later allocations their page
 * faults, and that mapping them beside a running writer leaves its data alone. Both tests tune the
 * heap before the prefault; the first joins the mapping thread before it counts, the second lets
 * the mapping overlap with the writes.
 */
#include "common/types/KzHeapSetup.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

// RUSAGE_THREAD counts the calling thread alone, so faults taken on the mapping thread stay out of
// the figure.
long threadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Tries one page on the running kernel, since headers that define the flag don't prove that the
// kernel accepts it.
bool kernelPopulates()
{
#ifdef MADV_POPULATE_WRITE
    void *probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool ok = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(probe, 4096);
    return ok;
#else
    return false;
#endif
}

void finish(std::jthread &&mapping)
{
    if (mapping.joinable())
        mapping.join();
}

constexpr std::size_t kBlock = 4000;

// Blocks the size of a page, each written over once, as a start fills its heap.
std::vector<std::unique_ptr<char[]>> writeBlocks(std::size_t bytes, char fill)
{
    std::vector<std::unique_ptr<char[]>> blocks;
    for (std::size_t done = 0; done < bytes; done += kBlock) {
        blocks.emplace_back(new char[kBlock]);
        std::memset(blocks.back().get(), fill, kBlock);
    }
    return blocks;
}

} // namespace

TEST(KzHeapSetup, AllocationsAfterThePrefaultTakeNoPageFaults)
{
    if (!kernelPopulates())
        GTEST_SKIP() << "the kernel has no MADV_POPULATE_WRITE";
    kzTuneHeap();
    constexpr std::size_t kMapped = 16u << 20;
    constexpr std::size_t kWritten = 8u << 20;
    finish(kzPrefaultHeap(kMapped));
    const long before = threadFaults();
    // Half of what was mapped: 2,098 blocks, for which at most 203 faults are allowed.
    const auto blocks = writeBlocks(kWritten, 'a');
    const long faults = threadFaults() - before;
    // Without the prefault every page written is a fault (some 2,000).
    EXPECT_LT(faults, long(kWritten / 4096 / 10)) << faults << " faults";
}

TEST(KzHeapSetup, WhatTheProgramWritesWhileThePagesAreMappedStays)
{
    kzTuneHeap();
    std::jthread mapping = kzPrefaultHeap(64u << 20);
    // No join before this: the writes are meant to run while pages are still being mapped.
    const auto blocks = writeBlocks(32u << 20, 'z');
    finish(std::move(mapping));
    for (const auto &block : blocks) {
        ASSERT_EQ(block[0], 'z');
        ASSERT_EQ(block[kBlock - 1], 'z');
    }
}
