/*
 * Registers both purchase windows with the table that scripted runs use to drive documents.
 * purchaseRow fills in the names the two windows share, then kzAddStockDocumentRows completes one
 * copy for each window with its own fields, editor and boxes. The entries are plain strings, so a
 * renamed widget or command must be changed here too.
 */
#include "client/products/StockDocumentRows.h"

#include "client/kit/KzDocumentSteps.h"

namespace {

// What both windows share: the list's controls and commands, the editor's
// supplier and warehouse boxes, its add-line command and its amount box.
KzDocumentWindowRow purchaseRow()
{
    KzDocumentWindowRow row;
    row.ListGrid = QStringLiteral("KzGrid12");
    row.KeywordBox = QStringLiteral("KzEdit1");
    row.SearchButton = QStringLiteral("KzButton1");
    row.StateBox = QStringLiteral("KzComboBox1");
    // Index 0 is the first state offered; in the order window that is the key ending in State3,
    // which its shape lists ahead of State1 and State2.
    row.AllStatesIndex = 0;
    // The return window goes by these same command names, although they say Stock.
    row.NewCommand = QStringLiteral("MenuNewStock");
    row.DeleteCommand = QStringLiteral("MenuDeleteStock");
    row.ReviewCommand = QStringLiteral("MenuReview");
    row.UnReviewCommand = QStringLiteral("MenuUnReview");
    row.PartyBox = QStringLiteral("Edit_Provide");
    row.WarehouseBox = QStringLiteral("Edit_StorageName");
    row.AddLine = QStringLiteral("AddProduct");
    row.TotalBox = QStringLiteral("Edit_Money");
    return row;
}

} // namespace

void kzAddStockDocumentRows()
{
    KzDocumentWindowRow order = purchaseRow();
    order.Window = QStringLiteral("StockManagerForm");
    order.IdField = QStringLiteral("Stock_ID");
    order.ReviewField = QStringLiteral("Stock_Review");
    order.Editor = QStringLiteral("SetStock_OrderForm");
    // This widget is named like the field, without the Edit_ prefix; it matches serialBox in the
    // order editor's description.
    order.NumberBox = QStringLiteral("Stock_SerialNO");
    order.OkButton = QStringLiteral("Button_OK");
    kzDocumentWindows().add(order);

    // A fresh row, so nothing set for the order carries over.
    KzDocumentWindowRow back = purchaseRow();
    back.Window = QStringLiteral("StockbackManagerForm");
    back.IdField = QStringLiteral("Stockback_ID");
    back.ReviewField = QStringLiteral("Stockback_Review");
    back.Editor = QStringLiteral("SetStockback_OrderForm");
    back.NumberBox = QStringLiteral("Edit_Stockback_SerialNO");
    back.OkButton = QStringLiteral("KzButton1");
    kzDocumentWindows().add(back);
}
