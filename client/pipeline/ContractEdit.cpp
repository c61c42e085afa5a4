/*
 * Runs the two modal dialogs over rows the caller owns: one for a contract, one for a
 * countersignature, plus the object that opens them. An opening call builds the form, sets its
 * kind and mode, attaches the dataset to DataSource1, runs the form and detaches the dataset
 * again. On show, a new contract gets its defaults, then rights lock or hide pages, and a reviewed
 * contract is locked as a whole. The picker buttons put the row into edit state and hand its
 * fields to the picker. OK passes the row on to be saved, and cancel discards its changes.
 */
#include "client/pipeline/ContractEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/pipeline/ContractSaving.h"
#include "client/pipeline/ProjectDialog.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDropDownComboBox.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/Select_User.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// Builds the key of a dialog text, so editKey("Memo") asks for ContractEditForm_Memo.
QString editKey(const QString &part)
{
    return QStringLiteral("ContractEditForm_") + part;
}

// The right classes of the four tabs of a customer's contract, in tab order.
const char *const kTabRights[] = {"rcContractBase", "rcContractDetail", "rcContractDescribing", "rcContractMemo"};

// The customer case leaves the switch and shares the last return, so a value outside the three
// kinds also counts as a customer.
KzSchedulerServices::PartyKind partyKindOf(TContractType type)
{
    switch (type) {
    case crtProvide: return KzSchedulerServices::PartyKind::Provide;
    case crtChannel: return KzSchedulerServices::PartyKind::Channel;
    case crtCustomer: break;
    }
    return KzSchedulerServices::PartyKind::Customer;
}

// Without the client module the answer is no, so a customer's contract would then show none of its
// four tabs.
bool hasRight(const char *rightClass, TUserRightOper oper)
{
    return DM_ClientForm && DM_ClientForm->HasRight(QString::fromLatin1(rightClass), rtEdit, oper);
}

} // namespace

// ---------------------------------------------------------------- the contract dialog

TContractEditForm::TContractEditForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("ContractEditForm"));
    setButtonKeys(QStringLiteral("ContractEditForm_OK"), QStringLiteral("ContractEditForm_Cancel"));
    // The order of these four calls fixes the tab indexes 0 to 3. InitUI sets the captions and
    // ApplyRight the rights by that index, so a swap here would put both on the wrong tab.
    Tab_Main = addPage(QStringLiteral("Tab_Main"));
    Tab_Custom = addPage(QStringLiteral("Tab_Custom"));
    Tab_Describing = addPage(QStringLiteral("Tab_Describing"));
    Tab_Memo = addPage(QStringLiteral("Tab_Memo"));

    Edit_Contract_Name = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Contract_Name"));
    Edit_Contract_SerialNO = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Contract_SerialNO"));
    Edit_Cust = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Cust"));
    Edit_Contract_Contact_Name = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Contract_Contact_Name"));
    // The contact is picked, not typed. The click handler tests the kzLocked property and not the
    // read-only state, so the picker still opens from this box; the same holds for the owner's box
    // below.
    Edit_Contract_Contact_Name->setReadOnly(true);
    Edit_Contract_SignDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Contract_SignDate"));
    Edit_Contract_InureDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Contract_InureDate"));
    Edit_Contract_EndDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Contract_EndDate"));
    Edit_Contract_Money = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("Edit_Contract_Money"));
    Edit_Contract_Type = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Contract_Type"));
    Edit_User_Name = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_User_Name"));
    Edit_User_Name->setReadOnly(true);
    Edit_Contract_Execute = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Contract_Execute"));
    Edit_Quote_Order_ID = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Quote_Order_ID"));
    Edit_CurrencyFormat = kzNamed(new TKzComboBox, QStringLiteral("Edit_CurrencyFormat"));
    // The object names count from 1 and the lists from 0: Edit_Contract_TextCustom[0] is named
    // Edit_Contract_TextCustom1.
    for (int i = 1; i <= 3; ++i)
        Edit_Contract_TextCustom << kzNamed(new TKzDBEdit, QStringLiteral("Edit_Contract_TextCustom%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        Edit_Contract_Select << kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Contract_Select%1").arg(i));
    for (int i = 1; i <= 2; ++i)
        Edit_Contract_DateCustom << kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Contract_DateCustom%1").arg(i));
    Edit_Contract_Describing = kzNamed(new TKzDBMemo, QStringLiteral("Edit_Contract_Describing"));
    Edit_Contract_Memo = kzNamed(new TKzDBMemo, QStringLiteral("Edit_Contract_Memo"));
    Edit_Contract_Reviewed = kzNamed(new TKzDBCheckBox, QStringLiteral("Edit_Contract_Reviewed"));
    // The mark only shows the state here; this dialog has no command that sets it.
    Edit_Contract_Reviewed->setEnabled(false);
    Button_Calendar = kzNamed(new QPushButton, QStringLiteral("Button_Calendar"));
    KzButton1->setDefault(true);

    // The boxes get their field names in placeFields, so it comes before bindFields. It also sets
    // Label_CurrencyFormat, which InitUI uses without a check at the end of the constructor.
    placeFields();
    bindFields();
    for (QWidget *box : std::initializer_list<QWidget *>{Edit_Cust, Edit_Contract_Contact_Name, Edit_Contract_Type,
                                                         Edit_User_Name, Edit_Contract_Execute, Edit_Contract_Money})
        box->setMinimumWidth(200);
    Edit_Contract_Describing->setMinimumHeight(200);

    kzConnectCommand(Edit_Cust, &TKzButtonEdit::ButtonClick, this, [this] { PartyButtonClick(); });
    // textEdited comes from typing alone, not from setText, so a name filled in by code does not
    // open the type-ahead list.
    connect(Edit_Cust, &QLineEdit::textEdited, this, [this] { PartyChange(); });
    kzConnectCommand(Edit_Contract_Contact_Name, &TKzButtonEdit::ButtonClick, this, [this] { ContactButtonClick(); });
    kzConnectCommand(Edit_User_Name, &TKzButtonEdit::ButtonClick, this, [this] { OwnerButtonClick(); });
    kzConnectCommand(Button_Calendar, &QPushButton::clicked, this, [this] { CalendarButtonClick(); });
    // These five boxes share one handler, which finds the field from the object name of the box it
    // is given.
    QList<TKzDBButtonEdit *> lookups{Edit_Contract_Type, Edit_Contract_Execute};
    lookups += Edit_Contract_Select;
    for (TKzDBButtonEdit *box : lookups)
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
    // Runs last because it touches the tabs, the calendar button and the currency box with its
    // label. The dataset is not attached yet, so nothing in InitUI may depend on the row.
    InitUI();
}

// Each box on its page under its caption; the reviewed mark and the
// calendar button in the row of OK.
void TContractEditForm::placeFields()
{
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    // The name is that of the dataset field and the key that of the caption; they may differ, as
    // with Contract_Cust_Name, whose caption key ends in Cust_Name.
    const auto field = [this](const QString &name, QWidget *box, const QString &key) {
        return labelled(name, box, editKey(key));
    };
    using namespace KzLayouting;
    // The grid has four columns. The caption of the name and its box over three columns fill row
    // 0, the other twelve captions and boxes go two to a row in rows 1 to 6, and the empty row 7
    // takes the spare height. Another pair would need a row of its own and a higher stretch row.
    layOutPage(Tab_Main,
               Grid{labelled(f("Contract_Name"), Edit_Contract_Name, editKey(f("Contract_Name")), 0, 3),
                    field(f("Contract_SerialNO"), Edit_Contract_SerialNO, f("Contract_SerialNO")),
                    field(f("Quote_Order_ID"), Edit_Quote_Order_ID, f("Quote_Order_ID")),
                    field(f("Contract_Cust_Name"), Edit_Cust, f("Cust_Name")),
                    field(f("Contract_Contact_Name"), Edit_Contract_Contact_Name, f("Contract_Contact_Name")),
                    field(f("Contract_SignDate"), Edit_Contract_SignDate, f("Contract_SignDate")),
                    field(f("Contract_InureDate"), Edit_Contract_InureDate, f("Contract_InureDate")),
                    field(f("Contract_EndDate"), Edit_Contract_EndDate, f("Contract_EndDate")),
                    field(f("Contract_Money"), Edit_Contract_Money, f("Contract_Money")),
                    field(f("Contract_Type"), Edit_Contract_Type, f("Contract_Type")),
                    field(f("User_Name"), Edit_User_Name, f("User_Name")),
                    field(f("Contract_Execute"), Edit_Contract_Execute, f("Contract_Execute")),
                    labelled(f("CurrencyFormat"), Edit_CurrencyFormat, QStringLiteral("MainForm_CurrencyFormat"))}
                   .wrap(4)
                   .rowStretch(7, 1)
                   .columnStretch(1, 1)
                   .columnStretch(3, 1));
    // Kept so that InitUI can hide the caption together with its box.
    Label_CurrencyFormat = labelOf(f("CurrencyFormat"));

    // Text and lookup boxes of the same number share a row, which makes rows 0 to 2. The two dates
    // fill row 3, and row 4 below takes the spare height.
    Grid custom = Grid{};
    for (int i = 0; i < 3; ++i) {
        const QString text = QStringLiteral("Contract_TextCustom%1").arg(i + 1);
        const QString select = QStringLiteral("Contract_Select%1").arg(i + 1);
        custom.addItem(field(text, Edit_Contract_TextCustom[i], text))
            .addItem(field(select, Edit_Contract_Select[i], select));
    }
    for (int i = 0; i < 2; ++i) {
        const QString date = QStringLiteral("Contract_DateCustom%1").arg(i + 1);
        custom.addItem(field(date, Edit_Contract_DateCustom[i], date));
    }
    layOutPage(Tab_Custom, custom.wrap(4).rowStretch(4, 1).columnStretch(1, 1).columnStretch(3, 1));

    // The memo pages carry their captions on their tabs; the check box its own.
    addFieldOutsideGrid(f("Contract_Describing"), Edit_Contract_Describing, editKey(f("TabDescribing")))->hide();
    layOutPage(Tab_Describing, Grid{Edit_Contract_Describing});
    addFieldOutsideGrid(f("Contract_Memo"), Edit_Contract_Memo, editKey(f("Memo")))->hide();
    layOutPage(Tab_Memo, Grid{Edit_Contract_Memo});

    addFieldOutsideGrid(f("Contract_Reviewed"), Edit_Contract_Reviewed, editKey(f("Contract_Reviewed")))->hide();
    buttonRow()->insertWidget(0, Edit_Contract_Reviewed);
    buttonRow()->insertWidget(1, Button_Calendar);
}

// The type-ahead list was given Edit_Cust by PartyChange. A destructor's body runs before the
// child widgets are deleted, so the list is closed while that box still exists.
TContractEditForm::~TContractEditForm()
{
    TFastLookupForm::CloseSelf();
}

// Needs DM_ClientForm to be there. The call may throw KzError, which FormShow catches.
QString TContractEditForm::GetContract_SerialNO()
{
    return DM_ClientForm->GetNextSerialNO(QStringLiteral("ContractNO"));
}

void TContractEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ContractEditForm_Caption")));
    PageControl1->setTabText(0, kzUiText(editKey(QStringLiteral("TabMain"))));
    PageControl1->setTabText(1, kzUiText(editKey(QStringLiteral("TabCustom"))));
    PageControl1->setTabText(2, kzUiText(editKey(QStringLiteral("TabDescribing"))));
    PageControl1->setTabText(3, kzUiText(editKey(QStringLiteral("Memo"))));
    PageControl1->setCurrentIndex(0);
    Button_Calendar->setText(kzUiText(editKey(QStringLiteral("Calendar"))));
    // Without money types the box and its caption are hidden and the list is not refilled.
    // FormShow allows for an empty list and then stores an empty currency.
    const bool moneyTypes = kzMoneyTypesInUse();
    if (moneyTypes)
        kzRefillItems(Edit_CurrencyFormat, kzMoneyTypeLines());
    Edit_CurrencyFormat->setVisible(moneyTypes);
    Label_CurrencyFormat->setVisible(moneyTypes);
}

// The defaults are written first, then the rights are applied, then the lock of a reviewed
// contract comes on top. ContractType and the edit type must be set before the form is shown,
// because both steps read them.
void TContractEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    KzDataSet *ds = DataSet();
    if (ds && ds->Active() && FContractEditType == cetNew) {
        // A new contract starts with the first currency of the list, whatever the row held before;
        // the number below is filled in only when it is empty.
        if (KzField *currency = ds->FindField(QStringLiteral("CurrencyFormat")))
            currency->setAsString(Edit_CurrencyFormat->count() > 0 ? Edit_CurrencyFormat->itemText(0) : QString());
        // The number the contract would get; the save claims it for good.
        if (kzFieldText(*ds, QStringLiteral("Contract_SerialNO")).isEmpty()) {
            // The error is swallowed so that the dialog still opens, with the number left empty.
            try {
                ds->FieldByName(QStringLiteral("Contract_SerialNO")).setAsString(GetContract_SerialNO());
            } catch (const KzError &) {
                // The series is full: the save says so.
            }
        }
    }
    ApplyRight();
    if (ds && ds->Active() && kzFieldValue(*ds, QStringLiteral("Contract_Reviewed")).toBool()) {
        setWindowTitle(kzUiText(QStringLiteral("ContractEditForm_Caption_1")));
        // This lock adds to what ApplyRight has locked and opens nothing. It covers the four pages
        // but not the row of OK, so the calendar button stays usable.
        for (QWidget *page : {Tab_Main, Tab_Custom, Tab_Describing, Tab_Memo})
            SetTabReadOnly(page);
    }
    // From here on PartyChange reacts to typing; before this it returns at once.
    Inited = true;
    Edit_Contract_Name->setFocus();
}

// Locks pages but never unlocks one, so a second call cannot reopen a page locked earlier. A
// channel's contract matches neither branch and gets the base class's handling and the lock of the
// number box.
void TContractEditForm::ApplyRight()
{
    KzFieldForm::ApplyRight();
    const QWidget *pages[] = {Tab_Main, Tab_Custom, Tab_Describing, Tab_Memo};
    if (ContractType == crtCustomer) {
        // A new contract asks for the right to insert, an existing one for the right to edit.
        const TUserRightOper change = FContractEditType == cetNew ? roInsert : roEdit;
        for (int i = 0; i < 4; ++i) {
            // Two rights work together: roReadOnly shows the tab and the insert or edit right
            // opens it for typing. A user with only roReadOnly on rcContractMemo sees the memo
            // page, but locked.
            PageControl1->setTabVisible(i, hasRight(kTabRights[i], roReadOnly));
            if (!hasRight(kTabRights[i], change))
                SetTabReadOnly(const_cast<QWidget *>(pages[i]));
        }
    } else if (ContractType == crtProvide) {
        // One right class covers the whole contract of a supplier, so its pages are locked
        // together and no tab is hidden here.
        const TUserRightOper change = FContractEditType == cetNew ? roInsert : roEdit;
        if (!hasRight("rcProvideContract", change))
            for (const QWidget *page : pages)
                SetTabReadOnly(const_cast<QWidget *>(page));
    }
    // A number box locked above is left alone. Without this test the setReadOnly call would open
    // it again whenever the automatic numbering option is off.
    if (!Edit_Contract_SerialNO->isReadOnly()) {
        const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
        Edit_Contract_SerialNO->setReadOnly(options && options->AutoCreateContract_SerialNO);
    }
}

// Works through the registered field controls and picks those lying on the page. The reviewed mark
// and the calendar button sit in the button row and are not touched.
void TContractEditForm::SetTabReadOnly(QWidget *page)
{
    for (const FieldControl &control : fieldControls()) {
        if (!page->isAncestorOf(control.editor))
            continue;
        // Line and text editors become read-only, so their text can still be selected and copied.
        // An editor of another kind, such as the currency box, is disabled instead.
        if (auto *line = qobject_cast<QLineEdit *>(control.editor))
            line->setReadOnly(true);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(control.editor))
            text->setReadOnly(true);
        else
            control.editor->setEnabled(false);
        // A locked button box opens no picker.
        if (auto *button = qobject_cast<TKzButtonEdit *>(control.editor))
            button->setProperty("kzLocked", true);
    }
}

// The picker gets the id and the name field together, so that both can describe the same party.
// The kzLocked test is needed because read-only alone does not stop a click on the button.
void TContractEditForm::PartyButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || Edit_Cust->property("kzLocked").toBool())
        return;
    // A type-ahead list left over from typing is closed before the picker for the same box opens.
    TFastLookupForm::CloseSelf();
    KzField *id = ds->FindField(QStringLiteral("Cust_ID"));
    KzField *name = ds->FindField(QStringLiteral("Contract_Cust_Name"));
    // The row must be in an editing state before a picker writes to its fields; a row that already
    // is stays as it is.
    if (!kzEditing(*ds))
        ds->Edit();
    // The kind is taken from the row itself and not from the ContractType member; values other
    // than supplier and channel go to the customer picker.
    switch (kzFieldValue(*ds, QStringLiteral("Contract_SType")).toInt()) {
    case crtProvide: {
        const KzPartyChoice choice = KzPartnersFace::get().SelectProvide(id, name);
        Q_UNUSED(choice);
        break;
    }
    case crtChannel: {
        const KzPartyChoice choice = KzPartnersFace::get().SelectChannel(id, name);
        Q_UNUSED(choice);
        break;
    }
    default: KzCustomersFace::get().SelectCustomer(id, name); break;
    }
}

// Offers names while the user types. The kind of list follows the ContractType member, which
// ShowContractEdit sets before the form is shown.
void TContractEditForm::PartyChange()
{
    if (!Inited || Edit_Cust->isReadOnly())
        return;
    TFastLookupForm::SetType(Edit_Cust, kzContractTypeAheadKind(ContractType));
}

void TContractEditForm::ContactButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || Edit_Contract_Contact_Name->property("kzLocked").toBool())
        return;
    if (!kzEditing(*ds))
        ds->Edit();
    // The fields of the party go along with that of the contact, so the picker knows whose
    // contacts are meant.
    KzField *id = ds->FindField(QStringLiteral("Cust_ID"));
    KzField *name = ds->FindField(QStringLiteral("Contract_Cust_Name"));
    KzField *contact = ds->FindField(QStringLiteral("Contract_Contact_Name"));
    const int kind = kzFieldValue(*ds, QStringLiteral("Contract_SType")).toInt();
    if (kind == crtCustomer) {
        KzCustomersFace::get().SelectContact(id, name, nullptr, contact);
        return;
    }
    KzPartyContactRequest request;
    request.Party_ID = id;
    request.Party_Name = name;
    request.Contact_Name = contact;
    // Customers have left the method above, so what is not a supplier's contract goes to the
    // channel picker.
    if (kind == crtProvide)
        KzPartnersFace::get().SelectProvideContact(request);
    else
        KzPartnersFace::get().SelectChannelContact(request);
}

void TContractEditForm::OwnerButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || Edit_User_Name->property("kzLocked").toBool())
        return;
    if (!kzEditing(*ds))
        ds->Edit();
    // The form is the picker's parent, but the unique_ptr deletes the picker as soon as the method
    // ends, so that pickers do not pile up while the dialog stays open.
    std::unique_ptr<TSelect_UserForm> picker(CreateForm<TSelect_UserForm>(this));
    // The picker gets the field itself, so no result is read back after exec.
    picker->setUser_Name(ds->FindField(QStringLiteral("User_Name")));
    picker->exec();
}

void TContractEditForm::LookupButtonClick(TKzDBButtonEdit *box)
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || box->property("kzLocked").toBool())
        return;
    // The lookup list of the box's own field.
    const QString field = box->objectName().mid(int(qstrlen("Edit_")));
    // The field name is the object name without its first five characters: Edit_Contract_Select2
    // leads to Contract_Select2. A box renamed without its field would find nothing, and its
    // button would do nothing.
    KzField *target = ds->FindField(field);
    if (!target)
        return;
    if (!kzEditing(*ds))
        ds->Edit();
    // The name of the field chooses the list, and the field itself takes the value. A further
    // lookup box therefore needs only a fitting object name and a place in the list of the
    // constructor.
    kzRunPreparedDialog<TLookupForm>(this, [target](TLookupForm &form) {
        form.setLookupFieldName(target->FieldName());
        form.setLookupField(target);
    });
}

// Only reads, so it does not put the row into edit state and also works on a reviewed contract.
// The id comes from the row, the texts come from the boxes, and a refused entry is raised as a
// KzError.
void TContractEditForm::CalendarButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // The entry takes what the boxes show, saved or not; it has no place.
    if (!KzSchedulerServices::AddEvent(partyKindOf(ContractType), kzFieldText(*ds, QStringLiteral("Contract_ID")),
                                       Edit_Contract_Name->text(), Edit_Contract_Describing->toPlainText(),
                                       Edit_Cust->text(), Edit_Contract_Contact_Name->text(), QString()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

void TContractEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // A reviewed contract is only looked at.
    if (kzFieldValue(*ds, QStringLiteral("Contract_Reviewed")).toBool()) {
        // Leaves before the save is reached, so OK on a reviewed contract writes nothing, even if
        // the row was put into edit state.
        kzDiscardChanges(*ds);
        return;
    }
    // Comes before the request is built, so that texts are checked before anything is saved.
    checkTextLengths();
    // The request is put together anew from the members that ShowContractEdit filled, including
    // the sale order to link.
    KzContractEditRequest request;
    request.DataSet = ds;
    request.ContractType = ContractType;
    request.EditType = FContractEditType;
    request.Logname = Logname;
    request.Sale_Order_ID = Sale_Order_ID;
    request.SaleDataSet = SaleDataSet;
    // The party's name is passed as the box shows it, separately from the row, since it may have
    // been typed and not picked.
    kzSaveContract(request, Edit_Cust->text());
}

// The dataset belongs to the caller and outlives the dialog, so unsaved changes would stay in the
// caller's list if they were not discarded here.
void TContractEditForm::CancelAction()
{
    KzFieldForm::CancelAction();
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

// ---------------------------------------------------------------- the signatory dialog

TContract_SignatoryEditForm::TContract_SignatoryEditForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("Contract_SignatoryEditForm"));
    setButtonKeys(QStringLiteral("ContractEditForm_OK"), QStringLiteral("ContractEditForm_Cancel"));
    QWidget *page = addPage(QStringLiteral("TabBase"));
    // With a single page the tab bar has nothing to choose, and Qt hides it when there are fewer
    // than two tabs.
    PageControl1->setTabBarAutoHide(true);
    Edit_Contract_Signatory_User = new TKzDropDownComboBox;
    Edit_Contract_Signatory_User->setObjectName(QStringLiteral("Edit_Contract_Signatory_User"));
    Edit_Contract_Signatory_Type = new TKzDBButtonEdit;
    Edit_Contract_Signatory_Type->setObjectName(QStringLiteral("Edit_Contract_Signatory_Type"));
    Edit_Contract_Signatory_Opinion = new TKzDBMemo;
    Edit_Contract_Signatory_Opinion->setObjectName(QStringLiteral("Edit_Contract_Signatory_Opinion"));
    KzButton1->setDefault(true);
    const QString key = QStringLiteral("Contract_SignatoryEditForm_");
    // The rows are 0 for the user, 1 for the type and 2 for the opinion; the opinion takes the
    // spare height.
    layOutPage(page,
               KzLayouting::Form{labelled(QStringLiteral("Contract_Signatory_User"), Edit_Contract_Signatory_User,
                                          key + QStringLiteral("User")),
                                 labelled(QStringLiteral("Contract_Signatory_Type"), Edit_Contract_Signatory_Type,
                                          key + QStringLiteral("Type")),
                                 labelled(QStringLiteral("Contract_Signatory_Opinion"), Edit_Contract_Signatory_Opinion,
                                          key + QStringLiteral("Opinion"), 0, 1, Qt::AlignTop | Qt::AlignRight)}
                   .rowStretch(2, 1)
                   .columnStretch(1, 1));
    bindFields();
    Edit_Contract_Signatory_User->setMinimumWidth(260);
    Edit_Contract_Signatory_Opinion->setMinimumHeight(100);
    // Works like LookupButtonClick of the contract dialog, but with a fixed field. A missing
    // dataset or field makes the click do nothing.
    kzConnectCommand(Edit_Contract_Signatory_Type, &TKzButtonEdit::ButtonClick, this, [this] {
        KzDataSet *ds = DataSet();
        KzField *target = ds ? ds->FindField(QStringLiteral("Contract_Signatory_Type")) : nullptr;
        if (!target)
            return;
        if (!kzEditing(*ds))
            ds->Edit();
        kzRunPreparedDialog<TLookupForm>(this, [target](TLookupForm &form) {
            form.setLookupFieldName(target->FieldName());
            form.setLookupField(target);
        });
    });
    // Both run while no dataset is attached, so they may set up texts and lists but must not read
    // the row.
    InitUI();
    InitData();
}

void TContract_SignatoryEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Contract_SignatoryEditForm_Caption")));
}

// The names are filled in once as the form is built, and the form lives for a single showing.
void TContract_SignatoryEditForm::InitData()
{
    KzFieldForm::InitData();
    kzRefillItems(Edit_Contract_Signatory_User, kzUserNameList());
}

void TContract_SignatoryEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    checkTextLengths();
    // Saves the one row to the Contract_Signatory table by its key field; the braces make the list
    // of datasets, here with one entry.
    DM_DataAccessForm->UpdateData(QStringLiteral("Contract_Signatory"), QStringLiteral("Contract_Signatory_ID"), {ds},
                                  QStringLiteral("contract_signatory"));
}

void TContract_SignatoryEditForm::CancelAction()
{
    KzFieldForm::CancelAction();
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

// ---------------------------------------------------------------- the face

void KzContractDialogs::ShowContractEdit(const KzContractEditRequest &Request)
{
    // The form has no owner, so the unique_ptr alone deletes it.
    std::unique_ptr<TContractEditForm> form(CreateForm<TContractEditForm>());
    // The constructor has seen only the defaults, a new contract with a customer. The real kind
    // and mode must be in place before exec, because FormShow chooses the defaults and rights by
    // them.
    form->ContractType = Request.ContractType;
    form->setContractEditType(Request.EditType);
    form->Logname = Request.Logname;
    form->Sale_Order_ID = Request.Sale_Order_ID;
    form->SaleDataSet = Request.SaleDataSet;
    form->DataSource1->setDataSet(Request.DataSet);
    form->exec();
    // The row belongs to the caller, so the form lets go of it before it is destroyed.
    form->DataSource1->setDataSet(nullptr);
}

// The caller gets no result; whether the row was saved or discarded shows in its own dataset.
void KzContractDialogs::ShowContract_SignatoryEdit(KzDataSet &DataSet)
{
    std::unique_ptr<TContract_SignatoryEditForm> form(CreateForm<TContract_SignatoryEditForm>());
    form->DataSource1->setDataSet(&DataSet);
    form->exec();
    form->DataSource1->setDataSet(nullptr);
}

void kzSetContractDialogs()
{
    // The installed pointer must stay valid after this function returns, hence the static object.
    // A second call installs the same object again.
    static KzContractDialogs dialogs;
    KzContractDialogsFace::install(&dialogs);
}
