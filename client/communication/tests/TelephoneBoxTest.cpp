// The simulated telephone box: what it was asked in its log, the WAV file a
// recording leaves, one recording at a time, the incoming call on the main
// thread, and which setting makes a box.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include "client/communication/TelephoneBox.h"

namespace {

// The fields of a PCM WAV header that a player relies on.
struct WavFacts
{
    bool riff = false;
    quint32 riffSize = 0;
    quint16 format = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint16 bits = 0;
    quint32 dataSize = 0;
    qint64 fileSize = 0;
};

// Each field keeps its zero default when the file cannot be opened, and a file under 44 bytes
// yields only its size, so a truncated recording fails the expectations instead of being read past
// its end.
WavFacts readWav(const QString &path)
{
    QFile f(path);
    WavFacts w;
    if (!f.open(QIODevice::ReadOnly))
        return w;
    const QByteArray all = f.readAll();
    w.fileSize = all.size();
    if (all.size() < 44)
        return w;
    const char *p = all.constData();
    // The fixed offsets hold for a 16-byte fmt chunk followed directly by the data chunk: tag at
    // byte 36, samples from byte 44. A WAV with further chunks in between gives false here.
    w.riff = all.startsWith("RIFF") && all.mid(8, 8) == "WAVEfmt " && all.mid(36, 4) == "data";
    w.riffSize = qFromLittleEndian<quint32>(p + 4);
    w.format = qFromLittleEndian<quint16>(p + 20);
    w.channels = qFromLittleEndian<quint16>(p + 22);
    w.rate = qFromLittleEndian<quint32>(p + 24);
    w.bits = qFromLittleEndian<quint16>(p + 34);
    w.dataSize = qFromLittleEndian<quint32>(p + 40);
    return w;
}

} // namespace

TEST(TelephoneBox, ARecordingLeavesAValidPcmWaveAndOnlyOneRunsAtATime)
{
    // Declared before the box, so the folder outlives the box that writes into it.
    QTemporaryDir dir;
    SimulatedTelephoneBox box;
    ASSERT_GT(box.OpenCPE(QString()), 0);
    const qint16 handle = box.GetPhoneHandle(1);
    EXPECT_NE(handle, kzNoTelephoneBox);
    EXPECT_NE(box.RecordInitialize(), 0);

    const QString first = dir.filePath(QStringLiteral("a.wav"));
    const QString second = dir.filePath(QStringLiteral("b.wav"));
    ASSERT_EQ(box.RecordStart(first), 1);
    // A second recording while one runs is refused and writes nothing.
    EXPECT_EQ(box.RecordStart(second), 0);
    EXPECT_FALSE(QFile::exists(second));
    QThread::msleep(150);
    ASSERT_EQ(box.RecordFinish(), 1);
    EXPECT_EQ(box.RecordFinish(), 0) << "nothing left to finish";

    const WavFacts w = readWav(first);
    EXPECT_TRUE(w.riff);
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 8000u);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(qint64(w.dataSize) + 44, w.fileSize);
    // The RIFF size leaves out its own 8-byte prefix, so it is the samples plus 44 - 8 = 36 header
    // bytes.
    EXPECT_EQ(w.riffSize, w.dataSize + 36);
    // One second at 8000 samples of 2 bytes is 16000 bytes, so the bound of 1600 bytes stands for
    // 0.1 second, well under the 150 ms slept above.
    EXPECT_GE(w.dataSize, 8000u * 2 / 10) << "at least the time it ran";

    // Once finished, a new recording may start.
    EXPECT_EQ(box.RecordStart(second), 1);
    EXPECT_EQ(box.RecordFinish(), 1);
}

TEST(TelephoneBox, TheLogKeepsWhatTheBoxWasAskedInOrder)
{
    QTemporaryDir dir;
    SimulatedTelephoneBox box;
    box.OpenCPE(QString());
    const qint16 h = box.GetPhoneHandle(1);
    box.OffHand(h);
    box.Dial(h, QStringLiteral("13800138000"));
    const QString file = dir.filePath(QStringLiteral("c.wav"));
    box.RecordStart(file);
    box.RecordFinish();
    box.OnHand(h);
    box.CloseCPE(h);
    // GetPhoneHandle leaves no entry, and the finish entry repeats the path although RecordFinish
    // takes no argument: the box has to remember which file it is writing.
    EXPECT_EQ(box.log(),
              QStringList({QStringLiteral("open"), QStringLiteral("offhook 1"), QStringLiteral("dial 1 13800138000"),
                           QStringLiteral("record-start ") + file, QStringLiteral("record-finish ") + file,
                           QStringLiteral("onhook 1"), QStringLiteral("close 1")}));
}

TEST(TelephoneBox, ARecordingThatCannotBeWrittenDoesNotStart)
{
    SimulatedTelephoneBox box;
    EXPECT_EQ(box.RecordStart(QStringLiteral("/nonexistent-folder/x.wav")), 0);
    EXPECT_FALSE(box.recording());
    // With recording switched off, a start fails even in a writable folder, unlike the case above,
    // where the folder was at fault.
    box.canRecord = false;
    EXPECT_EQ(box.RecordInitialize(), 0);
    QTemporaryDir dir;
    EXPECT_EQ(box.RecordStart(dir.filePath(QStringLiteral("x.wav"))), 0);
}

TEST(TelephoneBox, ARingFromAnyThreadArrivesOnTheMainThread)
{
    SimulatedTelephoneBox box;
    QString number;
    qint16 handle = 0;
    QThread *arrivedOn = nullptr;
    // The box is also the context object, which ties the lambda to the thread the box lives in.
    // Without a context it would run in whichever thread emits the signal.
    QObject::connect(&box, &ITelephoneBox::OnPhoneIncoming, &box, [&](QObject *, qint16 cpe, const QString &value) {
        number = value;
        handle = cpe;
        arrivedOn = QThread::currentThread();
    });
    std::unique_ptr<QThread> other(QThread::create([&box] { box.ring(QStringLiteral("075588886666")); }));
    other->start();
    // Waiting blocks this thread without running its event loop, so a queued signal cannot be
    // delivered before the next check.
    other->wait();
    EXPECT_TRUE(number.isEmpty()) << "queued, not delivered inside ring()";
    QElapsedTimer clock;
    clock.start();
    // Events are processed until the number arrives, for 3 seconds at most, so a lost signal fails
    // the expectations instead of hanging the run.
    while (number.isEmpty() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(number, QStringLiteral("075588886666"));
    EXPECT_EQ(handle, SimulatedTelephoneBox::Handle);
    EXPECT_EQ(arrivedOn, QCoreApplication::instance()->thread());
}

TEST(TelephoneBox, OnlyTheSimulatedSettingMakesABox)
{
    const struct
    {
        const char *setting;
        // The second case shows that surrounding blanks and letter case do not matter; an empty
        // setting or a port name gives no box.
        bool box;
    } cases[] = {{"simulated", true}, {" Simulated ", true}, {"", false}, {"COM1", false}, {"serial", false}};
    for (const auto &c : cases)
        EXPECT_EQ(kzCreateTelephoneBox(QString::fromLatin1(c.setting)) != nullptr, c.box) << c.setting;
}
