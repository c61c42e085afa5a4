// The product commands of the product data module: new, edit and delete,
// the manual stock commands and the stock-limit check.
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/ProductManagerDMNames.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzField.h"
#include "common/types/KzVariant.h"

// A new product needs a type to belong to. The root node has no parent and counts as no selection,
// so the user is told to choose a type first.
void TProductManagerDMForm::NewProduct()
{
    QTreeWidgetItem *node = TypeTree ? TypeTree->currentItem() : nullptr;
    if (!node || !node->parent()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("ProductManagerForm_TypeNotSelected")));
        return;
    }
    // The attribute may be null, in which case the node's visible text serves as the type name.
    const TProduct_TypeAttribute *attribute = kzTypeAttribute(node);
    KzProductEditing editing{.list = Product_DataSet,
                             .productID = QString(),
                             .typeID = kzTypeId(node),
                             .typeName = attribute ? attribute->Product_TypeName() : node->text(0),
                             .view = false};
    kzModuleDialogs().ask(editing);
}

void TProductManagerDMForm::EditProduct()
{
    if (!Product_DataSet.Active() || Product_DataSet.IsEmpty())
        return;
    // The window takes the grid's menu away from users who may not change
    // products: they only look.
    const bool view = ProductGrid && ProductGrid->contextMenuPolicy() == Qt::NoContextMenu;
    // The type fields stay empty because the product ID alone names the stored record.
    KzProductEditing editing{.list = Product_DataSet,
                             .productID = Product_DataSet.FieldByName(KzProductNames::kProductID).AsString(),
                             .typeID = QString(),
                             .typeName = QString(),
                             .view = view};
    kzModuleDialogs().ask(editing);
}

void TProductManagerDMForm::DeleteProduct()
{
    if (!Product_DataSet.Active() || Product_DataSet.IsEmpty())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("ProductManagerForm_DeleteProductQuestion"))) != KzClientMessages::Yes)
        return;
    // Copied now because the checks and deletes below go by this key, and the row it comes from is
    // the last thing removed.
    const QString productID = Product_DataSet.FieldByName(KzProductNames::kProductID).AsString();
    KzDataSet used;
    // The ID replaces the &Product_ID marker in the query text instead of being bound as a value,
    // so it has to be quoted here. A returned row means the product may not be deleted.
    used.setData(DM_DataAccessForm->GetData(KzProductNames::kCheckProductState, {}, {}, QStringLiteral("&Product_ID"),
                                            {kzQuotedLiteral(productID)}));
    if (!used.IsEmpty()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("ProductManagerForm_CheckProductStateInDelete")));
        return;
    }
    // The database first: a failed delete leaves the lists as they were.
    DM_DataAccessForm->ExecSQL(QStringLiteral("ProductManagerDM_Delete"), {}, {}, QStringLiteral("&Product_ID"),
                               {kzQuotedLiteral(productID)}, QString());
    // One call removes one matching row, and a product can have many journal rows, so the call
    // repeats until it finds none. The rows go unlogged: the database delete has already run, and
    // nothing may stay pending for a later save.
    if (ChangeStorage_DataSet.Active())
        while (ChangeStorage_DataSet.DeleteUnloggedByKey(KzProductNames::kProductID, productID)) {
        }
    Product_DataSet.DeleteUnloggedByKey(KzProductNames::kProductID, productID);
}

void TProductManagerDMForm::ChangeStorage_Stock()
{
    runChangeStorage(CSTStock);
}

void TProductManagerDMForm::ChangeStorage_Shipment()
{
    runChangeStorage(CSTShipment);
}

void TProductManagerDMForm::runChangeStorage(int kind)
{
    if (!Product_DataSet.Active() || Product_DataSet.IsEmpty())
        return;
    // The key is kept from before the dialog, so the total still reaches this product if the
    // list's current row has moved by the time the dialog closes.
    const QVariant productID = Product_DataSet.FieldByName(KzProductNames::kProductID).Value();
    KzStockChangeEditing editing{TChangeStorageType(kind)};
    {
        // The guard sits in its own block so that the total is refreshed as soon as the dialog
        // returns, and also when it throws.
        const KzRestoreOnExit onExit([&] { refreshListedTotal(productID); });
        kzModuleDialogs().ask(editing);
    }
}

// The product's total as the stock rows shown add up, whatever the dialog
// did (a cancelled dialog may have made an empty stock row).
void TProductManagerDMForm::refreshListedTotal(const QVariant &productID)
{
    if (!Product_DataSet.Active() || !Product_NumDataSet.Active())
        return;
    // Stock rows of 5, 3 and 2 give a total of 10, and an empty list gives 0. The sum covers the
    // rows loaded in Product_NumDataSet, so these must belong to the product passed in.
    KzMoney total;
    for (int row = 0; row < Product_NumDataSet.RecordCount(); ++row)
        total += kzToMoney(Product_NumDataSet.valueAt(row, Product_NumDataSet.fieldIndex(KzProductNames::kNumAmount)));
    // Unlogged, because the total is only shown in the list: a logged change would wait there to
    // be saved with the product.
    Product_DataSet.ModifyUnloggedByKey(KzProductNames::kProductID, productID,
                                        {{KzProductNames::kNumAmount, QVariant::fromValue(total)}});
}

void TProductManagerDMForm::CheckProductState()
{
    CheckProductStateEx(true);
}

// A function-local static is made on first use and lives until the program ends, so the check can
// fill it and a window can read it without an instance of the data module.
KzDataSet &TProductManagerDMForm::UpperlimitRows()
{
    static KzDataSet rows;
    return rows;
}

KzDataSet &TProductManagerDMForm::LowerlimitRows()
{
    static KzDataSet rows;
    return rows;
}

// System accounts get the limits over all stock, while other users get the queries that take their
// User_ID. Each run replaces the contents of both lists, so a window still bound to them sees the
// new rows.
void TProductManagerDMForm::CheckProductStateEx(bool IsShowMessage)
{
    KzDataSet &upper = UpperlimitRows();
    KzDataSet &lower = LowerlimitRows();
    if (DM_ClientForm->IsSystemAccount()) {
        upper.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetUpperlimitbyAll"), {}, {}));
        lower.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetLowerlimitbyAll"), {}, {}));
    } else {
        const QVariantList user{DM_ClientForm->User_ID()};
        upper.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetUpperlimit"),
                                                 {QStringLiteral("User_ID")}, user));
        lower.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetLowerlimit"),
                                                 {QStringLiteral("User_ID")}, user));
    }
    // Both lists must be empty for the all-clear. With no product over its limit and two under it,
    // the dialog still opens.
    if (upper.IsEmpty() && lower.IsEmpty()) {
        if (IsShowMessage)
            KzClientMessages::showInformation(kzUiText(QStringLiteral("CheckProductStorage_CheckStoragenatural")));
        return;
    }
    // The struct holds references to the two static lists, not copies, so the dialog works on the
    // same rows that UpperlimitRows and LowerlimitRows return.
    KzStockLimitShowing showing{upper, lower};
    kzModuleDialogs().ask(showing);
}
