#include "client/products/StockbackManager.h"
#include "client/core/KzDataModule.h"

#include "client/core/DM_Client.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/products/StockDocumentColumns.h"
#include "client/products/StockbackManagerDM.h"
#include "client/widgets/KzGrid.h"
#include "common/util/KzUtils.h"

namespace {

using StockbackManagerW = TStockbackManagerform;
using StockbackManagerRun = KzTabCommandRun;
namespace StockbackManagerS = KzMenuState;

const QString kStockbackManagerForm = QStringLiteral("StockbackManagerForm");

// The commands the window runs, by the name their menu row gives (the
// batches are the list window's own).
const QList<KzTabMenuOperation<StockbackManagerW>> &stockbackManagerOperations()
{
    static const QList<KzTabMenuOperation<StockbackManagerW>> rows = {
        {"MenuNewStock", &StockbackManagerW::MenuNewStockClick},
        {"MenuEditStock", &StockbackManagerW::MenuEditStockClick},
        {"MenuDeleteStock", &StockbackManagerW::MenuDeleteStockClick},
        {"NewConsignment", &StockbackManagerW::NewConsignmentClick},
        {"ViewProvide", &StockbackManagerW::ViewProvideClick},
    };
    return rows;
}

} // namespace

const KzDocumentListShape &TStockbackManagerform::shape()
{
    static const KzDocumentListShape s = [] {
        const KzWindowCommandRows row(kStockbackManagerForm);
        KzDocumentListShape d;
        d.FormKey = kStockbackManagerForm;
        d.LogName = QString::fromLatin1(LogName);
        d.StateKeys =
            kzLatin1List({"StockbackManagerForm_State3", "StockbackManagerForm_State1", "StockbackManagerForm_State2"});
        // The window opens on the unreviewed returns.
        d.InitialState = 1;
        d.ListColumns = kzStockbackOrderListColumns();
        d.LineColumns = kzStockbackOrderLineColumns();
        d.ListMenu = {
            row("MenuNewStock", "StockbackManagerForm_NewStockback"),
            kzViewCaption(row("MenuEditStock", "StockbackManagerForm_EditStockback"),
                          "StockbackManagerForm_ViewStockback"),
            row("MenuDeleteStock", "StockbackManagerForm_DeleteStockback"),
            row.separated("NewConsignment", "ExpressageManagerForm_NewConsignment"),
            row.separated("ViewProvide"),
            row.separated("MenuReview"),
            row("MenuUnReview"),
        };
        d.ListMenu << kzWindowGridCommands(kStockbackManagerForm, "MenuMainPrint", "MenuMainExport", "SetGrid_Main",
                                           "FullExpandStock", "FullCollapseStock");
        d.LineMenu = kzWindowGridCommands(kStockbackManagerForm, "MenuDetailPrint", "MenuDetailExport",
                                          "SetGrid_Detail", "FullExpandStock_Detail", "FullCollapseStock_Detail");
        // Edit and delete want a listed return too (with none they would do
        // nothing).
        d.ListMenuRules = {
            {kzLatin1List({"MenuEditStock"}), StockbackManagerS::Rows, {}},
            {kzLatin1List({"MenuReview", "MenuDeleteStock"}),
             StockbackManagerS::Rows | StockbackManagerS::NotReviewed,
             {}},
            {kzLatin1List({"MenuUnReview"}), StockbackManagerS::Rows | StockbackManagerS::Reviewed, {}},
            {kzLatin1List({"NewConsignment"}), StockbackManagerS::Rows, {kzSystemRight("rcExpressage")}},
        };
        d.RightsShown = {
            {kzLatin1List({"MenuReview", "MenuUnReview"}), kzSystemRight("rcStockbackReview")},
        };
        d.EditCommand = QStringLiteral("MenuEditStock");
        d.IdField = QStringLiteral("Stockback_ID");
        d.NumberField = QStringLiteral("Stockback_SerialNO");
        d.ReviewField = QStringLiteral("Stockback_Review");
        d.UserField = QStringLiteral("User_Name");
        d.ReviewQuestionKey = QStringLiteral("StockbackManagerForm_ReviewQuestion");
        d.UnReviewQuestionKey = QStringLiteral("StockbackManagerForm_UnReviewQuestion");
        d.HintKey = QStringLiteral("StockbackManagerForm_hint");
        return d;
    }();
    return s;
}

TStockbackManagerform::TStockbackManagerform(QWidget *AOwner)
    : KzDocumentListWindow(
        AOwner, shape(),
        [this](const QString &name) { return kzTabMenuOperation(this, stockbackManagerOperations(), name); },
        {&TStockbackManagerDMForm::Stockback_OrderDataSource,
         &TStockbackManagerDMForm::Stockback_Order_DetailDataSource, &TStockbackManagerDMForm::Stockback_OrderDataSet})
{
}

void TStockbackManagerform::runSearch(const KzDocumentFilter &filter)
{
    if (m_dm)
        m_dm->Search(filter);
}

bool TStockbackManagerform::reviewCurrent(bool review)
{
    // The review of a return asks no stock question: done unless it raised.
    if (!m_dm)
        return false;
    if (review)
        m_dm->ReviewStockback_Order();
    else
        m_dm->UnReviewStockback_Order();
    return true;
}

// ---------------------------------------------------------------- entry points

TStockbackManagerform *TStockbackManagerform::openWindow()
{
    if (!DM_ClientForm)
        return nullptr;
    auto *module = qobject_cast<TStockbackManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(TStockbackManagerDMForm::RegistryName)));
    return module ? module->Window.data() : nullptr;
}

void TStockbackManagerform::GetDataBySerialNO(const QString &SerialNO)
{
    using namespace KzMainWindowServices;
    if (!CommandShown(StockbackWindowCommand))
        return;
    ClickCommand(StockbackWindowCommand);
    if (TStockbackManagerform *window = openWindow())
        window->Search(SerialNO);
}

// ---------------------------------------------------------------- commands

void TStockbackManagerform::MenuNewStockClick()
{
    if (m_dm)
        m_dm->NewStockback();
}

void TStockbackManagerform::MenuEditStockClick()
{
    if (m_dm)
        m_dm->EditStockback();
}

void TStockbackManagerform::MenuDeleteStockClick()
{
    if (m_dm)
        m_dm->DeleteStockback();
}

void TStockbackManagerform::NewConsignmentClick()
{
    if (m_dm && hasRows())
        m_dm->NewConsignment();
}

void TStockbackManagerform::ViewProvideClick()
{
    if (hasRows())
        KzPartnersFace::get().ShowProvideByProvide_Name(current(QStringLiteral("Provide_Name")));
}
