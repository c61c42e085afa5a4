// The call-recording player lives in a library of its own, loaded when a
// recording first plays: the client's start loads no Qt Multimedia, the
// library lies beside the program with the player's maker, and a client
// without the library plays silently instead of failing.
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include "client/customers/CustomerRecordings.h"
#include "common/testsupport/BuildPaths.h"

namespace {

QString libraryBesideTheClient()
{
    return QFileInfo(kzClientPath()).dir().filePath(QLatin1String(kzMediaPlayerLibrary));
}

} // namespace

TEST(MediaPlayerLibrary, TheClientStartsWithoutQtMultimedia)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {kzClientPath()});
    ASSERT_TRUE(ldd.waitForFinished(20000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    ASSERT_TRUE(libraries.contains(QLatin1String("libQt6Widgets"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QLatin1String("Multimedia"))) << libraries.toStdString();
}

// The player itself is not made here: on a machine without a sound server
// Qt Multimedia's GStreamer back end does not survive it.
TEST(MediaPlayerLibrary, TheLibraryBesideTheClientGivesThePlayersMaker)
{
    ASSERT_TRUE(QFileInfo::exists(libraryBesideTheClient())) << libraryBesideTheClient().toStdString();
    QLibrary library(libraryBesideTheClient());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    EXPECT_NE(library.resolve("kzNewMediaRecordPlayer"), nullptr);
}

TEST(MediaPlayerLibrary, WithoutTheLibraryRecordingsStaySilent)
{
    // This test program does not lie beside the library.
    for (const QString &folder : kzMediaPlayerFolders())
        ASSERT_FALSE(QFileInfo::exists(QDir(folder).filePath(QLatin1String(kzMediaPlayerLibrary))));
    std::unique_ptr<KzRecordPlayer> player = kzMakeMediaRecordPlayer();
    ASSERT_NE(player, nullptr);
    player->Open(QStringLiteral("/nonexistent/call.wav"));
    player->Play();
    player->Stop();
    player->Close();
}
