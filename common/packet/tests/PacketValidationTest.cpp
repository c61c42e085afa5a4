/*
 * Checks the edges of the packet codec: which cell values the writer converts or refuses, and how
 * the reader answers bytes that break the format. Conversion tests send a one-cell packet through
 * encode and decode, or expect the encode to throw. Damage tests encode a small fixed packet or
 * delta, cut it or overwrite a few bytes, and expect a KzError, often with a given fragment in its
 * message. Their offsets follow from the values in smallPacket() and smallDelta() and from format
 * version 1, so changing either helper moves the patched places. The golden test pins version 1
 * encodings byte for byte.
 */
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/packet/tests/PacketTestValues.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

#include <QDateTime>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// One row of one field, so a refusal can only concern the value under test. The field name mixes
// Chinese and ASCII because the refusal test looks for it whole in the error message.
KzDataPacket oneCell(KzFieldType type, const QVariant &value)
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("金额X"), type, 0, false, false}};
    p.rows = {{value}};
    return p;
}

// Values of a neighbouring QVariant type that the writer takes and what they read back as.
TEST(PacketWriter, AcceptsHarmlessConversions)
{
    struct Case
    {
        KzFieldType type;
        QVariant in;
        // What the reader must return, in its own type: a Date comes back as a date-time at
        // midnight, a Time as a date-time on 1899-12-30, and a UTC DateTime keeps its clock
        // reading 01:02:03 without a shift to another zone.
        QVariant out;
    };
    const QDateTime midnight = kzWallClock(QDate(2024, 5, 6), QTime(0, 0));
    // clang-format off
    const Case cases[] = {
        {KzFieldType::String, QString(), QStringLiteral("")}, // a null QString is empty text, not null
        {KzFieldType::Smallint, qint64(-32768), -32768},
        {KzFieldType::Smallint, 7.0, 7},
        {KzFieldType::Integer, qint64(2147483647), 2147483647},
        {KzFieldType::Integer, uint(5), 5},
        {KzFieldType::Largeint, 5, qint64(5)},
        {KzFieldType::Largeint, quint64(9223372036854775807ULL), qint64(9223372036854775807LL)},
        {KzFieldType::Boolean, 1, true},
        {KzFieldType::Boolean, 0, false},
        {KzFieldType::Boolean, -1, true},
        {KzFieldType::Float, 3, 3.0},
        {KzFieldType::Float, money(25000), 2.5},
        {KzFieldType::Currency, 12.5, money(125000)},
        {KzFieldType::Currency, 0.00005, money(1)},
        {KzFieldType::Currency, 7, money(70000)},
        {KzFieldType::Currency, qint64(-3), money(-30000)},
        {KzFieldType::Date, QDate(2024, 5, 6), midnight},
        {KzFieldType::Time, QTime(8, 30, 1, 2), kzWallClock(QDate(1899, 12, 30), QTime(8, 30, 1, 2))},
        {KzFieldType::DateTime, QDateTime(QDate(2024, 5, 6), QTime(1, 2, 3), Qt::UTC),
         kzWallClock(QDate(2024, 5, 6), QTime(1, 2, 3))},
    };
    // clang-format on
    for (const Case &c : cases) {
        const KzDataPacket back = kzDecodeDataPacket(kzEncodePacket(oneCell(c.type, c.in)));
        const QVariant &got = back.rows[0][0];
        // The type is compared on its own because QVariant's equality converts between numeric
        // types: an int 5 equals a qint64 5, so a Largeint read back as int would pass the value
        // check below.
        EXPECT_EQ(got.typeId(), c.out.typeId()) << kzFieldTypeName(c.type).toStdString() << " " << c.in.typeName();
        // Money is compared in whole units of a ten-thousandth: 12.5 must come back as 125000
        // units, and 0.00005, which is half a unit, must round up to 1.
        if (c.out.typeId() == qMetaTypeId<KzMoney>())
            EXPECT_EQ(got.value<KzMoney>().units(), c.out.value<KzMoney>().units()) << c.in.toString().toStdString();
        else
            EXPECT_EQ(got, c.out) << kzFieldTypeName(c.type).toStdString() << " " << c.in.toString().toStdString();
        // Equality does not settle this for texts, since a null QString compares equal to an empty
        // one.
        EXPECT_FALSE(kzIsNull(got));
    }
}

// Many values lie one step past a limit: 32768 for Smallint, 2147483648 for Integer, year 10000,
// and the last day of year -1, which QDate puts right before 0001-01-01 as it has no year 0. The
// double 9223372036854775808.0 is 2^63; the largest qint64 rounds up to that same double, so a
// plain "not above the maximum" comparison in doubles would let it through. The largest qint64 as
// Currency would overflow once multiplied by 10000.
TEST(PacketWriter, RefusesValuesThatDoNotFitTheFieldNamingIt)
{
    struct Case
    {
        KzFieldType type;
        QVariant in;
    };
    // clang-format off
    const Case cases[] = {
        {KzFieldType::String, 12},
        {KzFieldType::String, QByteArray("x")},
        {KzFieldType::Memo, true},
        {KzFieldType::Smallint, 32768},
        {KzFieldType::Smallint, QStringLiteral("1")},
        {KzFieldType::Integer, qint64(2147483648LL)},
        {KzFieldType::Integer, 1.5},
        {KzFieldType::Integer, true},
        {KzFieldType::Largeint, quint64(9223372036854775808ULL)},
        {KzFieldType::Largeint, 9223372036854775808.0},
        {KzFieldType::Largeint, std::numeric_limits<double>::quiet_NaN()},
        {KzFieldType::Boolean, QStringLiteral("true")},
        {KzFieldType::Boolean, 1.0},
        {KzFieldType::Float, QStringLiteral("2.5")},
        {KzFieldType::Currency, QStringLiteral("12.5")},
        {KzFieldType::Currency, 1e300},
        {KzFieldType::Currency, std::numeric_limits<double>::infinity()},
        {KzFieldType::Currency, std::numeric_limits<qint64>::max()},
        {KzFieldType::Date, QStringLiteral("2024-05-06")},
        {KzFieldType::Date, QDateTime()},
        {KzFieldType::Date, QTime(1, 0)},
        {KzFieldType::DateTime, QDate()},
        {KzFieldType::Time, QTime()},
        {KzFieldType::Date, QDate(10000, 1, 1)},
        {KzFieldType::DateTime, kzWallClock(QDate(-1, 12, 31), QTime(23, 59))},
        {KzFieldType::Blob, QStringLiteral("bytes")},
    };
    // clang-format on
    for (const Case &c : cases) {
        // A value that is wrongly accepted is recorded with its type and the loop goes on, so one
        // run shows all such cases. Only KzError is caught: another exception type ends the test
        // as failed.
        try {
            kzEncodePacket(oneCell(c.type, c.in));
            ADD_FAILURE() << "accepted " << c.in.typeName() << " for " << kzFieldTypeName(c.type).toStdString();
        } catch (const KzError &e) {
            // The message has to name both the field and its type, so that a user can tell which
            // column of a wide table held the bad value.
            EXPECT_TRUE(e.message().contains(QStringLiteral("金额X"))) << e.what();
            EXPECT_TRUE(e.message().contains(kzFieldTypeName(c.type))) << e.what();
        }
    }
}

TEST(PacketWriter, RefusesMalformedPackets)
{
    // Shared by the cases that need a valid field, so that the fault lies in the rows: two cells
    // for one field, for example, or an update status outside the known ones.
    const KzFieldDef text{QStringLiteral("Name"), KzFieldType::String, 10, false, false};
    // clang-format off
    const std::function<QByteArray()> cases[] = {
        [] { KzDataPacket p; p.fields = {{QStringLiteral("X"), KzFieldType::Unknown, 0, false, false}}; return kzEncodePacket(p); },
        [&] { KzDataPacket p; p.fields = {{QStringLiteral("X"), KzFieldType::String, -1, false, false}}; return kzEncodePacket(p); },
        [&] { KzDataPacket p; p.fields = {text}; p.rows = {{QStringLiteral("a"), 1}}; return kzEncodePacket(p); },
        [&] { KzDataPacket p; p.fields = {text}; p.rows = {{}}; return kzEncodePacket(p); },
        [] { KzDataPacket p; p.rows = {{}}; return kzEncodePacket(p); },
        [&] {
            // A value in a field the change log did not mark would be lost.
            KzDeltaPacket d; d.fields = {text};
            // QBitArray(1) starts with its bit clear, so the field counts as untouched although
            // the row gives it the text "a".
            d.rows = {{KzUpdateStatus::Modified, {QStringLiteral("a")}, QBitArray(1)}};
            return kzEncodeDelta(d);
        },
        [&] { KzDeltaPacket d; d.fields = {text}; d.rows = {{KzUpdateStatus(4), {QStringLiteral("a")}, {}}}; return kzEncodeDelta(d); },
    };
    // clang-format on
    int i = 0;
    for (const auto &encode : cases) {
        // The cases carry no names; the number printed is their position in the array, counted
        // from 0.
        EXPECT_THROW(encode(), KzError) << "case " << i;
        ++i;
    }
}

// --- damaged input ---

KzDataPacket smallPacket()
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("A"), KzFieldType::String, 8, false, false},
                {QStringLiteral("B"), KzFieldType::Boolean, 0, false, false},
                {QStringLiteral("C"), KzFieldType::Blob, 0, false, false}};
    // The first row fills all three fields. The second leaves both fields with a length prefix
    // null, so it takes just two bytes: the null map 0x05 (bits 0 and 2) and the Boolean. The
    // offsets listed further down depend on these exact values.
    p.rows = {{QStringLiteral("ab"), true, QByteArray("z")}, {QVariant(), false, QVariant()}};
    return p;
}

KzDeltaPacket smallDelta()
{
    KzDeltaPacket d;
    d.fields = {{QStringLiteral("K"), KzFieldType::Integer, 0, true, false},
                {QStringLiteral("N"), KzFieldType::Memo, 0, false, false}};
    // Only field 1 is marked as assigned, giving the map byte 0x02. In the Modified row both cells
    // are null, and this map alone tells "K was not touched" from "N was set to null".
    QBitArray assigned(2);
    assigned.setBit(1);
    d.rows = {{KzUpdateStatus::Unmodified, {1, QStringLiteral("old")}, {}},
              {KzUpdateStatus::Modified, {QVariant(), kzNull()}, assigned},
              {KzUpdateStatus::Inserted, {2, QStringLiteral("新")}, {}},
              {KzUpdateStatus::Deleted, {3, QVariant()}, {}}};
    return d;
}

// Each cut length from 0 up to one byte short of the whole must be refused, so a row count or
// length that promises more than is left can never yield a partial result.
TEST(PacketReader, EveryTruncationFailsCleanly)
{
    const QByteArray data = kzEncodePacket(smallPacket());
    for (qsizetype n = 0; n < data.size(); ++n)
        EXPECT_THROW(kzDecodeDataPacket(data.left(n)), KzError) << "data cut at " << n;
    const QByteArray delta = kzEncodeDelta(smallDelta());
    for (qsizetype n = 0; n < delta.size(); ++n)
        EXPECT_THROW(kzDecodeDelta(delta.left(n)), KzError) << "delta cut at " << n;
    // The uncut packets must still decode; otherwise the loops above would pass with a reader that
    // refuses everything.
    EXPECT_NO_THROW(kzDecodeDataPacket(data));
    EXPECT_NO_THROW(kzDecodeDelta(delta));
}

// Overwrites sizeof(T) bytes in little-endian order, so the type named by the caller decides how
// many bytes change: quint16 0xFFFE at 48 puts FE FF over the text "ab". The array comes in by
// value and data() detaches it, which leaves the caller's good packet intact for the next case.
// Nothing checks the range: `at` + sizeof(T) must not exceed the size.
template <typename T>
QByteArray patched(QByteArray bytes, qsizetype at, T value)
{
    qToLittleEndian<T>(value, bytes.data() + at);
    return bytes;
}

// Offsets in smallPacket()'s version 1 encoding: header 0..11, field "A" 12..20 (name
// length 12, name 14, type 15, size 16, flags 20), "B" 21..29 (type 24),
// "C" 30..38, row count 39, row 1: null map 43, text length 44, text 48,
// Boolean 50, blob length 51, blob 55; row 2: null map 56, Boolean 57.
TEST(PacketReader, DamagedDataPacketsFailWithAClearError)
{
    // Version 1 is asked for by number because the offsets hold for its layout alone. The checks
    // that follow stop the test if the layout has shifted, before the cases patch bytes that mean
    // something else.
    const QByteArray good = kzEncodePacket(smallPacket(), 1);
    ASSERT_EQ(good.size(), 58);
    ASSERT_EQ(good.at(48), 'a');
    struct Case
    {
        const char *what;
        QByteArray bytes;
        // A fragment the error must contain, so a case fails if its damage is refused for another
        // reason. For example, the text length 0xFFFFFFF0 must report an unexpected end: added to
        // offset 48 in 32 bits it would wrap to 32, a place inside the packet.
        const char *message;
    };
    // clang-format off
    const Case cases[] = {
        {"empty", QByteArray(), "数据包已损坏：不是数据包"},
        {"wrong magic", patched<quint8>(good, 0, 'X'), "数据包已损坏：不是数据包"},
        {"newer version", patched<quint16>(good, 4, 3), "版本3不受支持"},
        {"version 0", patched<quint16>(good, 4, 0), "版本0不受支持"},
        {"delta kind", patched<quint8>(good, 6, 2), "种类不符"},
        {"unknown kind", patched<quint8>(good, 6, 9), "未知的数据包种类9"},
        {"reserved byte", patched<quint8>(good, 7, 1), "保留字节"},
        {"field count huge", patched<quint32>(good, 8, 0xFFFFFFFFu), "字段数4294967295"},
        {"field count beyond data", patched<quint32>(good, 8, 1000), "字段数1000"},
        {"name length huge", patched<quint16>(good, 12, 0xFFFF), "意外结束"},
        {"field type 0", patched<quint8>(good, 15, 0), "类型0未知"},
        {"field type 13", patched<quint8>(good, 24, 13), "类型13未知"},
        {"negative size", patched<qint32>(good, 16, -1), "长度-1无效"},
        {"unknown flag", patched<quint8>(good, 20, 4), "标志4未知"},
        {"row count huge", patched<quint32>(good, 39, 0xFFFFFFFFu), "超过上限"},
        {"row count beyond data", patched<quint32>(good, 39, 3), "意外结束"},
        {"row count short", patched<quint32>(good, 39, 1), "多余字节"},
        {"padding bit in null map", patched<quint8>(good, 43, 0x80), "多余的位"},
        {"text length huge", patched<quint32>(good, 44, 0xFFFFFFF0u), "意外结束"},
        {"text not UTF-8", patched<quint16>(good, 48, 0xFFFE), "UTF-8"},
        {"text cut inside a character", patched<quint16>(good, 48, 0x61E4), "UTF-8"},
        {"Boolean 2", patched<quint8>(good, 50, 2), "布尔值2无效"},
        {"blob length huge", patched<quint32>(good, 51, 0x7FFFFFFFu), "意外结束"},
        {"trailing byte", good + QByteArray(1, '\0'), "多余字节"},
    };
    // clang-format on
    for (const Case &c : cases) {
        try {
            kzDecodeDataPacket(c.bytes);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
    }
}

// Offsets in smallDelta()'s version 1 encoding: fields end at 30, row count 30..33,
// row 1 status 34, null map 35, K 36, N 40; row 2 status 47, assigned map 48,
// null map 49.
TEST(PacketReader, DamagedDeltasFailWithAClearError)
{
    // The four bytes checked next are the statuses and maps that the cases patch. Row 2 has null
    // map 3, both fields null; patched to 2 it says that K has a value, while the assigned map 2
    // says K was not touched. With two fields, bits from 2 upwards are padding, which is why 0x12
    // and 0x04 are refused.
    const QByteArray good = kzEncodeDelta(smallDelta(), 1);
    ASSERT_EQ(quint8(good.at(34)), 0);
    ASSERT_EQ(quint8(good.at(47)), 1);
    ASSERT_EQ(quint8(good.at(48)), 2);
    ASSERT_EQ(quint8(good.at(49)), 3);
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *message;
    };
    // clang-format off
    const Case cases[] = {
        {"data kind", patched<quint8>(good, 6, 1), "种类不符"},
        {"status 4", patched<quint8>(good, 34, 4), "第1行的更新状态4未知"},
        {"status 255", patched<quint8>(good, 47, 255), "第2行的更新状态255未知"},
        {"untouched field with a value", patched<quint8>(good, 49, 2), "“K”未修改却带有值"},
        {"assigned map padding", patched<quint8>(good, 48, 0x12), "第2行的位图含有多余的位"},
        {"null map padding", patched<quint8>(good, 35, 0x04), "第1行的位图含有多余的位"},
        {"row count huge", patched<quint32>(good, 30, 0x7FFFFFFFu), "超过上限"},
    };
    // clang-format on
    for (const Case &c : cases) {
        try {
            kzDecodeDelta(c.bytes);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
    }
}

TEST(PacketReader, RefusesDatesOutsideYearsOneToNineThousandNineHundredNinetyNine)
{
    const QByteArray good = kzEncodePacket(oneCell(KzFieldType::DateTime, kzWallClock(QDate(2024, 1, 1), QTime(0, 0))));
    // The only cell is the last thing in the packet, and a date-time takes eight bytes:
    // milliseconds counted from 1899-12-30, negative before that day.
    const qsizetype at = good.size() - 8;
    const qint64 msPerDay = 86400000;
    const qint64 first = QDate(1899, 12, 30).daysTo(QDate(1, 1, 1)) * msPerDay;
    // The last millisecond of 9999-12-31: the start of the day after it, less one. Both limits
    // must be read, and one millisecond beyond either must be refused.
    const qint64 last = (QDate(1899, 12, 30).daysTo(QDate(9999, 12, 31)) + 1) * msPerDay - 1;
    EXPECT_EQ(kzDecodeDataPacket(patched<qint64>(good, at, first)).rows[0][0].toDateTime(),
              kzWallClock(QDate(1, 1, 1), QTime(0, 0)));
    EXPECT_EQ(kzDecodeDataPacket(patched<qint64>(good, at, last)).rows[0][0].toDateTime(),
              kzWallClock(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    for (qint64 bad : {first - 1, last + 1, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
        EXPECT_THROW(kzDecodeDataPacket(patched<qint64>(good, at, bad)), KzError) << bad;
}

// Many all-null rows of many fields would be tiny on the wire and huge in memory.
TEST(PacketReader, RefusesRowCountsBeyondTheCellLimit)
{
    KzDataPacket p;
    for (int f = 0; f < 64; ++f)
        p.fields.append({QStringLiteral("F%1").arg(f), KzFieldType::Integer, 0, false, false});
    QByteArray bytes = kzEncodePacket(p, 1);
    const quint32 rows = 1u << 20; // 64 Mi cells, 8 MiB of all-null maps
    // A version 1 packet without rows ends with its four-byte row count, so the count can be
    // replaced there and the rows appended after it. Each row is eight bytes of 0xFF, one null bit
    // for each of the 64 fields, so the data really matches the count and only the cell limit can
    // refuse it.
    bytes = patched<quint32>(bytes, bytes.size() - 4, rows);
    bytes.append(QByteArray(qsizetype(rows) * 8, '\xFF'));
    EXPECT_THROW(kzDecodeDataPacket(bytes), KzError);

    // The writer must keep to the limit too, or it would produce packets that the reader refuses.
    p.rows = QList<KzRow>(rows, KzRow(64));
    EXPECT_THROW(kzEncodePacket(p), KzError);
}

TEST(PacketKind, TellsDataFromDeltaAndNeverThrows)
{
    const QByteArray data = kzEncodePacket(smallPacket(), 1);
    const QByteArray delta = kzEncodeDelta(smallDelta());
    EXPECT_EQ(kzPacketKind(data), KzPacketKind::Data);
    EXPECT_EQ(kzPacketKind(delta), KzPacketKind::Delta);
    EXPECT_EQ(kzPacketKind(kzEncodeDelta(KzDeltaPacket{})), KzPacketKind::Delta);
    EXPECT_EQ(kzPacketKind(QByteArray()), KzPacketKind::Invalid);
    // One byte short of the 12-byte header.
    EXPECT_EQ(kzPacketKind(data.left(11)), KzPacketKind::Invalid);
    EXPECT_EQ(kzPacketKind(patched<quint16>(data, 4, 3)), KzPacketKind::Invalid);
    EXPECT_EQ(kzPacketKind(patched<quint8>(data, 6, 3)), KzPacketKind::Invalid);
    // The length is given because the header contains zero bytes, at which a QByteArray made from
    // the bare literal would end.
    EXPECT_EQ(kzPacketKind(QByteArray("KZPX\x01\x00\x01\x00\x00\x00\x00\x00", 12)), KzPacketKind::Invalid);
}

} // namespace

namespace {

// The bytes other programs rely on; a change here is a new format version.
TEST(PacketFormat, GoldenBytes)
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("A"), KzFieldType::String, 8, false, false}};
    p.rows = {{QStringLiteral("ab")}};
    // In order: four bytes of magic, version 1, kind 1, a reserved zero, the field count, the
    // field (name length, name, type, size, flags), the row count, then the row as null map 00,
    // text length 2 and "ab". When the cell is null, the row shrinks to its map, 01.
    EXPECT_EQ(hex(kzEncodePacket(p, 1)),
              "4b 5a 50 4b 01 00 01 00 01 00 00 00 01 00 41 01 08 00 00 00 00 01 00 00 00 00 02 00 00 00 61 62");
    p.rows = {{QVariant()}};
    EXPECT_TRUE(hex(kzEncodePacket(p, 1)).ends_with("01 00 00 00 01"));

    KzDeltaPacket d;
    d.fields = {{QStringLiteral("K"), KzFieldType::Integer, 0, true, true},
                {QStringLiteral("D"), KzFieldType::DateTime, 0, false, false}};
    d.rows = {{KzUpdateStatus::Modified, {QVariant(), kzNull()}, QBitArray(2)},
              {KzUpdateStatus::Inserted, {-2, kzWallClock(QDate(1899, 12, 29), QTime(23, 0))}, {}}};
    d.rows[0].assigned.setBit(1);
    // The Modified row is just status 01, assigned map 02 and null map 03. The Inserted row has no
    // assigned map: status 02, null map 00, -2 as an Integer, then the date-time. 23:00 on
    // 1899-12-29 is one hour before the zero point, so -3600000 milliseconds, stored as 80 11 c9
    // ff and four more ff.
    EXPECT_EQ(hex(kzEncodeDelta(d, 1)),
              "4b 5a 50 4b 01 00 02 00 02 00 00 00 "
              "01 00 4b 04 00 00 00 00 03 01 00 44 0b 00 00 00 00 00 02 00 00 00 "
              "01 02 03 "
              "02 00 fe ff ff ff 80 11 c9 ff ff ff ff ff");
}

} // namespace
