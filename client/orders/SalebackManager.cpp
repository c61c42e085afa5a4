/*
 * Sets up the sales-return list window on the general document list window. shape() describes
 * captions, columns, menu, rights and key fields, and the constructor ties the base to the members
 * of the return data module that search, review and edit. Commands are matched by name, so a menu
 * row's name has to be the same in the shape, in the operation and module command tables and in
 * the row for scripted runs. The rest opens the window on a given number and shows the party of a
 * listed return.
 */
#include "client/orders/SalebackManager.h"

#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzDocumentSteps.h"
#include "client/orders/SaleOrderColumns.h"
#include "client/orders/SalebackManagerDM.h"
#include "client/widgets/KzControls.h"
#include "common/util/KzUtils.h"

namespace {

using SalebackW = TSalebackManagerForm;
using SalebackDM = TSalebackManagerDMForm;

const QString kSalebackForm = QStringLiteral("SalebackManagerForm");

// The commands the window runs, by the name their menu row gives (the
// batches are the list window's own).
const QList<KzTabMenuOperation<SalebackW>> &salebackOperations()
{
    // The name must equal that of the "ViewCustomer" row in ListMenu, or the menu row has no
    // method to run.
    static const QList<KzTabMenuOperation<SalebackW>> rows = {{"ViewCustomer", &SalebackW::ViewCustomerClick}};
    return rows;
}

} // namespace

const KzDocumentListShape &TSalebackManagerForm::shape()
{
    // Built on the first call and shared by later windows, so nothing that belongs to one window
    // or user may go in here.
    static const KzDocumentListShape s = [] {
        const KzWindowCommandRows row(kSalebackForm);
        KzDocumentListShape d;
        d.FormKey = kSalebackForm;
        d.LogName = QString::fromLatin1(LogName);
        // searchNumber sets the source box by SOTCustomer and SOTChannel, so the order of these
        // captions has to follow those values: customers, then channels.
        d.SourceKeys = kzLatin1List({"SalebackManagerForm_Source_1", "SalebackManagerForm_Source_2"});
        // The position counts, not the digit in the key: State3 stands at index 0, which stands
        // for all states, and State1 at index 1, the unreviewed returns that InitialState picks.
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
        // Has to come after ListMenu is assigned, as the assignment replaces the whole list and
        // would drop rows added before it.
        kzAddListGridCommands(d, "Sale");
        d.ListMenuRules = kzReviewedDocumentRules(kzLatin1List({"MenuEditSale", "ViewCustomer"}), "MenuDeleteSale");
        // One right governs both directions, so a user is shown review and unreview together or
        // neither.
        d.RightsShown = {
            {kzLatin1List({"MenuReview", "MenuUnReview"}), kzSystemRight("rcSalebackReview")},
        };
        // Must name a row of ListMenu; here it is the row that opens the return's editor.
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

// The table holds pointers to members, not to objects, so it can be filled before any data module
// exists; the base applies them to the module it works with.
TSalebackManagerForm::TSalebackManagerForm(QWidget *AOwner)
    : KzDocumentListWindow(AOwner, shape(), salebackOperations(),
                           {.listSource = &SalebackDM::Saleback_OrderDataSource,
                            .lineSource = &SalebackDM::Saleback_Order_DetailDataSource,
                            .listDataSet = &SalebackDM::Saleback_OrderDataSet,
                            .sourceSearch = &SalebackDM::Search,
                            // The review of a return asks no stock question.
                            .review = &SalebackDM::ReviewSaleback_Order,
                            .unreview = &SalebackDM::UnReviewSaleback_Order,
                            // The module asks "SalebackManagerForm_DeleteQuery"
                            // over this window.
                            .moduleCommands = {{"MenuNewSale", &SalebackDM::NewSaleback},
                                               {"MenuEditSale", &SalebackDM::EditSaleback},
                                               {"MenuDeleteSale", &SalebackDM::DeleteSaleback}}})
{
}

// ---------------------------------------------------------------- entry points

void TSalebackManagerForm::searchNumber(int sourceIndex, const QString &SerialNO)
{
    // The source is chosen before the search, which would otherwise look among the returns of the
    // source selected earlier.
    KzComboBox2->setCurrentIndex(sourceIndex);
    Search(SerialNO);
}

void TSalebackManagerForm::GetDataBySerialNO(const QString &SerialNO)
{
    // The number is searched in the window the command hands back; when it gives none, the call
    // ends without a search.
    TSalebackManagerForm *window = openThroughCommand(KzMainWindowServices::SalebackWindowCommand);
    if (!window)
        return;
    // The number does not say whose return it is: customers' first.
    window->searchNumber(SOTCustomer, SerialNO);
    // Channels are tried only when no customer's return was found, so a number present on both
    // sides shows the customer's. If neither has it, the window is left on channels with an empty
    // list.
    if (!window->hasRows())
        window->searchNumber(SOTChannel, SerialNO);
}

// ---------------------------------------------------------------- commands

void TSalebackManagerForm::ViewCustomerClick()
{
    // The type says whether the listed party is a customer or a channel, which the party's id
    // alone does not tell.
    if (m_dm)
        showListedParty(m_dm->FCurrentSaleback_OrderType);
}

// ---------------------------------------------------------------- scripted runs

void kzAddSalebackDocumentRow()
{
    // The strings are names of controls and commands, which the compiler does not check: after
    // renaming one in the window or the editor, change it here too.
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
    // Index 0 is the first entry of StateKeys. On the opening state a return would drop out of the
    // list once it is reviewed, and a script could not find it again to unreview it.
    row.AllStatesIndex = 0;
    row.IdField = QStringLiteral("Saleback_Order_ID");
    row.ReviewField = QStringLiteral("Saleback_Order_Review");
    // The control names from here on belong to the editor, so the KzButton1 given as OkButton is
    // not the list window's search button of the same name.
    row.Editor = QStringLiteral("SetSaleback_OrderForm");
    row.PartyBox = QStringLiteral("Edit_CustName");
    row.WarehouseBox = QStringLiteral("Edit_StorageName");
    row.AddLine = QStringLiteral("AddProduct");
    row.NumberBox = QStringLiteral("Edit_Saleback_SerialNO");
    row.TotalBox = QStringLiteral("Edit_Money");
    row.OkButton = QStringLiteral("KzButton1");
    kzDocumentWindows().add(row);
}
