#include "common/packet/DataPacket.h"
#include "common/packet/KzColumnBlockWriter.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <functional>

// Compact tables are written and read a block of rows at a time; these
// tables cross block boundaries, buffer segments and the forms a column
// holds its texts in, where a slip of an offset shows as other bytes.

// A namespace of its own: the test files are built together.
namespace packet_row_blocks {

constexpr qsizetype kBlock = KzRowColumn::kEndBlock;

QVariant money(qint64 units)
{
    return QVariant::fromValue(KzMoney::fromUnits(units));
}

// A text of n characters, ASCII or of three bytes each, that begins with
// the seed's digits.
QString textOf(int n, bool chinese, qsizetype seed)
{
    QString s = QString::number(seed).left(n);
    s += QString(n - s.size(), chinese ? QChar(u'客') : QChar(u'x'));
    return s;
}

// Eleven fields (a bitmap of two bytes), every type, texts last in the row.
QList<KzFieldDef> allTypes()
{
    return {{QStringLiteral("Id"), KzFieldType::Integer, 0, true, false},
            {QStringLiteral("Name"), KzFieldType::String, 40, false, false},
            {QStringLiteral("N"), KzFieldType::Smallint, 0, false, false},
            {QStringLiteral("Big"), KzFieldType::Largeint, 0, false, false},
            {QStringLiteral("Ok"), KzFieldType::Boolean, 0, false, false},
            {QStringLiteral("F"), KzFieldType::Float, 0, false, false},
            {QStringLiteral("M"), KzFieldType::Currency, 0, false, false},
            {QStringLiteral("D"), KzFieldType::DateTime, 0, false, false},
            {QStringLiteral("T"), KzFieldType::Time, 0, false, false},
            {QStringLiteral("B"), KzFieldType::Blob, 0, false, false},
            {QStringLiteral("Memo"), KzFieldType::Memo, 0, false, true}};
}

// Row r of a table whose texts are `textLength(r)` long (-1: null), and the
// same for every row of the same `r % kinds` (0: all distinct).
KzRow rowOf(qsizetype r, const std::function<int(qsizetype)> &textLength, qsizetype kinds)
{
    const int n = textLength(r);
    const qsizetype seed = kinds > 0 ? r % kinds : r;
    const auto text = [&](bool chinese) { return n < 0 ? QVariant() : QVariant(textOf(n, chinese, seed)); };
    return {int(r),
            text(true),
            (r % 5 == 0) ? QVariant() : QVariant(int(r % 60000) - 30000),
            qint64(r) << 35,
            r % 3 == 0,
            r / 7.0,
            money(r * 12345),
            kzWallClock(QDate(2020, 1, 1).addDays(r), QTime(8, 0).addMSecs(int(r))),
            kzWallClock(QDate(1899, 12, 30), QTime(0, 0).addSecs(int(r % 86400))),
            n < 0 ? QVariant() : QVariant(QByteArray(n, char(r))),
            text(false)};
}

// The same rows held plainly: the writer takes each cell through its checks.
KzRowTable looseCopy(const KzRowTable &rows)
{
    KzRowTable loose = rows;
    loose.begin(); // writing through the rows turns them into plain ones
    return loose;
}

// Whatever form a compact table takes, its packet is the bytes of its rows
// written cell by cell, and reads back to those rows.
TEST(PacketRowBlocks, CompactTablesWriteTheBytesOfTheirRows)
{
    struct Case
    {
        const char *name;
        qsizetype rows;
        std::function<int(qsizetype)> textLength;
        bool decodeFirst;    // the table as the reader fills it (texts held once while they repeat)
        qsizetype kinds = 0; // texts repeat every so many rows; 0: all distinct
    };
    // clang-format off
    const Case cases[] = {
        {"one row", 1, [](qsizetype) { return 3; }, false},
        {"a block and a part, nulls and empty texts", kBlock + 77,
         [](qsizetype r) { return r % 9 == 0 ? -1 : r % 4 == 0 ? 0 : int(r % 20); }, false},
        // Lengths about the short-copy sizes and the one-byte length's end.
        {"texts of 15 to 17, 31 to 33, 63 to 65 and 127 to 129 bytes", 3 * kBlock + 5,
         [](qsizetype r) { static const int n[] = {15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 1}; return n[r % 13]; }, false},
        // Lengths about the two-byte length's end (and blocks of wide end offsets).
        {"texts of 16383 to 16385 bytes", kBlock + 9,
         [](qsizetype r) { static const int n[] = {16383, 16384, 16385, 0, 2}; return n[r % 5]; }, false},
        // The same where a block's texts stay below 64 KB (narrow end
        // offsets) in one segment of the heap.
        {"texts of 16383 to 16385 bytes among short ones", kBlock - 5,
         [](qsizetype r) { static const int n[] = {16385, 16384, 16383}; return r % kBlock < 3 ? n[r % kBlock] : int(r % 3); },
         false},
        // Texts enough to chain the heap over many segments, runs starting the next piece.
        {"texts across buffer segments", 8 * kBlock + 3, [](qsizetype r) { return int(300 + r % 700); }, false},
        {"a long text widens the end offsets", 2 * kBlock + 9,
         [](qsizetype r) { return r == kBlock + 4 ? 70000 : int(r % 30); }, false},
        {"repeated texts as the reader holds them", 5 * kBlock + 1,
         [](qsizetype r) { return r % 11 == 0 ? -1 : int(r % 4); }, true, 8},
        {"distinct texts as the reader holds them", 20 * kBlock, [](qsizetype r) { return int(r % 50); }, true},
        {"no rows", 0, [](qsizetype) { return 1; }, false},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzDataPacket packet;
        packet.fields = allTypes();
        for (qsizetype r = 0; r < c.rows; ++r)
            packet.rows.append(rowOf(r, c.textLength, c.kinds));
        if (c.decodeFirst)
            packet = kzDecodeDataPacket(kzEncodePacket(packet));
        ASSERT_TRUE(packet.rows.isCompact());
        KzDataPacket loose = packet;
        loose.rows = looseCopy(packet.rows);
        ASSERT_FALSE(loose.rows.isCompact());
        for (const quint16 version : {quint16(1), quint16(2)}) {
            SCOPED_TRACE(version);
            const QByteArray bytes = kzEncodePacket(packet, version);
            ASSERT_EQ(bytes, kzEncodePacket(loose, version));
            // The rows are the packet's last bytes, whichever moves the
            // processor has write them (each way tried where it has them).
            // (A table of no rows, or of one whose Smallint is null, has a
            // column without a kind: its rows go cell by cell, and the
            // writer that refused it writes nothing.)
            KzColumnBlockWriter blocks(packet.rows, packet.fields, version == 2);
            const bool planned = blocks.plan();
            ASSERT_EQ(planned, c.rows > 1);
            for (const auto moves : {KzColumnBlockWriter::Moves::By16, KzColumnBlockWriter::Moves::By32}) {
                SCOPED_TRACE(int(moves));
                if (!planned || !KzColumnBlockWriter::hasMoves(moves))
                    continue;
                QByteArray rows(blocks.size() + KzColumnBlockWriter::kSlack, '\xAA');
                blocks.write(rows.data(), moves);
                ASSERT_EQ(QByteArrayView(rows).first(blocks.size()), QByteArrayView(bytes).last(blocks.size()));
            }
            const KzDataPacket back = kzDecodeDataPacket(bytes);
            ASSERT_EQ(back.rows.size(), c.rows);
            for (qsizetype r = 0; r < c.rows; ++r)
                ASSERT_EQ(back.rows.row(r), rowOf(r, c.textLength, c.kinds)) << r;
            EXPECT_EQ(kzEncodePacket(back, version), bytes);
        }
    }
}

// A producer's Boolean column may hold any non-zero byte for true: the
// packet carries 1, as a reader requires.
TEST(PacketRowBlocks, BooleansHeldAsAnyByteGoOutAsZeroOrOne)
{
    KzDataPacket packet;
    packet.fields = {{QStringLiteral("Ok"), KzFieldType::Boolean, 0, false, false}};
    packet.rows.beginColumns({KzFieldType::Boolean});
    for (const quint8 b : {quint8(0), quint8(1), quint8(2), quint8(255)}) {
        packet.rows.fill(0).appendFixed<quint8>(b);
        packet.rows.endRow();
    }
    const QByteArray bytes = kzEncodePacket(packet);
    // Each row: its null map, then the value.
    EXPECT_EQ(bytes.right(8), QByteArray::fromHex("0000000100010001"));
    const KzDataPacket back = kzDecodeDataPacket(bytes);
    EXPECT_EQ(back.rows.cell(3, 0), QVariant(true));
}

// Each row's null map is made from its columns' null bits eight columns by
// eight rows at a time and read 64 columns at a time: nulls in a pattern
// that shifts with row and column, over more than two such words of
// columns, land in the right row and field.
TEST(PacketRowBlocks, NullMapsOfWideRows)
{
    constexpr int kFields = 131;
    constexpr qsizetype kRows = kBlock + 13;
    KzDataPacket packet;
    for (int f = 0; f < kFields; ++f)
        packet.fields.append(
            {QStringLiteral("F%1").arg(f), f % 3 == 0 ? KzFieldType::String : KzFieldType::Integer, 0, false, false});
    const auto cell = [](qsizetype r, int f) -> QVariant {
        if ((r * 7 + f * 3) % 5 == 0 || (f == 64 && r % 2 == 1))
            return QVariant();
        return f % 3 == 0 ? QVariant(QString::number(r * kFields + f)) : QVariant(int(r * kFields + f));
    };
    for (qsizetype r = 0; r < kRows; ++r) {
        KzRow row;
        for (int f = 0; f < kFields; ++f)
            row.append(cell(r, f));
        packet.rows.append(row);
    }
    ASSERT_TRUE(packet.rows.isCompact());
    KzDataPacket loose = packet;
    loose.rows = looseCopy(packet.rows);
    const QByteArray bytes = kzEncodePacket(packet);
    ASSERT_EQ(bytes, kzEncodePacket(loose));
    const KzDataPacket back = kzDecodeDataPacket(bytes);
    ASSERT_EQ(back.rows.size(), kRows);
    for (qsizetype r = 0; r < kRows; ++r)
        for (int f = 0; f < kFields; ++f)
            ASSERT_EQ(back.rows.cell(r, f), cell(r, f)) << r << " " << f;
}

// The first bytes a column takes fill its room exactly: its last cells,
// of lengths around the 32 and 64 bytes a text is moved in at once, are
// written within that room (which a build with AddressSanitizer watches)
// and read back whole.
TEST(PacketRowBlocks, TheLastCellsOfARunStayWithinItsRoom)
{
    for (const QList<int> &lengths : QList<QList<int>>{
             {40}, {65}, {40, 40}, {100, 33}, {70, 63}, {70, 32}, {65, 1, 40}, {10, 50, 31}, {64, 0, 64, 2}}) {
        KzDataPacket packet;
        // The packet goes on after each cell: a move reads past its bytes.
        packet.fields = {{QStringLiteral("B"), KzFieldType::Blob, 0, false, false},
                         {QStringLiteral("After"), KzFieldType::Blob, 0, false, false}};
        for (qsizetype r = 0; r < lengths.size(); ++r)
            packet.rows.append({QByteArray(lengths[r], char('a' + r)), QByteArray(64, 'z')});
        const KzDataPacket back = kzDecodeDataPacket(kzEncodePacket(packet));
        ASSERT_EQ(back.rows.size(), lengths.size());
        for (qsizetype r = 0; r < lengths.size(); ++r)
            EXPECT_EQ(back.rows.cell(r, 0), QVariant(QByteArray(lengths[r], char('a' + r)))) << lengths[r];
    }
}

// As many fields as a packet may have, in fewer rows than a block: every
// cell lands in its own column.
TEST(PacketRowBlocks, TheMostFieldsInAFewRows)
{
    constexpr int kFields = 65535;
    constexpr int kRows = 3;
    KzDataPacket packet;
    for (int f = 0; f < kFields; ++f)
        packet.fields.append({QStringLiteral("F%1").arg(f), KzFieldType::Integer, 0, false, false});
    const auto cell = [](int r, int f) { return (r + f) % 3 == 0 ? QVariant() : QVariant(r * kFields + f); };
    for (int r = 0; r < kRows; ++r) {
        KzRow row;
        for (int f = 0; f < kFields; ++f)
            row.append(cell(r, f));
        packet.rows.append(row);
    }
    const KzDataPacket back = kzDecodeDataPacket(kzEncodePacket(packet));
    ASSERT_EQ(back.rows.size(), kRows);
    for (int r = 0; r < kRows; ++r)
        for (int f = 0; f < kFields; f += 97)
            ASSERT_EQ(back.rows.cell(r, f), cell(r, f)) << r << " " << f;
    EXPECT_EQ(back.rows.cell(kRows - 1, kFields - 1), cell(kRows - 1, kFields - 1));
}

// The reader checks a block's rows in the order they come: the first damage
// in the packet is the one named, whichever block and column it lies in. A
// column's texts are checked together after the rest of their block, so the
// order holds between texts and other values of one block and of one row,
// and texts that are only valid run together (a character split over two
// cells) are refused. The texts are all distinct: from row 4096 on the
// column holds them plainly, side by side, where the later cases lie.
TEST(PacketRowBlocks, TheFirstDamageIsTheOneReported)
{
    constexpr int kRows = 20 * kBlock + 10;
    constexpr int kRowBytes = 7;        // null map, length, four digits, Boolean
    constexpr int kPlain = 17 * kBlock; // the first block held plainly
    KzDataPacket packet;
    packet.fields = {{QStringLiteral("T"), KzFieldType::String, 4, false, false},
                     {QStringLiteral("B"), KzFieldType::Boolean, 0, false, false}};
    for (int r = 0; r < kRows; ++r)
        packet.rows.append({QStringLiteral("%1").arg(r, 4, 10, QChar(u'0')), true});
    const QByteArray good = kzEncodePacket(packet);
    const qsizetype rowsAt = good.size() - qsizetype(kRows) * kRowBytes;
    const auto textAt = [&](int row) { return rowsAt + qsizetype(row) * kRowBytes + 2; };
    const auto boolAt = [&](int row) { return rowsAt + qsizetype(row) * kRowBytes + 6; };
    const QString badText = QStringLiteral("数据包已损坏：第%1行字段“T”不是有效的UTF-8文本");
    const QString badBool = QStringLiteral("数据包已损坏：第%1行字段“B”的布尔值2无效");
    struct Byte
    {
        qsizetype at;
        char value;
    };
    const auto badTextAt = [&](int row) { return Byte{textAt(row), char(0xFF)}; };
    const auto badBoolAt = [&](int row) { return Byte{boolAt(row), char(2)}; };
    struct Case
    {
        const char *name;
        std::vector<Byte> damaged;
        qsizetype cutAt; // the packet ends there; -1: whole
        QString message;
    };
    const Case cases[] = {
        {"a Boolean in the third block", {badBoolAt(2 * kBlock + 3)}, -1, badBool.arg(2 * kBlock + 4)},
        {"a text held plainly", {badTextAt(kPlain + 3)}, -1, badText.arg(kPlain + 4)},
        {"a text held plainly before a later Boolean of its block",
         {badBoolAt(kPlain + 200), badTextAt(kPlain + 10)},
         -1,
         badText.arg(kPlain + 11)},
        {"a text held plainly before the Boolean of its row",
         {badBoolAt(kPlain + 10), badTextAt(kPlain + 10)},
         -1,
         badText.arg(kPlain + 11)},
        {"a Boolean before a later text held plainly",
         {badBoolAt(kPlain + 10), badTextAt(kPlain + 20)},
         -1,
         badBool.arg(kPlain + 11)},
        {"a text before a later Boolean", {badBoolAt(300), badTextAt(10)}, -1, badText.arg(11)},
        {"a text before a later Boolean of its block", {badBoolAt(200), badTextAt(10)}, -1, badText.arg(11)},
        {"a text before the Boolean of its row", {badBoolAt(10), badTextAt(10)}, -1, badText.arg(11)},
        {"a Boolean before a later text of its block", {badBoolAt(10), badTextAt(200)}, -1, badBool.arg(11)},
        {"a Boolean before the text of the next row",
         {badBoolAt(kBlock - 1), badTextAt(kBlock)},
         -1,
         badBool.arg(kBlock)},
        {"a Boolean before the end", {badBoolAt(3 * kBlock + 1)}, textAt(3 * kBlock + 2), badBool.arg(3 * kBlock + 2)},
        {"a text before the end of the packet",
         {badTextAt(20 * kBlock + 1)},
         boolAt(20 * kBlock + 5),
         badText.arg(20 * kBlock + 2)},
        {"cut short in the last block",
         {},
         boolAt(3 * kBlock + 2),
         QStringLiteral("数据包已损坏：在第%1字节处意外结束").arg(boolAt(3 * kBlock + 2))},
        // "a" + E4 then B8 AD: U+4E2D when the two texts run together.
        // "436" + E4 then B8 AD + "63": U+4E2D when the two texts run together.
        {"a character split over two texts",
         {{textAt(kPlain + 10) + 3, char(0xE4)},
          {textAt(kPlain + 11), char(0xB8)},
          {textAt(kPlain + 11) + 1, char(0xAD)}},
         -1,
         badText.arg(kPlain + 11)},
        {"a text that begins inside a character", {{textAt(kPlain + 7), char(0xAD)}}, -1, badText.arg(kPlain + 8)},
        {"a text held once that begins inside a character",
         {{textAt(kBlock + 7), char(0xAD)}},
         -1,
         badText.arg(kBlock + 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        for (const Byte &b : c.damaged)
            bytes[b.at] = b.value;
        if (c.cutAt >= 0)
            bytes.truncate(c.cutAt);
        try {
            kzDecodeDataPacket(bytes);
            FAIL() << "a damaged packet was read";
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// Rows whose texts are as long as a one-byte length allows (127 bytes) are
// the longest a row can be read without asking cell by cell whether it fits:
// a packet cut anywhere in its last rows is refused where it ends, never read
// past it.
TEST(PacketRowBlocks, APacketOfTheLongestShortTextsCutAnywhereIsRefused)
{
    constexpr int kRows = 40;
    constexpr int kFields = 4;
    constexpr qsizetype kRowBytes = 1 + kFields * (1 + 127);
    KzDataPacket packet;
    for (int f = 0; f < kFields; ++f)
        packet.fields.append({QStringLiteral("T%1").arg(f), KzFieldType::String, 127, false, false});
    for (int r = 0; r < kRows; ++r) {
        KzRow row;
        for (int f = 0; f < kFields; ++f)
            row.append(textOf(127, false, r * kFields + f));
        packet.rows.append(row);
    }
    const QByteArray good = kzEncodePacket(packet);
    ASSERT_EQ(kzDecodeDataPacket(good).rows.cell(kRows - 1, kFields - 1), textOf(127, false, kRows * kFields - 1));
    for (qsizetype cut = good.size() - 2 * kRowBytes; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        try {
            kzDecodeDataPacket(good.left(cut));
            ADD_FAILURE() << "a packet cut short was read";
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据包已损坏：在第"))) << e.message().toStdString();
        }
    }
}

} // namespace packet_row_blocks
