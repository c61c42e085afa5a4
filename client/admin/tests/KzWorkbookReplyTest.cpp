/*
 * Builds workbook replies in memory with the format's own writer and parses them back, so writer
 * and parser are checked against each other without the reader program being started. One
 * two-sheet reply is both the good case and the raw material that the second test cuts, lengthens
 * or alters by single bytes. A table of cases then decodes source bytes to text, with a named
 * character set or with none.
 */
#include <QStringEncoder>

#include <gtest/gtest.h>

#include "client/admin/KzImportText.h"
#include "client/admin/KzWorkbookReply.h"
#include "client/testsupport/QStringPrinter.h"

namespace {

// The cells of the first sheet follow row by row: a heading and an empty cell, then a name and an
// overlong one. The second sheet is flagged as too wide and gets no cells, though it states 3 rows
// of 2000 columns.
QByteArray twoSheetReply()
{
    KzWorkbookReply::Writer out(2);
    out.sheet(QStringLiteral("客户"), 2, 2, false);
    out.text(QStringLiteral("名称").toUtf8());
    out.text(QByteArray());
    out.text(QStringLiteral("甲公司").toUtf8());
    out.overlong();
    out.sheet(QStringLiteral("宽表"), 3, 2000, true);
    return out.finish();
}

} // namespace

TEST(KzWorkbookReply, AReplyReadsBackAsWritten)
{
    KzWorkbookReply reply;
    QString error;
    ASSERT_TRUE(reply.parse(twoSheetReply(), &error)) << error.toStdString();
    EXPECT_EQ(reply.refusal(), KzWorkbookReply::Read);
    ASSERT_EQ(reply.sheets().size(), 2);
    EXPECT_EQ(reply.sheets().at(0).name, QStringLiteral("客户"));
    EXPECT_TRUE(reply.sheets().at(1).tooManyColumns);
    // Starts at -2, neither a column nor the -1 of a row without overlong cells, so a row() that
    // leaves it unset is noticed.
    int overlong = -2;
    const QVariantList heading = reply.row(0, 0, &overlong);
    EXPECT_EQ(heading.value(0).toString(), QStringLiteral("名称"));
    EXPECT_EQ(overlong, -1);
    const QVariantList row = reply.row(0, 1, &overlong);
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("甲公司"));
    EXPECT_TRUE(row.value(1).isNull());
    EXPECT_EQ(overlong, 1);
    ASSERT_TRUE(reply.parse(KzWorkbookReply::refusal(KzWorkbookReply::Protected), &error));
    EXPECT_EQ(reply.refusal(), KzWorkbookReply::Protected);
}

// Whatever a reader that went wrong sends is refused whole: a reply cut at
// any byte, one with bytes after its end, and the rules one by one.
TEST(KzWorkbookReply, EveryBrokenReplyIsRefused)
{
    const QByteArray good = twoSheetReply();
    KzWorkbookReply reply;
    for (qsizetype cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(reply.parse(good.left(cut), nullptr)) << cut;
    EXPECT_FALSE(reply.parse(good + "x", nullptr));
    const auto withByte = [&](qsizetype at, char value) {
        QByteArray bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Sums the fields before the first cell: 8 + 1 + 4 + 4 + 6 (two characters of three bytes) + 4
    // + 2 + 1 = 30, so byte 30 is that cell's kind and byte 29 the sheet's flags.
    const qsizetype firstCell = 8 + 1 + 4 + 4 + QByteArray("客户").size() + 4 + 2 + 1;
    const struct
    {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"another header", withByte(0, 'X')},
        {"an unknown refusal", KzWorkbookReply::magic() + QByteArray("\x09\xE0", 2)},
        {"a refusal with bytes after it", KzWorkbookReply::refusal(KzWorkbookReply::Damaged) + "x"},
        {"four billion sheets", KzWorkbookReply::magic() + QByteArray("\x00\xff\xff\xff\xff", 5)},
        {"an unknown cell kind", withByte(firstCell, 7)},
        {"unknown sheet flags", withByte(firstCell - 1, 2)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(reply.parse(c.bytes, nullptr)) << c.why;
    // More rows than any workbook holds, even with no columns to carry.
    KzWorkbookReply::Writer huge(1);
    // 2u << 20 is 2,097,152, twice the 1,048,576 rows of an xlsx sheet.
    huge.sheet(QStringLiteral("x"), 2u << 20, 0, false);
    EXPECT_FALSE(reply.parse(huge.finish(), nullptr));
}

TEST(KzImportText, BytesAreDecodedInTheSourcesSetOrRefused)
{
    const auto encoded = [](const char *set, const QString &text) {
        QStringEncoder encoder(set);
        // encode() returns a lazy object that refers to the encoder; the QByteArray makes it
        // convert while the encoder still exists.
        const QByteArray bytes = encoder.encode(text);
        return bytes;
    };
    // The NUL case gives its length, 5, as the literal would otherwise end at the NUL; the last
    // case holds two of the three bytes of a character.
    const struct
    {
        QByteArray bytes;
        QString charset;
        bool ok;
        QString text;
    } cases[] = {
        {QStringLiteral("甲公司").toUtf8(), QString(), true, QStringLiteral("甲公司")},
        {encoded("GBK", QStringLiteral("甲公司")), QString(), true, QStringLiteral("甲公司")},
        {encoded("GB18030", QStringLiteral("𠀀")), QString(), true, QStringLiteral("𠀀")},
        {encoded("Big5", QStringLiteral("甲公司")), QStringLiteral("BIG5"), true, QStringLiteral("甲公司")},
        {QByteArray("a\tb\r\nc"), QString(), true, QStringLiteral("a\tb\r\nc")},
        {QByteArray("\xe4\xb8\x81\x00x", 5), QString(), false, QString()},
        {QByteArray("a\x01"), QString(), false, QString()},
        {QByteArray("a\x7f"), QString(), false, QString()},
        {QByteArray("\xff\xfe\x80"), QString(), false, QString()},
        {QStringLiteral("甲").toUtf8(), QStringLiteral("KZ-NO-SUCH-SET"), false, QString()},
        {QByteArray("\xe7\x94"), QStringLiteral("UTF-8"), false, QString()},
    };
    for (const auto &c : cases) {
        const KzSourceText t = kzDecodeSourceText(c.bytes, c.charset);
        EXPECT_EQ(t.ok, c.ok) << c.bytes.toHex().toStdString() << " " << c.charset.toStdString();
        EXPECT_EQ(t.text, c.text) << c.bytes.toHex().toStdString();
    }
    EXPECT_TRUE(kzKnownCharset(QString()));
    EXPECT_TRUE(kzKnownCharset(QStringLiteral("GBK")));
    EXPECT_FALSE(kzKnownCharset(QStringLiteral("KZ-NO-SUCH-SET")));
}
