#pragma once

#include <QString>
#include <QStringList>

#include "client/faces/KzMessagingServices.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Calling a contact through the telephone box: the contact's numbers, dial,
// hang up, record; a recorded call is logged with its recording and handed
// back to the caller's module as an activity. A call never recorded leaves
// nothing behind.
class TToPhoneForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TToPhoneForm(QWidget *owner = nullptr);
    ~TToPhoneForm() override;

    using TRecordAddActiveEvent = IKzMessagingServices::AddActiveEvent;

    // The party kind text, contact and party names; the numbers of the
    // contact row (work, fax, mobile, home; one a line in each).
    void SetDataSource(const QString &ACust_Type, const QString &AContact_Name, const QString &ACust_Name,
                       const KzDataSet *AContact, TRecordAddActiveEvent AddActiveEvent);
    // Adds the numbers of a field's text (one a line); the list is kept.
    void SetPhone(const QString &DataField, TRecordAddActiveEvent AddActiveEvent);

    QString Cust_ID;
    QString Cust_Name;
    QString Contact_Name;
    QString Cust_Type;
    QString Phone;
    QString RecordFile;
    TRecordAddActiveEvent RecordAddActiveEvent;

    void DialClick();
    // The 挂断电话 button: says so when no box is open.
    void HangUpClick();
    void HangUp();
    void StartRecording();
    void StopRecording();
    // Logs the recorded call and calls the event; nothing without a recording.
    void AddClick();
    void CancelClick();

    QListWidget *KzListView1 = nullptr;
    QPlainTextEdit *ed_MSG = nullptr;
    QPushButton *Button_Start = nullptr;
    QPushButton *Button_End = nullptr;
    QPushButton *Button_Add = nullptr;
    QPushButton *Button_To = nullptr;
    QPushButton *Button_Reset = nullptr;
    QPushButton *Button_Cancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void addLines(const QString &text);
    bool m_autoRec = false;
    bool m_started = false;
    bool m_recording = false;
    bool m_closing = false;
    // The note went to the caller with a filed call.
    bool m_noteFiled = false;
    // Without a box open, tells the user so (the call centre's message).
    bool boxOrSaySo();
    // Closing with a note never filed asks first; false keeps the dialog.
    bool mayDropTheNote();
};

// The dialog shown modally for a request of another module.
void kzRunToPhone(const IKzMessagingServices::PhoneRequest &Request);
