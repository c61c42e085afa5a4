/*
 * Exercises a rich-text page editor and its table and music dialogs, from loading a page or typing
 * text through to the HTML and file list that a save yields. Pages and pictures are written to
 * temporary folders, loaded with setHtmlFile, changed through the caret or the toolbar actions,
 * and read back with GetHtml, in several cases after a reload. Where a button would ask the user
 * something, a test installs a static runner or picker that answers at once. Those hooks and the
 * message presenter are shared state outside any one editor, so they are reset once the step that
 * needed them is done.
 */
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>

#include <gtest/gtest.h>

#include "client/core/KzClientMessages.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "client/widgets/MailTable.h"
#include "client/widgets/MusicForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzError.h"

namespace {

// An ASSERT returns from this helper alone, so after a failed open the calling test still runs on,
// already marked as failed. Truncation lets a loop rewrite the same page, and the file is closed
// on return, so an editor can read it straight away.
void writeEditorFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Encodes a tiny picture in memory, so that the pages refer to real images and no fixture file is
// needed. The buffer writes straight into the array that is returned.
QByteArray png()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Collects the text of client messages for as long as it lives. The destructor installs an empty
// presenter instead of putting back an earlier one, so two of these must not overlap.
struct Notices
{
    QStringList shown;
    Notices()
    {
        // The handler captures this object's address, so the object must stay where it was built
        // until its destructor clears the presenter. The second text and the message kind are
        // dropped; tests compare the first text.
        KzClientMessages::setPresenter(
            {[this](const QString &t, const QString &, KzClientMessages::Kind) { shown << t; }, {}, {}, {}});
    }
    ~Notices() { KzClientMessages::setPresenter({}); }
};

} // namespace

// What goes with a saved page: its own files (in its folder, or inserted in
// this session), rewritten to bare names; remote references of any scheme
// stay and the walk goes on past them; an image without src is skipped; a
// stranger's local file is removed and named in one notice.
TEST(KzDHTMLEdit, GetHtmlShipsOnlyThePagesOwnFiles)
{
    // Declared before the editor and therefore destroyed after it, so the presenter still has its
    // target while the editor is being torn down.
    Notices notices;
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("page"));
    QDir(root.path()).mkpath(QStringLiteral("elsewhere"));
    const QString page = root.filePath(QStringLiteral("page"));
    const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
    writeEditorFile(page + QStringLiteral("/a b.png"), png());
    writeEditorFile(page + QStringLiteral("/pic.png"), png());
    writeEditorFile(elsewhere + QStringLiteral("/secret.png"), png());
    writeEditorFile(elsewhere + QStringLiteral("/chosen.png"), png());
    // The %20 in the first address also reads as a place marker to arg. It survives because the
    // two arguments go to the two lowest numbers, %1 and %2; a third argument would replace it.
    // The first picture is given as a file URL with an escaped space, the third by bare name, and
    // the last by a plain path outside the page's folder.
    writeEditorFile(page + QStringLiteral("/index.html"),
                    QStringLiteral("<html><body><p>正文</p>"
                                   "<img src=\"file://%1/a%20b.png\">"
                                   "<img src=\"https://example.com/y.png\">"
                                   "<img src=\"pic.png\">"
                                   "<img src=\"http://example.com/x.png\">"
                                   "<img>"
                                   "<img src=\"%2/secret.png\">"
                                   "</body></html>")
                        .arg(page, elsewhere)
                        .toUtf8());

    TKzDHTMLEdit editor;
    editor.setHtmlFile(page + QStringLiteral("/index.html"));
    // textCursor hands out a copy, so moving it has no effect on the editor until it is set back.
    // The end position puts the inserted picture after the loaded content.
    QTextCursor end = editor.Editor()->textCursor();
    end.movePosition(QTextCursor::End);
    editor.Editor()->setTextCursor(end);
    // This picture lies in the same foreign folder as secret.png. Being inserted through the
    // editor is what makes it belong to the page.
    editor.insertImageFile(elsewhere + QStringLiteral("/chosen.png"));

    QStringList files;
    const QString html = editor.GetHtml(files);
    // Both lists are sorted, so the test does not depend on the order in which GetHtml meets the
    // files. The expected paths are canonical because a temporary folder may be reached through a
    // symbolic link.
    files.sort();
    QStringList expected{QDir(page).canonicalPath() + QStringLiteral("/a b.png"),
                         QDir(page).canonicalPath() + QStringLiteral("/pic.png"),
                         QDir(elsewhere).canonicalPath() + QStringLiteral("/chosen.png")};
    expected.sort();
    EXPECT_EQ(files, expected);
    // The file URL ending in a%20b.png has become the bare, unescaped name "a b.png", the same
    // spelling as in the file list.
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"a b.png\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"pic.png\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"chosen.png\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("https://example.com/y.png")));
    EXPECT_TRUE(html.contains(QStringLiteral("http://example.com/x.png")));
    EXPECT_FALSE(html.contains(QStringLiteral("secret")));
    // The page has to declare UTF-8 because the tests that store GetHtml's result write it out
    // with toUtf8.
    EXPECT_TRUE(html.contains(QStringLiteral("charset=\"utf-8\""), Qt::CaseInsensitive)) << html.toStdString();
    // Stops here if the count is wrong, since first() below needs an entry. A count of one also
    // shows that the remote addresses and the image without src raise no notice.
    ASSERT_EQ(notices.shown.size(), 1);
    EXPECT_TRUE(notices.shown.first().contains(QStringLiteral("secret.png")));
    // The editor itself still shows what the user made.
    EXPECT_TRUE(editor.Editor()->toHtml().contains(QStringLiteral("secret.png")));
}

// A reference of the page's own that is missing stops the save with its
// name; a missing stranger's file is simply dropped.
TEST(KzDHTMLEdit, AMissingOwnFileStopsTheSave)
{
    Notices notices;
    QTemporaryDir dir;
    // An empty error means that GetHtml is expected to return normally. The second case shows that
    // the message carries the decoded name: also%20gone.png is reported as "also gone.png".
    const struct
    {
        QString src;
        QString error;
    } cases[] = {
        {QStringLiteral("gone.png"), QStringLiteral("文件gone.png不存在,请检查!")},
        {QStringLiteral("file://") + dir.path() + QStringLiteral("/also%20gone.png"),
         QStringLiteral("文件also gone.png不存在,请检查!")},
        {QStringLiteral("/nonexistent-folder-kz/x.png"), QString()},
    };
    for (const auto &c : cases) {
        // The %20 of the second case comes in as part of the argument, and arg does not look for
        // markers in text it has just inserted.
        writeEditorFile(dir.filePath(QStringLiteral("p.html")),
                        QStringLiteral("<p>x</p><img src=\"%1\">").arg(c.src).toUtf8());
        // A fresh editor for each case, so that nothing loaded or inserted earlier can make a file
        // count as the page's own.
        TKzDHTMLEdit editor;
        editor.setHtmlFile(dir.filePath(QStringLiteral("p.html")));
        // Stays empty unless GetHtml throws, so one comparison covers both the stopped saves and
        // the one that goes through.
        QString error;
        QStringList files;
        try {
            editor.GetHtml(files);
        } catch (const KzError &e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error) << c.src.toStdString();
        // Holds on both paths: a stopped save leaves no partial list behind, and a dropped foreign
        // file is not listed.
        EXPECT_TRUE(files.isEmpty());
    }
}

// An old editor's page (upper-case tags, FONT sizes, a gb2312 meta, GBK
// bytes) keeps its visible text through load, GetHtml and reload; it counts
// as modified only after an edit.
TEST(KzDHTMLEdit, AnOldPageKeepsItsTextThroughSaveAndReload)
{
    QTemporaryDir dir;
    QStringEncoder gbk("GBK");
    // The type is spelled out because encode returns a proxy that converts when it is assigned;
    // with auto, body would not be a byte array.
    const QByteArray body = gbk.encode(QStringLiteral("客户回访记录：一切正常"));
    // Lines end in a bare carriage return, and the charset is declared twice, once ahead of the
    // HTML tag and once with an unquoted attribute. The bytes are GBK, which extends the declared
    // gb2312.
    writeEditorFile(dir.filePath(QStringLiteral("old.htm")),
                    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=gb2312\">\r"
                    "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=gb2312\"></HEAD>\r"
                    "<BODY><FONT face=SimSun size=2><P><B>"
                        + body + "</B></P><FONT size=5>BIG</FONT></FONT></BODY></HTML>");
    TKzDHTMLEdit editor;
    editor.setHtmlFile(dir.filePath(QStringLiteral("old.htm")));
    // Kept as the reference for the reloaded page. Plain text is compared because the markup may
    // differ between the old page and the saved one.
    const QString visible = editor.Editor()->toPlainText();
    EXPECT_TRUE(visible.contains(QStringLiteral("客户回访记录：一切正常")));
    EXPECT_TRUE(visible.contains(QStringLiteral("BIG")));
    EXPECT_FALSE(editor.Modified());

    QStringList files;
    const QString html = editor.GetHtml(files);
    // Producing the HTML for a save must not itself count as an edit.
    EXPECT_FALSE(editor.Modified());
    // The saved bytes are UTF-8 while the source was GBK, so an old charset left in the page would
    // garble the text on reload.
    writeEditorFile(dir.filePath(QStringLiteral("saved.htm")), html.toUtf8());
    TKzDHTMLEdit again;
    again.setHtmlFile(dir.filePath(QStringLiteral("saved.htm")));
    EXPECT_EQ(again.Editor()->toPlainText(), visible);

    // This copy of the cursor need not be set back: it works on the same document, so the
    // insertion is a real edit.
    again.Editor()->textCursor().insertText(QStringLiteral("！"));
    EXPECT_TRUE(again.Modified());
}

// With copying forbidden, Ctrl+C empties the clipboard; allowed, it copies.
TEST(KzDHTMLEdit, CtrlCEmptiesTheClipboardWhenCopyingIsForbidden)
{
    TKzDHTMLEdit editor;
    editor.Editor()->setPlainText(QStringLiteral("机密内容"));
    editor.show();
    editor.Editor()->selectAll();
    editor.Editor()->setFocus();
    // One editor goes through both states, which also shows that copying works again after it had
    // been forbidden.
    for (const bool allowed : {false, true}) {
        // The clipboard is filled anew on each pass so that three outcomes can be told apart:
        // "before" means the key did nothing, an empty text means it was cleared, and the editor's
        // text means it was copied.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        editor.setIsCanCopy(allowed);
        QTest::keyClick(editor.Editor(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), allowed ? QStringLiteral("机密内容") : QString()) << allowed;
    }
}

// The toolbar shows the state at the caret.
TEST(KzDHTMLEdit, TheToolbarShowsTheStateAtTheCaret)
{
    TKzDHTMLEdit editor;
    editor.Editor()->setHtml(QStringLiteral("<p>plain <b>bold</b></p><p align=\"center\"><i>mid</i></p>"));
    QTextCursor cursor = editor.Editor()->textCursor();
    // Positions count characters, with one for the paragraph break. "plain bold" takes 0 to 9 and
    // the break 10, so "mid" starts at 11. Position 8 is therefore inside "bold" and 13 inside
    // "mid", where italic comes from the text and centring from the paragraph.
    const struct
    {
        int position;
        bool bold, italic, center;
    } cases[] = {{2, false, false, false}, {8, true, false, false}, {13, false, true, true}};
    for (const auto &c : cases) {
        cursor.setPosition(c.position);
        editor.Editor()->setTextCursor(cursor);
        EXPECT_EQ(editor.Action(QStringLiteral("Button_Bold"))->isChecked(), c.bold) << c.position;
        EXPECT_EQ(editor.Action(QStringLiteral("Button_ITALIC"))->isChecked(), c.italic) << c.position;
        EXPECT_EQ(editor.Action(QStringLiteral("Button_JUSTIFYCENTER"))->isChecked(), c.center) << c.position;
    }
    editor.setReadOnly(true);
    EXPECT_FALSE(editor.ToolBar()->isEnabled());
}

// Every toolbar button and every input of the table dialog says what it does
// when the pointer rests on it; the table dialog is as large as what it
// holds, and its colour box follows "透明".
TEST(KzDHTMLEdit, ToolTipsSayWhatEachControlDoes)
{
    TKzDHTMLEdit editor;
    const std::pair<const char *, const char *> buttons[] = {
        {"Button_Bold", "粗体"},
        {"Button_ITALIC", "斜体"},
        {"Button_UNDERLINE", "加下划线"},
        {"Button_JUSTIFYLEFT", "左对齐"},
        {"Button_JUSTIFYCENTER", "居中"},
        {"Button_JUSTIFYRIGHT", "右对齐"},
        {"Button_InsertOrderedList", "数字格式"},
        {"Button_InsertUnorderedList", "项目符号格式"},
        {"Button_Table", "插入表格"},
        {"Button_HR", "插入横线"},
    };
    for (const auto &[name, hint] : buttons) {
        QAction *a = editor.Action(QString::fromLatin1(name));
        // A misspelt or dropped button name ends the test here, before the pointer is used for its
        // tooltip.
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(hint)) << name;
    }

    TMailTableForm dialog;
    // Going by the hints, Table_TD takes the number of rows and Table_TR the number of columns,
    // whatever the names suggest. The next test relies on this when it types a row count into
    // Table_TD.
    const std::pair<QWidget *, const char *> inputs[] = {
        {dialog.Table_TD, "设置表格的行数"},
        {dialog.Table_TR, "设置表格的列数"},
        {dialog.Table_Width, "设置表格的宽度"},
        {dialog.Table_border, "设置表格的边宽"},
        {dialog.TableTransparent, "使表格的颜色为透明"},
        {dialog.Table_Color, "设置单元格的颜色"},
        {dialog.SelectColor, "选择更多颜色"},
        {dialog.Table_Name, "设置表格的名称"},
        {dialog.Table_CellPadding, "表格的边距"},
        {dialog.Table_CellSpacing, "表格的间距"},
    };
    for (const auto &[input, hint] : inputs)
        EXPECT_EQ(input->toolTip(), QString::fromUtf8(hint)) << input->objectName().toStdString();

    dialog.show();
    // Lets the pending show and layout events run; the sizes and positions compared below are
    // settled only after that.
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), dialog.sizeHint());
    EXPECT_LT(dialog.width(), 600);
    EXPECT_LT(dialog.height(), 450);
    // The child's corner is mapped into dialog coordinates so that its rectangle can be tested
    // against the dialog's. The row box, the spacing box and the cancel button stand in for the
    // whole form: none may be cut off.
    for (QWidget *input : {static_cast<QWidget *>(dialog.Table_TD), static_cast<QWidget *>(dialog.Table_CellSpacing),
                           static_cast<QWidget *>(dialog.bn_Cancel)})
        EXPECT_TRUE(dialog.rect().contains(QRect(input->mapTo(&dialog, QPoint(0, 0)), input->size())))
            << input->objectName().toStdString();

    // A new dialog starts out transparent, so both colour controls begin disabled, and clearing
    // the box enables the pair.
    EXPECT_FALSE(dialog.Table_Color->isEnabled());
    EXPECT_FALSE(dialog.SelectColor->isEnabled());
    dialog.TableTransparent->setChecked(false);
    EXPECT_TRUE(dialog.Table_Color->isEnabled());
    EXPECT_TRUE(dialog.SelectColor->isEnabled());
    // A colour set from code comes back from params unchanged; choosing a list entry afterwards
    // replaces it, here with red at index 2.
    dialog.setColor(QColor(0x12, 0xab, 0xef));
    EXPECT_EQ(dialog.params().color, QColor(0x12, 0xab, 0xef));
    dialog.Table_Color->setCurrentIndex(2);
    EXPECT_EQ(dialog.params().color, QColor(Qt::red));
    kzGrabWidget(&dialog, QStringLiteral("htmledit-table-dialog"));
}

// The table dialog's HTML for its initial values and for a coloured,
// named, wrapping table; sizes that are missing or not whole numbers are
// refused with a message and nothing is inserted.
TEST(KzDHTMLEdit, TheTableDialogWritesTheTableAndRefusesBadSizes)
{
    // The initial values give five noWrap cells in a row and four such rows, the same 4 by 5 that
    // the toolbar check at the end of this test counts in the document.
    const QString cells =
        QStringLiteral("<TR>") + QStringLiteral("<TD noWrap></TD>").repeated(5) + QStringLiteral("</TR>");
    EXPECT_EQ(kzTableHtml(KzTableParams{}),
              QStringLiteral("<TABLE cellSpacing=1 cellPadding=1 width=\"100%\" border=1 >") + cells.repeated(4)
                  + QStringLiteral("</TABLE>"));
    // Every field differs from its default, so a value that is ignored shows up. The width 50 is
    // written as a percentage, the colour as upper-case hex digits without a leading sign, the
    // name as a caption, and noWrap disappears from the cells.
    KzTableParams coloured;
    coloured.rows = QStringLiteral("1");
    coloured.columns = QStringLiteral("2");
    coloured.width = QStringLiteral("50");
    coloured.border = QStringLiteral("0");
    coloured.transparent = false;
    coloured.color = QColor(0x12, 0xab, 0xef);
    coloured.name = QStringLiteral("价目表");
    coloured.noWrap = false;
    coloured.padding = QStringLiteral("3");
    coloured.spacing = QStringLiteral("2");
    EXPECT_EQ(kzTableHtml(coloured),
              QStringLiteral("<TABLE cellSpacing=2 cellPadding=3 width=\"50%\" border=0 "
                             "bgColor=12ABEF ><CAPTION>价目表</CAPTION><TR><TD></TD><TD></TD>"
                             "</TR></TABLE>"));

    Notices notices;
    // The first four cases each have one bad size, and the last is accepted. An empty box is
    // reported by what it should hold, other bad text is quoted back. "1e2" would pass as a
    // floating-point number, yet it is refused because whole numbers must be written in digits.
    const struct
    {
        QString rows, width, spacing;
        QString error;
    } cases[] = {
        {QString(), QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("请输入行数！")},
        {QStringLiteral("3.5"), QStringLiteral("100"), QStringLiteral("1"),
         QStringLiteral("“3.5”不是整数，表格的大小只能是整数！")},
        {QStringLiteral("2"), QStringLiteral("1e2"), QStringLiteral("1"),
         QStringLiteral("“1e2”不是整数，表格的大小只能是整数！")},
        {QStringLiteral("2"), QStringLiteral("100"), QString(), QStringLiteral("请输入间距！")},
        {QStringLiteral("2"), QStringLiteral("100"), QStringLiteral("1"), QString()},
    };
    for (const auto &c : cases) {
        // Built anew for each case, so IsPost cannot carry over from an earlier click.
        TMailTableForm dialog;
        // Pasted text is not filtered by the boxes' validators.
        dialog.Table_TD->setValidator(nullptr);
        dialog.Table_Width->setValidator(nullptr);
        dialog.Table_TD->setText(c.rows);
        dialog.Table_Width->setText(c.width);
        dialog.Table_CellSpacing->setText(c.spacing);
        notices.shown.clear();
        dialog.bn_OK->click();
        // Joining the messages makes a second, unexpected one fail the comparison too. In the last
        // case, the empty result means that nothing was shown.
        EXPECT_EQ(notices.shown.join(QString()), c.error) << c.rows.toStdString();
        EXPECT_EQ(dialog.IsPost, c.error.isEmpty());
    }

    // From the toolbar: inserted at the caret.
    TKzDHTMLEdit editor;
    // The runner is handed the dialog that the button opens and accepts it with its initial
    // values, so no user is needed.
    TKzDHTMLEdit::setTableRunner([](TMailTableForm &dialog) { dialog.bn_OK->click(); });
    editor.Action(QStringLiteral("Button_Table"))->trigger();
    // The runner is static and would otherwise answer for editors in later tests as well.
    TKzDHTMLEdit::setTableRunner({});
    // A separate cursor that starts at the beginning of the document, so the walk leaves the
    // editor's caret alone. currentTable is null until the cursor stands inside a cell, and the
    // first table found ends the search.
    QTextCursor cursor(editor.Editor()->document());
    bool found = false;
    for (; !cursor.atEnd(); cursor.movePosition(QTextCursor::NextCharacter))
        if (QTextTable *table = cursor.currentTable()) {
            EXPECT_EQ(table->rows(), 4);
            EXPECT_EQ(table->columns(), 5);
            found = true;
            break;
        }
    EXPECT_TRUE(found);
}

// The font, size and paragraph lists and the colour and link buttons change
// the text at the caret, and the lists show what the caret stands in.
TEST(KzDHTMLEdit, ListsColoursAndLinksFormatTheText)
{
    TKzDHTMLEdit editor;
    editor.Editor()->setHtml(QStringLiteral("<p>first</p><p>second</p>"));
    QTextCursor cursor = editor.Editor()->textCursor();
    // Position 1 lies in "first", and selecting the word gives the formatting below a range to act
    // on.
    cursor.setPosition(1);
    cursor.select(QTextCursor::WordUnderCursor);
    editor.Editor()->setTextCursor(cursor);

    editor.HtmlFontSize->setCurrentIndex(4);
    // Changing the index from code does not emit activated, which Qt reserves for a user's choice,
    // so the signal is sent by hand. Index 4 stands for 18 points.
    Q_EMIT editor.HtmlFontSize->activated(4);
    EXPECT_EQ(qRound(editor.Editor()->textCursor().charFormat().fontPointSize()), 18);
    TKzDHTMLEdit::setColorPicker([](const QColor &) { return QColor(0x12, 0x34, 0x56); });
    editor.Action(QStringLiteral("Button_FORECOLOR"))->trigger();
    editor.Action(QStringLiteral("Button_bgColor"))->trigger();
    // An invalid colour is how the picker reports that the user cancelled.
    TKzDHTMLEdit::setColorPicker([](const QColor &) { return QColor(); }); // cancelled: nothing changes
    editor.Action(QStringLiteral("Button_BACKCOLOR"))->trigger();
    TKzDHTMLEdit::setColorPicker({});
    // Three buttons, three targets: FORECOLOR sets the text colour, bgColor the background of the
    // whole page through the root frame, and BACKCOLOR the background behind the text. The last
    // was cancelled, so that brush is still unset.
    EXPECT_EQ(editor.Editor()->textCursor().charFormat().foreground().color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(editor.Editor()->textCursor().charFormat().background().style(), Qt::NoBrush);
    EXPECT_EQ(editor.Editor()->document()->rootFrame()->frameFormat().background().color(), QColor(0x12, 0x34, 0x56));

    // The blanks around the address are deliberate: the link in the saved page must come out
    // trimmed.
    TKzDHTMLEdit::setLinkPicker([] { return QStringLiteral(" https://example.com/a "); });
    editor.Action(QStringLiteral("Button_CreateLink"))->trigger();
    // An empty address stands for a cancelled prompt.
    TKzDHTMLEdit::setLinkPicker([] { return QString(); });
    editor.Action(QStringLiteral("Button_CreateLink"))->trigger();
    TKzDHTMLEdit::setLinkPicker({});
    QStringList files;
    const QString html = editor.GetHtml(files);
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://example.com/a\""))
                || html.contains(QStringLiteral("href=\"https://example.com/a\"")))
        << html.toStdString();
    // Still exactly one link, so the cancelled second click neither added another nor removed the
    // first.
    EXPECT_EQ(html.count(QStringLiteral("href=")), 1);

    // The paragraph list: a heading, then a numbered list, shown back.
    cursor.setPosition(8);
    editor.Editor()->setTextCursor(cursor);
    // The cases run in this order on one paragraph, so each must also undo the one before: the
    // numbered list clears heading level 2, and the plain paragraph leaves the list.
    const struct
    {
        const char *entry;
        int heading;
        bool list;
    } cases[] = {{"标题 2", 2, false}, {"带编号的列表", 0, true}, {"段落", 0, false}};
    for (const auto &c : cases) {
        const int index = editor.HtmlFormatBlock->findText(QString::fromUtf8(c.entry));
        // findText gives -1 for an entry that is not there, and that must not be sent on as an
        // index.
        ASSERT_GE(index, 0) << c.entry;
        Q_EMIT editor.HtmlFormatBlock->activated(index);
        const QTextCursor at = editor.Editor()->textCursor();
        EXPECT_EQ(at.blockFormat().headingLevel(), c.heading) << c.entry;
        EXPECT_EQ(at.currentList() != nullptr, c.list) << c.entry;
    }
    cursor.setPosition(8);
    editor.Editor()->setTextCursor(cursor);
    Q_EMIT editor.HtmlFormatBlock->activated(editor.HtmlFormatBlock->findText(QStringLiteral("标题 3")));
    // Going to the first paragraph and back makes the list follow the caret twice, so the heading
    // shown at the end is read from the paragraph and is not just left over from the choice.
    cursor.setPosition(2);
    editor.Editor()->setTextCursor(cursor);
    cursor.setPosition(8);
    editor.Editor()->setTextCursor(cursor);
    EXPECT_EQ(editor.HtmlFormatBlock->currentText(), QStringLiteral("标题 3"));
}

// The music dialog keeps the user on a missing file or count; the chosen
// sound and background picture go with the saved page as the pictures do,
// survive a reload, and the picture is removed again by its own button.
TEST(KzDHTMLEdit, BackgroundSoundAndPictureGoWithThePage)
{
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("歌曲 1.mid"));
    const QString picture = dir.filePath(QStringLiteral("bg.png"));
    writeEditorFile(sound, "MThd");
    writeEditorFile(picture, png());
    Notices notices;
    // An empty count is refused without looping and accepted with it, since an endless sound needs
    // no number.
    const struct
    {
        QString file, count;
        bool loop;
        QString error;
    } cases[] = {
        {dir.filePath(QStringLiteral("none.mid")), QStringLiteral("1"), false,
         QStringLiteral("所选文件不存在，请重新检查！")},
        {sound, QString(), false, QStringLiteral("请输入循环次数！")},
        {sound, QString(), true, QString()},
        {sound, QStringLiteral("3"), false, QString()},
    };
    for (const auto &c : cases) {
        TMusicForm dialog;
        dialog.FileEdit->setText(c.file);
        dialog.CountEdit->setText(c.count);
        dialog.PlayLoop->setChecked(c.loop);
        notices.shown.clear();
        EXPECT_EQ(dialog.OKClick(), c.error.isEmpty()) << c.file.toStdString();
        EXPECT_EQ(notices.shown, c.error.isEmpty() ? QStringList() : QStringList{c.error});
        if (c.error.isEmpty()) {
            // Endless play is stored as "-1"; otherwise the typed count is kept as text, "3" in
            // the last case.
            EXPECT_EQ(dialog.loop, c.loop ? QStringLiteral("-1") : c.count);
        }
    }

    TKzDHTMLEdit editor;
    // This runner and the picker below hold references to local variables of this test, so they
    // have to be cleared before it returns. OKClick is called directly, as the cases above do.
    TKzDHTMLEdit::setMusicRunner([&](TMusicForm &dialog) {
        dialog.FileEdit->setText(sound);
        dialog.CountEdit->setText(QStringLiteral("2"));
        dialog.OKClick();
    });
    TKzDHTMLEdit::setImagePicker([&] { return picture; });
    editor.Action(QStringLiteral("Button_Music"))->trigger();
    editor.Action(QStringLiteral("Button_background"))->trigger();
    TKzDHTMLEdit::setMusicRunner({});
    TKzDHTMLEdit::setImagePicker({});
    // Choosing a sound and a background counts as an edit even though no text has changed.
    EXPECT_TRUE(editor.Modified());
    QStringList files;
    const QString html = editor.GetHtml(files);
    EXPECT_TRUE(html.contains(QStringLiteral("background=\"bg.png\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<bgsound src=\"歌曲 1.mid\" loop=\"2\">"))) << html.toStdString();
    EXPECT_EQ(files.size(), 2);

    // Saved beside its files and opened again: both are kept.
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    writeEditorFile(page, html.toUtf8());
    TKzDHTMLEdit reopened;
    reopened.setHtmlFile(page);
    EXPECT_EQ(reopened.BackgroundSound(), QStringLiteral("歌曲 1.mid"));
    EXPECT_EQ(reopened.BackgroundSoundLoop(), QStringLiteral("2"));
    EXPECT_EQ(reopened.BackgroundImage(), QStringLiteral("bg.png"));
    // The list still holds the two files of the first save, which would spoil the comparison at
    // the end.
    files.clear();
    reopened.Action(QStringLiteral("Button_Cancelbackground"))->trigger();
    const QString again = reopened.GetHtml(files);
    EXPECT_FALSE(again.contains(QStringLiteral("background="))) << again.toStdString();
    EXPECT_TRUE(again.contains(QStringLiteral("<bgsound src=\"歌曲 1.mid\" loop=\"2\">")));
    // With the background cancelled, its picture no longer goes along, while the sound found
    // through the reopened page still does.
    EXPECT_EQ(files, QStringList{QFileInfo(sound).canonicalFilePath()});
}
