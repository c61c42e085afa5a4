/*
 * Runs the dialog for an outgoing call: the user picks a number, has the box dial it, and can
 * record the call and file it with a note. kzRunToPhone fills the dialog before showing it. A
 * recording passes from StartRecording through StopRecording to AddClick, which share m_recording
 * (the box is still recording) and RecordFile (a recording not yet filed). With automatic
 * recording, showEvent starts this chain and done() completes it; otherwise the buttons drive it.
 */
#include "client/communication/ToPhoneForm.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>

#include "client/communication/CallRecording.h"
#include "client/communication/TelephoneBox.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

TToPhoneForm::TToPhoneForm(QWidget *owner) : TSetForm(owner)
{
    setObjectName(QStringLiteral("ToPhoneForm"));
    setWindowTitle(kzUiText("ToPhoneForm_Caption"));
    m_autoRec = DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->AutoRec;
    KzListView1 = new QListWidget(this);
    KzListView1->setObjectName(QStringLiteral("KzListView1"));
    KzListView1->setMinimumSize(260, 120);
    ed_MSG = new QPlainTextEdit(this);
    ed_MSG->setObjectName(QStringLiteral("ed_MSG"));
    ed_MSG->setFixedHeight(80);
    const auto button = [this](const char *key, const char *name, void (TToPhoneForm::*run)()) {
        return kzCallButton(this, key, name, [this, run] { (this->*run)(); });
    };
    Button_Start = button("IncomingForm_StartRecord", "Button_Start", &TToPhoneForm::StartRecording);
    Button_End = button("IncomingForm_EndRecord", "Button_End", &TToPhoneForm::StopRecording);
    Button_Add = button("IncomingManager_AddActive", "Button_Add", &TToPhoneForm::AddClick);
    Button_To = button("ToPhoneForm_To", "Button_To", &TToPhoneForm::DialClick);
    Button_Reset = button("ToPhoneForm_Reset", "Button_Reset", &TToPhoneForm::HangUpClick);
    Button_Cancel = button("ToPhoneForm_Cancel", "Button_Cancel", &TToPhoneForm::CancelClick);
    // Nothing can be stopped or filed yet: StartRecording enables Button_End, and a successful
    // StopRecording enables Button_Add.
    Button_End->setEnabled(false);
    Button_Add->setEnabled(false);
    const bool canRecord = DM_ClientForm && DM_ClientForm->RecordEnabled;
    // Automatic recording needs no start and stop buttons. Button_Add stays visible even then,
    // because done() and mayDropTheNote() read its visibility as the sign that calls can be
    // recorded.
    Button_Start->setVisible(canRecord && !m_autoRec);
    Button_End->setVisible(canRecord && !m_autoRec);
    Button_Add->setVisible(canRecord);

    using namespace KzLayouting;
    Row{
        Column{new QLabel(kzUiText("ToPhoneForm_Title"), this), KzListView1,
               new QLabel(kzUiText("CustomerForm_Cust_Active_Msg"), this), ed_MSG},
        Column{Button_To, Button_Reset, Button_Start, Button_End, Button_Add, Stretch{}, Button_Cancel},
    }
        .attachTo(this);
    resize(440, 320);
}

TToPhoneForm::~TToPhoneForm()
{
    // A recording never outlives its dialog: the box would stay busy.
    if (m_recording)
        if (ITelephoneBox *box = kzTelephoneBox())
            box->RecordFinish();
}

// One field may hold several numbers on separate lines: "123\r\n\r\n 456 " adds "123" and "456".
// Numbers are appended without a check for duplicates.
void TToPhoneForm::addLines(const QString &value)
{
    for (const QString &line : value.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString number = line.trimmed();
        if (!number.isEmpty())
            KzListView1->addItem(number);
    }
}

// A null, closed or empty contact leaves Cust_ID and the list as they are, and a phone field the
// data set lacks is skipped. The order of the field names is the order in which the numbers appear
// in the list.
void TToPhoneForm::SetDataSource(const QString &ACust_Type, const QString &AContact_Name, const QString &ACust_Name,
                                 const KzDataSet *AContact, TRecordAddActiveEvent AddActiveEvent)
{
    Cust_Type = ACust_Type;
    Contact_Name = AContact_Name;
    Cust_Name = ACust_Name;
    if (AContact && AContact->Active() && !AContact->IsEmpty()) {
        Cust_ID = kzFieldText(*AContact, QStringLiteral("Cust_ID"));
        for (const char *name : {"Contact_PhoneWork", "Contact_Fax", "Contact_Mobile", "Contact_PhoneHome"})
            if (const KzField *field = AContact->FindField(QString::fromLatin1(name)))
                addLines(field->AsString());
    }
    RecordAddActiveEvent = std::move(AddActiveEvent);
}

// Adds to the numbers already listed, but replaces the callback, so a caller using both setters
// must pass the same one again.
void TToPhoneForm::SetPhone(const QString &DataField, TRecordAddActiveEvent AddActiveEvent)
{
    addLines(DataField);
    RecordAddActiveEvent = std::move(AddActiveEvent);
}

void TToPhoneForm::showEvent(QShowEvent *event)
{
    TSetForm::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimised window
    // is restored. Together with m_started this keeps automatic recording to one start per dialog.
    if (!m_started && !event->spontaneous()) {
        m_started = true;
        if (m_autoRec && DM_ClientForm->RecordEnabled)
            kzRunCommand([this] { StartRecording(); });
    }
}

bool TToPhoneForm::boxOrSaySo()
{
    if (kzTelephoneBoxOpen())
        return true;
    KzClientMessages::showInformation(kzUiText("MainForm_CPE_CNT"));
    return false;
}

void TToPhoneForm::DialClick()
{
    QListWidgetItem *item = KzListView1->currentItem();
    // The box is tested first, so without an open box the user gets the message even when no
    // number is selected; a missing selection alone is passed over silently.
    if (!boxOrSaySo() || !item)
        return;
    // Kept for AddClick, which stores it as the number of the call; dialling again before filing
    // replaces it.
    Phone = item->text();
    kzTelephoneBox()->Dial(DM_ClientForm->CPE_ID, Phone);
}

void TToPhoneForm::HangUpClick()
{
    if (boxOrSaySo())
        HangUp();
}

// Stays silent without an open box, because done() also calls it when the dialog closes;
// HangUpClick is the variant that tells the user.
void TToPhoneForm::HangUp()
{
    if (kzTelephoneBoxOpen())
        kzTelephoneBox()->OnHand(DM_ClientForm->CPE_ID);
}

bool TToPhoneForm::mayDropTheNote()
{
    // The note goes with a filed call only; typed and never filed, it is
    // lost with the dialog unless the user keeps the dialog open.
    if (m_noteFiled || ed_MSG->toPlainText().trimmed().isEmpty())
        return true;
    // The same test decides in done() whether AddClick runs. Keep the two alike, or a note could
    // be dropped without the question being asked.
    if (m_autoRec && Button_Add->isVisible() && !RecordFile.isEmpty())
        return true; // filed as the dialog closes
    return KzClientMessages::ask(kzUiText("ToPhoneForm_NoteNotFiled"), windowTitle()) == KzClientMessages::Yes;
}

void TToPhoneForm::StartRecording()
{
    if (!kzTelephoneBoxOpen() || m_recording)
        return;
    const QString file = KzCallRecording::start(*kzTelephoneBox());
    if (file.isEmpty())
        return;
    // State and buttons change only once a file name has come back, so after a failed start
    // Button_Start can be used again. After a successful one it stays disabled for the rest of the
    // dialog.
    RecordFile = file;
    m_recording = true;
    Button_End->setEnabled(true);
    Button_Start->setEnabled(false);
}

void TToPhoneForm::StopRecording()
{
    if (!m_recording || !kzTelephoneBox())
        return;
    // On 0 the recording still counts as running: Button_End stays enabled, and the destructor
    // calls RecordFinish again.
    if (kzTelephoneBox()->RecordFinish() != 0) {
        m_recording = false;
        Button_End->setEnabled(false);
        Button_Add->setEnabled(true);
    }
}

// Saves the recording and a call entry that refers to it, then hands the note to the callback. An
// empty RecordFile means that nothing was recorded or that it is already filed.
void TToPhoneForm::AddClick()
{
    if (RecordFile.isEmpty())
        return;
    // Does nothing if the recording was already stopped; on an automatic one, still running when
    // done() gets here, it ends the recording before the file is used.
    StopRecording();
    const KzCallRecording recording = KzCallRecording::ready(RecordFile);
    KzDataSet record, call;
    KzCallRecording::openRecords(record);
    KzWhereParams noCall;
    // A newly made ID belongs to no stored call, so the query serves to supply the columns of an
    // empty data set, to which the new call is appended.
    noCall.add(QStringLiteral("Shorthand_ID"), NewGUIDText());
    call.setData(DM_DataAccessForm->GetData(QStringLiteral("Incoming_GetShorthandList"), noCall.Params,
                                            noCall.ParamValues, QStringLiteral("&Right_Module_ID,&User_ID"),
                                            {kzQuotedLiteral(NewGUIDText()), kzQuotedLiteral(NewGUIDText())}));
    // Both IDs are made before anything is saved, so the recording and the call can refer to each
    // other.
    const QString recordId = NewGUIDText();
    const QString callId = NewGUIDText();
    recording.append(record, recordId, callId);
    const QString title = kzUiText("IncomingForm_ActiveTitleToPhone");
    call.Append();
    call.FieldByName(QStringLiteral("Shorthand_ID")).setValue(callId);
    call.FieldByName(QStringLiteral("Shorthand_Record_ID")).setValue(recordId);
    call.FieldByName(QStringLiteral("Shorthand_Phone")).setValue(Phone);
    call.FieldByName(QStringLiteral("Shorthand_Content")).setValue(title);
    call.FieldByName(QStringLiteral("Shorthand_Contact")).setValue(Contact_Name);
    call.FieldByName(QStringLiteral("User_ID")).setValue(DM_ClientForm->User_ID());
    call.FieldByName(QStringLiteral("User_Name")).setValue(DM_ClientForm->User_Name());
    call.FieldByName(QStringLiteral("Shorthand_Date")).setValue(DM_ClientForm->GetDateTime());
    call.FieldByName(QStringLiteral("Shorthand_Type")).setValue(Cust_Type);
    call.FieldByName(QStringLiteral("Shorthand_IsNew")).setValue(false);
    call.FieldByName(QStringLiteral("Shorthand_CustName")).setValue(Cust_Name);
    call.Post();
    // Tables, key fields and data sets correspond by position: Shorthand_Record goes with
    // Shorthand_Record_ID and record, Shorthand with Shorthand_ID and call.
    DM_DataAccessForm->UpdateData(QStringLiteral("Shorthand_Record,Shorthand"),
                                  QStringLiteral("Shorthand_Record_ID,Shorthand_ID"), {&record, &call}, QString());
    // Logged once: a second click has nothing left to save.
    RecordFile.clear();
    Button_Add->setEnabled(false);
    // Without a callback the note goes nowhere, so m_noteFiled stays false and closing the dialog
    // still asks about a typed note.
    if (RecordAddActiveEvent) {
        RecordAddActiveEvent(title, ed_MSG->toPlainText(), recordId);
        m_noteFiled = true;
        if (!m_autoRec)
            KzClientMessages::showInformation(kzUiText("ToPhoneForm_AddComplete"));
    }
}

void TToPhoneForm::CancelClick()
{
    close();
}

// Returning before the base call keeps the dialog open when the user wants to keep the note.
// m_closing is set before hanging up and filing, so a repeated call while the dialog closes does
// neither a second time.
void TToPhoneForm::done(int result)
{
    if (!m_closing) {
        if (!mayDropTheNote())
            return;
        m_closing = true;
        HangUp();
        // An automatically recorded call is saved and logged as it closes.
        if (m_autoRec && Button_Add->isVisible() && !RecordFile.isEmpty()) {
            Button_Add->setEnabled(true);
            kzRunCommand([this] { AddClick(); });
        }
    }
    // Must come last: QDialog hides the dialog here, after which Button_Add->isVisible() would be
    // false and the automatic recording would not be filed.
    TSetForm::done(result);
}

// Lists the contact's own numbers first, then those of the request. exec() returns once the dialog
// is closed, so the request has to stay valid until then.
void kzRunToPhone(const IKzMessagingServices::PhoneRequest &Request)
{
    TToPhoneForm form;
    form.AfterConstruction();
    form.SetDataSource(Request.Cust_Type, Request.Contact_Name, Request.Cust_Name, Request.ContactDataSet,
                       Request.AddActive);
    for (const QString &field : Request.Numbers)
        form.SetPhone(field, Request.AddActive);
    form.exec();
}
