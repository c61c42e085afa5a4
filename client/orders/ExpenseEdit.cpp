/*
 * Runs the dialog that edits one expense in a row of the caller's dataset. The constructor builds
 * and binds the boxes; FormShow then sets the texts, notes whether the row is an insert and locks
 * a reviewed expense. Pickers are handed the row's own fields, while the name left in the party
 * box is turned into an id only in DoAction, which saves the row in a unit of work and then passes
 * it on to the customers face. ExpenseType steers captions, pickers, type-ahead and the party
 * query, so it has to be set before the dialog shows.
 */
#include "client/orders/ExpenseEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// Uses the same prefix as the expense window, so a box and its grid column share one caption text:
// "Expense_Money" gives "ExpenseManagerForm_Expense_Money" in both.
QString expenseEditManagerKey(const QString &field)
{
    return QStringLiteral("ExpenseManagerForm_") + field;
}

// How the typed party of each kind is found among those the user may see.
struct PartyQuery
{
    const char *query;
    const char *nameField;
    const char *notFoundKey;
};

// The result holds pointers to string literals, so it can be copied and kept freely. The switch
// has no default label, which lets a compiler warn about a new kind; until it gets a case, that
// kind is looked up as a customer.
PartyQuery partyQueryOf(TExpenseType kind)
{
    switch (kind) {
    case etProvide: return {"Select_Provide_GetProvideList", "Provide_Name", "ExpenseEditForm_NotSelectProvide"};
    case etChannel: return {"Select_Channel_GetChannelList", "Channel_Name", "ExpenseEditForm_NotSelectChannel"};
    case etCustomer:
    case etNull:
        // An expense of nobody in particular offers the customer picker, so
        // a name typed there is a customer's.
        break;
    }
    return {"Select_ContactDM_GetCustList", "Cust_Name", "ExpenseEditForm_NotSelectCustomer"};
}

} // namespace

void TExpenseEditForm::layOutBaseTab(QWidget *tab)
{
    // The first name identifies the field, and labelOf finds the caption by it later; the key only
    // picks the caption's text. They can differ: User_Name is captioned by Expense_UserName.
    const auto field = [this](const char *name, QWidget *box, const char *key, int columnSpan = 1,
                              Qt::Alignment captionAlignment = {}) {
        return labelled(QString::fromLatin1(name), box, expenseEditManagerKey(QString::fromLatin1(key)), 0, columnSpan,
                        captionAlignment);
    };
    const Qt::Alignment top = Qt::AlignTop | Qt::AlignRight;
    using namespace KzLayouting;
    // Each item takes a caption cell and a box, so four columns hold two fields a row. The first
    // six fields fill rows 0 to 2; the last three span 1 + 3 cells and get rows 3, 4 and 5 to
    // themselves. The row stretches 4 and 5 are therefore the two memos, and columns 1 and 3 are
    // the boxes. Adding or moving a field shifts these numbers.
    layOutPage(tab,
               Grid{labelled(QStringLiteral("Cust_Name"), Edit_Cust, QStringLiteral("QuoteManagerForm_Quote_Customer")),
                    field("Expense_Date", KzDBDateEdit1, "Expense_Date"),
                    field("User_Name", cxDBComboBox1, "Expense_UserName"),
                    field("Expense_Money", KzDBCurrencyEdit1, "Expense_Money"),
                    field("Expense_Type", KzDBButtonEdit2, "Expense_Type"),
                    field("CurrencyFormat", cxDBComboBox2, "CurrencyFormat"),
                    field("Order_ID", KzDBEdit1, "Order_ID", 3),
                    field("Expense_Memo", KzDBMemo1, "Expense_Memo", 3, top),
                    field("Expense_Estimate", KzDBMemo2, "Expense_Estimate", 3, top)}
                   .wrap(4)
                   .rowStretch(4, 1)
                   .rowStretch(5, 1)
                   .columnStretch(1, 1)
                   .columnStretch(3, 1));
    // These two captions are kept because InitUI changes them at run time: the party's text
    // follows the kind, and the currency's is hidden together with its box.
    m_partyLabel = labelOf(QStringLiteral("Cust_Name"));
    m_currencyLabel = labelOf(QStringLiteral("CurrencyFormat"));
}

void TExpenseEditForm::layOutCustomTab(QWidget *tab)
{
    // Builds both names from kind and number: "Custom" and 1 give the field Expense_Custom1 and
    // the caption key ExpenseManagerForm_Custom1.
    const auto field = [this](const QString &kind, int number, QWidget *box) {
        const QString name = kind + QString::number(number);
        return labelled(QStringLiteral("Expense_") + name, box, expenseEditManagerKey(name));
    };
    using namespace KzLayouting;
    Grid grid = Grid{};
    for (int i = 0; i < 6; ++i)
        grid.addItem(field(QStringLiteral("Custom"), i + 1, Edit_Custom[i]));
    // The picked and the numbered boxes stand in rows of their own, but a
    // picked box is followed by its number, in the checks and on Tab.
    QList<Item> selects;
    QList<Item> numbers;
    for (int i = 0; i < 4; ++i) {
        selects << field(QStringLiteral("Select"), i + 1, Edit_Select[i]);
        numbers << field(QStringLiteral("Number"), i + 1, Edit_Number[i]);
    }
    // The joined list puts all four selects before the four numbers. After three rows of custom
    // boxes the selects take rows 3 and 4 and the numbers rows 5 and 6, so the stretched row 7 is
    // empty and soaks up the spare height.
    for (const Item &item : selects + numbers)
        grid.addItem(item);
    layOutPage(tab, grid.wrap(4).rowStretch(7, 1).columnStretch(1, 1).columnStretch(3, 1));
    // setTabOrder moves its second widget to directly behind the first, so the chain becomes
    // Select1, Number1, Select2, Number2 and so on, although the grid shows them in separate rows.
    for (int i = 0; i < 4; ++i)
        setTabOrder(Edit_Select[i], Edit_Number[i]);
}

TExpenseEditForm::TExpenseEditForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("ExpenseEditForm"));
    setButtonKeys(QStringLiteral("ExpenseEditForm_KzButton1"), QStringLiteral("ExpenseEditForm_KzButton2"));
    QWidget *tabBase = addPage(QStringLiteral("TabBase"));
    QWidget *tabCustom = addPage(QStringLiteral("TabCustom"));

    Edit_Cust = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Cust"));
    KzDBDateEdit1 = kzNamed(new TKzDBDateEdit, QStringLiteral("KzDBDateEdit1"));
    cxDBComboBox1 = kzNamed(new TKzComboBox, QStringLiteral("cxDBComboBox1"));
    KzDBCurrencyEdit1 = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("KzDBCurrencyEdit1"));
    KzDBButtonEdit2 = kzNamed(new TKzDBButtonEdit, QStringLiteral("KzDBButtonEdit2"));
    cxDBComboBox2 = kzNamed(new TKzComboBox, QStringLiteral("cxDBComboBox2"));
    KzDBEdit1 = kzNamed(new TKzDBEdit, QStringLiteral("KzDBEdit1"));
    KzDBMemo2 = kzNamed(new TKzDBMemo, QStringLiteral("KzDBMemo2"));
    Edit_EstimateUser = kzNamed(new TKzDBEdit, QStringLiteral("Edit_EstimateUser"));
    // The author is never typed: DoAction writes it from the signed-in user when the opinion has
    // text.
    Edit_EstimateUser->setReadOnly(true);
    KzDBMemo1 = kzNamed(new TKzDBMemo, QStringLiteral("KzDBMemo1"));
    for (int i = 1; i <= 6; ++i)
        Edit_Custom << kzNamed(new TKzDBEdit, QStringLiteral("Edit_Custom%1").arg(i));
    for (int i = 1; i <= 4; ++i)
        Edit_Select << kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Select%1").arg(i));
    for (int i = 1; i <= 4; ++i)
        Edit_Number << kzNamed(new TKzDBEdit, QStringLiteral("Edit_Number%1").arg(i));
    KzButton1->setDefault(true);

    // The boxes must all exist by now, since both layouts place them by pointer and
    // layOutCustomTab indexes the three lists up to their fixed sizes of 6, 4 and 4.
    layOutBaseTab(tabBase);
    layOutCustomTab(tabCustom);

    // The opinion's author stands beside the buttons.
    QLabel *authorLabel = addFieldOutsideGrid(QStringLiteral("Expense_EstimateUser"), Edit_EstimateUser,
                                              expenseEditManagerKey(QStringLiteral("Expense_EstimateUser")));
    buttonRow()->insertWidget(0, authorLabel);
    buttonRow()->insertWidget(1, Edit_EstimateUser);
    bindFields();

    // The names go in before currentTextChanged is connected below, so filling the list cannot run
    // UserNameChanged.
    kzRunCommand([this] {
        if (DM_ClientForm)
            cxDBComboBox1->addItems(DM_ClientForm->UserNames());
    });
    kzConnectCommand(Edit_Cust, &TKzButtonEdit::ButtonClick, this, [this] { PartyButtonClick(); });
    // textEdited is sent for the user's typing only, not for setText, so a name put in by the
    // program does not open the type-ahead list.
    kzConnectCommand(Edit_Cust, &QLineEdit::textEdited, this, [this] { PartyTextEdited(); });
    kzConnectCommand(cxDBComboBox1, &QComboBox::currentTextChanged, this, [this] { UserNameChanged(); });
    kzConnectCommand(KzDBButtonEdit2, &TKzButtonEdit::ButtonClick, this,
                     [this] { LookupButtonClick(QStringLiteral("Expense_Type")); });
    for (int i = 0; i < Edit_Select.size(); ++i) {
        const QString field = QStringLiteral("Expense_Select%1").arg(i + 1);
        // The field name is captured by value because the string ends with each turn of the loop,
        // long before a click.
        kzConnectCommand(Edit_Select[i], &TKzButtonEdit::ButtonClick, this,
                         [this, field] { LookupButtonClick(field); });
    }
    // The dialog keeps the size its layout asks for: the boxes set it.
    for (QWidget *box : {static_cast<QWidget *>(Edit_Cust), static_cast<QWidget *>(KzDBDateEdit1),
                         static_cast<QWidget *>(cxDBComboBox1), static_cast<QWidget *>(KzDBCurrencyEdit1),
                         static_cast<QWidget *>(KzDBButtonEdit2), static_cast<QWidget *>(cxDBComboBox2)})
        box->setMinimumWidth(200);
    KzDBMemo1->setMinimumHeight(110);
    KzDBMemo2->setMinimumHeight(70);
}

TExpenseEditForm::~TExpenseEditForm()
{
    // The type-ahead list was set on Edit_Cust, so it is closed here while that box still exists;
    // child widgets are destroyed only after this body.
    TFastLookupForm::CloseSelf();
}

// A missing or closed dataset, or one without the field, counts as not reviewed. Callers that go
// on to use the dataset must therefore test it themselves, as the commands below do.
bool TExpenseEditForm::reviewed() const
{
    KzDataSet *ds = DataSet();
    const KzField *field = ds && ds->Active() ? ds->FindField(QStringLiteral("Expense_Reviewed")) : nullptr;
    return field && field->AsBoolean();
}

void TExpenseEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ExpenseEditForm_Caption")));
    PageControl1->setTabText(0, kzUiText(QStringLiteral("ExpenseEditForm_TabBase")));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("ExpenseEditForm_TabCustom")));
    // etNull gets the customer caption, in line with partyQueryOf, which looks up its typed name
    // as a customer's.
    const char *partyKey = ExpenseType == etProvide ? "QuoteManagerForm_Quote_Provide"
        : ExpenseType == etChannel                  ? "ChannelManagerForm_Channel_Name"
                                                    : "QuoteManagerForm_Quote_Customer";
    m_partyLabel->setText(kzUiText(QString::fromLatin1(partyKey)));
    const bool currencies =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    if (currencies) {
        // Clearing the list would lose the currency on show, so its text is held and put back
        // after the refill.
        const QString current = cxDBComboBox2->currentText();
        cxDBComboBox2->clear();
        // The option holds one currency a line; SkipEmptyParts keeps a trailing line break from
        // adding a blank entry.
        cxDBComboBox2->addItems(
            DM_ClientForm->SystemOptions()->MoneyTypeList.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        cxDBComboBox2->setCurrentText(current);
    }
    cxDBComboBox2->setVisible(currencies);
    m_currencyLabel->setVisible(currencies);
    PageControl1->setCurrentIndex(0);
}

void TExpenseEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitUI();
    KzDataSet *ds = DataSet();
    // Remembered once, because DoAction needs it on both sides of the save, when the dataset may
    // no longer be in the insert state.
    Inserting = ds && ds->State() == KzDataSetState::Insert;
    if (reviewed())
        setAllReadOnly(true);
    // A new row starts with the first currency of the list. InitUI fills that list only when
    // currencies are in use, so it must have run before this test.
    if (Inserting && cxDBComboBox2->count() > 0)
        ds->FieldByName(QStringLiteral("CurrencyFormat")).setAsString(cxDBComboBox2->itemText(0));
    // Set last, so that box changes caused by loading the row are ignored by PartyTextEdited and
    // UserNameChanged; otherwise merely showing an expense could write its User_ID.
    Inited = true;
}

void TExpenseEditForm::PartyButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || reviewed())
        return;
    TFastLookupForm::CloseSelf();
    // While the picker runs, PartyTextEdited stays quiet and opens no type-ahead list. The guard
    // resets the flag on every way out, also when the picker throws.
    m_pickerOpen = true;
    const auto resume = qScopeGuard([this] { m_pickerOpen = false; });
    KzField *id = ds->FindField(QStringLiteral("Cust_ID"));
    KzField *name = ds->FindField(QStringLiteral("Cust_Name"));
    // A channel's expense offers no picker: its channel comes with the order.
    if (ExpenseType == etProvide)
        KzPartnersFace::get().SelectProvide(id, name);
    else if (ExpenseType != etChannel)
        KzCustomersFace::get().SelectCustomer(id, name);
}

// Only customer and supplier expenses get a type-ahead list. For etNull and etChannel a typed name
// is first looked up at OK, by resolveParty.
void TExpenseEditForm::PartyTextEdited()
{
    if (!Inited || m_pickerOpen)
        return;
    if (ExpenseType == etCustomer)
        TFastLookupForm::SetType(Edit_Cust, fltCustomer);
    else if (ExpenseType == etProvide)
        TFastLookupForm::SetType(Edit_Cust, fltProvide);
}

// The row stores the salesperson's id beside the name the box shows, and this keeps the two in
// step. It writes only while the row is being edited, since a browsed row must not be changed.
void TExpenseEditForm::UserNameChanged()
{
    KzDataSet *ds = DataSet();
    if (!Inited || !ds || !kzEditing(*ds))
        return;
    ds->FieldByName(QStringLiteral("User_ID"))
        .setAsString(DM_ClientForm->GetUser_IDByName(cxDBComboBox1->currentText()));
}

// One handler serves the type box and the four select boxes; the second select box, for instance,
// passes "Expense_Select2". A dataset without that field opens nothing.
void TExpenseEditForm::LookupButtonClick(const QString &FieldName)
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || reviewed())
        return;
    KzField *field = ds->FindField(FieldName);
    if (!field)
        return;
    // The form has this dialog as owner, yet is destroyed on return; Qt then takes it off its
    // parent's child list, so it is not deleted twice. exec blocks, which keeps it alive while it
    // is in use.
    std::unique_ptr<TLookupForm> form(CreateForm<TLookupForm>(this));
    form->setLookupFieldName(field->FieldName());
    form->setLookupField(field);
    form->exec();
}

QString TExpenseEditForm::resolveParty()
{
    const QString name = Edit_Cust->text();
    // Only an expense of no kind may go without a party. The empty id returned here makes DoAction
    // clear Cust_ID.
    if (ExpenseType == etNull && name.isEmpty())
        return QString();
    const PartyQuery party = partyQueryOf(ExpenseType);
    // The values must follow the order of the parameter names: first those of the data scope, then
    // SelectNum for the &num appended last. Adding a parameter means extending both in the same
    // place.
    QVariantList custom = DM_ClientForm->DataScopeValues();
    custom << DM_ClientForm->SystemOptions()->SelectNum;
    TempDataSet.setData(
        DM_DataAccessForm->GetData(QString::fromLatin1(party.query), {QString::fromLatin1(party.nameField)}, {name},
                                   TDM_ClientForm::DataScopeParams() + QStringLiteral(",&num"), custom));
    if (TempDataSet.IsEmpty()) {
        // The focus moves before the throw, so the user is back in the box to correct when the
        // message has been shown.
        Edit_Cust->setFocus();
        throw KzError(kzUiText(QString::fromLatin1(party.notFoundKey)));
    }
    // When several parties match, the first row decides. The id is read by position, so each of
    // the three queries has to return it as its first column.
    TempDataSet.First();
    return TempDataSet.Fields(0).AsString();
}

void TExpenseEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    // A reviewed expense is only shown: nothing of it can change.
    if (!ds || !ds->Active() || reviewed())
        return;
    // The party and the amount are checked before any field is written, so a refusal at either
    // leaves the row as the user filled it.
    const QString partyId = resolveParty();
    // Refuses an amount that is missing in the box or null in the row; this is no test for zero.
    if (KzDBCurrencyEdit1->text().trimmed().isEmpty() || ds->FieldByName(QStringLiteral("Expense_Money")).IsNull()) {
        KzDBCurrencyEdit1->setFocus();
        throw KzError(kzUiText(QStringLiteral("ExpenseEditForm_IsEmpty")));
    }
    if (kzEditing(*ds)) {
        // The author follows the opinion: text in the memo is signed with the current user's name,
        // and emptying the memo empties the author too.
        ds->FieldByName(QStringLiteral("Expense_EstimateUser"))
            .setAsString(KzDBMemo2->toPlainText().isEmpty() ? QString() : DM_ClientForm->User_Name());
        KzField &custId = ds->FieldByName(QStringLiteral("Cust_ID"));
        if (partyId.isEmpty())
            custId.Clear();
        else
            custId.setAsString(partyId);
        // A channel's expense names its channel in both ids, also when the
        // user typed another channel than the order's.
        if (ExpenseType == etChannel)
            ds->FieldByName(QStringLiteral("Channel_ID")).setAsString(partyId);
    }
    // Comes after the fields above are set, so their final values are in the row, and before the
    // unit of work, so a refusal here starts no save.
    checkTextLengths();
    const QString id = kzFieldText(*ds, QStringLiteral("Expense_ID"));
    {
        // The review check and the update share one unit of work. If either throws, commit is not
        // reached and the mirroring below does not happen.
        KzUnitOfWork work(*DM_DataAccessForm);
        // Another user may have reviewed the expense since it was listed.
        if (!Inserting)
            DM_ClientForm->StockServices().CheckOrderReviewState(
                QStringLiteral("Expense_Reviewed"), QStringLiteral("Expense"), QStringLiteral("Expense_ID"), id);
        DM_DataAccessForm->UpdateData(QStringLiteral("Expense"), QStringLiteral("Expense_ID"), {ds}, Logname);
        work.commit();
    }
    // Runs after the commit, so other lists only ever receive an expense that has been saved. The
    // flag from FormShow tells them whether to add a row or change one.
    KzCustomersFace::get().SyncExpense(QStringLiteral("Expense_ID"), id, *ds, Inserting ? usInserted : usModified);
}

void TExpenseEditForm::CancelAction()
{
    TFastLookupForm::CloseSelf();
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

void kzShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname)
{
    TExpenseEditForm *form = CreateForm<TExpenseEditForm>();
    form->ExpenseType = ExpenseType;
    form->Logname = Logname;
    // Kind, log name and dataset are all set before exec, because FormShow reads the kind and the
    // row as the dialog opens.
    form->DataSource1->setDataSet(&DataSet);
    form->exec();
    // deleteLater leaves the form alive until control returns to the event loop. It is detached
    // from the dataset first, because the caller may have destroyed that by then.
    form->DataSource1->setDataSet(nullptr);
    form->deleteLater();
}
