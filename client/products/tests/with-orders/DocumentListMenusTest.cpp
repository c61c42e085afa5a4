// What the document list windows show in their menus, item by item and in
// order, and when each item is enabled: the shared list window builds the
// grid commands and the review rules of every kind, so a change there shows
// in every kind's menu at once.
#include <gtest/gtest.h>

#include <QStringList>

#include "QStringPrinter.h"
#include "client/kit/KzDocumentListForm.h"
#include "client/orders/SalebackManager.h"
#include "client/orders/SalesManager.h"
#include "client/products/Product_RedressalManager.h"
#include "client/products/StockManager.h"
#include "client/products/StockbackManager.h"

namespace {

// "-" for a separator, then "name=caption key" and, where the caption
// changes for a reviewed document, "/view key".
QString menuText(const QList<KzTabMenuCommand> &menu)
{
    // The whole menu becomes one string, so a single comparison covers items, order, separators
    // and captions. An item with a separator and no second caption reads
    // "-ViewCustomer=SalesManagerForm_ViewCustomer".
    QStringList items;
    for (const KzTabMenuCommand &c : menu) {
        QString item = (c.separatorBefore ? QStringLiteral("-") : QString()) + c.name + u'=' + c.captionKey;
        // The slash appears only when a second caption is set, so
        // "MenuEditSale=SalesManagerForm_EditSale/CustomerForm_ViewSale" also differs from the
        // same item without its view caption.
        if (!c.viewCaptionKey.isEmpty())
            item += u'/' + c.viewCaptionKey;
        items << item;
    }
    // A space parts the items, so names and caption keys must not contain one if the text is to
    // stay unambiguous.
    return items.join(u' ');
}

// "commands:conditions:right classes" per rule.
QString rulesText(const QList<KzMenuStateEntry> &rules)
{
    // Rules are written in their declared order, and the commands within a rule in theirs, so
    // regrouping commands or moving a rule changes the text even if the conditions stay the same.
    QStringList out;
    for (const KzMenuStateEntry &rule : rules) {
        QStringList rights;
        for (const KzRightNeed &need : rule.rights)
            rights << need.rightClass;
        // The conditions are printed in hexadecimal without a prefix: "a" is 10, the bits 8 and 2
        // together, "12" is 18 (16 + 2), and "1002" is 4098 (4096 + 2). The second colon is
        // written even when no right is needed, so a rule without rights ends in a colon, as in
        // "MenuReview,MenuDeleteSale:a:", and one with a right reads
        // "MenuConsignment:2:rcExpressage".
        out << rule.commands.join(u',') + u':' + QString::number(rule.conditions, 16) + u':' + rights.join(u',');
    }
    return out.join(u' ');
}

// One window's expected texts, in the formats that menuText and rulesText produce.
struct ListMenus
{
    // Used only to name the window in a failure message.
    const char *window;
    // A plain function pointer, so each form's shape() must be a static member. The test can then
    // ask for the shape without creating a form.
    const KzDocumentListShape &(*shape)();
    const char *listMenu;
    const char *lineMenu;
    const char *rules;
};

} // namespace

// Compares the declared shapes as data: the test opens no window and evaluates no rule. Adjacent
// literals are joined with nothing between them, so the space at the end of a piece is the
// separator between two items, and losing it fuses them into one. The transfers differ from the
// other four kinds: their edit item has no view caption and no rule, and delete has a rule of its
// own with 8 where the others share "a" with review. A deliberate change to the shared commands
// has to be entered in every row it reaches.
TEST(DocumentListMenus, EachWindowKeepsItsMenusItemsOrderCaptionsAndRules)
{
    // clang-format off
    const ListMenus cases[] = {
        {"sale orders", &TSalesManagerForm::shape,
         "MenuNewSale=SalesManagerForm_MenuNewSale MenuReNewSale=SalesManagerForm_MenuReNewSale "
         "MenuEditSale=SalesManagerForm_EditSale/CustomerForm_ViewSale MenuDeleteSale=SalesManagerForm_MenuDeleteSale "
         "-MenuContract=CustomerForm_ConvertContract -MenuConsignment=ExpressageManagerForm_NewConsignment "
         "-ViewCustomer=SalesManagerForm_ViewCustomer ViewQuote=SalesManagerForm_ViewQuote "
         "-MenuReview=SalesManagerForm_MenuReview MenuUnReview=SalesManagerForm_MenuUnReview "
         "-MenuAddExpense=SalesManagerForm_MenuAddExpense MenuViewExpense=SalesManagerForm_MenuViewExpense "
         "-AddSchedulerEvent=SalesManagerForm_AddSchedulerEvent -MenuMainPrint=SalesManagerForm_MenuMainPrint "
         "MenuMainExport=SalesManagerForm_MenuMainExport -SetGrid_Main=MainForm_ShowColumn "
         "-FullExpandSale=MainForm_FullExpand FullCollapseSale=MainForm_FullCollapse",
         "-MenuDetailPrint=SalesManagerForm_MenuDetailPrint MenuDetailExport=SalesManagerForm_MenuDetailExport "
         "-SetGrid_Detail=MainForm_ShowColumn -FullExpandSale_Detail=MainForm_FullExpand "
         "FullCollapseSale_Detail=MainForm_FullCollapse",
         "MenuEditSale:2: MenuReview,MenuDeleteSale:a: MenuUnReview:12: MenuConsignment:2:rcExpressage "
         "MenuContract:2:rcContract ViewQuote:1002:"},
        {"sale returns", &TSalebackManagerForm::shape,
         "MenuNewSale=SalebackManagerForm_NewSaleback "
         "MenuEditSale=SalebackManagerForm_EditSaleback/SetSaleback_OrderForm_Viewback "
         "MenuDeleteSale=SalebackManagerForm_DeleteSaleback -ViewCustomer=SalebackManagerForm_ViewCustomer "
         "-MenuReview=SalebackManagerForm_MenuReview MenuUnReview=SalebackManagerForm_MenuUnReview "
         "-MenuMainPrint=SalebackManagerForm_MenuMainPrint MenuMainExport=SalebackManagerForm_MenuMainExport "
         "-SetGrid_Main=MainForm_ShowColumn -FullExpandSale=MainForm_FullExpand "
         "FullCollapseSale=MainForm_FullCollapse",
         "-MenuDetailPrint=SalebackManagerForm_MenuDetailPrint MenuDetailExport=SalebackManagerForm_MenuDetailExport "
         "-SetGrid_Detail=MainForm_ShowColumn -FullExpandSale_Detail=MainForm_FullExpand "
         "FullCollapseSale_Detail=MainForm_FullCollapse",
         "MenuEditSale,ViewCustomer:2: MenuReview,MenuDeleteSale:a: MenuUnReview:12:"},
        {"purchase orders", &TStockManagerForm::shape,
         "MenuNewStock=StockManagerForm_MenuNewStock MenuReNewStock=StockManagerForm_MenuReNewStock "
         "MenuEditStock=StockManagerForm_EditStock/StockManagerForm_ViewStock "
         "MenuDeleteStock=StockManagerForm_MenuDeleteStock -ViewQuote=StockManagerForm_ViewQuote "
         "ViewProvide=StockManagerForm_ViewProvide -MenuReview=StockManagerForm_MenuReview "
         "MenuUnReview=StockManagerForm_MenuUnReview -MenuMainPrint=StockManagerForm_MenuMainPrint "
         "MenuMainExport=StockManagerForm_MenuMainExport -SetGrid_Main=MainForm_ShowColumn "
         "-FullExpandSale=MainForm_FullExpand FullCollapseSale=MainForm_FullCollapse",
         "-MenuDetailPrint=StockManagerForm_MenuDetailPrint MenuDetailExport=StockManagerForm_MenuDetailExport "
         "-SetGrid_Detail=MainForm_ShowColumn -FullExpandSale_Detail=MainForm_FullExpand "
         "FullCollapseSale_Detail=MainForm_FullCollapse",
         "MenuEditStock:2: MenuReview,MenuDeleteStock:a: MenuUnReview:12: ViewQuote:1002:"},
        {"purchase returns", &TStockbackManagerform::shape,
         "MenuNewStock=StockbackManagerForm_NewStockback "
         "MenuEditStock=StockbackManagerForm_EditStockback/StockbackManagerForm_ViewStockback "
         "MenuDeleteStock=StockbackManagerForm_DeleteStockback "
         "-NewConsignment=ExpressageManagerForm_NewConsignment -ViewProvide=StockbackManagerForm_ViewProvide "
         "-MenuReview=StockbackManagerForm_MenuReview MenuUnReview=StockbackManagerForm_MenuUnReview "
         "-MenuMainPrint=StockbackManagerForm_MenuMainPrint MenuMainExport=StockbackManagerForm_MenuMainExport "
         "-SetGrid_Main=MainForm_ShowColumn -FullExpandStock=MainForm_FullExpand "
         "FullCollapseStock=MainForm_FullCollapse",
         "-MenuDetailPrint=StockbackManagerForm_MenuDetailPrint "
         "MenuDetailExport=StockbackManagerForm_MenuDetailExport -SetGrid_Detail=MainForm_ShowColumn "
         "-FullExpandStock_Detail=MainForm_FullExpand FullCollapseStock_Detail=MainForm_FullCollapse",
         "MenuEditStock:2: MenuReview,MenuDeleteStock:a: MenuUnReview:12: NewConsignment:2:rcExpressage"},
        {"transfers", &TProduct_RedressalManagerForm::shape,
         "MenuNewRedressal=Product_RedressalManagerForm_MenuNewRedressal "
         "MenuEditRedressal=Product_RedressalManagerForm_MenuEditRedressal "
         "MenuDeleteRedressal=Product_RedressalManagerForm_MenuDeleteRedressal "
         "-MenuReview=Product_RedressalManagerForm_MenuReview "
         "MenuUnReview=Product_RedressalManagerForm_NewUnReview "
         "-MenuPrint_Main=Product_RedressalManagerForm_MenuPrint_Main "
         "MenuExport_Main=Product_RedressalManagerForm_MenuExport_Main -MenuSetGrid_Main=MainForm_ShowColumn "
         "-MenuFullExpand_Main=MainForm_FullExpand MenuFullCollapse_Main=MainForm_FullCollapse",
         "-MenuPrint_Detail=Product_RedressalManagerForm_MenuPrint_Detail "
         "MenuExport_Detail=Product_RedressalManagerForm_MenuExport_Detail -MenuSetGrid_Detail=MainForm_ShowColumn "
         "-MenuFullExpand_Detail=MainForm_FullExpand MenuFullCollapse_Detail=MainForm_FullCollapse",
         "MenuReview:a: MenuUnReview:12: MenuDeleteRedressal:8:"},
    };
    // clang-format on
    for (const ListMenus &c : cases) {
        // All the kinds run through the same three expectations, so without the trace a failure
        // would not tell which window it belongs to.
        SCOPED_TRACE(c.window);
        const KzDocumentListShape &shape = c.shape();
        // These are EXPECT and not ASSERT, so one run reports all the texts that differ, across
        // menus and windows, instead of stopping at the first.
        EXPECT_EQ(menuText(shape.ListMenu), QString::fromLatin1(c.listMenu));
        // The line menu has its own commands and is checked apart from the list menu. Its text
        // starts with "-" for each window, since the first command already asks for a separator
        // before it.
        EXPECT_EQ(menuText(shape.LineMenu), QString::fromLatin1(c.lineMenu));
        // The rules name their commands by the same names as the menu items, so renaming a command
        // means changing both the menu text and the rules text of its row.
        EXPECT_EQ(rulesText(shape.ListMenuRules), QString::fromLatin1(c.rules));
    }
}
