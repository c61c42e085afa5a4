/*
 * Runs the window that lists expenses and starts the commands on them. The grid shows the dataset
 * of a data module, which also carries out the searches and the add, edit, delete and review
 * commands; the window collects the filter, builds the menu and adjusts it to the current row. One
 * table of columns serves both to create the grid's columns and to caption them. InitData connects
 * the module and has to come before the first search, which does nothing without it. Entry points
 * for other windows preset the filter boxes and then run that same search.
 */
#include "client/orders/ExpenseManager.h"
#include "client/core/KzDataModule.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/orders/OrdersCommandNames.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

const QString kReviewRight = QStringLiteral("rcExpenseReview");

// The window's UI-text key of an item: its component name after the form's.
QString formKey(const QString &item)
{
    return QStringLiteral("ExpenseManagerForm_") + item;
}

// Without the client data module nobody may review, so the menu item stays hidden rather than
// failing.
bool mayReview()
{
    return DM_ClientForm && DM_ClientForm->HasRight(kReviewRight, rtSystem, roReadOnly);
}

} // namespace

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid. The constructor adds columns in this order, which makes it the grid's
// initial column order.
const QList<KzColumnRow> &TExpenseManagerForm::columnRows()
{
    static const QList<KzColumnRow> rows = [] {
        const auto key = formKey;
        // Columns are read-only throughout, so an expense is not changed by typing in the grid but
        // through the commands.
        const auto col = [](const QString &field, const QString &captionKey) {
            return KzColumnRow{.field = field, .captionKey = captionKey, .readOnly = true};
        };
        QList<KzColumnRow> cols;
        cols << col(QStringLiteral("Cust_Name"), key(QStringLiteral("Cust_Name")))
             << col(QStringLiteral("Order_ID"), key(QStringLiteral("Order_ID")));
        KzColumnRow date = col(QStringLiteral("Expense_Date"), key(QStringLiteral("Expense_Date")));
        date.editor = KzGridEditor::Date;
        // The date column's footer counts the listed expenses, while the money column's adds up
        // their amounts: three rows of 10, 20 and 30 show 3 and 60.
        date.footer = KzSummaryKind::Count;
        cols << date << col(QStringLiteral("User_Name"), key(QStringLiteral("Expense_UserName")));
        KzColumnRow money = col(QStringLiteral("Expense_Money"), key(QStringLiteral("Expense_Money")));
        money.editor = KzGridEditor::Money;
        money.footer = KzSummaryKind::Sum;
        cols << money << col(QString::fromLatin1(kzMoneyTypeField), key(QStringLiteral("CurrencyFormat")))
             << col(QStringLiteral("Expense_Type"), key(QStringLiteral("Expense_Type")))
             << col(QStringLiteral("Expense_Memo"), key(QStringLiteral("Expense_Memo")));
        KzColumnRow reviewed = col(QStringLiteral("Expense_Reviewed"), key(QStringLiteral("Expense_Reviewed")));
        reviewed.editor = KzGridEditor::Check;
        KzColumnRow reviewDate = col(QStringLiteral("Expense_ReviewDate"), key(QStringLiteral("Expense_ReviewDate")));
        reviewDate.editor = KzGridEditor::Date;
        cols << reviewed << reviewDate
             << col(QStringLiteral("Expense_ReviewUserName"), key(QStringLiteral("Expense_ReviewUserName")));
        KzColumnRow custId = col(QStringLiteral("Cust_ID"), key(QStringLiteral("Cust_ID")));
        // Present in the grid but hidden. ViewCustomerClick reads the id from the dataset, so it
        // does not depend on this column.
        custId.visible = false;
        cols << custId;
        // These loops add the 6 + 4 + 4 free fields. Field and caption key differ in their prefix:
        // Expense_Custom1 is captioned by ExpenseManagerForm_Custom1.
        for (int i = 1; i <= 6; ++i)
            cols << col(QStringLiteral("Expense_Custom%1").arg(i), key(QStringLiteral("Custom%1").arg(i)));
        for (int i = 1; i <= 4; ++i)
            cols << col(QStringLiteral("Expense_Select%1").arg(i), key(QStringLiteral("Select%1").arg(i)));
        for (int i = 1; i <= 4; ++i)
            cols << col(QStringLiteral("Expense_Number%1").arg(i), key(QStringLiteral("Number%1").arg(i)));
        cols << col(QStringLiteral("Expense_Estimate"), key(QStringLiteral("Expense_Estimate")))
             << col(QStringLiteral("Expense_EstimateUser"), key(QStringLiteral("Expense_EstimateUser")));
        return cols;
    }();
    return rows;
}

TExpenseManagerForm::TExpenseManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("ExpenseManagerForm"));
    auto *layout = new QVBoxLayout(this);
    // Each entry creates its control and stores it in the member in one expression. A braced list
    // is evaluated from left to right, so the controls are created in the order written. The
    // period box and the search button have no caption key here; the button gets its text in
    // InitUI.
    layout->addLayout(m_filter.build(
        this,
        {
            {KzFilterPart::State, ed_State = kzNewNamed<TKzComboBox>(this, "ed_State"), "Label_State"},
            {KzFilterPart::From, ed_From = kzNewNamed<TKzDateEdit>(this, "ed_From"), "Label_From"},
            {KzFilterPart::To, ed_To = kzNewNamed<TKzDateEdit>(this, "ed_To"), "Label_To"},
            {KzFilterPart::Period, KzComboBox3 = kzNewNamed<TKzComboBox>(this, "KzComboBox3")},
            {KzFilterPart::Keyword, ed_Search = kzNewNamed<TKzEdit>(this, "ed_Search"), "Label_Search", 1},
            {KzFilterPart::Search, bn_Search = kzNewNamed<TKzButton>(this, "bn_Search")},
        }));

    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setViewName(QStringLiteral("KzGrid1DBTableView1"));
    for (const KzColumnRow &row : columnRows())
        kzAddColumnFromRow(KzGrid1, row);
    layout->addWidget(KzGrid1, 1);

    // Has to come before kzAttachGridMenu, which is given the menu that buildCommands creates.
    buildCommands();
    m_filter.onSearch(this, [this] { bn_SearchClick(); });
    m_filter.onPeriod(this, [this] { KzComboBox3Change(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { KzGrid1DblClick(); });
    kzAttachGridMenu(KzGrid1, dxBarPopupMenu1, [this] { dxBarPopupMenu1Popup(); });
}

void TExpenseManagerForm::buildCommands()
{
    // The first four run the data module's commands.
    using W = TExpenseManagerForm;
    // An entry has either an operation, run by this window, or a forward name, the command of the
    // data module it stands for. The forwarded ones are only connected in InitData, once the
    // module is known.
    m_commands.create<W>(
        this,
        {
            {.name = KzOrdersCommand::Menu_Add, .captionKey = "ExpenseManagerForm_Menu_Add", .forward = "Add"},
            {.name = KzOrdersCommand::Menu_Edit, .captionKey = "ExpenseManagerForm_Menu_Edit", .forward = "Edit"},
            {.name = KzOrdersCommand::Menu_Delete, .captionKey = "ExpenseManagerForm_Menu_Delete", .forward = "Delete"},
            {.name = "ViewCustomer",
             .operation = &W::ViewCustomerClick,
             .captionKey = "ExpenseManagerForm_ViewCustomer"},
            {.name = KzOrdersCommand::Menu_Review, .captionKey = "ExpenseManagerForm_Menu_Review", .forward = "Review"},
        });
    QAction *view = Command(QStringLiteral("ViewCustomer"));
    // The grid is passed as a function, so it is looked up when a command needs it instead of
    // being fixed at this point.
    m_gridCommands =
        new KzGridCommands(this,
                           {QStringLiteral("Menu_Print"), QStringLiteral("Menu_Export"), QStringLiteral("Menu_SetGrid"),
                            QStringLiteral("FullExpand"), QStringLiteral("FullCollapse")},
                           [this] { return KzGrid1.data(); });
    m_commands.adopt(m_gridCommands->actions());

    // The menu holds the very actions that Command returns, not copies, so enabling, hiding or
    // renaming one of them shows in the menu directly.
    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    dxBarPopupMenu1->addActions({Command(QLatin1String(KzOrdersCommand::Menu_Add)),
                                 Command(QLatin1String(KzOrdersCommand::Menu_Edit)),
                                 Command(QLatin1String(KzOrdersCommand::Menu_Delete))});
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addAction(view);
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addAction(Command(QLatin1String(KzOrdersCommand::Menu_Review)));
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addActions(m_gridCommands->actions());
}

TExpenseManagerDMForm *TExpenseManagerForm::DM() const
{
    return m_dm;
}

QAction *TExpenseManagerForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

// ---------------------------------------------------------------- hooks

void TExpenseManagerForm::InitData()
{
    // If there is no module the window still opens, but stays empty: the search, the menu's row
    // checks and ViewCustomerClick all test m_dm first.
    m_dm = kzDataModule<TExpenseManagerDMForm>();
    if (!m_dm)
        return;
    // The module points back at its window. FormDestroy has to undo this, or the pointer would
    // outlive the form.
    m_dm->Window = this;
    m_commands.forwardTo(this, m_dm->Commands());
    KzGrid1->setDataSource(m_dm->ExpenseDataSource);
}

void TExpenseManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ExpenseManagerForm_Caption")));
    // An empty item yields the bare prefix "ExpenseManagerForm_", which is what the filter bar
    // takes for its captions.
    m_filter.setCaptions(formKey(QString()));
    bn_Search->setText(kzUiText(QStringLiteral("ExpenseManagerForm_bn_Search")));
    ed_State->clear();
    // The position in this list is the value searched for: State1 is index 0 and State3 index 2.
    // Reordering the texts would change what each choice finds.
    for (int i = 1; i <= 3; ++i)
        ed_State->addItem(kzUiText(QStringLiteral("ExpenseManagerForm_State%1").arg(i)));
    m_commands.setCaptions();
    m_gridCommands->setCaptions(QStringLiteral("ExpenseManagerForm_Menu_Print"),
                                QStringLiteral("ExpenseManagerForm_Menu_Export"));
    const bool currencies =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    kzSetColumnCaptions(KzGrid1, columnRows(), !currencies);
    if (DM_ClientForm)
        FillStatwheel(*DM_ClientForm, KzComboBox3);
}

void TExpenseManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    // Covers the grid's own commands. The right to review is instead asked for each time the menu
    // opens, in dxBarPopupMenu1Popup.
    m_gridCommands->applyRights(kzHoldsSystemRight);
}

void TExpenseManagerForm::RefreshData()
{
    bn_SearchClick();
}

void TExpenseManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // The list, the texts, the rights, every state and this month, then the
    // first search.
    Beginupdate();
    // The order matters: InitUI fills the state and period boxes, the next steps choose from them,
    // and the search reads the result. Beginupdate is matched by Endupdate in FormShow.
    InitData();
    InitUI();
    ApplyRight();
    ed_State->setCurrentIndex(0);
    // Called directly, so that the dates follow the period box before the first search reads them.
    KzComboBox3Change();
    kzRunCommand([this] { bn_SearchClick(); });
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

void TExpenseManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TExpenseManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    // InitData of another window may have put itself in Window since; clearing it regardless would
    // cut that window off from the module.
    if (m_dm && m_dm->Window == this)
        m_dm->Window = nullptr;
    // The base class comes last here, whereas it comes first in FormCreate, so the form is taken
    // down in the reverse order.
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- commands

void TExpenseManagerForm::bn_SearchClick()
{
    if (!m_dm)
        return;
    KzExpenseFilter filter;
    // A combo box without a choice reports -1, which is searched as 0, the first state.
    filter.State = ed_State->currentIndex() < 0 ? 0 : ed_State->currentIndex();
    // The range is passed only when both ends are set. With a From date and an empty To, neither
    // reaches the filter and its dates keep their defaults.
    if (!ed_From->isNull() && !ed_To->isNull()) {
        filter.From = ed_From->date();
        filter.To = ed_To->date();
    }
    filter.Keyword = ed_Search->text();
    m_dm->Search(filter);
}

void TExpenseManagerForm::KzComboBox3Change()
{
    m_filter.periodChange();
}

// Brings the menu in line with the current row just before it is used. The review item is set
// first because it depends on the user's right alone, while the rest needs a row.
void TExpenseManagerForm::dxBarPopupMenu1Popup()
{
    QAction *review = Command(QLatin1String(KzOrdersCommand::Menu_Review));
    const bool granted = mayReview();
    review->setEnabled(granted);
    review->setVisible(granted);
    if (!m_dm || !kzHasRows(m_dm->ExpenseDataSet))
        return;
    const bool reviewed = m_dm->ExpenseDataSet.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean();
    // One command both sets and lifts the review, so its text changes with the row: on a reviewed
    // expense it offers to undo the review.
    review->setText(kzUiText(reviewed ? QStringLiteral("ExpenseManagerForm_Menu_UnReview")
                                      : QStringLiteral("ExpenseManagerForm_Menu_Review")));
    // A reviewed expense cannot be deleted from the menu. Edit stays as it is, since the edit
    // dialog shows such an expense read-only.
    Command(QLatin1String(KzOrdersCommand::Menu_Delete))->setEnabled(!reviewed);
}

void TExpenseManagerForm::KzGrid1DblClick()
{
    // No menu has opened on a double-click, so its handler is run first to bring the actions up to
    // date; the Edit action's state then decides whether anything happens.
    dxBarPopupMenu1Popup();
    QAction *edit = Command(QLatin1String(KzOrdersCommand::Menu_Edit));
    if (edit->isEnabled() && edit->isVisible())
        edit->trigger();
}

void TExpenseManagerForm::ViewCustomerClick()
{
    if (!m_dm || !kzHasRows(m_dm->ExpenseDataSet))
        return;
    // An expense saved without a party has no name, so there is nothing to open.
    const QString name = kzFieldText(m_dm->ExpenseDataSet, QStringLiteral("Cust_Name"));
    if (name.isEmpty())
        return;
    const QString id = kzFieldText(m_dm->ExpenseDataSet, QStringLiteral("Cust_ID"));
    // Cust_ID holds the party's id whatever its kind, so the kind is found by asking: an id with a
    // customer's name is a customer, otherwise one with a supplier's name is a supplier, and what
    // remains is treated as a channel. The record itself is opened by name.
    if (!DM_ClientForm->GetCust_NameByID(id).isEmpty())
        KzCustomersFace::get().ShowCustomerByCustName(name);
    else if (!DM_ClientForm->GetProvide_NameByID(id).isEmpty())
        KzPartnersFace::get().ShowProvideByProvide_Name(name);
    else
        KzPartnersFace::get().ShowChannelByChannel_Name(name);
}

void TExpenseManagerForm::GetWorktableData(bool IsSystem, bool IsReview)
{
    ed_State->setCurrentIndex(0);
    // Reviewing looks at expenses of any date, so both dates are emptied and the search passes no
    // range. Otherwise the range is the single day GetDate returns, as both ends are set to it.
    if (IsReview) {
        ed_From->clearDate();
        ed_To->clearDate();
    } else {
        const QDate today = DM_ClientForm->GetDate();
        ed_From->setDate(today);
        ed_To->setDate(today);
    }
    ed_Search->clear();
    bn_SearchClick();
    // Column filters left by the user would narrow the new result further, so they are removed
    // before any are set below.
    KzGrid1->clearFilter();
    // The system-wide view ends here without column filters; the personal one goes on to narrow
    // the rows to the current user.
    if (IsSystem)
        return;
    // The grid's filter names columns, not fields.
    const auto filterOn = [this](const QString &field, const QString &value) {
        // The column is found by its field and the condition set by the column's own name. If the
        // grid has no such column, that filter is left out.
        if (KzGridColumn *column = KzGrid1->columnByField(field))
            KzGrid1->setFilterCondition(column->name, KzGridColumnFilter::Equal, value);
    };
    filterOn(QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    // The value is given as the text "false", the unreviewed state of the check column.
    if (IsReview)
        filterOn(QStringLiteral("Expense_Reviewed"), QStringLiteral("false"));
}

void TExpenseManagerForm::ShowOrderExpenses(const QString &AOrderID)
{
    // The order number goes in as the search keyword. The dates are emptied with it, since an
    // order's expenses may lie outside the period chosen before.
    ed_Search->setText(AOrderID);
    ed_From->clearDate();
    ed_To->clearDate();
    bn_SearchClick();
    // A column filter still set from earlier work could hide some of the order's expenses.
    KzGrid1->clearFilter();
}
