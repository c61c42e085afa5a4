/*
 * Encodes tables and change rows into one contiguous little-endian packet: a header with the field
 * definitions and the row count, then the rows. kzEncodePacket, kzEncodeDelta and KzPacketStream
 * all build on KzPacketWriter, whose constructor writes the whole header, so the row count must be
 * known before the first row. Row by row, a null map comes first and then the values that are not
 * null. Cells already held in the packet's form are copied, and others go through the type checks
 * of writeValue. Whatever does not fit ends in a KzError, and take() hands over the finished
 * bytes.
 */
#include "common/packet/DataPacket.h"
#include "common/packet/KzColumnBlockWriter.h"
#include "common/packet/KzLargePages.h"
#include "common/packet/KzPacketStream.h"
#include "common/packet/PacketCodec.h"
#include "common/packet/PacketFormat.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

#include <QDateTime>
#include <QStringEncoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace KzPacketFormat;

// Being noreturn, it lets the checks below go on without a return after a refusal. The exception
// leaves the half-written packet to be destroyed with its writer.
[[noreturn]] void refuse(const QString &detail)
{
    throw KzError(QStringLiteral("无法生成数据包：") + detail);
}

QString describeCell(const KzFieldDef &field, qsizetype row)
{
    // Rows count from 0 in the code and from 1 in messages. The three texts go into one arg()
    // call, so a field name that itself contains %3 is not taken for a placeholder.
    return QStringLiteral("第%1行字段“%2”（%3）")
        .arg(QString::number(row + 1), field.name, kzFieldTypeName(field.type));
}

[[noreturn]] void refuseValue(const KzFieldDef &field, qsizetype row, const QVariant &value)
{
    refuse(describeCell(field, row)
           + QStringLiteral("的值（%1）不符合字段类型").arg(QString::fromLatin1(value.typeName())));
}

// An integral number within [lo, hi]: any integer type, or a floating value
// without a fraction (databases hand out 3.0 for an integer in places).
bool integerValue(const QVariant &value, qint64 lo, qint64 hi, qint64 *out)
{
    // The stored type decides, not what QVariant could convert: a string holding "3" is no integer
    // here and returns false. On false, *out is left untouched.
    const int t = value.typeId();
    if (t == QMetaType::ULongLong || t == QMetaType::ULong) {
        const quint64 u = value.toULongLong();
        // The first test keeps the cast honest: 2^63 as a quint64 would turn into a negative
        // qint64 and pass the comparison with hi. lo is not tested, which holds as long as callers
        // pass a lo of zero or less, as they do here.
        if (u > quint64(std::numeric_limits<qint64>::max()) || qint64(u) > hi)
            return false;
        *out = qint64(u);
        return true;
    }
    if (kzIsIntegerTypeId(t)) {
        const qint64 v = value.toLongLong();
        if (v < lo || v > hi)
            return false;
        *out = v;
        return true;
    }
    if (kzIsFloatTypeId(t)) {
        const double d = value.toDouble();
        // 2^63 is the first double beyond qint64.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return false;
        // The range test above makes this cast defined; converting a double outside qint64 is
        // undefined behaviour. 3.0 becomes 3, while 3.5 has already failed the trunc comparison.
        const qint64 v = qint64(d);
        if (v < lo || v > hi)
            return false;
        *out = v;
        return true;
    }
    return false;
}

// Yields the amount in units of 1/KzMoney::Scale. A KzMoney gives its units directly, a floating
// value is scaled and must be finite, and an integer counts as whole currency, so 5 becomes 5 *
// Scale units.
bool moneyValue(const QVariant &value, qint64 *units)
{
    const int t = value.typeId();
    if (t == qMetaTypeId<KzMoney>()) {
        *units = value.value<KzMoney>().units();
        return true;
    }
    if (kzIsFloatTypeId(t)) {
        const double scaled = value.toDouble() * double(KzMoney::Scale);
        // The limit literal rounds to 2^63 as a double, so >= also turns away 2^63 itself, which
        // would not fit the qint64 units.
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 9223372036854775807.0)
            return false;
        *units = KzMoney::fromDouble(value.toDouble()).units();
        return true;
    }
    qint64 whole = 0;
    if (!kzIsIntegerTypeId(t)
        || !integerValue(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), &whole))
        return false;
    // The builtin returns true on overflow, hence the negation: a whole amount that fits qint64
    // but not once scaled is reported as not fitting instead of wrapping round.
    return !__builtin_mul_overflow(whole, KzMoney::Scale, units);
}

// Milliseconds since 1899-12-30 00:00 of the wall-clock date and time. Only
// date() and time() count: a local QDateTime whose time fell in a clock gap is
// "invalid" to Qt and still names its wall clock.
bool dateValue(const QVariant &value, KzFieldType type, qint64 *ms)
{
    QDate date;
    QTime time(0, 0);
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = kzWallClock(value.toDateTime());
        if (!dt.isValid())
            return false;
        date = dt.date();
        time = dt.time();
        break;
    }
    // A plain date keeps the midnight that time was initialised with.
    case QMetaType::QDate: date = value.toDate(); break;
    case QMetaType::QTime:
        // A time without a date is accepted for Time fields only. It is placed on the epoch day,
        // so days is 0 and 00:00:01 is written as 1000.
        if (type != KzFieldType::Time)
            return false;
        date = kOleEpoch;
        time = value.toTime();
        break;
    default: return false;
    }
    if (!date.isValid() || !time.isValid())
        return false;
    // Days before the epoch are negative while the time of day still counts forward: 1899-12-29
    // 18:00 gives -86400000 + 64800000 = -21600000. The range is checked in days, before the
    // multiplication, because QDate reaches days whose milliseconds would overflow qint64.
    const qint64 days = kOleEpoch.daysTo(date);
    if (days < MinDateMs / MsPerDay || days > MaxDateMs / MsPerDay)
        return false;
    *ms = days * MsPerDay + time.msecsSinceStartOfDay();
    return true;
}

// Appends to a byte array that grows geometrically; little-endian throughout.
class KzPacketWriter
{
public:
    // `rowBytes`: the bytes of all rows when known beforehand (-1: not
    // known), so that the packet is one allocation of its size.
    KzPacketWriter(KzPacketKind kind, const QList<KzFieldDef> &fields, qsizetype rowCount, quint16 version,
                   qsizetype rowBytes = -1)
        : m_fields(fields), m_bitmapBytes(bitmapBytes(fields.size())), m_varLengths(version == Version2)
    {
        // The version has to be settled before anything is written, since m_varLengths decides the
        // form of every count and length that follows.
        if (version != Version1 && version != Version2)
            refuse(QStringLiteral("数据包格式版本%1未知").arg(version));
        if (quint64(fields.size()) > MaxFields)
            refuse(QStringLiteral("字段数%1超过上限%2").arg(fields.size()).arg(MaxFields));
        // Readers refuse what is larger, so refuse it here with a clearer message.
        if (rowCount * std::max<qsizetype>(fields.size(), 1) > MaxCells)
            refuse(QStringLiteral("记录数%1与字段数%2超过上限（共%3个值）")
                       .arg(rowCount)
                       .arg(fields.size())
                       .arg(MaxCells));
        if (rowBytes >= 0) {
            // A field's definition takes at most its name's UTF-8 and 12 bytes.
            qsizetype headerBytes = HeaderSize + MaxVarUIntBytes;
            // A UTF-16 unit takes at most 3 bytes of UTF-8. Beside the name, version 2 needs up to
            // 3 bytes for its length, 1 for the type, 5 for the size and 1 for the flags, 10 in
            // all; version 1 needs 2 + 1 + 4 + 1 = 8. Both stay within the 12.
            for (const KzFieldDef &field : fields)
                headerBytes += 12 + 3 * field.name.size();
            reserve(kzPacketFrontRoom + headerBytes + rowBytes);
        } else {
            // A rough guess that saves most regrowths of a typical table.
            reserve(std::min<qsizetype>(
                kzPacketFrontRoom + HeaderSize + 4 + rowCount * (m_bitmapBytes + 1 + fields.size() * 8), 64 << 20));
        }
        // Writing starts behind a gap of kzPacketFrontRoom bytes that take() cuts off again.
        // Offsets such as mapAt and lengthAt therefore include the gap.
        m_size = kzPacketFrontRoom;
        writeBytes(Magic, sizeof Magic);
        writeInt<quint16>(version);
        writeInt<quint8>(quint8(kind));
        writeInt<quint8>(0);
        writeCount(quint32(fields.size()));
        for (const KzFieldDef &field : fields)
            writeFieldDef(field);
        writeCount(quint32(rowCount));
    }

    // rowNo serves only the error messages; the rows land in the packet in the order of the calls.
    void writeDataRow(const KzRow &row, qsizetype rowNo)
    {
        checkWidth(row, rowNo);
        writeNullMapAndValues(row, rowNo, nullptr);
    }

    // A row of compact columns whose count matches the fields: values are
    // copied as they are held (texts are UTF-8 already); only a value of
    // another type than its column's goes through the checks of writeValue.
    void writeTableRow(const KzRowTable &table, qsizetype rowNo)
    {
        // An offset and not a pointer, because writing the values may move the buffer before a
        // later field sets its bit. The width is not checked here: kzEncodePacket comes this way
        // only when the column count equals the field count.
        const qsizetype mapAt = m_size;
        std::memset(grow(m_bitmapBytes), 0, size_t(m_bitmapBytes));
        for (qsizetype f = 0; f < m_fields.size(); ++f) {
            const KzRowColumn &column = *table.column(f);
            // An odd value is one the column could not hold in its own kind. It takes precedence,
            // so whether the cell is null is asked of it and not of the column.
            const QVariant *odd = column.oddValue(rowNo);
            if (odd ? kzIsNull(*odd) : column.isNull(rowNo)) {
                // Bit f % 8 of byte f / 8 marks a null: field 10 sets 0x04 in the second byte. A
                // null adds no value bytes, so a reader must consult the map to know which values
                // follow.
                reinterpret_cast<uchar *>(m_bytes.data())[mapAt + f / 8] |= uchar(1u << (f % 8));
                continue;
            }
            if (odd)
                writeValue(m_fields[f], *odd, rowNo);
            else
                writeCell(m_fields[f], column, rowNo);
        }
    }

    // A row is its status byte, then for Modified rows a map of the assigned fields, then the null
    // map and the values. The extra map tells a field set to null (both bits set) from one left
    // alone (only the null bit set).
    void writeDeltaRow(const KzDeltaRow &row, qsizetype rowNo)
    {
        const quint8 status = quint8(row.status);
        if (status > quint8(KzUpdateStatus::Deleted))
            refuse(QStringLiteral("第%1行的更新状态%2无效").arg(rowNo + 1).arg(status));
        checkWidth(row.values, rowNo);
        writeInt<quint8>(status);
        // Rows of another status carry all their values and no assigned map; a reader has to look
        // at the status before it knows how many maps follow.
        if (row.status != KzUpdateStatus::Modified) {
            writeNullMapAndValues(row.values, rowNo, nullptr);
            return;
        }
        // This pointer is good only until the buffer next grows. The loop below writes nothing
        // through grow(), and the null map and values come after it; anything appended inside the
        // loop could leave the pointer dangling.
        uchar *assigned = grow(m_bitmapBytes);
        std::memset(assigned, 0, size_t(m_bitmapBytes));
        for (qsizetype f = 0; f < m_fields.size(); ++f) {
            if (row.isAssigned(int(f))) {
                assigned[f / 8] |= uchar(1u << (f % 8));
            } else if (!kzIsNull(row.values[f])) {
                // A value the change log did not mark would be silently dropped.
                refuse(describeCell(m_fields[f], rowNo) + QStringLiteral("带有值但未标记为已修改"));
            }
        }
        writeNullMapAndValues(row.values, rowNo, &row);
    }

    // Room for exactly n more bytes, which the caller writes at once, and
    // `slack` bytes past them it may scribble on, made ready to write in
    // one call. Only this final room asks for large pages: the buffer no
    // longer grows, and a buffer split into differently advised ranges could
    // no longer be moved by remapping when it grew but would be copied.
    char *appendRoom(qsizetype n, qsizetype slack)
    {
        // Reserving n + slack first means that grow(n) cannot move the buffer, and the pointer it
        // returns has the slack behind it. m_size advances by n alone, so what is scribbled into
        // the slack is cut off by take().
        reserve(m_size + n + slack);
        char *room = reinterpret_cast<char *>(grow(n));
        kzMakeReadyToFill(room, n + slack);
        return room;
    }

    QByteArray take()
    {
        // Until here the array's size was its capacity; now it becomes the used length. The writer
        // is spent afterwards, because m_size is not reset along with the buffer that is moved
        // out.
        m_bytes.resize(m_size);
        // Cutting the front leaves its room in the buffer (no bytes move).
        m_bytes.remove(0, kzPacketFrontRoom);
        return std::move(m_bytes);
    }

    // ---- a row written value by value (KzPacketStream)
    void beginStreamRow()
    {
        // Must run before the first value or null of each streamed row, as streamNull finds the
        // map through this offset. KzPacketStream::Writer::next() sees to that.
        m_rowMapAt = m_size;
        std::memset(grow(m_bitmapBytes), 0, size_t(m_bitmapBytes));
    }
    void streamNull(qsizetype f)
    {
        // Only the bit is set; the cell takes no bytes among the values.
        reinterpret_cast<uchar *>(m_bytes.data())[m_rowMapAt + f / 8] |= uchar(1u << (f % 8));
    }
    void streamLengthAndBytes(const char *data, qsizetype n)
    {
        writeLength(n);
        writeBytes(data, n);
    }
    // A value as a compact column of the field's type holds it; the same
    // bytes as writeCell writes from that column.
    template <typename T>
    void streamFixed(qsizetype f, T v, qsizetype rowNo)
    {
        // The field's type and T must match for the direct write; other pairs leave the switch and
        // are checked by writeValue. The pair also sets the meaning: for a Currency field a qint64
        // of 5 is 5 units, whereas a qint32 of 5 goes through moneyValue as a whole amount and
        // becomes 5 * Scale units.
        const KzFieldDef &field = m_fields[f];
        switch (field.type) {
        case KzFieldType::Smallint:
            if constexpr (std::is_same_v<T, qint32>) {
                // A value such as 40000 does not fit 16 bits and falls through to writeValue,
                // whose range check refuses it with the row and field named.
                if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max()) {
                    writeInt<qint16>(qint16(v));
                    return;
                }
            }
            break;
        case KzFieldType::Integer:
            if constexpr (std::is_same_v<T, qint32>) {
                writeInt<qint32>(v);
                return;
            }
            break;
        case KzFieldType::Largeint:
        case KzFieldType::Currency:
            if constexpr (std::is_same_v<T, qint64>) {
                writeInt<qint64>(v);
                return;
            }
            break;
        case KzFieldType::Date:
        case KzFieldType::Time:
        case KzFieldType::DateTime:
            if constexpr (std::is_same_v<T, qint64>) {
                // A number outside the range drops to writeValue, where dateValue does not take a
                // bare integer and the cell is refused.
                if (v >= MinDateMs && v <= MaxDateMs) {
                    writeInt<qint64>(v);
                    return;
                }
            }
            break;
        case KzFieldType::Boolean:
            if constexpr (std::is_same_v<T, quint8>) {
                writeInt<quint8>(v ? 1 : 0);
                return;
            }
            break;
        case KzFieldType::Float:
            if constexpr (std::is_same_v<T, double>) {
                quint64 bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                writeInt<quint64>(bits);
                return;
            }
            break;
        default: break;
        }
        writeValue(field, QVariant::fromValue(v), rowNo);
    }
    void streamValue(qsizetype f, const QVariant &value, qsizetype rowNo)
    {
        if (kzIsNull(value))
            streamNull(f);
        else
            writeValue(m_fields[f], value, rowNo);
    }
    qsizetype fieldCount() const { return m_fields.size(); }

private:
    // Resizes instead of only reserving, since the code writes through data() and treats the
    // array's size as its usable capacity. It never shrinks the buffer.
    void reserve(qsizetype bytes)
    {
        if (bytes > m_bytes.size())
            m_bytes.resize(bytes);
    }

    // Room for n more bytes; returns where they go.
    uchar *grow(qsizetype n)
    {
        if (m_size + n > m_bytes.size()) {
            if (n > std::numeric_limits<qsizetype>::max() / 2 - m_size)
                refuse(QStringLiteral("数据包过大"));
            // Doubling keeps the number of moves small, and max() covers a single large value:
            // with 96 of 100 bytes used, 10 more give 200 bytes, but 500 more give 596. Pointers
            // obtained from earlier calls are invalid after this line.
            m_bytes.resize(std::max(m_size + n, m_bytes.size() * 2));
        }
        uchar *at = reinterpret_cast<uchar *>(m_bytes.data()) + m_size;
        m_size += n;
        return at;
    }

    void writeBytes(const void *data, qsizetype n)
    {
        // An empty value may come with a null pointer, which memcpy must not be given even for
        // zero bytes. The source must not lie in m_bytes, because grow() may move that buffer
        // before the copy.
        if (n > 0)
            std::memcpy(grow(n), data, size_t(n));
    }

    template <typename T>
    void writeInt(T value)
    {
        // The width written is that of T, so callers name T explicitly; leaving it to deduction
        // could change the packet's layout.
        qToLittleEndian<T>(value, grow(sizeof(T)));
    }

    // Unsigned LEB128 in its shortest form: seven bits a byte, low bits
    // first, the top bit set on every byte but the last.
    void writeVarUInt(quint32 value)
    {
        // varUIntSize must agree with the number of bytes the loop puts out, as the space is
        // claimed beforehand. 300 takes two bytes: 0xAC (its low seven bits with the top bit set),
        // then 0x02.
        uchar *at = grow(varUIntSize(value));
        while (value >= 0x80) {
            *at++ = uchar(value | 0x80);
            value >>= 7;
        }
        *at = uchar(value);
    }

    // A field or row count, or the length of a value.
    void writeCount(quint32 n)
    {
        // Version 2 spends one byte on counts below 128, where version 1 always takes four.
        if (m_varLengths)
            writeVarUInt(n);
        else
            writeInt<quint32>(n);
    }

    void writeLength(qsizetype n)
    {
        if (quint64(n) > std::numeric_limits<quint32>::max())
            refuse(QStringLiteral("单个值超过4GB"));
        writeCount(quint32(n));
    }

    // Writes name length, name, type, size and flags, in that order. Problems are refused before
    // the first byte of the definition goes out.
    void writeFieldDef(const KzFieldDef &field)
    {
        if (!kzIsValidFieldType(quint8(field.type)))
            refuse(QStringLiteral("字段“%1”的类型未知").arg(field.name));
        // A negative size has no place in the unsigned form of version 2: cast to quint32, -1
        // would become 4294967295.
        if (field.size < 0)
            refuse(QStringLiteral("字段“%1”的长度%2无效").arg(field.name, QString::number(field.size)));
        // Every answer writes its field names: a name in ASCII (nearly all
        // are) is its own UTF-8 and goes in without a converted copy.
        const QStringView text(field.name);
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        const QByteArray converted = ascii ? QByteArray() : field.name.toUtf8();
        const qsizetype nameBytes = ascii ? text.size() : converted.size();
        // Version 1 stores this length in 16 bits. The limit applies to version 2 as well and
        // counts UTF-8 bytes, not characters.
        if (nameBytes > std::numeric_limits<quint16>::max())
            refuse(QStringLiteral("字段名过长"));
        if (m_varLengths)
            writeVarUInt(quint32(nameBytes));
        else
            writeInt<quint16>(quint16(nameBytes));
        if (!ascii) {
            writeBytes(converted.constData(), nameBytes);
        } else if (nameBytes > 0) {
            char *to = reinterpret_cast<char *>(grow(nameBytes));
            for (const QChar c : text)
                *to++ = char(c.unicode());
        }
        writeInt<quint8>(quint8(field.type));
        if (m_varLengths)
            writeVarUInt(quint32(field.size));
        else
            writeInt<qint32>(field.size);
        writeInt<quint8>(quint8((field.required ? FlagRequired : 0) | (field.readOnly ? FlagReadOnly : 0)));
    }

    // Has to come before writeNullMapAndValues, which walks the row's values but indexes m_fields
    // and a map sized for the fields by the same number.
    void checkWidth(const KzRow &values, qsizetype rowNo)
    {
        if (values.size() != m_fields.size())
            refuse(
                QStringLiteral("第%1行有%2个值，而字段有%3个").arg(rowNo + 1).arg(values.size()).arg(m_fields.size()));
    }

    // `modified` is the row when it is a Modified delta row: its unassigned
    // fields are written as null whatever they hold.
    void writeNullMapAndValues(const KzRow &values, qsizetype rowNo, const KzDeltaRow *modified)
    {
        // The map is claimed and cleared before any value, then filled in while the values are
        // appended behind it.
        const qsizetype mapAt = m_size;
        std::memset(grow(m_bitmapBytes), 0, size_t(m_bitmapBytes));
        for (qsizetype f = 0; f < values.size(); ++f) {
            const QVariant &value = values[f];
            if (kzIsNull(value) || (modified && !modified->isAssigned(int(f)))) {
                // grow() may have moved the buffer: address the map by offset.
                reinterpret_cast<uchar *>(m_bytes.data())[mapAt + f / 8] |= uchar(1u << (f % 8));
                continue;
            }
            writeValue(m_fields[f], value, rowNo);
        }
    }

    // The checked path for values held as QVariant. Each case writes the fixed form of its type or
    // refuses; nothing is written for a value that fails its check. Nulls must be sorted out by
    // the caller, since a null has no form here.
    void writeValue(const KzFieldDef &field, const QVariant &value, qsizetype rowNo)
    {
        const int t = value.typeId();
        qint64 n = 0;
        switch (field.type) {
        case KzFieldType::String:
        case KzFieldType::Memo: {
            if (t != QMetaType::QString)
                refuseValue(field, rowNo, value);
            // Reads the QString where the variant holds it, which avoids a copy. The cast relies
            // on the typeId test just above.
            writeText(QStringView(*static_cast<const QString *>(value.constData())));
            return;
        }
        case KzFieldType::Smallint:
            if (!integerValue(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), &n))
                refuseValue(field, rowNo, value);
            writeInt<qint16>(qint16(n));
            return;
        case KzFieldType::Integer:
            if (!integerValue(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &n))
                refuseValue(field, rowNo, value);
            writeInt<qint32>(qint32(n));
            return;
        case KzFieldType::Largeint:
            if (!integerValue(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), &n))
                refuseValue(field, rowNo, value);
            writeInt<qint64>(n);
            return;
        case KzFieldType::Boolean:
            // Booleans are stored as 0/1 numbers, and any non-zero number reads as true.
            if (t == QMetaType::Bool)
                writeInt<quint8>(value.toBool() ? 1 : 0);
            else if (kzIsIntegerTypeId(t))
                writeInt<quint8>(value.toULongLong() != 0 ? 1 : 0);
            else
                refuseValue(field, rowNo, value);
            return;
        case KzFieldType::Float: {
            double d = 0;
            // Integers and KzMoney are accepted too, but a double holds whole numbers exactly only
            // up to 2^53: 9007199254740993 is written as 9007199254740992.
            if (kzIsFloatTypeId(t) || kzIsIntegerTypeId(t))
                d = value.toDouble();
            else if (t == qMetaTypeId<KzMoney>())
                d = value.value<KzMoney>().toDouble();
            else
                refuseValue(field, rowNo, value);
            quint64 bits = 0;
            // Copies the bit pattern, so that the double can go through writeInt and its byte
            // order handling like any 64-bit number.
            std::memcpy(&bits, &d, sizeof bits);
            writeInt<quint64>(bits);
            return;
        }
        case KzFieldType::Currency:
            if (!moneyValue(value, &n))
                refuseValue(field, rowNo, value);
            writeInt<qint64>(n);
            return;
        case KzFieldType::Date:
        case KzFieldType::Time:
        case KzFieldType::DateTime:
            if (!dateValue(value, field.type, &n))
                refuseValue(field, rowNo, value);
            writeInt<qint64>(n);
            return;
        case KzFieldType::Blob: {
            if (t != QMetaType::QByteArray)
                refuseValue(field, rowNo, value);
            const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
            writeLength(bytes.size());
            writeBytes(bytes.constData(), bytes.size());
            return;
        }
        case KzFieldType::Unknown: break;
        }
        refuseValue(field, rowNo, value);
    }

    // The fast path for compact columns: when the column's kind is the one that belongs to the
    // field's type, the stored cell is written without building a QVariant. Any other pairing
    // leaves the switch and is converted and checked by writeValue.
    void writeCell(const KzFieldDef &field, const KzRowColumn &column, qsizetype rowNo)
    {
        const KzCellKind kind = column.kind;
        switch (field.type) {
        case KzFieldType::String:
        case KzFieldType::Memo:
        case KzFieldType::Blob:
            // Text and Bytes are both byte runs but not interchangeable: a Blob field copies only
            // from a Bytes column, String and Memo only from a Text column.
            if (kind == (field.type == KzFieldType::Blob ? KzCellKind::Bytes : KzCellKind::Text)) {
                const QByteArrayView bytes = column.bytesAt(rowNo);
                writeLength(bytes.size());
                writeBytes(bytes.data(), bytes.size());
                return;
            }
            break;
        case KzFieldType::Smallint:
            if (kind == KzCellKind::Int32) {
                const qint32 v = column.fixedAt<qint32>(rowNo);
                // The column holds 32 bits for a 16-bit field, so the range is tested here. A
                // value outside it goes on to writeValue to be refused there.
                if (v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max()) {
                    writeInt<qint16>(qint16(v));
                    return;
                }
            }
            break;
        case KzFieldType::Integer:
            if (kind == KzCellKind::Int32) {
                writeInt<qint32>(column.fixedAt<qint32>(rowNo));
                return;
            }
            break;
        case KzFieldType::Largeint:
            if (kind == KzCellKind::Int64) {
                writeInt<qint64>(column.fixedAt<qint64>(rowNo));
                return;
            }
            break;
        case KzFieldType::Boolean:
            if (kind == KzCellKind::Bool) {
                writeInt<quint8>(column.fixedAt<quint8>(rowNo) ? 1 : 0);
                return;
            }
            break;
        case KzFieldType::Float:
            if (kind == KzCellKind::Double) {
                // Reads the double's eight bytes as a quint64, the same bits writeValue gets
                // through memcpy.
                writeInt<quint64>(column.fixedAt<quint64>(rowNo));
                return;
            }
            break;
        case KzFieldType::Currency:
            if (kind == KzCellKind::Money) {
                writeInt<qint64>(column.fixedAt<qint64>(rowNo));
                return;
            }
            break;
        case KzFieldType::Date:
        case KzFieldType::Time:
        case KzFieldType::DateTime:
            if (kind == KzCellKind::WallClock) { // held within the packet's range
                writeInt<qint64>(column.fixedAt<qint64>(rowNo));
                return;
            }
            break;
        case KzFieldType::Unknown: break;
        }
        writeValue(field, column.value(rowNo), rowNo);
    }

    // UTF-8 straight into the buffer: at most three bytes per UTF-16 unit.
    // Room for the length is kept before the text; a variable length that
    // turns out shorter than that room moves the text down to meet it.
    void writeText(QStringView text)
    {
        // The worst case is claimed first and cut back later. In version 2, 50 ASCII characters
        // get room for 150 bytes and so a 2-byte length; only 50 bytes are written, whose length
        // needs 1 byte, and the text moves down by one.
        const qsizetype room = text.size() * 3;
        const int lengthRoom = !m_varLengths                        ? 4
            : room > qsizetype(std::numeric_limits<quint32>::max()) ? MaxVarUIntBytes
                                                                    : varUIntSize(quint32(room));
        const qsizetype lengthAt = m_size;
        grow(lengthRoom);
        const qsizetype start = m_size;
        grow(room);
        // Taken only after both grow() calls, either of which may move the buffer. Nothing grows
        // it again until the text is in its final place.
        char *out = m_bytes.data() + start;
        char *end = m_encoder.appendToBuffer(out, text);
        const qsizetype written = end - out;
        // Checked on the bytes really written: a text whose worst case exceeds 32 bits may still
        // fit.
        if (quint64(written) > std::numeric_limits<quint32>::max())
            refuse(QStringLiteral("单个值超过4GB"));
        if (!m_varLengths) {
            m_size = start + written;
            qToLittleEndian<quint32>(quint32(written), m_bytes.data() + lengthAt);
            return;
        }
        const int lengthSize = varUIntSize(quint32(written));
        if (lengthSize != lengthRoom)
            std::memmove(m_bytes.data() + lengthAt + lengthSize, out, size_t(written));
        // Winds back to where the length belongs, lets writeVarUInt advance over it, then steps
        // over the text already in place. That space was claimed above, so the grow() inside does
        // not move the buffer.
        m_size = lengthAt;
        writeVarUInt(quint32(written));
        m_size += written;
    }

    // A reference, not a copy: the field list must outlive the writer and stay unchanged while
    // rows are written.
    const QList<KzFieldDef> &m_fields;
    const qsizetype m_bitmapBytes;
    const bool m_varLengths; // version 2
    QByteArray m_bytes;
    // Bytes in use, front room included; m_bytes.size() is the space available and is usually
    // larger.
    qsizetype m_size = 0;
    qsizetype m_rowMapAt = 0; // the null map of the row being streamed
    // Stateless, so that each text is encoded on its own and a lone surrogate at the end of one
    // value is not carried into the next.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

} // namespace

QByteArray kzEncodePacket(const KzDataPacket &packet, quint16 version)
{
    if (packet.fields.isEmpty() && !packet.rows.isEmpty())
        refuse(QStringLiteral("没有字段的数据包不能带有记录"));
    const KzRowTable &rows = packet.rows;
    KzColumnBlockWriter blocks(rows, packet.fields, version == Version2);
    // Decides whether the rows can be written as whole column blocks. If so, their exact size is
    // known and the header, rows and slack share one allocation, which appendRoom then need not
    // enlarge.
    const bool byBlocks = blocks.plan();
    KzPacketWriter writer(KzPacketKind::Data, packet.fields, rows.size(), version,
                          byBlocks ? blocks.size() + KzColumnBlockWriter::kSlack : -1);
    if (byBlocks) {
        blocks.write(writer.appendRoom(blocks.size(), KzColumnBlockWriter::kSlack));
        return writer.take();
    }
    // Equal counts are required because writeTableRow does not compare them. Tables that miss
    // either condition go through writeDataRow, which refuses a row of the wrong width.
    const bool compact = rows.isCompact() && rows.columnCount() == packet.fields.size();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (compact)
            writer.writeTableRow(rows, r);
        else
            writer.writeDataRow(rows.row(r), r);
    }
    return writer.take();
}

QByteArray kzEncodeDelta(const KzDeltaPacket &delta, quint16 version)
{
    KzPacketWriter writer(KzPacketKind::Delta, delta.fields, delta.rows.size(), version);
    for (qsizetype r = 0; r < delta.rows.size(); ++r)
        writer.writeDeltaRow(delta.rows[r], r);
    return writer.take();
}

// ------------------------------------------------------------------ stream

class KzPacketStream::Writer
{
public:
    Writer(const QList<KzFieldDef> &fields, qsizetype rowCount, qsizetype rowBytes)
        // The rows' room, when known, comes with the header's in one
        // allocation: the packet then never grows by copying itself.
        : fields(fields), rowCount(rowCount),
          writer(KzPacketKind::Data, this->fields, rowCount, kzPacketVersion, rowBytes > 0 ? rowBytes : -1)
    {
        // The same rule as in kzEncodePacket. An empty field list with zero rows is allowed.
        if (fields.isEmpty() && rowCount > 0)
            refuse(QStringLiteral("没有字段的数据包不能带有记录"));
    }

    // The field the next value goes to; opens the row with its first value.
    qsizetype next()
    {
        // field is 0 only before a row's first value, so the null map is laid down exactly once
        // per row, ahead of its values. The row limit is tested here too, before an extra row adds
        // any bytes.
        if (field == 0) {
            if (row >= rowCount)
                refuse(QStringLiteral("记录数超过了预定的%1").arg(rowCount));
            writer.beginStreamRow();
        }
        if (field >= writer.fieldCount())
            refuse(QStringLiteral("第%1行的值多于字段数%2").arg(row + 1).arg(writer.fieldCount()));
        return field++;
    }

    // Declared ahead of writer because members are initialised in this order and the writer's
    // constructor already reads the list. The writer gets this->fields, not the constructor's
    // parameter, which may be gone by the time rows arrive.
    const QList<KzFieldDef> fields; // the writer refers to these
    const qsizetype rowCount;
    KzPacketWriter writer;
    qsizetype row = 0;
    qsizetype field = 0;
};

KzPacketStream::KzPacketStream(const QList<KzFieldDef> &fields, qsizetype rowCount, qsizetype rowBytes)
    : m_writer(std::make_unique<Writer>(fields, rowCount, rowBytes))
{
}

KzPacketStream::~KzPacketStream() = default;

void KzPacketStream::appendNull()
{
    // next() is evaluated as the argument, so the row's null map exists by the time streamNull
    // sets a bit in it.
    m_writer->writer.streamNull(m_writer->next());
}

void KzPacketStream::appendUtf8(const char *utf8, qsizetype n)
{
    const qsizetype f = m_writer->next();
    const KzFieldType type = m_writer->fields[f].type;
    // Text fields take the bytes as they come, so the caller must supply UTF-8. For other field
    // types the text becomes a QString, which writeValue refuses unless kzIsNull counts it as
    // null.
    if (type == KzFieldType::String || type == KzFieldType::Memo)
        m_writer->writer.streamLengthAndBytes(utf8, n);
    else
        m_writer->writer.streamValue(f, QString::fromUtf8(utf8, n), m_writer->row);
}

void KzPacketStream::appendBytes(const char *data, qsizetype n)
{
    const qsizetype f = m_writer->next();
    // Only a Blob field stores raw bytes; elsewhere the QByteArray reaches writeValue, where no
    // other field type accepts it.
    if (m_writer->fields[f].type == KzFieldType::Blob)
        m_writer->writer.streamLengthAndBytes(data, n);
    else
        m_writer->writer.streamValue(f, QByteArray(data, n), m_writer->row);
}

void KzPacketStream::appendInt32(qint32 v)
{
    const qsizetype f = m_writer->next();
    m_writer->writer.streamFixed(f, v, m_writer->row);
}

void KzPacketStream::appendInt64(qint64 v)
{
    // What the number means depends on the field: units for Currency, milliseconds since
    // 1899-12-30 for the date and time types, the plain value for Largeint.
    const qsizetype f = m_writer->next();
    m_writer->writer.streamFixed(f, v, m_writer->row);
}

void KzPacketStream::appendBool(quint8 v)
{
    const qsizetype f = m_writer->next();
    m_writer->writer.streamFixed(f, v, m_writer->row);
}

void KzPacketStream::appendDouble(double v)
{
    const qsizetype f = m_writer->next();
    m_writer->writer.streamFixed(f, v, m_writer->row);
}

void KzPacketStream::appendVariant(const QVariant &value)
{
    const qsizetype f = m_writer->next();
    // Takes the checked path even where a typed call would copy directly. An integer for a
    // Currency field therefore counts as a whole amount, unlike in appendInt64.
    m_writer->writer.streamValue(f, value, m_writer->row);
}

void KzPacketStream::endRow()
{
    Writer &w = *m_writer;
    // Catches rows that are too short; next() has already refused those that are too long. Without
    // it, the missing values would shift everything a reader takes from the following rows.
    if (w.field != w.writer.fieldCount())
        refuse(QStringLiteral("第%1行有%2个值，而字段有%3个").arg(w.row + 1).arg(w.field).arg(w.writer.fieldCount()));
    // Back to 0, which makes the next value open a new row in next().
    w.field = 0;
    ++w.row;
}

QByteArray KzPacketStream::take()
{
    Writer &w = *m_writer;
    // The header already carries rowCount, so fewer rows would make it false. A row begun but not
    // closed with endRow() is not counted and is caught here as well.
    if (w.row != w.rowCount)
        refuse(QStringLiteral("只写了%1行，而预定有%2行").arg(w.row).arg(w.rowCount));
    return w.writer.take();
}
