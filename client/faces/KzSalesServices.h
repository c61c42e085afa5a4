#pragma once

#include "client/faces/KzFace.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "common/types/KzMoney.h"

class KzDataSet;
class TDM_RootForm;

// What other modules call of the orders and money module: the sale-order,
// sale-return and expense dialogs, the review checks of orders and returns,
// the searches of its windows, the deletion of returns, and the carrier
// module's consignment commands. The module installs its implementation when
// it registers.

// The edit modes of the sale-order and sale-return editors; a reviewed
// document opens read-only whatever the caller asked.
enum TSale_OrderEditType { SOETNew = 0, SOETEdit = 1, SOETReadOnly = 2 };
// Whose sale orders a list holds: a customer's or a channel's (Cust_ID holds
// the channel's key then).
enum TSale_OrderType { SOTCustomer = 0, SOTChannel = 1 };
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
    // The order a new order copies (its lines come along), empty for none.
    QString ReNewID;
    // A third dataset saved with the order in the same unit (a contract's
    // sale list), its table and key field; none by default.
    KzDataSet *SaleListDataSet = nullptr;
    QString SaleListTableName;
    QString SaleListIndexName;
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
    // Shows the sale-return editor modally on the current row of DataSet (a
    // customer's returns, or a channel's for SOTChannel); the editor saves the
    // return.
    virtual void ShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType, TSale_OrderType Type) = 0;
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
    // A new expense of the document numbered AOrderID, opened in the expense
    // dialog: the party is the customer, else the channel, else the supplier
    // (the other ids empty). Nothing happens before a login.
    virtual void AddExpenseByOrderID(const QString &AOrderID, const QString &Cust_ID, const QString &Cust_Name,
                                     const QString &Provide_ID, const QString &Channel_ID) = 0;
    // Opens the expense window (when the user has it) listing the expenses
    // whose texts hold the document's number.
    virtual void ViewExpenseByOrderID(const QString &AOrderID) = 0;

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

// Which kind of company a payment posting is for: it picks the account list
// and where the company's name comes from.
enum TPriorGatheringType { pgtCustomer = 0, pgtChannel = 1, pgtProvide = 2, pgtNull = 3 };

// One payment account: a company in a currency (empty: "RMB").
struct KzAccountKey
{
    QString Company_ID;
    QString CurrencyFormat;
};

// The payment-account data module as registered under
// "PriorGatheringManagerDMForm": what the reviews of orders and returns post.
// Each call runs in the caller's unit of work, or in one of its own. Obtain it
// with the installed maker (KzPriorGatheringServices::makeDataModule()) through
// TDM_ClientForm::GetDataModule and a dynamic_cast to this face.
class IPriorGatheringManagerDM
{
public:
    static constexpr const char *RegistryName = "PriorGatheringManagerDMForm";
    virtual ~IPriorGatheringManagerDM() = default;

    // A receipt line of InMoney for order OrderID on the account of CompanyID
    // in CurrencyFormat, made when missing; its balance becomes its receipts
    // less its payments. MainID is not used. An empty CompanyID raises an
    // error with an empty message before anything changes.
    virtual void MoneyIn(TPriorGatheringType AType, KzMoney InMoney, const QString &MainID, const QString &CompanyID,
                         const QString &CurrencyFormat, const QString &OrderID, const QString &AMemo,
                         const QDate &ADate) = 0;
    // The same with a payment line: the balance goes down by OutMoney.
    virtual void MoneyOut(TPriorGatheringType AType, KzMoney OutMoney, const QString &MainID, const QString &CompanyID,
                          const QString &CurrencyFormat, const QString &OrderID, const QString &AMemo,
                          const QDate &ADate) = 0;
    // Deletes the lines of order number SerialNo on the company's account in
    // that currency only, and sets that balance from the lines left.
    virtual void DeleteBySerialNo(const QString &SerialNo, const QString &Company_ID,
                                  const QString &CurrencyFormat) = 0;
    // Locks the accounts of these companies and currencies until the open
    // unit of work ends (key order, so units over the same accounts wait for
    // each other instead of deadlocking). A review locks its document, its
    // products and its party first, then its accounts.
    virtual void LockAccounts(const QList<KzAccountKey> &Accounts) = 0;
};

// The maker of the payment-account data module: the orders module installs
// it, so that the reviews of other modules (purchases in the products module)
// reach the module through the registry.
namespace KzPriorGatheringServices {
using MakeDataModuleFn = std::function<TDM_RootForm *()>;
void setMakeDataModule(MakeDataModuleFn fn);
// Empty until the orders module installs one.
const MakeDataModuleFn &makeDataModule();
// The orders module's own maker, the one its registration installs. Defined
// by the orders module: a program that calls it links that module (the tests
// of the modules whose reviews post to the accounts install it without
// registering the whole module).
TDM_RootForm *makeOrdersDataModule();
} // namespace KzPriorGatheringServices

// The orders module's implementation; the face has no stand-in (see KzFace):
// the program always registers the module, and tests of callers install the
// module's services or a recorder (client/testsupport/FaceRecorders.h).
using KzSalesFace = KzFace<IKzSalesServices>;
