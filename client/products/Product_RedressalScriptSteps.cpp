/*
 * Describes the storage-transfer window to the generic document steps as one table row: its
 * controls, menu commands and id and review fields, then its editor's boxes and buttons, all given
 * by name.
 */
#include "client/products/Product_RedressalScriptSteps.h"

#include "client/kit/KzDocumentSteps.h"
#include "client/products/ProductCommandNames.h"

void kzAddRedressalDocumentRow()
{
    KzDocumentWindowRow row;
    row.Window = QStringLiteral("Product_RedressalManagerForm");
    row.ListGrid = QStringLiteral("KzGrid1");
    row.KeywordBox = QStringLiteral("KzEdit1");
    row.SearchButton = QStringLiteral("KzButton1");
    row.NewCommand = QStringLiteral("MenuNewRedressal");
    row.DeleteCommand = QStringLiteral("MenuDeleteRedressal");
    row.ReviewCommand = QStringLiteral("MenuReview");
    row.UnReviewCommand = QStringLiteral("MenuUnReview");
    // The window opens on the unreviewed transfers; "all" is the third state.
    row.StateBox = QStringLiteral("KzComboBox1");
    // Combo box indexes count from 0, so the third entry has index 2.
    row.AllStatesIndex = 2;
    row.IdField = QStringLiteral("Product_Redressal_ID");
    row.ReviewField = QStringLiteral("Product_Redressal_Review");
    // A transfer has two warehouses and neither party nor amount.
    row.Editor = QStringLiteral("SetProduct_RedressalForm");
    row.WarehouseBox = QStringLiteral("Edit_From");
    row.SecondWarehouseBox = QStringLiteral("Edit_To");
    row.AddLine = QLatin1String(KzProductCommand::NewProduct);
    row.NumberBox = QStringLiteral("Edit_NO");
    row.OkButton = QStringLiteral("Button_OK");
    // The row is added last, once every field above is filled; any field not set here keeps the
    // default of KzDocumentWindowRow.
    kzDocumentWindows().add(row);
}
