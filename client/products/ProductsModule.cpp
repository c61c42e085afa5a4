#include "client/products/ProductsModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"
#include "client/products/CheckProductStorage.h"
#include "client/products/CheckProductStorageScriptSteps.h"
#include "client/products/CostManager.h"
#include "client/products/CostScriptSteps.h"
#include "client/products/ProductManager.h"
#include "client/products/ProductScriptSteps.h"
#include "client/products/Product_RedressalManager.h"
#include "client/products/Product_RedressalScriptSteps.h"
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
    forms.registerForm(QStringLiteral("TProductManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return new TProductManagerForm(owner); });
    // The type and warehouse pickers, which the document editors of other
    // modules open by name.
    forms.registerForm(QStringLiteral("TSelect_ProductTypeForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSelect_ProductTypeForm>(owner); });
    forms.registerForm(QStringLiteral("TSelect_StorageForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSelect_StorageForm>(owner); });
    // Storage transfers: the window (command 68) and its editor.
    forms.registerForm(QStringLiteral("TProduct_RedressalManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return new TProduct_RedressalManagerForm(owner); });
    forms.registerForm(QStringLiteral("TSetProduct_RedressalForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSetProduct_RedressalForm>(owner); });
    kzAddRedressalDocumentRow();

    // The purchase-order and purchase-return windows, with their rows of
    // the document steps.
    forms.registerForm(QStringLiteral("TStockManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return new TStockManagerForm(owner); });
    forms.registerForm(QStringLiteral("TStockbackManagerform"), KzFormKind::Window,
                       [](QWidget *owner) { return new TStockbackManagerform(owner); });
    kzAddStockDocumentRows();

    // The purchase-order and purchase-return editors.
    forms.registerForm(QStringLiteral("TSetStock_OrderForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSetStock_OrderForm>(owner); });
    forms.registerForm(QStringLiteral("TSetStockback_OrderForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TSetStockback_OrderForm>(owner); });
    // The stock-limit window the product data module's check opens, and its
    // script step.
    forms.registerForm(QStringLiteral("TCheckProductStorageForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TCheckProductStorageForm>(owner); });
    kzAddCheckProductStorageScriptSteps(kzScriptSteps());
    static KzProductsServices services;
    KzProductsFace::install(&services);
    kzAddProductScriptSteps(kzScriptSteps());

    // The purchase and sales summary (command 55) and its script step.
    forms.registerForm(QStringLiteral("TCostManagerForm"), KzFormKind::Window,
                       [](QWidget *owner) { return new TCostManagerForm(owner); });
    kzAddCostScriptSteps(kzScriptSteps());
}
