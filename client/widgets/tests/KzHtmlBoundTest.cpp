/*
 * Feeds costly, broken and ordinary pages to kzBoundHtml and checks the two shapes its result can
 * take: rewritten HTML held to depth and number bounds, or plain text when asText is set.
 * Generated pages go in as strings, and a regex walk over the written tags measures how deep the
 * result nests. Later tests write such pages to temporary files and load them through the browser
 * and editor widgets, measuring the tables in the document Qt built from them. The last test
 * covers a separate rule, that labels show markup as plain characters unless they were set to rich
 * text.
 */
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextTable>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "client/widgets/KzDHTMLEdit.h"
#include "client/widgets/KzHtmlBound.h"
#include "client/widgets/KzWebBrowser.h"
#include "client/widgets/KzWidgetServices.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// Each level opens three elements (table, row, cell), so 25 levels nest 75 elements deep. Only the
// innermost cell holds the inner text; a depth of 0 returns that text bare.
QString nestedTables(int depth, const QString &inner = QStringLiteral("最里面"))
{
    QString html;
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("<table border=1 cellpadding=2><tr><td>");
    html += inner;
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("</td></tr></table>");
    return html;
}

// The deepest nesting of elements (and of tables) in a page that the bound
// wrote: every element there is closed explicitly.
struct Nesting
{
    // Both fields hold the highest value reached on the way through the page, not the value at its
    // end.
    int depth = 0;
    int tables = 0;
};

// Works as a running balance: a start tag adds one, an end tag takes one away, and the maximum is
// kept. A table with one row and one cell holding a line break gives depth 3 and tables 1. The
// pattern matches lower-case names only, which is how the bound writes them, so this does not suit
// raw input.
Nesting nestingOf(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z][a-z0-9]*)[^>]*>"));
    // These elements have no end tag. Counted, each would raise the balance for good, and a flat
    // page with many line breaks would look deeply nested.
    static const QStringList voids{QStringLiteral("br"),   QStringLiteral("img"),   QStringLiteral("hr"),
                                   QStringLiteral("meta"), QStringLiteral("input"), QStringLiteral("col"),
                                   QStringLiteral("link")};
    Nesting deepest;
    int depth = 0;
    int tables = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (voids.contains(m.captured(2)))
            continue;
        const int step = m.captured(1).isEmpty() ? 1 : -1;
        depth += step;
        if (m.captured(2) == QLatin1String("table"))
            tables += step;
        deepest.depth = qMax(deepest.depth, depth);
        deepest.tables = qMax(deepest.tables, tables);
    }
    return deepest;
}

// The nesting of tables in a document that Qt built.
int frameDepth(QTextFrame *frame)
{
    // A table inside a cell is a child frame of the outer table, so the recursion follows the
    // nesting. Frames that are not tables add nothing themselves but are still searched for tables
    // within.
    int deepest = 0;
    for (QTextFrame *child : frame->childFrames())
        deepest = qMax(deepest, frameDepth(child) + (qobject_cast<QTextTable *>(child) ? 1 : 0));
    return deepest;
}

// A failed ASSERT leaves only this helper, which is why it returns void; the calling test runs on.
// The file is flushed and closed when f goes out of scope, so callers can load it straight after
// the call.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// What each hostile shape becomes: laid out as HTML within the bounds, or
// shown as its text when even the bounded page would cost too much; the
// words stay either way.
TEST(KzHtmlBound, HostileShapesComeOutWithinTheBoundsAndKeepTheirWords)
{
    const KzHtmlBounds bounds;
    // Puts the nests side by side: 40 of them make 320 tables, yet none lies deeper than 8. This
    // separates the cost of many tables from the cost of deep ones.
    const auto nests = [](int count) {
        QString html;
        for (int i = 0; i < count; ++i)
            html += nestedTables(8, QStringLiteral("块%1").arg(i));
        return html;
    };
    // Every new row or cell has to end the one before it. Taken as nested instead, the 500 rows
    // would go far past the depth bound and the page would count as flattened.
    QString unclosedCells = QStringLiteral("<table>");
    for (int i = 0; i < 500; ++i)
        unclosedCells += QStringLiteral("<tr><td>甲%1<td>乙").arg(i);
    QString deepSpans;
    for (int i = 0; i < 5000; ++i)
        deepSpans += QStringLiteral("<span>");
    deepSpans += QStringLiteral("深处");
    // The slash must not leave the elements open, or 2000 tables would pile up inside each other;
    // the case expects neither flattening nor text.
    QString selfClosed;
    for (int i = 0; i < 2000; ++i)
        selfClosed += QStringLiteral("<table/><div/>");
    // Only three elements deep, so it is the sheer number of cells that turns this page into text.
    QString manyCells = QStringLiteral("<table>");
    for (int i = 0; i < 20000; ++i)
        manyCells += QStringLiteral("<tr><td>格%1</td></tr>").arg(i);
    manyCells += QStringLiteral("</table>");
    const struct
    {
        const char *name;
        QString html;
        bool asText;
        // Compared only for pages that stay HTML; in the rows with asText set, the value here is
        // not looked at.
        bool flattened;
        // Looked for in the text or in the HTML, whichever the page became, so a bracket is given
        // in its escaped form. Empty skips the check for pages that stay HTML.
        QString word; // a word the page still holds
    } cases[] = {
        {"25 nested tables", nestedTables(25), false, true, QStringLiteral("最里面")},
        {"8 nested tables", nestedTables(8), false, false, QStringLiteral("最里面")},
        {"5000 nested tables", nestedTables(5000), true, false, QStringLiteral("最里面")},
        {"10 nests of 8 tables", nests(10), false, false, QStringLiteral("块9")},
        {"40 nests of 8 tables", nests(40), true, false, QStringLiteral("块39")},
        {"20000 cells", manyCells, true, false, QStringLiteral("格19999")},
        {"a long table without end tags", unclosedCells, false, false, QStringLiteral("甲499")},
        {"5000 nested spans", deepSpans, false, true, QStringLiteral("深处")},
        {"self-closed elements", selfClosed, false, false, QString()},
        {"tables inside a comment", QStringLiteral("<!--") + nestedTables(30) + QStringLiteral("-->正文"), false, false,
         QStringLiteral("正文")},
        {"a stray angle bracket", QStringLiteral("1 < 2 <> 3 <table"), false, false, QStringLiteral("&lt;")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KzBoundedHtml page = kzBoundHtml(c.html);
        // Fatal, because the checks below read either the text or the HTML depending on this flag.
        ASSERT_EQ(page.asText, c.asText);
        if (c.asText) {
            EXPECT_TRUE(page.html.isEmpty());
            EXPECT_TRUE(page.text.contains(c.word));
            continue;
        }
        EXPECT_EQ(page.flattened, c.flattened);
        const Nesting nesting = nestingOf(page.html);
        EXPECT_LE(nesting.depth, bounds.maxDepth);
        EXPECT_LE(nesting.tables, bounds.maxTableDepth);
        if (!c.word.isEmpty()) {
            EXPECT_TRUE(page.html.contains(c.word));
        }
    }
}

// A word of 100,000 letters costs Qt's line breaking seconds: it gets a
// place to break every thousand characters, in the page and in its text.
TEST(KzHtmlBound, ALongWordGetsPlacesToBreak)
{
    const QString word(5000, u'x');
    const QChar zeroWidthSpace(0x200B);
    const KzBoundedHtml page = kzBoundHtml(QStringLiteral("<p>") + word.left(2500) + QStringLiteral("<b>")
                                           + word.left(2500) + QStringLiteral("</b> 短词</p>"));
    // 5000 letters cut into thousands have four inner boundaries. A fifth space would mean a break
    // was put behind the last letter.
    EXPECT_EQ(page.html.count(zeroWidthSpace), 4);
    // With the added spaces taken out, the input must come back exactly, so nothing else in the
    // page was altered.
    EXPECT_EQ(QString(page.html).remove(zeroWidthSpace),
              QStringLiteral("<p>") + word.left(2500) + QStringLiteral("<b>") + word.left(2500)
                  + QStringLiteral("</b> 短词</p>"));
    EXPECT_EQ(kzHtmlText(word).count(zeroWidthSpace), 4);
    // Chinese breaks between any two characters: nothing is added.
    EXPECT_EQ(kzBoundHtml(QString(5000, QChar(0x4E2D))).html.count(zeroWidthSpace), 0);
}

// Each output is compared as a whole string. Names come out in lower case, attributes in double
// quotes, and missing end tags are written. An oversized number in a size is cut to 10000, as with
// a padding of 100000000, while the digits of a colour or a link address stay as they are.
TEST(KzHtmlBound, ScriptsCommentsAndHugeNumbersGoOrdinaryMarkupStays)
{
    const struct
    {
        QString html;
        QString expected;
    } cases[] = {
        {QStringLiteral("<p>甲<b>乙</b></p>"), QStringLiteral("<p>甲<b>乙</b></p>")},
        {QStringLiteral("<P ALIGN=center>甲<BR>乙"), QStringLiteral("<p align=\"center\">甲<br>乙</p>")},
        {QStringLiteral("<p>一<p>二"), QStringLiteral("<p>一</p><p>二</p>")},
        {QStringLiteral("<ul><li>一<li>二</ul>"), QStringLiteral("<ul><li>一</li><li>二</li></ul>")},
        {QStringLiteral("<script>alert(1)</script>正文"), QStringLiteral("正文")},
        {QStringLiteral("<!-- <b> -->正文"), QStringLiteral("正文")},
        {QStringLiteral("<font color=\"#123456\" size=3>色</font>"),
         QStringLiteral("<font color=\"#123456\" size=\"3\">色</font>")},
        {QStringLiteral("<a href=\"http://x/?id=123456789\">链</a>"),
         QStringLiteral("<a href=\"http://x/?id=123456789\">链</a>")},
        {QStringLiteral("<table cellpadding=100000000><tr><td>x</td></tr></table>"),
         QStringLiteral("<table cellpadding=\"10000\"><tr><td>x</td></tr></table>")},
        {QStringLiteral("<td style=\"padding:100000000px\">x"), QStringLiteral(" x")},
        {QStringLiteral("<p style=\"padding: 100000000px; color:#1234567\">x</p>"),
         QStringLiteral("<p style=\"padding: 10000px; color:#1234567\">x</p>")},
        {QStringLiteral("<style>td{padding:100000000px}a<b{}</style>x"),
         QStringLiteral("<style>td{padding:10000px}ab{}</style>x")},
        {QStringLiteral("<p title='a\"b<c'>x</p>"), QStringLiteral("<p title=\"a&quot;b&lt;c\">x</p>")},
        {QStringLiteral("<b>未完"), QStringLiteral("<b>未完</b>")},
        // A cell outside any table is flattened and closes nothing.
        {QStringLiteral("<p>a<td>b<p>c"), QStringLiteral("<p>a b</p><p>c</p>")},
        {QStringLiteral("<b>x</i></b>"), QStringLiteral("<b>x</b>")},
        {QStringLiteral("<p>x<img src=\"a.png\" width=99999999></p>"),
         QStringLiteral("<p>x<img src=\"a.png\" width=\"10000\"></p>")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kzBoundHtml(c.html).html, c.expected) << c.html.toStdString();
}

// What the bound writes is what it counted: bounding it again changes
// nothing (inputs the fuzz target found otherwise among them).
TEST(KzHtmlBound, BoundingABoundedPageChangesNothing)
{
    // The first page puts an angle bracket, written out as a four-character entity, right behind
    // 990 letters, close to the thousand at which a break goes in. The others leave end tags out,
    // misplace cells and list items, or need flattening on the first pass.
    const QStringList pages{
        QStringLiteral("<p>") + QString(990, u'x') + QStringLiteral("< ") + QString(100, u'x'),
        QStringLiteral("<p>a<td>b<p>c<li>d<tr>e"),
        QStringLiteral("<ul><li>一<span><li>二</ul><dl><dt>甲<dd>乙</dl>"),
        nestedTables(25),
        QStringLiteral("<html><head><style>p{}</style></head><body><table><tr><td>x<td>y</table></body></html>"),
    };
    for (const QString &page : pages) {
        const KzBoundedHtml once = kzBoundHtml(page);
        // A page shown as text has empty HTML, and comparing that with itself would prove nothing.
        ASSERT_FALSE(once.asText);
        EXPECT_EQ(kzBoundHtml(once.html).html, once.html) << page.left(80).toStdString();
    }
}

TEST(KzHtmlBound, APageOverTheSizeBoundIsShownAsItsText)
{
    KzHtmlBounds bounds;
    const QString html = QStringLiteral("<html><body><p>第一段&amp;<b>粗</b></p><table><tr><td>甲</td><td>乙</td></tr>"
                                        "</table><script>x()</script><div>尾&#x4E00;</div></body></html>");
    // The bound is inclusive: a page of exactly this length stays HTML, and lowering the bound by
    // one character turns the same page into text.
    bounds.maxCharacters = html.size();
    EXPECT_FALSE(kzBoundHtml(html, bounds).asText);
    bounds.maxCharacters = html.size() - 1;
    const KzBoundedHtml page = kzBoundHtml(html, bounds);
    EXPECT_TRUE(page.asText);
    EXPECT_TRUE(page.html.isEmpty());
    // The text keeps the page's structure in a small way: blocks and table rows start a new line,
    // cells are parted by a space, entities are decoded, and the script's content is gone.
    EXPECT_EQ(page.text, QStringLiteral("第一段&粗\n甲 乙\n尾一"));
}

// The mail preview and the knowledge viewer lay a page of 25 nested tables
// out at once: Qt builds no table deeper than the bound, and the words stay.
TEST(KzHtmlBound, TheViewersLayOutDeeplyNestedPagesAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mail = dir.filePath(QStringLiteral("Receive.htm"));
    writeFile(
        mail,
        (QStringLiteral("<html><body><p>您好</p>") + nestedTables(25) + QStringLiteral("</body></html>")).toUtf8());
    // The 25 levels take 56 bytes each, 1448 with the text around them. A page this small is
    // nowhere near costly by its length, so only the nesting bound can catch it.
    ASSERT_LE(QFileInfo(mail).size(), 2048);
    const QString crash = dir.filePath(QStringLiteral("deep.htm"));
    writeFile(crash, nestedTables(5000).toUtf8());

    TKzWebBrowser preview;
    preview.resize(800, 600);
    preview.show();
    for (const QString &page : {mail, crash}) {
        // Fatal, since after a failed load the checks below would measure whatever document the
        // view held before.
        ASSERT_TRUE(preview.navigate(page));
        EXPECT_LE(frameDepth(preview.document()->rootFrame()), KzHtmlBounds().maxTableDepth);
        EXPECT_TRUE(preview.toPlainText().contains(QStringLiteral("最里面")));
        // Laid out whole: the view's width is the page's.
        QCoreApplication::processEvents();
        EXPECT_GT(preview.document()->size().height(), 0);
    }
    // The loop ended on the page of 5000 tables, so the mail is loaded again before its picture is
    // taken.
    ASSERT_TRUE(preview.navigate(mail));
    const QImage picture = kzGrabWidget(&preview, QStringLiteral("nested-mail-preview"));
    EXPECT_FALSE(kzPictureIsBlank(picture));

    TKzDHTMLEdit viewer;
    viewer.resize(800, 600);
    viewer.setReadOnly(true);
    viewer.show();
    viewer.setHtmlFile(mail);
    QCoreApplication::processEvents();
    // The editor's document is reached through the text area inside it, which has to be found
    // before it can be measured.
    QTextEdit *area = viewer.findChild<QTextEdit *>();
    ASSERT_NE(area, nullptr);
    EXPECT_LE(frameDepth(area->document()->rootFrame()), KzHtmlBounds().maxTableDepth);
    EXPECT_TRUE(area->toPlainText().contains(QStringLiteral("最里面")));
    EXPECT_GT(area->document()->size().height(), 0);
}

// A page over the size bound is previewed as its text.
TEST(KzHtmlBound, ThePreviewShowsTheTextOfAPageOverTheSizeBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("Receive.htm"));
    QByteArray bytes = "<html><body><p>\xe5\xbc\x80\xe5\xa4\xb4</p>";
    // Each piece is 9 characters long, so an eighth of the bound in pieces always exceeds it. A
    // bound of 8000 would give 1001 pieces and 9009 characters.
    const qsizetype filler = KzHtmlBounds().maxCharacters / 8 + 1;
    for (qsizetype i = 0; i < filler; ++i)
        bytes += "<b>x</b> ";
    writeFile(page, bytes);
    TKzWebBrowser preview;
    ASSERT_TRUE(preview.navigate(page));
    EXPECT_TRUE(preview.toPlainText().startsWith(QStringLiteral("开头\nx x x")));
    // Shown as text: not one bold fragment.
    EXPECT_FALSE(preview.toHtml().contains(QStringLiteral("font-weight:700")));
}

// Labels show stored texts as plain text once the program's rule is in
// force: a UI text of 30 nested tables is laid out as the characters it is.
TEST(KzHtmlBound, LabelsShowStoredMarkupAsPlainText)
{
    // Must come before the labels are shown. By default a QLabel guesses its format from the text,
    // and would take the stored tables for rich text.
    kzInstallPlainTextLabels();
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *stored = new QLabel(&dialog);
    stored->setWordWrap(true);
    stored->setText(nestedTables(30));
    auto *own = new QLabel(&dialog);
    // A format set explicitly marks the label as meant for markup, and the rule leaves it alone.
    own->setTextFormat(Qt::RichText);
    own->setText(QStringLiteral("<a href=\"#\">链接</a>"));
    layout->addWidget(stored);
    layout->addWidget(own);
    dialog.show();
    EXPECT_EQ(stored->textFormat(), Qt::PlainText);
    EXPECT_EQ(own->textFormat(), Qt::RichText);
    EXPECT_GT(stored->sizeHint().height(), 0);
    // A label made and shown later follows the same rule.
    auto *later = new QLabel(nestedTables(30), &dialog);
    layout->addWidget(later);
    // Shown by hand because no event loop runs between adding the label to the visible dialog and
    // the check.
    later->show();
    EXPECT_EQ(later->textFormat(), Qt::PlainText);
}
