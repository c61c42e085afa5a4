/*
 * Answers the sales face by passing calls on to the module's editors, windows and data modules. It
 * holds no state, so one shared instance serves the callers. The review checks run in a unit of
 * work, joining the caller's when there is one. Expense and consignment commands fetch their data
 * module at the time of the call and skip the work if there is none.
 */
#pragma once

#include "client/faces/KzSalesServices.h"

// The orders module's side of the sales face.
class KzOrdersSalesServices : public IKzSalesServices
{
public:
    void ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request) override;
    void CheckSale_OrderReviewState(const QString &Sale_Order_ID) override;
    void SearchSales(int SourceKind, const QString &Text) override;
    void ShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType, TSale_OrderType Type) override;
    void CheckSalebackReviewState(const QString &Saleback_Order_ID) override;
    void DeleteSaleback(KzDataSet &Deleted) override;
    void GetSalebackDataBySerialNO(const QString &SerialNO) override;
    void ShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname) override;
    void AddExpenseByOrderID(const QString &AOrderID, const QString &Cust_ID, const QString &Cust_Name,
                             const QString &Provide_ID, const QString &Channel_ID) override;
    // Clicks the expense window's command first, then has the data module show the order's
    // expenses.
    void ViewExpenseByOrderID(const QString &AOrderID) override;
    void NewConsignment_1(const QString &BillNO, const QString &ACust_Name, const QString &ALogname,
                          const QString &ACust_ID, TSelectType ASelectType) override;
    void NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name, const QString &ALogname,
                          TSelectType ASelectType) override;
    void EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID,
                           const QString &ALogname) override;
    // False also when there is no courier data module.
    bool DeleteConsignment_1(const QString &Consignment_ID) override;
};
