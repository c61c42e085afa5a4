/*
 * Defines the purchase-order window as data on top of the shared list window. shape() describes
 * texts, columns, menus, rules and rights, operations() ties two menu names to methods of the
 * window, and the constructor ties the others to methods of the data module. A menu choice travels
 * from its row's name to one of these tables and on to the method. A name must therefore be
 * spelled alike in the menu, the rules, the rights and the command tables.
 */
#include "client/products/StockManager.h"

#include "client/faces/KzMainWindowServices.h"
#include "client/products/StockDocumentColumns.h"
#include "client/products/StockManagerDM.h"
#include "common/util/KzUtils.h"

namespace {

using W = TStockManagerForm;
using DM = TStockManagerDMForm;
namespace S = KzMenuState;

const QString kForm = QStringLiteral("StockManagerForm");

// The commands the window runs, by the name their menu row gives (the
// related records and the batches are the list window's own).
const QList<KzTabMenuOperation<W>> &operations()
{
    // These names match the ViewQuote and ViewProvide rows of the menu in shape(); the module's
    // own commands are listed in the constructor instead.
    static const QList<KzTabMenuOperation<W>> rows = {
        {"ViewQuote", &W::ViewQuoteClick},
        {"ViewProvide", &W::ViewProvideClick},
    };
    return rows;
}

} // namespace

const KzDocumentListShape &TStockManagerForm::shape()
{
    // Built on the first call and shared by all later windows, so it must hold nothing that
    // belongs to a single window.
    static const KzDocumentListShape s = [] {
        const KzWindowCommandRows row(kForm);
        KzDocumentListShape d;
        d.FormKey = kForm;
        d.LogName = QString::fromLatin1(LogName);
        // InitialState is an index into this list, not the digit in a key: 0 selects
        // StockManagerForm_State3. The scripted runs' AllStatesIndex counts on the same position.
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
        // Called after ListMenu is assigned, since that assignment would replace anything put into
        // the list earlier.
        kzAddListGridCommands(d, "Sale");
        // The edit command is there for any listed order (a reviewed one
        // opens read-only).
        d.ListMenuRules = kzReviewedDocumentRules(kzLatin1List({"MenuEditStock"}), "MenuDeleteStock");
        // Added to the rules assigned just above, so it must stay after them. The two flags are
        // joined in one mask: having a listed row is not enough, the quotation condition counts as
        // well.
        d.ListMenuRules << KzMenuStateEntry{kzLatin1List({"ViewQuote"}), S::Rows | QuotedState, {}};
        // Review and unreview hang on one right, rcStockReview, which runReview in the data module
        // also names when the command runs.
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

// shape() and operations() can be called here because neither needs a constructed window. The
// braces hold pointers to members, not values: the base applies them to a module object later, so
// the sources need not exist yet.
TStockManagerForm::TStockManagerForm(QWidget *AOwner)
    : KzDocumentListWindow(AOwner, shape(), operations(),
                           {.listSource = &DM::Stock_OrderDataSource,
                            .lineSource = &DM::Stock_Order_DetailDataSource,
                            .listDataSet = &DM::Stock_OrderDataSet,
                            .search = &DM::GetData,
                            // The review of a purchase asks no stock question.
                            .review = &DM::Review,
                            .unreview = &DM::UnReview,
                            .moduleCommands = {{"MenuNewStock", &DM::NewStock},
                                               {"MenuReNewStock", &DM::ReNewStock},
                                               {"MenuEditStock", &DM::EditStock},
                                               {"MenuDeleteStock", &DM::DeleteStock}}})
{
}

// ---------------------------------------------------------------- entry points

void TStockManagerForm::GetDataBySerialNO(const QString &SerialNO)
{
    // The pointer is null when the window could not be opened, and the search is then skipped.
    if (TStockManagerForm *window = openThroughCommand(KzMainWindowServices::StockWindowCommand))
        window->Search(SerialNO);
}
