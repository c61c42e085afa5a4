#pragma once

#include "client/faces/KzFace.h"

#include <QString>
#include <QStringList>

#include <functional>

class KzDataSet;

// What other modules call of the orders and money module: the sale-order,
// sale-return and expense dialogs, the review checks of orders and returns,
// the searches of its windows, the deletion of returns, and the carrier
// module's consignment commands. The module installs its implementation when
// it lands; until then the stand-in below answers (see there).

// The edit modes of the sale-order and sale-return editors.
enum TSale_OrderEditType { SOETNew, SOETEdit };
// Whose consignment a consignment dialog makes (scoped: the share dialog's
// kinds use the same short names).
enum class TSelectType { stSale, stStockback, stChannel };
// Whose expense the expense dialog edits: a customer's, a supplier's, a
// channel's, or nobody's in particular.
enum TExpenseType { etCustomer = 0, etProvide = 1, etChannel = 2, etNull = 3 };

// What the sale-order editor (TSetSale_OrderForm) is opened with: bound to
// DataSet, whose current row is the appended or edited order.
struct KzSale_OrderEditorRequest
{
    KzDataSet *DataSet = nullptr;
    TSale_OrderEditType EditType = SOETNew;
    QString Logname;
    // Sale_OrderType: 0 customer orders, other kinds for the channel module.
    int Sale_OrderType = 0;
    // The quote the order is made from (FQuote_ID), empty for none.
    QString FQuote_ID;
    // The warehouse to put into its box (Edit_StorageName), when set.
    bool SetStorage = false;
    QString Product_Storage_ID;
};

class IKzSalesServices
{
public:
    virtual ~IKzSalesServices() = default;

    // ---- sale orders
    // Shows the sale-order editor modally; the editor saves the order.
    virtual void ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request) = 0;
    // TSalesManagerDMForm.CheckReviewState: raises "SalesManagerForm_OrderIsNotExisted"
    // when no order has the ID, "SalesManagerForm_OrderIsReviewed" when it is
    // reviewed (read from the database).
    virtual void CheckSale_OrderReviewState(const QString &Sale_Order_ID) = 0;
    // TSalesManagerForm.Search on the open sales window (source 0 customer,
    // 1 channel).
    virtual void SearchSales(int SourceKind, const QString &Text) = 0;

    // ---- sale returns
    virtual void ShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType) = 0;
    // TSalebackManagerDMForm.CheckReviewState, as for orders with the
    // "SalebackManagerForm_" messages.
    virtual void CheckSalebackReviewState(const QString &Saleback_Order_ID) = 0;
    // The class-level TSalebackManagerDMForm.DeleteSaleback: saves the deleted
    // rows of Deleted, each return with its lines.
    virtual void DeleteSaleback(KzDataSet &Deleted) = 0;
    // TSalebackManagerForm.GetDataBySerialNO: opens the returns window when
    // the user has it and searches the number.
    virtual void GetSalebackDataBySerialNO(const QString &SerialNO) = 0;

    // ---- expenses
    // Shows the expense dialog modally on the current row of DataSet; the
    // dialog saves and mirrors the expense.
    virtual void ShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname) = 0;

    // ---- the carrier module ("ExpressageManagerDMForm", made when needed);
    // each does nothing while it lists no carrier.
    virtual void NewConsignment_1(const QString &BillNO, const QString &ACust_Name, const QString &ALogname,
                                  const QString &ACust_ID, TSelectType ASelectType) = 0;
    virtual void NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name, const QString &ALogname,
                                  TSelectType ASelectType) = 0;
    virtual void EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID,
                                   const QString &ALogname) = 0;
    // True when the carrier module listed the consignment and ran its own
    // deletion.
    virtual bool DeleteConsignment_1(const QString &Consignment_ID) = 0;
};

// The sales data module as registered under "SalesManagerDMForm".
class ISalesManagerDM
{
public:
    static constexpr const char *RegistryName = "SalesManagerDMForm";
    virtual ~ISalesManagerDM() = default;
    // Removes the order from its list (nothing is saved).
    virtual void DeleteBySale_Order_ID(const QString &Sale_Order_ID) = 0;
};

// The sale-return data module as registered under "SalebackManagerDMForm".
class ISalebackManagerDM
{
public:
    static constexpr const char *RegistryName = "SalebackManagerDMForm";
    virtual ~ISalebackManagerDM() = default;
    // Removes the return from its list (nothing is saved).
    virtual void DeleteSaleback(const QString &Saleback_Order_ID) = 0;
};

// Answers until the module lands and keeps a line per call. Its dialogs are
// shown by `presenter` (the program opens the class's placeholder) and leave
// the row they were opened on as a closed dialog would: the new or edited row
// is cancelled. The carrier module lists no carrier: its commands only show
// the delivery window's placeholder, and DeleteConsignment_1 returns false. The review checks and the
// deletion of returns work on the database through `dataGate`, which the
// customer module installs (TCustomerManagerDMForm::installOrderModuleStandIns;
// without one they do nothing).
class KzSalesServicesStandIn : public IKzSalesServices
{
public:
    // A check of a stored row by its key: raise NotExistedKey's text when the
    // query returns no row, ReviewedKey's when ReviewField is true.
    struct StoredReviewCheck
    {
        QString Table;
        QString QueryName;
        QString KeyField;
        QString Key;
        QString ReviewField;
        QString NotExistedKey;
        QString ReviewedKey;
    };
    struct DataGate
    {
        std::function<void(const StoredReviewCheck &check)> checkReview;
        // Saves the changes of DataSet to the tables under the keys.
        std::function<void(const QString &TableNames, const QString &PrimaryKeys, KzDataSet &DataSet)> save;
    };

    void ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request) override;
    void CheckSale_OrderReviewState(const QString &Sale_Order_ID) override;
    void SearchSales(int SourceKind, const QString &Text) override;
    void ShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType) override;
    void CheckSalebackReviewState(const QString &Saleback_Order_ID) override;
    void DeleteSaleback(KzDataSet &Deleted) override;
    void GetSalebackDataBySerialNO(const QString &SerialNO) override;
    void ShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname) override;
    void NewConsignment_1(const QString &BillNO, const QString &ACust_Name, const QString &ALogname,
                          const QString &ACust_ID, TSelectType ASelectType) override;
    void NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name, const QString &ALogname,
                          TSelectType ASelectType) override;
    void EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID,
                           const QString &ALogname) override;
    bool DeleteConsignment_1(const QString &Consignment_ID) override;

    QStringList calls;
    // Shows a dialog of the class in its stead; tests look at the bound row.
    std::function<void(const QString &className)> presenter;
    DataGate dataGate;

private:
    void showDialog(const QString &className, KzDataSet *DataSet);
};

// The installed implementation, or the stand-in (see KzFace).
using KzSalesFace = KzFace<IKzSalesServices, KzSalesServicesStandIn>;
