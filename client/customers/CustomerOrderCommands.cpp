// Sale orders, quotes, contracts, expenses, consignments and sale returns of
// the current customer. The editors belong to the orders and pipeline
// modules (client/faces); this module appends or positions the row they edit,
// and deletes records itself.
//
// A deletion is saved first and leaves the list only once the save
// succeeded, so a refused or failed deletion keeps the row and leaves nothing
// pending that a later save of the list could send on its own.
#include <QTimer>

#include <functional>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSalesServices.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kSaleLog = QStringLiteral("customers_sale");
const QString kQuoteLog = QStringLiteral("customers_quote");
const QString kContractLog = QStringLiteral("customers_contract");
const QString kExpenseLog = QStringLiteral("customers_expense");
// The two consignment logs differ by a single letter: consignments started from a sale order go to
// customers_consignment, those handled in the consignment list to customer_consignment.
const QString kSaleConsignmentLog = QStringLiteral("customers_consignment");
const QString kConsignmentLog = QStringLiteral("customer_consignment");

// A missing column and a null value both read as false, so a list loaded without its review column
// counts as not reviewed.
bool flagOf(const KzDataSet &ds, const QString &name)
{
    const KzField *f = ds.FindField(name);
    return f && !f->IsNull() && f->AsBoolean();
}

// Only the Yes answer is consent; whatever else QueryMessage returns makes the calling command
// stop before it changes anything.
bool yes(const TCustomerManagerDMForm &dm, const char *questionKey)
{
    return dm.QueryMessage(kzUiText(QString::fromLatin1(questionKey))) == KzClientMessages::Yes;
}

// Removes the record of the key from a list without leaving a change behind
// (the database no longer has it); a list that does not hold it is left alone.
void dropListedRow(KzDataSet &ds, const QString &keyField, const QString &key)
{
    // Locate needs the key column, so a closed list or one loaded without that column is skipped
    // rather than searched.
    if (!ds.Active() || !ds.FindField(keyField))
        return;
    // An unfinished edit is given up before the cursor moves, whichever row it belongs to, not
    // just when it is the deleted one.
    if (kzEditing(ds))
        ds.Cancel();
    if (ds.Locate(keyField, key))
        ds.DeleteUnlogged();
}

// The stored row of a record, read anew: the list may show an older state.
// Inside a unit of work the row is locked first, so that no one reviews it
// until the unit ends.
void loadStoredRow(KzDataSet &into, const QString &table, const QString &queryName, const QString &keyParam,
                   const QString &keyField, const QString &key)
{
    // The lock has to come before the read: a row read first could be reviewed in the gap, and the
    // caller would act on the old state. Outside a unit this is a plain read, good enough to
    // decide whether to ask the user; callers load again inside their unit before they write. The
    // & parameters take ready SQL text, so table and column go in bare while the key is quoted.
    if (DM_DataAccessForm->InWork())
        DM_DataAccessForm->GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                                   QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                                   {table, keyField, kzQuotedLiteral(key)});
    into.setData(DM_DataAccessForm->GetData(queryName, {keyParam}, {key}));
}

// Saves the deletions of one dataset to each of the tables (a record's lines
// are keyed by the record's ID too).
void saveToEachTable(KzDataSet &ds, const QString &tables, const QString &keys, const QString &logName)
{
    // UpdateData expects one dataset per table name, so the same pointer is repeated.
    // "Quote,Quote_Detail" has one comma, the loop runs for 0 and 1, and two pointers result;
    // "Expense" has none and gives one. The keys text must name as many columns as there are
    // tables.
    QList<KzDataSet *> sets;
    for (qsizetype i = 0; i <= tables.count(QLatin1Char(',')); ++i)
        sets.append(&ds);
    DM_DataAccessForm->UpdateData(tables, keys, sets, logName);
}

// The stored row, deleted, saved to the tables. The list keeps its row until
// this returned.
void saveStoredDeletion(KzDataSet &stored, const QString &tables, const QString &keys, const QString &logName)
{
    // Callers must have found the dataset not empty, as there has to be a row to delete. It was
    // loaded by its key, so the first row is the wanted record, and the deletion logged in this
    // separate dataset is what UpdateData sends.
    stored.First();
    stored.Delete();
    saveToEachTable(stored, tables, keys, logName);
}

// Finds a data module by the registry name its interface declares and casts it to that interface.
// Without the client form, or when the module found is of another type, the result is null, so
// callers test it and simply leave out that module's list.
template <typename Interface>
Interface *registeredModule()
{
    if (!DM_ClientForm)
        return nullptr;
    return dynamic_cast<Interface *>(DM_ClientForm->GetDataModule(QString::fromLatin1(Interface::RegistryName)));
}

// Opens the window of the main window's command, when the user has it, and
// runs its search.
void openWindowAndSearch(int command, const std::function<void()> &search)
{
    // A user who does not have the command gets neither the window nor the search. The search is
    // run before this returns, which is why the callers' lambdas may capture their local serial
    // number by reference.
    if (!KzMainWindowServices::CommandShown(command))
        return;
    KzMainWindowServices::ClickCommand(command);
    search();
}

} // namespace

// ---------------------------------------------------------------- sale orders

void TCustomerManagerDMForm::NewSale()
{
    // A new order takes its customer from the current row and needs an open list to be appended
    // to; when either is missing the command does nothing.
    if (!kzHasRows(CustomerDataSet) || !SaleDataSet.Active())
        return;
    // The appended row is not posted here. The editor receives it through request.DataSet with the
    // defaults below already filled in, and completing or dropping it is left to the editor.
    SaleDataSet.Append();
    // The key is made on the client, so the order has its ID before it is first saved.
    kzSetIfPresent(SaleDataSet, QStringLiteral("Sale_Order_ID"), NewGUIDText());
    kzSetIfPresent(SaleDataSet, QStringLiteral("Cust_ID"), kzFieldValue(CustomerDataSet, QStringLiteral("Cust_ID")));
    kzSetIfPresent(SaleDataSet, QStringLiteral("Cust_Name"),
                   kzFieldValue(CustomerDataSet, QStringLiteral("Cust_Name")));
    kzSetIfPresent(SaleDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    kzSetIfPresent(SaleDataSet, QStringLiteral("Sale_Order_Review"), false);
    kzSetIfPresent(SaleDataSet, QStringLiteral("Sale_Order_PayMoney"), 0);
    KzSale_OrderEditorRequest request;
    request.DataSet = &SaleDataSet;
    request.EditType = SOETNew;
    request.Logname = kSaleLog;
    KzSalesFace::get().ShowSale_OrderEditor(request);
}

void TCustomerManagerDMForm::EditSale()
{
    if (!kzHasRows(SaleDataSet))
        return;
    KzSale_OrderEditorRequest request;
    // Sale orders, quotes and sale returns are handed to their editors in the state they are in,
    // while contracts and expenses are switched to edit state first.
    request.DataSet = &SaleDataSet;
    request.EditType = SOETEdit;
    request.Logname = kSaleLog;
    KzSalesFace::get().ShowSale_OrderEditor(request);
}

void TCustomerManagerDMForm::DeleteSale()
{
    // The tests run from left to right, so an empty list asks no question. Unlike quotes,
    // contracts and expenses, the order's review state is looked at only after the answer, inside
    // the unit.
    if (!kzHasRows(SaleDataSet) || !yes(*this, "SetSale_OrderForm_DeleteQuery"))
        return;
    // The key is copied before anything is deleted, because the statement, the lists and the
    // synchronisation below all need it and the row is gone by the end.
    const QString id = kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_ID"));
    {
        // Declared before the unit of work and therefore destroyed after it: the module counts as
        // saving until the unit has ended. The braces close both before the lists are touched.
        SavingScope saving(*this);
        // The check and the batch in one unit: the order cannot be reviewed
        // between them, and a failing statement deletes nothing.
        KzUnitOfWork work(*DM_DataAccessForm);
        // The check returns nothing that is used here, so a refusal has to arrive as an exception.
        // That skips the statement, the commit and the list changes after the block, and the order
        // stays listed.
        KzSalesFace::get().CheckSale_OrderReviewState(id);
        DM_DataAccessForm->ExecSQL(QStringLiteral("CustomerManagerDM_DeleteSale_OrderByID"), {}, {},
                                   QStringLiteral("&Sale_Order_ID"), {kzQuotedLiteral(id)}, kSaleLog);
        work.commit();
    }
    // Reached only once the commit went through. From here on only lists in memory change: first
    // this one, then the sales module's if that module is registered.
    dropListedRow(SaleDataSet, QStringLiteral("Sale_Order_ID"), id);
    if (ISalesManagerDM *sales = registeredModule<ISalesManagerDM>())
        sales->DeleteBySale_Order_ID(id);
    // The ID is passed as text because SaleDataSet no longer holds the row it could be read from.
    SyncSale(QStringLiteral("Sale_Order_ID"), id, SaleDataSet, usDeleted);
}

void TCustomerManagerDMForm::ToSale()
{
    if (!kzHasRows(SaleDataSet))
        return;
    // The other window is searched by the serial number; the record's ID is not used for this.
    // ToQuote and ToContract work the same way.
    const QString serialNO = kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_SerialNO"));
    openWindowAndSearch(KzMainWindowServices::SalesWindowCommand,
                        [&serialNO] { KzSalesFace::get().SearchSales(0, serialNO); });
}

void TCustomerManagerDMForm::ConvertContract()
{
    if (!kzHasRows(CustomerDataSet) || !kzHasRows(SaleDataSet))
        return;
    // Nothing is appended to ContractDataSet here, in contrast to NewContract: the contract side
    // gets plain values, with the customer taken from the customer list and the rest from the
    // order. The Quote_Order_ID passed on holds the quote's serial number when the order came from
    // ConvertSaleByQuoteID.
    KzQuoteContractFace::get().NewContractbyCustomer(
        kzFieldText(CustomerDataSet, QStringLiteral("Cust_ID")),
        kzFieldText(CustomerDataSet, QStringLiteral("Cust_Name")),
        kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_User")),
        kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_ID")), kContractLog,
        kzFieldText(SaleDataSet, QStringLiteral("Quote_Order_ID")),
        SaleDataSet.FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency());
}

void TCustomerManagerDMForm::NewConsignment()
{
    if (!kzHasRows(CustomerDataSet) || !kzHasRows(SaleDataSet))
        return;
    KzSalesFace::get().NewConsignment_1(kzFieldText(SaleDataSet, QStringLiteral("Sale_Order_SerialNO")),
                                        kzFieldText(CustomerDataSet, QStringLiteral("Cust_Name")), kSaleConsignmentLog,
                                        kzFieldText(CustomerDataSet, QStringLiteral("Cust_ID")), TSelectType::stSale);
}

// --------------------------------------------------------------------- quotes

void TCustomerManagerDMForm::NewQuote()
{
    if (!kzHasRows(CustomerDataSet) || !QuoteDataSet.Active())
        return;
    // Read once, so that the creation date and the quote date agree even if midnight passes while
    // the row is being filled.
    const QDate today = DM_ClientForm->GetDate();
    QuoteDataSet.Append();
    kzSetIfPresent(QuoteDataSet, QStringLiteral("Quote_ID"), NewGUIDText());
    kzSetIfPresent(QuoteDataSet, QStringLiteral("Quote_UserName"), DM_ClientForm->User_Name());
    // Quotes keep the customer in columns of their own, Quote_CustID and Quote_Customer;
    // ConvertSaleByQuoteID maps them back to Cust_ID and Cust_Name.
    kzSetIfPresent(QuoteDataSet, QStringLiteral("Quote_CustID"),
                   kzFieldValue(CustomerDataSet, QStringLiteral("Cust_ID")));
    kzSetIfPresent(QuoteDataSet, QStringLiteral("Quote_Customer"),
                   kzFieldValue(CustomerDataSet, QStringLiteral("Cust_Name")));
    kzSetIfPresent(QuoteDataSet, QStringLiteral("Quote_CreateDate"), today);
    kzSetIfPresent(QuoteDataSet, QStringLiteral("Quote_Date"), today);
    kzSetIfPresent(QuoteDataSet, QStringLiteral("Quote_Review"), false);
    kzSetIfPresent(QuoteDataSet, QStringLiteral("Quote_Type"), 0);
    KzQuoteContractFace::get().ShowQuoteEditor(QuoteDataSet, QTNew, kQuoteLog);
}

void TCustomerManagerDMForm::EditQuote()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    KzQuoteContractFace::get().ShowQuoteEditor(QuoteDataSet, QTEdit, kQuoteLog);
}

void TCustomerManagerDMForm::DeleteQuote()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    DeleteQuoteByID(QuoteDataSet, kQuoteLog);
}

// Deletes the current quote of whichever list is given, so it serves lists other than this
// module's too. The stored quote is checked, the user asked, the quote checked again under lock
// and deleted, and then each list that may show it is cleaned. Quotes must not be TempDataSet,
// which the check overwrites.
void TCustomerManagerDMForm::DeleteQuoteByID(KzDataSet &Quotes, const QString &LogName)
{
    if (!kzHasRows(Quotes))
        return;
    const QString id = kzFieldText(Quotes, QStringLiteral("Quote_ID"));
    // Nothing to delete once the quote is gone; a reviewed one stays.
    const auto deletable = [this, &id] {
        // TempDataSet is shared by the whole module, and the row loaded by the second check is the
        // very one saveStoredDeletion deletes. Nothing may refill it between that check and the
        // save.
        loadStoredRow(TempDataSet, QStringLiteral("Quote"), QStringLiteral("QuoteManager_GetMainBySerialNO"),
                      QStringLiteral("Quote_ID"), QStringLiteral("Quote_ID"), id);
        if (TempDataSet.IsEmpty())
            return false;
        // The two refusals look different to the user: a missing quote ends the command without a
        // word, a reviewed one is announced.
        if (flagOf(TempDataSet, QStringLiteral("Quote_Review"))) {
            KzClientMessages::showInformation(kzUiText(QStringLiteral("QuoteManagerForm_Reviewed")));
            return false;
        }
        return true;
    };
    // The stored state is checked first, so nobody is asked to confirm a deletion that would then
    // be refused.
    if (!deletable() || !yes(*this, "QuoteManagerForm_DeleteQuery"))
        return;
    {
        SavingScope saving(*this);
        // Read again with the row held: it may have been reviewed while the
        // question was open.
        KzUnitOfWork work(*DM_DataAccessForm);
        // Returning here leaves the unit without a commit and skips the list changes below.
        if (!deletable())
            return;
        // The quote's lines are keyed by the quote's ID too: one deleted row
        // removes the quote and all its lines.
        saveStoredDeletion(TempDataSet, QStringLiteral("Quote,Quote_Detail"), QStringLiteral("Quote_ID,Quote_ID"),
                           LogName);
        work.commit();
    }
    const QString key = QStringLiteral("Quote_ID");
    dropListedRow(Quotes, key, id);
    // Comparing addresses avoids a second pass over the same list. From DeleteQuote, Quotes is
    // QuoteDataSet: the first call handles it, this one is skipped, and the quote module's list
    // follows. When the quote module's own list is passed, the first call handles that, this one
    // cleans QuoteDataSet, and the last is skipped.
    if (&Quotes != &QuoteDataSet)
        dropListedRow(QuoteDataSet, key, id);
    if (IQuoteManagerDM *quotes = registeredModule<IQuoteManagerDM>(); quotes && &quotes->QuoteDataSet() != &Quotes)
        dropListedRow(quotes->QuoteDataSet(), key, id);
}

void TCustomerManagerDMForm::ToQuote()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    const QString serialNO = kzFieldText(QuoteDataSet, QStringLiteral("Quote_SerialNO"));
    openWindowAndSearch(KzMainWindowServices::QuoteWindowCommand,
                        [&serialNO] { KzQuoteContractFace::get().SearchQuotes(0, serialNO); });
}

void TCustomerManagerDMForm::ConvertSale()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    // Only the ID is passed on: the order is filled from the stored quote, so changes in the list
    // that are not yet saved do not reach it.
    ConvertSaleByQuoteID(kzFieldText(QuoteDataSet, QStringLiteral("Quote_ID")), kSaleLog, 0);
}

// Appends a sale order filled from the stored quote and opens the order editor on it. The customer
// is taken from the quote and not from CustomerDataSet, so the call also works from a window where
// no customer is current.
void TCustomerManagerDMForm::ConvertSaleByQuoteID(const QString &Quote_ID, const QString &LogName, int SaleType)
{
    KzDataSet quote;
    quote.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetMainBySerialNO"),
                                             {QStringLiteral("Quote_ID")}, {Quote_ID}));
    // A quote deleted meanwhile gives no order.
    if (quote.IsEmpty())
        return;
    // The order needs an open list to be appended to. GetDetailData is tried first, and the list
    // is tested again because that call may leave it closed.
    if (!SaleDataSet.Active()) {
        GetDetailData(ctsSale);
        if (!SaleDataSet.Active()) {
            // Called from another window: the list of the current customer
            // (none: an empty list) is opened all the same.
            const QString custId =
                kzHasRows(CustomerDataSet) ? kzFieldText(CustomerDataSet, QStringLiteral("Cust_ID")) : QString();
            SaleDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSaleList"),
                                                           {QStringLiteral("Customers.Cust_ID")},
                                                           {custId.isNull() ? QStringLiteral("") : custId}));
        }
    }
    SaleDataSet.Append();
    kzSetIfPresent(SaleDataSet, QStringLiteral("Sale_Order_ID"), NewGUIDText());
    kzSetIfPresent(SaleDataSet, QStringLiteral("Cust_ID"), kzFieldValue(quote, QStringLiteral("Quote_CustID")));
    kzSetIfPresent(SaleDataSet, QStringLiteral("Cust_Name"), kzFieldValue(quote, QStringLiteral("Quote_Customer")));
    kzSetIfPresent(SaleDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    kzSetIfPresent(SaleDataSet, QStringLiteral("Sale_Order_Review"), false);
    kzSetIfPresent(SaleDataSet, QStringLiteral("Sale_Order_Money"), kzFieldValue(quote, QStringLiteral("Quote_Money")));
    kzSetIfPresent(SaleDataSet, QStringLiteral("CurrencyFormat"),
                   kzFieldValue(quote, QStringLiteral("CurrencyFormat")));
    kzSetIfPresent(SaleDataSet, QStringLiteral("Sale_Order_Memo"), kzFieldValue(quote, QStringLiteral("Quote_Memo")));
    // Despite its name this column receives the quote's serial number. The quote's ID travels
    // separately in request.FQuote_ID.
    kzSetIfPresent(SaleDataSet, QStringLiteral("Quote_Order_ID"),
                   kzFieldValue(quote, QStringLiteral("Quote_SerialNO")));
    kzSetIfPresent(SaleDataSet, QStringLiteral("Sale_Order_PayMoney"), 0);

    KzSale_OrderEditorRequest request;
    request.DataSet = &SaleDataSet;
    request.EditType = SOETNew;
    request.Logname = LogName;
    // This and the following fields are set for a conversion only; NewSale leaves them at the
    // request's defaults. They tell the editor which quote the order comes from and which storage
    // that quote names.
    request.Sale_OrderType = SaleType;
    request.FQuote_ID = Quote_ID;
    request.SetStorage = true;
    request.Product_Storage_ID = kzFieldText(quote, QStringLiteral("Product_Storage_ID"));
    KzSalesFace::get().ShowSale_OrderEditor(request);
}

void TCustomerManagerDMForm::ConvertContractByQuoteID(const QString &)
{
}

// ------------------------------------------------------------------ contracts

void TCustomerManagerDMForm::NewContract()
{
    // As with orders and quotes, the current customer and an open list are both required,
    // otherwise no row is appended.
    if (!kzHasRows(CustomerDataSet) || !ContractDataSet.Active())
        return;
    ContractDataSet.Append();
    kzSetIfPresent(ContractDataSet, QStringLiteral("Contract_ID"), NewGUIDText());
    kzSetIfPresent(ContractDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    kzSetIfPresent(ContractDataSet, QStringLiteral("Contract_Reviewed"), false);
    kzSetIfPresent(ContractDataSet, QStringLiteral("Cust_ID"),
                   kzFieldValue(CustomerDataSet, QStringLiteral("Cust_ID")));
    kzSetIfPresent(ContractDataSet, QStringLiteral("Contract_Cust_Name"),
                   kzFieldValue(CustomerDataSet, QStringLiteral("Cust_Name")));
    kzSetIfPresent(ContractDataSet, QStringLiteral("Contract_SType"), 0);
    KzQuoteContractFace::get().ShowContractEditor(ContractDataSet, crtCustomer, cetNew, kContractLog);
}

void TCustomerManagerDMForm::EditContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    // The row is already in edit state when the editor opens, so the editor can write to it at
    // once.
    ContractDataSet.Edit();
    KzQuoteContractFace::get().ShowContractEditor(ContractDataSet, crtCustomer, cetEdit, kContractLog);
}

namespace {

// Raises the contract module's refusal when the stored contract is reviewed.
void checkStoredContract(const QString &Contract_ID)
{
    // A local dataset keeps the module's TempDataSet untouched. The refusal is thrown instead of
    // returned, so it ends DeleteContract from either of its two calls; from the second it also
    // leaves the unit before the deleting statement has run.
    KzDataSet stored;
    loadStoredRow(stored, QStringLiteral("Contract"), QStringLiteral("CustomerManager_GetContractList"),
                  QStringLiteral("Contract_ID"), QStringLiteral("Contract_ID"), Contract_ID);
    if (flagOf(stored, QStringLiteral("Contract_Reviewed")))
        throw KzError(kzUiText(QStringLiteral("ContractManagerForm_ContractReviewed")));
}

} // namespace

void TCustomerManagerDMForm::DeleteContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    const QString id = kzFieldText(ContractDataSet, QStringLiteral("Contract_ID"));
    // Run outside a unit, this takes no lock. It serves to refuse a reviewed contract before the
    // user is asked.
    checkStoredContract(id);
    if (!yes(*this, "ContractManagerForm_DeleteContractQuestion"))
        return;
    {
        SavingScope saving(*this);
        // Checked again with the row held: it may have been reviewed while
        // the question was open.
        KzUnitOfWork work(*DM_DataAccessForm);
        checkStoredContract(id);
        // Contracts are deleted by a statement keyed by the ID, whereas quotes and expenses delete
        // the row just loaded. The row read by the check is therefore not needed any more.
        DM_DataAccessForm->ExecSQL(QStringLiteral("ContractManager_DeleteContract"), {}, {},
                                   QStringLiteral("&Contract_ID"), {kzQuotedLiteral(id)}, kContractLog);
        work.commit();
    }
    dropListedRow(ContractDataSet, QStringLiteral("Contract_ID"), id);
    SyncContract(QStringLiteral("Contract_ID"), id, ContractDataSet, usDeleted);
}

void TCustomerManagerDMForm::ToContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    const QString serialNO = kzFieldText(ContractDataSet, QStringLiteral("Contract_SerialNO"));
    openWindowAndSearch(KzMainWindowServices::ContractWindowCommand,
                        [&serialNO] { KzQuoteContractFace::get().SearchContracts(serialNO); });
}

// ------------------------------------------------------------------- expenses

void TCustomerManagerDMForm::NewExpense()
{
    if (!kzHasRows(CustomerDataSet) || !ExpenseDataSet.Active())
        return;
    ExpenseDataSet.Append();
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Expense_ID"), NewGUIDText());
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Expense_Date"), DM_ClientForm->GetDate());
    // Expenses store the user's ID beside the name; the other records appended in this module get
    // the name only.
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("User_ID"), DM_ClientForm->User_ID());
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Expense_Reviewed"), false);
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Expense_Money"), 0);
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Cust_ID"), kzFieldValue(CustomerDataSet, QStringLiteral("Cust_ID")));
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Cust_Name"),
                   kzFieldValue(CustomerDataSet, QStringLiteral("Cust_Name")));
    KzSalesFace::get().ShowExpenseEditor(ExpenseDataSet, etCustomer, kExpenseLog);
}

void TCustomerManagerDMForm::EditExpense()
{
    if (!kzHasRows(ExpenseDataSet))
        return;
    ExpenseDataSet.Edit();
    KzSalesFace::get().ShowExpenseEditor(ExpenseDataSet, etCustomer, kExpenseLog);
}

namespace {

void loadStoredExpense(KzDataSet &stored, const QString &Expense_ID)
{
    // The query's parameter carries the table prefix, while the lock and the later save need the
    // bare column, so both spellings are passed.
    loadStoredRow(stored, QStringLiteral("Expense"), QStringLiteral("CustomerManagerDM_GetExpense"),
                  QStringLiteral("Expense.Expense_ID"), QStringLiteral("Expense_ID"), Expense_ID);
}

} // namespace

void TCustomerManagerDMForm::DeleteExpense()
{
    if (!kzHasRows(ExpenseDataSet))
        return;
    const QString id = kzFieldText(ExpenseDataSet, QStringLiteral("Expense_ID"));
    const QString reviewed = QStringLiteral("Expense_Reviewed");
    // A reviewed expense stays, without a word.
    KzDataSet stored;
    loadStoredExpense(stored, id);
    // The review flag is tested before the question, so a reviewed expense ends the command
    // without asking. The question may stay open for long, which is why the flag is read again
    // below.
    if (flagOf(stored, reviewed) || !yes(*this, "CustomerForm_DeleteQuestion"))
        return;
    {
        SavingScope saving(*this);
        KzUnitOfWork work(*DM_DataAccessForm);
        // Replaces the first reading with the state under lock; the deletion below works on this
        // fresh row.
        loadStoredExpense(stored, id);
        if (flagOf(stored, reviewed))
            return;
        // An expense someone else has already deleted is no error: nothing is written, the unit
        // commits, and the row still leaves the list below.
        if (!stored.IsEmpty())
            saveStoredDeletion(stored, QStringLiteral("Expense"), QStringLiteral("Expense_ID"), kExpenseLog);
        work.commit();
    }
    dropListedRow(ExpenseDataSet, QStringLiteral("Expense_ID"), id);
    SyncExpense(QStringLiteral("Expense_ID"), id, ExpenseDataSet, usDeleted);
}

// --------------------------------------------------------------- consignments

void TCustomerManagerDMForm::NewConsignment_1()
{
    if (!kzHasRows(CustomerDataSet))
        return;
    // No row is appended to ConsignmentDataSet: the sales side gets only the customer's ID and
    // name.
    KzSalesFace::get().NewConsignment_2(kzFieldText(CustomerDataSet, QStringLiteral("Cust_ID")),
                                        kzFieldText(CustomerDataSet, QStringLiteral("Cust_Name")), kConsignmentLog,
                                        TSelectType::stSale);
    // The list is not changed here directly. Starting a running QTimer restarts it, so commands in
    // quick succession share one timeout.
    CustomerTimer->start();
}

void TCustomerManagerDMForm::EditConsignment()
{
    if (!kzHasRows(ConsignmentDataSet))
        return;
    KzSalesFace::get().EditConsignment_1(kzFieldText(ConsignmentDataSet, QStringLiteral("Expressage_ID")),
                                         kzFieldText(ConsignmentDataSet, QStringLiteral("Consignment_ID")),
                                         kConsignmentLog);
    CustomerTimer->start();
}

// Deletes the current consignment in one of two ways. When the sales side reports that it dealt
// with the ID, only the timer is started and the list is not touched here. Otherwise this method
// asks the user, saves the deletion itself and drops the listed row.
void TCustomerManagerDMForm::DeleteConsignment()
{
    if (!kzHasRows(ConsignmentDataSet))
        return;
    const QString id = kzFieldText(ConsignmentDataSet, QStringLiteral("Consignment_ID"));
    if (KzSalesFace::get().DeleteConsignment_1(id)) {
        CustomerTimer->start();
        return;
    }
    if (!yes(*this, "ExpressageManagerForm_DeleteConsignmentQuestion"))
        return;
    {
        SavingScope saving(*this);
        // The deletion goes from a copy of the row; the list keeps it until
        // the save succeeded.
        KzDataSet copy;
        copy.CopyFrom(ConsignmentDataSet, false);
        // Delete acts on the current row, so the copy's cursor is placed by the ID first. If the
        // copy does not hold the consignment, nothing is sent.
        if (copy.Locate(QStringLiteral("Consignment_ID"), id)) {
            copy.Delete();
            DM_DataAccessForm->UpdateData(QStringLiteral("Consignment"), QStringLiteral("Consignment_ID"), {&copy},
                                          kConsignmentLog);
        }
    }
    dropListedRow(ConsignmentDataSet, QStringLiteral("Consignment_ID"), id);
}

// --------------------------------------------------------------- sale returns

void TCustomerManagerDMForm::NewSaleback()
{
    if (!kzHasRows(CustomerDataSet) || !SalebackDataSet.Active())
        return;
    SalebackDataSet.Append();
    kzSetIfPresent(SalebackDataSet, QStringLiteral("Saleback_Order_ID"), NewGUIDText());
    kzSetIfPresent(SalebackDataSet, QStringLiteral("Cust_ID"),
                   kzFieldValue(CustomerDataSet, QStringLiteral("Cust_ID")));
    kzSetIfPresent(SalebackDataSet, QStringLiteral("Cust_Name"),
                   kzFieldValue(CustomerDataSet, QStringLiteral("Cust_Name")));
    kzSetIfPresent(SalebackDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    kzSetIfPresent(SalebackDataSet, QStringLiteral("Saleback_Order_Review"), false);
    kzSetIfPresent(SalebackDataSet, QStringLiteral("Saleback_Order_PayMoney"), 0);
    // Returns share the sale orders' SOETNew and SOETEdit for the editor's mode. No log name is
    // passed, neither here nor for editing or deleting.
    KzSalesFace::get().ShowSaleback_OrderEditor(SalebackDataSet, SOETNew, SOTCustomer);
}

void TCustomerManagerDMForm::EditSaleback()
{
    if (!kzHasRows(SalebackDataSet))
        return;
    KzSalesFace::get().ShowSaleback_OrderEditor(SalebackDataSet, SOETEdit, SOTCustomer);
}

void TCustomerManagerDMForm::DeleteSaleback()
{
    if (!kzHasRows(SalebackDataSet) || !yes(*this, "SalebackManagerForm_DeleteQuery"))
        return;
    const QString id = kzFieldText(SalebackDataSet, QStringLiteral("Saleback_Order_ID"));
    {
        SavingScope saving(*this);
        KzUnitOfWork work(*DM_DataAccessForm);
        // A refusal comes as an exception, as with sale orders, and leaves both the record and the
        // lists as they were.
        KzSalesFace::get().CheckSalebackReviewState(id);
        KzDataSet stored;
        stored.setData(DM_DataAccessForm->GetData(QStringLiteral("SalebackManager_GetSaleback_OrderByID"),
                                                  {QStringLiteral("Saleback_Order_ID")}, {id}));
        // A return that is already gone gives an empty result; nothing is deleted then, but the
        // unit still commits and the lists below are cleaned.
        if (!stored.IsEmpty()) {
            stored.Delete();
            // The dataset is handed over with its row already deleted, and the sales side carries
            // the deletion out. That has to happen before the commit to belong to the same unit as
            // the check.
            KzSalesFace::get().DeleteSaleback(stored);
        }
        work.commit();
    }
    dropListedRow(SalebackDataSet, QStringLiteral("Saleback_Order_ID"), id);
    if (ISalebackManagerDM *returns = registeredModule<ISalebackManagerDM>())
        returns->DeleteSaleback(id);
}

void TCustomerManagerDMForm::ToSaleback()
{
    if (!kzHasRows(SalebackDataSet))
        return;
    // Unlike the other jumps to a record, this one neither tests nor clicks a main window command;
    // the serial number goes straight to the sales side.
    KzSalesFace::get().GetSalebackDataBySerialNO(
        kzFieldText(SalebackDataSet, QStringLiteral("Saleback_Order_SerialNO")));
}
