#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/packet/PacketFormat.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace KzPacketFormat;

QString kindName(KzPacketKind kind)
{
    return kind == KzPacketKind::Delta ? QStringLiteral("变更数据包") : QStringLiteral("数据包");
}

// Reads one packet front to back. Every count and length is checked against
// the bytes that are left before anything is allocated for it, so damaged or
// hostile input fails with a KzError and costs no more memory than its size.
class KzPacketReader
{
public:
    explicit KzPacketReader(const QByteArray &bytes)
        : m_begin(reinterpret_cast<const uchar *>(bytes.constData())), m_at(m_begin), m_end(m_begin + bytes.size())
    {
    }

    void readHeader(KzPacketKind expected)
    {
        if (m_end - m_at < FixedHeaderSize || std::memcmp(m_at, Magic, sizeof Magic) != 0)
            damaged(QStringLiteral("不是数据包"));
        m_at += sizeof Magic;
        const quint16 version = readInt<quint16>();
        if (version != Version1 && version != Version2)
            throw KzError(QStringLiteral("数据包格式版本%1不受支持（本程序读取版本%2至%3）")
                              .arg(version)
                              .arg(Version1)
                              .arg(Version2));
        if (m_end - m_begin < (version == Version1 ? HeaderSize : MinHeaderSizeV2))
            damaged(QStringLiteral("不是数据包"));
        m_varLengths = version == Version2;
        const quint8 kind = readInt<quint8>();
        if (kind != quint8(KzPacketKind::Data) && kind != quint8(KzPacketKind::Delta))
            damaged(QStringLiteral("未知的数据包种类%1").arg(kind));
        if (KzPacketKind(kind) != expected)
            throw KzError(QStringLiteral("数据包种类不符：需要%1，收到的是%2")
                              .arg(kindName(expected), kindName(KzPacketKind(kind))));
        if (readInt<quint8>() != 0)
            damaged(QStringLiteral("保留字节不为0"));
    }

    QList<KzFieldDef> readFields()
    {
        const quint32 count = readCount();
        if (count > MaxFields || qint64(count) * (m_varLengths ? MinFieldDefSizeV2 : MinFieldDefSizeV1) > left())
            damaged(QStringLiteral("字段数%1超出数据长度").arg(count));
        QList<KzFieldDef> fields;
        fields.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            KzFieldDef field;
            const quint32 nameLength = m_varLengths ? readVarUInt() : readInt<quint16>();
            if (nameLength > std::numeric_limits<quint16>::max())
                damaged(QStringLiteral("第%1个字段名的长度%2超过上限").arg(i + 1).arg(nameLength));
            field.name =
                readUtf8(need(nameLength), nameLength, [&] { return QStringLiteral("第%1个字段名").arg(i + 1); });
            const quint8 type = readInt<quint8>();
            if (!kzIsValidFieldType(type))
                damaged(QStringLiteral("字段“%1”的类型%2未知").arg(field.name, QString::number(type)));
            field.type = KzFieldType(type);
            if (m_varLengths) {
                const quint32 size = readVarUInt();
                if (size > quint32(std::numeric_limits<qint32>::max()))
                    damaged(QStringLiteral("字段“%1”的长度%2无效").arg(field.name, QString::number(size)));
                field.size = qint32(size);
            } else {
                field.size = readInt<qint32>();
                if (field.size < 0)
                    damaged(QStringLiteral("字段“%1”的长度%2无效").arg(field.name, QString::number(field.size)));
            }
            const quint8 flags = readInt<quint8>();
            if (flags & ~KnownFlags)
                damaged(QStringLiteral("字段“%1”的标志%2未知").arg(field.name, QString::number(flags)));
            field.required = flags & FlagRequired;
            field.readOnly = flags & FlagReadOnly;
            fields.append(std::move(field));
        }
        m_fields = fields;
        m_types.clear();
        for (const KzFieldDef &field : std::as_const(m_fields))
            m_types.push_back(field.type);
        m_bitmapBytes = bitmapBytes(fields.size());
        return fields;
    }

    // `minRowBytes` is the smallest encoding of one row of this kind.
    quint32 readRowCount(qsizetype minRowBytes)
    {
        const quint32 count = readCount();
        if (qint64(count) * std::max<qsizetype>(m_fields.size(), 1) > MaxCells)
            damaged(QStringLiteral("记录数%1超过上限").arg(count));
        if (minRowBytes == 0 ? count != 0 : qint64(count) * minRowBytes > left())
            damaged(QStringLiteral("记录数%1超出数据长度").arg(count));
        return count;
    }

    qsizetype bitmapSize() const { return m_bitmapBytes; }

    // The data rows straight into the table's columns, a block of rows at a
    // time: the block's bytes are checked row by row in the order they come,
    // each fixed-width value going straight to its place in its column and
    // each text noting where it lies; then each text column takes its cells
    // of the block in one go while the block's bytes are still in the cache
    // (copying its texts side by side and checking them as one run). No
    // QVariant is made. The first damage in the packet's order is the one
    // reported: the texts, checked after the rest of their block, are looked
    // at again cell by cell where that block is damaged.
    void readDataRows(KzRowTable &table, quint32 rows)
    {
        const qsizetype fields = m_fields.size();
        // As many rows as the packet has, up to a block: a short packet of
        // many fields sets aside no more than its rows take.
        m_blockRows = std::min<qsizetype>(kRowBlock, rows);
        std::vector<KzCellAt> cells(size_t(m_blockRows * fields));
        std::vector<quint64> nullMasks(size_t(fields * kMaskWords));
        m_sinks.assign(size_t(fields), KzFieldSink{});
        KzRowColumn *columns = table.columnsForFilling();
        const char *base = reinterpret_cast<const char *>(m_begin);
        const char *end = reinterpret_cast<const char *>(m_end);
        for (qsizetype f = 0; f < fields; ++f) {
            KzFieldSink &sink = m_sinks[size_t(f)];
            sink.width = isTextual(m_types[size_t(f)]) ? 0 : columns[f].width();
            sink.nullMask = nullMasks.data() + f * kMaskWords;
            if (sink.width == 0)
                sink.out = reinterpret_cast<char *>(cells.data() + f * m_blockRows);
        }
        // A row of one-byte lengths takes at most this much: where as much is
        // left, its cells are read without asking each whether it fits.
        const qsizetype roomyRow = m_bitmapBytes + fields * kMaxPlainCell;
        for (quint32 first = 0; first < rows; first += kRowBlock) {
            const qsizetype block = std::min<qsizetype>(kRowBlock, rows - first);
            std::fill(nullMasks.begin(), nullMasks.end(), 0);
            for (qsizetype f = 0; f < fields; ++f)
                if (m_sinks[size_t(f)].width != 0)
                    m_sinks[size_t(f)].out = columns[f].beginFixedRun(block);
            for (qsizetype i = 0; i < block; ++i) {
                if (const uchar *next = !m_varLengths ? readPlainRow<false, false>(i)
                        : m_end - m_at >= roomyRow    ? readPlainRow<true, true>(i)
                                                      : readPlainRow<true, false>(i)) {
                    m_at = next;
                    continue;
                }
                try {
                    readDataRowCells(i, first + i);
                } catch (const KzError &) {
                    refuseFirstBadText(cells.data(), first, i, m_field);
                    throw;
                }
            }
            for (qsizetype f = 0; f < fields; ++f) {
                const KzCellAt *column = cells.data() + f * m_blockRows;
                switch (m_types[size_t(f)]) {
                case KzFieldType::String:
                case KzFieldType::Memo:
                    if (!columns[f].appendTextsAt(base, end, column, block, true)) {
                        refuseFirstBadText(cells.data(), first, block, 0);
                        damaged(QStringLiteral("文本不是有效的UTF-8文本")); // the check above names it
                    }
                    break;
                case KzFieldType::Blob: columns[f].appendTextsAt(base, end, column, block, false); break;
                case KzFieldType::Unknown: break;
                default: columns[f].endFixedRun(block, m_sinks[size_t(f)].nullMask); break;
                }
            }
            for (qsizetype i = 0; i < block; ++i)
                table.endRow();
        }
    }

    KzDeltaRow readDeltaRow(qsizetype rowNo)
    {
        KzDeltaRow row;
        const quint8 status = readInt<quint8>();
        if (status > quint8(KzUpdateStatus::Deleted))
            damaged(QStringLiteral("第%1行的更新状态%2未知").arg(rowNo + 1).arg(status));
        row.status = KzUpdateStatus(status);
        const uchar *assigned = nullptr;
        if (row.status == KzUpdateStatus::Modified) {
            assigned = readBitmap(rowNo);
            row.assigned.resize(m_fields.size());
        }
        const uchar *nulls = readBitmap(rowNo);
        row.values.reserve(m_fields.size());
        for (qsizetype f = 0; f < m_fields.size(); ++f) {
            const bool isNull = testBit(nulls, f);
            if (assigned) {
                if (!testBit(assigned, f)) {
                    if (!isNull)
                        damaged(QStringLiteral("第%1行字段“%2”未修改却带有值")
                                    .arg(QString::number(rowNo + 1), m_fields[f].name));
                    row.values.emplaceBack(); // untouched
                    continue;
                }
                row.assigned.setBit(f);
                if (isNull) {
                    row.values.append(kzNull()); // cleared
                    continue;
                }
            } else if (isNull) {
                row.values.emplaceBack();
                continue;
            }
            row.values.append(readValue(f, rowNo));
        }
        return row;
    }

    void readEnd()
    {
        if (m_at != m_end)
            damaged(QStringLiteral("记录之后还有%1个多余字节").arg(m_end - m_at));
    }

private:
    [[noreturn]] static void damaged(const QString &detail)
    {
        throw KzError(QStringLiteral("数据包已损坏：") + detail);
    }

    qint64 left() const { return m_end - m_at; }

    const uchar *need(qint64 n)
    {
        if (n > left())
            damaged(QStringLiteral("在第%1字节处意外结束").arg(m_at - m_begin));
        const uchar *at = m_at;
        m_at += n;
        return at;
    }

    template <typename T>
    T readInt()
    {
        return qFromLittleEndian<T>(need(sizeof(T)));
    }

    // Unsigned LEB128 of at most 32 bits, in its shortest form only (so that
    // a packet has one encoding and re-encodes to the same bytes).
    quint32 readVarUInt()
    {
        const qint64 at = m_at - m_begin;
        quint64 value = 0;
        for (int i = 0; i < MaxVarUIntBytes; ++i) {
            const uchar byte = *need(1);
            value |= quint64(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80)) {
                if (value > std::numeric_limits<quint32>::max())
                    damaged(QStringLiteral("第%1字节处的数值超过32位").arg(at));
                if (i > 0 && byte == 0)
                    damaged(QStringLiteral("第%1字节处的数值不是最短编码").arg(at));
                return quint32(value);
            }
        }
        damaged(QStringLiteral("第%1字节处的数值超过32位").arg(at));
    }

    // A field or row count, or the length of a value.
    quint32 readCount()
    {
        if (m_varLengths && m_at < m_end && *m_at < 0x80)
            return *m_at++; // most lengths are one byte
        return m_varLengths ? readVarUInt() : readInt<quint32>();
    }

    static bool testBit(const uchar *map, qsizetype bit) { return map[bit / 8] & (1u << (bit % 8)); }

    const uchar *readBitmap(qsizetype rowNo)
    {
        const uchar *map = need(m_bitmapBytes);
        const int usedInLast = m_fields.size() % 8;
        if (usedInLast != 0 && (map[m_bitmapBytes - 1] >> usedInLast) != 0)
            damaged(QStringLiteral("第%1行的位图含有多余的位").arg(rowNo + 1));
        return map;
    }

    template <typename Describe>
    QString readUtf8(const uchar *data, qsizetype length, Describe describe)
    {
        if (length == 0)
            return QStringLiteral(""); // empty text, which is not null
        QString text(length, Qt::Uninitialized);
        QChar *end = m_decoder.appendToBuffer(text.data(), QByteArrayView(data, length));
        if (m_decoder.hasError())
            damaged(describe() + QStringLiteral("不是有效的UTF-8文本"));
        text.truncate(end - text.constData());
        return text;
    }

    QVariant readValue(qsizetype f, qsizetype rowNo)
    {
        switch (m_fields[f].type) {
        case KzFieldType::String:
        case KzFieldType::Memo: {
            const quint32 length = readCount();
            return readUtf8(need(length), length, [&] {
                return QStringLiteral("第%1行字段“%2”").arg(QString::number(rowNo + 1), m_fields[f].name);
            });
        }
        case KzFieldType::Smallint: return int(readInt<qint16>());
        case KzFieldType::Integer: return int(readInt<qint32>());
        case KzFieldType::Largeint: return qint64(readInt<qint64>());
        case KzFieldType::Boolean: {
            const quint8 b = readInt<quint8>();
            if (b > 1)
                damaged(QStringLiteral("第%1行字段“%2”的布尔值%3无效")
                            .arg(QString::number(rowNo + 1), m_fields[f].name, QString::number(b)));
            return bool(b);
        }
        case KzFieldType::Float: {
            const quint64 bits = readInt<quint64>();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case KzFieldType::Currency: return QVariant::fromValue(KzMoney::fromUnits(readInt<qint64>()));
        case KzFieldType::Date:
        case KzFieldType::Time:
        case KzFieldType::DateTime: {
            const qint64 ms = readInt<qint64>();
            if (ms < MinDateMs || ms > MaxDateMs)
                damaged(QStringLiteral("第%1行字段“%2”的日期超出0001-01-01至9999-12-31")
                            .arg(QString::number(rowNo + 1), m_fields[f].name));
            return dateTimeFromMs(ms);
        }
        case KzFieldType::Blob: {
            const quint32 length = readCount();
            const uchar *data = need(length);
            return QByteArray(reinterpret_cast<const char *>(data), length);
        }
        case KzFieldType::Unknown: break;
        }
        damaged(QStringLiteral("字段类型未知")); // readFields() lets no such field through
    }

    static constexpr qsizetype kRowBlock = KzRowColumn::kEndBlock;
    static constexpr qsizetype kMaskWords = kRowBlock / 64;
    // The most a cell takes in a row readPlainRow reads with one-byte
    // lengths: a length byte under 0x80 and its bytes.
    static constexpr qsizetype kMaxPlainCell = 1 + 0x7F;

    static bool isTextual(KzFieldType type)
    {
        return type == KzFieldType::String || type == KzFieldType::Memo || type == KzFieldType::Blob;
    }

    // Where a field's cells of the block go. Texts and bytes (width 0): a
    // KzCellAt each, side by side. Fixed-width values: `width` bytes each
    // (a Smallint widened to four) in the column's run, a null as zeros with
    // its bit in `nullMask`.
    struct KzFieldSink
    {
        char *out = nullptr;
        quint64 *nullMask = nullptr;
        int width = 0;
    };

    // Cell i of the field's sink is null.
    static void putNull(const KzFieldSink &sink, qsizetype i)
    {
        sink.nullMask[i >> 6] |= quint64(1) << (i & 63);
        switch (sink.width) {
        case 0: reinterpret_cast<KzCellAt *>(sink.out)[i] = {KzCellAt::kNull, 0}; break;
        case 1: sink.out[i] = 0; break;
        case 4: qToUnaligned<quint32>(0, sink.out + i * 4); break;
        default: qToUnaligned<quint64>(0, sink.out + i * 8); break;
        }
    }

    // Row i of the block as readDataRowCells reads it, where nothing in it
    // is out of the ordinary: every length within its first byte (version
    // 2), every value there and in its range. Returns where the row ends,
    // or nullptr for readDataRowCells to read the row again (and to name
    // what is wrong, or to read its longer lengths): a row of a list's
    // texts and numbers, which is most of them, is read without keeping
    // its place where a refusal would find it.
    // With `Roomy`, the caller saw that the rest of the packet holds the
    // longest such row (kMaxPlainCell bytes a cell), so nothing is read past
    // its end without asking.
    template <bool VarLengths, bool Roomy>
    const uchar *readPlainRow(qsizetype i) const
    {
        static_assert(VarLengths || !Roomy, "a four-byte length may reach past any room");
        const uchar *at = m_at;
        const uchar *const end = m_end;
        if (!Roomy && end - at < m_bitmapBytes)
            return nullptr;
        const uchar *nulls = at;
        at += m_bitmapBytes;
        const qsizetype fields = qsizetype(m_types.size());
        if ((fields & 7) != 0 && (nulls[m_bitmapBytes - 1] >> (fields & 7)) != 0)
            return nullptr;
        const KzFieldType *types = m_types.data();
        const KzFieldSink *sinks = m_sinks.data();
        // The null map sixty-four fields at a time, each field's bit shifted
        // out in turn.
        for (qsizetype word = 0; word < fields; word += 64) {
            quint64 isNull = nullBits(nulls, word, end);
            const qsizetype wordEnd = std::min<qsizetype>(fields, word + 64);
            for (qsizetype f = word; f < wordEnd; ++f, isNull >>= 1) {
                const KzFieldSink &sink = sinks[f];
                if (isNull & 1) {
                    putNull(sink, i);
                    continue;
                }
                switch (types[f]) {
                case KzFieldType::String:
                case KzFieldType::Memo:
                case KzFieldType::Blob: {
                    quint32 length;
                    if constexpr (VarLengths) {
                        if ((!Roomy && at == end) || *at >= 0x80)
                            return nullptr;
                        length = *at++;
                    } else {
                        if (end - at < 4)
                            return nullptr;
                        length = qFromLittleEndian<quint32>(at);
                        at += 4;
                    }
                    if (!Roomy && end - at < qint64(length))
                        return nullptr;
                    reinterpret_cast<KzCellAt *>(sink.out)[i] = {quint32(at - m_begin), length};
                    at += length;
                    continue;
                }
                case KzFieldType::Smallint:
                    if (!Roomy && end - at < 2)
                        return nullptr;
                    qToUnaligned<qint32>(qFromLittleEndian<qint16>(at), sink.out + i * 4);
                    at += 2;
                    continue;
                case KzFieldType::Integer:
                    if (!Roomy && end - at < 4)
                        return nullptr;
                    qToUnaligned<qint32>(qFromLittleEndian<qint32>(at), sink.out + i * 4);
                    at += 4;
                    continue;
                case KzFieldType::Largeint:
                case KzFieldType::Currency:
                case KzFieldType::Float:
                    if (!Roomy && end - at < 8)
                        return nullptr;
                    qToUnaligned<qint64>(qFromLittleEndian<qint64>(at), sink.out + i * 8);
                    at += 8;
                    continue;
                case KzFieldType::Boolean:
                    if ((!Roomy && at == end) || *at > 1)
                        return nullptr;
                    sink.out[i] = char(*at++);
                    continue;
                case KzFieldType::Date:
                case KzFieldType::Time:
                case KzFieldType::DateTime: {
                    if (!Roomy && end - at < 8)
                        return nullptr;
                    const qint64 ms = qFromLittleEndian<qint64>(at);
                    if (ms < MinDateMs || ms > MaxDateMs)
                        return nullptr;
                    qToUnaligned<qint64>(ms, sink.out + i * 8);
                    at += 8;
                    continue;
                }
                case KzFieldType::Unknown: break;
                }
                return nullptr;
            }
        }
        return at;
    }

    // The bits of a row's null map from field `word` (a multiple of 64) on,
    // the first field's the lowest: eight bytes at once where the packet has
    // them (bits past the map are the row's bytes after it, which the caller
    // does not look at).
    quint64 nullBits(const uchar *nulls, qsizetype word, const uchar *end) const
    {
        const uchar *from = nulls + (word >> 3);
        if (end - from >= 8)
            return qFromLittleEndian<quint64>(from);
        quint64 bits = 0;
        for (const uchar *b = from; b < nulls + m_bitmapBytes && b - from < 8; ++b)
            bits |= quint64(*b) << (8 * (b - from));
        return bits;
    }

    // Row i of the block (the packet's row `rowNo`), checked but for its
    // texts' UTF-8, each cell to its field's sink. On damage m_field is the
    // field being read (-1: the null map), so that the caller knows which
    // cells were read. The position is kept in a local and given back to
    // m_at before anything that may refuse the packet (which names the byte
    // it stopped at).
    void readDataRowCells(qsizetype i, qsizetype rowNo)
    {
        m_field = -1;
        const uchar *nulls = readBitmap(rowNo);
        const qsizetype fields = qsizetype(m_types.size());
        const KzFieldType *types = m_types.data();
        const KzFieldSink *sinks = m_sinks.data();
        const uchar *at = m_at;
        qsizetype f = 0;
        // The value's bytes, after checking that they are there.
        const auto fixed = [&](qint64 width) {
            if (m_end - at < width) {
                m_at = at;
                need(width); // refuses
            }
            const uchar *value = at;
            at += width;
            return value;
        };
        try {
            for (; f < fields; ++f) {
                const KzFieldSink &sink = sinks[f];
                if ((nulls[f >> 3] >> (f & 7)) & 1) {
                    putNull(sink, i);
                    continue;
                }
                switch (types[f]) {
                case KzFieldType::String:
                case KzFieldType::Memo:
                case KzFieldType::Blob: {
                    quint32 length;
                    if (m_varLengths && at < m_end && *at < 0x80) {
                        length = *at++; // most lengths are one byte
                    } else {
                        m_at = at;
                        length = readCount();
                        at = m_at;
                    }
                    if (m_end - at < qint64(length)) {
                        m_at = at;
                        need(length); // refuses
                    }
                    reinterpret_cast<KzCellAt *>(sink.out)[i] = {quint32(at - m_begin), length};
                    at += length;
                    continue;
                }
                case KzFieldType::Smallint:
                    qToUnaligned<qint32>(qFromLittleEndian<qint16>(fixed(2)), sink.out + i * 4);
                    continue;
                case KzFieldType::Integer:
                    qToUnaligned<qint32>(qFromLittleEndian<qint32>(fixed(4)), sink.out + i * 4);
                    continue;
                case KzFieldType::Largeint:
                case KzFieldType::Currency:
                case KzFieldType::Float:
                    qToUnaligned<qint64>(qFromLittleEndian<qint64>(fixed(8)), sink.out + i * 8);
                    continue;
                case KzFieldType::Boolean: {
                    const uchar b = *fixed(1);
                    if (b > 1) {
                        m_at = at - 1;
                        damaged(QStringLiteral("第%1行字段“%2”的布尔值%3无效")
                                    .arg(QString::number(rowNo + 1), m_fields[f].name, QString::number(b)));
                    }
                    sink.out[i] = char(b);
                    continue;
                }
                case KzFieldType::Date:
                case KzFieldType::Time:
                case KzFieldType::DateTime: {
                    const qint64 ms = qFromLittleEndian<qint64>(fixed(8));
                    if (ms < MinDateMs || ms > MaxDateMs) {
                        m_at = at - 8;
                        damaged(QStringLiteral("第%1行字段“%2”的日期超出0001-01-01至9999-12-31")
                                    .arg(QString::number(rowNo + 1), m_fields[f].name));
                    }
                    qToUnaligned<qint64>(ms, sink.out + i * 8);
                    continue;
                }
                case KzFieldType::Unknown: break;
                }
                damaged(QStringLiteral("字段类型未知")); // readFields() lets no such field through
            }
        } catch (const KzError &) {
            m_field = f;
            throw;
        }
        m_at = at;
    }

    // The first text of the block, in the packet's order, that is not valid
    // UTF-8, refused; its cells are those of rows `first` on, read whole for
    // `rows` rows and then up to field `fields` of the next.
    void refuseFirstBadText(const KzCellAt *cells, qsizetype first, qsizetype rows, qsizetype fields) const
    {
        const char *base = reinterpret_cast<const char *>(m_begin);
        for (qsizetype i = 0; i <= rows && i < m_blockRows; ++i) {
            const qsizetype upTo = i < rows ? m_fields.size() : fields;
            for (qsizetype f = 0; f < upTo; ++f) {
                const KzFieldType type = m_types[size_t(f)];
                const KzCellAt &cell = cells[f * m_blockRows + i];
                if ((type == KzFieldType::String || type == KzFieldType::Memo) && cell.at != KzCellAt::kNull
                    && !kzIsValidUtf8Within(base, base + cell.at, cell.length))
                    damaged(QStringLiteral("第%1行字段“%2”").arg(QString::number(first + i + 1), m_fields[f].name)
                            + QStringLiteral("不是有效的UTF-8文本"));
            }
        }
    }

    // Milliseconds since 1899-12-30 00:00 back to a wall-clock date and time
    // (KzWallClock.h), so that days without a local midnight read too.
    QDateTime dateTimeFromMs(qint64 ms)
    {
        qint64 days = ms / MsPerDay;
        qint64 rest = ms % MsPerDay;
        if (rest < 0) {
            rest += MsPerDay;
            --days;
        }
        if (days != m_lastDays) {
            m_lastDays = days;
            m_lastDate = kOleEpoch.addDays(days);
        }
        return kzWallClock(m_lastDate, QTime::fromMSecsSinceStartOfDay(int(rest)));
    }

    const uchar *const m_begin;
    const uchar *m_at;
    const uchar *const m_end;
    QList<KzFieldDef> m_fields;
    std::vector<KzFieldType> m_types; // of m_fields, read row by row
    qsizetype m_bitmapBytes = 0;
    qsizetype m_blockRows = 0;        // rows of a block of data rows (readDataRows)
    std::vector<KzFieldSink> m_sinks; // of m_fields, for a block of data rows
    qsizetype m_field = -1;           // the field of the data row being read (readDataRowCells)
    bool m_varLengths = false;        // version 2
    // A leading U+FEFF is part of the text, not a byte-order mark to drop.
    QStringDecoder m_decoder{QStringDecoder::Utf8,
                             QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    qint64 m_lastDays = std::numeric_limits<qint64>::min();
    QDate m_lastDate;
};

} // namespace

namespace {

// Header, field definitions, row count, rows, end: the same for both kinds.
// A row is at least its null map plus `rowPrefix` bytes (a delta's status);
// a data packet without fields therefore has no rows.
template <typename Packet, typename ReadRow>
Packet decodePacket(const QByteArray &bytes, KzPacketKind kind, qsizetype rowPrefix, ReadRow readRow)
{
    KzPacketReader reader(bytes);
    reader.readHeader(kind);
    Packet packet;
    packet.fields = reader.readFields();
    const quint32 rows = reader.readRowCount(rowPrefix + reader.bitmapSize());
    packet.rows.reserve(rows);
    for (quint32 r = 0; r < rows; ++r)
        packet.rows.append(readRow(reader, r));
    reader.readEnd();
    return packet;
}

} // namespace

KzDataPacket kzDecodeDataPacket(const QByteArray &bytes)
{
    KzPacketReader reader(bytes);
    reader.readHeader(KzPacketKind::Data);
    KzDataPacket packet;
    packet.fields = reader.readFields();
    const quint32 rows = reader.readRowCount(reader.bitmapSize());
    QList<KzFieldType> types;
    types.reserve(packet.fields.size());
    for (const KzFieldDef &field : std::as_const(packet.fields))
        types.append(field.type);
    // Room for the rows' fixed-width values is set aside from the row count
    // (every column growing a value at a time would copy most of itself on
    // the way), but only as far as the packet's own size vouches for it, so
    // a damaged count costs no more than the packet does; beyond that the
    // columns grow with the rows actually read.
    qsizetype rowWidth = 0;
    for (const KzFieldType type : std::as_const(types)) {
        KzRowColumn column;
        column.kind = kzCellKindOf(type);
        rowWidth += column.width();
    }
    const qsizetype vouched = rowWidth > 0 ? 2 * bytes.size() / rowWidth : 0;
    packet.rows.beginColumns(types, std::min<qsizetype>(rows, vouched));
    reader.readDataRows(packet.rows, rows);
    reader.readEnd();
    packet.rows.squeeze();
    return packet;
}

KzDeltaPacket kzDecodeDelta(const QByteArray &bytes)
{
    return decodePacket<KzDeltaPacket>(bytes, KzPacketKind::Delta, 1,
                                       [](KzPacketReader &reader, quint32 r) { return reader.readDeltaRow(r); });
}

KzPacketKind kzPacketKind(const QByteArray &bytes)
{
    if (bytes.size() < FixedHeaderSize || std::memcmp(bytes.constData(), Magic, sizeof Magic) != 0)
        return KzPacketKind::Invalid;
    const uchar *at = reinterpret_cast<const uchar *>(bytes.constData()) + sizeof Magic;
    const quint16 version = qFromLittleEndian<quint16>(at);
    if (version == Version1 ? bytes.size() < HeaderSize : version != Version2 || bytes.size() < MinHeaderSizeV2)
        return KzPacketKind::Invalid;
    const quint8 kind = at[2];
    if (kind != quint8(KzPacketKind::Data) && kind != quint8(KzPacketKind::Delta))
        return KzPacketKind::Invalid;
    return KzPacketKind(kind);
}
