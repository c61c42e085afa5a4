#include "common/packet/KzRowTable.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "common/packet/KzLargePages.h"
#include "common/packet/KzPagePool.h"
#include "common/packet/PacketFormat.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

namespace {

int widthOf(KzCellKind kind)
{
    switch (kind) {
    case KzCellKind::None: return 0;
    case KzCellKind::Bool: return 1;
    case KzCellKind::Text:
    case KzCellKind::Bytes: return 2; // texts and bytes: the cell's end within its block
    case KzCellKind::Int32: return 4;
    case KzCellKind::Int64:
    case KzCellKind::Double:
    case KzCellKind::Money:
    case KzCellKind::WallClock: return 8;
    }
    return 0;
}

// The compact kind a value is held in; None for a value kept as it came.
KzCellKind canonicalKindOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return KzCellKind::Text;
    case QMetaType::QByteArray: return KzCellKind::Bytes;
    case QMetaType::Int: return KzCellKind::Int32;
    case QMetaType::LongLong: return KzCellKind::Int64;
    case QMetaType::Bool: return KzCellKind::Bool;
    case QMetaType::Double: return KzCellKind::Double;
    case QMetaType::QDateTime: return KzCellKind::WallClock;
    default: return value.typeId() == qMetaTypeId<KzMoney>() ? KzCellKind::Money : KzCellKind::None;
    }
}

// A wall-clock value (Qt::UTC) within the packet's date range, as
// milliseconds since 1899-12-30 00:00; false for anything else, which is then
// kept as it came.
bool wallClockMs(const QDateTime &dt, qint64 *ms)
{
    if (!dt.isValid() || dt.timeSpec() != Qt::UTC)
        return false;
    const qint64 days = KzPacketFormat::kOleEpoch.daysTo(dt.date());
    if (days < KzPacketFormat::MinDateMs / KzPacketFormat::MsPerDay
        || days > KzPacketFormat::MaxDateMs / KzPacketFormat::MsPerDay)
        return false;
    *ms = days * KzPacketFormat::MsPerDay + dt.time().msecsSinceStartOfDay();
    return true;
}

QDateTime wallClockOf(qint64 ms)
{
    qint64 days = ms / KzPacketFormat::MsPerDay;
    qint64 rest = ms % KzPacketFormat::MsPerDay;
    if (rest < 0) {
        rest += KzPacketFormat::MsPerDay;
        --days;
    }
    return kzWallClock(KzPacketFormat::kOleEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

QString textOf(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return QStringLiteral(""); // an empty text, never null
    // A leading U+FEFF is part of the text, not a byte-order mark to drop.
    if (utf8.size() >= 3 && uchar(utf8[0]) == 0xEF && uchar(utf8[1]) == 0xBB && uchar(utf8[2]) == 0xBF) {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(utf8);
    }
    return QString::fromUtf8(utf8);
}

} // namespace

KzCellKind kzCellKindOf(KzFieldType type)
{
    switch (type) {
    case KzFieldType::String:
    case KzFieldType::Memo: return KzCellKind::Text;
    case KzFieldType::Smallint:
    case KzFieldType::Integer: return KzCellKind::Int32;
    case KzFieldType::Largeint: return KzCellKind::Int64;
    case KzFieldType::Boolean: return KzCellKind::Bool;
    case KzFieldType::Float: return KzCellKind::Double;
    case KzFieldType::Currency: return KzCellKind::Money;
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: return KzCellKind::WallClock;
    case KzFieldType::Blob: return KzCellKind::Bytes;
    case KzFieldType::Unknown: break;
    }
    return KzCellKind::None;
}

// ------------------------------------------------------------------ buffer

KzRawBuffer::KzRawBuffer(const KzRawBuffer &other)
{
    *this = other;
}

KzRawBuffer &KzRawBuffer::operator=(const KzRawBuffer &other)
{
    if (this == &other)
        return *this;
    clear();
    if (other.m_size == 0)
        return *this;
    if (other.m_segments.empty()) {
        reserve(other.m_size);
        std::memcpy(m_data, other.m_data, size_t(other.m_size));
        m_size = other.m_size;
        noteReadyRoom();
        return *this;
    }
    // The same pieces, so that every offset reads the same bytes.
    for (const Piece &piece : other.m_pieces) {
        if (piece.start >= other.m_size)
            break;
        addPiece(piece.extent);
        m_pieces.back().skipped = piece.skipped; // the same runs: the same rests left unused
        std::memcpy(m_pieces.back().data, piece.data, size_t(std::min(piece.extent, other.m_size - piece.start)));
    }
    m_data = m_pieces.front().data;
    m_size = other.m_size;
    m_current = pieceOf(m_size);
    noteReadyRoom();
    return *this;
}

KzRawBuffer::KzRawBuffer(KzRawBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_populated(std::exchange(other.m_populated, 0)),
      m_segments(std::move(other.m_segments)), m_pieces(std::move(other.m_pieces)),
      m_current(std::exchange(other.m_current, 0)), m_readyBase(std::exchange(other.m_readyBase, nullptr)),
      m_readyEnd(std::exchange(other.m_readyEnd, 0))
{
    other.m_segments.clear();
    other.m_pieces.clear();
}

KzRawBuffer &KzRawBuffer::operator=(KzRawBuffer &&other) noexcept
{
    if (this != &other) {
        clear();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_populated = std::exchange(other.m_populated, 0);
        m_segments = std::move(other.m_segments);
        m_pieces = std::move(other.m_pieces);
        m_current = std::exchange(other.m_current, 0);
        m_readyBase = std::exchange(other.m_readyBase, nullptr);
        m_readyEnd = std::exchange(other.m_readyEnd, 0);
        other.m_segments.clear();
        other.m_pieces.clear();
    }
    return *this;
}

KzRawBuffer::~KzRawBuffer()
{
    clear();
}

// Small buffers live on the heap. A large one has pages of its own, which
// grow by remapping (no copy, and no freed copy left behind in the heap),
// and whose room not yet written costs no memory. Its pages, once it lets go
// of them, are kept for the next large buffer (KzPagePool); a growing buffer
// moves into kept pages that fit rather than remapping onto fresh ones.
namespace {
// From 128 KB: the end offsets of a text column of 100,000 rows (200 KB)
// and the texts a column holds once before it weighs whether that pays are
// read again with every list too. (The C library hands such blocks back to
// the system when they are freed, so from the heap they came fresh.)
constexpr qsizetype kMappedFrom = 128 * 1024;
const qsizetype kPage = qsizetype(sysconf(_SC_PAGESIZE));
qsizetype pageRounded(qsizetype bytes)
{
    return (bytes + kPage - 1) / kPage * kPage;
}
qsizetype segmentRounded(qsizetype bytes)
{
    return (bytes + KzRawBuffer::kSegmentMask) & ~KzRawBuffer::kSegmentMask;
}
static_assert(KzRawBuffer::kSegment <= kMappedFrom && kMappedFrom % KzRawBuffer::kSegment == 0,
              "mapped blocks are whole segments");
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23; // Linux 5.14; older kernels refuse it, which changes nothing
#endif

// From two huge pages on, a mapping is whole huge pages (the kernel then
// places it on a huge page's boundary) and asks to be backed by them: a
// large list's columns are written once into fresh memory, and on a virtual
// machine a fault on each 4 KB page costs tens of microseconds, some 100
// times what one huge page costs. Only what is written is backed, so the
// rounding costs at most the part of one huge page past the end.
constexpr qsizetype kLargePage = qsizetype(2) * 1024 * 1024;
constexpr qsizetype kHugeFrom = kLargePage;
qsizetype mappedRounded(qsizetype bytes)
{
    return bytes >= kHugeFrom ? (bytes + kLargePage - 1) & ~(kLargePage - 1) : pageRounded(bytes);
}

// The room a buffer of huge pages keeps when it gives back what it does not
// use: whole huge pages. Giving back part of one breaks it into small pages
// for good, and the buffer that takes these pages next (a list read again)
// would fault on each of them; whole ones it takes as they are, and the
// sizes a list's columns ask for again find them fitting.
qsizetype largeRoomKept(qsizetype used)
{
    return (used + kLargePage - 1) & ~(kLargePage - 1);
}

KzPages mapPages(qsizetype capacity)
{
    void *p = mmap(nullptr, size_t(capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    if (capacity >= kHugeFrom)
        kzAskForLargePagesOfMapping(static_cast<char *>(p), capacity);
    return KzPages{static_cast<char *>(p), capacity, 0};
}
} // namespace

qsizetype kzKeptPageBytes()
{
    return KzPagePool::instance().writtenBytes();
}

qsizetype kzGiveBackKeptPages()
{
    return KzPagePool::instance().giveBackAll();
}

void KzRawBuffer::reserve(qsizetype bytes)
{
    reserveRoom(bytes);
    noteReadyRoom();
}

void KzRawBuffer::reserveRoom(qsizetype bytes)
{
    if (bytes <= m_capacity)
        return;
    if (!m_segments.empty()) {
        addPiece(segmentRounded(bytes - m_capacity));
        return;
    }
    if (bytes < kMappedFrom) {
        void *p = std::realloc(m_data, size_t(bytes));
        if (!p)
            throw std::bad_alloc();
        m_data = static_cast<char *>(p);
        m_capacity = bytes;
        return;
    }
    const qsizetype capacity = mappedRounded(bytes);
    KzPagePool &pool = KzPagePool::instance();
    KzPages pages = pool.takeFitting(capacity);
    const bool mapped = m_capacity >= kMappedFrom;
    // Pages already made ready in small pieces keep the huge pages they
    // would grow into from forming (a huge page is only ever made whole): a
    // buffer that comes to huge pages starts on fresh ones instead of
    // growing smaller ones.
    const bool becomesHuge = capacity >= kHugeFrom;
    if (!pages.data && mapped && (!becomesHuge || m_capacity >= kHugeFrom)) {
        // Nothing kept fits: the buffer's own pages grow in place.
        void *p = mremap(m_data, size_t(m_capacity), size_t(capacity), MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        m_data = static_cast<char *>(p);
        m_capacity = capacity;
        return;
    }
    if (!pages.data && !becomesHuge)
        pages = pool.takeLargest();
    if (pages.data && pages.capacity < capacity) {
        void *p = mremap(pages.data, size_t(pages.capacity), size_t(capacity), MREMAP_MAYMOVE);
        if (p == MAP_FAILED) {
            pool.give(pages);
            throw std::bad_alloc();
        }
        pages.data = static_cast<char *>(p);
        pages.capacity = capacity;
    }
    if (!pages.data)
        pages = mapPages(capacity);
    if (m_size > 0)
        std::memcpy(pages.data, m_data, size_t(m_size));
    if (mapped)
        pool.give(KzPages{m_data, m_capacity, std::min(m_populated, m_capacity)});
    else
        std::free(m_data);
    m_data = pages.data;
    m_capacity = pages.capacity;
    m_populated = std::max(pages.populated, m_size);
}

// The room grow() counts bytes into: the rest of the block, or of the piece
// being written, as far as it is made ready (the heap's blocks and pieces
// are ready whole).
void KzRawBuffer::noteReadyRoom()
{
    if (!m_segments.empty()) {
        const Piece &piece = m_pieces[m_current];
        m_readyBase = piece.data - piece.start;
        m_readyEnd = piece.start + std::min(piece.extent, piece.populated);
    } else {
        m_readyBase = m_data;
        m_readyEnd = m_capacity >= kMappedFrom ? std::min(m_capacity, m_populated) : m_capacity;
    }
    m_readyEnd = std::max(m_readyEnd, m_size);
}

char *KzRawBuffer::growFurther(qsizetype n)
{
    if (!m_segments.empty()) {
        char *at = growChained(n);
        noteReadyRoom();
        return at;
    }
    if (m_size + n > m_capacity) {
        if (m_size + n <= kSegment)
            reserve(std::min(std::max<qsizetype>({m_size + n, m_capacity * 2, 64}), kSegment));
        else if (m_size == 0)
            reserve(n); // one run into an empty buffer: its room exactly
        else {
            chain();
            char *at = growChained(n);
            noteReadyRoom();
            return at;
        }
    }
    char *at = m_data + m_size;
    m_size += n;
    if (m_size > m_populated && m_capacity >= kMappedFrom)
        populate();
    noteReadyRoom();
    return at;
}

// The block becomes the first piece of a chain: whole segments of pages of
// its own (a small block moves there once, copying less than a segment).
void KzRawBuffer::chain()
{
    const qsizetype whole = segmentRounded(std::max(m_capacity, kSegment));
    if (whole != m_capacity)
        reserve(whole);
    Piece first;
    first.extent = m_capacity / kSegment * kSegment;
    first.data = m_data;
    first.mapped = m_capacity;
    first.populated = std::min(m_populated, m_capacity);
    first.fromHeap = m_capacity < kMappedFrom;
    if (first.fromHeap)
        first.populated = first.extent; // the heap's pages: no making ready
    m_pieces.assign(1, first);
    m_segments.clear();
    for (qsizetype s = 0; s < first.extent; s += kSegment)
        m_segments.push_back(m_data + s);
    m_capacity = first.extent;
    m_populated = 0;
    m_current = pieceOf(m_size);
}

// A piece of `extent` bytes (whole segments) after the last one.
void KzRawBuffer::addPiece(qsizetype extent)
{
    KzPages pages;
    const bool fromHeap = extent < kMappedFrom;
    if (fromHeap) {
        pages.data = static_cast<char *>(std::malloc(size_t(extent)));
        if (!pages.data)
            throw std::bad_alloc();
        pages.capacity = extent;
        pages.populated = extent; // the heap's pages: no making ready
    } else {
        pages = KzPagePool::instance().takeFitting(extent);
    }
    if (!pages.data)
        pages = mapPages(mappedRounded(extent));
    Piece piece;
    piece.start = m_capacity;
    piece.extent = extent;
    piece.data = pages.data;
    piece.mapped = pages.capacity;
    piece.populated = pages.populated;
    piece.fromHeap = fromHeap;
    m_segments.reserve(m_segments.size() + size_t(extent / kSegment));
    for (qsizetype s = 0; s < extent; s += kSegment)
        m_segments.push_back(pages.data + s);
    m_pieces.push_back(piece);
    m_capacity += extent;
}

// Pieces past `piece` hold nothing: they go back.
void KzRawBuffer::dropPiecesAfter(size_t piece)
{
    while (m_pieces.size() > piece + 1) {
        const Piece &last = m_pieces.back();
        release(last);
        m_capacity = last.start;
        m_segments.resize(size_t(last.start / kSegment));
        m_pieces.pop_back();
    }
}

qsizetype KzRawBuffer::bytesHeld() const
{
    qsizetype held = m_size;
    for (size_t p = 1; p <= m_current && p < m_pieces.size(); ++p)
        held -= m_pieces[p].skipped;
    return held;
}

void KzRawBuffer::release(const Piece &piece)
{
    if (piece.fromHeap)
        std::free(piece.data);
    else
        KzPagePool::instance().give(KzPages{piece.data, piece.mapped, std::min(piece.populated, piece.mapped)});
}

size_t KzRawBuffer::pieceOf(qsizetype offset) const
{
    if (offset <= 0 || m_pieces.size() < 2)
        return 0;
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), offset - 1,
                                        [](qsizetype o, const Piece &p) { return o < p.start; });
    return size_t(after - m_pieces.begin()) - 1;
}

bool KzRawBuffer::oneBlock(qsizetype from, qsizetype to, const char **base, qsizetype *end) const
{
    if (m_segments.empty()) {
        *base = m_data;
        *end = m_size;
        return true;
    }
    const Piece &piece = m_pieces[pieceOf(to)];
    if (from < piece.start)
        return false;
    *base = piece.data - piece.start;
    *end = std::min(piece.start + piece.extent, m_size);
    return true;
}

// A run straddling segments lies whole in the piece of its last byte: it
// starts where that piece does when the run before it ended in another.
qsizetype KzRawBuffer::runStart(qsizetype from, qsizetype to) const
{
    const Piece &piece = m_pieces[pieceOf(to)];
    return piece.start > from ? piece.start : from;
}

char *KzRawBuffer::growChained(qsizetype n)
{
    Piece *piece = &m_pieces[m_current];
    qsizetype at = m_size;
    if (at + n > piece->start + piece->extent) {
        // The rest of this piece is too small: the run starts the next one,
        // made at least as large as all before it (so a chain has few).
        if (m_current + 1 >= m_pieces.size() || m_pieces[m_current + 1].extent < n) {
            dropPiecesAfter(m_current);
            addPiece(std::max(segmentRounded(n), m_capacity));
        }
        piece = &m_pieces[++m_current];
        piece->skipped = piece->start - at;
        at = piece->start;
    }
    m_size = at + n;
    const qsizetype used = m_size - piece->start;
    if (used > piece->populated) {
        // As populate(), within the piece.
        const qsizetype stretch = std::clamp<qsizetype>(m_size / 16, 16 * 1024, 1024 * 1024);
        const qsizetype from = piece->populated / kPage * kPage;
        const qsizetype to = std::min(pageRounded(used + stretch), piece->extent);
        if (to > from)
            madvise(piece->data + from, size_t(to - from), kPopulateWrite);
        piece->populated = to;
    }
    return piece->data + (at - piece->start);
}

// Fresh pages are made ready a stretch at a time, in one call, rather than
// by a fault on each page as it is first written (a fault costs much more on
// a virtual machine). The stretch grows with the buffer, a sixteenth of it,
// so that what is made ready and left unused at the end (a list has a
// hundred and more buffers) stays small beside what is written.
void KzRawBuffer::populate()
{
    const qsizetype stretch = std::clamp<qsizetype>(m_size / 16, 16 * 1024, 1024 * 1024);
    const qsizetype from = std::max(m_populated, qsizetype(0)) / kPage * kPage;
    const qsizetype to = std::min(pageRounded(m_size + stretch), m_capacity);
    if (to > from)
        madvise(m_data + from, size_t(to - from), kPopulateWrite); // only a hint: faults do the same
    m_populated = to;
}

void KzRawBuffer::resize(qsizetype bytes)
{
    // Dense: the new bytes follow the old ones at the next offsets, a
    // piece's rest filled before the next piece is begun.
    while (m_size < bytes) {
        qsizetype step = bytes - m_size;
        if (m_segments.empty() && m_size > 0 && m_size + step > std::max(m_capacity, kSegment))
            chain();
        if (!m_segments.empty()) {
            const Piece &piece = m_pieces[m_current];
            const qsizetype room = piece.start + piece.extent - m_size;
            if (room > 0)
                step = std::min(step, room);
        }
        std::memset(grow(step), 0, size_t(step));
    }
    if (bytes < m_size) {
        m_size = bytes;
        m_current = pieceOf(bytes);
    }
    noteReadyRoom();
}

void KzRawBuffer::shrink()
{
    shrinkRoom();
    noteReadyRoom();
}

void KzRawBuffer::shrinkRoom()
{
    if (m_size == 0) {
        clear();
        return;
    }
    if (!m_segments.empty()) {
        dropPiecesAfter(m_current);
        Piece &piece = m_pieces[m_current];
        const qsizetype used = m_size - piece.start;
        if (piece.fromHeap) {
            // Whole segments past the used ones go back to the heap (a
            // block that shrinks stays where it is; its segments are
            // pointed at again all the same).
            const qsizetype keep = segmentRounded(used);
            if (keep < piece.extent) {
                if (void *p = std::realloc(piece.data, size_t(keep))) {
                    piece.data = static_cast<char *>(p);
                    piece.extent = piece.mapped = piece.populated = keep;
                    m_capacity = piece.start + keep;
                    m_segments.resize(size_t(m_capacity / kSegment));
                    for (qsizetype s = 0; s < keep; s += kSegment)
                        m_segments[size_t((piece.start + s) / kSegment)] = piece.data + s;
                    if (m_current == 0)
                        m_data = piece.data;
                }
            }
            return;
        }
        // Whole segments past the used ones go back; the pages of the last
        // one made ready and not used are given up too. Pages of huge
        // pages go back only as whole huge pages (see largeRoomKept()).
        const bool huge = piece.mapped >= kHugeFrom;
        const qsizetype keep =
            huge ? std::min(largeRoomKept(used), piece.mapped) : std::max(segmentRounded(used), kSegment);
        if (keep < piece.mapped && munmap(piece.data + keep, size_t(piece.mapped - keep)) == 0) {
            piece.mapped = keep;
            piece.populated = std::min(piece.populated, keep);
            if (keep < piece.extent) {
                piece.extent = keep;
                m_capacity = piece.start + keep;
                m_segments.resize(size_t(m_capacity / kSegment));
            }
        }
        const qsizetype usedPages = pageRounded(used);
        if (!huge && piece.populated > usedPages) {
            madvise(piece.data + usedPages, size_t(std::min(piece.populated, piece.mapped) - usedPages), MADV_DONTNEED);
            piece.populated = usedPages;
        }
        return;
    }
    if (m_size == m_capacity)
        return;
    if (m_capacity >= kMappedFrom) {
        // The unused pages go back; the buffer stays mapped.
        const qsizetype keep = m_capacity >= kHugeFrom ? std::min(largeRoomKept(m_size), m_capacity)
                                                       : std::max(pageRounded(m_size), kMappedFrom);
        if (keep < m_capacity && munmap(m_data + keep, size_t(m_capacity - keep)) == 0) {
            m_capacity = keep;
            m_populated = std::min(m_populated, keep);
        }
        return;
    }
    if (void *p = std::realloc(m_data, size_t(m_size))) {
        m_data = static_cast<char *>(p);
        m_capacity = m_size;
    }
}

void KzRawBuffer::clear()
{
    if (!m_segments.empty()) {
        for (const Piece &piece : m_pieces)
            release(piece);
        m_segments.clear();
        m_pieces.clear();
        m_current = 0;
    } else if (m_capacity >= kMappedFrom) {
        KzPagePool::instance().give(KzPages{m_data, m_capacity, std::min(m_populated, m_capacity)});
    } else {
        std::free(m_data);
    }
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_populated = 0;
    m_readyBase = nullptr;
    m_readyEnd = 0;
}

// ------------------------------------------------------------------ column

int KzRowColumn::width() const
{
    if ((kind == KzCellKind::Text || kind == KzCellKind::Bytes) && (wideEnds || sharing))
        return 4;
    return widthOf(kind);
}

QByteArrayView KzRowColumn::entryBytes(quint32 entry) const
{
    quint32 start = 0, end = 0;
    if (entry > 0)
        std::memcpy(&start, entryEnds.at(qsizetype(entry - 1) * 4), 4);
    std::memcpy(&end, entryEnds.at(qsizetype(entry) * 4), 4);
    return heap.span(start, end);
}

QByteArrayView KzRowColumn::bytesAt(qsizetype row) const
{
    if (sharing)
        return entryBytes(fixedAt<quint32>(row));
    return heap.span(row == 0 ? 0 : endAt(row - 1), endAt(row));
}

QVariant KzRowColumn::value(qsizetype row) const
{
    if (row < 0 || row >= count)
        return QVariant();
    if (const QVariant *v = oddValue(row))
        return *v;
    if (isNull(row))
        return QVariant();
    switch (kind) {
    case KzCellKind::None: return QVariant();
    case KzCellKind::Text: return textOf(bytesAt(row));
    case KzCellKind::Bytes: return bytesAt(row).toByteArray();
    case KzCellKind::Int32: return fixedAt<qint32>(row);
    case KzCellKind::Int64: return qint64(fixedAt<qint64>(row));
    case KzCellKind::Bool: return fixedAt<quint8>(row) != 0;
    case KzCellKind::Double: return fixedAt<double>(row);
    case KzCellKind::Money: return QVariant::fromValue(KzMoney::fromUnits(fixedAt<qint64>(row)));
    case KzCellKind::WallClock: return wallClockOf(fixedAt<qint64>(row));
    }
    return QVariant();
}

void KzRowColumn::adopt(KzCellKind k)
{
    if (sharing) {
        sharing = false;
        entryEnds.clear();
        std::vector<quint64>().swap(slots);
        heap.clear();
    }
    kind = k;
    fixed.clear();
    fixed.resize(count * widthOf(k)); // the cells so far are null: zeros, empty texts
    blockStarts.clear();
    blockStart = 0;
    wideEnds = false;
    if (k == KzCellKind::Text || k == KzCellKind::Bytes)
        blockStarts.resize((count + kEndBlock - 1) / kEndBlock * 4); // the heap is empty: all start at 0
}

void KzRowColumn::startBlock()
{
    blockStart = heap.size();
    const quint32 start = quint32(blockStart);
    std::memcpy(blockStarts.grow(4), &start, 4);
}

void KzRowColumn::endCellWhole(qsizetype end)
{
    if (!wideEnds)
        widenEnds();
    const quint32 whole = quint32(end);
    std::memcpy(fixed.grow(4), &whole, 4);
}

// A block's bytes reached 64 KB: every end offset becomes a whole one.
void KzRowColumn::widenEnds()
{
    KzRawBuffer whole;
    whole.reserve(std::max({count, expectedRows, qsizetype(1)}) * 4);
    for (qsizetype r = 0; r < count; ++r) {
        const quint32 end = quint32(endAt(r));
        std::memcpy(whole.grow(4), &end, 4);
    }
    fixed = std::move(whole);
    blockStarts.clear();
    wideEnds = true;
}

void KzRowColumn::setNullBit(qsizetype row)
{
    const qsizetype byte = row >> 3;
    if (byte >= nulls.size())
        nulls.resize(byte + 1);
    char *bits = nulls.at(byte);
    *bits = char(uchar(*bits) | (1u << (row & 7)));
}

void KzRowColumn::appendEmptySlot()
{
    if (sharing) {
        std::memset(fixed.grow(4), 0, 4); // entry 0, the empty text
    } else if (kind == KzCellKind::Text || kind == KzCellKind::Bytes) {
        beginCell();
        endCell(heap.size());
    } else if (const int w = widthOf(kind)) {
        std::memset(fixed.grow(w), 0, size_t(w));
    }
    ++count;
}

void KzRowColumn::appendNull()
{
    appendEmptySlot();
    setNullBit(count - 1);
}

void KzRowColumn::appendNulls(qsizetype n)
{
    if (n <= 0)
        return;
    const qsizetype first = count;
    if (!sharing && (kind == KzCellKind::Text || kind == KzCellKind::Bytes)) {
        for (qsizetype i = 0; i < n; ++i) {
            beginCell();
            endCell(heap.size());
            ++count;
        }
    } else {
        // Cells addressed by their offset: a long run grows the buffer
        // densely, as one empty slot after another would.
        if (const int w = sharing ? 4 : widthOf(kind)) {
            if (n <= 16) {
                for (qsizetype i = 0; i < n; ++i)
                    std::memset(fixed.grow(w), 0, size_t(w));
            } else {
                fixed.resize(fixed.size() + n * w);
            }
        }
        count += n;
    }
    const qsizetype last = count - 1;
    if ((last >> 3) >= nulls.size())
        nulls.resize((last >> 3) + 1);
    qsizetype row = first;
    for (; row <= last && (row & 7) != 0; ++row)
        *nulls.at(row >> 3) = char(uchar(*nulls.at(row >> 3)) | (1u << (row & 7)));
    for (; row + 7 <= last; row += 8)
        *nulls.at(row >> 3) = char(0xFF);
    for (; row <= last; ++row)
        *nulls.at(row >> 3) = char(uchar(*nulls.at(row >> 3)) | (1u << (row & 7)));
}

void KzRowColumn::appendUtf8(const char *utf8, qsizetype n)
{
    if (!sharing) {
        appendBytes(utf8, n);
        return;
    }
    appendEntry(entryOf(utf8, n, false), n);
}

bool KzRowColumn::appendSharedIfUtf8(const char *utf8, qsizetype n)
{
    // A text the column holds already was checked when it came first.
    const quint32 entry = entryOf(utf8, n, true);
    if (entry == kNoEntry)
        return false;
    appendEntry(entry, n);
    return true;
}

void KzRowColumn::appendEntry(quint32 entry, qsizetype n)
{
    std::memcpy(fixed.grow(4), &entry, 4);
    ++count;
    if (n > 0) {
        ++sharedTexts;
        sharedBytes += n;
    }
    if (count >= nextCheck)
        weighSharing();
}

// ---- texts held once

namespace {
// The first weighing of whether sharing pays, in rows; then at every
// doubling. Before it, an early look gives up on a column whose texts saved
// nothing so far (names, keys, memos: all distinct), as the trial costs a
// long list's read a tenth of its work. Texts drawn from so many values that
// holding the first thousand once saves nothing (their entries' end offsets
// counted) would not save a quarter by the first weighing either.
constexpr qsizetype kEarlySharingLook = 1024;
constexpr qsizetype kFirstSharingCheck = 4096;
// Room for the texts of those rows, some 60 bytes each.
constexpr qsizetype kSharedTextsRoom = 256 * 1024;

// A quick hash of a short text (most shared texts are a few words): words
// mixed in as they are, no pass per byte.
size_t hashOf(const char *p, qsizetype n)
{
    quint64 h = 0x9E3779B97F4A7C15ULL ^ quint64(n);
    for (; n >= 8; p += 8, n -= 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        h = std::rotl(h ^ (w * 0x87C37B91114253D5ULL), 29) * 0x4CF5AD432745937FULL;
    }
    quint64 w = 0;
    std::memcpy(&w, p, size_t(n));
    h ^= w * 0x87C37B91114253D5ULL;
    h ^= h >> 33; // the final mix of MurmurHash3: every bit reaches the low ones
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return size_t(h);
}

} // namespace

void KzRowColumn::shareTexts()
{
    if (kind != KzCellKind::Text || count != 0 || sharing)
        return;
    sharing = true;
    heap.clear();
    entryEnds.clear();
    std::memset(entryEnds.grow(4), 0, 4); // entry 0: the empty text
    sharedTexts = sharedBytes = 0;
    nextCheck = kEarlySharingLook;
}

// The entry of these bytes: the one the column's recent texts left in their
// slot when it holds the same bytes, else a new one (a text whose slot another
// took since is held again: the lookup stays small enough to stay in the
// cache, which a table of every distinct text of a long list does not). With
// `check`, new bytes are added only when they are valid UTF-8 (else kNoEntry).
quint32 KzRowColumn::entryOf(const char *utf8, qsizetype n, bool check)
{
    if (n == 0)
        return 0;
    if (slots.empty())
        slots.assign(kSharingSlots, 0);
    // Two slots per hash, the later text first: two frequent texts whose
    // hashes meet do not push each other out.
    const size_t hash = hashOf(utf8, n);
    // A slot holds the entry in its low half and the hash's top half above
    // it: texts whose hashes differ are told apart without their bytes.
    quint64 *const pair = &slots[(hash & (kSharingSlots - 1)) & ~size_t(1)];
    const quint64 tag = quint64(hash) & 0xFFFFFFFF00000000ULL;
    const QByteArrayView wanted(utf8, n);
    const auto holds = [&](quint64 slot) {
        return quint32(slot) != 0 && (slot & 0xFFFFFFFF00000000ULL) == tag && entryBytes(quint32(slot)) == wanted;
    };
    if (holds(pair[0]))
        return quint32(pair[0]);
    if (holds(pair[1])) {
        std::swap(pair[0], pair[1]);
        return quint32(pair[0]);
    }
    if (check && !kzIsValidUtf8(utf8, n))
        return kNoEntry;
    std::memcpy(growHeap(n), utf8, size_t(n));
    const quint32 end = quint32(heap.size());
    const quint32 entry = quint32(entryCount());
    std::memcpy(entryEnds.grow(4), &end, 4);
    pair[1] = pair[0];
    pair[0] = tag | entry;
    return entry;
}

// Whether holding the texts once still pays: a quarter of the texts' bytes
// saved at least, the entries' end offsets counted (at the early look, any
// saving). A column that does not pay goes back to plain texts for good.
void KzRowColumn::weighSharing()
{
    const bool early = count < kFirstSharingCheck;
    nextCheck = early ? kFirstSharingCheck : count * 2;
    const qsizetype saved = sharedBytes - heap.bytesHeld() - entryEnds.size();
    if (early ? saved <= 0 : saved * 4 < sharedBytes)
        stopSharing();
}

void KzRowColumn::stopSharing()
{
    // Room for the rows expected, the texts to come as long as those so far.
    const qsizetype rows = std::max(count, expectedRows);
    const qsizetype bytes = count > 0 ? qsizetype(double(sharedBytes) * double(rows) / double(count)) : 0;
    KzRowColumn plain;
    plain.kind = kind;
    plain.expectedRows = expectedRows;
    plain.fixed.reserve(std::max(rows * widthOf(kind), qsizetype(1)));
    // An eighth more for texts longer than so far; a large column's room
    // comes in whole huge pages, which leave slack enough.
    plain.heap.reserve(std::max(bytes >= kHugeFrom ? bytes : bytes + (bytes >> 3), qsizetype(1)));
    for (qsizetype r = 0; r < count; ++r) {
        const QByteArrayView text = entryBytes(fixedAt<quint32>(r));
        plain.appendBytes(text.data(), text.size());
    }
    fixed = std::move(plain.fixed);
    heap = std::move(plain.heap);
    blockStarts = std::move(plain.blockStarts);
    blockStart = plain.blockStart;
    wideEnds = plain.wideEnds;
    sharing = false;
    entryEnds.clear();
    std::vector<quint64>().swap(slots);
    sharedTexts = sharedBytes = 0;
}

void KzRowColumn::refuseHeapOver4GB()
{
    throw KzError(QStringLiteral("一列数据超过4GB，无法保存"));
}

bool KzRowColumn::appendCanonical(const QVariant &value)
{
    if (canonicalKindOf(value) != kind)
        return false;
    switch (kind) {
    case KzCellKind::None: return false;
    case KzCellKind::Text: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (sharing) {
            QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
            const QByteArray utf8 = encoder.encode(text);
            if (encoder.hasError())
                return false; // a lone surrogate: kept as it came
            appendUtf8(utf8.constData(), utf8.size());
            return true;
        }
        beginCell();
        const qsizetype before = heap.size();
        char *out = growHeap(text.size() * 3);
        // The run may have begun a new piece: it starts where it was put.
        const qsizetype start = heap.size() - text.size() * 3;
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        char *end = encoder.appendToBuffer(out, text);
        if (encoder.hasError()) {
            heap.resize(before); // a lone surrogate: kept as it came
            return false;
        }
        heap.resize(start + (end - out));
        endCell(heap.size());
        ++count;
        return true;
    }
    case KzCellKind::Bytes: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        appendBytes(bytes.constData(), bytes.size());
        return true;
    }
    case KzCellKind::Int32: appendFixed<qint32>(value.toInt()); return true;
    case KzCellKind::Int64: appendFixed<qint64>(value.toLongLong()); return true;
    case KzCellKind::Bool: appendFixed<quint8>(value.toBool() ? 1 : 0); return true;
    case KzCellKind::Double: appendFixed<double>(*static_cast<const double *>(value.constData())); return true;
    case KzCellKind::Money: appendFixed<qint64>(value.value<KzMoney>().units()); return true;
    case KzCellKind::WallClock: {
        qint64 ms = 0;
        if (!wallClockMs(*static_cast<const QDateTime *>(value.constData()), &ms))
            return false;
        appendFixed<qint64>(ms);
        return true;
    }
    }
    return false;
}

void KzRowColumn::appendVariant(const QVariant &value)
{
    if (!value.isValid()) {
        appendNull();
        return;
    }
    if (kind == KzCellKind::None) {
        const KzCellKind k = canonicalKindOf(value);
        if (k != KzCellKind::None && (k != KzCellKind::WallClock || [&] {
                qint64 ms;
                return wallClockMs(value.toDateTime(), &ms);
            }()))
            adopt(k);
    }
    if (appendCanonical(value))
        return;
    appendEmptySlot();
    odd.insert(count - 1, value);
}

void KzRowColumn::appendFrom(const KzRowColumn &source, qsizetype row)
{
    if (const QVariant *v = source.oddValue(row)) {
        appendVariant(*v);
        return;
    }
    if (source.isNull(row)) {
        appendNull();
        return;
    }
    if (kind == KzCellKind::None && source.kind != KzCellKind::None)
        adopt(source.kind);
    if (kind != source.kind) {
        appendVariant(source.value(row));
        return;
    }
    if (kind == KzCellKind::Text || kind == KzCellKind::Bytes) {
        const QByteArrayView bytes = source.bytesAt(row);
        if (kind == KzCellKind::Text)
            appendUtf8(bytes.data(), bytes.size());
        else
            appendBytes(bytes.data(), bytes.size());
        return;
    }
    const int w = widthOf(kind);
    std::memcpy(fixed.grow(w), source.fixed.at(row * w), size_t(w));
    ++count;
}

namespace {

// A cell's bytes, most of them a few dozen: sixteen at a time and the last
// sixteen overlapping, so that no call is made and nothing past either end
// is touched.
inline void copyCellBytes(char *to, const char *from, qsizetype n)
{
    if (n >= 16) {
        for (qsizetype i = 0; i + 16 < n; i += 16)
            std::memcpy(to + i, from + i, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// The same where `room` bytes may be written at `to` and read at `from`
// (the bytes past the cell's are the next cells' to come, or unused): a
// text of up to 32 bytes, most of them, in one fixed copy without a test of
// its length.
inline void copyCellBytesWithin(char *to, const char *from, qsizetype n, qsizetype room)
{
    if (n <= 32 && room >= 32)
        std::memcpy(to, from, 32);
    else if (n <= 64 && room >= 64)
        std::memcpy(to, from, 64);
    else
        copyCellBytes(to, from, n);
}

// A block's texts copied side by side to `out` (`total` bytes, at offset
// `runStart` of the heap), each cell's end offset less `endsFrom` stored as
// an End, and each null's bit set. The cells before the first byte end
// where the heap did (`before`): the run may begin the next piece. The ends'
// form is a template argument and the offsets counted from one base, so that
// the loop keeps what it needs in registers.
struct KzTextRunCopy
{
    const char *base;
    const char *end;
    const KzCellAt *cells;
    qsizetype n;
    char *out;
    qsizetype total;
    qsizetype runStart;
    qsizetype before;
    qsizetype endsFrom;

    // Whether a text begins with a continuation byte.
    template <typename End>
    bool into(char *ends, quint64 *nullMask) const
    {
        qsizetype i = 0;
        const End beforeEnd = End(before - endsFrom);
        for (; i < n && (cells[i].at == KzCellAt::kNull || cells[i].length == 0); ++i) {
            if (cells[i].at == KzCellAt::kNull)
                nullMask[i / 64] |= quint64(1) << (i % 64);
            std::memcpy(ends + i * qsizetype(sizeof(End)), &beforeEnd, sizeof(End));
        }
        const qsizetype runBase = runStart - endsFrom;
        char *to = out;
        const char *const outEnd = out + total;
        // A text's first byte that is a continuation byte shows as one
        // below 0x40 once its top bit is flipped.
        uchar leastFlipped = 0xFF;
        const auto put = [&](qsizetype i, auto roomy) {
            const KzCellAt cell = cells[i];
            if (cell.at == KzCellAt::kNull) {
                nullMask[i / 64] |= quint64(1) << (i % 64);
            } else if (cell.length > 0) {
                const char *from = base + cell.at;
                leastFlipped = std::min(leastFlipped, uchar(uchar(*from) ^ 0x80));
                if constexpr (decltype(roomy)::value) {
                    if (cell.length <= 32 && end - from >= 32)
                        std::memcpy(to, from, 32);
                    else if (cell.length <= 64 && end - from >= 64)
                        std::memcpy(to, from, 64);
                    else
                        copyCellBytes(to, from, cell.length);
                } else {
                    copyCellBytesWithin(to, from, cell.length, std::min<qsizetype>(outEnd - to, end - from));
                }
                to += cell.length;
            }
            const End cellEnd = End(runBase + (to - out));
            std::memcpy(ends + i * qsizetype(sizeof(End)), &cellEnd, sizeof(End));
        };
        // Up to the cells whose bytes are the run's last 64, a text of up to
        // 64 bytes is copied in one fixed move wherever the packet has as
        // many bytes from its start, with no look at the room in the run.
        for (const qsizetype roomy = roomyCells(i); i < roomy; ++i)
            put(i, std::true_type());
        for (; i < n; ++i)
            put(i, std::false_type());
        return leastFlipped < 0x40;
    }

    // Where the cells from `first` on stop being roomy: before it, the texts
    // from a cell on come to 64 bytes or more, so a move of 64 bytes to a
    // cell's place stays within the run.
    qsizetype roomyCells(qsizetype first) const
    {
        qsizetype from = n;
        qsizetype after = 0;
        while (from > first && after < 64)
            after += cells[--from].length;
        return from;
    }
};

} // namespace

void KzRowColumn::setNullBits(qsizetype first, const quint64 *mask, qsizetype n)
{
    qsizetype last = -1;
    for (qsizetype w = (n - 1) / 64; w >= 0 && last < 0; --w)
        if (mask[w])
            last = first + w * 64 + (63 - std::countl_zero(mask[w]));
    if (last < 0)
        return;
    const qsizetype mapBytes = (last >> 3) + 1;
    if (mapBytes > nulls.size())
        nulls.resize(mapBytes);
    if ((first & 63) == 0) {
        // A run that starts on a word of the map (a reader's blocks do): its
        // bits go in eight bytes at a time, which lie in one piece of the
        // map (a segment is whole words), as far as the map reaches.
        for (qsizetype w = 0; w * 64 < n; ++w) {
            if (!mask[w])
                continue;
            const qsizetype at = (first >> 3) + w * 8;
            const size_t bytes = size_t(std::min<qsizetype>(8, mapBytes - at));
            char *const to = nulls.at(at);
            quint64 word = 0;
            std::memcpy(&word, to, bytes);
            word |= qToLittleEndian(mask[w]);
            std::memcpy(to, &word, bytes);
        }
        return;
    }
    for (qsizetype w = 0; w * 64 < n; ++w) {
        for (quint64 bits = mask[w]; bits; bits &= bits - 1) {
            const qsizetype row = first + w * 64 + std::countr_zero(bits);
            char *byte = nulls.at(row >> 3);
            *byte = char(uchar(*byte) | (1u << (row & 7)));
        }
    }
}

bool KzRowColumn::appendTextsAt(const char *base, const char *end, const KzCellAt *cells, qsizetype n, bool checkUtf8)
{
    // Cell by cell while the texts are held once (which may stop on the way).
    for (; sharing && n > 0; ++cells, --n) {
        if (cells->at == KzCellAt::kNull)
            appendNull();
        else if (!checkUtf8)
            appendUtf8(base + cells->at, cells->length);
        else if (!appendSharedIfUtf8(base + cells->at, cells->length))
            return false;
    }
    // Runs within one block of end offsets (and so within one piece of
    // `fixed`: a block's offsets divide a segment).
    while (n > 0) {
        const qsizetype take = std::min(n, kEndBlock - (count & (kEndBlock - 1)));
        if (!appendTextRun(base, end, cells, take, checkUtf8))
            return false;
        cells += take;
        n -= take;
    }
    return true;
}

// The cells' bytes side by side in one run of the heap, so that a text check
// runs once over them all: texts that are each valid UTF-8 are valid run
// together, and texts run together that are valid are each valid when none
// begins with a continuation byte (then no character straddles two).
bool KzRowColumn::appendTextRun(const char *base, const char *end, const KzCellAt *cells, qsizetype n, bool checkUtf8)
{
    qsizetype total = 0;
    for (qsizetype i = 0; i < n; ++i)
        total += cells[i].length; // 0 for a null
    beginCell();
    // Cells before the first byte end where the heap did: the run may begin
    // the next piece, past bytes left unused.
    const qsizetype before = heap.size();
    char *out = total > 0 ? growHeap(total) : nullptr;
    const qsizetype runStart = heap.size() - total;
    if (!wideEnds && heap.size() - blockStart > 0xFFFF)
        widenEnds();
    quint64 nullMask[kEndBlock / 64] = {};
    char *ends = fixed.grow(n * (wideEnds ? 4 : 2));
    const KzTextRunCopy copy{base, end, cells, n, out, total, runStart, before, wideEnds ? 0 : blockStart};
    const bool continuationFirst = wideEnds ? copy.into<quint32>(ends, nullMask) : copy.into<quint16>(ends, nullMask);
    const qsizetype first = count;
    count += n;
    setNullBits(first, nullMask, n);
    return !checkUtf8 || total == 0 || (!continuationFirst && kzIsValidUtf8(out, total));
}

void KzRowColumn::shrink()
{
    fixed.shrink();
    heap.shrink();
    nulls.shrink();
    entryEnds.shrink();
    blockStarts.shrink();
    std::vector<quint64>().swap(slots); // made again if the column grows
    odd.squeeze();
}

// ------------------------------------------------------------------ table

struct KzRowTable::Data : QSharedData
{
    qsizetype rows = 0;
    bool widthSet = false; // the columns are made (by the first row or beginColumns)
    bool loose = false;    // rows of different widths: kept in `plain`
    std::vector<KzRowColumn> columns;
    QList<KzRow> plain;
};

KzRowTable::KzRowTable() : d(new Data)
{
}

KzRowTable::KzRowTable(std::initializer_list<KzRow> rows) : d(new Data)
{
    for (const KzRow &row : rows)
        append(row);
}

KzRowTable::KzRowTable(const QList<KzRow> &rows) : d(new Data)
{
    for (const KzRow &row : rows)
        append(row);
}

KzRowTable::KzRowTable(const KzRowTable &) = default;
KzRowTable::KzRowTable(KzRowTable &&other) noexcept : d(new Data)
{
    d.swap(other.d);
}
KzRowTable &KzRowTable::operator=(const KzRowTable &) = default;
KzRowTable &KzRowTable::operator=(KzRowTable &&other) noexcept
{
    d.swap(other.d);
    return *this;
}
KzRowTable::~KzRowTable() = default;

qsizetype KzRowTable::size() const
{
    return d->loose ? d->plain.size() : d->rows;
}

qsizetype KzRowTable::width(qsizetype row) const
{
    if (row < 0 || row >= size())
        return 0;
    return d->loose ? d->plain.at(row).size() : qsizetype(d->columns.size());
}

qsizetype KzRowTable::columnCount() const
{
    return d->loose ? 0 : qsizetype(d->columns.size());
}

bool KzRowTable::isCompact() const
{
    return !d->loose;
}

const KzRowColumn *KzRowTable::column(qsizetype field) const
{
    if (d->loose || field < 0 || field >= qsizetype(d->columns.size()))
        return nullptr;
    return &d->columns[size_t(field)];
}

KzRowColumn *KzRowTable::columnsForFilling()
{
    return d->columns.data();
}

QVariant KzRowTable::cell(qsizetype row, qsizetype field) const
{
    if (d->loose)
        return row >= 0 && row < d->plain.size() ? d->plain.at(row).value(field) : QVariant();
    if (row < 0 || row >= d->rows || field < 0 || field >= qsizetype(d->columns.size()))
        return QVariant();
    return d->columns[size_t(field)].value(row);
}

KzRow KzRowTable::row(qsizetype r) const
{
    if (d->loose)
        return d->plain.value(r);
    KzRow out;
    if (r < 0 || r >= d->rows)
        return out;
    out.reserve(qsizetype(d->columns.size()));
    for (const KzRowColumn &c : d->columns)
        out.append(c.value(r));
    return out;
}

KzRow KzRowTable::value(qsizetype r) const
{
    return row(r);
}

QList<KzRow> KzRowTable::toList() const
{
    if (d->loose)
        return d->plain;
    QList<KzRow> out;
    out.reserve(d->rows);
    for (qsizetype r = 0; r < d->rows; ++r)
        out.append(row(r));
    return out;
}

void KzRowTable::reserve(qsizetype rows)
{
    if (d->loose) {
        d->plain.reserve(rows);
        return;
    }
    for (KzRowColumn &c : d->columns)
        c.fixed.reserve(rows * c.width());
}

void KzRowTable::clear()
{
    d = new Data;
}

void KzRowTable::makeLoose()
{
    if (d->loose)
        return;
    QList<KzRow> rows = toList();
    d->columns.clear();
    d->plain = std::move(rows);
    d->loose = true;
}

KzRowTable::iterator KzRowTable::begin()
{
    makeLoose();
    return d->plain.begin();
}

KzRowTable::iterator KzRowTable::end()
{
    makeLoose();
    return d->plain.end();
}

void KzRowTable::append(const KzRow &row)
{
    if (!d->loose && !d->widthSet) {
        d->columns.resize(size_t(row.size()));
        d->widthSet = true;
    }
    if (!d->loose && row.size() != qsizetype(d->columns.size()))
        makeLoose();
    if (d->loose) {
        d->plain.append(row);
        return;
    }
    Data &data = *d;
    for (qsizetype f = 0; f < row.size(); ++f)
        data.columns[size_t(f)].appendVariant(row.at(f));
    ++data.rows;
}

void KzRowTable::appendFrom(const KzRowTable &source, qsizetype r)
{
    if (source.d->loose || d->loose || (d->widthSet && d->columns.size() != source.d->columns.size())) {
        append(source.row(r));
        return;
    }
    if (!d->widthSet) {
        d->columns.resize(source.d->columns.size());
        d->widthSet = true;
    }
    Data &data = *d;
    for (size_t f = 0; f < data.columns.size(); ++f)
        data.columns[f].appendFrom(source.d->columns[f], r);
    ++data.rows;
}

void KzRowTable::removeColumn(qsizetype field)
{
    if (d->loose) {
        for (KzRow &row : d->plain)
            if (field < row.size())
                row.removeAt(field);
        return;
    }
    if (field >= 0 && field < qsizetype(d->columns.size()))
        d->columns.erase(d->columns.begin() + field);
}

void KzRowTable::replaceColumn(qsizetype field, const QList<QVariant> &values)
{
    if (d->loose) {
        for (qsizetype r = 0; r < d->plain.size() && r < values.size(); ++r)
            if (field < d->plain[r].size())
                d->plain[r][field] = values.at(r);
        return;
    }
    if (field < 0 || field >= qsizetype(d->columns.size()))
        return;
    KzRowColumn column;
    for (qsizetype r = 0; r < d->rows; ++r)
        column.appendVariant(values.value(r));
    column.shrink();
    d->columns[size_t(field)] = std::move(column);
}

void KzRowTable::squeeze()
{
    if (d->loose) {
        d->plain.squeeze();
        return;
    }
    for (KzRowColumn &c : d->columns)
        c.shrink();
}

void KzRowTable::beginColumns(const QList<KzFieldType> &types, qsizetype expectedRows)
{
    d = new Data;
    Data &data = *d;
    data.widthSet = true;
    data.columns.resize(size_t(types.size()));
    for (qsizetype f = 0; f < types.size(); ++f) {
        KzRowColumn &c = data.columns[size_t(f)];
        c.adopt(kzCellKindOf(types.at(f)));
        c.shareTexts();
        c.expectedRows = expectedRows;
        // A long list's texts until the column first weighs holding them
        // once: room of pages of its own, which a list read again finds kept
        // (grown a piece at a time from the heap, they came fresh each time).
        // Only the pages written are taken.
        if (c.sharing && expectedRows >= kFirstSharingCheck)
            c.heap.reserve(kSharedTextsRoom);
        if (expectedRows > 0)
            c.fixed.reserve(expectedRows * c.width());
    }
}

KzRowColumn &KzRowTable::fill(qsizetype field)
{
    return d->columns[size_t(field)];
}

void KzRowTable::endRow()
{
    ++d->rows;
}

bool operator==(const KzRowTable &a, const KzRowTable &b)
{
    if (a.d == b.d)
        return true;
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    for (qsizetype r = 0; r < n; ++r) {
        const qsizetype w = a.width(r);
        if (w != b.width(r))
            return false;
        for (qsizetype f = 0; f < w; ++f)
            if (a.cell(r, f) != b.cell(r, f))
                return false;
    }
    return true;
}

// ------------------------------------------------------------------ row

qsizetype KzRowRef::size() const
{
    return m_table->width(m_row);
}
QVariant KzRowRef::at(qsizetype field) const
{
    return m_table->cell(m_row, field);
}
QVariant KzRowRef::value(qsizetype field, const QVariant &fallback) const
{
    return field >= 0 && field < size() ? at(field) : fallback;
}
KzRow KzRowRef::toRow() const
{
    return m_table->row(m_row);
}
