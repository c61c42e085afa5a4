/*
 * Connects the products module's requests to the dialogs that serve them. Each request type gets
 * an answer, a lambda that receives an editing struct by reference, opens the matching dialog and
 * carries values between the two. Most of the product window's answers go through runDialog, which
 * finds the dialog by its class; the product editor, the stock-limit window and the transfer
 * editor are opened by other routes. Results return to the requester through the struct.
 */
#include "client/products/ProductsDialogs.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>

#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/products/CheckProductStorage.h"
#include "client/products/Multi_StorageEdit.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/Product_ChangeStorage.h"
#include "client/products/Product_RedressalManagerDM.h"
#include "client/products/SetProduct.h"
#include "client/products/SetProductType.h"
#include "client/products/SetProduct_Redressal.h"
#include "client/products/StorageRightEdit.h"

namespace {

// Runs the registered dialog of class Dialog (or the play a test set for
// it), with `prepare` filling it and `finish` reading it.
template <class Dialog>
void runDialog(const std::function<void(Dialog &)> &prepare, const std::function<void(Dialog &)> &finish = {})
{
    // Both lambdas capture by reference, so they must not be called after runDialog has returned.
    // The casts rely on the dialog registered under the name of Dialog being of that class.
    kzModuleDialogs().run(
        KzModuleDialogs::nameOf<Dialog>(), nullptr,
        [&prepare](QDialog &dialog) {
            if (prepare)
                prepare(static_cast<Dialog &>(dialog));
        },
        [&finish](QDialog &dialog) {
            if (finish)
                finish(static_cast<Dialog &>(dialog));
        });
}

void addProductManagerDialogs(KzModuleDialogs &dialogs)
{
    // runDialog looks a dialog up by class, so each class used with it below has to be registered
    // here.
    dialogs.dialog<TSetProductTypeForm>()
        .dialog<TProduct_ChangeStorageForm>()
        .dialog<TMulti_StorageEditForm>()
        .dialog<TStorageRightEditForm>();
    dialogs
        .answer<KzProductTypeEditing>([](KzProductTypeEditing &editing) {
            runDialog<TSetProductTypeForm>(
                {}, [&editing](TSetProductTypeForm &dialog) { editing.saved = dialog.Successed; });
        })
        .answer<KzProductEditing>([](KzProductEditing &editing) {
            // An empty product id means a new product of the given type; otherwise the product
            // with that id is edited.
            if (editing.productID.isEmpty())
                TSetProductForm::AddProduct(editing.typeID, editing.typeName, QString(), editing.list);
            else
                TSetProductForm::EditProduct(editing.productID, editing.list, editing.view);
        })
        .answer<KzStockChangeEditing>([](KzStockChangeEditing &editing) {
            runDialog<TProduct_ChangeStorageForm>(
                [&editing](TProduct_ChangeStorageForm &dialog) { dialog.ChangeStorageType = editing.kind; });
        })
        .answer<KzWarehouseEditing>([](KzWarehouseEditing &editing) {
            // The dialog gets the address of the requester's own dataset, as the rights dialog
            // does below, so the struct has to outlive the dialog's run.
            runDialog<TMulti_StorageEditForm>(
                [&editing](TMulti_StorageEditForm &dialog) { dialog.setDataSet(&editing.warehouses); });
        })
        .answer<KzWarehouseRightsEditing>([](KzWarehouseRightsEditing &editing) {
            runDialog<TStorageRightEditForm>([&editing](TStorageRightEditForm &dialog) {
                dialog.Product_Storage_ID = editing.warehouseID;
                dialog.setTargetDataSet(&editing.rights);
            });
        })
        // The stock-limit window opens as the main window opens dialogs by
        // name, so it comes forward the way other modules' windows do.
        .answer<KzStockLimitShowing>([](KzStockLimitShowing &showing) {
            // The window arrives as a plain QWidget. If it is of another class the cast gives null
            // and the lists are not handed over.
            KzMainWindowServices::RunDialog(QStringLiteral("TCheckProductStorageForm"), [&showing](QWidget *dialog) {
                if (auto *form = qobject_cast<TCheckProductStorageForm *>(dialog))
                    form->setLists(showing.upper, showing.lower);
            });
        });
}

} // namespace

void kzAddProductsDialogs(KzModuleDialogs &dialogs)
{
    addProductManagerDialogs(dialogs);
    dialogs.answer<KzProduct_RedressalEditing>(
        [](KzProduct_RedressalEditing &editing) { kzShowProduct_RedressalEditor(editing.list); });
}
