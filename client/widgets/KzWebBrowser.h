#pragma once

#include <QByteArray>
#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

// Shows an HTML page (a mail, a knowledge-base article) that may come from
// anyone, so nothing in it acts on its own: there is no script engine, no
// resource is fetched from the network, images and style sheets come only
// from the page's own folder, and a link is handed to the desktop only when
// the user clicks it and only when it is http, https or mailto. There is no
// context menu and no frame.
class TKzWebBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TKzWebBrowser(QWidget *parent = nullptr);

    // Shows a local page; "about:blank" (or an empty text) clears the view.
    // The page is decoded with the current character set when one is
    // chosen, else with the charset its meta names, else as UTF-8 when the
    // bytes are valid UTF-8 and as GBK otherwise. False when the file cannot
    // be read (the view is then empty).
    bool navigate(const QString &file);
    // Shows the bytes of a page whose resources lie in `folder` (empty: it
    // may load none).
    void showPage(const QByteArray &bytes, const QString &folder);

    // The character set chosen by the user ("" follows the page). Setting it
    // decodes the bytes of the page shown again.
    QString CurrentCharset() const { return m_charset; }
    void setCurrentCharset(const QString &charset);
    // The character set the page shown was decoded with.
    QString usedCharset() const { return m_usedCharset; }
    // The file shown, or an empty text.
    QString pageFile() const { return m_file; }

    // Hands a clicked link to the desktop; QDesktopServices::openUrl unless
    // the program (scripted runs) or a test installed another.
    using LinkOpener = std::function<bool(const QUrl &url)>;
    static void setLinkOpener(LinkOpener opener);
    // Whether a clicked link may leave the program: http, https and mailto.
    static bool isOpenableLink(const QUrl &url);
    // The charset a page's meta names ("" when none), from its first bytes.
    static QString metaCharset(const QByteArray &bytes);
    // The bytes as text in `charset`; GBK for a name this system cannot decode.
    static QString decodePage(const QByteArray &bytes, const QString &charset);

    QVariant loadResource(int type, const QUrl &name) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void render();
    void onAnchorClicked(const QUrl &url);

    QByteArray m_bytes;
    QString m_folder;
    QString m_file;
    QString m_charset;
    QString m_usedCharset;
};
