#include "client/orders/SalebackManager.h"
#include "client/core/KzDataModule.h"

#include "client/core/DM_Client.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzDocumentSteps.h"
#include "client/orders/SaleOrderColumns.h"
#include "client/orders/SalebackManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

using W = TSalebackManagerForm;
namespace S = KzMenuState;

const QString kForm = QStringLiteral("SalebackManagerForm");

// The commands the window runs, by the name their menu row gives (the
// batches are the list window's own).
const QList<KzTabMenuOperation<W>> &operations()
{
    static const QList<KzTabMenuOperation<W>> rows = {
        {"MenuNewSale", &W::MenuNewSaleClick},
        {"MenuEditSale", &W::MenuEditSaleClick},
        {"MenuDeleteSale", &W::MenuDeleteSaleClick},
        {"ViewCustomer", &W::ViewCustomerClick},
    };
    return rows;
}

} // namespace

const KzDocumentListShape &TSalebackManagerForm::shape()
{
    static const KzDocumentListShape s = [] {
        const KzWindowCommandRows row(kForm);
        KzDocumentListShape d;
        d.FormKey = kForm;
        d.LogName = QString::fromLatin1(LogName);
        d.SourceKeys = kzLatin1List({"SalebackManagerForm_Source_1", "SalebackManagerForm_Source_2"});
        d.StateKeys =
            kzLatin1List({"SalebackManagerForm_State3", "SalebackManagerForm_State1", "SalebackManagerForm_State2"});
        // The window opens on the unreviewed returns.
        d.InitialState = 1;
        d.ListColumns = kzSalebackOrderListColumns();
        d.LineColumns = kzSalebackOrderLineColumns();
        d.ListMenu = {
            row("MenuNewSale", "SalebackManagerForm_NewSaleback"),
            kzViewCaption(row("MenuEditSale", "SalebackManagerForm_EditSaleback"), "SetSaleback_OrderForm_Viewback"),
            row("MenuDeleteSale", "SalebackManagerForm_DeleteSaleback"),
            row.separated("ViewCustomer"),
            row.separated("MenuReview"),
            row("MenuUnReview"),
        };
        d.ListMenu << kzWindowGridCommands(kForm, "MenuMainPrint", "MenuMainExport", "SetGrid_Main", "FullExpandSale",
                                           "FullCollapseSale");
        d.LineMenu = kzWindowGridCommands(kForm, "MenuDetailPrint", "MenuDetailExport", "SetGrid_Detail",
                                          "FullExpandSale_Detail", "FullCollapseSale_Detail");
        d.ListMenuRules = {
            {kzLatin1List({"MenuEditSale", "ViewCustomer"}), S::Rows, {}},
            {kzLatin1List({"MenuReview", "MenuDeleteSale"}), S::Rows | S::NotReviewed, {}},
            {kzLatin1List({"MenuUnReview"}), S::Rows | S::Reviewed, {}},
        };
        d.RightsShown = {
            {kzLatin1List({"MenuReview", "MenuUnReview"}), kzSystemRight("rcSalebackReview")},
        };
        d.EditCommand = QStringLiteral("MenuEditSale");
        d.IdField = QStringLiteral("Saleback_Order_ID");
        d.NumberField = QStringLiteral("Saleback_Order_SerialNO");
        d.ReviewField = QStringLiteral("Saleback_Order_Review");
        d.UserField = QStringLiteral("User_Name");
        d.ReviewQuestionKey = QStringLiteral("SalebackManagerForm_ReviewQuestion");
        d.UnReviewQuestionKey = QStringLiteral("SalebackManagerForm_UnReviewQuestion");
        d.HintKey = QStringLiteral("SalebackManagerForm_hint");
        return d;
    }();
    return s;
}

TSalebackManagerForm::TSalebackManagerForm(QWidget *AOwner)
    : KzDocumentListWindow(
        AOwner, shape(), [this](const QString &name) { return kzTabMenuOperation(this, operations(), name); },
        {&TSalebackManagerDMForm::Saleback_OrderDataSource, &TSalebackManagerDMForm::Saleback_Order_DetailDataSource,
         &TSalebackManagerDMForm::Saleback_OrderDataSet})
{
}

void TSalebackManagerForm::runSearch(const KzDocumentFilter &filter)
{
    if (m_dm)
        m_dm->Search(source() == SOTChannel ? SOTChannel : SOTCustomer, filter);
}

bool TSalebackManagerForm::reviewCurrent(bool review)
{
    // The review of a return asks no stock question: done unless it raised.
    if (!m_dm)
        return false;
    if (review)
        m_dm->ReviewSaleback_Order();
    else
        m_dm->UnReviewSaleback_Order();
    return true;
}

// ---------------------------------------------------------------- entry points

TSalebackManagerForm *TSalebackManagerForm::openWindow()
{
    if (!DM_ClientForm)
        return nullptr;
    auto *module = qobject_cast<TSalebackManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(TSalebackManagerDMForm::RegistryName)));
    return module ? qobject_cast<TSalebackManagerForm *>(module->Window.data()) : nullptr;
}

void TSalebackManagerForm::searchNumber(int sourceIndex, const QString &SerialNO)
{
    KzComboBox2->setCurrentIndex(sourceIndex);
    Search(SerialNO);
}

void TSalebackManagerForm::GetDataBySerialNO(const QString &SerialNO)
{
    using namespace KzMainWindowServices;
    if (!CommandShown(SalebackWindowCommand))
        return;
    ClickCommand(SalebackWindowCommand);
    TSalebackManagerForm *window = openWindow();
    if (!window)
        return;
    // The number does not say whose return it is: customers' first.
    window->searchNumber(SOTCustomer, SerialNO);
    if (!window->hasRows())
        window->searchNumber(SOTChannel, SerialNO);
}

// ---------------------------------------------------------------- commands

void TSalebackManagerForm::MenuNewSaleClick()
{
    if (m_dm)
        m_dm->NewSaleback();
}

void TSalebackManagerForm::MenuEditSaleClick()
{
    if (m_dm)
        m_dm->EditSaleback();
}

void TSalebackManagerForm::MenuDeleteSaleClick()
{
    // The module asks "SalebackManagerForm_DeleteQuery" over this window.
    if (m_dm)
        m_dm->DeleteSaleback();
}

void TSalebackManagerForm::ViewCustomerClick()
{
    if (!m_dm || !hasRows())
        return;
    // The list's source, not the box, which the user may have changed since.
    if (m_dm->FCurrentSaleback_OrderType == SOTChannel)
        KzPartnersFace::get().ShowChannelByChannel_Name(current(QStringLiteral("Cust_Name")));
    else
        KzCustomersFace::get().ShowCustomerByCust_ID(kzQuotedLiteral(current(QStringLiteral("Cust_ID"))));
}

// ---------------------------------------------------------------- scripted runs

void kzAddSalebackDocumentRow()
{
    KzDocumentWindowRow row;
    row.Window = QStringLiteral("SalebackManagerForm");
    row.ListGrid = QStringLiteral("KzGrid12");
    row.KeywordBox = QStringLiteral("KzEdit1");
    row.SearchButton = QStringLiteral("KzButton1");
    row.NewCommand = QStringLiteral("MenuNewSale");
    row.DeleteCommand = QStringLiteral("MenuDeleteSale");
    row.ReviewCommand = QStringLiteral("MenuReview");
    row.UnReviewCommand = QStringLiteral("MenuUnReview");
    // The window opens on the unreviewed returns.
    row.StateBox = QStringLiteral("KzComboBox1");
    row.AllStatesIndex = 0;
    row.IdField = QStringLiteral("Saleback_Order_ID");
    row.ReviewField = QStringLiteral("Saleback_Order_Review");
    row.Editor = QStringLiteral("SetSaleback_OrderForm");
    row.PartyBox = QStringLiteral("Edit_CustName");
    row.WarehouseBox = QStringLiteral("Edit_StorageName");
    row.AddLine = QStringLiteral("AddProduct");
    row.NumberBox = QStringLiteral("Edit_Saleback_SerialNO");
    row.TotalBox = QStringLiteral("Edit_Money");
    row.OkButton = QStringLiteral("KzButton1");
    kzDocumentWindows().add(row);
}
