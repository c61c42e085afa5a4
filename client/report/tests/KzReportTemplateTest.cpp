/*
 * Checks what the template reader accepts, what it refuses and what a save and reload must
 * preserve. Templates are built as objects or as XML text, go through fromXml and sometimes toXml,
 * and the result or the KzError is compared. The refusal cases mostly start from a well-formed
 * wrapper, so that the part under test is what gets them refused. Limits are taken from
 * KzReportLimits, so the cases built from them follow when a limit changes. One test goes through
 * KzReport itself to see what a refused load leaves behind.
 */
#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "client/core/KzUiText.h"
#include "client/report/KzReportTemplate.h"
#include "client/report/tests/ReportTestSupport.h"
#include "common/types/KzError.h"

namespace {

// Supplies the declaration and a root of version 1, so a case needs to spell out only the part it
// is about. The bytes are UTF-8, as the declaration says.
QByteArray wrap(const QString &body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KzReport version=\"1\">") + body
            + QStringLiteral("</KzReport>"))
        .toUtf8();
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Declared before the buffer that writes into it, so it outlives the buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One bit a pixel: small and quick to decode, however many pixels it has.
QByteArray monoPng(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    // A single value for every pixel compresses to very little, which keeps even the largest
    // picture far below the file size limit.
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString repeat(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(KzReportTemplate, TheInstalledTransferTemplateReadsBackUnchanged)
{
    const KzReportTemplate t = KzReportTemplate::fromXml(kzDefaultReportTemplate());
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(t.band(KzBandKind::MasterData), nullptr);
    EXPECT_EQ(t.band(KzBandKind::MasterData)->dataSet, QStringLiteral("调拨单从表"));
    ASSERT_NE(t.band(KzBandKind::ColumnHeader), nullptr);
    EXPECT_EQ(t.page.width, 210);
    EXPECT_EQ(t.page.height, 297);
    // Compares two saved forms, not the installed bytes, whose layout and spacing may differ from
    // what toXml writes.
    const KzReportTemplate again = KzReportTemplate::fromXml(t.toXml());
    EXPECT_EQ(again.toXml(), t.toXml());
    // Something toXml left out would be absent from both saved forms and pass the comparison
    // above. Aliases and the object count are therefore compared with the first reading.
    EXPECT_EQ(again.aliases, t.aliases);
    EXPECT_EQ(again.objectCount(), t.objectCount());
    // Every text keeps the family it was designed with.
    for (const KzReportBand &b : again.bands) {
        for (const KzReportObject &o : b.objects) {
            if (o.kind == KzReportObjectKind::Text) {
                EXPECT_EQ(o.font.family, QStringLiteral("宋体"));
            }
        }
    }
}

TEST(KzReportTemplate, EveryKindOfObjectSurvivesSaving)
{
    KzReportTemplate t;
    t.page.paper = QStringLiteral("A5");
    t.page.landscape = true;
    // Needs the paper and the orientation set before it, as it derives the width and height from
    // them: A5 is 148 by 210 mm, so landscape gives 210 by 148.
    t.page.applyPaper();
    t.variables = {QStringLiteral("CompanyName"), QStringLiteral("Remark")};
    // The second alias has an empty caption, which means a hidden field. It must come back as an
    // empty entry; if saving dropped it, the field would no longer be marked as hidden.
    t.aliases = {{QStringLiteral("CustomerDataSet"), QStringLiteral("客户表")},
                 {QStringLiteral("CustomerDataSet.Cust_ID"), QString()}};
    KzReportBand band;
    band.kind = KzBandKind::MasterData;
    // Required for this kind of band: fromXml refuses a MasterData band that names no data.
    band.dataSet = QStringLiteral("客户表");
    band.rowsPerPage = 1;
    band.height = 50;
    KzReportObject text;
    text.rect = QRectF(1.5, 2, 80, 10);
    // Markup characters, quotes and a line break must all survive escaping. The bracketed part has
    // to be a valid expression, since fromXml also checks syntax.
    text.text = QStringLiteral("收件人：[客户表.\"联系人\"] <&> \"引号\"\n第二行");
    text.font.bold = text.font.underline = true;
    text.font.size = 12.5;
    text.align = Qt::AlignRight | Qt::AlignBottom;
    text.wrap = true;
    text.format = QStringLiteral("yyyy年MM月dd日");
    text.borders = QStringLiteral("LB");
    KzReportObject line;
    line.kind = KzReportObjectKind::Line;
    // A height of zero is valid and makes the line horizontal; only negative sizes are refused.
    line.rect = QRectF(0, 20, 100, 0);
    line.lineWidth = 0.5;
    KzReportObject frame;
    frame.kind = KzReportObjectKind::Frame;
    frame.rect = QRectF(0, 0, 120, 40);
    KzReportObject image;
    image.kind = KzReportObjectKind::Image;
    image.rect = QRectF(100, 0, 20, 20);
    // Only the encoded bytes are set here. The reader decodes them, and the 8 by 8 size checked at
    // the end comes from that decoded picture.
    image.imageData = png(8, 8);
    band.objects = {text, line, frame, image};
    t.bands = {band};

    const KzReportTemplate r = KzReportTemplate::fromXml(t.toXml());
    EXPECT_EQ(r.page.width, 210);
    EXPECT_EQ(r.page.height, 148);
    EXPECT_EQ(r.variables, t.variables);
    EXPECT_EQ(r.aliases, t.aliases);
    ASSERT_EQ(r.bands.size(), 1);
    EXPECT_EQ(r.bands[0].rowsPerPage, 1);
    ASSERT_EQ(r.bands[0].objects.size(), 4);
    // Objects are found by index below, so the order within the band has to survive as well.
    const KzReportObject &rt = r.bands[0].objects[0];
    EXPECT_EQ(rt.text, text.text);
    EXPECT_EQ(rt.rect, text.rect);
    EXPECT_EQ(rt.font, text.font);
    EXPECT_EQ(rt.align, text.align);
    EXPECT_TRUE(rt.wrap);
    EXPECT_EQ(rt.format, text.format);
    EXPECT_EQ(rt.borders, text.borders);
    // 0.5 has an exact binary form, so plain equality holds after the trip through text.
    EXPECT_EQ(r.bands[0].objects[1].lineWidth, 0.5);
    EXPECT_EQ(r.bands[0].objects[3].image.size(), QSize(8, 8));
}

// A template is stored input: whatever a damaged or hostile blob holds, it
// is refused with a message and nothing of it is kept.
TEST(KzReportTemplate, DamagedTemplatesAreRefused)
{
    const QString okBand = QStringLiteral(
        "<Band kind=\"Title\" height=\"10\"><Text left=\"0\" top=\"0\" width=\"10\" height=\"5\">x</Text></Band>");
    // The control case: wrapper and band are accepted as they are, so the cases built from them
    // are refused for what was changed.
    ASSERT_NO_THROW(KzReportTemplate::fromXml(wrap(okBand)));
    // Long on one side only. At 30,000 pixels it is far smaller in area than the 1024 by 1024
    // pictures accepted in the budget test, so it is the side length that refuses it.
    const QString bigImage = QString::fromLatin1(png(3000, 10).toBase64());
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // Each case aims at one rule and keeps the rest plausible. The truncated one stops after 60
    // characters, just before the bracket that closes the root tag. The one over the size cap is a
    // harmless comment whose body alone has MaxBytes characters. Bands, objects and text length go
    // one past their limits. The long expression is valid arithmetic of twice the allowed length
    // plus one, and the nested one has 40 balanced parentheses around a 1.
    const QList<Case> cases = {
        {"empty", QByteArray()},
        {"not XML", QByteArray("FRF\x01\x02 binary report")},
        {"truncated", wrap(okBand).left(60)},
        {"another root", QByteArray("<Report version=\"1\"/>")},
        {"unknown version", QByteArray("<KzReport version=\"2\"/>")},
        {"a DOCTYPE",
         QByteArray("<?xml version=\"1.0\"?><!DOCTYPE KzReport [<!ENTITY a \"aaaa\">]><KzReport version=\"1\"/>")},
        {"an entity expansion",
         QByteArray("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"x\"><!ENTITY b \"&a;&a;&a;\">]>"
                    "<KzReport version=\"1\"><Band kind=\"Title\"><Text>&b;</Text></Band></KzReport>")},
        {"an undeclared entity", wrap(QStringLiteral("<Band kind=\"Title\"><Text>&x;</Text></Band>"))},
        {"over the size cap",
         wrap(QStringLiteral("<!--") + QString(KzReportLimits::MaxBytes, u'a') + QStringLiteral("-->"))},
        {"too many bands", wrap(repeat(okBand, KzReportLimits::MaxBands + 1))},
        {"too many objects",
         wrap(QStringLiteral("<Band kind=\"Title\">")
              + repeat(QStringLiteral("<Line/>"), KzReportLimits::MaxObjects + 1) + QStringLiteral("</Band>"))},
        {"an unknown band", wrap(QStringLiteral("<Band kind=\"Script\"/>"))},
        {"a data band without data", wrap(QStringLiteral("<Band kind=\"MasterData\"/>"))},
        {"an unknown object", wrap(QStringLiteral("<Band kind=\"Title\"><Script>x</Script></Band>"))},
        {"a position that is no number", wrap(QStringLiteral("<Band kind=\"Title\"><Line left=\"nan\"/></Band>"))},
        {"a negative size", wrap(QStringLiteral("<Band kind=\"Title\"><Frame width=\"-5\"/></Band>"))},
        {"a huge position", wrap(QStringLiteral("<Band kind=\"Title\"><Frame left=\"1e30\"/></Band>"))},
        {"an unknown paper", wrap(QStringLiteral("<Page paper=\"Z9\"/>"))},
        {"margins larger than the paper",
         wrap(QStringLiteral("<Page paper=\"A5\" marginLeft=\"100\" marginRight=\"100\"/>"))},
        {"a font too large", wrap(QStringLiteral("<Band kind=\"Title\"><Text size=\"5000\">x</Text></Band>"))},
        {"an element inside a text", wrap(QStringLiteral("<Band kind=\"Title\"><Text>a<b/>c</Text></Band>"))},
        {"an unclosed expression", wrap(QStringLiteral("<Band kind=\"Title\"><Text>[A.\"x\"</Text></Band>"))},
        {"an expression with bad syntax", wrap(QStringLiteral("<Band kind=\"Title\"><Text>[1 +]</Text></Band>"))},
        {"an expression too long",
         wrap(QStringLiteral("<Band kind=\"Title\"><Text>[")
              + repeat(QStringLiteral("1+"), KzReportLimits::MaxExpressionLength)
              + QStringLiteral("1]</Text></Band>"))},
        {"an expression nested too deep",
         wrap(QStringLiteral("<Band kind=\"Title\"><Text>[") + QString(40, u'(') + u'1' + QString(40, u')')
              + QStringLiteral("]</Text></Band>"))},
        {"a text too long",
         wrap(QStringLiteral("<Band kind=\"Title\"><Text>") + QString(KzReportLimits::MaxTextLength + 1, u'x')
              + QStringLiteral("</Text></Band>"))},
        {"an image too large",
         wrap(QStringLiteral("<Band kind=\"Title\"><Image>") + bigImage + QStringLiteral("</Image></Band>"))},
        {"an image that is no picture", wrap(QStringLiteral("<Band kind=\"Title\"><Image>aGVsbG8=</Image></Band>"))},
        {"an image that is no base64", wrap(QStringLiteral("<Band kind=\"Title\"><Image>***</Image></Band>"))},
        {"a bad variable name", wrap(QStringLiteral("<Dictionary><Variable name=\"a b\"/></Dictionary>"))},
        {"text outside the objects", wrap(QStringLiteral("hello"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Reached without an exception, the next line records a failure but does not stop the
            // loop, so one run reports all the damaged templates that were accepted.
            KzReportTemplate::fromXml(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const KzError &e) {
            // Only the common beginning is compared; the rest of the message may differ from case
            // to case.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("报表格式已损坏"))) << e.message().toStdString();
        }
    }
}

TEST(KzReportTemplate, AReportThatRefusesATemplateShowsNothing)
{
    TransferFixture f(3);
    KzReport report;
    f.attach(report);
    report.LoadFromStream(kzDefaultReportTemplate());
    // Prepared first, so that the refused load has pages to discard.
    report.PrepareReport();
    ASSERT_TRUE(report.isPrepared());
    // A refused load does not fall back on the earlier template: that one and its pages are
    // dropped, and a later prepare throws because nothing is loaded.
    EXPECT_THROW(report.LoadFromStream(QByteArray("<KzReport version=\"1\"><Band kind=\"X\"/></KzReport>")), KzError);
    EXPECT_FALSE(report.isLoaded());
    EXPECT_FALSE(report.isPrepared());
    EXPECT_THROW(report.PrepareReport(), KzError);
}

// Pictures that are small files but large once decoded share one budget per
// template: four of the largest side are allowed, a fifth refuses the whole
// template with the damaged-template message before it is decoded.
TEST(KzReportTemplate, PicturesShareOneBudgetOfDecodedPixels)
{
    const QString largest =
        QString::fromLatin1(monoPng(KzReportLimits::MaxImagePixels, KzReportLimits::MaxImagePixels).toBase64());
    // 1024 by 1024 is 1,048,576 pixels, so sixteen pictures make 16,777,216 and are accepted,
    // while a seventeenth goes over. Together with the largest ones this shows that the sum of
    // pixels counts, not the number of pictures.
    const QString quarter = QString::fromLatin1(monoPng(1024, 1024).toBase64());
    const auto images = [](const QString &base64, int count) {
        QString band = QStringLiteral("<Band kind=\"Title\">");
        for (int i = 0; i < count; ++i)
            band += QStringLiteral("<Image left=\"0\" top=\"0\" width=\"10\" height=\"10\">") + base64
                + QStringLiteral("</Image>");
        return wrap(band + QStringLiteral("</Band>"));
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool accepted;
    } cases[] = {
        {"four of the largest", images(largest, 4), true},
        {"five of the largest", images(largest, 5), false},
        {"sixteen of a quarter", images(quarter, 16), true},
        {"seventeen of a quarter", images(quarter, 17), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Rules out the file size limit as the cause of a refusal, leaving the pixel budget as
        // what the case tests.
        ASSERT_LT(c.bytes.size(), KzReportLimits::MaxBytes) << "small as a file";
        try {
            const KzReportTemplate t = KzReportTemplate::fromXml(c.bytes);
            EXPECT_TRUE(c.accepted);
            EXPECT_LE(t.imagePixels(), KzReportLimits::MaxTotalImagePixels);
        } catch (const KzError &e) {
            EXPECT_FALSE(c.accepted);
            // The full message is compared, including the reason set into it, so a refusal for
            // something other than a picture would fail here.
            EXPECT_EQ(
                e.message(),
                kzUiText(QStringLiteral("KzReport_BadTemplate")).arg(kzUiText(QStringLiteral("KzReport_BadImage"))));
        }
    }
}
