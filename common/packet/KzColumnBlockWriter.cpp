#include "common/packet/KzColumnBlockWriter.h"

#include "common/packet/PacketFormat.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using namespace KzPacketFormat;

// The null bits of `rows` rows from `first` (a multiple of 8), a byte per
// eight rows; rows past the column's bitmap are not null. The bytes of one
// block lie side by side: its bitmap bytes divide the buffer's segment.
void nullBytesOf(const KzRowColumn &column, qsizetype first, qsizetype rows, uchar *out)
{
    const qsizetype from = first >> 3;
    const qsizetype bytes = (rows + 7) >> 3;
    const qsizetype held = std::clamp<qsizetype>(column.nulls.size() - from, 0, bytes);
    if (held > 0)
        std::memcpy(out, column.nulls.at(from), size_t(held));
    std::memset(out + held, 0, size_t(bytes - held));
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

// Whether any of the block's rows is null.
bool anyNullIn(const uchar *nulls, qsizetype rows)
{
    uchar any = 0;
    for (qsizetype b = 0; b < (rows + 7) >> 3; ++b)
        any |= nulls[b];
    return any != 0;
}

// The bytes a length takes before its value.
template <bool VarLengths>
int lengthBytes(quint32 n)
{
    if constexpr (VarLengths)
        return n < 0x80 ? 1 : varUIntSize(n);
    else
        return 4;
}

// Adds each non-null text's length and bytes to its row's size.
template <bool VarLengths>
void addTextSizes(const quint32 *from, const quint32 *to, const uchar *nulls, qsizetype rows, qsizetype *sizes)
{
    for (qsizetype i = 0; i < rows; ++i) {
        const quint32 n = to[i] - from[i];
        const qsizetype bytes = lengthBytes<VarLengths>(n) + qsizetype(n);
        sizes[i] += isNullIn(nulls, i) ? 0 : bytes;
    }
}

// Writes a block's texts of one column: each a length, then its bytes. A
// short text goes in one fixed-size move of 16 or 64 bytes where both sides
// have the room past its end: the rest of the output's row is written
// later, and the heap's bytes after the text are there to read while they
// lie in its own segment (or in one block).
struct TextCopy
{
    const KzRawBuffer &heap;
    char *out;
    const qsizetype *starts; // of the block's rows, and past the last its end
    const uchar *nulls;
    const quint32 *from;
    const quint32 *to;
    qsizetype mapByte;
    char bit;

    template <bool VarLengths>
    void write(qsizetype rows, qsizetype *cursors) const
    {
        const qsizetype heapSize = heap.size();
        const bool chained = heap.isChained();
        const char *const plain = heap.data();
        for (qsizetype i = 0; i < rows; ++i) {
            if (isNullIn(nulls, i)) {
                out[starts[i] + mapByte] |= bit;
                continue;
            }
            const quint32 n = to[i] - from[i];
            char *dst = out + cursors[i];
            if constexpr (VarLengths) {
                quint32 v = n;
                while (v >= 0x80) {
                    *dst++ = char(v | 0x80);
                    v >>= 7;
                }
                *dst++ = char(v);
            } else {
                qToLittleEndian<quint32>(n, dst);
                dst += 4;
            }
            cursors[i] = dst - out + n;
            if (n == 0)
                continue; // an empty text has no bytes to point at
            const qsizetype textAt = from[i];
            const char *const text = chained ? heap.at(textAt) : plain + textAt;
            const qsizetype readable =
                (chained ? std::min(heapSize, (textAt | KzRawBuffer::kSegmentMask) + 1) : heapSize) - textAt;
            const qsizetype room = std::min(readable, qsizetype(out + starts[i + 1] - dst));
            if (n <= 16 && room >= 16)
                std::memcpy(dst, text, 16);
            else if (n <= 64 && room >= 64)
                std::memcpy(dst, text, 64);
            else
                std::memcpy(dst, text, n);
        }
    }
};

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
    // A block of rows at a time: its sizes stay in the cache while every
    // column adds to them.
    m_rowStarts.resize(size_t(m_rows + 1));
    qsizetype at = 0;
    qsizetype sizes[kBlock];
    for (qsizetype first = 0; first < m_rows; first += kBlock) {
        const qsizetype rows = std::min(kBlock, m_rows - first);
        std::fill_n(sizes, rows, m_bitmapBytes);
        for (const Column &column : m_columns)
            if (!measureColumn(column, first, rows, sizes))
                return false; // the checks refuse it
        for (qsizetype i = 0; i < rows; ++i) {
            m_rowStarts[size_t(first + i)] = at;
            at += sizes[i];
        }
    }
    m_rowStarts[size_t(m_rows)] = at;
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
    case KzFieldType::Blob: break;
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

// Adds the column's bytes in the block's rows to their sizes; false when a
// Smallint is out of its range.
bool KzColumnBlockWriter::measureColumn(const Column &column, qsizetype first, qsizetype rows, qsizetype *sizes) const
{
    const KzRowColumn &cells = *column.cells;
    uchar nulls[kBlock / 8];
    nullBytesOf(cells, first, rows, nulls);
    switch (column.copy) {
    case Copy::Text: {
        quint32 from[kBlock], to[kBlock];
        textRangesOf(cells, first, rows, from, to);
        if (m_varLengths)
            addTextSizes<true>(from, to, nulls, rows, sizes);
        else
            addTextSizes<false>(from, to, nulls, rows, sizes);
        return true;
    }
    case Copy::Small: {
        const char *values = cells.fixed.at(first * 4);
        for (qsizetype i = 0; i < rows; ++i) {
            if (isNullIn(nulls, i))
                continue;
            qint32 v;
            std::memcpy(&v, values + i * 4, 4);
            if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
                return false;
            sizes[i] += 2;
        }
        return true;
    }
    case Copy::Bool:
    case Copy::Fixed4:
    case Copy::Fixed8:
        if (!anyNullIn(nulls, rows)) {
            for (qsizetype i = 0; i < rows; ++i)
                sizes[i] += column.width;
            return true;
        }
        for (qsizetype i = 0; i < rows; ++i)
            sizes[i] += isNullIn(nulls, i) ? 0 : column.width;
        return true;
    }
    return true;
}

void KzColumnBlockWriter::write(char *out) const
{
    for (qsizetype first = 0; first < m_rows; first += kBlock)
        writeBlock(out, first, std::min(kBlock, m_rows - first));
}

void KzColumnBlockWriter::writeBlock(char *out, qsizetype first, qsizetype rows) const
{
    qsizetype cursors[kBlock];
    for (qsizetype i = 0; i < rows; ++i) {
        const qsizetype start = m_rowStarts[size_t(first + i)];
        for (qsizetype b = 0; b < m_bitmapBytes; ++b) // a few bytes: no call to memset
            out[start + b] = 0;
        cursors[i] = start + m_bitmapBytes;
    }
    for (qsizetype f = 0; f < qsizetype(m_columns.size()); ++f)
        writeColumn(out, m_columns[size_t(f)], f, first, rows, cursors);
}

void KzColumnBlockWriter::writeColumn(char *out, const Column &column, qsizetype f, qsizetype first, qsizetype rows,
                                      qsizetype *cursors) const
{
    const KzRowColumn &cells = *column.cells;
    const qsizetype *starts = m_rowStarts.data() + first;
    uchar nulls[kBlock / 8];
    nullBytesOf(cells, first, rows, nulls);
    const qsizetype mapByte = f >> 3;
    const char bit = char(1u << (f & 7));
    const auto markNull = [&](qsizetype i) { out[starts[i] + mapByte] |= bit; };
    // Fixed-width cells as held, each written little-endian in its field's
    // width.
    const bool anyNull = anyNullIn(nulls, rows);
    const auto copyFixed = [&]<typename Held, typename Written>() {
        const char *values = cells.fixed.at(first * qsizetype(sizeof(Held)));
        if (!anyNull) {
            for (qsizetype i = 0; i < rows; ++i) {
                Held v;
                std::memcpy(&v, values + i * qsizetype(sizeof(Held)), sizeof(Held));
                qToLittleEndian<Written>(Written(v), out + cursors[i]);
                cursors[i] += qsizetype(sizeof(Written));
            }
            return;
        }
        for (qsizetype i = 0; i < rows; ++i) {
            if (isNullIn(nulls, i)) {
                markNull(i);
                continue;
            }
            Held v;
            std::memcpy(&v, values + i * qsizetype(sizeof(Held)), sizeof(Held));
            qToLittleEndian<Written>(Written(v), out + cursors[i]);
            cursors[i] += qsizetype(sizeof(Written));
        }
    };

    switch (column.copy) {
    case Copy::Text: {
        quint32 from[kBlock], to[kBlock];
        textRangesOf(cells, first, rows, from, to);
        const TextCopy copy{cells.heap, out, starts, nulls, from, to, mapByte, bit};
        if (m_varLengths)
            copy.write<true>(rows, cursors);
        else
            copy.write<false>(rows, cursors);
        return;
    }
    case Copy::Bool: {
        const char *values = cells.fixed.at(first);
        for (qsizetype i = 0; i < rows; ++i) {
            if (isNullIn(nulls, i)) {
                markNull(i);
                continue;
            }
            out[cursors[i]++] = values[i] ? 1 : 0;
        }
        return;
    }
    case Copy::Small: copyFixed.template operator()<qint32, qint16>(); return; // in range: measured
    case Copy::Fixed4: copyFixed.template operator()<qint32, qint32>(); return;
    case Copy::Fixed8: copyFixed.template operator()<qint64, qint64>(); return;
    }
}
