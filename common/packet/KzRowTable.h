#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QVariant>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "common/types/FieldType.h"

// One row: one value per field, in field order. A null value is a QVariant for
// which kzIsNull() holds (the codec writes invalid QVariant() on read).
using KzRow = QList<QVariant>;

// How a column of a KzRowTable holds its values. Each kind is the compact form
// of one QVariant type; a value of another type is kept as it came (see
// KzRowColumn::odd), so a table gives back exactly what was put in.
enum class KzCellKind : quint8 {
    None,      // no value yet: the kind is taken from the first one
    Text,      // QString, held as UTF-8
    Bytes,     // QByteArray
    Int32,     // int
    Int64,     // qint64
    Bool,      // bool
    Double,    // double
    Money,     // KzMoney, its units
    WallClock, // QDateTime in Qt::UTC (a wall clock), ms since 1899-12-30 00:00
};

// The kind a field type's values are held in.
KzCellKind kzCellKindOf(KzFieldType type);

// Whether the bytes are valid UTF-8 as the packet format requires: no overlong
// forms, no encoded surrogates, nothing beyond U+10FFFF, nothing cut short.
bool kzIsValidUtf8(const char *data, qsizetype n);
// The same where the bytes from `readable` on (at or before `data`) may be
// read too: a text inside a larger buffer is checked without copying its
// last bytes aside.
bool kzIsValidUtf8Within(const char *readable, const char *data, qsizetype n);
// The same check a word at a time, as on a processor without SSSE3 (tests
// hold both to Qt's decoder).
bool kzIsValidUtf8ByWords(const char *data, qsizetype n);
// The ways the check can run; the processor is asked once which it has and
// the fastest of those runs. Tests run each on the same bytes.
enum class KzUtf8Method { Words, Vectors16, Vectors32 };
bool kzHasUtf8Method(KzUtf8Method method);
// The check as `method` makes it (as kzIsValidUtf8Within); where the
// processor lacks it, as kzIsValidUtf8Within.
bool kzIsValidUtf8By(KzUtf8Method method, const char *readable, const char *data, qsizetype n);

// The pages large column buffers let go of are kept for the next large
// buffer (a list read again faults on none of them). A program that is done
// with its large tables for a while (a server after a burst) gives them back
// to the system. Both count the kept pages that were written.
qsizetype kzKeptPageBytes();
qsizetype kzGiveBackKeptPages();

// A byte buffer for a column's values. Room set aside beforehand (reserve:
// a row count or the texts' lengths known) is one block. A buffer that grows
// without knowing its end is a chain of pieces instead: the first grows
// in place up to one segment, then each further piece (as large as all
// before it: small ones from the heap, large ones pages of their own) is
// added beside the others, so nothing written is ever copied again and no
// large block is ever moved. Offsets stay those of one block: a value's address is looked up by
// its offset's segment (at()).
//
// Values addressed by their offset (fixed-width cells, bitmaps: widths that
// divide the segment) never straddle two pieces. A run of bytes asked for at
// once (grow) is always whole in one piece: when it does not fit in the rest
// of the piece, it goes to the start of the next, leaving the rest unused;
// span() finds it there.
class KzRawBuffer
{
public:
    KzRawBuffer() = default;
    KzRawBuffer(const KzRawBuffer &other);
    KzRawBuffer &operator=(const KzRawBuffer &other);
    KzRawBuffer(KzRawBuffer &&other) noexcept;
    KzRawBuffer &operator=(KzRawBuffer &&other) noexcept;
    ~KzRawBuffer();

    static constexpr int kSegmentShift = 16; // 64 KB
    static constexpr qsizetype kSegment = qsizetype(1) << kSegmentShift;
    static constexpr qsizetype kSegmentMask = kSegment - 1;

    qsizetype size() const { return m_size; }
    // The bytes written: the size less the rests of pieces that runs left
    // unused when they began the next piece.
    qsizetype bytesHeld() const;
    // The bytes of one block (all of them unless isChained(): then those of
    // the first piece).
    const char *data() const { return m_data; }
    char *data() { return m_data; }
    // Where the byte at `offset` is.
    const char *at(qsizetype offset) const
    {
        return m_segments.empty() ? m_data + offset
                                  : m_segments[size_t(offset >> kSegmentShift)] + (offset & kSegmentMask);
    }
    char *at(qsizetype offset)
    {
        return m_segments.empty() ? m_data + offset
                                  : m_segments[size_t(offset >> kSegmentShift)] + (offset & kSegmentMask);
    }
    // The bytes of a run that grow() gave, from the end of the run before
    // it (`from`) to its own end.
    QByteArrayView span(qsizetype from, qsizetype to) const
    {
        if (to <= from)
            return QByteArrayView();
        if (!m_segments.empty() && (from >> kSegmentShift) != ((to - 1) >> kSegmentShift))
            from = runStart(from, to);
        return QByteArrayView(at(from), to - from);
    }
    // Whether the bytes at offsets [from, to) (to > from, within size())
    // lie in one block of memory: then at(o) is `base` + o for each of
    // them, and the block's bytes that may be read end at offset `end`
    // (the end of its piece, or size()). Not so for a chained buffer's
    // bytes in two pieces.
    bool oneBlock(qsizetype from, qsizetype to, const char **base, qsizetype *end) const;
    // Room for n more bytes in one run, which count as used; returns where
    // they go. The run may start past the old end (see above). A run that
    // fits in the room made ready is only counted (a column appends a cell
    // at a time).
    char *grow(qsizetype n)
    {
        if (n <= m_readyEnd - m_size) {
            char *at = m_readyBase + m_size;
            m_size += n;
            return at;
        }
        return growFurther(n);
    }
    void reserve(qsizetype bytes);
    void resize(qsizetype bytes); // new bytes are zero and follow on without a gap
    void shrink();                // gives back the unused room
    void clear();
    // Whether the buffer is a chain of pieces, and how many.
    bool isChained() const { return !m_segments.empty(); }
    qsizetype pieceCount() const { return m_segments.empty() ? (m_data ? 1 : 0) : qsizetype(m_pieces.size()); }

private:
    struct Piece
    {
        qsizetype start = 0;     // offset of its first byte
        qsizetype extent = 0;    // offsets it holds: whole segments
        char *data = nullptr;    // its pages
        qsizetype mapped = 0;    // bytes mapped
        qsizetype populated = 0; // bytes from its start made ready to write
        qsizetype skipped = 0;   // the rest of the piece before it left unused
        bool fromHeap = false;   // malloc'd (small pieces), else mapped pages
    };
    static void release(const Piece &piece);

    char *growFurther(qsizetype n);
    void reserveRoom(qsizetype bytes);
    void shrinkRoom();
    void noteReadyRoom();
    void populate();
    void chain();
    char *growChained(qsizetype n);
    void addPiece(qsizetype extent);
    void dropPiecesAfter(size_t piece);
    size_t pieceOf(qsizetype offset) const; // the piece holding offset - 1 (0 for 0)
    qsizetype runStart(qsizetype from, qsizetype to) const;

    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;  // chained: the end of the last piece
    qsizetype m_populated = 0; // bytes made ready to write (one block)
    // Chained: where each segment is, the pieces in offset order, and the
    // one being written.
    std::vector<char *> m_segments;
    std::vector<Piece> m_pieces;
    size_t m_current = 0;
    // Where grow() may count bytes in without more ado: up to m_readyEnd
    // (an offset), the byte at offset o being at m_readyBase + o.
    char *m_readyBase = nullptr;
    qsizetype m_readyEnd = 0;
};

// Where a cell's value lies in bytes being read (a packet): its first byte's
// offset and, for texts and bytes, its length; a null's `at` is kNull and its
// length 0 (so that a run's lengths add up without a look at which are null).
struct KzCellAt
{
    static constexpr quint32 kNull = 0xFFFFFFFFu;
    quint32 at;
    quint32 length;
};

// One column: fixed-width values side by side (texts and bytes: their end
// offsets, with the bytes in `heap`), a null bitmap, and the rare value whose
// type is not the column's kind.
//
// The end offsets of texts and bytes take two bytes a cell: each block of
// kEndBlock rows keeps where its bytes start (`blockStarts`), each cell its
// end from there. A column whose block holds 64 KB or more (long texts,
// files) holds its end offsets whole, four bytes a cell, from then on.
//
// A text column filled by a producer (beginColumns) holds each distinct text
// once while its values repeat enough to pay for it (a list's cities, types,
// users): `fixed` then holds each cell's entry number, and `entryEnds` the end
// offsets of the entries' bytes in `heap`; entry 0 is the empty text. When the
// values turn out mostly distinct the column goes back to plain texts.
struct KzRowColumn
{
    KzCellKind kind = KzCellKind::None;
    qsizetype count = 0;
    KzRawBuffer fixed;
    KzRawBuffer heap;
    KzRawBuffer nulls; // bit r set: null; rows past its end are not null
    QHash<qsizetype, QVariant> odd;
    bool sharing = false;       // texts held once per distinct value
    KzRawBuffer entryEnds;      // sharing: end offset in `heap` of each entry
    std::vector<quint64> slots; // sharing: the entry last seen per hash slot, and its hash
    qsizetype sharedTexts = 0;  // sharing: non-empty texts appended
    qsizetype sharedBytes = 0;  // sharing: their bytes
    qsizetype nextCheck = 0;    // sharing: the count at which it is weighed again
    qsizetype expectedRows = 0; // the rows its producer expects (0: not known)
    KzRawBuffer blockStarts;    // texts and bytes: where each block's bytes start in `heap`
    qsizetype blockStart = 0;   // texts and bytes: that of the block being filled
    bool wideEnds = false;      // texts and bytes: end offsets of four bytes, no blocks

    static constexpr int kEndBlockShift = 8;
    static constexpr qsizetype kEndBlock = qsizetype(1) << kEndBlockShift;

    int width() const; // of a cell in `fixed`
    bool isNull(qsizetype row) const
    {
        const qsizetype byte = row >> 3;
        return byte < nulls.size() && (uchar(*nulls.at(byte)) >> (row & 7)) & 1;
    }
    const QVariant *oddValue(qsizetype row) const
    {
        if (odd.isEmpty())
            return nullptr;
        auto it = odd.constFind(row);
        return it == odd.constEnd() ? nullptr : &*it;
    }
    // Text and bytes: the cell's bytes.
    QByteArrayView bytesAt(qsizetype row) const;
    // Texts and bytes held plainly: the offset in `heap` where the cell ends.
    qsizetype endAt(qsizetype row) const
    {
        if (wideEnds)
            return fixedAt<quint32>(row);
        quint32 start;
        std::memcpy(&start, blockStarts.at((row >> kEndBlockShift) * 4), 4);
        return qsizetype(start) + fixedAt<quint16>(row);
    }
    template <typename T>
    T fixedAt(qsizetype row) const
    {
        T v;
        std::memcpy(&v, fixed.at(row * qsizetype(sizeof(T))), sizeof(T));
        return v;
    }
    QVariant value(qsizetype row) const;

    void adopt(KzCellKind k); // sets the kind; cells so far are null
    void appendNull();
    // n nulls at once: the column as n appendNull() calls leave it.
    void appendNulls(qsizetype n);
    void appendVariant(const QVariant &value);
    void appendUtf8(const char *utf8, qsizetype n); // valid UTF-8 (kzIsValidUtf8)
    // Appends the text when it is valid UTF-8; false (nothing appended) when not.
    bool appendIfUtf8(const char *utf8, qsizetype n)
    {
        if (sharing)
            return appendSharedIfUtf8(utf8, n);
        if (!kzIsValidUtf8(utf8, n))
            return false;
        appendBytes(utf8, n);
        return true;
    }
    void appendBytes(const char *data, qsizetype n)
    {
        beginCell();
        if (n > 0)
            std::memcpy(growHeap(n), data, size_t(n));
        endCell(heap.size());
        ++count;
    }
    template <typename T>
    void appendFixed(T v)
    {
        std::memcpy(fixed.grow(sizeof(T)), &v, sizeof(T));
        ++count;
    }
    void appendFrom(const KzRowColumn &source, qsizetype row);
    // A reader's cells, as many appends would leave the column, the bytes of
    // each at `base` + its `at`, the bytes up to `end` readable: a run of
    // texts' or bytes' cells is copied in one piece; with `checkUtf8` false
    // comes back when a text is not valid UTF-8 (the column is then to be
    // dropped).
    bool appendTextsAt(const char *base, const char *end, const KzCellAt *cells, qsizetype n, bool checkUtf8);
    // A reader's next n fixed-width cells written in place, while it walks
    // its rows: room for them, width() bytes a cell, in one piece of
    // `fixed` (the run lies within one block of kEndBlock rows), which the
    // reader fills with each cell's value (zeros for a null); then the run
    // is closed with its null bits (bit i of the mask: cell i is null). The
    // column is then as n appends would leave it.
    char *beginFixedRun(qsizetype n)
    {
        Q_ASSERT((count & (kEndBlock - 1)) + n <= kEndBlock);
        return fixed.grow(n * width());
    }
    void endFixedRun(qsizetype n, const quint64 *nullMask)
    {
        const qsizetype first = count;
        count += n;
        setNullBits(first, nullMask, n);
    }
    void shrink();
    // An empty text column starts holding repeated texts once.
    void shareTexts();
    // The entries a sharing column holds (the empty text included).
    qsizetype entryCount() const { return entryEnds.size() / 4; }

private:
    void setNullBit(qsizetype row);
    // The null bits of rows `first` + i for each bit i set in `mask`.
    void setNullBits(qsizetype first, const quint64 *mask, qsizetype n);
    bool appendTextRun(const char *base, const char *end, const KzCellAt *cells, qsizetype n, bool checkUtf8);
    // Room for n more bytes of texts or bytes; a column's offsets reach 4 GB.
    char *growHeap(qsizetype n)
    {
        constexpr quint64 kMaxHeap = 0xFFFFFFFFu;
        const qsizetype before = heap.size();
        if (quint64(before) + quint64(n) <= kMaxHeap) {
            char *at = heap.grow(n);
            if (quint64(heap.size()) <= kMaxHeap)
                return at;
            heap.resize(before); // the run began a new piece past the limit
        }
        refuseHeapOver4GB();
    }
    [[noreturn]] static void refuseHeapOver4GB();
    // Before a cell's bytes go into `heap`: a block's start is where the
    // bytes of its first cell go, the heap's size before them (a run that
    // begins the next piece is found there by span()).
    void beginCell()
    {
        if (!wideEnds && blockStarts.size() <= (count >> kEndBlockShift) * 4)
            startBlock();
    }
    // The cell's end offset, after its bytes.
    void endCell(qsizetype end)
    {
        const qsizetype within = end - blockStart;
        if (!wideEnds && within <= 0xFFFF) {
            const quint16 narrow = quint16(within);
            std::memcpy(fixed.grow(2), &narrow, 2);
            return;
        }
        endCellWhole(end);
    }
    void startBlock();
    void endCellWhole(qsizetype end);
    void widenEnds();
    bool appendCanonical(const QVariant &value);
    void appendEmptySlot();
    bool appendSharedIfUtf8(const char *utf8, qsizetype n);
    static constexpr quint32 kNoEntry = 0xFFFFFFFFu;
    static constexpr size_t kSharingSlots = 1024;
    quint32 entryOf(const char *utf8, qsizetype n, bool check);
    void appendEntry(quint32 entry, qsizetype n);
    QByteArrayView entryBytes(quint32 entry) const;
    void weighSharing();
    void stopSharing();
};

class KzRowTable;

// A row of a table, read in place: values are made as they are asked for.
// Converts to a KzRow where a caller needs one.
class KzRowRef
{
public:
    KzRowRef(const KzRowTable *table, qsizetype row) : m_table(table), m_row(row) {}
    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    QVariant at(qsizetype field) const;
    QVariant operator[](qsizetype field) const { return at(field); }
    QVariant value(qsizetype field, const QVariant &fallback = QVariant()) const;
    QVariant first() const { return at(0); }
    QVariant last() const { return at(size() - 1); }
    KzRow toRow() const;
    operator KzRow() const { return toRow(); }
    qsizetype row() const { return m_row; }

    friend bool operator==(const KzRowRef &a, const KzRow &b) { return a.toRow() == b; }
    friend bool operator==(const KzRow &a, const KzRowRef &b) { return a == b.toRow(); }

private:
    const KzRowTable *m_table;
    qsizetype m_row;
};

// The rows of a data packet in compact column storage: fixed-width values in
// arrays, texts as UTF-8 with offsets, a null bitmap per column, so a table
// of 100,000 rows is a few dozen allocations instead of a QVariant (and often
// a QString) per cell. Values become QVariants only when read. Copies share
// the storage until one of them changes (copy on write).
//
// It reads like the QList<KzRow> it replaced: size(), at(r).at(f), rows[r][f],
// iteration as KzRow, append(KzRow). Producers that know their column types
// fill it cell by cell (beginColumns, the column appends, endRow) without
// making a QVariant. Rows of different widths (a malformed packet in the
// making) are kept as plain rows, so the writer can refuse them as before.
class KzRowTable
{
public:
    KzRowTable();
    KzRowTable(std::initializer_list<KzRow> rows);
    KzRowTable(const QList<KzRow> &rows);
    KzRowTable(const KzRowTable &);
    KzRowTable(KzRowTable &&) noexcept;
    KzRowTable &operator=(const KzRowTable &);
    KzRowTable &operator=(KzRowTable &&) noexcept;
    ~KzRowTable();

    // ---- reading
    qsizetype size() const;
    qsizetype count() const { return size(); }
    qsizetype rowCount() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    qsizetype width(qsizetype row) const; // values in the row
    qsizetype columnCount() const;        // of a table whose rows all have one width
    QVariant cell(qsizetype row, qsizetype field) const;
    KzRowRef at(qsizetype row) const { return KzRowRef(this, row); }
    KzRowRef operator[](qsizetype row) const { return at(row); }
    KzRowRef first() const { return at(0); }
    KzRowRef last() const { return at(size() - 1); }
    KzRow value(qsizetype row) const; // an empty row when out of range
    KzRow row(qsizetype row) const;
    QList<KzRow> toList() const;
    operator QList<KzRow>() const { return toList(); }

    // The compact columns; nullptr while the rows are kept as plain rows.
    const KzRowColumn *column(qsizetype field) const;
    bool isCompact() const;
    // The columns themselves, for a producer filling them (beginColumns).
    KzRowColumn *columnsForFilling();

    // ---- writing
    void reserve(qsizetype rows);
    void clear();
    void append(const KzRow &row);
    KzRowTable &operator<<(const KzRow &row)
    {
        append(row);
        return *this;
    }
    // Appends row `row` of `source`, cell by cell without QVariants where the
    // columns agree.
    void appendFrom(const KzRowTable &source, qsizetype row);
    void removeColumn(qsizetype field);
    // Replaces one column's values (as many as there are rows).
    void replaceColumn(qsizetype field, const QList<QVariant> &values);
    // Gives back the room the columns grew into beyond their values.
    void squeeze();

    // Filling by column: clears the table and sets its columns' kinds from
    // the field types, then a value is appended to every column in turn and
    // endRow() closes the row.
    void beginColumns(const QList<KzFieldType> &types, qsizetype expectedRows = 0);
    KzRowColumn &fill(qsizetype field);
    void endRow();

    friend bool operator==(const KzRowTable &a, const KzRowTable &b);
    friend bool operator!=(const KzRowTable &a, const KzRowTable &b) { return !(a == b); }

    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = KzRow;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = KzRow;
        const_iterator() = default;
        const_iterator(const KzRowTable *t, qsizetype r) : m_t(t), m_r(r) {}
        KzRow operator*() const { return m_t->row(m_r); }
        const_iterator &operator++()
        {
            ++m_r;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_r;
            return old;
        }
        const_iterator &operator--()
        {
            --m_r;
            return *this;
        }
        const_iterator &operator+=(qsizetype n)
        {
            m_r += n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, qsizetype n) { return i += n; }
        friend qsizetype operator-(const const_iterator &a, const const_iterator &b) { return a.m_r - b.m_r; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_r == b.m_r; }
        friend bool operator!=(const const_iterator &a, const const_iterator &b) { return a.m_r != b.m_r; }

    private:
        const KzRowTable *m_t = nullptr;
        qsizetype m_r = 0;
    };
    // Writing through the rows (a KzRow &, std::sort of the rows) needs them
    // as plain rows: the non-const iterators turn the table into a list of
    // KzRow first. Reading goes through the const ones (std::as_const).
    using iterator = QList<KzRow>::iterator;
    using value_type = KzRow;
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }
    iterator begin();
    iterator end();
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    struct Data;
    void makeLoose(); // turns the columns into plain rows
    QSharedDataPointer<Data> d;
};
