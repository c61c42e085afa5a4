/*
 * Drives TKzWebBrowser with pages written to temporary folders and checks what comes out: the
 * text, the resources it agrees to load, the links it passes on and the requests it makes. A
 * loopback server shows whether the view touched the network, and a recorder takes the place of
 * the link opener, which is shared by all views. Links are clicked with simulated mouse events at
 * their place in the laid-out document. The event loop is then run for a while, so that delayed
 * work has its chance to show before the checks.
 */
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QMenu>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/widgets/KzWebBrowser.h"

namespace {

// A real HTTP peer on a free loopback port that answers every request with
// a tiny image and counts the connections and requests it saw.
class CountingHttpServer : public QObject
{
public:
    CountingHttpServer()
    {
        // Connected before listen() at the end of the constructor, so no connection can arrive
        // unseen.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained until
            // it returns null.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                // The socket is also the context object, so the handler is dropped together with
                // it.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Connections and requests are counted apart: a connection that is opened but
                    // sends nothing still shows.
                    if (!socket->readAll().isEmpty())
                        ++requests;
                    // The body is the two bytes "ok", as Content-Length states; closing afterwards
                    // ends the HTTP/1.0 exchange.
                    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
                    socket->disconnectFromHost();
                });
            }
        });
        // Port 0 lets the system choose a free port. base() asks the server for it, so the address
        // is usable only once listening has succeeded.
        server.listen(QHostAddress::LocalHost, 0);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()); }

    QTcpServer server;
    int connections = 0;
    int requests = 0;
};

// Records every link the view passes on and reports it as opened. The opener captures this object,
// so the destructor has to take it out again; a click in a later test would otherwise write into a
// destroyed list. Use one recorder at a time, since the destructor clears whichever opener is set.
struct LinkRecorder
{
    QList<QUrl> opened;
    LinkRecorder()
    {
        TKzWebBrowser::setLinkOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    ~LinkRecorder() { TKzWebBrowser::setLinkOpener({}); }
};

// Returns void because ASSERT_TRUE needs that. A failed open ends only this helper, and the
// calling test goes on without the file.
void writePageFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray pngBytes(const QColor &color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Clicks the middle of the first character of the link with this href.
bool clickLink(TKzWebBrowser &view, const QString &href)
{
    // True means that the link was found and clicked, not that anything was opened. The search
    // goes block by block through the text fragments.
    QTextDocument *doc = view.document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Compared as text, so the caller must pass the href exactly as the page writes it.
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(doc);
            cursor.setPosition(fragment.position());
            // Cursor rectangles are in viewport coordinates, the same ones mouseClick uses below.
            // The cursor's places before and after the first character bound it: with left edges
            // 10 and 18 the click lands at x = 14. Nothing scrolls, so the link must already be
            // within the visible part.
            const QRect before = view.cursorRect(cursor);
            cursor.setPosition(fragment.position() + 1);
            const QRect after = view.cursorRect(cursor);
            const QPoint point((before.left() + after.left()) / 2, before.center().y());
            QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point);
            return true;
        }
    }
    return false;
}

// Waits without a condition, because the tests want to see that nothing happens. Twenty rounds
// with a 10 ms wait each give at least 200 ms.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
}

} // namespace

// A hostile page: a script, an onload handler, a remote image, remote and
// local style sheets, and links of every kind. Nothing runs, the local
// server sees no request, a neighbour outside the page's folder is not
// read, and of all links only http, https and mailto reach the launcher,
// each only when clicked.
TEST(KzWebBrowser, AHostilePageRunsNothingFetchesNothingAndOpensOnlyClickedWebLinks)
{
    CountingHttpServer server;
    ASSERT_TRUE(server.server.isListening());
    LinkRecorder links;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("page"));
    const QString folder = root.filePath(QStringLiteral("page"));
    writePageFile(folder + QStringLiteral("/local.png"), pngBytes(Qt::red));
    // A valid picture one level above the page's folder, so a refusal is due to its place and not
    // to its contents.
    writePageFile(root.filePath(QStringLiteral("secret.png")), pngBytes(Qt::blue));
    writePageFile(folder + QStringLiteral("/local.css"), "p.styled { color: #00ff00; }");
    const QString remote = server.base();
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the temporary path
    // is not taken for another marker.
    const QByteArray page =
        QStringLiteral("<html><head><meta charset=\"utf-8\">"
                       "<link rel=\"stylesheet\" href=\"%1remote.css\">"
                       "<link rel=\"stylesheet\" href=\"local.css\">"
                       "<style>@import url(%1import.css); body { background: url(%1bg.png); }</style>"
                       "<script>document.write('SCRIPTRAN');</script></head>"
                       "<body onload=\"document.write('ONLOADRAN')\" background=\"%1body.png\">"
                       "<p class=\"styled\">正文</p>"
                       "<img src=\"%1remote.png\"><img src=\"local.png\"><img src=\"../secret.png\">"
                       "<img src=\"file://%2\">"
                       "<p><a href=\"https://example.com/s\">S</a> <a href=\"http://example.com/h\">H</a> "
                       "<a href=\"mailto:someone@example.com\">M</a> <a href=\"file:///etc/passwd\">F</a> "
                       "<a href=\"javascript:alert(1)\">J</a> <a href=\"other.html\">R</a> "
                       "<a href=\"ftp://example.com/x\">T</a></p></body></html>")
            .arg(remote, root.filePath(QStringLiteral("secret.png")))
            .toUtf8();
    writePageFile(folder + QStringLiteral("/index.html"), page);

    TKzWebBrowser view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(view.navigate(folder + QStringLiteral("/index.html")));
    settle();

    // No connection at all is asked for, which is stricter than no request.
    EXPECT_EQ(server.connections, 0);
    EXPECT_EQ(server.requests, 0);
    const QString text = view.toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("正文")));
    EXPECT_FALSE(text.contains(QStringLiteral("SCRIPTRAN")));
    EXPECT_FALSE(text.contains(QStringLiteral("ONLOADRAN")));
    // Checked before the first click, so whatever is recorded later comes from the clicks.
    EXPECT_TRUE(links.opened.isEmpty()) << "nothing opens without a click";

    // Resources: only the page's own folder.
    EXPECT_TRUE(view.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("local.png"))).isValid());
    EXPECT_TRUE(view.loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("local.css"))).isValid());
    // Four ways out of the folder: climbing with "..", a file URL, a web address and an absolute
    // path. loadResource is called directly, since a refused picture leaves no trace in the page's
    // text.
    const QStringList refused = {QStringLiteral("../secret.png"),
                                 QStringLiteral("file://") + root.filePath("secret.png"),
                                 remote + QStringLiteral("remote.png"), QStringLiteral("/etc/passwd")};
    for (const QString &name : refused)
        EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl(name)).isValid()) << name.toStdString();
    // Checked again because one of the names just asked for points at the server.
    EXPECT_EQ(server.connections, 0);

    // Clicks.
    const QStringList hrefs = {QStringLiteral("https://example.com/s"),      QStringLiteral("http://example.com/h"),
                               QStringLiteral("mailto:someone@example.com"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("javascript:alert(1)"),        QStringLiteral("other.html"),
                               QStringLiteral("ftp://example.com/x")};
    // Each link must be present in the document; otherwise a missing link would pass for a refused
    // one below.
    for (const QString &href : hrefs)
        EXPECT_TRUE(clickLink(view, href)) << href.toStdString();
    settle();
    QStringList opened;
    for (const QUrl &url : std::as_const(links.opened))
        opened << url.toString();
    // Three of the seven clicked links arrive, in the order of the clicks. The file, script,
    // relative and ftp links do not.
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("https://example.com/s"), QStringLiteral("http://example.com/h"),
                           QStringLiteral("mailto:someone@example.com")}));
    EXPECT_EQ(server.connections, 0);
}

// The links the launcher may get, whatever way they are written.
TEST(KzWebBrowser, OnlyWebAndMailLinksMayLeaveTheProgram)
{
    const struct
    {
        const char *url;
        bool openable;
    } cases[] = {
        {"http://example.com/", true},  {"HTTPS://example.com/a", true},
        {"mailto:a@b.c", true},         {"mailto:", false},
        {"http:///nohost", false},      {"file:///etc/passwd", false},
        {"javascript:alert(1)", false}, {"data:text/html,x", false},
        {"ftp://example.com/", false},  {"smb://host/share", false},
        {"relative.html", false},       {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TKzWebBrowser::isOpenableLink(QUrl(QString::fromUtf8(c.url))), c.openable) << c.url;
}

// A GBK page shown as BIG5 shows other characters, and shown as GBK again
// the same text as at first: the chosen charset decodes the same bytes.
TEST(KzWebBrowser, AChosenCharsetDecodesTheSameBytesAgain)
{
    QTemporaryDir dir;
    QStringEncoder gbk("GBK");
    // Which legacy charsets Qt can encode depends on how it was built, so the test stops here when
    // GBK is not available.
    ASSERT_TRUE(gbk.isValid());
    const QByteArray body = gbk.encode(QStringLiteral("知识库文章：中文测试"));
    // Joined as bytes and not as a QString, so the body stays in GBK. The markup is plain ASCII,
    // which GBK encodes identically.
    writePageFile(dir.filePath(QStringLiteral("gbk.html")),
                  "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"></head><body><p>"
                      + body + "</p></body></html>");

    TKzWebBrowser view;
    ASSERT_TRUE(view.navigate(dir.filePath(QStringLiteral("gbk.html"))));
    // Taken from the page's meta tag; the case of the name is left open here.
    EXPECT_EQ(view.usedCharset().toLower(), QStringLiteral("gbk"));
    const QString first = view.toPlainText();
    EXPECT_TRUE(first.contains(QStringLiteral("知识库文章：中文测试")));

    // No navigate() follows: changing the charset must by itself decode the loaded page again.
    view.setCurrentCharset(QStringLiteral("BIG5"));
    EXPECT_FALSE(view.toPlainText().contains(QStringLiteral("知识库")));
    EXPECT_EQ(view.usedCharset(), QStringLiteral("BIG5"));

    view.setCurrentCharset(QStringLiteral("GBK"));
    // Compares the whole text, so nothing may have been lost on the way through BIG5.
    EXPECT_EQ(view.toPlainText(), first);

    // A page without a meta: valid UTF-8 is read as UTF-8, anything else as GBK.
    writePageFile(dir.filePath(QStringLiteral("plain.html")), QStringLiteral("<p>无声明</p>").toUtf8());
    // Gives up the chosen GBK, so that the following pages are judged by their own bytes.
    view.setCurrentCharset(QString());
    ASSERT_TRUE(view.navigate(dir.filePath(QStringLiteral("plain.html"))));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("无声明")));
    writePageFile(dir.filePath(QStringLiteral("plaingbk.html")), "<p>" + body + "</p>");
    ASSERT_TRUE(view.navigate(dir.filePath(QStringLiteral("plaingbk.html"))));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("中文测试")));

    // about:blank clears the view; a missing file leaves it empty.
    view.navigate(QStringLiteral("about:blank"));
    EXPECT_TRUE(view.toPlainText().isEmpty());
    EXPECT_FALSE(view.navigate(dir.filePath(QStringLiteral("missing.html"))));
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

// A right click opens no menu, and the view draws no frame.
TEST(KzWebBrowser, ARightClickOpensNoMenuAndThereIsNoFrame)
{
    TKzWebBrowser view;
    view.setHtml(QStringLiteral("<p>text</p>"));
    view.resize(300, 200);
    view.show();
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    bool menuShown = false;
    // If a menu did open and block inside sendEvent, its own event loop would still run this
    // timer, which notes the menu and closes it so the test cannot hang. Without a menu the timer
    // fires during settle().
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu *>(w) && w->isVisible()) {
                menuShown = true;
                w->close();
            }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view.mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(view.viewport(), &event);
    settle();
    EXPECT_FALSE(menuShown);
}
