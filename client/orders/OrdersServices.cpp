#include "client/orders/OrdersServices.h"
#include "client/core/KzDataModule.h"

#include "client/core/DM_DataAccess.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/orders/ExpenseEdit.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/orders/ExpressageManagerDM.h"
#include "client/orders/SalebackManager.h"
#include "client/orders/SalebackManagerDM.h"
#include "client/orders/SalesManager.h"
#include "client/orders/SalesManagerDM.h"
#include "client/orders/SetSale_Order.h"
#include "client/orders/SetSaleback_Order.h"

void KzOrdersSalesServices::ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request)
{
    kzShowSale_OrderEditor(request);
}

void KzOrdersSalesServices::CheckSale_OrderReviewState(const QString &Sale_Order_ID)
{
    // Inside the caller's unit the order's row stays locked until that unit
    // ends (the customer and contract windows delete the order in it); alone
    // it is a unit of its own.
    DM_DataAccessForm->RunInWork([&] { TSalesManagerDMForm::CheckReviewState(Sale_Order_ID); });
}

void KzOrdersSalesServices::SearchSales(int SourceKind, const QString &Text)
{
    // Only an open window searches: the caller opened it first when the user
    // has it.
    if (TSalesManagerForm *window = TSalesManagerForm::openWindow())
        window->Search(SourceKind, Text);
}

void KzOrdersSalesServices::ShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType,
                                                     TSale_OrderType Type)
{
    kzShowSaleback_OrderEditor(DataSet, EditType, Type);
}

void KzOrdersSalesServices::CheckSalebackReviewState(const QString &Saleback_Order_ID)
{
    // As for orders: inside the caller's unit the return's row stays locked
    // until that unit ends (the customer window deletes the return in it).
    DM_DataAccessForm->RunInWork([&] { TSalebackManagerDMForm::CheckReviewState(Saleback_Order_ID); });
}

void KzOrdersSalesServices::DeleteSaleback(KzDataSet &Deleted)
{
    TSalebackManagerDMForm::DeleteSaleback(Deleted);
}

void KzOrdersSalesServices::GetSalebackDataBySerialNO(const QString &SerialNO)
{
    TSalebackManagerForm::GetDataBySerialNO(SerialNO);
}

void KzOrdersSalesServices::ShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname)
{
    kzShowExpenseEditor(DataSet, ExpenseType, Logname);
}

void KzOrdersSalesServices::AddExpenseByOrderID(const QString &AOrderID, const QString &Cust_ID,
                                                const QString &Cust_Name, const QString &Provide_ID,
                                                const QString &Channel_ID)
{
    if (TExpenseManagerDMForm *expenses = kzDataModule<TExpenseManagerDMForm>())
        expenses->AddExpenseByOrderID(AOrderID, Cust_ID, Cust_Name, Provide_ID, Channel_ID);
}

void KzOrdersSalesServices::ViewExpenseByOrderID(const QString &AOrderID)
{
    KzMainWindowServices::ClickCommand(KzMainWindowServices::ExpenseWindowCommand);
    if (TExpenseManagerDMForm *expenses = kzDataModule<TExpenseManagerDMForm>())
        expenses->ViewExpenseByOrderID(AOrderID);
}

// The consignment commands run in the courier module, made when first
// needed; before a login there is none and nothing happens.
void KzOrdersSalesServices::NewConsignment_1(const QString &BillNO, const QString &ACust_Name, const QString &ALogname,
                                             const QString &ACust_ID, TSelectType ASelectType)
{
    if (TExpressageManagerDMForm *dm = kzDataModule<TExpressageManagerDMForm>())
        dm->NewConsignment_1(BillNO, ACust_Name, ALogname, ACust_ID, ASelectType);
}

void KzOrdersSalesServices::NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name,
                                             const QString &ALogname, TSelectType ASelectType)
{
    if (TExpressageManagerDMForm *dm = kzDataModule<TExpressageManagerDMForm>())
        dm->NewConsignment_2(ACust_ID, ACust_Name, ALogname, ASelectType);
}

void KzOrdersSalesServices::EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID,
                                              const QString &ALogname)
{
    if (TExpressageManagerDMForm *dm = kzDataModule<TExpressageManagerDMForm>())
        dm->EditConsignment_1(Expressage_ID, Consignment_ID, ALogname);
}

bool KzOrdersSalesServices::DeleteConsignment_1(const QString &Consignment_ID)
{
    TExpressageManagerDMForm *dm = kzDataModule<TExpressageManagerDMForm>();
    return dm && dm->DeleteConsignment_1(Consignment_ID);
}
