/*
 * Edits an HTML page in a QTextEdit and turns it back into HTML together with the list of local
 * files that must travel with it. setHtmlFile reads the bytes, render decodes and bounds them into
 * the document, toolbar actions change the document, and GetHtml writes it out again. The
 * background picture and the sound are held in members beside the document, read from the page
 * text by readKeptParts and put back by withKeptParts. The text area's folder and inserted set
 * decide which local files belong to the page, both when pictures are drawn and when localize
 * ships them. The static pickers and runners, when set, stand in for the dialogs in every editor.
 */
#include "client/widgets/KzDHTMLEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzHtmlBound.h"
#include "client/widgets/KzWebBrowser.h"
#include "client/widgets/MailTable.h"
#include "client/widgets/MusicForm.h"
#include "common/types/KzError.h"

namespace {

TKzDHTMLEdit::FilePicker &imagePicker()
{
    // A function-local static, shared by every editor and built on first use. It tests false until
    // setImagePicker fills it, and the callers then open the file dialog. Pictures and the
    // background both go through it.
    static TKzDHTMLEdit::FilePicker picker;
    return picker;
}

TKzDHTMLEdit::TableRunner &tableRunner()
{
    // While empty, the table action runs the form with exec(). A runner gets the form instead and
    // must leave IsPost and insertTableParam set for anything to be inserted.
    static TKzDHTMLEdit::TableRunner runner;
    return runner;
}

TKzDHTMLEdit::MusicRunner &musicRunner()
{
    // Same contract as the table runner: it works on the form in place, and chooseMusic reads
    // IsPost, FileName and loop afterwards.
    static TKzDHTMLEdit::MusicRunner runner;
    return runner;
}

TKzDHTMLEdit::ColorPicker &colorPicker()
{
    // Takes the starting colour and returns the chosen one; an invalid colour means nothing was
    // chosen.
    static TKzDHTMLEdit::ColorPicker picker;
    return picker;
}

TKzDHTMLEdit::TextPicker &linkPicker()
{
    // Returns the link address; an empty or blank one inserts nothing.
    static TKzDHTMLEdit::TextPicker picker;
    return picker;
}

// The paragraph list's entries, in order.
enum FormatBlockEntry {
    // The values are the combo's row numbers, since the activated index goes straight to
    // applyFormatBlock. They must stay in step with kFormatBlockTexts.
    BlockNormal,
    BlockPre,
    BlockAddress,
    BlockHeading1,
    // Headings 2 to 5 have no names of their own: the six headings take rows 3 to 8, so the
    // numbered list that follows is row 9. Level and row convert by adding or subtracting
    // BlockHeading1.
    BlockHeading6 = BlockHeading1 + 5,
    BlockOrderedList,
    BlockBulletList,
    BlockDirList,
    BlockMenuList,
    BlockTerm,
    BlockDefinition,
    BlockParagraph,
};
// One text for each FormatBlockEntry, 16 in all, in the same order; a text added or moved here
// needs the same change in the enum.
const char *const kFormatBlockTexts[] = {
    "Normal",       "已编排格式",       "地址",     "标题 1",   "标题 2",   "标题 3", "标题 4", "标题 5", "标题 6",
    "带编号的列表", "带项目符号的列表", "目录列表", "菜单列表", "术语列表", "定义",   "段落"};

// 33,554,432 bytes. loadResource loads a file of exactly this size and refuses a larger one;
// localize does not look at it, so the limit concerns drawing and not what is shipped.
constexpr qint64 kEditorMaxResourceBytes = 32 * 1024 * 1024;

// A reference with a scheme other than file: (http, https, data, cid, ...)
// is not a local file: left alone. A Windows drive letter is not a scheme.
bool isRemote(const QString &reference)
{
    // For example "cid:pic1" has the scheme "cid" and is remote, "C:/a.png" parses with the
    // one-letter scheme "c" and is local, and "a.png" has no scheme and is local too.
    const QUrl url(reference);
    const QString scheme = url.scheme().toLower();
    return !scheme.isEmpty() && scheme != QLatin1String("file") && scheme.size() > 1;
}

} // namespace

// ---- the text area

bool TKzDHTMLTextArea::isOwnFile(const QString &canonicalPath) const
{
    // The caller must pass a canonical path, with links and ".." already resolved, because the
    // test below compares plain text. QFileInfo gives an empty one for a file that does not exist,
    // which never counts as owned.
    if (canonicalPath.isEmpty())
        return false;
    // Files the user picked in this editor belong to the page wherever they lie.
    if (inserted.contains(canonicalPath))
        return true;
    // The slash keeps a sibling folder out: with the folder "/mail/1", "/mail/1/a.png" passes and
    // "/mail/10/a.png" does not. Without the check for an empty folder, the prefix would be "/"
    // and match every absolute Unix path.
    return !folder.isEmpty() && canonicalPath.startsWith(folder + QLatin1Char('/'));
}

// Called by Qt when the document needs a picture or style sheet. An invalid QVariant means nothing
// is loaded, which is the answer for remote addresses, so showing a page fetches nothing from the
// network here.
QVariant TKzDHTMLTextArea::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    QUrl url = name;
    if (url.isRelative()) {
        if (folder.isEmpty())
            return QVariant();
        // The trailing slash matters: without it, resolved() would replace the folder's last part
        // instead of appending the name to it.
        url = QUrl::fromLocalFile(folder + QLatin1Char('/')).resolved(url);
    }
    if (!url.isLocalFile())
        return QVariant();
    const QFileInfo info(url.toLocalFile());
    // Ownership is checked on the canonical path, so a link inside the folder that points outside
    // it is refused. The same canonical path is opened below.
    if (!info.isFile() || info.size() > kEditorMaxResourceBytes || !isOwnFile(info.canonicalFilePath()))
        return QVariant();
    QFile f(info.canonicalFilePath());
    return f.open(QIODevice::ReadOnly) ? QVariant(f.readAll()) : QVariant();
}

QMimeData *TKzDHTMLTextArea::createMimeDataFromSelection() const
{
    // An empty object and not null, since QTextEdit passes the result on to the clipboard or a
    // drag and the receiver takes ownership. This covers drags and the widget's copy() and cut()
    // as well as the keys.
    if (!canCopy)
        return new QMimeData;
    return QTextEdit::createMimeDataFromSelection();
}

void TKzDHTMLTextArea::keyPressEvent(QKeyEvent *event)
{
    if (!canCopy && (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))) {
        // Clears whatever the clipboard held before, not only this selection. Returning without
        // the base handler also keeps a cut from deleting the selected text.
        QApplication::clipboard()->clear();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TKzDHTMLTextArea::contextMenuEvent(QContextMenuEvent *event)
{
    // No menu: it would offer copying around the restriction.
    event->accept();
}

// ---- the editor

TKzDHTMLEdit::TKzDHTMLEdit(QWidget *parent) : QWidget(parent)
{
    // The order below matters: buildToolbar uses m_toolbar and m_area, the two connections reach
    // the combos and actions it creates, and setHtmlFile comes last because render ends in
    // updateToolbarState, which needs them too.
    setObjectName(QStringLiteral("KzDHTMLEdit"));
    // The default page: an empty paragraph in the default font.
    m_defaultHtml = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><div>&nbsp;</div></body></html>");
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("ToolBar"));
    m_area = new TKzDHTMLTextArea(this);
    m_area->setObjectName(QStringLiteral("Editor"));
    m_area->setAcceptRichText(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_area, 1);
    buildToolbar();
    connect(m_area, &QTextEdit::currentCharFormatChanged, this, [this] { updateToolbarState(); });
    connect(m_area, &QTextEdit::cursorPositionChanged, this, [this] { updateToolbarState(); });
    // Brings a new editor to the same state as opening an empty page: no bytes, no folder, nothing
    // inserted, not modified.
    setHtmlFile(QStringLiteral("about:blank"));
}

void TKzDHTMLEdit::setTableRunner(TableRunner runner)
{
    // Replaces the runner for every editor at once, those already open included, because it is
    // looked up on each use. Passing an empty one brings the normal dialog back. The other setters
    // work the same way.
    tableRunner() = std::move(runner);
}

void TKzDHTMLEdit::setMusicRunner(MusicRunner runner)
{
    musicRunner() = std::move(runner);
}

void TKzDHTMLEdit::setColorPicker(ColorPicker picker)
{
    colorPicker() = std::move(picker);
}

void TKzDHTMLEdit::setLinkPicker(TextPicker picker)
{
    linkPicker() = std::move(picker);
}

int TKzDHTMLEdit::pointSizeOfHtmlSize(int htmlSize)
{
    // HTML sizes 1 to 7 in points. Input outside that range is clamped: 3 gives 12, 0 gives 8 and
    // 9 gives 36.
    static const int points[] = {8, 10, 12, 14, 18, 24, 36};
    return points[std::clamp(htmlSize, 1, 7) - 1];
}

void TKzDHTMLEdit::setImagePicker(FilePicker picker)
{
    imagePicker() = std::move(picker);
}

QAction *TKzDHTMLEdit::Action(const QString &name) const
{
    // Looks through the toolbar's actions by object name, so the names given in buildToolbar are
    // keys and cannot be changed alone. An unknown name gives null.
    for (QAction *a : m_toolbar->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TKzDHTMLEdit::buildLists()
{
    HtmlFontName = new QFontComboBox(m_toolbar);
    HtmlFontName->setObjectName(QStringLiteral("HtmlFontName"));
    HtmlFontName->setToolTip(kzUiText("KzDHTMLEdit_FontName"));
    HtmlFontName->view()->setMinimumWidth(150);
    HtmlFontName->setMaximumWidth(150);
    const QString songti = QStringLiteral("宋体");
    if (QFontDatabase::hasFamily(songti))
        HtmlFontName->setCurrentFont(QFont(songti));
    HtmlFontSize = new QComboBox(m_toolbar);
    HtmlFontSize->setObjectName(QStringLiteral("HtmlFontSize"));
    HtmlFontSize->setToolTip(kzUiText("KzDHTMLEdit_FontSize"));
    for (int size = 1; size <= 8; ++size)
        HtmlFontSize->addItem(QString::number(size));
    // No row is selected until updateToolbarState finds one that fits the caret.
    HtmlFontSize->setCurrentIndex(-1);
    HtmlFormatBlock = new QComboBox(m_toolbar);
    HtmlFormatBlock->setObjectName(QStringLiteral("HtmlFormatBlock"));
    HtmlFormatBlock->setToolTip(kzUiText("KzDHTMLEdit_FormatBlock"));
    for (const char *entry : kFormatBlockTexts)
        HtmlFormatBlock->addItem(QString::fromUtf8(entry));
    HtmlFormatBlock->view()->setMinimumWidth(130);
    HtmlFormatBlock->setCurrentIndex(-1);
    m_toolbar->addWidget(HtmlFontName);
    m_toolbar->addWidget(HtmlFontSize);
    m_toolbar->addWidget(HtmlFormatBlock);
    // activated is emitted for a user's choice only, so the rows set by updateToolbarState do not
    // format text. Focus goes back to the text so that typing can go on.
    connect(HtmlFontName, &QComboBox::activated, this, [this] {
        m_area->setFontFamily(HtmlFontName->currentFont().family());
        m_area->setFocus();
    });
    connect(HtmlFontSize, &QComboBox::activated, this, [this](int index) {
        // Rows count from 0 and HTML sizes from 1: row 2 is size 3, which is 12 points. Row 7 is
        // clamped and gives 36 points like row 6.
        m_area->setFontPointSize(pointSizeOfHtmlSize(index + 1));
        m_area->setFocus();
    });
    connect(HtmlFormatBlock, &QComboBox::activated, this, [this](int index) {
        applyFormatBlock(index);
        updateToolbarState();
        m_area->setFocus();
    });
}

// Turns the caret's paragraph into the chosen kind in three steps: it leaves its list, its block
// and character formats are reset and set for the entry, and it joins a new list if the entry is
// one.
void TKzDHTMLEdit::applyFormatBlock(int entry)
{
    QTextCursor cursor = m_area->textCursor();
    // Groups the steps into one undo.
    cursor.beginEditBlock();
    // Done before the block format is read, because leaving a list changes that format; reading it
    // earlier would write the old list membership back.
    if (QTextList *list = cursor.currentList())
        list->remove(cursor.block());
    QTextBlockFormat block = cursor.blockFormat();
    block.setHeadingLevel(0);
    block.setIndent(0);
    block.setNonBreakableLines(false);
    QTextCharFormat chars;
    // These defaults are set explicitly because the format is merged: a property left unset would
    // keep its old value, and a heading turned back to normal would stay bold.
    chars.setFontWeight(QFont::Normal);
    chars.setFontItalic(false);
    chars.setProperty(QTextFormat::FontSizeAdjustment, 0);
    chars.setFontFixedPitch(false);
    if (entry >= BlockHeading1 && entry <= BlockHeading6) {
        // As Qt reads <h1> to <h6>.
        const int level = entry - BlockHeading1 + 1;
        block.setHeadingLevel(level);
        chars.setFontWeight(QFont::Bold);
        // Heading 1 gets +3, heading 4 gets 0 and heading 6 gets -2, steps relative to the normal
        // size and not points.
        chars.setProperty(QTextFormat::FontSizeAdjustment, 4 - level);
    } else if (entry == BlockPre) {
        block.setNonBreakableLines(true);
        chars.setFontFixedPitch(true);
        chars.setFontFamilies({QStringLiteral("monospace")});
    } else if (entry == BlockAddress) {
        chars.setFontItalic(true);
    } else if (entry == BlockTerm) {
        chars.setFontWeight(QFont::Bold);
    } else if (entry == BlockDefinition) {
        block.setIndent(1);
    }
    cursor.setBlockFormat(block);
    // A separate cursor selects the paragraph, so the user's own caret and selection stay as they
    // are. Merging keeps properties not named in chars, such as colours and links.
    QTextCursor whole(cursor.block());
    whole.select(QTextCursor::BlockUnderCursor);
    whole.mergeCharFormat(chars);
    // Sets the paragraph's own character format as well, which is what typing in an empty
    // paragraph starts from.
    cursor.mergeBlockCharFormat(chars);
    // Directory and menu lists have no form of their own in the document:
    // they become bulleted lists.
    if (entry == BlockOrderedList)
        cursor.createList(QTextListFormat::ListDecimal);
    else if (entry == BlockBulletList || entry == BlockDirList || entry == BlockMenuList)
        cursor.createList(QTextListFormat::ListDisc);
    cursor.endEditBlock();
}

void TKzDHTMLEdit::insertLink()
{
    QString address;
    if (linkPicker()) {
        // The picker has no separate sign for cancel: it returns an empty string, and cancelling
        // the dialog is brought to the same form below.
        address = linkPicker()();
    } else {
        bool ok = false;
        address = QInputDialog::getText(this, kzUiText("KzDHTMLEdit_CreateLink"), kzUiText("KzDHTMLEdit_LinkAddress"),
                                        QLineEdit::Normal, QStringLiteral("http://"), &ok);
        if (!ok)
            address.clear();
    }
    address = address.trimmed();
    if (address.isEmpty())
        return;
    QTextCursor cursor = m_area->textCursor();
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(address);
    link.setFontUnderline(true);
    link.setForeground(QColor(Qt::blue));
    // With a selection its text becomes the link and keeps its other formatting; without one, the
    // address itself is inserted as the link's text.
    if (cursor.hasSelection())
        cursor.mergeCharFormat(link);
    else
        cursor.insertText(address, link);
}

void TKzDHTMLEdit::chooseMusic()
{
    TMusicForm dialog(this);
    if (musicRunner())
        musicRunner()(dialog);
    else
        dialog.exec();
    if (!dialog.IsPost)
        return;
    const QString canonical = QFileInfo(dialog.FileName).canonicalFilePath();
    // Recorded as inserted so that localize later accepts the file although it lies outside the
    // page's folder.
    if (!canonical.isEmpty())
        m_area->inserted.insert(canonical);
    // A name that matches no existing file is kept as given and judged only in GetHtml, where a
    // remote address is left alone and anything else goes through localize.
    m_sound = canonical.isEmpty() ? dialog.FileName : canonical;
    m_soundLoop = dialog.loop;
    // The sound is not part of the document, so the document cannot notice the change; without
    // this line Modified() would miss it.
    m_area->document()->setModified(true);
}

void TKzDHTMLEdit::chooseBackground()
{
    const QString path = imagePicker()
        ? imagePicker()()
        : QFileDialog::getOpenFileName(this, kzUiText("KzDHTMLEdit_Background"), QString(),
                                       QStringLiteral("*.jpg *.jpeg *.bmp *.ico *.emf *.wmf"));
    if (path.isEmpty())
        return;
    // A missing file throws before any member is touched, so the earlier background stays in
    // force.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        throw KzError(kzUiText("KzDHTMLEdit_FileMissing").arg(QFileInfo(path).fileName()));
    m_area->inserted.insert(canonical);
    m_background = canonical;
    m_area->document()->setModified(true);
}

void TKzDHTMLEdit::buildToolbar()
{
    buildLists();
    m_toolbar->addSeparator();
    // Creates one action and wires it. The object name is what Action() looks for, and run gets
    // the checked state after the click, which is false for actions that cannot be checked.
    const auto add = [this](const char *name, const char *hintKey, bool checkable, auto run) {
        QAction *a = m_toolbar->addAction(kzUiText(hintKey));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(kzUiText(hintKey));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, run](bool on) {
            run(on);
            // Brings the buttons back in line with the caret. A click on an alignment button that
            // is already on unchecks it while the alignment stays, and this checks it again.
            updateToolbarState();
        });
        return a;
    };
    add("Button_Bold", "KzDHTMLEdit_Bold", true,
        [this](bool on) { m_area->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    add("Button_ITALIC", "KzDHTMLEdit_Italic", true, [this](bool on) { m_area->setFontItalic(on); });
    add("Button_UNDERLINE", "KzDHTMLEdit_Underline", true, [this](bool on) { m_area->setFontUnderline(on); });
    m_toolbar->addSeparator();
    // Cancelling gives an invalid colour, so each caller tests isValid() before it changes
    // anything.
    const auto pickColor = [this](const QColor &initial) {
        return colorPicker() ? colorPicker()(initial) : QColorDialog::getColor(initial, this);
    };
    add("Button_FORECOLOR", "KzDHTMLEdit_ForeColor", false, [this, pickColor](bool) {
        if (const QColor c = pickColor(m_area->textColor()); c.isValid())
            m_area->setTextColor(c);
    });
    add("Button_BACKCOLOR", "KzDHTMLEdit_BackColor", false, [this, pickColor](bool) {
        if (const QColor c = pickColor(m_area->textBackgroundColor()); c.isValid())
            m_area->setTextBackgroundColor(c);
    });
    add("Button_bgColor", "KzDHTMLEdit_BgColor", false, [this, pickColor](bool) {
        // The page colour is the root frame's background. The whole format is read, changed and
        // written back so that the frame's margins and other properties survive.
        QTextFrameFormat root = m_area->document()->rootFrame()->frameFormat();
        if (const QColor c = pickColor(root.background().color()); c.isValid()) {
            root.setBackground(c);
            m_area->document()->rootFrame()->setFrameFormat(root);
            m_area->document()->setModified(true);
        }
    });
    m_toolbar->addSeparator();
    add("Button_JUSTIFYLEFT", "KzDHTMLEdit_AlignLeft", true, [this](bool) { m_area->setAlignment(Qt::AlignLeft); });
    add("Button_JUSTIFYCENTER", "KzDHTMLEdit_AlignCenter", true,
        [this](bool) { m_area->setAlignment(Qt::AlignHCenter); });
    add("Button_JUSTIFYRIGHT", "KzDHTMLEdit_AlignRight", true, [this](bool) { m_area->setAlignment(Qt::AlignRight); });
    m_toolbar->addSeparator();
    const auto list = [this](QTextListFormat::Style style, bool on) {
        QTextCursor cursor = m_area->textCursor();
        if (on) {
            cursor.createList(style);
        } else if (QTextList *l = cursor.currentList()) {
            // Only the caret's paragraph leaves the list; the other items stay in it.
            l->remove(cursor.block());
            QTextBlockFormat f = cursor.blockFormat();
            // A block taken out of a QTextList is given the list's indent, so it is set back to
            // the margin here.
            f.setIndent(0);
            cursor.setBlockFormat(f);
        }
    };
    add("Button_InsertOrderedList", "KzDHTMLEdit_OrderedList", true,
        [list](bool on) { list(QTextListFormat::ListDecimal, on); });
    add("Button_InsertUnorderedList", "KzDHTMLEdit_UnorderedList", true,
        [list](bool on) { list(QTextListFormat::ListDisc, on); });
    m_toolbar->addSeparator();
    add("Button_Image", "KzDHTMLEdit_Image", false, [this](bool) {
        const QString path = imagePicker() ? imagePicker()() : QFileDialog::getOpenFileName(this);
        if (!path.isEmpty())
            insertImageFile(path);
    });
    add("Button_background", "KzDHTMLEdit_Background", false, [this](bool) { chooseBackground(); });
    add("Button_Cancelbackground", "KzDHTMLEdit_CancelBackground", false, [this](bool) {
        // Removing a background that is not there is no change and leaves the modified flag alone.
        if (!m_background.isEmpty())
            m_area->document()->setModified(true);
        m_background.clear();
    });
    add("Button_CreateLink", "KzDHTMLEdit_CreateLink", false, [this](bool) { insertLink(); });
    add("Button_Table", "KzDHTMLEdit_Table", false, [this](bool) {
        TMailTableForm dialog(this);
        if (tableRunner())
            tableRunner()(dialog);
        else
            dialog.exec();
        // At the caret, followed by an empty paragraph to go on typing in.
        if (dialog.IsPost)
            m_area->textCursor().insertHtml(dialog.insertTableParam + QStringLiteral("<DIV>&nbsp;</DIV>"));
    });
    add("Button_HR", "KzDHTMLEdit_HR", false,
        [this](bool) { m_area->textCursor().insertHtml(QStringLiteral("<hr>")); });
    add("Button_Music", "KzDHTMLEdit_Music", false, [this](bool) { chooseMusic(); });
    cbCharset = new QComboBox(m_toolbar);
    cbCharset->setObjectName(QStringLiteral("cbCharset"));
    m_toolbar->addWidget(cbCharset);
}

// Copies the caret's formatting to the toolbar. It runs on every caret or format change, after
// each action and after each render, so it must not change the document.
void TKzDHTMLEdit::updateToolbarState()
{
    const QTextCharFormat f = m_area->currentCharFormat();
    const Qt::Alignment align = m_area->alignment();
    QTextList *list = m_area->textCursor().currentList();
    const std::pair<const char *, bool> states[] = {
        {"Button_Bold", f.fontWeight() >= QFont::Bold},
        {"Button_ITALIC", f.fontItalic()},
        {"Button_UNDERLINE", f.fontUnderline()},
        {"Button_JUSTIFYLEFT", (align & Qt::AlignLeft) != 0},
        {"Button_JUSTIFYCENTER", (align & Qt::AlignHCenter) != 0},
        {"Button_JUSTIFYRIGHT", (align & Qt::AlignRight) != 0},
        {"Button_InsertOrderedList", list && list->format().style() == QTextListFormat::ListDecimal},
        {"Button_InsertUnorderedList", list && list->format().style() == QTextListFormat::ListDisc},
    };
    // setChecked emits toggled but not triggered, so the actions connected in buildToolbar do not
    // run from here.
    for (const auto &[name, on] : states)
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setChecked(on);
    // The lists show the caret's font, size and paragraph, or nothing when
    // they have no such entry.
    const QSignalBlocker blockFont(HtmlFontName);
    // The blockers last until the function returns and cover every setCurrentIndex below.
    const QSignalBlocker blockSize(HtmlFontSize);
    const QSignalBlocker blockFormat(HtmlFormatBlock);
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && HtmlFontName->findText(families.first()) >= 0)
        HtmlFontName->setCurrentIndex(HtmlFontName->findText(families.first()));
    // Stays -1, an empty box, when the text has no point size of its own or one outside the table.
    // 12 points matches size 3 and selects row 2; 11 points matches nothing.
    int size = -1;
    for (int html = 1; html <= 7 && f.hasProperty(QTextFormat::FontPointSize); ++html)
        if (qRound(f.fontPointSize()) == pointSizeOfHtmlSize(html))
            size = html - 1;
    HtmlFontSize->setCurrentIndex(size);
    const QTextBlockFormat block = m_area->textCursor().blockFormat();
    // The order of the tests decides what is shown: a heading inside a list shows as a heading.
    // Address, term, definition and paragraph leave no mark that is tested here, so they show as
    // normal, and directory and menu lists show as bulleted.
    int entry = BlockNormal;
    if (block.headingLevel() >= 1 && block.headingLevel() <= 6)
        entry = BlockHeading1 + block.headingLevel() - 1;
    else if (list)
        entry = list->format().style() == QTextListFormat::ListDecimal ? BlockOrderedList : BlockBulletList;
    else if (block.nonBreakableLines())
        entry = BlockPre;
    HtmlFormatBlock->setCurrentIndex(entry);
    Action(QStringLiteral("Button_CreateLink"))->setEnabled(!m_readOnly);
}

void TKzDHTMLEdit::setHtmlFile(const QString &file)
{
    m_htmlFile = file;
    // Files picked for the previous page must not count as belonging to the new one.
    m_area->inserted.clear();
    if (file.isEmpty() || file.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        m_bytes.clear();
        m_area->folder.clear();
        render();
        return;
    }
    QFile f(file);
    // A file that cannot be opened gives empty bytes, which render shows as an empty page.
    m_bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // Made canonical because isOwnFile and localize compare it with canonical paths. It must be
    // set before render, which loads the page's pictures through it.
    m_area->folder = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    render();
}

void TKzDHTMLEdit::setCurrentCharset(const QString &charset)
{
    // Stays in force for pages opened later; an empty value hands the choice back to the page's
    // own meta tag. The page is decoded again from the bytes read from disk and not from the
    // edited document, so set it before editing starts.
    m_charset = charset;
    if (!m_bytes.isEmpty())
        render();
}

void TKzDHTMLEdit::render()
{
    // The kept parts belong to the page shown before; readKeptParts fills them only for what it
    // finds in the new one.
    m_background.clear();
    m_sound.clear();
    m_soundLoop.clear();
    if (m_bytes.isEmpty()) {
        m_area->clear();
    } else {
        // The charset is the one that was set, else the one in the page's meta tag, else UTF-8.
        QString charset = m_charset;
        if (charset.isEmpty())
            charset = TKzWebBrowser::metaCharset(m_bytes);
        if (charset.isEmpty())
            charset = QStringLiteral("UTF-8");
        // Set before the HTML, so that relative picture names resolve inside the page's folder.
        // The slash marks the last part as a folder.
        m_area->document()->setBaseUrl(
            m_area->folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_area->folder + QLatin1Char('/')));
        const QString page = TKzWebBrowser::decodePage(m_bytes, charset);
        // Bounded before layout, as every page from outside.
        const KzBoundedHtml bounded = kzBoundHtml(page);
        if (bounded.asText)
            m_area->setPlainText(bounded.text);
        else
            m_area->setHtml(bounded.html);
        // Reads the decoded page and not the bounded one, so the background and sound do not
        // depend on what bounding leaves in.
        readKeptParts(page);
    }
    // Loading is not an edit. This comes after all changes to the document.
    m_area->document()->setModified(false);
    updateToolbarState();
}

void TKzDHTMLEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_area->setReadOnly(readOnly);
    // The toolbar must be disabled too: QTextEdit's read-only mode stops the user's typing, but
    // the actions write through cursors and setters, which it does not stop.
    m_toolbar->setEnabled(!readOnly);
}

bool TKzDHTMLEdit::Modified() const
{
    // The document's flag stands for the background and sound as well, because the code that
    // changes them sets it by hand.
    return m_area->document()->isModified();
}

void TKzDHTMLEdit::insertImageFile(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        throw KzError(kzUiText("KzDHTMLEdit_FileMissing").arg(info.fileName()));
    // Before insertImage: drawing the picture asks loadResource, which refuses a file outside the
    // folder unless it is in this set.
    m_area->inserted.insert(canonical);
    QTextImageFormat image;
    image.setName(QUrl::fromLocalFile(canonical).toString());
    m_area->textCursor().insertImage(image);
}

// Returns the page with local pictures, background and sound reduced to bare file names, and fills
// Files with the canonical paths to send along. Files is emptied first. localize throws KzError
// when a file of the page's own is missing, and then no HTML is returned.
QString TKzDHTMLEdit::GetHtml(QStringList &Files)
{
    Files.clear();
    // What becomes of each local picture, decided once per source: its bare
    // name (it goes with the page), or "" (a stranger's file: removed).
    QHash<QString, QString> decided;
    QStringList foreign;
    QTextDocument *doc = m_area->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A picture is a fragment with an image format, so going through the fragments of each
            // block finds the pictures, in tables too.
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString src = format.toImageFormat().name();
            if (src.trimmed().isEmpty() || isRemote(src) || decided.contains(src))
                continue; // an image without src, or a remote one: left as it is
            // Asked once per source, so a picture used five times is looked up once and reported
            // at most once.
            decided.insert(src, localize(src, Files, foreign));
        }
    // toHtml writes UTF-8 and says so in its meta; the pictures' sources are
    // rewritten in its text, which costs far less than a copy of the document.
    const QString html = withKeptParts(doc->toHtml(), Files, foreign);
    // One message for pictures, background and sound together, which is why withKeptParts has to
    // run first.
    if (!foreign.isEmpty())
        KzClientMessages::showInformation(
            kzUiText("KzDHTMLEdit_ForeignFilesRemoved").arg(foreign.join(QLatin1Char('\n'))));
    if (decided.isEmpty())
        return html;
    // Matches the form in which toHtml writes pictures, with src as the first attribute and in
    // double quotes.
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]*)\"[^>]*>"));
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    for (auto m = img.globalMatch(html); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        QString src = match.captured(1);
        src.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        // The ampersand is decoded last: "&amp;lt;" must become "&lt;", and decoding it first
        // would turn it into "<". The result has to equal the source in the document, or the
        // lookup below fails.
        src.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const auto found = decided.constFind(src);
        // Remote pictures are not in the table. As last does not move, the tag is copied unchanged
        // with the next stretch of text.
        if (found == decided.cend())
            continue;
        out += QStringView(html).mid(last, match.capturedStart(0) - last);
        if (!found->isEmpty()) {
            out += QStringView(html).mid(match.capturedStart(0), match.capturedStart(1) - match.capturedStart(0));
            out += found->toHtmlEscaped();
            out += QStringView(html).mid(match.capturedEnd(1), match.capturedEnd(0) - match.capturedEnd(1));
        }
        // Moves past the tag in both cases; for an empty name nothing was written, so the whole
        // tag disappears.
        last = match.capturedEnd(0);
    }
    out += QStringView(html).mid(last);
    return out;
}

// Finds the first sound tag and the body's background in the page text, since they are kept
// outside the document. What is not found leaves its member empty, as render cleared it.
void TKzDHTMLEdit::readKeptParts(const QString &page)
{
    // The three groups take a value in double quotes, in single quotes or without quotes; value()
    // returns the one that is not empty.
    static const QRegularExpression sound(
        QStringLiteral("<bgsound\\b[^>]*?\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression loop(QStringLiteral("\\bloop\\s*=\\s*[\"']?(-?\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression background(
        QStringLiteral("<body\\b[^>]*?\\bbackground\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto value = [](const QRegularExpressionMatch &m) {
        return !m.captured(1).isEmpty() ? m.captured(1) : !m.captured(2).isEmpty() ? m.captured(2) : m.captured(3);
    };
    if (const QRegularExpressionMatch m = sound.match(page); m.hasMatch()) {
        m_sound = value(m);
        // Searched within the matched tag only, so a loop attribute elsewhere in the page is not
        // picked up. The number may be negative, and a missing one counts as 1.
        const QRegularExpressionMatch l = loop.match(m.captured(0));
        m_soundLoop = l.hasMatch() ? l.captured(1) : QStringLiteral("1");
    }
    if (const QRegularExpressionMatch m = background.match(page); m.hasMatch())
        m_background = value(m);
}

QString TKzDHTMLEdit::withKeptParts(const QString &page, QStringList &Files, QStringList &foreign) const
{
    // The background picture is kept beside the document (it goes with the
    // page as a file of its own): Qt's copy of it in the body tag goes.
    static const QRegularExpression qtBackground(QStringLiteral("(<body\\b[^>]*?)\\s+background=\"[^\"]*\""));
    QString html = page;
    // Done before the early return, so that a background the user removed does not come back
    // through Qt's own attribute.
    html.replace(qtBackground, QStringLiteral("\\1"));
    if (m_background.isEmpty() && m_sound.isEmpty())
        return html;
    // Gives the reference to write: a remote one unchanged, a local one as its bare name, or an
    // empty string if it was refused, in which case the attribute or tag is left out.
    const auto shipped = [&](const QString &reference) {
        return isRemote(reference) ? reference : localize(reference, Files, foreign);
    };
    QString attributes;
    if (!m_background.isEmpty())
        if (const QString name = shipped(m_background); !name.isEmpty())
            attributes = QStringLiteral(" background=\"%1\"").arg(name.toHtmlEscaped());
    QString soundTag;
    if (!m_sound.isEmpty())
        if (const QString name = shipped(m_sound); !name.isEmpty())
            soundTag = QStringLiteral("<bgsound src=\"%1\" loop=\"%2\">")
                           .arg(name.toHtmlEscaped(), m_soundLoop.isEmpty() ? QStringLiteral("1") : m_soundLoop);
    // The 5 used below is the length of "<body". With a background b.jpg and a sound a.mid the
    // result starts <body background="b.jpg", goes on with the tag's old attributes, and has
    // <bgsound src="a.mid" loop="1"> right after the tag.
    const qsizetype body = html.indexOf(QLatin1String("<body"));
    const qsizetype bodyEnd = body < 0 ? -1 : html.indexOf(QLatin1Char('>'), body);
    if (bodyEnd < 0)
        return html;
    return html.left(body + 5) + attributes + html.mid(body + 5, bodyEnd + 1 - body - 5) + soundTag
        + html.mid(bodyEnd + 1);
}

// Resolves one local reference to a file and decides its fate: the bare name if it ships, adding
// its path to Files; an empty string if it is not the page's, adding it to foreign; or a KzError
// if the page's own file is missing.
QString TKzDHTMLEdit::localize(const QString &src, QStringList &Files, QStringList &foreign) const
{
    QString path = src;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    path = QUrl::fromPercentEncoding(path.toUtf8());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Remembered before the folder is put in front, because a missing relative reference always
    // counts as the page's own.
    const bool relative = QFileInfo(path).isRelative();
    if (relative && !m_area->folder.isEmpty())
        path = QDir(m_area->folder).filePath(path);
    QFileInfo info(path);
    // For a page that was moved with its pictures: if "/old/a.png" is gone but the page's folder
    // holds a.png, that file is used.
    if (!info.isFile() && !m_area->folder.isEmpty()) {
        const QFileInfo beside(QDir(m_area->folder).filePath(info.fileName()));
        if (beside.isFile())
            info = beside;
    }
    const QString canonical = info.canonicalFilePath();
    if (!info.isFile() || canonical.isEmpty()) {
        // Missing: an error for a file of the page's own; a stranger's
        // reference is simply dropped.
        const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
        // dir is empty when the directory itself does not exist, so an absolute path into a
        // vanished directory is not the page's own and goes to foreign.
        const bool ownPlace = relative
            || (!m_area->folder.isEmpty()
                && (dir == m_area->folder || dir.startsWith(m_area->folder + QLatin1Char('/'))));
        if (ownPlace)
            throw KzError(kzUiText("KzDHTMLEdit_FileMissing").arg(info.fileName()));
        foreign << info.absoluteFilePath();
        return QString();
    }
    // Applies to relative references too: "../x.png" that exists but lies outside the folder is
    // refused unless the user inserted it.
    if (!m_area->isOwnFile(canonical)) {
        foreign << canonical;
        return QString();
    }
    // Two references to the same file, such as a relative and an absolute one, share one canonical
    // path and are listed once.
    if (!Files.contains(canonical))
        Files << canonical;
    return info.fileName();
}
