/*
 * Encodes data packets and delta packets in memory, decodes them again and compares the result
 * with the input. Most tests build a packet from a field list, pass it through the encoder and its
 * matching decoder, then hand the rows to expectSameRows(), which judges each cell with
 * sameValue(). That comparison is stricter than QVariant's own, because type, null state and float
 * bits must survive too. The last test checks where the encoded bytes lie in memory. No state is
 * shared, so the tests can run in any order.
 */
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/packet/tests/PacketTestValues.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Time fields use this as well, with 1899-12-30 as their date: dt(1899, 12, 30, 13, 45, 7, 123)
// stands for 13:45:07.123.
QVariant dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return kzWallClock(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Same type and same value; floats by their bits so that NaN and -0.0 count.
::testing::AssertionResult sameValue(const QVariant &expected, const QVariant &actual)
{
    // Types are checked first because QVariant compares numbers across types: an int 1 equals a
    // qint64 1, so a Largeint decoded as int would otherwise pass.
    if (expected.typeId() != actual.typeId() || expected.isValid() != actual.isValid())
        return ::testing::AssertionFailure()
            << "type " << expected.typeName() << " expected, got " << actual.typeName();
    bool same = true;
    // Both sides have the same type by now, and an invalid or nullptr variant holds nothing
    // further to compare.
    if (!expected.isValid() || expected.typeId() == QMetaType::Nullptr)
        same = true;
    else if (expected.typeId() == QMetaType::Double) {
        const double a = expected.toDouble(), b = actual.toDouble();
        same = std::memcmp(&a, &b, sizeof a) == 0;
    } else if (expected.typeId() == qMetaTypeId<KzMoney>())
        same = expected.value<KzMoney>() == actual.value<KzMoney>();
    else
        same = expected == actual;
    // QString's == treats a null string and an empty one as equal, so the null state needs a check
    // of its own.
    if (same && expected.typeId() == QMetaType::QString)
        same = expected.toString().isNull() == actual.toString().isNull();
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "value " << expected.toString().toStdString() << " expected, got "
                                         << actual.toString().toStdString();
}

// Rows in the tests list their values in this order. The two flags appear in all four
// combinations, so no field type's flags can be taken for granted.
QList<KzFieldDef> everyType()
{
    return {
        {QStringLiteral("Cust_Name"), KzFieldType::String, 50, true, false},
        {QStringLiteral("备注"), KzFieldType::Memo, 0, false, false},
        {QStringLiteral("Small"), KzFieldType::Smallint, 0, false, true},
        {QStringLiteral("Int"), KzFieldType::Integer, 0, false, false},
        {QStringLiteral("Large"), KzFieldType::Largeint, 0, false, false},
        {QStringLiteral("Flag"), KzFieldType::Boolean, 0, true, true},
        {QStringLiteral("Ratio"), KzFieldType::Float, 0, false, false},
        {QStringLiteral("Amount"), KzFieldType::Currency, 0, false, false},
        {QStringLiteral("Day"), KzFieldType::Date, 0, false, false},
        {QStringLiteral("At"), KzFieldType::Time, 0, false, false},
        {QStringLiteral("Stamp"), KzFieldType::DateTime, 0, false, false},
        {QStringLiteral("Data"), KzFieldType::Blob, 0, false, false},
    };
}

// The ASSERT lines guard the indexing below them. They leave only this function, so a calling test
// goes on after a size mismatch, though it is marked as failed.
void expectSameRows(const QList<KzRow> &expected, const QList<KzRow> &actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (qsizetype r = 0; r < expected.size(); ++r) {
        ASSERT_EQ(expected[r].size(), actual[r].size()) << "row " << r;
        for (qsizetype f = 0; f < expected[r].size(); ++f)
            EXPECT_TRUE(sameValue(expected[r][f], actual[r][f])) << "row " << r << " field " << f;
    }
}

TEST(PacketRoundTrip, EveryFieldTypeWithNullDistinctFromEmpty)
{
    KzDataPacket packet;
    packet.fields = everyType();
    // The length is given because the data begins with a zero byte. Without it the constructor
    // would stop there and make an empty array.
    const QByteArray blob("\x00\x01\xff\x7f\x00", 5);
    // Smallint limits are cast to int because the decoder returns int for that type, and
    // sameValue() would reject a short. 1899-12-29 23:59:59.999 lies one millisecond before the
    // origin, so its count is -1. The last blob is a cut-off UTF-8 sequence, which would not
    // survive being treated as text.
    packet.rows = {
        {QStringLiteral("北京客户 A'\"\\"), QStringLiteral("第一行\r\n第二行 😀"), 12, -7, qint64(1) << 40, true, 2.5,
         money(123456789), dt(2024, 2, 29), dt(1899, 12, 30, 13, 45, 7, 123), dt(2026, 12, 14, 23, 59, 59, 999), blob},
        // every field null
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant()},
        // empty values, not null
        {QStringLiteral(""), QStringLiteral(""), 0, 0, qint64(0), false, 0.0, money(0), dt(1899, 12, 30),
         dt(1899, 12, 30), dt(1899, 12, 30), QByteArray("")},
        // extremes
        {QString(QChar(0)), QString(70000, QChar(u'长')), int(std::numeric_limits<qint16>::min()),
         std::numeric_limits<qint32>::min(), std::numeric_limits<qint64>::min(), false, -0.0,
         money(std::numeric_limits<qint64>::min()), dt(1, 1, 1), dt(1899, 12, 30, 0, 0, 0, 1),
         dt(1899, 12, 29, 23, 59, 59, 999), QByteArray(100000, '\xAB')},
        {QStringLiteral("x"), QStringLiteral("y"), int(std::numeric_limits<qint16>::max()),
         std::numeric_limits<qint32>::max(), std::numeric_limits<qint64>::max(), true,
         std::numeric_limits<double>::quiet_NaN(), money(std::numeric_limits<qint64>::max()),
         dt(9999, 12, 31, 23, 59, 59, 999), dt(1899, 12, 30, 23, 59, 59, 999), dt(1753, 1, 1, 12, 0, 0, 1),
         QByteArray(1, '\0')},
        {QStringLiteral(" "), QStringLiteral("\t"), -1, -1, qint64(-1), true, -1e300, money(-1), dt(1800, 3, 1, 6),
         dt(1899, 12, 30, 12), dt(1600, 2, 29, 0, 0, 0, 5), QByteArray("\xe4\xb8", 2)},
    };

    const KzDataPacket back = kzDecodeDataPacket(kzEncodePacket(packet));
    EXPECT_EQ(back.fields, packet.fields);
    expectSameRows(packet.rows, back.rows);
    // Null is the invalid QVariant; an empty text is a non-null, empty QString.
    EXPECT_FALSE(back.rows[1][0].isValid());
    // Row 2 holds the empty values and row 1 the nulls. These checks state the difference directly
    // instead of relying on sameValue(). Field 11 is the blob.
    EXPECT_FALSE(kzIsNull(back.rows[2][0]));
    EXPECT_FALSE(back.rows[2][0].toString().isNull());
    EXPECT_FALSE(kzIsNull(back.rows[2][11]));
    EXPECT_TRUE(back.rows[2][11].toByteArray().isEmpty());
}

TEST(PacketRoundTrip, EmptyPacketsAndFieldsWithoutRows)
{
    // A packet with neither fields nor rows is valid input for the encoder and must decode without
    // an error.
    const KzDataPacket none = kzDecodeDataPacket(kzEncodePacket(KzDataPacket{}));
    EXPECT_TRUE(none.fields.isEmpty());
    EXPECT_TRUE(none.rows.isEmpty());

    KzDataPacket noRows;
    noRows.fields = everyType();
    const KzDataPacket back = kzDecodeDataPacket(kzEncodePacket(noRows));
    EXPECT_EQ(back.fields, noRows.fields);
    EXPECT_TRUE(back.rows.isEmpty());
    // The field is named Cust_Name, so a lookup by name must ignore case.
    EXPECT_EQ(back.fieldIndex(QStringLiteral("cust_name")), 0);

    const KzDeltaPacket emptyDelta = kzDecodeDelta(kzEncodeDelta(KzDeltaPacket{}));
    EXPECT_TRUE(emptyDelta.fields.isEmpty());
    EXPECT_TRUE(emptyDelta.isEmpty());

    KzDeltaPacket fieldsOnly;
    fieldsOnly.fields = everyType();
    EXPECT_EQ(kzDecodeDelta(kzEncodeDelta(fieldsOnly)).fields, fieldsOnly.fields);
}

// Many rows and fields, so that null maps cross byte boundaries and each row's
// map is read from the right place.
TEST(PacketRoundTrip, ManyRowsWithScatteredNulls)
{
    KzDataPacket packet;
    const KzFieldType cycle[] = {KzFieldType::String,   KzFieldType::Integer, KzFieldType::Currency,
                                 KzFieldType::DateTime, KzFieldType::Boolean, KzFieldType::Blob,
                                 KzFieldType::Float};
    // Nineteen fields are not a multiple of eight, so a map with one bit per field ends partway
    // through its third byte.
    for (int f = 0; f < 19; ++f)
        packet.fields.append({QStringLiteral("F%1").arg(f), cycle[f % 7], 20, false, false});
    for (int r = 0; r < 500; ++r) {
        KzRow row;
        for (int f = 0; f < 19; ++f) {
            // Row 0 is null in fields 0, 5, 10 and 15, row 1 in 1, 6, 11 and 16. The pattern
            // shifts one field per row, so a map read from a neighbouring row puts nulls in the
            // wrong place.
            if ((r * 7 + f * 3) % 5 == 0) {
                row.append(QVariant());
                continue;
            }
            switch (cycle[f % 7]) {
            case KzFieldType::String: row.append(QString::number(r * 31 + f)); break;
            case KzFieldType::Integer: row.append(r - f * 1000); break;
            case KzFieldType::Currency: row.append(money(qint64(r) * 99991 - f)); break;
            case KzFieldType::DateTime:
                // Field 3 gets 3003 ms, that is 00:00:03.003, so a lost millisecond part shows up.
                // The date moves on one day per row.
                row.append(kzWallClock(QDate(2000, 1, 1).addDays(r), QTime(0, 0).addMSecs(f * 1001)));
                break;
            case KzFieldType::Boolean: row.append(r % 2 == 0); break;
            // Every thirteenth row has length 0. Field 5 of row 13 is such a case: an empty blob
            // that must not come back as null.
            case KzFieldType::Blob: row.append(QByteArray(r % 13, char(f))); break;
            // Only Float reaches this branch. Quotients such as 2 / 7.0 in row 2, field 6 have no
            // exact binary form, so the comparison covers all bits of the mantissa.
            default: row.append(r / double(f + 1)); break;
            }
        }
        packet.rows.append(row);
    }
    expectSameRows(packet.rows, kzDecodeDataPacket(kzEncodePacket(packet)).rows);
}

TEST(DeltaRoundTrip, EveryStatusAndClearedDistinctFromUntouched)
{
    KzDeltaPacket delta;
    delta.fields = {
        {QStringLiteral("Cust_ID"), KzFieldType::String, 36, true, false},
        {QStringLiteral("Cust_Name"), KzFieldType::String, 50, false, false},
        {QStringLiteral("Amount"), KzFieldType::Currency, 0, false, false},
        {QStringLiteral("Memo"), KzFieldType::Memo, 0, false, false},
    };
    const QString id = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // The empty last member leaves the row without a bitmap, as for the other rows here that are
    // not Modified.
    KzDeltaRow inserted{KzUpdateStatus::Inserted, {id, QStringLiteral("新客户"), money(15000), QVariant()}, {}};
    KzDeltaRow old{KzUpdateStatus::Unmodified, {id, QStringLiteral("旧名"), money(1), QStringLiteral("备注")}, {}};
    // Name changed to empty text, Amount cleared, Memo untouched, key untouched.
    KzDeltaRow modified{KzUpdateStatus::Modified, {QVariant(), QStringLiteral(""), kzNull(), QVariant()}, QBitArray(4)};
    // Bits 0 and 3 stay clear for the key and Memo. Amount has its bit set and holds kzNull(),
    // while Memo has no bit and holds a plain QVariant(), and the decoder must keep these two
    // apart.
    modified.assigned.setBit(1);
    modified.assigned.setBit(2);
    KzDeltaRow deleted{KzUpdateStatus::Deleted, {id, QVariant(), money(-5), QStringLiteral("")}, {}};
    // A modified row whose bitmap is shorter than the fields: the rest are untouched.
    KzDeltaRow shortMap{
        KzUpdateStatus::Modified, {QStringLiteral("X"), QVariant(), QVariant(), QVariant()}, QBitArray(1, true)};
    // Each Modified row follows an Unmodified one, and the order of rows must survive, since the
    // loop below compares by index.
    delta.rows = {inserted, old, modified, deleted, old, shortMap};

    const KzDeltaPacket back = kzDecodeDelta(kzEncodeDelta(delta));
    EXPECT_EQ(back.fields, delta.fields);
    ASSERT_EQ(back.rows.size(), delta.rows.size());
    for (qsizetype r = 0; r < delta.rows.size(); ++r) {
        EXPECT_EQ(back.rows[r].status, delta.rows[r].status) << "row " << r;
        for (int f = 0; f < 4; ++f) {
            const KzDeltaRow &in = delta.rows[r];
            const KzDeltaRow &out = back.rows[r];
            // Asked through isAssigned() and not by comparing bitmaps, so that it also covers
            // shortMap, where fields 1 to 3 lie past the single bit.
            EXPECT_EQ(out.isAssigned(f), in.isAssigned(f)) << "row " << r << " field " << f;
            const QVariant &v = in.values[f];
            // In row 2 the empty name takes this first branch, because an empty text is not null.
            // The cleared Amount takes the second, and the untouched key and Memo take the third.
            // The null Memo of row 0 also ends in the third, as that row is Inserted.
            if (!kzIsNull(v))
                EXPECT_TRUE(sameValue(v, out.values[f])) << "row " << r << " field " << f;
            else if (in.status == KzUpdateStatus::Modified && in.isAssigned(f))
                EXPECT_TRUE(sameValue(kzNull(), out.values[f])) << "cleared, row " << r << " field " << f;
            else
                EXPECT_TRUE(sameValue(QVariant(), out.values[f])) << "null or untouched, row " << r << " field " << f;
        }
    }
    EXPECT_EQ(back.rows[2].assigned.size(), 4);
    EXPECT_TRUE(back.rows[0].assigned.isEmpty());
}

// Texts come back character for character, a leading U+FEFF (a byte-order
// mark pasted in from another program) included, in values and field names.
TEST(PacketRoundTrip, TextsKeepEveryCharacterIncludingALeadingByteOrderMark)
{
    const QChar bom(0xFEFF);
    // Two marks in a row show a decoder that drops just the first one, as QString::fromUtf8()
    // does. The mark after "a" is not leading, U+FFFE is the mark with its bytes swapped, and the
    // emoji takes two QChars.
    const QString texts[] = {
        QString(bom) + QStringLiteral("客户"),
        QString(bom),
        QString(bom) + QString(bom),
        QStringLiteral("a") + bom,
        QString(QChar(0xFFFE)) + QStringLiteral("x"),
        QStringLiteral("😀"),
    };
    for (const QString &text : texts) {
        KzDataPacket packet;
        packet.fields = {{text, KzFieldType::String, 10, false, false},
                         {QStringLiteral("M"), KzFieldType::Memo, 0, false, false}};
        packet.rows = {{text, text}};
        const QByteArray bytes = kzEncodePacket(packet);
        const KzDataPacket back = kzDecodeDataPacket(bytes);
        EXPECT_EQ(back.fields, packet.fields) << text.toStdString();
        expectSameRows(packet.rows, back.rows);
        // Encoding the decoded packet must give the same bytes again, so reading and saving a
        // packet does not alter its texts.
        EXPECT_EQ(kzEncodePacket(back), bytes) << text.toStdString();

        // Deltas go through their own encode and decode functions, so the same texts are tried
        // there as well, as field name and as values.
        KzDeltaPacket delta;
        delta.fields = packet.fields;
        delta.rows = {KzDeltaRow{KzUpdateStatus::Inserted, {text, text}, {}}};
        const KzDeltaPacket deltaBack = kzDecodeDelta(kzEncodeDelta(delta));
        EXPECT_EQ(deltaBack.fields, delta.fields);
        ASSERT_EQ(deltaBack.rows.size(), 1);
        expectSameRows({delta.rows[0].values}, {deltaBack.rows[0].values});
    }
}

} // namespace

// An encoded packet keeps room in front of its bytes, so whoever puts a few
// bytes before it (a data block's header and values) does not move it.
TEST(PacketRoundTrip, BytesPutInFrontOfAPacketDoNotMoveIt)
{
    KzDataPacket packet;
    packet.fields.append({QStringLiteral("Name"), KzFieldType::String, 40, false, false});
    for (int r = 0; r < 2000; ++r)
        packet.rows.append(KzRow{QStringLiteral("第%1行的名称").arg(r)});
    QByteArray bytes = kzEncodePacket(packet);
    // This constructor makes a deep copy. A plain assignment would share the buffer, and prepend()
    // would then have to detach and move the bytes, which breaks the address check below.
    const QByteArray alone(bytes.constData(), bytes.size());
    const char *first = bytes.constData();
    // Fills the front room exactly to its limit, the largest prefix this test covers.
    bytes.prepend(QByteArray(kzPacketFrontRoom, 'x'));
    // Both sides are const char pointers, so EXPECT_EQ compares addresses, not text. The packet's
    // first byte must still lie where it was before the prepend.
    EXPECT_EQ(bytes.constData() + kzPacketFrontRoom, first);
    EXPECT_EQ(bytes.mid(kzPacketFrontRoom), alone);
    EXPECT_EQ(kzDecodeDataPacket(alone).rows.size(), 2000);
}
