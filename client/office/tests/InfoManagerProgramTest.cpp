// The knowledge window in the built KzClient, scripted, on the embedded
// database and through an application server over TCP: a category, an
// article from a page with a local and a remote picture, viewed and found;
// the remote server (a local peer counting connections) is never asked.
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

#include "OfficeProgramTest.h"

namespace {

// Plays the remote picture's host with a listener on the loopback interface. Each connection
// accepted is counted and closed at once, so any fetch of that picture would show up in the count
// read after the run.
class InfoManagerProgram : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // One signal may stand for several waiting connections, so the loop takes them until
        // nextPendingConnection() returns null. Connecting before listen() leaves no moment when
        // an arrival goes uncounted.
        QObject::connect(&remote, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = remote.nextPendingConnection()) {
                ++connections;
                socket->disconnectFromHost();
            }
        });
        // Port 0 lets the system choose a free port; the test reads it back with serverPort() to
        // build the picture's address.
        ASSERT_TRUE(remote.listen(QHostAddress::LocalHost, 0));
    }
    QTcpServer remote;
    int connections = 0;
};

INSTANTIATE_TEST_SUITE_P(Places, InfoManagerProgram, kOfficeProgramPlaces, programPlaceName);

} // namespace

TEST_P(InfoManagerProgram, AnArticleWithALocalAndARemotePictureIsStoredViewedAndFound)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(client.file(QStringLiteral("local.png"))));
    QFile page(client.file(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QStringLiteral("<html><body><p>安装步骤</p><img src=\"local.png\">"
                              "<img src=\"http://127.0.0.1:%1/remote.png\"></body></html>")
                   .arg(remote.serverPort())
                   .toUtf8());
    // Closing flushes the buffered page to disk before the client opens it by the path given in
    // the info-article step.
    page.close();

    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("command 9"),
        QStringLiteral("info-category 产品资料"),
        QStringLiteral("info-article 安装说明 ") + page.fileName(),
        QStringLiteral("info-view 安装说明"),
        QStringLiteral("grab knowledge.png"),
        QStringLiteral("info-find 安装"),
        QStringLiteral("info-find 没有这个"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(place.path(), steps);
    // One line per step, compared as a whole, so order counts too. The page has two pictures but
    // the view reports 1 attachment, the local one; "安装" matches the article and not the category
    // "产品资料", hence 1 row.
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 9 -> window TInfoManagerForm"),
        QStringLiteral("script: info-category ok"),
        QStringLiteral("script: info-article ok"),
        QStringLiteral("script: info-view -> 1 attachments"),
        QStringLiteral("script: grab knowledge.png"),
        QStringLiteral("script: info-find -> 1 rows"),
        QStringLiteral("script: info-find -> 0 rows"),
        QStringLiteral("script: quit"),
    };
    EXPECT_EQ(ScriptedClientRun::scriptLines(run), expected) << run.log.toStdString();
    EXPECT_EQ(connections, 0);
    TestMainDb &db = place.db();
    // The category and the article are a folder row each, which makes 2.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Document_Folder where Folder_Type = 2")), 2);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Document_Attachment where Document_Attachment_Name = "
                                      "'local.png'")),
              1);
    // The remote picture stays in the stored page as its address, though it was neither fetched
    // nor attached.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Document_File where Document_File_Content like "
                                      "'%remote.png%'")),
              1);
}
