#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The 16-bit handle of an opened telephone box; this value means that no box
// is open (TDM_ClientForm::CPE_ID starts with it).
inline constexpr qint16 kzNoTelephoneBox = qint16(-1);
static_assert(quint16(kzNoTelephoneBox) == 0xFFFF);

// The office telephone box: a caller-ID and recording box. The call centre
// owns the one box of the program; the dialling dialog uses the same one.
// Every operation runs on the main thread, and so does the incoming-call
// signal.
class ITelephoneBox : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ITelephoneBox() override = default;

    // Count of boxes opened; 0 or less: none.
    virtual qint16 OpenCPE(const QString &sPortName) = 0;
    // The handle of the box numbered cpe_idx (1 for the first).
    virtual qint16 GetPhoneHandle(qint16 cpe_idx) = 0;
    // Non-zero: calls can be recorded.
    virtual qint16 RecordInitialize() = 0;
    virtual void CloseCPE(qint16 cpe_id) = 0;
    virtual void OffHand(qint16 cpe_id) = 0;
    virtual void OnHand(qint16 cpe_id) = 0;
    virtual void Dial(qint16 cpe_id, const QString &New_Dial) = 0;
    // 0: the recording did not start (another one runs, or the file cannot
    // be written).
    virtual qint16 RecordStart(const QString &sFileName) = 0;
    // Non-zero: the recording stopped and its file is complete.
    virtual qint16 RecordFinish() = 0;

Q_SIGNALS:
    // An incoming call; OnIncomingValue holds the caller's digits (empty when
    // the box sent none).
    void OnPhoneIncoming(QObject *ASender, qint16 cpe_id, const QString &OnIncomingValue);
};

// A box without hardware, chosen by the workstation setting
// TelephoneBox = "simulated": it keeps a line per operation in log(), writes
// real PCM WAV files (8 kHz, 16-bit, mono; silence as long as the recording
// ran, at least a tenth of a second) and rings when told to.
class SimulatedTelephoneBox : public ITelephoneBox
{
    Q_OBJECT
public:
    explicit SimulatedTelephoneBox(QObject *parent = nullptr);
    ~SimulatedTelephoneBox() override;

    qint16 OpenCPE(const QString &sPortName) override;
    qint16 GetPhoneHandle(qint16 cpe_idx) override;
    qint16 RecordInitialize() override;
    void CloseCPE(qint16 cpe_id) override;
    void OffHand(qint16 cpe_id) override;
    void OnHand(qint16 cpe_id) override;
    void Dial(qint16 cpe_id, const QString &New_Dial) override;
    qint16 RecordStart(const QString &sFileName) override;
    qint16 RecordFinish() override;

    // An incoming call from the number, reported on the main thread (queued,
    // also when asked from another thread).
    void ring(const QString &number);

    // "open", "offhook 1", "onhook 1", "dial 1 13800138000",
    // "record-start FILE", "record-finish FILE", "close 1".
    const QStringList &log() const { return m_log; }
    bool recording() const { return m_file != nullptr; }
    // Whether RecordInitialize answers that calls can be recorded.
    bool canRecord = true;
    // The handle GetPhoneHandle answers.
    static constexpr qint16 Handle = 1;

private:
    QStringList m_log;
    std::unique_ptr<QFile> m_file;
    QElapsedTimer m_clock;
};

// The box the workstation's TelephoneBox setting names, or null ("" or an
// unknown name: no box; no serial driver is built).
std::unique_ptr<ITelephoneBox> kzCreateTelephoneBox(const QString &setting);
// The box of the program (the call centre's), or null while none exists.
ITelephoneBox *kzTelephoneBox();
void kzSetTelephoneBox(ITelephoneBox *box);
// Writes the 44-byte header of a PCM WAV file of `dataBytes` bytes of 8 kHz,
// 16-bit mono samples.
QByteArray kzWavHeader(quint32 dataBytes);
