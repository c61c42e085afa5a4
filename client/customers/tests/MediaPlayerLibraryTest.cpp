// The call-recording player lives in a library of its own, loaded when a
// recording first plays: the client's start loads no Qt Multimedia, the
// library lies beside the program with the player's maker, and a client
// without the library plays silently instead of failing.
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "client/customers/CustomerRecordings.h"
#include "common/testsupport/BuildPaths.h"

namespace {

QString libraryBesideTheClient()
{
    return QFileInfo(kzClientPath()).dir().filePath(QLatin1String(kzMediaPlayerLibrary));
}

// A second of silence, 8 kHz mono 16 bit.
QString writeSilentRecording(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("call.wav"));
    constexpr quint32 rate = 8000, bytes = 2 * rate;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(2 * rate) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    out.writeRawData(QByteArray(bytes, '\0').constData(), bytes);
    return out.status() == QDataStream::Ok && file.flush() ? path : QString();
}

// Makes a player from the library beside the client and plays the recording
// for a while, as the customer window does; exits 0 when the player was
// made, 3 when the library made none, and dies with the player otherwise.
[[noreturn]] void playWithTheLibrary(const QString &recording)
{
    QLibrary library(libraryBesideTheClient());
    if (!library.load())
        std::_Exit(1);
    using Factory = KzRecordPlayer *(*)();
    const auto factory = reinterpret_cast<Factory>(library.resolve("kzNewMediaRecordPlayer"));
    if (!factory)
        std::_Exit(2);
    std::unique_ptr<KzRecordPlayer> player(factory());
    if (!player)
        std::_Exit(3);
    player->Open(recording);
    player->Play();
    QElapsedTimer played;
    played.start();
    while (played.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    player->Stop();
    player->Close();
    player.reset();
    std::_Exit(0);
}

// Runs the play in a child process of its own (a crashed player must not take
// the test program with it), the environment changed only there.
class MediaPlayerPlaying : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_TRUE(m_dir.isValid());
        m_recording = writeSilentRecording(m_dir);
        ASSERT_FALSE(m_recording.isEmpty());
    }
    QTemporaryDir m_dir;
    QString m_recording;
};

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

// No PulseAudio or PipeWire here: the sound goes to the default device or
// nowhere, and the client lives on.
TEST_F(MediaPlayerPlaying, ARecordingPlaysWithoutASoundServer)
{
    EXPECT_EXIT(
        {
            qputenv("PULSE_SERVER", "unix:/nonexistent/pulse");
            playWithTheLibrary(m_recording);
        },
        ::testing::ExitedWithCode(0), "");
}

// Qt's GStreamer back end dies building its pipeline when GStreamer has only
// its core (the plug-in packages left out): the library then makes no
// player, and the client plays silently.
TEST_F(MediaPlayerPlaying, WithoutGStreamerPlugInsNoPlayerIsMade)
{
    EXPECT_EXIT(
        {
            const QTemporaryDir empty;
            qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", empty.path().toUtf8());
            qputenv("GST_PLUGIN_PATH_1_0", empty.path().toUtf8());
            qputenv("GST_REGISTRY_1_0", QDir(empty.path()).filePath(QStringLiteral("registry.bin")).toUtf8());
            playWithTheLibrary(m_recording);
        },
        ::testing::ExitedWithCode(3), "");
}
