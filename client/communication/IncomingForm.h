#pragma once

#include <QDateTime>
#include <QPointer>
#include <QString>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ITelephoneBox;
class TIncomingManagerDMForm;

// The pop-up of one incoming call: the number, the party and contact whose
// number it is, the latest activity with them; picking up, hanging up,
// recording, a note, saving the call to the log and turning it into an
// activity (creating the party and contact when new). Stays on top, does not
// block; one per call.
class TIncomingForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TIncomingForm(QWidget *owner = nullptr);
    ~TIncomingForm() override;

    // Keeps the number and looks the caller up.
    void SetPhone(const QString &APhone);

    QString Phone;
    QString ACust_ID;
    QString ACust_Name;
    QString AContact_Name;
    int Cust_Type = 0;
    bool IsNew = true;
    QString RecordFile;
    QString Shorthand_Record_ID;

    // The buttons' actions.
    void OffhandClick();
    void OnhandClick();
    void StartRecording();
    void StopRecording();
    void ToCustomerClick();
    void AddCustomerClick();
    void OKClick();
    void CancelClick();
    // Stores the call-log row (and its recording); raises the message when
    // the recording cannot be kept, and then writes nothing.
    void SaveCallLog();

    QLineEdit *Edit_Phone = nullptr;
    QDateTimeEdit *Edit_Date = nullptr;
    QLineEdit *Edit_Cust_Name = nullptr;
    QLineEdit *Edit_Contact_Name = nullptr;
    QLineEdit *Edit_Active_Title = nullptr;
    QPlainTextEdit *Edit_Msg = nullptr;
    QComboBox *Edit_Type = nullptr;
    QPlainTextEdit *Edit_LastMsg = nullptr;
    QPushButton *Button_Offhand = nullptr;
    QPushButton *Button_Onhand = nullptr;
    QPushButton *Button_StartRecord = nullptr;
    QPushButton *Button_EndRecord = nullptr;
    QPushButton *Button_ToCustomer = nullptr;
    QPushButton *Button_AddCustomer = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

    KzDataSet RecordDataSet;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void ShowCaller(const QString &phone);
    // Hangs up (and, with automatic recording, stops it) once, whatever
    // road closes the pop-up.
    void finishCall();
    bool m_finished = false;
    bool m_autoRec = false;
    QPointer<TIncomingManagerDMForm> m_dm;
};

// Owns the telephone box for the life of the program: opens it when made
// (the workstation's TelephoneBox setting names it) and turns each incoming
// call into a pop-up at the bottom right. Never shown.
class TCallCenterForm : public QWidget
{
    Q_OBJECT
public:
    explicit TCallCenterForm(QWidget *owner = nullptr);
    ~TCallCenterForm() override;

    // A pop-up for the number, shown without blocking.
    TIncomingForm *Incoming(const QString &APhone);
    ITelephoneBox *box() const { return m_box.get(); }

private:
    std::unique_ptr<ITelephoneBox> m_box;
};
