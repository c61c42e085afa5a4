#include "client/products/StockManager.h"
#include "client/core/KzDataModule.h"

#include "client/core/DM_Client.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/products/StockDocumentColumns.h"
#include "client/products/StockManagerDM.h"
#include "client/widgets/KzGrid.h"
#include "common/util/KzUtils.h"

namespace {

using W = TStockManagerForm;
using Run = KzTabCommandRun;
namespace S = KzMenuState;

const QString kForm = QStringLiteral("StockManagerForm");

// The commands the window runs, by the name their menu row gives (the
// batches are the list window's own).
const QList<KzTabMenuOperation<W>> &operations()
{
    static const QList<KzTabMenuOperation<W>> rows = {
        {"MenuNewStock", &W::MenuNewStockClick},   {"MenuReNewStock", &W::MenuReNewStockClick},
        {"MenuEditStock", &W::MenuEditStockClick}, {"MenuDeleteStock", &W::MenuDeleteStockClick},
        {"ViewQuote", &W::ViewQuoteClick},         {"ViewProvide", &W::ViewProvideClick},
    };
    return rows;
}

} // namespace

const KzDocumentListShape &TStockManagerForm::shape()
{
    static const KzDocumentListShape s = [] {
        const KzWindowCommandRows row(kForm);
        KzDocumentListShape d;
        d.FormKey = kForm;
        d.LogName = QString::fromLatin1(LogName);
        d.StateKeys = kzLatin1List({"StockManagerForm_State3", "StockManagerForm_State1", "StockManagerForm_State2"});
        d.InitialState = 0;
        d.ListColumns = kzStockOrderListColumns();
        d.LineColumns = kzStockOrderLineColumns();
        d.ListMenu = {
            row("MenuNewStock"),
            row("MenuReNewStock"),
            kzViewCaption(row("MenuEditStock", "StockManagerForm_EditStock"), "StockManagerForm_ViewStock"),
            row("MenuDeleteStock"),
            row.separated("ViewQuote"),
            row("ViewProvide"),
            row.separated("MenuReview"),
            row("MenuUnReview"),
        };
        d.ListMenu << kzWindowGridCommands(kForm, "MenuMainPrint", "MenuMainExport", "SetGrid_Main", "FullExpandSale",
                                           "FullCollapseSale");
        d.LineMenu = kzWindowGridCommands(kForm, "MenuDetailPrint", "MenuDetailExport", "SetGrid_Detail",
                                          "FullExpandSale_Detail", "FullCollapseSale_Detail");
        // The edit command is there for any listed order (a reviewed one
        // opens read-only).
        d.ListMenuRules = {
            {kzLatin1List({"MenuEditStock"}), S::Rows, {}},
            {kzLatin1List({"MenuReview", "MenuDeleteStock"}), S::Rows | S::NotReviewed, {}},
            {kzLatin1List({"MenuUnReview"}), S::Rows | S::Reviewed, {}},
            {kzLatin1List({"ViewQuote"}), S::Rows | QuotedState, {}},
        };
        d.RightsShown = {
            {kzLatin1List({"MenuReview", "MenuUnReview"}), kzSystemRight("rcStockReview")},
            {kzLatin1List({"ViewQuote"}), kzSystemRight("rcQuote")},
        };
        d.EditCommand = QStringLiteral("MenuEditStock");
        d.IdField = QStringLiteral("Stock_ID");
        d.NumberField = QStringLiteral("Stock_SerialNO");
        d.ReviewField = QStringLiteral("Stock_Review");
        d.UserField = QStringLiteral("Stock_UserName");
        d.QuoteField = QStringLiteral("Quote_Order_ID");
        d.ReviewQuestionKey = QStringLiteral("StockManagerForm_ReviewQuestion");
        d.UnReviewQuestionKey = QStringLiteral("StockManagerForm_UnReviewQuestion");
        d.HintKey = QStringLiteral("StockManagerForm_Hint");
        return d;
    }();
    return s;
}

TStockManagerForm::TStockManagerForm(QWidget *AOwner)
    : KzDocumentListWindow(
        AOwner, shape(), [this](const QString &name) { return kzTabMenuOperation(this, operations(), name); },
        {&TStockManagerDMForm::Stock_OrderDataSource, &TStockManagerDMForm::Stock_Order_DetailDataSource,
         &TStockManagerDMForm::Stock_OrderDataSet})
{
}

void TStockManagerForm::runSearch(const KzDocumentFilter &filter)
{
    if (m_dm)
        m_dm->GetData(filter);
}

bool TStockManagerForm::reviewCurrent(bool review)
{
    // The review of a purchase asks no stock question: done unless it raised.
    if (!m_dm)
        return false;
    if (review)
        m_dm->Review();
    else
        m_dm->UnReview();
    return true;
}

// ---------------------------------------------------------------- entry points

TStockManagerForm *TStockManagerForm::openWindow()
{
    if (!DM_ClientForm)
        return nullptr;
    auto *module = qobject_cast<TStockManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(TStockManagerDMForm::RegistryName)));
    return module ? module->Window.data() : nullptr;
}

void TStockManagerForm::GetDataBySerialNO(const QString &SerialNO)
{
    using namespace KzMainWindowServices;
    if (!CommandShown(StockWindowCommand))
        return;
    ClickCommand(StockWindowCommand);
    if (TStockManagerForm *window = openWindow())
        window->Search(SerialNO);
}

// ---------------------------------------------------------------- commands

void TStockManagerForm::MenuNewStockClick()
{
    if (m_dm)
        m_dm->NewStock();
}

void TStockManagerForm::MenuReNewStockClick()
{
    if (m_dm)
        m_dm->ReNewStock();
}

void TStockManagerForm::MenuEditStockClick()
{
    if (m_dm)
        m_dm->EditStock();
}

void TStockManagerForm::MenuDeleteStockClick()
{
    if (m_dm)
        m_dm->DeleteStock();
}

void TStockManagerForm::ViewQuoteClick()
{
    const QString quote = current(QStringLiteral("Quote_Order_ID"));
    if (!quote.trimmed().isEmpty())
        KzQuoteContractFace::get().ViewQuote(quote);
}

void TStockManagerForm::ViewProvideClick()
{
    if (hasRows())
        KzPartnersFace::get().ShowProvideByProvide_Name(current(QStringLiteral("Provide_Name")));
}
