// The sale-order window's menus as data (their commands, the order menu's
// state rule, the rights that show commands) and the commands they run.
#include <QAction>
#include <QMenu>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/orders/SaleOrderColumns.h"
#include "client/orders/SalesManager.h"
#include "client/orders/SalesManagerDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

using SalesW = TSalesManagerForm;
using SalesDM = TSalesManagerDMForm;

// A plain text handed on with a new consignment, for customers and channels alike; the contract
// text below goes along on the customer path of MenuContractClick alone.
const char *const kConsignmentLog = "customers_consignment";
const char *const kContractLog = "customers_contract";

// The commands the window runs, by the name their menu row gives (the
// batches are the list window's own).
const QList<KzTabMenuOperation<SalesW>> &salesOperations()
{
    // The names must match those of the ListMenu rows in shape(), since the name is what ties a
    // menu row to its handler. Commands that change an order are not listed here: the constructor
    // hands them over separately, as methods of the data module.
    static const QList<KzTabMenuOperation<SalesW>> rows = {
        {"MenuContract", &SalesW::MenuContractClick},           {"MenuConsignment", &SalesW::MenuConsignmentClick},
        {"ViewCustomer", &SalesW::ViewCustomerClick},           {"ViewQuote", &SalesW::ViewQuoteClick},
        {"AddSchedulerEvent", &SalesW::AddSchedulerEventClick},
    };
    // The table is a function's static, so the reference stays valid for as long as any window
    // holds it.
    return rows;
}

} // namespace

// ---------------------------------------------------------------- the shape

const KzDocumentListShape &TSalesManagerForm::shape()
{
    // Built by the lambda on the first call and shared by every window of this class afterwards,
    // so nothing in it may depend on one window or on the state of its list.
    static const KzDocumentListShape s = [] {
        const KzWindowCommandRows row(QStringLiteral("SalesManagerForm"));
        KzDocumentListShape d;
        d.FormKey = QStringLiteral("SalesManagerForm");
        d.LogName = QString::fromLatin1(LogName);
        // Whose orders are listed, in TSale_OrderType order.
        d.SourceKeys = kzLatin1List({"SalesManagerForm_Source_1", "SalesManagerForm_Source_2"});
        // All, unreviewed, reviewed.
        d.StateKeys = kzLatin1List({"SalesManagerForm_State3", "SalesManagerForm_State1", "SalesManagerForm_State2"});
        // An index into StateKeys. Entry 0 is "SalesManagerForm_State3", so the window opens on
        // all orders; reordering the keys would change the opening state and the meaning of the
        // filter value 0, 1 or 2.
        d.InitialState = 0;
        d.ListColumns = kzSaleOrderListColumns();
        d.LineColumns = kzSaleOrderLineColumns();
        // The command names given here are repeated in the rules and rights below, in EditCommand,
        // in salesOperations() and in the constructor's moduleCommands. Renaming a row means
        // renaming it in each place that mentions it.
        d.ListMenu = {
            row("MenuNewSale"),
            row("MenuReNewSale"),
            kzViewCaption(row("MenuEditSale", "SalesManagerForm_EditSale"), "CustomerForm_ViewSale"),
            row("MenuDeleteSale"),
            row.separated("MenuContract", "CustomerForm_ConvertContract"),
            row.separated("MenuConsignment", "ExpressageManagerForm_NewConsignment"),
            row.separated("ViewCustomer"),
            row("ViewQuote"),
            row.separated("MenuReview"),
            row("MenuUnReview"),
            row.separated("MenuAddExpense"),
            row("MenuViewExpense"),
            row.separated("AddSchedulerEvent"),
        };
        kzAddListGridCommands(d, "Sale");
        // The common rules are assigned first and this window's own are appended to them; the
        // other way round, the assignment would throw the appended rules away.
        d.ListMenuRules = kzReviewedDocumentRules(kzLatin1List({"MenuEditSale"}), "MenuDeleteSale");
        // Each entry ties a command to a state of the list and to the rights it needs. A new
        // contract asks for the insert operation on "rcContract", a consignment for the system
        // right "rcExpressage". ViewQuote combines two states, a current row and a quote behind
        // the order, and names no right because its right stands in RightsShown.
        d.ListMenuRules << KzMenuStateEntry{kzLatin1List({"MenuConsignment"}),
                                            KzMenuState::Rows,
                                            {kzSystemRight("rcExpressage")}}
                        << KzMenuStateEntry{kzLatin1List({"MenuContract"}),
                                            KzMenuState::Rows,
                                            {KzRightNeed{QStringLiteral("rcContract"), rtEdit, roInsert}}}
                        << KzMenuStateEntry{kzLatin1List({"ViewQuote"}), KzMenuState::Rows | QuotedState, {}};
        // One right covers both commands of a pair, so a user who may review may also unreview,
        // and one who may add an expense may also view the expenses.
        d.RightsShown = {
            {kzLatin1List({"MenuReview", "MenuUnReview"}), kzSystemRight("rcSalesReview")},
            {kzLatin1List({"MenuAddExpense", "MenuViewExpense"}), kzSystemRight("rcExpenseManager")},
            {kzLatin1List({"ViewQuote"}), kzSystemRight("rcQuote")},
        };
        d.EditCommand = QStringLiteral("MenuEditSale");
        // From here on the shared list window is told which columns to work with. The click
        // handlers below read several of the same columns by literal name, so a renamed column has
        // to change in both places.
        d.IdField = QStringLiteral("Sale_Order_ID");
        d.NumberField = QStringLiteral("Sale_Order_SerialNO");
        d.ReviewField = QStringLiteral("Sale_Order_Review");
        d.UserField = QStringLiteral("User_Name");
        d.SystemWorktableUnfiltered = true;
        d.QuoteField = QStringLiteral("Quote_Order_ID");
        d.ReviewQuestionKey = QStringLiteral("SalesManagerForm_ReviewQuestion");
        d.UnReviewQuestionKey = QStringLiteral("SalesManagerForm_UnReviewQuestion");
        d.HintKey = QStringLiteral("SalesManagerForm_hint");
        return d;
    }();
    return s;
}

// The shape and the operations come from functions that need no window object, which is why they
// can be passed on before this object is built. The data module's parts are given as member
// pointers and so name no instance yet. GetData serves as the search; it also sets CurrentType,
// which the handlers below read to tell channels from customers.
TSalesManagerForm::TSalesManagerForm(QWidget *AOwner)
    : KzDocumentListWindow(AOwner, shape(), salesOperations(),
                           {.listSource = &SalesDM::Sale_OrderDataSource,
                            .lineSource = &SalesDM::Sale_Order_DetailDataSource,
                            .listDataSet = &SalesDM::Sale_OrderDataSet,
                            .sourceSearch = &SalesDM::GetData,
                            .moduleCommands = {{"MenuNewSale", &SalesDM::NewSale},
                                               {"MenuReNewSale", &SalesDM::ReNewSale},
                                               {"MenuEditSale", &SalesDM::EditSale},
                                               {"MenuDeleteSale", &SalesDM::DeleteSale},
                                               {"MenuAddExpense", &SalesDM::AddExpense},
                                               {"MenuViewExpense", &SalesDM::ViewExpense}}})
{
}

// ---------------------------------------------------------------- commands

void TSalesManagerForm::MenuConsignmentClick()
{
    // With no current row there is no order to take the values from, so the command ends quietly.
    if (!hasRows())
        return;
    // The kind follows the source of the loaded list: SOTChannel gives stChannel, any other source
    // gives stSale.
    const TSelectType kind = m_dm->CurrentType == SOTChannel ? TSelectType::stChannel : TSelectType::stSale;
    // The consignment names the order by its serial number, not by its Sale_Order_ID, which
    // matches the bill picker, where the serial number is the choice too.
    KzSalesFace::get().NewConsignment_1(current(QStringLiteral("Sale_Order_SerialNO")),
                                        current(QStringLiteral("Cust_Name")), QString::fromLatin1(kConsignmentLog),
                                        current(QStringLiteral("Cust_ID")), kind);
}

// Starts a contract from the current order, carrying over its party, user, key, quote and total.
// Channel and customer orders go to different calls, and the customer call takes kContractLog as
// an extra argument.
void TSalesManagerForm::MenuContractClick()
{
    if (!hasRows())
        return;
    // Read as currency from the data set, while the other values are passed as the texts that
    // current() gives.
    const KzMoney total = m_dm->Sale_OrderDataSet.FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency();
    if (m_dm->CurrentType == SOTChannel)
        KzQuoteContractFace::get().NewContractbyChannel(
            current(QStringLiteral("Cust_ID")), current(QStringLiteral("Cust_Name")),
            current(QStringLiteral("Sale_Order_User")), current(QStringLiteral("Sale_Order_ID")),
            current(QStringLiteral("Quote_Order_ID")), total);
    else
        KzQuoteContractFace::get().NewContractbyCustomer(
            current(QStringLiteral("Cust_ID")), current(QStringLiteral("Cust_Name")),
            current(QStringLiteral("Sale_Order_User")), current(QStringLiteral("Sale_Order_ID")),
            QString::fromLatin1(kContractLog), current(QStringLiteral("Quote_Order_ID")), total);
}

// Needs the data module for CurrentType but does not ask for a row itself; the party is left to
// showListedParty().
void TSalesManagerForm::ViewCustomerClick()
{
    if (m_dm)
        showListedParty(m_dm->CurrentType);
}

void TSalesManagerForm::AddSchedulerEventClick()
{
    // The entry is the order's: its key, its number as the title.
    if (!hasRows())
        return;
    const auto party = m_dm->CurrentType == SOTChannel ? KzSchedulerServices::PartyKind::Channel
                                                       : KzSchedulerServices::PartyKind::Customer;
    // A false result means that no event was added; it becomes an error with the calendar message,
    // so the user learns why nothing happened.
    if (!KzSchedulerServices::AddEvent(
            party, current(QStringLiteral("Sale_Order_ID")), current(QStringLiteral("Sale_Order_SerialNO")),
            current(QStringLiteral("Sale_Order_Memo")), current(QStringLiteral("Cust_Name")), QString(), QString()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}
