#include "client/widgets/KzWebBrowser.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>

#include "client/widgets/KzHtmlBound.h"

namespace {

TKzWebBrowser::LinkOpener &linkOpener()
{
    static TKzWebBrowser::LinkOpener opener;
    return opener;
}

// Resources larger than this are not shown: a page cannot make the viewer
// read a whole disk into memory through one image.
constexpr qint64 kBrowserMaxResourceBytes = 32 * 1024 * 1024;

} // namespace

TKzWebBrowser::TKzWebBrowser(QWidget *parent) : QTextBrowser(parent)
{
    // Links never navigate inside the viewer nor open by themselves; a
    // click is answered by onAnchorClicked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTextBrowser::anchorClicked, this, &TKzWebBrowser::onAnchorClicked);
}

void TKzWebBrowser::setLinkOpener(LinkOpener opener)
{
    linkOpener() = std::move(opener);
}

bool TKzWebBrowser::isOpenableLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString TKzWebBrowser::metaCharset(const QByteArray &bytes)
{
    // The declaration is ASCII in every charset a page may use.
    const QString head = QString::fromLatin1(bytes.left(4096));
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = meta.match(head);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString TKzWebBrowser::decodePage(const QByteArray &bytes, const QString &charset)
{
    QByteArray name = charset.trimmed().toLatin1();
    // Names the old pages and mail programs write that ICU knows otherwise.
    if (name.compare("ks_c_5601-1987", Qt::CaseInsensitive) == 0)
        name = "windows-949";
    else if (name.compare("gb2312", Qt::CaseInsensitive) == 0)
        name = "GBK"; // GBK is a superset, and pages labelled gb2312 often use it
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("GBK");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

bool TKzWebBrowser::navigate(const QString &file)
{
    if (file.isEmpty() || file.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        m_file.clear();
        showPage(QByteArray(), QString());
        return true;
    }
    const QUrl asUrl(file);
    const QString path = asUrl.isLocalFile() ? asUrl.toLocalFile() : file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_file.clear();
        showPage(QByteArray(), QString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    m_file = QFileInfo(path).absoluteFilePath();
    showPage(bytes, QFileInfo(path).absolutePath());
    return true;
}

void TKzWebBrowser::showPage(const QByteArray &bytes, const QString &folder)
{
    m_bytes = bytes;
    m_folder = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    render();
}

void TKzWebBrowser::setCurrentCharset(const QString &charset)
{
    m_charset = charset;
    render();
}

void TKzWebBrowser::render()
{
    if (m_bytes.isEmpty()) {
        m_usedCharset.clear();
        clear();
        return;
    }
    QString charset = m_charset;
    if (charset.isEmpty())
        charset = metaCharset(m_bytes);
    if (charset.isEmpty()) {
        // A byte sequence UTF-8 cannot hold comes out as the replacement
        // character, which the page itself does not contain.
        const bool validUtf8 =
            !QString::fromUtf8(m_bytes).contains(QChar::ReplacementCharacter) || m_bytes.contains("\xEF\xBF\xBD");
        charset = validUtf8 ? QStringLiteral("UTF-8") : QStringLiteral("GBK");
    }
    m_usedCharset = charset;
    // Relative names resolve against the page's folder, and loadResource
    // refuses anything else.
    document()->setBaseUrl(m_folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_folder + QLatin1Char('/')));
    // Bounded before layout: a page that cannot be laid out safely as HTML
    // is shown as its text.
    const KzBoundedHtml page = kzBoundHtml(decodePage(m_bytes, charset));
    if (page.asText)
        setPlainText(page.text);
    else
        setHtml(page.html);
}

QVariant TKzWebBrowser::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type);
    if (m_folder.isEmpty())
        return QVariant();
    QUrl url = name;
    if (url.isRelative())
        url = QUrl::fromLocalFile(m_folder + QLatin1Char('/')).resolved(url);
    if (!url.isLocalFile())
        return QVariant(); // http, https, ftp, data and every other scheme: never fetched
    const QFileInfo info(url.toLocalFile());
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile() || !canonical.startsWith(m_folder + QLatin1Char('/')))
        return QVariant();
    if (info.size() > kBrowserMaxResourceBytes)
        return QVariant();
    QFile f(canonical);
    if (!f.open(QIODevice::ReadOnly))
        return QVariant();
    return f.readAll();
}

void TKzWebBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

void TKzWebBrowser::onAnchorClicked(const QUrl &url)
{
    if (!isOpenableLink(url))
        return;
    if (linkOpener())
        linkOpener()(url);
    else
        QDesktopServices::openUrl(url);
}
