#include "common/packet/KzPagePool.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// The pool keeps a burst's pages for a while and then only its lasting
// bound: a pool that gave back too soon would make every list read again
// fault on its pages, one that kept them would hold a large list's memory
// for good after it closed.

namespace page_pool {

constexpr qsizetype kMb = 1024 * 1024;

// Small bounds and a short idle time, so that a test sees the burst go.
KzPagePool::Limits limits(std::chrono::milliseconds idle)
{
    return {4 * kMb, 16 * kMb, idle, 1024};
}

// A mapping of one megabyte, written whole with `fill`.
KzPages writtenPages(char fill)
{
    void *p = mmap(nullptr, size_t(kMb), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return {};
    std::memset(p, fill, size_t(kMb));
    return {static_cast<char *>(p), kMb, kMb};
}

// Whether the pages are still mapped (not given back to the system).
bool isMapped(const KzPages &pages)
{
    unsigned char resident[1];
    return mincore(pages.data, size_t(sysconf(_SC_PAGESIZE)), resident) == 0 || errno != ENOMEM;
}

// Waits, up to a generous bound for a loaded machine, until the pool's
// thread has ended.
bool threadEnds(const KzPagePool &pool)
{
    QElapsedTimer waited;
    waited.start();
    while (pool.isGivingBack() && waited.elapsed() < 20000)
        QThread::msleep(20);
    return !pool.isGivingBack();
}

// A quiet server gives every kept page back at once, the burst's thread
// included, and says how much memory that was: only the bytes written count.
TEST(KzPagePool, GivingBackAllLeavesNothingAndEndsTheThread)
{
    KzPagePool pool(limits(std::chrono::minutes(5)));
    std::vector<KzPages> given;
    for (int i = 0; i < 6; ++i) {
        given.push_back(writtenPages(char('a' + i)));
        ASSERT_NE(given.back().data, nullptr);
    }
    given.back().populated = kMb / 2; // written only in part
    for (const KzPages &pages : given)
        pool.give(pages);
    ASSERT_TRUE(pool.isGivingBack());
    EXPECT_EQ(pool.writtenBytes(), 5 * kMb + kMb / 2);

    EXPECT_EQ(pool.giveBackAll(), 5 * kMb + kMb / 2);
    EXPECT_EQ(pool.keptBytes(), 0);
    EXPECT_EQ(pool.writtenBytes(), 0);
    for (const KzPages &pages : given)
        EXPECT_FALSE(isMapped(pages));
    EXPECT_TRUE(threadEnds(pool)); // not left waiting five minutes
    EXPECT_EQ(pool.takeFitting(kMb).data, nullptr);
}

TEST(KzPagePool, WhatLiesAboveTheLastingBoundGoesBackOnceIdle)
{
    KzPagePool pool(limits(std::chrono::seconds(1)));
    // Written first, then given one after the other within the idle time.
    std::vector<KzPages> given;
    for (int i = 0; i < 12; ++i) {
        given.push_back(writtenPages(char('a' + i)));
        ASSERT_NE(given.back().data, nullptr);
    }
    for (const KzPages &pages : given)
        pool.give(pages);
    EXPECT_EQ(pool.keptBytes(), 12 * kMb); // the burst is kept for now
    EXPECT_TRUE(pool.isGivingBack());

    ASSERT_TRUE(threadEnds(pool));
    EXPECT_EQ(pool.keptBytes(), 4 * kMb);
    // The longest kept went back; the last four stay, as they were written.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(isMapped(given[size_t(i)])) << i;
    for (int i = 8; i < 12; ++i) {
        const KzPages taken = pool.takeFitting(kMb);
        ASSERT_NE(taken.data, nullptr);
        EXPECT_GE(taken.data[kMb - 1], 'a' + 8);
        EXPECT_EQ(taken.populated, kMb);
        munmap(taken.data, size_t(taken.capacity));
    }
}

// Pages taken again within the idle time are not given back under the
// reader, and the thread ends as soon as what is kept fits the lasting bound.
TEST(KzPagePool, PagesTakenAgainWithinTheIdleTimeStay)
{
    KzPagePool pool(limits(std::chrono::seconds(2)));
    std::vector<KzPages> given;
    for (int i = 0; i < 12; ++i)
        given.push_back(writtenPages(char(i)));
    for (const KzPages &pages : given)
        pool.give(pages);
    std::vector<KzPages> taken;
    for (int i = 0; i < 8; ++i)
        taken.push_back(pool.takeFitting(kMb));
    ASSERT_TRUE(threadEnds(pool));
    EXPECT_EQ(pool.keptBytes(), 4 * kMb);
    for (const KzPages &pages : given)
        EXPECT_TRUE(isMapped(pages));
    for (const KzPages &pages : taken)
        munmap(pages.data, size_t(pages.capacity));
}

// No thread while the lasting bound holds everything kept; pages never
// written, or beyond the burst bound, go back at once; after the pool stops
// (at exit) it keeps no more than the lasting bound and starts no thread.
TEST(KzPagePool, KeepsWithinItsBounds)
{
    KzPagePool pool(limits(std::chrono::hours(1)));
    std::vector<KzPages> given;
    for (int i = 0; i < 4; ++i) {
        given.push_back(writtenPages(1));
        pool.give(given.back());
    }
    EXPECT_EQ(pool.keptBytes(), 4 * kMb);
    EXPECT_FALSE(pool.isGivingBack());

    KzPages unwritten = writtenPages(1);
    unwritten.populated = 0;
    pool.give(unwritten);
    EXPECT_FALSE(isMapped(unwritten));
    EXPECT_EQ(pool.keptBytes(), 4 * kMb);

    for (int i = 0; i < 12; ++i)
        pool.give(writtenPages(2));
    EXPECT_EQ(pool.keptBytes(), 16 * kMb);
    EXPECT_TRUE(pool.isGivingBack());
    const KzPages beyond = writtenPages(3);
    pool.give(beyond);
    EXPECT_FALSE(isMapped(beyond));

    // Ends the thread while it waits its hour.
    pool.stopGivingBack();
    EXPECT_FALSE(pool.isGivingBack());
    for (int i = 0; i < 12; ++i) {
        const KzPages taken = pool.takeFitting(kMb);
        munmap(taken.data, size_t(taken.capacity));
    }
    ASSERT_EQ(pool.keptBytes(), 4 * kMb);
    const KzPages afterStop = writtenPages(4);
    pool.give(afterStop);
    EXPECT_FALSE(isMapped(afterStop));
    EXPECT_FALSE(pool.isGivingBack());
}

// A pool that goes while its thread waits ends the thread and gives back
// every page it kept.
TEST(KzPagePool, GoingEndsTheThreadAndGivesEverythingBack)
{
    std::vector<KzPages> given;
    {
        KzPagePool pool(limits(std::chrono::hours(1)));
        for (int i = 0; i < 12; ++i) {
            given.push_back(writtenPages(5));
            pool.give(given.back());
        }
        ASSERT_TRUE(pool.isGivingBack());
    }
    for (const KzPages &pages : given)
        EXPECT_FALSE(isMapped(pages));
}

} // namespace page_pool
