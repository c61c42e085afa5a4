#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class ITelephoneBox;
class KzDataSet;
class QPushButton;
class QWidget;

// What the two call windows (the pop-up of an incoming call and the dialog
// that calls a contact) share: their buttons, and the recording of a call
// from its start to its row beside the call-log row.

// The program's telephone box is open: made, with its line handed out.
bool kzTelephoneBoxOpen();

// A button of a call window: captioned by its UI text, named for scripted
// runs and tests, never the dialog's default, running `run` as a command
// (a failure is shown, the window stays).
QPushButton *kzCallButton(QWidget *owner, const char *captionKey, const char *name, std::function<void()> run);

// A call's recording readied to be logged with the call: stored in the
// database or copied to the recordings folder, as the system option says.
class KzCallRecording
{
public:
    // Starts recording into a new temporary file; its name, empty when the
    // recording did not start (no temporary folder, or the box refused).
    static QString start(ITelephoneBox &box);
    // The finished file readied for the log; raises
    // "IncomingForm_RecordCopyFailed" when it cannot be kept (nothing is
    // written then, and the file stays for another try).
    static KzCallRecording ready(const QString &file);
    // The recording rows' set, open and empty, for append.
    static void openRecords(KzDataSet &records);
    // The recording's row for the call `callId`, appended and posted.
    void append(KzDataSet &records, const QString &recordId, const QString &callId) const;

private:
    bool m_inDatabase = false;
    QByteArray m_body; // in the database: the file's bytes
    QString m_copy;    // otherwise: where its copy lies
};
