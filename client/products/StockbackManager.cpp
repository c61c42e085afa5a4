/*
 * Builds the purchase-return window mostly from data: shape() describes its columns, menus, menu
 * rules and texts, and the constructor hands that to the shared list window together with pointers
 * to members of the data module. Menu commands are run by name, through backOperations() for the
 * window's own methods and through moduleCommands for the module's. A command's name therefore has
 * to read the same in the menu, in the rules and in the table that runs it.
 */
#include "client/products/StockbackManager.h"

#include "client/faces/KzMainWindowServices.h"
#include "client/products/StockDocumentColumns.h"
#include "client/products/StockbackManagerDM.h"
#include "common/util/KzUtils.h"

namespace {

using BackW = TStockbackManagerform;
using BackDM = TStockbackManagerDMForm;

const QString kBackForm = QStringLiteral("StockbackManagerForm");

// The commands the window runs itself, by the name their menu row gives
// (the batches are the list window's own).
const QList<KzTabMenuOperation<BackW>> &backOperations()
{
    static const QList<KzTabMenuOperation<BackW>> rows = {
        {"NewConsignment", &BackW::NewConsignmentClick},
        {"ViewProvide", &BackW::ViewProvideClick},
    };
    return rows;
}

} // namespace

const KzDocumentListShape &TStockbackManagerform::shape()
{
    // Built once, on the first call, and shared from then on; the constructor can use it for its
    // base because it touches no instance.
    static const KzDocumentListShape s = [] {
        const KzWindowCommandRows row(kBackForm);
        KzDocumentListShape d;
        d.FormKey = kBackForm;
        d.LogName = QString::fromLatin1(LogName);
        // The order follows the state numbers of the module's Search: 0 all, 1 unreviewed, 2
        // reviewed. InitialState 1 thus picks the second key; moving a key would part the text
        // from its filter.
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
        kzAddListGridCommands(d, "Stock");
        // Edit and delete want a listed return too (with none they would do
        // nothing).
        d.ListMenuRules = kzReviewedDocumentRules(kzLatin1List({"MenuEditStock"}), "MenuDeleteStock");
        // Appended after the assignment above, which would otherwise overwrite it.
        d.ListMenuRules << KzMenuStateEntry{
            kzLatin1List({"NewConsignment"}), KzMenuState::Rows, {kzSystemRight("rcExpressage")}};
        // The module's runReview names the same right, so the two have to change together.
        d.RightsShown = {
            {kzLatin1List({"MenuReview", "MenuUnReview"}), kzSystemRight("rcStockbackReview")},
        };
        d.EditCommand = QStringLiteral("MenuEditStock");
        // The key, number and flag fields repeat the names in KzStockbackReview::Kind(); a renamed
        // column must change in both places.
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
    : KzDocumentListWindow(AOwner, shape(), backOperations(),
                           {.listSource = &BackDM::Stockback_OrderDataSource,
                            .lineSource = &BackDM::Stockback_Order_DetailDataSource,
                            .listDataSet = &BackDM::Stockback_OrderDataSet,
                            .search = &BackDM::Search,
                            // The review of a return asks no stock question.
                            .review = &BackDM::ReviewStockback_Order,
                            .unreview = &BackDM::UnReviewStockback_Order,
                            .moduleCommands = {{"MenuNewStock", &BackDM::NewStockback},
                                               {"MenuEditStock", &BackDM::EditStockback},
                                               {"MenuDeleteStock", &BackDM::DeleteStockback}}})
{
}

// ---------------------------------------------------------------- entry points

void TStockbackManagerform::GetDataBySerialNO(const QString &SerialNO)
{
    if (TStockbackManagerform *window = openThroughCommand(KzMainWindowServices::StockbackWindowCommand))
        window->Search(SerialNO);
}

// ---------------------------------------------------------------- commands

void TStockbackManagerform::NewConsignmentClick()
{
    // m_dm can be null, so it is tested before the call; the module checks for rows again before
    // it reads the return's fields.
    if (m_dm && hasRows())
        m_dm->NewConsignment();
}
