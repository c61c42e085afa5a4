/*
 * Stands in for the telephone box by noting its operations as log lines and by recording silence
 * into WAV files. A recording runs from RecordStart, which writes a header with a data size of
 * zero, to RecordFinish, which adds the samples and then writes the header again with the real
 * size; m_file is set exactly while one runs. Apart from that, a pointer shared through
 * kzSetTelephoneBox and kzTelephoneBox lets other code reach the program's box without owning it.
 */
#include "client/communication/TelephoneBox.h"

#include <QPointer>
#include <QtEndian>

namespace {

constexpr quint32 kSampleRate = 8000;
constexpr quint16 kBitsPerSample = 16;
constexpr quint16 kChannels = 1;
// A recording that ran for hours must not fill the disk with silence.
constexpr qint64 kMostSeconds = 4 * 3600;

// The QPointer turns null by itself when the box is destroyed, so kzTelephoneBox() does not hand
// out a dangling pointer.
QPointer<ITelephoneBox> &theBox()
{
    static QPointer<ITelephoneBox> box;
    return box;
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray kzWavHeader(quint32 dataBytes)
{
    QByteArray h;
    h.reserve(44);
    h.append("RIFF", 4);
    // The RIFF size counts what follows its own field: for 1600 data bytes it is 1636, in a file
    // of 1644 bytes.
    put32(h, 36 + dataBytes);
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    put32(h, 16);
    put16(h, 1); // PCM
    put16(h, kChannels);
    put32(h, kSampleRate);
    put32(h, kSampleRate * kChannels * kBitsPerSample / 8);
    put16(h, kChannels * kBitsPerSample / 8);
    put16(h, kBitsPerSample);
    h.append("data", 4);
    put32(h, dataBytes);
    return h;
}

SimulatedTelephoneBox::SimulatedTelephoneBox(QObject *parent) : ITelephoneBox(parent)
{
}

// Finishes a running recording, as its header would otherwise keep a data size of zero.
SimulatedTelephoneBox::~SimulatedTelephoneBox()
{
    if (m_file)
        RecordFinish();
}

qint16 SimulatedTelephoneBox::OpenCPE(const QString &)
{
    m_log << QStringLiteral("open");
    return 1;
}

qint16 SimulatedTelephoneBox::GetPhoneHandle(qint16)
{
    return Handle;
}

qint16 SimulatedTelephoneBox::RecordInitialize()
{
    return canRecord ? 1 : 0;
}

void SimulatedTelephoneBox::CloseCPE(qint16 cpe_id)
{
    m_log << QStringLiteral("close %1").arg(cpe_id);
}

void SimulatedTelephoneBox::OffHand(qint16 cpe_id)
{
    m_log << QStringLiteral("offhook %1").arg(cpe_id);
}

void SimulatedTelephoneBox::OnHand(qint16 cpe_id)
{
    m_log << QStringLiteral("onhook %1").arg(cpe_id);
}

void SimulatedTelephoneBox::Dial(qint16 cpe_id, const QString &New_Dial)
{
    m_log << QStringLiteral("dial %1 %2").arg(cpe_id).arg(New_Dial);
}

qint16 SimulatedTelephoneBox::RecordStart(const QString &sFileName)
{
    // One recording at a time, as on the box itself.
    if (m_file || !canRecord)
        return 0;
    auto file = std::make_unique<QFile>(sFileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    // The header is rewritten with the sizes when the recording ends.
    if (file->write(kzWavHeader(0)) != 44)
        return 0;
    // Taken over after the header is written; on the earlier returns the local pointer closes the
    // file and no recording counts as running.
    m_file = std::move(file);
    m_clock.start();
    m_log << QStringLiteral("record-start %1").arg(sFileName);
    return 1;
}

qint16 SimulatedTelephoneBox::RecordFinish()
{
    if (!m_file)
        return 0;
    const qint64 ms = qBound<qint64>(100, m_clock.elapsed(), kMostSeconds * 1000);
    // The product is formed in 64 bits, since four hours in milliseconds times 8000 exceeds 32.
    // The shortest recording, 100 ms, gives 800 samples or 1600 bytes; the longest gives
    // 230,400,000 bytes, which fits quint32.
    const quint32 bytes = quint32(ms * kSampleRate / 1000) * (kBitsPerSample / 8) * kChannels;
    // One block of at most 64 KiB is written repeatedly, so a long recording needs little memory.
    const QByteArray silence(qMin<quint32>(bytes, 1 << 16), '\0');
    bool ok = true;
    for (quint32 left = bytes; ok && left > 0;) {
        const quint32 n = qMin<quint32>(left, quint32(silence.size()));
        ok = m_file->write(silence.constData(), n) == qint64(n);
        left -= n;
    }
    ok = ok && m_file->seek(0) && m_file->write(kzWavHeader(bytes)) == 44;
    m_file->close();
    const QString name = m_file->fileName();
    // Released after a failed write too, so that a new recording can start.
    m_file.reset();
    m_log << QStringLiteral("record-finish %1").arg(name);
    return ok ? 1 : 0;
}

void SimulatedTelephoneBox::ring(const QString &number)
{
    QMetaObject::invokeMethod(
        this, [this, number] { Q_EMIT OnPhoneIncoming(this, Handle, number); }, Qt::QueuedConnection);
}

std::unique_ptr<ITelephoneBox> kzCreateTelephoneBox(const QString &setting)
{
    if (setting.trimmed().compare(QLatin1String("simulated"), Qt::CaseInsensitive) == 0)
        return std::make_unique<SimulatedTelephoneBox>();
    return nullptr;
}

ITelephoneBox *kzTelephoneBox()
{
    return theBox().data();
}

void kzSetTelephoneBox(ITelephoneBox *box)
{
    theBox() = box;
}
