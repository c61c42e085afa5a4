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

using SalesManagerMenusW = TSalesManagerForm;
namespace SalesManagerMenusS = KzMenuState;

const char *const kConsignmentLog = "customers_consignment";
const char *const kContractLog = "customers_contract";

// The commands the window runs, by the name their menu row gives (the
// batches are the list window's own).
const QList<KzTabMenuOperation<SalesManagerMenusW>> &salesManagerMenusOperations()
{
    static const QList<KzTabMenuOperation<SalesManagerMenusW>> rows = {
        {"MenuNewSale", &SalesManagerMenusW::MenuNewSaleClick},
        {"MenuReNewSale", &SalesManagerMenusW::MenuReNewSaleClick},
        {"MenuEditSale", &SalesManagerMenusW::MenuEditSaleClick},
        {"MenuDeleteSale", &SalesManagerMenusW::MenuDeleteSaleClick},
        {"MenuContract", &SalesManagerMenusW::MenuContractClick},
        {"MenuConsignment", &SalesManagerMenusW::MenuConsignmentClick},
        {"ViewCustomer", &SalesManagerMenusW::ViewCustomerClick},
        {"ViewQuote", &SalesManagerMenusW::ViewQuoteClick},
        {"MenuAddExpense", &SalesManagerMenusW::MenuAddExpenseClick},
        {"MenuViewExpense", &SalesManagerMenusW::MenuViewExpenseClick},
        {"AddSchedulerEvent", &SalesManagerMenusW::AddSchedulerEventClick},
    };
    return rows;
}

} // namespace

// ---------------------------------------------------------------- the shape

const KzDocumentListShape &TSalesManagerForm::shape()
{
    static const KzDocumentListShape s = [] {
        const KzWindowCommandRows row(QStringLiteral("SalesManagerForm"));
        KzDocumentListShape d;
        d.FormKey = QStringLiteral("SalesManagerForm");
        d.LogName = QString::fromLatin1(LogName);
        // Whose orders are listed, in TSale_OrderType order.
        d.SourceKeys = kzLatin1List({"SalesManagerForm_Source_1", "SalesManagerForm_Source_2"});
        // All, unreviewed, reviewed.
        d.StateKeys = kzLatin1List({"SalesManagerForm_State3", "SalesManagerForm_State1", "SalesManagerForm_State2"});
        d.InitialState = 0;
        d.ListColumns = kzSaleOrderListColumns();
        d.LineColumns = kzSaleOrderLineColumns();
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
        d.ListMenu << kzWindowGridCommands(d.FormKey, "MenuMainPrint", "MenuMainExport", "SetGrid_Main",
                                           "FullExpandSale", "FullCollapseSale");
        d.LineMenu = kzWindowGridCommands(d.FormKey, "MenuDetailPrint", "MenuDetailExport", "SetGrid_Detail",
                                          "FullExpandSale_Detail", "FullCollapseSale_Detail");
        d.ListMenuRules = {
            {kzLatin1List({"MenuEditSale"}), SalesManagerMenusS::Rows, {}},
            {kzLatin1List({"MenuReview", "MenuDeleteSale"}),
             SalesManagerMenusS::Rows | SalesManagerMenusS::NotReviewed,
             {}},
            {kzLatin1List({"MenuUnReview"}), SalesManagerMenusS::Rows | SalesManagerMenusS::Reviewed, {}},
            {kzLatin1List({"MenuConsignment"}), SalesManagerMenusS::Rows, {kzSystemRight("rcExpressage")}},
            {kzLatin1List({"MenuContract"}),
             SalesManagerMenusS::Rows,
             {KzRightNeed{QStringLiteral("rcContract"), rtEdit, roInsert}}},
            {kzLatin1List({"ViewQuote"}), SalesManagerMenusS::Rows | QuotedState, {}},
        };
        d.RightsShown = {
            {kzLatin1List({"MenuReview", "MenuUnReview"}), kzSystemRight("rcSalesReview")},
            {kzLatin1List({"MenuAddExpense", "MenuViewExpense"}), kzSystemRight("rcExpenseManager")},
            {kzLatin1List({"ViewQuote"}), kzSystemRight("rcQuote")},
        };
        d.EditCommand = QStringLiteral("MenuEditSale");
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

TSalesManagerForm::TSalesManagerForm(QWidget *AOwner)
    : KzDocumentListWindow(
        AOwner, shape(),
        [this](const QString &name) { return kzTabMenuOperation(this, salesManagerMenusOperations(), name); },
        {&TSalesManagerDMForm::Sale_OrderDataSource, &TSalesManagerDMForm::Sale_Order_DetailDataSource,
         &TSalesManagerDMForm::Sale_OrderDataSet})
{
}

// ---------------------------------------------------------------- commands

void TSalesManagerForm::MenuNewSaleClick()
{
    if (m_dm)
        m_dm->NewSale();
}

void TSalesManagerForm::MenuReNewSaleClick()
{
    if (m_dm)
        m_dm->ReNewSale();
}

void TSalesManagerForm::MenuEditSaleClick()
{
    if (m_dm)
        m_dm->EditSale();
}

void TSalesManagerForm::MenuDeleteSaleClick()
{
    if (m_dm)
        m_dm->DeleteSale();
}

void TSalesManagerForm::MenuAddExpenseClick()
{
    if (m_dm)
        m_dm->AddExpense();
}

void TSalesManagerForm::MenuViewExpenseClick()
{
    if (m_dm)
        m_dm->ViewExpense();
}

void TSalesManagerForm::MenuConsignmentClick()
{
    if (!hasRows())
        return;
    const TSelectType kind = m_dm->CurrentType == SOTChannel ? TSelectType::stChannel : TSelectType::stSale;
    KzSalesFace::get().NewConsignment_1(current(QStringLiteral("Sale_Order_SerialNO")),
                                        current(QStringLiteral("Cust_Name")), QString::fromLatin1(kConsignmentLog),
                                        current(QStringLiteral("Cust_ID")), kind);
}

void TSalesManagerForm::MenuContractClick()
{
    if (!hasRows())
        return;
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

void TSalesManagerForm::ViewCustomerClick()
{
    if (!hasRows())
        return;
    if (m_dm->CurrentType == SOTChannel)
        KzPartnersFace::get().ShowChannelByChannel_Name(current(QStringLiteral("Cust_Name")));
    else
        KzCustomersFace::get().ShowCustomerByCust_ID(kzQuotedLiteral(current(QStringLiteral("Cust_ID"))));
}

void TSalesManagerForm::ViewQuoteClick()
{
    const QString quote = current(QStringLiteral("Quote_Order_ID"));
    if (!quote.trimmed().isEmpty())
        KzQuoteContractFace::get().ViewQuote(quote);
}

void TSalesManagerForm::AddSchedulerEventClick()
{
    // The entry is the order's: its key, its number as the title.
    if (!hasRows())
        return;
    const auto party = m_dm->CurrentType == SOTChannel ? KzSchedulerServices::PartyKind::Channel
                                                       : KzSchedulerServices::PartyKind::Customer;
    if (!KzSchedulerServices::AddEvent(
            party, current(QStringLiteral("Sale_Order_ID")), current(QStringLiteral("Sale_Order_SerialNO")),
            current(QStringLiteral("Sale_Order_Memo")), current(QStringLiteral("Cust_Name")), QString(), QString()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}
