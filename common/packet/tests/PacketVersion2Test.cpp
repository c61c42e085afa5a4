// Version 2 gives lengths and counts as variable-length integers; version 1
// packets (what earlier builds sent) must still read exactly as before.
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/packet/tests/PacketTestValues.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

QByteArray fromHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

KzDataPacket mixedPacket()
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("名称"), KzFieldType::String, 40, true, false},
                {QStringLiteral("Memo"), KzFieldType::Memo, 0, false, false},
                {QStringLiteral("Amount"), KzFieldType::Currency, 0, false, true},
                {QStringLiteral("Photo"), KzFieldType::Blob, 0, false, false},
                {QStringLiteral("At"), KzFieldType::DateTime, 0, false, false}};
    // Lengths on both sides of every varint byte boundary.
    for (int n : {0, 1, 127, 128, 16383, 16384, 70000}) {
        // 客 takes three bytes in UTF-8, so n / 3 + 1 of them bring the text's byte length close to
        // n: for 127 that is 43 characters or 129 bytes.
        p.rows.append({QString(n, QChar(u'客')).left(n / 3 + 1), QString(n, QLatin1Char('m')),
                       QVariant::fromValue(KzMoney::fromUnits(n * 10001LL)), QByteArray(n, '\x80'),
                       kzWallClock(QDate(2024, 1, 1).addDays(n % 400), QTime(12, 0))});
    }
    // An empty string beside nulls: it has to come back as a string and not as a null, which the
    // type check in expectSamePacket would catch.
    p.rows.append({QStringLiteral(""), QVariant(), QVariant(), QVariant(), QVariant()});
    return p;
}

// ASSERT_EQ returns from this helper only, so the calling test goes on after a size mismatch. The
// size checks come first because the loops index b with a's counts.
void expectSamePacket(const KzDataPacket &a, const KzDataPacket &b)
{
    ASSERT_EQ(a.fields.size(), b.fields.size());
    for (qsizetype f = 0; f < a.fields.size(); ++f) {
        EXPECT_EQ(a.fields[f].name, b.fields[f].name);
        EXPECT_EQ(a.fields[f].type, b.fields[f].type);
        EXPECT_EQ(a.fields[f].size, b.fields[f].size);
        EXPECT_EQ(a.fields[f].required, b.fields[f].required);
        EXPECT_EQ(a.fields[f].readOnly, b.fields[f].readOnly);
    }
    ASSERT_EQ(a.rows.size(), b.rows.size());
    for (qsizetype r = 0; r < a.rows.size(); ++r) {
        for (qsizetype f = 0; f < a.fields.size(); ++f) {
            const QVariant &x = a.rows[r][f];
            const QVariant &y = b.rows[r][f];
            // QVariant compares numbers by value across types, so an int 2 equals a 64-bit 2; the
            // type id has to be checked on its own.
            EXPECT_EQ(x.typeId(), y.typeId()) << r << "," << f;
            if (x.typeId() == qMetaTypeId<KzMoney>())
                EXPECT_EQ(x.value<KzMoney>().units(), y.value<KzMoney>().units());
            else
                EXPECT_EQ(x, y) << r << "," << f;
        }
    }
}

TEST(PacketVersion2, WriterWritesVersion2AndBothVersionsReadTheSame)
{
    const KzDataPacket p = mixedPacket();
    const QByteArray v1 = kzEncodePacket(p, 1);
    const QByteArray v2 = kzEncodePacket(p);
    EXPECT_EQ(v2.mid(4, 2), fromHex("0200"));
    EXPECT_LT(v2.size(), v1.size());
    const KzDataPacket fromV1 = kzDecodeDataPacket(v1);
    expectSamePacket(fromV1, kzDecodeDataPacket(v2));
    // Comparing with the source as well matters, since two readers could agree with each other on
    // the same wrong value.
    expectSamePacket(fromV1, p);
    // An accepted packet re-encodes to the same bytes in its own version.
    EXPECT_EQ(kzEncodePacket(fromV1, 1), v1);
    EXPECT_EQ(kzEncodePacket(fromV1), v2);
}

// The bytes other programs rely on; a change here is a new format version.
TEST(PacketVersion2, GoldenBytes)
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("A"), KzFieldType::String, 300, false, false}};
    p.rows = {{QStringLiteral("ab")}, {QVariant()}};
    // After the eight header bytes come field count 01, name 01 41, type 01, size ac 02, flags 00
    // and row count 02. The size is 300: 0x2c is 44, plus 2 * 128. The first row is 00 (nothing
    // null), length 02 and 61 62; the second is just 01, its one field being null.
    const char *data = "4b 5a 50 4b 02 00 01 00 01 01 41 01 ac 02 00 02 00 02 61 62 01";
    EXPECT_EQ(hex(kzEncodePacket(p)), data);
    EXPECT_EQ(kzDecodeDataPacket(fromHex(data)).rows[0][0], QStringLiteral("ab"));

    KzDeltaPacket d;
    d.fields = {{QStringLiteral("K"), KzFieldType::Integer, 0, true, true},
                {QStringLiteral("D"), KzFieldType::DateTime, 0, false, false}};
    // The modified row holds two nulls of different meaning: K was not touched, D was set to null.
    // The assigned bits tell them apart.
    d.rows = {{KzUpdateStatus::Modified, {QVariant(), kzNull()}, QBitArray(2)},
              {KzUpdateStatus::Inserted, {-2, kzWallClock(QDate(1899, 12, 29), QTime(23, 0))}, {}}};
    d.rows[0].assigned.setBit(1);
    // In the modified row 01 is the status, 02 the assigned bits (bit 1, field D) and 03 the null
    // bits of both fields. The inserted row has no assigned byte: status 02, null bits 00, -2 in
    // four bytes, then the date as -3600000, the milliseconds from midnight of 1899-12-30 back to
    // 23:00 the day before.
    EXPECT_EQ(hex(kzEncodeDelta(d)),
              "4b 5a 50 4b 02 00 02 00 02 "
              "01 4b 04 00 03 01 44 0b 00 00 02 "
              "01 02 03 "
              "02 00 fe ff ff ff 80 11 c9 ff ff ff ff ff");
}

// Version 1 bytes as an earlier build wrote them read exactly as they did.
TEST(PacketVersion2, Version1FixturesStillRead)
{
    // The same layout with fixed widths: counts, sizes and text lengths take four bytes and name
    // lengths two, so size 8 is 08000000 and the name A is 0100 41.
    const KzDataPacket p =
        kzDecodeDataPacket(fromHex("4b5a504b 0100 01 00 01000000 0100 41 01 08000000 00 02000000 00 02000000 6162 01"));
    ASSERT_EQ(p.fields.size(), 1);
    EXPECT_EQ(p.fields[0].size, 8);
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.rows[0][0], QStringLiteral("ab"));
    EXPECT_TRUE(kzIsNull(p.rows[1][0]));

    const KzDeltaPacket d = kzDecodeDelta(fromHex("4b5a504b 0100 02 00 02000000 0100 4b 04 00000000 03 "
                                                  "0100 44 0b 00000000 00 02000000 01 02 03 "
                                                  "02 00 feffffff 8011c9ffffffffff"));
    ASSERT_EQ(d.rows.size(), 2);
    EXPECT_FALSE(d.rows[0].isAssigned(0));
    EXPECT_TRUE(d.rows[0].isAssigned(1));
    EXPECT_EQ(d.rows[1].values[0], -2);
    EXPECT_EQ(d.rows[1].values[1].toDateTime(), kzWallClock(QDate(1899, 12, 29), QTime(23, 0)));

    const QByteArray v1 = kzEncodePacket(mixedPacket(), 1);
    // The step is at least 1 and gives at most 61 cuts. n stays below the full size, so the whole
    // packet, which would be accepted, is not among them.
    for (qsizetype n = 0; n < v1.size(); n += v1.size() / 61 + 1)
        EXPECT_THROW(kzDecodeDataPacket(v1.left(n)), KzError) << "cut at " << n;
}

TEST(PacketVersion2, DeltasRoundTrip)
{
    KzDeltaPacket d;
    d.fields = {{QStringLiteral("K"), KzFieldType::Integer, 0, true, false},
                {QStringLiteral("N"), KzFieldType::Memo, 0, false, false}};
    QBitArray assigned(2);
    assigned.setBit(1);
    d.rows = {{KzUpdateStatus::Unmodified, {1, QString(200, QChar(u'旧'))}, {}},
              {KzUpdateStatus::Modified, {QVariant(), QStringLiteral("new")}, assigned},
              {KzUpdateStatus::Deleted, {3, QVariant()}, {}}};
    const QByteArray bytes = kzEncodeDelta(d);
    const KzDeltaPacket back = kzDecodeDelta(bytes);
    ASSERT_EQ(back.rows.size(), 3);
    EXPECT_EQ(back.rows[0].values[1], QString(200, QChar(u'旧')));
    EXPECT_FALSE(back.rows[1].isAssigned(0));
    EXPECT_EQ(back.rows[1].values[1], QStringLiteral("new"));
    EXPECT_EQ(back.rows[2].status, KzUpdateStatus::Deleted);
    // Equal bytes also cover what the checks above leave out, such as the field list and the
    // status of the first two rows.
    EXPECT_EQ(kzEncodeDelta(back), bytes);
}

// Damaged version 2 input fails with a clear error, and every count or length
// is checked against what is left before anything is allocated for it.
TEST(PacketVersion2, DamagedInputFailsWithAClearError)
{
    // Header, then F; field "A" String size 8; R = 1; a row holding "ab".
    const char *head = "4b5a504b 0200 01 00";
    struct Case
    {
        const char *what;
        const char *body;
        // Text the error must contain; null marks input that has to be accepted.
        const char *message;
    };
    // Each varint byte gives seven bits, lowest first, with the top bit set when more follow. So
    // e8 07 is 104 + 7 * 128 = 1000, 80 80 04 is 4 * 16384 = 65536, and 80 80 80 80 08 is 8 * 2^28
    // = 2147483648. 81 00 also means 1, but uses two bytes where one is enough.
    const Case cases[] = {
        {"good", "01 0141 01 08 00 01 00 02 6162", nullptr},
        {"no field count", "", "不是数据包"},
        {"field count not shortest", "8100 0141 01 08 00 01 00 02 6162", "不是最短编码"},
        {"field count beyond 32 bits", "ffffffff7f", "超过32位"},
        {"field count endless", "ffffffffff ff", "超过32位"},
        {"field count cut", "ff", "意外结束"},
        {"field count beyond data", "e807 0141 01 08 00", "字段数1000"},
        {"field count beyond limit", "808004 0141 01 08 00", "字段数65536"},
        {"name length beyond limit", "01 808004 000000", "长度65536超过上限"},
        {"name length beyond data", "01 7f41 01 08 00", "意外结束"},
        {"size beyond 31 bits", "01 0141 01 8080808008 00 00", "长度2147483648无效"},
        {"row count beyond limit", "01 0141 01 08 00 8080808001", "超过上限"},
        {"row count beyond data", "01 0141 01 08 00 ffff03 00", "超出数据长度"},
        {"text length beyond data", "01 0141 01 08 00 01 00 ffffffff0f 6162", "意外结束"},
        {"text length not shortest", "01 0141 01 08 00 01 00 8200 6162", "不是最短编码"},
        {"trailing byte", "01 0141 01 08 00 01 00 02 6162 00", "多余字节"},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = fromHex(head) + fromHex(c.body);
        if (!c.message) {
            // The undamaged body shows that the shared header and field are accepted, so the other
            // cases fail for their own damage.
            EXPECT_EQ(kzDecodeDataPacket(bytes).rows[0][0], QStringLiteral("ab"));
            continue;
        }
        // Only KzError is caught: another exception, such as std::bad_alloc from a count that was
        // not checked, still fails the test.
        try {
            kzDecodeDataPacket(bytes);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
    }
    const QByteArray v2 = kzEncodePacket(mixedPacket());
    for (qsizetype n = 0; n < v2.size(); n += v2.size() / 59 + 1)
        EXPECT_THROW(kzDecodeDataPacket(v2.left(n)), KzError) << "cut at " << n;
}

TEST(PacketVersion2, KindReadsBothVersions)
{
    EXPECT_EQ(kzPacketKind(kzEncodePacket(KzDataPacket{})), KzPacketKind::Data);
    EXPECT_EQ(kzPacketKind(kzEncodeDelta(KzDeltaPacket{}, 1)), KzPacketKind::Delta);
    EXPECT_EQ(kzPacketKind(kzEncodeDelta(KzDeltaPacket{})), KzPacketKind::Delta);
    // A header alone has no field count, and on the next line one byte is too short for version
    // 1's four-byte count. Both give Invalid and do not throw.
    EXPECT_EQ(kzPacketKind(fromHex("4b5a504b 0200 01 00")), KzPacketKind::Invalid);
    EXPECT_EQ(kzPacketKind(fromHex("4b5a504b 0100 01 00 00")), KzPacketKind::Invalid);
    EXPECT_THROW(kzEncodePacket(KzDataPacket{}, 3), KzError);
}

} // namespace
