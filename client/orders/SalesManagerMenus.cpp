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
#include "client/kit/KzGridCommands.h"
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

using Run = KzTabCommandRun;
using W = TSalesManagerForm;
namespace S = KzMenuState;

const QString kReviewField = QStringLiteral("Sale_Order_Review");
const char *const kConsignmentLog = "customers_consignment";
const char *const kContractLog = "customers_contract";

KzTabMenuCommand cmd(const char *name, const char *key = nullptr, Run run = Run::Window)
{
    const QByteArray own = "SalesManagerForm_" + QByteArray(name);
    return kzTabCommand(name, key ? key : own.constData(), run);
}

KzTabMenuCommand sep(KzTabMenuCommand c)
{
    return kzAfterSeparator(std::move(c));
}

// The five grid commands of a menu under the window's names.
QList<KzTabMenuCommand> gridCommands(const char *print, const char *exportName, const char *columns, const char *expand,
                                     const char *collapse)
{
    return {sep(cmd(print, nullptr, Run::Print)), cmd(exportName, nullptr, Run::Export),
            sep(cmd(columns, "MainForm_ShowColumn", Run::Columns)),
            sep(cmd(expand, "MainForm_FullExpand", Run::Expand)),
            cmd(collapse, "MainForm_FullCollapse", Run::Collapse)};
}

KzMenuStateEntry when(QStringList commands, unsigned conditions, QList<KzRightNeed> rights = {})
{
    return KzMenuStateEntry{std::move(commands), conditions, std::move(rights)};
}

KzRightNeed systemRight(const char *rightClass)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtSystem, roReadOnly};
}

// The commands the window runs, by the name their menu row gives.
const QList<KzTabMenuOperation<W>> &operations()
{
    static const QList<KzTabMenuOperation<W>> rows = {
        {"MenuNewSale", &W::MenuNewSaleClick},
        {"MenuReNewSale", &W::MenuReNewSaleClick},
        {"MenuEditSale", &W::MenuEditSaleClick},
        {"MenuDeleteSale", &W::MenuDeleteSaleClick},
        {"MenuContract", &W::MenuContractClick},
        {"MenuConsignment", &W::MenuConsignmentClick},
        {"ViewCustomer", &W::ViewCustomerClick},
        {"ViewQuote", &W::ViewQuoteClick},
        {"MenuReview", &W::MenuReviewClick},
        {"MenuUnReview", &W::MenuUnReviewClick},
        {"MenuAddExpense", &W::MenuAddExpenseClick},
        {"MenuViewExpense", &W::MenuViewExpenseClick},
        {"AddSchedulerEvent", &W::AddSchedulerEventClick},
    };
    return rows;
}

} // namespace

// ---------------------------------------------------------------- the tables

const QList<KzTabMenuCommand> &TSalesManagerForm::orderMenuCommands()
{
    static const QList<KzTabMenuCommand> commands = [] {
        QList<KzTabMenuCommand> c = {
            cmd("MenuNewSale"),
            cmd("MenuReNewSale"),
            kzViewCaption(cmd("MenuEditSale", "SalesManagerForm_EditSale"), "CustomerForm_ViewSale"),
            cmd("MenuDeleteSale"),
            sep(cmd("MenuContract", "CustomerForm_ConvertContract")),
            sep(cmd("MenuConsignment", "ExpressageManagerForm_NewConsignment")),
            sep(cmd("ViewCustomer")),
            cmd("ViewQuote"),
            sep(cmd("MenuReview")),
            cmd("MenuUnReview"),
            sep(cmd("MenuAddExpense")),
            cmd("MenuViewExpense"),
            sep(cmd("AddSchedulerEvent")),
        };
        c << gridCommands("MenuMainPrint", "MenuMainExport", "SetGrid_Main", "FullExpandSale", "FullCollapseSale");
        return c;
    }();
    return commands;
}

const QList<KzTabMenuCommand> &TSalesManagerForm::lineMenuCommands()
{
    static const QList<KzTabMenuCommand> commands = gridCommands(
        "MenuDetailPrint", "MenuDetailExport", "SetGrid_Detail", "FullExpandSale_Detail", "FullCollapseSale_Detail");
    return commands;
}

const QList<KzMenuStateEntry> &TSalesManagerForm::orderMenuStateRules()
{
    static const QList<KzMenuStateEntry> rules = {
        when(kzLatin1List({"MenuEditSale"}), S::Rows),
        when(kzLatin1List({"MenuReview", "MenuDeleteSale"}), S::Rows | S::NotReviewed),
        when(kzLatin1List({"MenuUnReview"}), S::Rows | S::Reviewed),
        when(kzLatin1List({"MenuConsignment"}), S::Rows, {systemRight("rcExpressage")}),
        when(kzLatin1List({"MenuContract"}), S::Rows, {KzRightNeed{QStringLiteral("rcContract"), rtEdit, roInsert}}),
        when(kzLatin1List({"ViewQuote"}), S::Rows | QuotedState),
    };
    return rules;
}

const QList<TSalesManagerForm::RightShown> &TSalesManagerForm::rightsShown()
{
    static const QList<RightShown> rows = {
        {kzLatin1List({"MenuReview", "MenuUnReview"}), systemRight("rcSalesReview")},
        {kzLatin1List({"MenuAddExpense", "MenuViewExpense"}), systemRight("rcExpenseManager")},
        {kzLatin1List({"ViewQuote"}), systemRight("rcQuote")},
    };
    return rows;
}

// ---------------------------------------------------------------- building

void TSalesManagerForm::buildMenus()
{
    // The window's own commands; the grid commands come from their helper.
    const auto gridCommandsOf = [this](const QList<KzTabMenuCommand> &commands, TKzGrid *grid) {
        auto *grids = new KzGridCommands(this, kzGridCommandNames(commands),
                                         [grid = QPointer<TKzGrid>(grid)] { return grid.data(); });
        m_commands.adopt(grids->actions());
        return grids;
    };
    kzMakeWindowCommands(m_commands, this, orderMenuCommands(), operations());
    m_mainGridCommands = gridCommandsOf(orderMenuCommands(), KzGrid12);
    m_detailGridCommands = gridCommandsOf(lineMenuCommands(), KzGrid1);
    const auto find = [this](const QString &name) { return Command(name); };
    dxBarPopupMenu1 = kzBuildTabMenu(this, QStringLiteral("dxBarPopupMenu1"), orderMenuCommands(), find);
    dxBarPopupMenu2 = kzBuildTabMenu(this, QStringLiteral("dxBarPopupMenu2"), lineMenuCommands(), find);
}

// ---------------------------------------------------------------- rights and state

bool TSalesManagerForm::rightHeld(const KzRightNeed &need) const
{
    return DM_ClientForm && DM_ClientForm->HasRight(need.rightClass, need.kind, need.oper);
}

void TSalesManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    for (const RightShown &row : rightsShown()) {
        const bool held = rightHeld(row.need);
        for (const QString &name : row.commands)
            if (QAction *action = Command(name))
                action->setVisible(held);
    }
    const auto granted = [this](const QString &rightClass) {
        return rightHeld(KzRightNeed{rightClass, rtSystem, roReadOnly});
    };
    m_mainGridCommands->applyRights(granted);
    m_detailGridCommands->applyRights(granted);
}

bool TSalesManagerForm::hasOrders() const
{
    return m_dm && kzHasRows(m_dm->Sale_OrderDataSet);
}

QString TSalesManagerForm::current(const char *field) const
{
    return hasOrders() ? kzFieldText(m_dm->Sale_OrderDataSet, QString::fromLatin1(field)) : QString();
}

void TSalesManagerForm::dxBarPopupMenu1Popup()
{
    if (!m_dm)
        return;
    const KzDataSet &orders = m_dm->Sale_OrderDataSet;
    const bool reviewed = kzMenuStateHolds(orders, orders, kReviewField, S::Rows | S::Reviewed);
    const auto find = [this](const QString &name) { return Command(name); };
    kzSetTabMenuCaptions(orderMenuCommands(), find, reviewed, QString());
    KzMenuStateHooks hooks;
    hooks.holds = [this, &orders](unsigned conditions) {
        if ((conditions & QuotedState) && current("Quote_Order_ID").trimmed().isEmpty())
            return false;
        return kzMenuStateHolds(orders, orders, kReviewField, conditions & ~QuotedState);
    };
    hooks.right = [this](const KzRightNeed &need) { return rightHeld(need); };
    hooks.setEnabled = [this](const QString &name, bool enabled) {
        if (QAction *action = Command(name))
            action->setEnabled(enabled);
    };
    kzApplyMenuStateRules(orderMenuStateRules(), hooks, false);
}

// ---------------------------------------------------------------- commands

void TSalesManagerForm::cxGridDBTableView7DblClick()
{
    if (hasOrders())
        MenuEditSaleClick();
}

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
    if (!hasOrders())
        return;
    const TSelectType kind = m_dm->CurrentType == SOTChannel ? TSelectType::stChannel : TSelectType::stSale;
    KzSalesFace::get().NewConsignment_1(current("Sale_Order_SerialNO"), current("Cust_Name"),
                                        QString::fromLatin1(kConsignmentLog), current("Cust_ID"), kind);
}

void TSalesManagerForm::MenuContractClick()
{
    if (!hasOrders())
        return;
    const KzMoney total = m_dm->Sale_OrderDataSet.FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency();
    if (m_dm->CurrentType == SOTChannel)
        KzQuoteContractFace::get().NewContractbyChannel(current("Cust_ID"), current("Cust_Name"),
                                                        current("Sale_Order_User"), current("Sale_Order_ID"),
                                                        current("Quote_Order_ID"), total);
    else
        KzQuoteContractFace::get().NewContractbyCustomer(
            current("Cust_ID"), current("Cust_Name"), current("Sale_Order_User"), current("Sale_Order_ID"),
            QString::fromLatin1(kContractLog), current("Quote_Order_ID"), total);
}

void TSalesManagerForm::ViewCustomerClick()
{
    if (!hasOrders())
        return;
    if (m_dm->CurrentType == SOTChannel)
        KzPartnersFace::get().ShowChannelByChannel_Name(current("Cust_Name"));
    else
        KzCustomersFace::get().ShowCustomerByCust_ID(kzQuotedLiteral(current("Cust_ID")));
}

void TSalesManagerForm::ViewQuoteClick()
{
    const QString quote = current("Quote_Order_ID");
    if (!quote.trimmed().isEmpty())
        KzQuoteContractFace::get().ViewQuote(quote);
}

void TSalesManagerForm::AddSchedulerEventClick()
{
    // The entry is the order's: its key, its number as the title.
    if (!hasOrders())
        return;
    const auto party = m_dm->CurrentType == SOTChannel ? KzSchedulerServices::PartyKind::Channel
                                                       : KzSchedulerServices::PartyKind::Customer;
    if (!KzSchedulerServices::AddEvent(party, current("Sale_Order_ID"), current("Sale_Order_SerialNO"),
                                       current("Sale_Order_Memo"), current("Cust_Name"), QString(), QString()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

// ---------------------------------------------------------------- batches

QList<KzBatchReview::Document> TSalesManagerForm::selectedOrders() const
{
    QList<KzBatchReview::Document> documents;
    if (!m_dm || !m_dm->Sale_OrderDataSet.Active())
        return documents;
    const KzDataSet &orders = m_dm->Sale_OrderDataSet;
    QList<int> rows = KzGrid12->selectedDataRows();
    if (rows.isEmpty() && KzGrid12->focusedDataRow() >= 0)
        rows << KzGrid12->focusedDataRow();
    const int id = orders.fieldIndex(QStringLiteral("Sale_Order_ID"));
    const int number = orders.fieldIndex(QStringLiteral("Sale_Order_SerialNO"));
    const int review = orders.fieldIndex(kReviewField);
    if (id < 0 || number < 0 || review < 0)
        return documents;
    for (int row : std::as_const(rows)) {
        KzBatchReview::Document d;
        d.Id = orders.valueAt(row, id).toString();
        d.Number = orders.valueAt(row, number).toString();
        d.Reviewed = orders.valueAt(row, review).toBool();
        documents << d;
    }
    return documents;
}

void TSalesManagerForm::runBatch(bool review)
{
    if (!m_dm)
        return;
    KzBatchReview::Request request;
    request.Selected = selectedOrders();
    request.Review = review;
    request.QuestionKey = review ? QStringLiteral("SalesManagerForm_ReviewQuestion")
                                 : QStringLiteral("SalesManagerForm_UnReviewQuestion");
    request.HintKey = QStringLiteral("SalesManagerForm_hint");
    request.Parent = this;
    QPointer<TSalesManagerDMForm> dm = m_dm;
    request.Locate = [dm](const QString &id) {
        return dm && dm->Sale_OrderDataSet.Locate(QStringLiteral("Sale_Order_ID"), id);
    };
    request.RunCurrent = [dm, review] {
        if (!dm)
            return false;
        const KzReviewOutcome outcome = review ? dm->ReviewSale_Order() : dm->UnReviewSale_Order();
        return outcome == KzReviewOutcome::Done;
    };
    m_lastBatch = KzBatchReview::run(request);
}

void TSalesManagerForm::MenuReviewClick()
{
    runBatch(true);
}

void TSalesManagerForm::MenuUnReviewClick()
{
    runBatch(false);
}
