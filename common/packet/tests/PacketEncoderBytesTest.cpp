// The encoder's bytes, pinned: peers and stored packets read exactly these,
// so a faster writer must still give every byte as before. Each packet's
// SHA-256 was taken from the writer as it stood before its block path was
// reworked; a row here that changes means the format on the wire changed.
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>
#include <string>

// A namespace of its own: the test files are built together.
namespace packet_encoder_bytes {

QVariant moneyOf(qint64 units)
{
    return QVariant::fromValue(KzMoney::fromUnits(units));
}

// The twelve fields stand in the order in which everyTypeRow() lists its values, so a field moved
// or added here needs the same change there. Tables and the delta share this list, and their
// digests rest on its names, types, sizes and flags.
QList<KzFieldDef> everyType()
{
    return {{QStringLiteral("Id"), KzFieldType::Integer, 0, true, false},
            {QStringLiteral("名称"), KzFieldType::String, 40, false, false},
            {QStringLiteral("N"), KzFieldType::Smallint, 0, false, false},
            {QStringLiteral("Big"), KzFieldType::Largeint, 0, false, false},
            {QStringLiteral("Ok"), KzFieldType::Boolean, 0, false, false},
            {QStringLiteral("F"), KzFieldType::Float, 0, false, false},
            {QStringLiteral("M"), KzFieldType::Currency, 0, false, true},
            {QStringLiteral("D"), KzFieldType::Date, 0, false, false},
            {QStringLiteral("T"), KzFieldType::Time, 0, false, false},
            {QStringLiteral("DT"), KzFieldType::DateTime, 0, false, false},
            {QStringLiteral("B"), KzFieldType::Blob, 0, false, false},
            {QStringLiteral("Memo"), KzFieldType::Memo, 0, false, false}};
}

// Row r of everyType(): its texts `n` bytes long or more (-1: null), and
// field r % 12 (after the key) null as well.
KzRow everyTypeRow(qsizetype r, int n)
{
    // A negative n gives an invalid QVariant, which is null. Otherwise the row number comes first,
    // so row 12 with n = 3 gives "12客客客", and n = 0 still gives "12", not an empty text.
    const auto text = [&](QChar c) { return n < 0 ? QVariant() : QVariant(QString::number(r) + QString(n, c)); };
    // The formulas cross signs and edges as r grows: the key runs from -40000 and turns positive
    // at row 6 (7514), and the Smallint starts at -32768. The time steps by 86399 ms and wraps
    // within the day: row 1000 is 23:59:59.000 and row 1001 is 00:01:25.399. Nothing is random,
    // since the digests need the same rows on each run.
    KzRow row = {int(r * 7919 - 40000),
                 text(QChar(u'客')),
                 int(r % 65536) - 32768,
                 (qint64(r) << 40) - 12345,
                 r % 3 == 0,
                 r / 7.0 - 3.5,
                 moneyOf(r * 123457 - 99),
                 kzWallClock(QDate(1900, 3, 1).addDays(r * 37), QTime(0, 0)),
                 kzWallClock(QDate(1899, 12, 30), QTime(0, 0).addMSecs(int(r * 86399 % 86400000))),
                 kzWallClock(QDate(2024, 2, 29).addDays(r), QTime(23, 59, 59, 999)),
                 n < 0 ? QVariant() : QVariant(QByteArray(n, char(r))),
                 text(QLatin1Char('m'))};
    // Row 1 loses field 1, row 11 loses field 11, and rows 0, 12 and 24 lose none. Field 0, the
    // key, is never cleared here.
    const qsizetype nulled = r % 12;
    if (nulled > 0)
        row[nulled] = QVariant();
    return row;
}

// textLength gets the row index and returns the n of everyTypeRow(), so a case can place a long or
// null text at a chosen row. Zero rows leave the field list without data.
KzDataPacket everyTypeTable(qsizetype rows, const std::function<int(qsizetype)> &textLength)
{
    KzDataPacket p;
    p.fields = everyType();
    for (qsizetype r = 0; r < rows; ++r)
        p.rows.append(everyTypeRow(r, textLength(r)));
    return p;
}

// As a producer fills a table column by column: Booleans held as any byte,
// Smallints at their limits, texts that repeat (held once each).
KzDataPacket producedTable(int textBytes = 0)
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("Ok"), KzFieldType::Boolean, 0, false, false},
                {QStringLiteral("N"), KzFieldType::Smallint, 0, false, false},
                {QStringLiteral("City"), KzFieldType::String, 20, false, false},
                {QStringLiteral("At"), KzFieldType::DateTime, 0, false, false}};
    // These types follow the order of p.fields, because fill() picks a column by position alone.
    // The appendFixed() calls below use one width per column: quint8 for Boolean, qint32 for
    // Smallint and qint64 for DateTime.
    p.rows.beginColumns({KzFieldType::Boolean, KzFieldType::Smallint, KzFieldType::String, KzFieldType::DateTime});
    // With textBytes at 0 the third city stays empty, so rows 2, 6 and 10 hold an empty text that
    // is not null, next to the true nulls of rows 0, 7 and 14.
    QByteArray cities[] = {"上海", "北京", "", "Guangzhou"};
    for (QByteArray &city : cities) // long ones fill more than a segment of the heap
        city += QByteArray(textBytes, 'x');
    const quint8 bools[] = {0, 1, 2, 255};
    // Row 0 is null in this column, so -32768 first appears in row 4. The cycles of four values
    // and five rows meet again after 20 rows, so each limit stands beside nulls at changing
    // places.
    const qint32 smalls[] = {-32768, 32767, 0, -1};
    for (qsizetype r = 0; r < 700; ++r) {
        p.rows.fill(0).appendFixed<quint8>(bools[r % 4]);
        if (r % 5 == 0)
            p.rows.fill(1).appendNull();
        else
            p.rows.fill(1).appendFixed<qint32>(smalls[r % 4]);
        const QByteArray &city = cities[r % 4];
        if (r % 7 == 0)
            p.rows.fill(2).appendNull();
        else
            p.rows.fill(2).appendUtf8(city.constData(), city.size());
        // One hour in milliseconds per row, so row 24 holds 86400000, a full day. The
        // multiplication is done in 64 bits: row 699 gives 2516400000, more than a 32-bit int can
        // hold.
        p.rows.fill(3).appendFixed<qint64>(qint64(r) * 3600000);
        // Each of the four columns must have received exactly one entry by now, and appendNull()
        // counts as one. A skipped column would put its later values in the wrong rows.
        p.rows.endRow();
    }
    return p;
}

// The same rows held plainly, with values of other types than their
// fields' (taken through the writer's checks).
KzDataPacket looseTable()
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("Big"), KzFieldType::Largeint, 0, false, false},
                {QStringLiteral("M"), KzFieldType::Currency, 0, false, false},
                {QStringLiteral("F"), KzFieldType::Float, 0, false, false},
                {QStringLiteral("Ok"), KzFieldType::Boolean, 0, false, false},
                {QStringLiteral("D"), KzFieldType::Date, 0, false, false},
                {QStringLiteral("S"), KzFieldType::String, 0, false, false}};
    // Row 2 holds int -148 for a Largeint, double 0.5 for a Currency, money of 10 units for a
    // Float, int 0 for a Boolean and a bare QDate for a Date. The text has r % 130 two-byte
    // letters plus seven bytes, so its UTF-8 length passes from 127 at row 60 to 129 at row 61.
    for (qsizetype r = 0; r < 300; ++r)
        p.rows.append({int(r - 150), r / 4.0, moneyOf(r * 5), int(r % 2), QDate(2001, 1, 1).addDays(r),
                       QString(int(r % 130), QChar(u'é')) + QStringLiteral("😀客")});
    KzRowTable loose = p.rows;
    // The returned iterator is dropped, as the call is made for its side effect alone. The table
    // must be non-const here, and it is changed before it goes back into the packet.
    loose.begin(); // writing through the rows turns them into plain ones
    p.rows = loose;
    return p;
}

// Customer-like rows, as the list benchmark writes them: texts in every
// other column, nulls spread over all of them.
KzDataPacket customerTable()
{
    KzDataPacket p;
    const KzFieldType types[8] = {KzFieldType::String,   KzFieldType::String,   KzFieldType::Integer,
                                  KzFieldType::Currency, KzFieldType::DateTime, KzFieldType::Boolean,
                                  KzFieldType::String,   KzFieldType::Memo};
    // Forty fields repeat the eight types five times. Strings get size 50 and other types 0, and
    // only field 0 has the key flag set.
    for (int f = 0; f < 40; ++f)
        p.fields.append({QStringLiteral("Cust_Field%1").arg(f), types[f % 8],
                         types[f % 8] == KzFieldType::String ? 50 : 0, f == 0, false});
    const QDateTime base = kzWallClock(QDate(2020, 1, 1), QTime(8, 0));
    for (int r = 0; r < 3000; ++r) {
        KzRow row;
        for (int f = 0; f < 40; ++f) {
            // Row 0 is null in fields 11, 22 and 33, and row 1 in fields 10, 21 and 32, so the
            // pattern moves one field left per row. A null is still appended, which keeps later
            // values under their own fields.
            if (f > 0 && (r + f) % 11 == 0) {
                row.append(QVariant());
                continue;
            }
            switch (types[f % 8]) {
            case KzFieldType::String: row.append(QStringLiteral("上海市浦东新区客户%1号").arg(r * 7 + f)); break;
            case KzFieldType::Integer: row.append(r * 13 + f); break;
            case KzFieldType::Currency: row.append(moneyOf(qint64(r) * 12345 + f)); break;
            case KzFieldType::DateTime: row.append(base.addSecs(qint64(r) * 3600 + f)); break;
            case KzFieldType::Boolean: row.append((r + f) % 3 == 0); break;
            default: row.append(QStringLiteral("Memo text for customer %1, with some words in it.").arg(r)); break;
            }
        }
        p.rows.append(std::move(row));
    }
    return p;
}

// Forty rows give ten of each status. Text lengths r % 20 are never negative, so the nulls come
// from the r % 12 rule of everyTypeRow() and from the unassigned fields below.
KzDeltaPacket deltaOfEveryStatus()
{
    KzDeltaPacket d;
    d.fields = everyType();
    const KzUpdateStatus statuses[] = {KzUpdateStatus::Inserted, KzUpdateStatus::Deleted, KzUpdateStatus::Unmodified,
                                       KzUpdateStatus::Modified};
    for (qsizetype r = 0; r < 40; ++r) {
        KzDeltaRow row;
        row.status = statuses[r % 4];
        row.values = everyTypeRow(r, int(r % 20));
        if (row.status == KzUpdateStatus::Modified) {
            // The new bits start out false, one per field. Rows of the other three statuses keep
            // an empty bitmap.
            row.assigned.resize(row.values.size());
            for (qsizetype f = 0; f < row.values.size(); ++f) {
                // Row 3 assigns fields 0, 3, 6 and 9, and everyTypeRow() has already made its
                // field 3 null, so the delta also holds a field that is assigned and null. Fields
                // left unassigned lose their value.
                if ((f + r) % 3 == 0)
                    row.assigned.setBit(int(f));
                else
                    row.values[f] = QVariant();
            }
        }
        d.rows.append(row);
    }
    return d;
}

// Returns a std::string so that EXPECT_EQ compares the text with the pinned literal. Two plain
// char pointers would be compared by address. toHex() writes lower case, as the literals must be.
std::string digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(PacketEncoderBytes, EveryPacketKeepsItsBytes)
{
    // The tables below take their row counts from this constant, so changing it changes their
    // contents and digests even when the encoder stays the same.
    constexpr qsizetype kBlock = KzRowColumn::kEndBlock;
    struct Case
    {
        const char *name;
        // Called once for each format version, on the same packet held inside the function.
        std::function<QByteArray(quint16)> encode;
        const char *version1; // SHA-256 of the bytes
        const char *version2;
    };
    const auto table = [](const KzDataPacket &p) {
        // The packet is captured by value, since most cases pass a temporary that is gone before
        // the loop below calls encode().
        return [p](quint16 version) { return kzEncodePacket(p, version); };
    };
    const KzDataPacket lengths = everyTypeTable(3 * kBlock + 5, [](qsizetype r) {
        // About the short-copy sizes and the ends of one- and two-byte
        // lengths (a blob is as long as asked).
        static const int n[] = {0, 15, 16, 17, 63, 64, 65, 127, 128, 129, 16383, 16384, -1};
        // Row 12 gets -1 and so null texts. The row number comes on top of n: row 7 asks for 127
        // and gets a memo of 128 bytes but a blob of 127.
        return n[r % 13];
    });
    // clang-format off
    const Case cases[] = {
        {"no fields, no rows", table(KzDataPacket()),
         "e6bd85357f0d6123e4d732192cb59333e4ac64363fd4eaef64873db43ff2ec57",
         "74b6a225255aa9ff75d53a8e7a1b39fdce0ec2cf2a08bc61de894eeb1f1da2b8"},
        {"fields, no rows", table(everyTypeTable(0, [](qsizetype) { return 0; })),
         "5c3a0fe75e71ab37eb1045baa95a4db89d729df7ca499537269ab2cb9b30c621",
         "58b8cb01d4488804071359e588514dffb5d25f88c70c457b1efebba7e4bc5085"},
        {"one row of every type", table(everyTypeTable(1, [](qsizetype) { return 3; })),
         "0bfa47f1a13b7a38d3ea8cf21bccbab9d6081fd08361d6d2f88421207882e374",
         "c61acf6528f7d82a6f2cb830d1cbaa81decb3910c1ad95cfa19d96ac47648ad3"},
        {"blocks of rows, a null in every column in turn",
         table(everyTypeTable(2 * kBlock + 77, [](qsizetype r) { return int(r % 23); })),
         "12659971ab459a2856afbb618e524445e33cc09ae38bdccafd2e440a26da0b33",
         "28256338f7fd7bacca14805975ad09109a29cd037fe3d1cb58fab3b2a4fa8945"},
        {"texts about the copy sizes and the length bytes' ends", table(lengths),
         "1ef89a3dc1dbdad60b465244b8b5ef4ff81397ee0ebd6d18a8142f24528234d4",
         "f149534ff226be6f1890a82d4c16c416ec1d2dfeb59a8f28f6e5bdb87f3be8fa"},
        {"texts across buffer segments", table(everyTypeTable(9 * kBlock, [](qsizetype r) { return int(300 + r % 700); })),
         "11a4c8d9fecb1bd0d30ee9f656c1327cf0cabc04b3cbe13fd3d3d036636cadb3",
         "b156e882cfacfc0ae3ef0234f2307c946c3d1cfc2a1977d3c9d084890d484a5e"},
        {"a long text widens the end offsets",
         table(everyTypeTable(2 * kBlock + 9, [](qsizetype r) { return r == kBlock + 4 ? 70000 : int(r % 30); })),
         "873279682dcd8a32f130f2913176b58ffe68e9737cfca871b10906d1e43d8c86",
         "ee111bf5399854af04dd1c33cff31969524286231c06e57add1d95ebe94a5f32"},
        {"a producer's columns", table(producedTable()),
         "4c7a1a7aec2925d219f903d5bcbb507751ac0129456aab1d28a10bb990ddb9bf",
         "0b674a258e2f4992ac17ec066f4577379e107e0042e39cb520eac342fefcd240"},
        {"texts held once as the reader holds them", table(kzDecodeDataPacket(kzEncodePacket(producedTable()))),
         "4c7a1a7aec2925d219f903d5bcbb507751ac0129456aab1d28a10bb990ddb9bf",
         "0b674a258e2f4992ac17ec066f4577379e107e0042e39cb520eac342fefcd240"},
        {"long texts held once across buffer segments", table(producedTable(40000)),
         "f8db3aac376ac8a5282252c5beaffd4c6d05458631b5f3376d61362cb5b17a52",
         "4590ea42e7d137404d3f9f59523cef92bc40b3fa380af58739b49925965e51cd"},
        {"plain rows of other types than their fields", table(looseTable()),
         "4df21d4bc5679e4f153c62ecb578976d83113df34db3dfaf125b6f011e6629a8",
         "03bd03c7e3814964123878ca8987b2923474ce4486b3b4d62e329583c1c7a46f"},
        {"customer rows", table(customerTable()),
         "703fa0947187293508bb4d01f81b3e3e75485c515ca5579b9506791455e9205d",
         "8ae8aea73c426c915d3a219bdaa45e43b5f9de83799961eea284be93895e8697"},
        {"a delta of every status", [](quint16 version) { return kzEncodeDelta(deltaOfEveryStatus(), version); },
         "05bcbf545d7b5111b7e1929afedeac3dd6c6067068caa5cab1b67db5a904d729",
         "59a5fbee83ffde309e882e4c182dda12f01684b69b441008712b4581294f99de"},
    };
    // clang-format on
    for (const Case &c : cases) {
        // A failed digest shows only two hashes, so the case name is what tells which table
        // changed. The checks do not stop the loop, and one run reports each case that differs.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(digest(c.encode(1)), c.version1);
        EXPECT_EQ(digest(c.encode(2)), c.version2);
    }
}

} // namespace packet_encoder_bytes
