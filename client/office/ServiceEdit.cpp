/*
 * Implements two edit dialogs, one for a service case and one for an entry of its log, both
 * working on the current row of a dataset owned by the data module. Bindings tie the boxes to the
 * row's fields, and the pickers are given those fields rather than the boxes. OK checks the
 * required input, writes some boxes to the row explicitly, saves through the data module and only
 * then calls acceptSaved; Cancel passes the dataset to discardUnsaved. The value of
 * CurrentSource() decides which kind of party the case dialog names and offers.
 */
#include "client/office/ServiceEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/office/ServiceManagerDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// The height is fixed so that a memo does not grow with the dialog; longer text scrolls inside the
// box.
QPlainTextEdit *memo(QWidget *owner, const char *name, int height)
{
    auto *m = kzNewNamed<QPlainTextEdit>(owner, name);
    m->setFixedHeight(height);
    return m;
}

} // namespace

// ---- the case dialog

TServiceEditForm::TServiceEditForm(TServiceManagerDMForm *dm, QWidget *AOwner) : TOfficeEditForm(AOwner), DM(dm)
{
    // The order below matters: boxes first, then the layout that places them, then the click
    // handlers and the user list, and the bindings and captions last, as these need the finished
    // widgets.
    setObjectName(QStringLiteral("ServiceEditForm"));
    Edit_Service_Name = kzNewNamed<QLineEdit>(this, "Edit_Service_Name");
    // QLineEdit also cuts text set by code to this length, and DoAction writes the box's text
    // back, so the limit must not fall below the longest name the field can hold.
    Edit_Service_Name->setMaxLength(200);
    Edit_User_Name = kzNewNamed<QLineEdit>(this, "Edit_User_Name");
    Edit_User_Name->setReadOnly(true);
    Edit_Service_CustName = kzNewNamed<TKzButtonEdit>(this, "Edit_Service_CustName");
    Edit_Service_Contact = kzNewNamed<TKzButtonEdit>(this, "Edit_Service_Contact");
    Edit_Service_Phone = kzNewNamed<KzPopupMemoEdit>(this, "Edit_Service_Phone");
    Edit_Service_Mobile = kzNewNamed<KzPopupMemoEdit>(this, "Edit_Service_Mobile");
    Edit_Service_EMail = kzNewNamed<KzPopupMemoEdit>(this, "Edit_Service_EMail");
    Edit_Service_QQ = kzNewNamed<KzPopupMemoEdit>(this, "Edit_Service_QQ");
    Edit_Service_MSN = kzNewNamed<KzPopupMemoEdit>(this, "Edit_Service_MSN");
    Edit_Service_Type = kzNewNamed<TKzButtonEdit>(this, "Edit_Service_Type");
    Edit_Service_PRI = kzNewNamed<TKzButtonEdit>(this, "Edit_Service_PRI");
    Edit_Service_State = kzNewNamed<TKzButtonEdit>(this, "Edit_Service_State");
    Edit_Service_FeedbackDate = kzNewNamed<TKzDateEdit>(this, "Edit_Service_FeedbackDate");
    Edit_Service_WiseSolveDate = kzNewNamed<TKzDateEdit>(this, "Edit_Service_WiseSolveDate");
    Edit_Service_Feedback = memo(this, "Edit_Service_Feedback", 80);
    Edit_Service_SolveDate = kzNewNamed<TKzDateEdit>(this, "Edit_Service_SolveDate");
    Edit_Service_SolveUserName = kzNewNamed<QComboBox>(this, "Edit_Service_SolveUserName");
    Edit_Service_Satisfaction = kzNewNamed<TKzButtonEdit>(this, "Edit_Service_Satisfaction");
    Edit_Service_Memo = memo(this, "Edit_Service_Memo", 80);
    // Must come before buttonRow() is placed in the layout and before InitUI sets the captions.
    makeButtons();

    // Kept in a member, unlike the other captions, because InitUI changes its text for channel and
    // supplier cases.
    Label_Service_CustName = captionLabel("ServiceManagerForm_Service_CustName");
    using namespace KzLayouting;
    // Pairs a caption with its box for the grid below. Captions and boxes alternate there, so the
    // boxes stand in columns 1 and 3, which share the spare width, and a memo with a span of 3
    // reaches from column 1 to column 3.
    const auto field = [this](const char *key, Item box) { return Field(captionLabel(key), std::move(box)); };
    // Wide enough for two numbers side by side in a one-line box.
    const int boxWidth = fontMetrics().horizontalAdvance(QStringLiteral("13800000000 13900000000")) + 40;
    // clang-format off
    Column{
        Grid{field("ServiceManagerForm_Service_Name", Edit_Service_Name),
             field("ServiceManagerForm_User_Name", Edit_User_Name), br,
             Field(Label_Service_CustName, Edit_Service_CustName),
             field("ServiceManagerForm_Service_Contact", Edit_Service_Contact), br,
             field("ServiceManagerForm_Service_Phone", Edit_Service_Phone),
             field("ServiceManagerForm_Service_Mobile", Edit_Service_Mobile), br,
             field("ServiceManagerForm_Service_EMail", Edit_Service_EMail),
             field("ServiceManagerForm_Service_QQ", Edit_Service_QQ), br,
             field("ServiceManagerForm_Service_MSN", Edit_Service_MSN),
             field("ServiceManagerForm_Service_Type", Edit_Service_Type), br,
             field("ServiceManagerForm_Service_PRI", Edit_Service_PRI),
             field("ServiceManagerForm_Service_State", Edit_Service_State), br,
             field("ServiceManagerForm_Service_FeedbackDate", Edit_Service_FeedbackDate),
             field("ServiceManagerForm_Service_WiseSolveDate", Edit_Service_WiseSolveDate), br,
             field("ServiceManagerForm_Service_Feedback", span(Edit_Service_Feedback, 3)), br,
             field("ServiceManagerForm_Service_SolveDate", Edit_Service_SolveDate),
             field("ServiceManagerForm_Service_SolveUserName", Edit_Service_SolveUserName), br,
             field("ServiceManagerForm_Service_Satisfaction", Edit_Service_Satisfaction), br,
             field("ServiceManagerForm_Service_Memo", span(Edit_Service_Memo, 3))}
            .columnStretch(1, 1).columnStretch(3, 1)
            .columnMinimumWidth(1, boxWidth).columnMinimumWidth(3, boxWidth),
        buttonRow(),
    }.attachTo(this);
    // clang-format on
    resize(680, 600);

    // The handler takes no argument: it finds the party fields in the current row itself, so it
    // works on whatever row the dataset stands on when the button is clicked.
    connect(Edit_Service_CustName, &TKzButtonEdit::ButtonClick, this,
            [this] { kzRunCommand([this] { Edit_Service_CustNamePropertiesButtonClick(); }); });
    connect(Edit_Service_Contact, &TKzButtonEdit::ButtonClick, this,
            [this] { kzRunCommand([this] { Edit_Service_ContactPropertiesButtonClick(); }); });
    // These boxes differ only in the field they look up, so they share one handler. The names are
    // string literals, so the captured pointers stay valid after the constructor has returned.
    const std::pair<TKzButtonEdit *, const char *> lookups[] = {{Edit_Service_Type, "Service_Type"},
                                                                {Edit_Service_PRI, "Service_PRI"},
                                                                {Edit_Service_State, "Service_State"},
                                                                {Edit_Service_Satisfaction, "Service_Satisfaction"}};
    // The copy name = name is needed because the loop variable is gone by the time of the click.
    // The inner lambda refers to that copy, so it has to run before the outer one returns.
    for (const auto &[box, name] : lookups)
        connect(box, &TKzButtonEdit::ButtonClick, this, [this, name = name] { kzRunCommand([&] { lookup(name); }); });

    // The empty first entry lets the user leave the solver blank or clear it again. The list is
    // filled before bindFields, so the names are already there when the box is bound to the stored
    // one.
    if (DM_ClientForm) {
        Edit_Service_SolveUserName->addItem(QString());
        Edit_Service_SolveUserName->addItems(DM_ClientForm->UserNames());
    }
    bindFields();
    // Called from the constructor, this runs the version of this class even if a derived class
    // overrides it.
    InitUI();
    Edit_Service_Name->setFocus();
}

void TServiceEditForm::bindFields()
{
    // Without a data module the boxes stay unbound and the dialog can still be built. The pickers,
    // lookup and DoAction use DM without a check, so they need a real one.
    if (DM) {
        KzDataSource *source = DM->ServiceDataSource;
        // Pairs each box with its field in the case row. Service_CustID has no box and is
        // therefore missing here; it is handed to the party pickers together with the name.
        const std::pair<QWidget *, const char *> bound[] = {
            {Edit_Service_Name, "Service_Name"},
            {Edit_User_Name, "User_Name"},
            {Edit_Service_CustName, "Service_CustName"},
            {Edit_Service_Contact, "Service_Contact"},
            {Edit_Service_Phone, "Service_Phone"},
            {Edit_Service_Mobile, "Service_Mobile"},
            {Edit_Service_EMail, "Service_EMail"},
            {Edit_Service_QQ, "Service_QQ"},
            {Edit_Service_MSN, "Service_MSN"},
            {Edit_Service_Type, "Service_Type"},
            {Edit_Service_PRI, "Service_PRI"},
            {Edit_Service_State, "Service_State"},
            {Edit_Service_FeedbackDate, "Service_FeedbackDate"},
            {Edit_Service_WiseSolveDate, "Service_WiseSolveDate"},
            {Edit_Service_Feedback, "Service_Feedback"},
            {Edit_Service_SolveDate, "Service_SolveDate"},
            {Edit_Service_SolveUserName, "Service_SolveUserName"},
            {Edit_Service_Satisfaction, "Service_Satisfaction"},
            {Edit_Service_Memo, "Service_Memo"},
        };
        for (const auto &[box, name] : bound)
            new KzFieldBinding(box, source, QString::fromLatin1(name));
    }
}

void TServiceEditForm::InitUI()
{
    TSetForm::InitUI();
    setCaptions("ServiceEditForm_Caption", "ServiceEditForm_OK", "ServiceEditForm_Cancel");
    // The party box names the case's own kind of party, as its picker does.
    if (DM) {
        // 1 stands for a channel and 2 for a supplier, matching the switch in the party picker.
        // For other values the label is left alone here and keeps the customer caption.
        const int source = DM->CurrentSource();
        if (source == 1)
            Label_Service_CustName->setText(kzUiText("ChannelManagerForm_Channel_Name"));
        else if (source == 2)
            Label_Service_CustName->setText(kzUiText("ProvideManagerForm_Provide_Name"));
    }
}

void TServiceEditForm::lookup(const char *fieldName)
{
    // The form is given the dataset's field itself, so nothing is copied back here after it
    // closes. The reference to the rows stays valid because the dataset belongs to the data
    // module, not to this dialog.
    KzDataSet &rows = DM->ServiceDataSet;
    kzRunPreparedDialog<TLookupForm>(this, [&rows, fieldName](TLookupForm &form) {
        form.setLookupFieldName(QString::fromLatin1(fieldName));
        form.setLookupField(rows.FindField(QString::fromLatin1(fieldName)));
    });
}

// The pickers of the case's own kind of party: a stored case keeps its kind
// whatever the window shows now.
void TServiceEditForm::Edit_Service_CustNamePropertiesButtonClick()
{
    // The id and the name are passed together because they describe one party: FillContact later
    // searches by the id, while the user sees the name.
    KzDataSet &rows = DM->ServiceDataSet;
    KzField &id = rows.FieldByName(QStringLiteral("Service_CustID"));
    KzField &name = rows.FieldByName(QStringLiteral("Service_CustName"));
    // Values other than 1 and 2 fall to the customer picker, so a new kind of party needs its own
    // case here, in InitUI and in the contact picker.
    switch (DM->CurrentSource()) {
    case 1: KzPartnersFace::get().SelectChannel(&id, &name); break;
    case 2: KzPartnersFace::get().SelectProvide(&id, &name); break;
    default: KzCustomersFace::get().SelectCustomer(&id, &name); break;
    }
}

void TServiceEditForm::Edit_Service_ContactPropertiesButtonClick()
{
    KzDataSet &rows = DM->ServiceDataSet;
    KzField &id = rows.FieldByName(QStringLiteral("Service_CustID"));
    KzField &name = rows.FieldByName(QStringLiteral("Service_CustName"));
    KzField &contact = rows.FieldByName(QStringLiteral("Service_Contact"));
    const int source = DM->CurrentSource();
    // Unlike the party picker, this tests for 0 first; among the other values 1 goes to the
    // channel contacts and the rest to the supplier contacts.
    if (source == 0) {
        KzCustomersFace::get().SelectContact(&id, &name, nullptr, &contact);
    } else {
        // The partner pickers get the fields in a request and also return a choice, whereas the
        // customer picker returns nothing that is used here.
        KzPartyContactRequest request;
        request.Party_ID = &id;
        request.Party_Name = &name;
        request.Contact_Name = &contact;
        const KzPartyContactChoice choice = source == 1 ? KzPartnersFace::get().SelectChannelContact(request)
                                                        : KzPartnersFace::get().SelectProvideContact(request);
        // A cancelled choice, or one without a name, leaves the contact field as it was instead of
        // blanking it.
        if (choice.Chosen && !choice.Contact_Name.isEmpty())
            contact.setAsString(choice.Contact_Name);
    }
    // Runs after a cancelled picker too, so the details are fetched again for whatever contact the
    // row now holds.
    FillContact();
}

// Copies the phone numbers and addresses of the row's contact into the case. The contact is
// searched for by party id and contact name, so both fields must be set before the call.
void TServiceEditForm::FillContact()
{
    KzDataSet &rows = DM->ServiceDataSet;
    const QString contact = rows.FieldByName(QStringLiteral("Service_Contact")).AsString();
    // With no contact there is nothing to search for, and the details already in the case stay.
    if (contact.isEmpty())
        return;
    // A temporary dataset holds the answer. The two lists run in parallel: the first name goes
    // with the first value, so they must be kept in the same order.
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(QStringLiteral("ServiceManagerDMForm_GetContact"),
                                             {QStringLiteral("Cust_ID"), QStringLiteral("Contact_Name")},
                                             {rows.FieldByName(QStringLiteral("Service_CustID")).AsString(), contact}));
    // An unknown contact, such as a name that is not on file for this party, also leaves the
    // details untouched.
    if (found.IsEmpty())
        return;
    // The target field in the case comes first, the source field of the contact second.
    const std::pair<const char *, const char *> copies[] = {{"Service_Phone", "Contact_PhoneWork"},
                                                            {"Service_Mobile", "Contact_Mobile"},
                                                            {"Service_EMail", "Contact_Mail"},
                                                            {"Service_QQ", "Contact_QQ"},
                                                            {"Service_MSN", "Contact_MSN"}};
    // Empty values are copied as well. If the new contact has no mobile number, Service_Mobile
    // becomes empty and does not keep the number of the previous contact.
    for (const auto &[to, from] : copies)
        rows.FieldByName(QString::fromLatin1(to)).setAsString(found.FieldByName(QString::fromLatin1(from)).AsString());
}

// Checks everything before the first write, so a refused OK has neither changed the row here nor
// saved it.
void TServiceEditForm::DoAction()
{
    // The date has no text to test, so a valid one is turned into a dummy "x" and an invalid one
    // into an empty string; one loop can then check all four entries. Text is trimmed first, so
    // blanks alone count as empty.
    const std::pair<QString, const char *> required[] = {
        {Edit_Service_Name->text().trimmed(), "ServiceEditForm_Service_NameIsEmpty"},
        {Edit_Service_CustName->text().trimmed(), "ServiceEditForm_Service_CustNameIsEmpty"},
        {Edit_Service_FeedbackDate->date().isValid() ? QStringLiteral("x") : QString(),
         "ServiceEditForm_Service_FeedbackDateIsEmpty"},
        {Edit_Service_Feedback->toPlainText().trimmed(), "ServiceEditForm_Service_FeedbackIsEmpty"},
    };
    // The first empty entry decides the message. With the name filled in but both the party and
    // the date missing, the user is told about the party only.
    for (const auto &[value, key] : required)
        if (value.isEmpty())
            throw KzError(kzUiText(key));
    // The name is stored without its outer blanks: "  Printer jam " becomes "Printer jam".
    // Trimming the other entries served only the check, and their fields are not written here.
    DM->ServiceDataSet.FieldByName(QStringLiteral("Service_Name")).setAsString(Edit_Service_Name->text().trimmed());
    // If saving throws, acceptSaved is not reached and the edit is not reported as done.
    DM->SaveService();
    acceptSaved();
}

void TServiceEditForm::CancelAction()
{
    // A dialog built without a data module has no row to discard.
    if (DM)
        discardUnsaved(DM->ServiceDataSet);
}

// ---- the log dialog

TService_LogEditForm::TService_LogEditForm(TServiceManagerDMForm *dm, QWidget *AOwner) : TOfficeEditForm(AOwner), DM(dm)
{
    // Builds its rows with plain Qt layouts instead of the grid of the case dialog, but keeps the
    // same order: widgets, layout, bindings, captions.
    setObjectName(QStringLiteral("Service_LogEditForm"));
    Edit_Service_UserName = kzNewNamed<QLineEdit>(this, "Edit_Service_UserName");
    // The user and the department can be seen but not typed over; the date next to them stays
    // editable.
    Edit_Service_UserName->setReadOnly(true);
    Edit_Service_Department = kzNewNamed<QLineEdit>(this, "Edit_Service_Department");
    Edit_Service_Department->setReadOnly(true);
    Edit_Service_Date = kzNewNamed<TKzDateEdit>(this, "Edit_Service_Date");
    Edit_Service_Describing = kzNewNamed<QPlainTextEdit>(this, "Edit_Service_Describing");
    Edit_Service_Result = kzNewNamed<QPlainTextEdit>(this, "Edit_Service_Result");
    Edit_Service_Estimate = kzNewNamed<QPlainTextEdit>(this, "Edit_Service_Estimate");
    Label_EstimateUser = kzNewNamed<QLabel>(this, "Label_EstimateUser");
    makeButtons();

    auto *form = new QFormLayout;
    // Puts the user, department and date side by side in one form row. The caption of the user is
    // the row's label, so only the other two captions are added here.
    auto *who = new QHBoxLayout;
    who->addWidget(Edit_Service_UserName);
    who->addWidget(captionLabel("ServiceManagerForm_Service_Department"));
    who->addWidget(Edit_Service_Department);
    who->addWidget(captionLabel("ServiceManagerForm_Service_Date"));
    who->addWidget(Edit_Service_Date);
    form->addRow(captionLabel("ServiceManagerForm_Service_UserName"), who);
    form->addRow(captionLabel("ServiceManagerForm_Service_Describing"), Edit_Service_Describing);
    form->addRow(captionLabel("ServiceManagerForm_Service_Result"), Edit_Service_Result);
    form->addRow(captionLabel("ServiceManagerForm_Service_Estimate"), Edit_Service_Estimate);
    form->addRow(captionLabel("ServiceManagerForm_Service_EstimateUser"), Label_EstimateUser);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow());
    resize(620, 480);

    if (DM) {
        KzDataSource *source = DM->LogDataSource;
        new KzFieldBinding(Edit_Service_UserName, source, QStringLiteral("Service_UserName"));
        new KzFieldBinding(Edit_Service_Department, source, QStringLiteral("Service_Department"));
        new KzFieldBinding(Edit_Service_Date, source, QStringLiteral("Service_Date"));
        new KzFieldBinding(Edit_Service_Describing, source, QStringLiteral("Service_Describing"));
        new KzFieldBinding(Edit_Service_Result, source, QStringLiteral("Service_Result"));
        new KzFieldBinding(Edit_Service_Estimate, source, QStringLiteral("Service_Estimate"));
        // The label has no binding. It is read once here and does not follow a change of the field
        // while the dialog is open.
        Label_EstimateUser->setText(DM->LogDataSet.FieldByName(QStringLiteral("Service_EstimateUser")).AsString());
    }
    InitUI();
    // Starts in the one box that DoAction insists on.
    Edit_Service_Describing->setFocus();
}

void TService_LogEditForm::InitUI()
{
    TSetForm::InitUI();
    setCaptions("Service_LogEditForm_Caption", "Service_LogEditForm_OK", "Service_LogEditForm_Cancel");
}

void TService_LogEditForm::DoAction()
{
    // Only the description is required; the result and the estimate may stay empty. The check
    // comes before the writes, so a refusal leaves the fields as they are.
    if (Edit_Service_Describing->toPlainText().trimmed().isEmpty())
        throw KzError(kzUiText("Service_LogEditForm_Service_DescribingIsEmpty"));
    KzDataSet &rows = DM->LogDataSet;
    // Writes the memos straight from their boxes, so the row holds the text on screen when SaveLog
    // runs, whether or not the bindings have passed it on yet. The text keeps its outer blanks,
    // since trimming was only for the check. The date is not written here and reaches the row
    // through its binding.
    rows.FieldByName(QStringLiteral("Service_Describing")).setAsString(Edit_Service_Describing->toPlainText());
    rows.FieldByName(QStringLiteral("Service_Result")).setAsString(Edit_Service_Result->toPlainText());
    rows.FieldByName(QStringLiteral("Service_Estimate")).setAsString(Edit_Service_Estimate->toPlainText());
    DM->SaveLog();
    // Reached only when SaveLog returns without throwing.
    acceptSaved();
}

void TService_LogEditForm::CancelAction()
{
    // Discards in the log dataset only; the case row is not touched from here.
    if (DM)
        discardUnsaved(DM->LogDataSet);
}
