#include "client/orders/OrdersModule.h"

#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/orders/Add_Integral.h"
#include "client/orders/ExpenseEdit.h"
#include "client/orders/ExpenseManager.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/orders/ExpressageManager.h"
#include "client/orders/OrderRights.h"
#include "client/orders/OrdersDialogs.h"
#include "client/orders/OrdersScriptSteps.h"
#include "client/orders/OrdersServices.h"
#include "client/orders/PaymentScriptSteps.h"
#include "client/orders/PriorGatheringManager.h"
#include "client/orders/SalebackManager.h"
#include "client/orders/SalesManager.h"
#include "client/orders/SalesManagerDM.h"
#include "client/orders/SetIntegral.h"
#include "client/orders/SetMoneyType.h"
#include "client/orders/SetPriorGathering.h"
#include "client/orders/SetPriorGathering_In.h"
#include "client/orders/SetSale_Order.h"
#include "client/orders/SetSaleback_Order.h"
#include "client/widgets/TRootForm.h"

void kzRegisterOrdersModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    forms.dataModule(QString::fromLatin1(TSalesManagerDMForm::RegistryName))
        .dataModule(QString::fromLatin1(TExpenseManagerDMForm::RegistryName))
        .looksUpDataModule(QString::fromLatin1(TSalesManagerDMForm::ContractModuleName), QStringLiteral("orders"));
    // The currency table and the points levels, opened by the system options
    // dialog: it sets MoneyTypeXMLData / IntegralXMLData (properties of the
    // same names), shows the dialog modally and reads the property back.
    forms.dialog<TSetMoneyTypeForm>();
    forms.dialog<TSetIntegralForm>();
    forms.dialog<TAdd_IntegralForm>();
    // The expense window (command 42) and its dialog, which the customer,
    // supplier, project and quotation modules open on their own lists.
    forms.window<TExpenseManagerForm>();
    forms.dialog<TExpenseEditForm>();
    // The sale-order editor, which the sale-order, customer, channel and
    // contract modules open through the sales face.
    forms.dialog<TSetSale_OrderForm>();
    // The sale-order window (command 36).
    forms.window<TSalesManagerForm>();
    // Couriers and consignments: the window (command 60); its dialogs open
    // through the sales face's consignment commands.
    forms.window<TExpressageManagerForm>();
    // Sales returns: the window (command 57) and its editor, which the
    // customer module opens through the sales face.
    forms.window<TSalebackManagerForm>();
    forms.dialog<TSetSaleback_OrderForm>();
    kzAddSalebackDocumentRow();
    static KzOrdersSalesServices services;
    KzSalesFace::install(&services);
    kzAddOrdersDialogs(kzModuleDialogs());
    kzAddOrderRights(kzRightRows());
    kzAddOrdersScriptSteps(kzScriptSteps());
    // The sale-order window and editor as the document steps find them.
    kzAddSaleOrderDocumentRow();
    // The payment accounts, which the reviews of other modules post to
    // through the data-module registry.
    KzPriorGatheringServices::setMakeDataModule(&KzPriorGatheringServices::makeOrdersDataModule);
    // The payment window (command 70) and its account and line editors.
    forms.window<TPriorGatheringManagerForm>();
    forms.dialog<TSetPriorGatheringForm>();
    forms.dialog<TSetPriorGathering_InForm>();
    kzAddPaymentScriptSteps(kzScriptSteps());
}
