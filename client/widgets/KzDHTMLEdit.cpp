#include "client/widgets/KzDHTMLEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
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
#include "client/widgets/KzWebBrowser.h"
#include "client/widgets/MailTable.h"
#include "common/types/KzError.h"

namespace {

TKzDHTMLEdit::FilePicker &imagePicker()
{
    static TKzDHTMLEdit::FilePicker picker;
    return picker;
}

TKzDHTMLEdit::TableRunner &tableRunner()
{
    static TKzDHTMLEdit::TableRunner runner;
    return runner;
}

constexpr qint64 kMaxResourceBytes = 32 * 1024 * 1024;

// A reference with a scheme other than file: (http, https, data, cid, ...)
// is not a local file: left alone. A Windows drive letter is not a scheme.
bool isRemote(const QString &reference)
{
    const QUrl url(reference);
    const QString scheme = url.scheme().toLower();
    return !scheme.isEmpty() && scheme != QLatin1String("file") && scheme.size() > 1;
}

QString text(const char *key)
{
    return kzUiText(QString::fromLatin1(key));
}

} // namespace

// ---- the text area

bool TKzDHTMLTextArea::isOwnFile(const QString &canonicalPath) const
{
    if (canonicalPath.isEmpty())
        return false;
    if (inserted.contains(canonicalPath))
        return true;
    return !folder.isEmpty() && canonicalPath.startsWith(folder + QLatin1Char('/'));
}

QVariant TKzDHTMLTextArea::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    QUrl url = name;
    if (url.isRelative()) {
        if (folder.isEmpty())
            return QVariant();
        url = QUrl::fromLocalFile(folder + QLatin1Char('/')).resolved(url);
    }
    if (!url.isLocalFile())
        return QVariant();
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile() || info.size() > kMaxResourceBytes || !isOwnFile(info.canonicalFilePath()))
        return QVariant();
    QFile f(info.canonicalFilePath());
    return f.open(QIODevice::ReadOnly) ? QVariant(f.readAll()) : QVariant();
}

QMimeData *TKzDHTMLTextArea::createMimeDataFromSelection() const
{
    if (!canCopy)
        return new QMimeData;
    return QTextEdit::createMimeDataFromSelection();
}

void TKzDHTMLTextArea::keyPressEvent(QKeyEvent *event)
{
    if (!canCopy && (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))) {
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
    setHtmlFile(QStringLiteral("about:blank"));
}

void TKzDHTMLEdit::setTableRunner(TableRunner runner)
{
    tableRunner() = std::move(runner);
}

void TKzDHTMLEdit::setImagePicker(FilePicker picker)
{
    imagePicker() = std::move(picker);
}

QAction *TKzDHTMLEdit::Action(const QString &name) const
{
    for (QAction *a : m_toolbar->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TKzDHTMLEdit::buildToolbar()
{
    const auto add = [this](const char *name, const char *hintKey, bool checkable, auto run) {
        QAction *a = m_toolbar->addAction(text(hintKey));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text(hintKey));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, [this, run](bool on) {
            run(on);
            updateToolbarState();
        });
        return a;
    };
    add("Button_Bold", "KzDHTMLEdit_Bold", true,
        [this](bool on) { m_area->setFontWeight(on ? QFont::Bold : QFont::Normal); });
    add("Button_ITALIC", "KzDHTMLEdit_Italic", true, [this](bool on) { m_area->setFontItalic(on); });
    add("Button_UNDERLINE", "KzDHTMLEdit_Underline", true, [this](bool on) { m_area->setFontUnderline(on); });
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
            l->remove(cursor.block());
            QTextBlockFormat f = cursor.blockFormat();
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
}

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
    for (const auto &[name, on] : states)
        if (QAction *a = Action(QString::fromLatin1(name)))
            a->setChecked(on);
}

void TKzDHTMLEdit::setHtmlFile(const QString &file)
{
    m_htmlFile = file;
    m_area->inserted.clear();
    if (file.isEmpty() || file.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        m_bytes.clear();
        m_area->folder.clear();
        render();
        return;
    }
    QFile f(file);
    m_bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    m_area->folder = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    render();
}

void TKzDHTMLEdit::setCurrentCharset(const QString &charset)
{
    m_charset = charset;
    if (!m_bytes.isEmpty())
        render();
}

void TKzDHTMLEdit::render()
{
    if (m_bytes.isEmpty()) {
        m_area->clear();
    } else {
        QString charset = m_charset;
        if (charset.isEmpty())
            charset = TKzWebBrowser::metaCharset(m_bytes);
        if (charset.isEmpty())
            charset = QStringLiteral("UTF-8");
        m_area->document()->setBaseUrl(
            m_area->folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_area->folder + QLatin1Char('/')));
        m_area->setHtml(TKzWebBrowser::decodePage(m_bytes, charset));
    }
    m_area->document()->setModified(false);
    updateToolbarState();
}

void TKzDHTMLEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_area->setReadOnly(readOnly);
    m_toolbar->setEnabled(!readOnly);
}

bool TKzDHTMLEdit::Modified() const
{
    return m_area->document()->isModified();
}

void TKzDHTMLEdit::insertImageFile(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        throw KzError(text("KzDHTMLEdit_FileMissing").arg(info.fileName()));
    m_area->inserted.insert(canonical);
    QTextImageFormat image;
    image.setName(QUrl::fromLocalFile(canonical).toString());
    m_area->textCursor().insertImage(image);
}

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
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString src = format.toImageFormat().name();
            if (src.trimmed().isEmpty() || isRemote(src) || decided.contains(src))
                continue; // an image without src, or a remote one: left as it is
            decided.insert(src, localize(src, Files, foreign));
        }
    if (!foreign.isEmpty())
        KzClientMessages::showInformation(text("KzDHTMLEdit_ForeignFilesRemoved").arg(foreign.join(QLatin1Char('\n'))));
    // toHtml writes UTF-8 and says so in its meta; the pictures' sources are
    // rewritten in its text, which costs far less than a copy of the document.
    const QString html = doc->toHtml();
    if (decided.isEmpty())
        return html;
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]*)\"[^>]*>"));
    QString out;
    out.reserve(html.size());
    qsizetype last = 0;
    for (auto m = img.globalMatch(html); m.hasNext();) {
        const QRegularExpressionMatch match = m.next();
        QString src = match.captured(1);
        src.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        src.replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const auto found = decided.constFind(src);
        if (found == decided.cend())
            continue;
        out += QStringView(html).mid(last, match.capturedStart(0) - last);
        if (!found->isEmpty()) {
            out += QStringView(html).mid(match.capturedStart(0), match.capturedStart(1) - match.capturedStart(0));
            out += found->toHtmlEscaped();
            out += QStringView(html).mid(match.capturedEnd(1), match.capturedEnd(0) - match.capturedEnd(1));
        }
        last = match.capturedEnd(0);
    }
    out += QStringView(html).mid(last);
    return out;
}

QString TKzDHTMLEdit::localize(const QString &src, QStringList &Files, QStringList &foreign) const
{
    QString path = src;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    path = QUrl::fromPercentEncoding(path.toUtf8());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool relative = QFileInfo(path).isRelative();
    if (relative && !m_area->folder.isEmpty())
        path = QDir(m_area->folder).filePath(path);
    QFileInfo info(path);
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
        const bool ownPlace = relative
            || (!m_area->folder.isEmpty()
                && (dir == m_area->folder || dir.startsWith(m_area->folder + QLatin1Char('/'))));
        if (ownPlace)
            throw KzError(text("KzDHTMLEdit_FileMissing").arg(info.fileName()));
        foreign << info.absoluteFilePath();
        return QString();
    }
    if (!m_area->isOwnFile(canonical)) {
        foreign << canonical;
        return QString();
    }
    if (!Files.contains(canonical))
        Files << canonical;
    return info.fileName();
}
