/*
 * Handles an incoming call from the telephone box to the saved call log. TCallCenterForm opens the
 * box, publishes it with its handle for the rest of the client, and turns each reported number
 * into a TIncomingForm. That pop-up looks up the caller, offers the hook and recording buttons,
 * and writes the log row, with the recording if there is one. SetPhone has to follow construction,
 * because the caller's data and automatic recording start there. The pop-ups share one box and one
 * recording slot, so every way of ending a pop-up goes through finishCall, which frees both.
 */
#include "client/communication/IncomingForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "client/communication/CallRecording.h"
#include "client/communication/IncomingManagerDM.h"
#include "client/communication/TelephoneBox.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// The pop-up that is recording now: the box records one call at a time.
QPointer<TIncomingForm> &recordingForm()
{
    // A QPointer turns null by itself when the pop-up is destroyed, so the slot can't keep a
    // dangling form. It is returned by reference because StartRecording, StopRecording and
    // finishCall assign to it.
    static QPointer<TIncomingForm> form;
    return form;
}

} // namespace

// Builds the controls only; the caller's data arrives with SetPhone.
TIncomingForm::TIncomingForm(QWidget *owner) : TSetForm(owner)
{
    setObjectName(QStringLiteral("IncomingForm"));
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Incoming creates the pop-up without an owner, so closing it is what frees it. Pointers to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose, true);
    m_dm = kzDataModule<TIncomingManagerDMForm>();
    // Read once per pop-up: a later change of the option affects only pop-ups opened afterwards.
    // The same flag hides the recording buttons and changes what OK does.
    m_autoRec = DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->AutoRec;

    Edit_Phone = new QLineEdit(this);
    Edit_Phone->setReadOnly(true);
    Edit_Date = new QDateTimeEdit(this);
    Edit_Date->setReadOnly(true);
    Edit_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    Edit_Date->setButtonSymbols(QAbstractSpinBox::NoButtons);
    Edit_Cust_Name = new QLineEdit(this);
    Edit_Cust_Name->setMaxLength(200);
    Edit_Contact_Name = new QLineEdit(this);
    Edit_Contact_Name->setMaxLength(100);
    Edit_Active_Title = new QLineEdit(this);
    Edit_Active_Title->setMaxLength(200);
    Edit_Msg = new QPlainTextEdit(this);
    Edit_Msg->setFixedHeight(70);
    Edit_Type = new QComboBox(this);
    Edit_LastMsg = new QPlainTextEdit(this);
    Edit_LastMsg->setReadOnly(true);
    Edit_LastMsg->setFixedHeight(60);
    for (auto *e : {Edit_Phone, Edit_Cust_Name, Edit_Contact_Name, Edit_Active_Title})
        e->setMinimumWidth(220);

    // The lambda keeps the member pointer by value, since the button calls it long after the
    // constructor has returned.
    const auto button = [this](const char *key, const char *name, void (TIncomingForm::*run)()) {
        return kzCallButton(this, key, name, [this, run] { (this->*run)(); });
    };
    Button_Offhand = button("IncomingForm_Offhand", "Button_Offhand", &TIncomingForm::OffhandClick);
    Button_Onhand = button("IncomingForm_Onhand", "Button_Onhand", &TIncomingForm::OnhandClick);
    Button_StartRecord = button("IncomingForm_StartRecord", "Button_StartRecord", &TIncomingForm::StartRecording);
    Button_EndRecord = button("IncomingForm_EndRecord", "Button_EndRecord", &TIncomingForm::StopRecording);
    Button_ToCustomer = button("IncomingForm_ToCustomer", "Button_ToCustomer", &TIncomingForm::ToCustomerClick);
    Button_AddCustomer = button("IncomingForm_AddCustomer", "Button_AddCustomer", &TIncomingForm::AddCustomerClick);
    Button_OK = button("IncomingForm_OK", "Button_OK", &TIncomingForm::OKClick);
    Button_Cancel = button("IncomingForm_Cancel", "Button_Cancel", &TIncomingForm::CancelClick);
    // Hanging up becomes possible only after OffhandClick, and ending a recording only after
    // StartRecording has succeeded.
    Button_Onhand->setEnabled(false);
    Button_EndRecord->setEnabled(false);
    // With automatic recording the buttons stay hidden: SetPhone starts the recording, and saving
    // or closing ends it.
    const bool canRecord = DM_ClientForm && DM_ClientForm->RecordEnabled;
    Button_StartRecord->setVisible(canRecord && !m_autoRec);
    Button_EndRecord->setVisible(canRecord && !m_autoRec);

    // A form layout keeps the captions at the top of the taller boxes.
    auto *form = new QFormLayout;
    // The order here is the order of the rows on the form.
    const std::pair<const char *, QWidget *> rows[] = {
        {"IncomingForm_Phone", Edit_Phone},
        {"IncomingForm_Date", Edit_Date},
        {"IncomingForm_Type", Edit_Type},
        {"IncomingForm_CustName", Edit_Cust_Name},
        {"ContactForm_Contact_Name", Edit_Contact_Name},
        {"IncomingForm_LastMsg", Edit_LastMsg},
        {"CustomerForm_Cust_Active_Name", Edit_Active_Title},
        {"CustomerForm_Cust_Active_Msg", Edit_Msg},
    };
    for (const auto &[key, box] : rows)
        form->addRow(kzUiText(key), box);
    using namespace KzLayouting;
    Column{
        form,
        Grid{Button_Offhand, Button_Onhand, Button_StartRecord, Button_EndRecord, br, span(Button_ToCustomer, 2),
             span(Button_AddCustomer, 2)},
        Row{Stretch{}, Button_OK, Button_Cancel},
    }
        .attachTo(this);

    setWindowTitle(kzUiText("IncomingForm_Caption"));
    // The kinds must be in the box before SetPhone selects one by index.
    Edit_Type->addItems(TIncomingManagerDMForm::KindTexts());
    Edit_Active_Title->setText(kzUiText("IncomingForm_ActiveTitle"));
}

TIncomingForm::~TIncomingForm()
{
    finishCall();
}

// Fills the pop-up for one call. ShowCaller runs first because the type, the names and IsNew below
// are taken from the members it sets. DM_ClientForm must exist, as it supplies the call time.
void TIncomingForm::SetPhone(const QString &APhone)
{
    Phone = APhone;
    ShowCaller(APhone);
    // Keeps the index within 0 to 2: a stored type of 5 selects entry 2, and -1 selects entry 0.
    Edit_Type->setCurrentIndex(qBound(0, Cust_Type, 2));
    Edit_Date->setDateTime(DM_ClientForm->GetDateTime());
    Edit_Cust_Name->setText(ACust_Name);
    Edit_Contact_Name->setText(AContact_Name);
    Edit_Phone->setText(Phone);
    // Decided by the lookup alone and later written to the log, so editing the customer name does
    // not change it.
    IsNew = ACust_ID.isEmpty();
    if (IsNew)
        setWindowTitle(kzUiText("IncomingForm_Caption") + QStringLiteral("(") + kzUiText("IncomingForm_NewCustomer")
                       + QStringLiteral(")"));
    if (m_autoRec && DM_ClientForm->RecordEnabled)
        kzRunCommand([this] { StartRecording(); });
}

void TIncomingForm::ShowCaller(const QString &phone)
{
    const TIncomingManagerDMForm::Caller caller = TIncomingManagerDMForm::FindCaller(phone);
    ACust_ID = caller.Cust_ID;
    ACust_Name = caller.Cust_Name;
    AContact_Name = caller.Contact_Name;
    // An unknown caller gets type 0, whatever the lookup left in that field.
    Cust_Type = caller.Cust_ID.isEmpty() ? 0 : caller.Cust_Type;
    Edit_LastMsg->setPlainText(ACust_ID.isEmpty() ? QString() : TIncomingManagerDMForm::LastActiveMsg(ACust_ID));
}

// The button is disabled before the box is called, so a second click can't lift the line again.
// OnhandClick does not enable it again.
void TIncomingForm::OffhandClick()
{
    Button_Offhand->setEnabled(false);
    if (kzTelephoneBoxOpen())
        kzTelephoneBox()->OffHand(DM_ClientForm->CPE_ID);
    Button_Onhand->setEnabled(true);
}

void TIncomingForm::OnhandClick()
{
    Button_Onhand->setEnabled(false);
    if (kzTelephoneBoxOpen())
        kzTelephoneBox()->OnHand(DM_ClientForm->CPE_ID);
}

void TIncomingForm::StartRecording()
{
    // The box records one call at a time: a second pop-up may not start one
    // while another records.
    if (recordingForm() && recordingForm() != this)
        throw KzError(kzUiText("IncomingForm_RecordRunning"));
    // A repeated start by the recording pop-up itself is ignored and keeps the running file.
    if (recordingForm() == this)
        return;
    // A closed box gives an empty file name too, so it ends in the same error as a failed start.
    const QString file = kzTelephoneBoxOpen() ? KzCallRecording::start(*kzTelephoneBox()) : QString();
    if (file.isEmpty())
        throw KzError(kzUiText("IncomingForm_StartRecordError"));
    // The state changes only after the start has succeeded; after an error the buttons and the
    // slot are as before.
    RecordFile = file;
    recordingForm() = this;
    Button_StartRecord->setEnabled(false);
    Button_EndRecord->setEnabled(true);
}

void TIncomingForm::StopRecording()
{
    // Harmless when this pop-up isn't recording, which lets SaveCallLog call it every time.
    if (recordingForm() != this)
        return;
    ITelephoneBox *box = kzTelephoneBox();
    // A result of 0 leaves the slot and the buttons alone, so the stop can be tried again.
    // RecordFile is kept after a successful stop, as SaveCallLog uses it to tell that there is a
    // recording.
    if (box && box->RecordFinish() != 0) {
        recordingForm() = nullptr;
        Button_StartRecord->setEnabled(true);
        Button_EndRecord->setEnabled(false);
    }
}

void TIncomingForm::ToCustomerClick()
{
    if (!ACust_ID.isEmpty())
        KzCustomersFace::get().ShowCustomerByCust_ID(kzQuotedLiteral(ACust_ID));
}

// Writes one log row, plus a recording row when RecordFile is set, and leaves that row's key in
// Shorthand_Record_ID for AddCustomerClick.
void TIncomingForm::SaveCallLog()
{
    // The recording has to end before its file is readied below.
    StopRecording();
    TIncomingManagerDMForm *dm = m_dm ? m_dm.data() : kzDataModule<TIncomingManagerDMForm>();
    if (!dm)
        return;
    // The recording is readied first: when it cannot be kept, nothing is
    // written and the temporary file stays for another try.
    const KzCallRecording recording = RecordFile.isEmpty() ? KzCallRecording() : KzCallRecording::ready(RecordFile);
    KzDataSet &log = dm->ClientDataSet1;
    // Made here and not by the database, because the recording row needs the same id to refer to
    // its call.
    const QString callId = NewGUIDText();
    log.Append();
    log.FieldByName(QStringLiteral("Shorthand_ID")).setValue(callId);
    log.FieldByName(QStringLiteral("User_ID")).setValue(DM_ClientForm->User_ID());
    log.FieldByName(QStringLiteral("User_Name")).setValue(DM_ClientForm->User_Name());
    log.FieldByName(QStringLiteral("Shorthand_Date")).setValue(Edit_Date->dateTime());
    log.FieldByName(QStringLiteral("Shorthand_CustName")).setValue(Edit_Cust_Name->text().trimmed());
    log.FieldByName(QStringLiteral("Shorthand_Contact")).setValue(Edit_Contact_Name->text().trimmed());
    log.FieldByName(QStringLiteral("Shorthand_Phone")).setValue(Edit_Phone->text());
    log.FieldByName(QStringLiteral("Shorthand_IsNew")).setValue(IsNew);
    log.FieldByName(QStringLiteral("Shorthand_Content")).setValue(Edit_Msg->toPlainText());
    log.FieldByName(QStringLiteral("Shorthand_Title")).setValue(Edit_Active_Title->text());
    log.FieldByName(QStringLiteral("Shorthand_Type")).setValue(Edit_Type->currentText());
    if (RecordFile.isEmpty()) {
        log.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("Shorthand"), QStringLiteral("Shorthand_ID"), {&log}, QString());
        return;
    }
    KzCallRecording::openRecords(RecordDataSet);
    Shorthand_Record_ID = NewGUIDText();
    recording.append(RecordDataSet, Shorthand_Record_ID, callId);
    log.FieldByName(QStringLiteral("Shorthand_Record_ID")).setValue(Shorthand_Record_ID);
    log.Post();
    // The three lists run in parallel: Shorthand goes with Shorthand_ID and log, Shorthand_Record
    // with Shorthand_Record_ID and RecordDataSet. Changing the order of one means changing all
    // three.
    DM_DataAccessForm->UpdateData(QStringLiteral("Shorthand,Shorthand_Record"),
                                  QStringLiteral("Shorthand_ID,Shorthand_Record_ID"), {&log, &RecordDataSet},
                                  QString());
}

void TIncomingForm::AddCustomerClick()
{
    // A new party of a kind the user may not create is refused before the
    // call is logged, so the pop-up stays as it was.
    TIncomingManagerDMForm::CheckInsertParty(Edit_Type->currentIndex(), Edit_Cust_Name->text());
    // Must come before AddCustomerInfo, which is handed the Shorthand_Record_ID set here.
    SaveCallLog();
    // The kind chosen in the type box: the user may have corrected it.
    TIncomingManagerDMForm::AddCustomerInfo(
        Edit_Date->dateTime(), Edit_Cust_Name->text(), QString(), Edit_Active_Title->text(), Edit_Msg->toPlainText(),
        Edit_Contact_Name->text(), Edit_Phone->text(), Shorthand_Record_ID, Edit_Type->currentIndex());
    close();
}

void TIncomingForm::OKClick()
{
    // With automatic recording, OK also passes the caller on as a customer; otherwise it only logs
    // the call.
    if (m_autoRec) {
        AddCustomerClick();
        return;
    }
    SaveCallLog();
    close();
}

void TIncomingForm::CancelClick()
{
    close();
}

// Reached from closeEvent, done and the destructor, often more than once for one pop-up. The flag
// is set before the box is called, so later or nested calls return at once.
void TIncomingForm::finishCall()
{
    if (m_finished)
        return;
    m_finished = true;
    // A recording of this pop-up never outlives it: the box would stay busy.
    if (recordingForm() == this) {
        // The result is not checked, unlike in StopRecording: the pop-up is going away, so the
        // slot is released in either case.
        if (ITelephoneBox *box = kzTelephoneBox())
            box->RecordFinish();
        recordingForm() = nullptr;
    }
    if (Button_Onhand && kzTelephoneBoxOpen())
        kzTelephoneBox()->OnHand(DM_ClientForm->CPE_ID);
}

void TIncomingForm::closeEvent(QCloseEvent *event)
{
    finishCall();
    TSetForm::closeEvent(event);
}

// accept() and reject() end a dialog here without needing a close event, so the call is finished
// on this path too.
void TIncomingForm::done(int result)
{
    finishCall();
    TSetForm::done(result);
}

// ---------------------------------------------------------------- call centre

TCallCenterForm::TCallCenterForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("CallCenterForm"));
    // A handle already set means a box is open, and this object then stays without one.
    if (!DM_ClientForm || DM_ClientForm->CPE_ID != kzNoTelephoneBox)
        return;
    QString setting;
    if (DM_DataAccessForm)
        DM_DataAccessForm->userConfigValue(QStringLiteral("TelephoneBox"), &setting);
    m_box = kzCreateTelephoneBox(setting);
    const qint16 count = m_box ? m_box->OpenCPE(QString()) : qint16(0);
    // Zero or a negative count means there is no line to use; the box is dropped before the
    // message, so nothing is published.
    if (count <= 0) {
        m_box.reset();
        KzClientMessages::showInformation(kzUiText("MainForm_CPE_CNT"));
        return;
    }
    DM_ClientForm->CPE_ID = m_box->GetPhoneHandle(count);
    DM_ClientForm->RecordEnabled = m_box->RecordInitialize() != 0;
    kzSetTelephoneBox(m_box.get());
    // Using this as the context ends the connection with the window and runs the handler in the
    // window's thread. Calls without a number open no pop-up.
    QObject::connect(m_box.get(), &ITelephoneBox::OnPhoneIncoming, this,
                     [this](QObject *, qint16, const QString &number) {
                         if (!number.isEmpty())
                             kzRunCommand([this, number] { Incoming(number); });
                     });
}

// Only the object that opened a box closes it and resets the shared handle. The exception is
// swallowed because one leaving a destructor would end the program.
TCallCenterForm::~TCallCenterForm()
{
    if (m_box && DM_ClientForm && DM_ClientForm->CPE_ID != kzNoTelephoneBox) {
        try {
            m_box->CloseCPE(DM_ClientForm->CPE_ID);
        } catch (...) {
            // Closing a box that is gone already changes nothing.
        }
        DM_ClientForm->CPE_ID = kzNoTelephoneBox;
        DM_ClientForm->RecordEnabled = false;
    }
    // Withdraws the published pointer while m_box still lives, and leaves another object's box in
    // place.
    if (kzTelephoneBox() == m_box.get())
        kzSetTelephoneBox(nullptr);
}

TIncomingForm *TCallCenterForm::Incoming(const QString &APhone)
{
    auto *form = new TIncomingForm(nullptr);
    form->AfterConstruction();
    form->SetPhone(APhone);
    form->show();
    // The size has to be final, and the window shown so that its frame counts, before the position
    // is worked out.
    form->adjustSize();
    const QRect screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 800);
    // Places the pop-up at the lower right, 30 pixels above the bottom: on 1280 by 800 a frame of
    // 400 by 500 goes to 880, 270.
    form->move(screen.width() - form->frameGeometry().width(), screen.height() - form->frameGeometry().height() - 30);
    return form;
}
