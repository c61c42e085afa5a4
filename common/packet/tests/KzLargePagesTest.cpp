#include "common/packet/KzLargePages.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#include <sys/resource.h>

// The advice must cover exactly the whole huge pages inside the range it is
// given: a page outside belongs to whatever lies next to the packet, and an
// advice that misses the range (a slip in the rounding) silently costs every
// large packet its huge pages.

// A namespace of its own: the test files are built together.
namespace large_pages {

constexpr std::uintptr_t kHuge = std::uintptr_t(2) * 1024 * 1024;
constexpr qsizetype kMb = 1024 * 1024;

struct Range
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    friend bool operator==(const Range &, const Range &) = default;
};

// The mappings within [from, to) that carry the huge-page advice ("hg").
QList<Range> advisedWithin(std::uintptr_t from, std::uintptr_t to)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return {};
    QList<Range> advised;
    Range current;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        // A mapping's first line begins with its addresses, the rest with
        // a name and a colon.
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.left(space).endsWith(':')) {
            current = {line.left(dash).toULongLong(nullptr, 16),
                       line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16)};
        } else if (line.startsWith("VmFlags:") && line.split(' ').contains("hg") && current.start >= from
                   && current.end <= to) {
            advised.append(current);
        }
    }
    return advised;
}

// A buffer grows by moving its pages (mremap), which only works on a mapping
// that is still one: advice on a part of it would have split it, and its
// next growth failed as if memory had run out. The first test of the
// program, so that no pages are kept for reuse yet and the buffer's own pages
// grow: in place, where they need not start on a huge page's boundary.
TEST(KzLargePages, AnAdvisedBufferGrowsAgain)
{
    KzRawBuffer buffer;
    buffer.reserve(kMb);
    std::memset(buffer.grow(kMb), 7, size_t(kMb));
    for (const qsizetype more : {4 * kMb - 4096, 4 * kMb, 10 * kMb, 130 * kMb + 4096}) {
        SCOPED_TRACE(more);
        ASSERT_NO_THROW(buffer.reserve(more));
        const qsizetype before = buffer.size();
        char *added = buffer.grow(kMb);
        std::memset(added, 8, size_t(kMb));
        EXPECT_EQ(*buffer.at(0), 7);
        EXPECT_EQ(*buffer.at(kMb - 1), 7);
        EXPECT_EQ(*buffer.at(before), 8);
    }
}

TEST(KzLargePages, OnlyTheWholeHugePagesInsideALargeRangeAreAdvised)
{
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "the kernel has no huge pages for anonymous memory";
    struct Case
    {
        const char *name;
        qsizetype offset; // of the range in a mapping aligned to a huge page
        qsizetype bytes;
        bool advised;
    };
    const Case cases[] = {
        {"unaligned both ends", 12345, 40 * kMb + 777, true},
        {"aligned both ends", 0, 36 * kMb, true},
        {"the smallest range advised", 4096, 32 * kMb, true},
        {"just below it", 4096, 32 * kMb - 1, false},
        {"a small packet", 100, 6 * kMb, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t mapped = size_t(48 * kMb) + kHuge;
        void *map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        const std::uintptr_t base = (std::uintptr_t(map) + kHuge - 1) & ~(kHuge - 1);
        char *data = reinterpret_cast<char *>(base + std::uintptr_t(c.offset));
        kzAskForLargePages(data, c.bytes);
        const QList<Range> advised = advisedWithin(std::uintptr_t(map), std::uintptr_t(map) + mapped);
        if (c.advised) {
            const std::uintptr_t start = (std::uintptr_t(data) + kHuge - 1) & ~(kHuge - 1);
            const std::uintptr_t end = (std::uintptr_t(data) + std::uintptr_t(c.bytes)) & ~(kHuge - 1);
            EXPECT_EQ(advised, QList<Range>({{start, end}}));
        } else {
            EXPECT_TRUE(advised.isEmpty());
        }
        munmap(map, mapped);
    }
}

// A packet of some 40 MB is written into a buffer the kernel was asked to
// back with huge pages.
TEST(KzLargePages, ALargePacketIsWrittenIntoAdvisedPages)
{
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "the kernel has no huge pages for anonymous memory";
    KzDataPacket packet;
    packet.fields = {{QStringLiteral("B"), KzFieldType::Blob, 0, false, false}};
    for (int r = 0; r < 40; ++r)
        packet.rows.append({QByteArray(kMb, char(r))});
    const QByteArray bytes = kzEncodePacket(packet);
    ASSERT_GT(bytes.size(), 40 * kMb);
    const std::uintptr_t from = std::uintptr_t(bytes.constData());
    EXPECT_FALSE(advisedWithin(from, from + std::uintptr_t(bytes.size())).isEmpty());
}

} // namespace large_pages

namespace large_pages {

// A column's buffer has pages of its own from 256 KB on; from two huge pages
// on, they are whole huge pages on a huge page's boundary and advised, so a
// large list's columns are backed by huge pages as they are first written.
// (Whether a smaller one is advised depends on the kept pages it is given.)
TEST(KzLargePages, LargeColumnBuffersAreWholeAdvisedHugePages)
{
    if (!QFileInfo::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled")))
        GTEST_SKIP() << "the kernel has no huge pages for anonymous memory";
    struct Case
    {
        const char *name;
        qsizetype reserved; // 0: grown a run at a time (a chain of pieces)
        qsizetype written;
    };
    const Case cases[] = {
        {"two huge pages", 4 * kMb, 4 * kMb},
        {"an odd size", 9 * kMb + 123, 9 * kMb + 123},
        {"a chain grown to 24 MB", 0, 24 * kMb},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzRawBuffer buffer;
        if (c.reserved > 0) {
            buffer.reserve(c.reserved);
            std::memset(buffer.grow(c.written), 1, size_t(c.written));
        } else {
            for (qsizetype n = 0; n < c.written; n += 4096)
                std::memset(buffer.grow(4096), 1, 4096);
        }
        // The mapping of the last byte written (a chain's last piece is
        // its largest).
        const std::uintptr_t last = std::uintptr_t(buffer.at(buffer.size() - 1)) & ~std::uintptr_t(4095);
        bool inAdvised = false;
        for (const Range &r : advisedWithin(0, std::numeric_limits<std::uintptr_t>::max()))
            inAdvised = inAdvised || (r.start <= last && last < r.end);
        EXPECT_TRUE(inAdvised);
    }
}

} // namespace large_pages

namespace large_pages {

// The process's minor faults so far: pages the kernel had to hand out fresh.
qint64 minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_minflt);
}

} // namespace large_pages

namespace large_pages {

// A list read again (a refreshed window, a server answering the same query)
// takes the pages the last one gave back: its columns, large and small, fault
// on almost none of them. A column that gave back part of a huge page, or
// asked for more room than the last one kept, would fault on every page of
// it again: on a virtual machine tens of microseconds each.
TEST(KzLargePages, AListReadAgainTakesThePagesTheLastOneGaveBack)
{
    constexpr int kRows = 100000;
    KzDataPacket packet;
    packet.fields = {{QStringLiteral("Id"), KzFieldType::String, 40, true, false},
                     {QStringLiteral("Name"), KzFieldType::String, 50, false, false},
                     {QStringLiteral("N"), KzFieldType::Integer, 0, false, false},
                     {QStringLiteral("Amount"), KzFieldType::Currency, 0, false, false},
                     {QStringLiteral("Ok"), KzFieldType::Boolean, 0, false, false},
                     {QStringLiteral("Memo"), KzFieldType::Memo, 0, false, false}};
    for (int r = 0; r < kRows; ++r)
        packet.rows.append({QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(r, 12, 10, QChar(u'0')),
                            r % 11 == 0 ? QVariant() : QVariant(QStringLiteral("上海市浦东新区客户%1号").arg(r)), r,
                            QVariant::fromValue(KzMoney::fromUnits(qint64(r) * 12345)), r % 3 == 0,
                            QStringLiteral("Memo text for customer %1, with some words in it.").arg(r)});
    const QByteArray bytes = kzEncodePacket(packet);
    packet = KzDataPacket();
    kzDecodeDataPacket(bytes); // the first read: fresh pages, given back when it goes
    qint64 faults = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 3; ++i) { // the least of a few: nothing else runs in between
        const qint64 before = minorFaults();
        const KzDataPacket again = kzDecodeDataPacket(bytes);
        faults = std::min(faults, minorFaults() - before);
        ASSERT_EQ(again.rows.size(), kRows);
    }
    const qint64 pages = bytes.size() / 4096;
    EXPECT_LT(faults, pages / 50) << "of " << pages << " pages";
}

} // namespace large_pages

namespace large_pages {

// A customer list of 100,000 rows and 40 columns read again while the last
// read is still shown: the pages both take at once, and the room the columns
// pass through on the way, are more than the pool keeps for good. Kept for a
// while, they serve the next read; given back at once, the next read faults
// on tens of megabytes of fresh pages.
TEST(KzLargePages, ALargeListReadAgainWhileTheLastIsShownFindsItsPages)
{
    constexpr int kRows = 100000;
    const KzFieldType types[8] = {KzFieldType::String,   KzFieldType::String,   KzFieldType::Integer,
                                  KzFieldType::Currency, KzFieldType::DateTime, KzFieldType::Boolean,
                                  KzFieldType::String,   KzFieldType::Memo};
    KzDataPacket packet;
    for (int f = 0; f < 40; ++f)
        packet.fields.append({QStringLiteral("F%1").arg(f), types[f % 8], 50, f == 0, false});
    const QDateTime base = kzWallClock(QDate(2020, 1, 1), QTime(8, 0));
    for (int r = 0; r < kRows; ++r) {
        KzRow row;
        for (int f = 0; f < 40; ++f) {
            switch (types[f % 8]) {
            case KzFieldType::String: row.append(QStringLiteral("上海市浦东新区客户%1号").arg(r * 7 + f)); break;
            case KzFieldType::Integer: row.append(r * 13 + f); break;
            case KzFieldType::Currency: row.append(QVariant::fromValue(KzMoney::fromUnits(qint64(r) * 12345))); break;
            case KzFieldType::DateTime: row.append(base.addSecs(qint64(r) * 3600 + f)); break;
            case KzFieldType::Boolean: row.append((r + f) % 3 == 0); break;
            default: row.append(QStringLiteral("Memo text for customer %1, with some words in it.").arg(r)); break;
            }
        }
        packet.rows.append(row);
    }
    const QByteArray bytes = kzEncodePacket(packet);
    packet = KzDataPacket();
    KzDataPacket shown = kzDecodeDataPacket(bytes);
    qint64 faults = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 4; ++i) { // the least of a few: nothing else runs in between
        const qint64 before = minorFaults();
        KzDataPacket next = kzDecodeDataPacket(bytes);
        faults = std::min(faults, minorFaults() - before);
        ASSERT_EQ(next.rows.size(), kRows);
        shown = std::move(next); // the last read's pages go back to the pool
    }
    // Counted in huge pages, as the columns are mostly backed by them: a
    // fault is then 2 MB of fresh memory.
    const qint64 hugePages = bytes.size() / (2 * kMb);
    EXPECT_LT(faults, hugePages / 8) << "of " << hugePages << " huge pages";
}

} // namespace large_pages
