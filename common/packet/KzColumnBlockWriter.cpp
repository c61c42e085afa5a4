#include "common/packet/KzColumnBlockWriter.h"

#include "common/packet/PacketFormat.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace {

using namespace KzPacketFormat;

constexpr qsizetype kNullBytes = KzRowColumn::kEndBlock / 8; // a column's null bits of a block

// The null bits of `rows` rows from `first` (a multiple of 8) into the
// kNullBytes at `out`, a byte per eight rows; rows past the column's bitmap
// are not null, nor are rows past `rows`. The bytes of one block lie side by
// side: its bitmap bytes divide the buffer's segment.
void nullBytesOf(const KzRowColumn &column, qsizetype first, qsizetype rows, uchar *out)
{
    const qsizetype from = first >> 3;
    const qsizetype bytes = (rows + 7) >> 3;
    const qsizetype held = std::clamp<qsizetype>(column.nulls.size() - from, 0, bytes);
    if (held > 0)
        std::memcpy(out, column.nulls.at(from), size_t(held));
    std::memset(out + held, 0, size_t(kNullBytes - held));
    if (rows & 7)
        out[bytes - 1] &= uchar((1u << (rows & 7)) - 1);
}

bool isNullIn(const uchar *nulls, qsizetype i)
{
    return (nulls[i >> 3] >> (i & 7)) & 1;
}

quint32 u32At(const KzRawBuffer &buffer, qsizetype offset)
{
    quint32 v;
    std::memcpy(&v, buffer.at(offset), 4);
    return v;
}

// The block's cells in the order the heap's offsets come: from its end
// offsets, or its entry numbers.
void heapOffsetsOf(const KzRowColumn &column, qsizetype first, qsizetype rows, quint32 *from, quint32 *to)
{
    if (column.sharing) {
        for (qsizetype i = 0; i < rows; ++i) {
            const quint32 entry = column.fixedAt<quint32>(first + i);
            from[i] = entry > 0 ? u32At(column.entryEnds, qsizetype(entry - 1) * 4) : 0;
            to[i] = u32At(column.entryEnds, qsizetype(entry) * 4);
        }
        return;
    }
    quint32 end = first == 0 ? 0 : quint32(column.endAt(first - 1));
    if (column.wideEnds) {
        const char *ends = column.fixed.at(first * 4);
        for (qsizetype i = 0; i < rows; ++i) {
            from[i] = end;
            std::memcpy(&end, ends + i * 4, 4);
            to[i] = end;
        }
        return;
    }
    // A block of rows is one block of narrow end offsets.
    const quint32 blockStart = u32At(column.blockStarts, (first >> KzRowColumn::kEndBlockShift) * 4);
    const char *ends = column.fixed.at(first * 2);
    for (qsizetype i = 0; i < rows; ++i) {
        quint16 within;
        std::memcpy(&within, ends + i * 2, 2);
        from[i] = end;
        end = blockStart + within;
        to[i] = end;
    }
}

// Where the bytes of each cell of a text or bytes column's block lie in its
// heap: from[i] to to[i]. In a chained heap a run that did not fit in the
// rest of a piece began the next one: its start is moved there, so that
// to[i] - from[i] is its length and from[i] its first byte.
void textRangesOf(const KzRowColumn &column, qsizetype first, qsizetype rows, quint32 *from, quint32 *to)
{
    heapOffsetsOf(column, first, rows, from, to);
    const KzRawBuffer &heap = column.heap;
    if (!heap.isChained())
        return;
    // Most blocks' texts lie in one segment, none of them moved (texts held
    // once come in no order).
    if (!column.sharing && rows > 0
        && (from[0] >> KzRawBuffer::kSegmentShift) == (to[rows - 1] >> KzRawBuffer::kSegmentShift))
        return;
    for (qsizetype i = 0; i < rows; ++i)
        if (to[i] > from[i] && (from[i] >> KzRawBuffer::kSegmentShift) != ((to[i] - 1) >> KzRawBuffer::kSegmentShift))
            from[i] = to[i] - quint32(heap.span(from[i], to[i]).size());
}

// A block's texts held plainly (not once per distinct value) whose bytes are
// one block of memory (all but a block whose texts a chained heap holds in
// two pieces): offsets into the heap are addresses from `base`, readable up
// to offset `end`.
struct PlainRun
{
    const char *ends;   // the cells' end offsets
    quint32 blockStart; // narrow end offsets are from here
    quint32 start;      // where the block's first cell starts
    bool empty;         // no bytes at all
    const char *base;
    qsizetype end;
};

bool plainRunOf(const KzRowColumn &column, qsizetype first, qsizetype rows, PlainRun *run)
{
    if (column.sharing || rows == 0)
        return false;
    const qsizetype start = first == 0 ? 0 : column.endAt(first - 1);
    const qsizetype last = column.endAt(first + rows - 1);
    run->ends = column.fixed.at(first * (column.wideEnds ? 4 : 2));
    run->blockStart = column.wideEnds ? 0 : u32At(column.blockStarts, (first >> KzRowColumn::kEndBlockShift) * 4);
    run->start = quint32(start);
    run->empty = last == start;
    run->base = nullptr;
    run->end = 0;
    // A run that did not fit in the rest of a piece began the next one
    // (see textRangesOf): not when all lie in one piece.
    return run->empty || column.heap.oneBlock(start, last, &run->base, &run->end);
}

// Calls cell(i, at, n) for each of the run's rows: its bytes' offset and
// length.
template <typename Cell>
void forEachText(const KzRowColumn &column, const PlainRun &run, qsizetype rows, Cell cell)
{
    quint32 from = run.start;
    if (column.wideEnds) {
        for (qsizetype i = 0; i < rows; ++i) {
            const quint32 to = qFromUnaligned<quint32>(run.ends + i * 4);
            cell(i, from, to - from);
            from = to;
        }
        return;
    }
    for (qsizetype i = 0; i < rows; ++i) {
        const quint32 to = run.blockStart + qFromUnaligned<quint16>(run.ends + i * 2);
        cell(i, from, to - from);
        from = to;
    }
}

using Copy = KzColumnBlockWriter::Copy;
constexpr qsizetype kBlockRows = KzRowColumn::kEndBlock;
static_assert(kBlockRows % 64 == 0, "a block's null bits are whole words");

// What an empty or null text copies: room for the widest short copy.
alignas(64) constexpr char kNoText[KzColumnBlockWriter::kSlack] = {};

// The texts of a column's block: where each one's bytes are and its length;
// a length with bit 32 set is of a text whose heap has fewer than kSlack
// bytes to read from its start (it is copied exactly). Null and empty texts
// point at kNoText with length 0.
struct TextCells
{
    const char *src[kBlockRows];
    quint64 length[kBlockRows];
};
constexpr quint64 kExactCopy = quint64(1) << 32;

void textCellsOf(const KzRowColumn &column, qsizetype first, qsizetype rows, const uchar *nulls, TextCells *cells)
{
    PlainRun run;
    if (plainRunOf(column, first, rows, &run)) {
        if (run.empty) {
            std::fill_n(cells->src, rows, kNoText);
            std::fill_n(cells->length, rows, quint64(0));
            return;
        }
        // A null cell is not written, whatever it holds, and an empty one
        // copies nothing: each points into the heap all the same.
        forEachText(column, run, rows, [&](qsizetype i, quint32 at, quint32 n) {
            cells->src[i] = run.base + at;
            cells->length[i] = n | (run.end - qsizetype(at) < KzColumnBlockWriter::kSlack ? kExactCopy : 0);
        });
        return;
    }
    quint32 from[kBlockRows], to[kBlockRows];
    textRangesOf(column, first, rows, from, to);
    const KzRawBuffer &heap = column.heap;
    const qsizetype heapSize = heap.size();
    const bool chained = heap.isChained();
    for (qsizetype i = 0; i < rows; ++i) {
        const quint32 n = isNullIn(nulls, i) ? 0 : to[i] - from[i];
        if (n == 0) {
            cells->src[i] = kNoText;
            cells->length[i] = 0;
            continue;
        }
        const qsizetype at = from[i];
        // A chained heap's bytes are one block only up to its segment's end.
        const qsizetype readable = (chained ? std::min(heapSize, (at | KzRawBuffer::kSegmentMask) + 1) : heapSize) - at;
        cells->src[i] = heap.at(at);
        cells->length[i] = n | (readable < KzColumnBlockWriter::kSlack ? kExactCopy : 0);
    }
}

// The bytes a length takes before its value.
template <bool VarLengths>
qsizetype lengthBytes(quint32 n)
{
    if constexpr (VarLengths)
        return 1 + (n > 0x7F) + (n > 0x3FFF) + (n > 0x1FFFFF) + (n > 0xFFFFFFF); // as varUIntSize()
    else
        return 4;
}

// The bytes of a block's texts held plainly with narrow end offsets, each
// with its length, nulls and all: the texts' bytes are where the last one
// ends less where the first one starts; a length takes one byte, or four
// (a narrow one is below 64 KB: at most three as a variable length).
template <bool VarLengths>
qsizetype narrowTextBytes(const PlainRun &run, qsizetype rows)
{
    const char *ends = run.ends;
    const qsizetype texts = qsizetype(run.blockStart + qFromUnaligned<quint16>(ends + (rows - 1) * 2)) - run.start;
    if constexpr (!VarLengths) {
        return texts + 4 * rows;
    } else {
        qsizetype longer = 0; // lengths of a second byte, and of a third
        quint32 from = run.start;
        for (qsizetype i = 0; i < rows; ++i) {
            const quint32 to = run.blockStart + qFromUnaligned<quint16>(ends + i * 2);
            const quint32 n = to - from;
            longer += qsizetype(n > 0x7F) + qsizetype(n > 0x3FFF);
            from = to;
        }
        return texts + rows + longer;
    }
}

// The bytes of a column's non-null texts in a block, each with its length.
template <bool VarLengths>
qsizetype textBytes(const KzRowColumn &column, qsizetype first, qsizetype rows, const uchar *nulls)
{
    qsizetype bytes = 0;
    PlainRun run;
    if (plainRunOf(column, first, rows, &run) && !column.wideEnds) {
        // All of them, less the nulls' (few, and a null text has no bytes
        // where the column was filled by appends).
        bytes = narrowTextBytes<VarLengths>(run, rows);
        for (qsizetype w = 0; w < kNullBytes / 8; ++w) {
            for (quint64 bits = qFromLittleEndian<quint64>(nulls + w * 8); bits; bits &= bits - 1) {
                const qsizetype i = w * 64 + std::countr_zero(bits);
                const quint32 from =
                    i == 0 ? run.start : run.blockStart + qFromUnaligned<quint16>(run.ends + (i - 1) * 2);
                const quint32 n = run.blockStart + qFromUnaligned<quint16>(run.ends + i * 2) - from;
                bytes -= lengthBytes<VarLengths>(n) + qsizetype(n);
            }
        }
        return bytes;
    }
    if (plainRunOf(column, first, rows, &run)) {
        forEachText(column, run, rows, [&](qsizetype i, quint32, quint32 n) {
            const qsizetype notNull = qsizetype(isNullIn(nulls, i)) - 1; // all ones or none
            bytes += (lengthBytes<VarLengths>(n) + qsizetype(n)) & notNull;
        });
        return bytes;
    }
    quint32 from[kBlockRows], to[kBlockRows];
    textRangesOf(column, first, rows, from, to);
    for (qsizetype i = 0; i < rows; ++i) {
        const quint32 n = to[i] - from[i];
        bytes += isNullIn(nulls, i) ? 0 : lengthBytes<VarLengths>(n) + qsizetype(n);
    }
    return bytes;
}

// The null bits set in a block's kNullBytes.
qsizetype nullCount(const uchar *nulls)
{
    qsizetype count = 0;
    for (qsizetype b = 0; b < kNullBytes; b += 8) {
        quint64 x;
        std::memcpy(&x, nulls + b, 8);
        // Bits counted side by side (no call where the processor's count
        // instruction is not assumed).
        x -= (x >> 1) & 0x5555555555555555ULL;
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        count += qsizetype((x * 0x0101010101010101ULL) >> 56);
    }
    return count;
}

// An 8 x 8 bit matrix turned over: bit r of byte c becomes bit c of byte r.
quint64 transposed8x8(quint64 x)
{
    quint64 t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    x ^= t ^ (t << 28);
    return x;
}

// Each row's null map from the columns' null bits (`nulls`: kNullBytes a
// column): eight columns by eight rows at a time.
void rowMapsOf(const uchar *nulls, qsizetype columns, qsizetype rows, uchar *maps, qsizetype stride)
{
    for (qsizetype group = 0; group * 8 < columns; ++group) {
        const qsizetype inGroup = std::min<qsizetype>(8, columns - group * 8);
        const uchar *groupNulls = nulls + group * 8 * kNullBytes;
        for (qsizetype octet = 0; octet < (rows + 7) >> 3; ++octet) {
            quint64 x = 0;
            for (qsizetype c = 0; c < inGroup; ++c)
                x |= quint64(groupNulls[c * kNullBytes + octet]) << (8 * c);
            const quint64 y = transposed8x8(x);
            uchar *map = maps + octet * 8 * stride + group;
            for (int r = 0; r < 8; ++r)
                map[r * stride] = uchar(y >> (8 * r));
        }
    }
}

// 32 bytes moved as they are. By32 is for code compiled for AVX2
// (writeAllBy32), where the vector of 32 is one move; elsewhere the
// compiler makes a plain 32-byte copy two 16-byte moves.
using KzBytes32 = char __attribute__((vector_size(32), aligned(1), may_alias));
template <bool By32>
__attribute__((always_inline)) inline void move32(char *to, const char *from)
{
    if constexpr (By32)
        *reinterpret_cast<KzBytes32 *>(to) = *reinterpret_cast<const KzBytes32 *>(from);
    else
        std::memcpy(to, from, 32);
}

// A text's length then its bytes at `dst`; where the output goes next.
// Bytes past what a non-null text takes are scribbled on (written next);
// a null text takes none.
template <bool VarLengths, bool By32>
__attribute__((always_inline)) inline char *writeText(char *dst, const char *src, quint64 length, bool isNull)
{
    const quint32 n = quint32(length);
    qsizetype lengthSize = 4;
    if constexpr (VarLengths) {
        if (n <= 0x3FFF) { // one or two bytes, without a test of which
            const quint32 more = n > 0x7F;
            // Low seven bits, the next seven one byte up, the flag between.
            qToLittleEndian<quint16>(quint16(n + (n & ~0x7Fu) + (more << 7)), dst);
            lengthSize = 1 + more;
        } else {
            char *at = dst;
            quint32 v = n;
            while (v >= 0x80) {
                *at++ = char(v | 0x80);
                v >>= 7;
            }
            *at++ = char(v);
            lengthSize = at - dst;
        }
    } else {
        qToLittleEndian<quint32>(n, dst);
    }
    char *const text = dst + lengthSize;
    static_assert(KzColumnBlockWriter::kSlack == 64, "a short text is one or two moves of 32");
    if (length <= 32) {
        move32<By32>(text, src);
    } else if (length <= KzColumnBlockWriter::kSlack) {
        move32<By32>(text, src);
        move32<By32>(text + 32, src + 32);
    } else
        std::memcpy(text, src, n);
    return dst + ((lengthSize + qsizetype(n)) & (qsizetype(isNull) - 1));
}

template <typename Held, typename Written>
char *writeFixed(char *dst, const char *values, qsizetype i, bool isNull)
{
    Held v;
    std::memcpy(&v, values + i * qsizetype(sizeof(Held)), sizeof(Held));
    qToLittleEndian<Written>(Written(v), dst);
    return dst + (qsizetype(sizeof(Written)) & (qsizetype(isNull) - 1));
}

} // namespace

KzColumnBlockWriter::KzColumnBlockWriter(const KzRowTable &table, const QList<KzFieldDef> &fields, bool varLengths)
    : m_table(table), m_fields(fields), m_varLengths(varLengths), m_rows(table.size()),
      m_bitmapBytes(bitmapBytes(fields.size()))
{
}

bool KzColumnBlockWriter::plan()
{
    if (!m_table.isCompact() || m_table.columnCount() != m_fields.size())
        return false;
    m_columns.reserve(size_t(m_fields.size()));
    for (qsizetype f = 0; f < m_fields.size(); ++f)
        if (!planColumn(f))
            return false;
    qsizetype size = m_rows * m_bitmapBytes;
    for (const Column &column : m_columns) {
        for (qsizetype first = 0; first < m_rows; first += kBlock) {
            const qsizetype bytes = measureColumn(column, first, std::min(kBlock, m_rows - first));
            if (bytes < 0)
                return false; // the checks refuse it
            size += bytes;
        }
    }
    m_size = size;
    m_planned = true;
    return true;
}

bool KzColumnBlockWriter::planColumn(qsizetype f)
{
    const KzRowColumn *cells = m_table.column(f);
    if (!cells || cells->count != m_rows || !cells->odd.isEmpty())
        return false;
    const KzFieldType type = m_fields[f].type;
    if (cells->kind != kzCellKindOf(type))
        return false;
    Copy copy = Copy::Text;
    int width = 0;
    switch (type) {
    case KzFieldType::String:
    case KzFieldType::Memo:
    case KzFieldType::Blob: ++m_textColumns; break;
    case KzFieldType::Boolean: copy = Copy::Bool, width = 1; break;
    case KzFieldType::Smallint: copy = Copy::Small, width = 2; break;
    case KzFieldType::Integer: copy = Copy::Fixed4, width = 4; break;
    case KzFieldType::Largeint:
    case KzFieldType::Float:
    case KzFieldType::Currency:
    case KzFieldType::Date:
    case KzFieldType::Time:
    case KzFieldType::DateTime: copy = Copy::Fixed8, width = 8; break;
    case KzFieldType::Unknown: return false;
    }
    m_columns.push_back({cells, copy, width});
    return true;
}

qsizetype KzColumnBlockWriter::measureColumn(const Column &column, qsizetype first, qsizetype rows) const
{
    const KzRowColumn &cells = *column.cells;
    uchar nulls[kNullBytes];
    nullBytesOf(cells, first, rows, nulls);
    switch (column.copy) {
    case Copy::Text:
        return m_varLengths ? textBytes<true>(cells, first, rows, nulls) : textBytes<false>(cells, first, rows, nulls);
    case Copy::Small: {
        const char *values = cells.fixed.at(first * 4);
        for (qsizetype i = 0; i < rows; ++i) {
            qint32 v;
            std::memcpy(&v, values + i * 4, 4);
            if (!isNullIn(nulls, i)
                && (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max()))
                return -1;
        }
        break;
    }
    case Copy::Bool:
    case Copy::Fixed4:
    case Copy::Fixed8: break;
    }
    return (rows - nullCount(nulls)) * column.width;
}

namespace {
#if defined(__x86_64__)
const bool kBlockWriterHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#else
constexpr bool kBlockWriterHasAvx2 = false;
#endif
} // namespace

bool KzColumnBlockWriter::hasMoves(Moves moves)
{
    return moves == Moves::By16 || kBlockWriterHasAvx2;
}

void KzColumnBlockWriter::write(char *out) const
{
    write(out, kBlockWriterHasAvx2 ? Moves::By32 : Moves::By16);
}

void KzColumnBlockWriter::write(char *out, Moves moves) const
{
    Q_ASSERT_X(m_planned, "KzColumnBlockWriter::write", "the table was not planned, or plan() refused it");
#if defined(__x86_64__)
    if (moves == Moves::By32 && kBlockWriterHasAvx2) {
        if (m_varLengths)
            writeAllBy32<true>(out);
        else
            writeAllBy32<false>(out);
        return;
    }
#else
    Q_UNUSED(moves);
#endif
    if (m_varLengths)
        writeAll<true, false>(out);
    else
        writeAll<false, false>(out);
}

#if defined(__x86_64__)
// The rows' loop compiled for AVX2 (writeAll is always inlined), so that
// the copies of texts are 32-byte moves.
template <bool VarLengths>
__attribute__((target("avx2"))) void KzColumnBlockWriter::writeAllBy32(char *out) const
{
    writeAll<VarLengths, true>(out);
}
#endif

template <bool VarLengths, bool By32>
__attribute__((always_inline)) inline void KzColumnBlockWriter::writeAll(char *out) const
{
    const qsizetype columns = qsizetype(m_columns.size());
    // A row's null map is read eight bytes at a time.
    const qsizetype stride = (m_bitmapBytes + 7) & ~qsizetype(7);
    std::vector<uchar> nulls(size_t(std::max<qsizetype>(columns, 8) * kNullBytes));
    std::vector<uchar> maps(size_t(kBlock * stride));
    std::vector<TextCells> texts(static_cast<size_t>(m_textColumns));
    // Each column's cells of the block: its fixed-width values, or its texts.
    struct Source
    {
        Copy copy;
        const char *values;
        const TextCells *texts;
    };
    std::vector<Source> sources(static_cast<size_t>(columns));
    char *dst = out;
    for (qsizetype first = 0; first < m_rows; first += kBlock) {
        const qsizetype rows = std::min(kBlock, m_rows - first);
        qsizetype text = 0;
        for (qsizetype f = 0; f < columns; ++f) {
            const Column &column = m_columns[size_t(f)];
            const KzRowColumn &cells = *column.cells;
            uchar *columnNulls = nulls.data() + f * kNullBytes;
            nullBytesOf(cells, first, rows, columnNulls);
            Source &source = sources[size_t(f)];
            source.copy = column.copy;
            if (column.copy == Copy::Text) {
                TextCells &cellTexts = texts[size_t(text++)];
                textCellsOf(cells, first, rows, columnNulls, &cellTexts);
                source.texts = &cellTexts;
            } else {
                source.values = cells.fixed.at(first * cells.width());
            }
        }
        rowMapsOf(nulls.data(), columns, rows, maps.data(), stride);
        for (qsizetype i = 0; i < rows; ++i) {
            const uchar *map = maps.data() + i * stride;
            if (m_bitmapBytes <= 8)
                std::memcpy(dst, map, 8); // what follows the map is written next
            else
                std::memcpy(dst, map, size_t(m_bitmapBytes));
            dst += m_bitmapBytes;
            // The null bits of 64 columns at a time, taken off one by one.
            for (qsizetype at = 0; at < columns; at += 64) {
                quint64 bits = qFromLittleEndian<quint64>(map + (at >> 3));
                const Source *source = sources.data() + at;
                const Source *const last = sources.data() + std::min(columns, at + 64);
                for (; source != last; ++source, bits >>= 1) {
                    const bool isNull = bits & 1;
                    switch (source->copy) {
                    case Copy::Text:
                        dst = writeText<VarLengths, By32>(dst, source->texts->src[i], source->texts->length[i], isNull);
                        break;
                    case Copy::Bool:
                        *dst = source->values[i] != 0 ? 1 : 0;
                        dst += isNull ? 0 : 1;
                        break;
                    case Copy::Small: dst = writeFixed<qint32, qint16>(dst, source->values, i, isNull); break;
                    case Copy::Fixed4: dst = writeFixed<qint32, qint32>(dst, source->values, i, isNull); break;
                    case Copy::Fixed8: dst = writeFixed<qint64, qint64>(dst, source->values, i, isNull); break;
                    default: Q_UNREACHABLE();
                    }
                }
            }
        }
    }
    Q_ASSERT(dst == out + m_size);
}
