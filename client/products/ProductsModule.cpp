#include "client/products/ProductsModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/products/CheckProductStorage.h"
#include "client/products/CheckProductStorageScriptSteps.h"
#include "client/products/CostManager.h"
#include "client/products/CostScriptSteps.h"
#include "client/products/ProductManager.h"
#include "client/products/ProductRights.h"
#include "client/products/ProductScriptSteps.h"
#include "client/products/Product_RedressalManager.h"
#include "client/products/Product_RedressalScriptSteps.h"
#include "client/products/ProductsDialogs.h"
#include "client/products/ProductsServices.h"
#include "client/products/Select_ProductType.h"
#include "client/products/Select_Storage.h"
#include "client/products/SetProduct_Redressal.h"
#include "client/products/SetStock_Order.h"
#include "client/products/SetStockback_Order.h"
#include "client/products/StockDocumentRows.h"
#include "client/products/StockManager.h"
#include "client/products/StockbackManager.h"
#include "client/widgets/TRootForm.h"

void kzRegisterProductsModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    forms.window<TProductManagerForm>();
    // The type and warehouse pickers, which the document editors of other
    // modules open by name.
    forms.dialog<TSelect_ProductTypeForm>();
    forms.dialog<TSelect_StorageForm>();
    // Storage transfers: the window (command 68) and its editor.
    forms.window<TProduct_RedressalManagerForm>();
    forms.dialog<TSetProduct_RedressalForm>();
    kzAddRedressalDocumentRow();
    kzAddProductsDialogs(kzModuleDialogs());

    // The purchase-order and purchase-return windows, with their rows of
    // the document steps.
    forms.window<TStockManagerForm>();
    forms.window<TStockbackManagerform>();
    kzAddStockDocumentRows();

    // The purchase-order and purchase-return editors.
    forms.dialog<TSetStock_OrderForm>();
    forms.dialog<TSetStockback_OrderForm>();
    // The stock-limit window the product data module's check opens, and its
    // script step.
    forms.dialog<TCheckProductStorageForm>();
    kzAddProductRights(kzRightRows());
    kzAddCheckProductStorageScriptSteps(kzScriptSteps());
    static KzProductsServices services;
    KzProductsFace::install(&services);
    kzAddProductScriptSteps(kzScriptSteps());

    // The purchase and sales summary (command 55) and its script step.
    forms.window<TCostManagerForm>();
    kzAddCostScriptSteps(kzScriptSteps());
}
