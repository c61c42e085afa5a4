// The commands of the supplier window's purchase-order, return, quote,
// expense and contract tabs: the records belong to other modules and are
// entered in their editors through the faces; this module gives a new record
// the supplier's values, guards the deletions and jumps to the owning window.
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/partners/ProvideManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

void provideOrderCommandsSetIf(KzDataSet &rows, const char *field, const QVariant &value)
{
    if (KzField *f = rows.FindField(QString::fromLatin1(field)))
        f->setValue(value);
}

// A jump opens the owning window only for a user who has its command.
bool provideOrderCommandsOpenWindow(int command)
{
    if (!KzMainWindowServices::CommandShown(command))
        return false;
    KzMainWindowServices::ClickCommand(command);
    return true;
}

} // namespace

void TProvideManagerDMForm::ensureTab(TProvideTabSheetType type, KzDataSet &rows)
{
    if (!rows.Active())
        LoadTab(type, NewGUIDText());
}

// ---------------------------------------------------------- purchase orders

void TProvideManagerDMForm::NewStock()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    ensureTab(ptsStock, StockDataSet);
    StockDataSet.CheckBrowseMode();
    StockDataSet.Append();
    provideOrderCommandsSetIf(StockDataSet, "Stock_ID", NewGUIDText());
    provideOrderCommandsSetIf(StockDataSet, "Stock_UserName", DM_ClientForm->User_Name());
    provideOrderCommandsSetIf(StockDataSet, "Stock_Review", false);
    provideOrderCommandsSetIf(StockDataSet, "Provide_ID", CurrentPartyID());
    provideOrderCommandsSetIf(StockDataSet, "Provide_Name",
                              kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")));
    provideOrderCommandsSetIf(StockDataSet, "Stock_Date", DM_ClientForm->GetDate());
    provideOrderCommandsSetIf(StockDataSet, "Stock_PayMoney", 0);
    KzStock_OrderEditorRequest request;
    request.OrderDataSet = &StockDataSet;
    request.Type = SOTNew;
    KzProductsFace::get().ShowStock_OrderEditor(request);
    if (kzEditing(StockDataSet))
        StockDataSet.Cancel();
}

void TProvideManagerDMForm::EditStock()
{
    if (!kzHasRows(StockDataSet))
        return;
    KzStock_OrderEditorRequest request;
    request.OrderDataSet = &StockDataSet;
    request.Type = SOTEdit;
    KzProductsFace::get().ShowStock_OrderEditor(request);
    if (kzEditing(StockDataSet))
        StockDataSet.Cancel();
}

void TProvideManagerDMForm::DeleteStock()
{
    deleteReviewableDocument(StockDataSet, QStringLiteral("Stock"), QStringLiteral("Stock_Review"),
                             QStringLiteral("SetStock_OrderForm_DeleteQuery"),
                             QStringLiteral("StockManagerDMForm_DeleteStock_OrderByID"));
}

void TProvideManagerDMForm::ToStock()
{
    if (!kzHasRows(StockDataSet))
        return;
    KzProductsFace::get().GetStockDataBySerialNO(kzFieldText(StockDataSet, QStringLiteral("Stock_SerialNO")));
}

// ---------------------------------------------------------- purchase returns

void TProvideManagerDMForm::NewStockback()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    ensureTab(ptsStockback, StockbackDataSet);
    StockbackDataSet.CheckBrowseMode();
    StockbackDataSet.Append();
    provideOrderCommandsSetIf(StockbackDataSet, "Stockback_ID", NewGUIDText());
    provideOrderCommandsSetIf(StockbackDataSet, "Stockback_UserName", DM_ClientForm->User_Name());
    provideOrderCommandsSetIf(StockbackDataSet, "User_Name", DM_ClientForm->User_Name());
    provideOrderCommandsSetIf(StockbackDataSet, "Stockback_Review", false);
    provideOrderCommandsSetIf(StockbackDataSet, "Provide_ID", CurrentPartyID());
    provideOrderCommandsSetIf(StockbackDataSet, "Provide_Name",
                              kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")));
    provideOrderCommandsSetIf(StockbackDataSet, "Stockback_Date", DM_ClientForm->GetDate());
    provideOrderCommandsSetIf(StockbackDataSet, "Stockback_PayMoney", 0);
    KzStockback_OrderEditorRequest request;
    request.OrderDataSet = &StockbackDataSet;
    request.Type = SOTNew;
    KzProductsFace::get().ShowStockback_OrderEditor(request);
    if (kzEditing(StockbackDataSet))
        StockbackDataSet.Cancel();
}

void TProvideManagerDMForm::EditStockback()
{
    if (!kzHasRows(StockbackDataSet))
        return;
    KzStockback_OrderEditorRequest request;
    request.OrderDataSet = &StockbackDataSet;
    request.Type = SOTEdit;
    KzProductsFace::get().ShowStockback_OrderEditor(request);
    if (kzEditing(StockbackDataSet))
        StockbackDataSet.Cancel();
}

void TProvideManagerDMForm::DeleteStockback()
{
    deleteReviewableDocument(StockbackDataSet, QStringLiteral("Stockback"), QStringLiteral("Stockback_Review"),
                             QStringLiteral("StockbackManagerForm_DeleteQuestion"),
                             QStringLiteral("ProvideManager_DeleteStockback"));
}

void TProvideManagerDMForm::ToStockback()
{
    if (!kzHasRows(StockbackDataSet))
        return;
    KzProductsFace::get().GetStockbackDataBySerialNO(
        kzFieldText(StockbackDataSet, QStringLiteral("Stockback_SerialNO")));
}

// ------------------------------------------------------------------ quotes

void TProvideManagerDMForm::NewQuote()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    ensureTab(ptsQuote, QuoteDataSet);
    QuoteDataSet.CheckBrowseMode();
    QuoteDataSet.Append();
    const QDate today = DM_ClientForm->GetDate();
    provideOrderCommandsSetIf(QuoteDataSet, "Quote_ID", NewGUIDText());
    provideOrderCommandsSetIf(QuoteDataSet, "Quote_UserName", DM_ClientForm->User_Name());
    provideOrderCommandsSetIf(QuoteDataSet, "Quote_CustID", CurrentPartyID());
    provideOrderCommandsSetIf(QuoteDataSet, "Quote_Customer",
                              kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")));
    provideOrderCommandsSetIf(QuoteDataSet, "Quote_CreateDate", today);
    provideOrderCommandsSetIf(QuoteDataSet, "Quote_Date", today);
    provideOrderCommandsSetIf(QuoteDataSet, "Quote_Review", false);
    provideOrderCommandsSetIf(QuoteDataSet, "Quote_Type", 1);
    KzQuoteEditorRequest request;
    request.DataSet = &QuoteDataSet;
    request.QuoteType = QTNew;
    request.QuoteEditType = qetProvide;
    KzQuoteContractFace::get().ShowQuoteEditor(request);
    if (kzEditing(QuoteDataSet))
        QuoteDataSet.Cancel();
}

void TProvideManagerDMForm::EditQuote()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    KzQuoteEditorRequest request;
    request.DataSet = &QuoteDataSet;
    request.QuoteType = QTEdit;
    request.QuoteEditType = qetProvide;
    KzQuoteContractFace::get().ShowQuoteEditor(request);
    if (kzEditing(QuoteDataSet))
        QuoteDataSet.Cancel();
}

void TProvideManagerDMForm::DeleteQuote()
{
    if (!kzHasRows(QuoteDataSet))
        return;
    KzCustomersFace::get().DeleteQuoteByID(QuoteDataSet, QStringLiteral("provide_quote"));
}

void TProvideManagerDMForm::ToQuote()
{
    if (!kzHasRows(QuoteDataSet) || !provideOrderCommandsOpenWindow(KzMainWindowServices::QuoteWindowCommand))
        return;
    KzQuoteContractFace::get().SearchQuotes(1, kzFieldText(QuoteDataSet, QStringLiteral("Quote_SerialNO")));
}

void TProvideManagerDMForm::ConvertToQuote()
{
    if (!kzHasRows(QuoteDataSet) || !QuoteDataSet.FieldByName(QStringLiteral("Quote_Review")).AsBoolean())
        return;
    KzProductsFace::get().ConvertToStock(StockDataSet, kzFieldText(QuoteDataSet, QStringLiteral("Quote_ID")));
}

// ---------------------------------------------------------------- expenses

void TProvideManagerDMForm::NewExpense()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    ensureTab(ptsExpense, ExpenseDataSet);
    ExpenseDataSet.CheckBrowseMode();
    ExpenseDataSet.Append();
    provideOrderCommandsSetIf(ExpenseDataSet, "Expense_ID", NewGUIDText());
    provideOrderCommandsSetIf(ExpenseDataSet, "Expense_Date", DM_ClientForm->GetDate());
    provideOrderCommandsSetIf(ExpenseDataSet, "User_ID", DM_ClientForm->User_ID());
    provideOrderCommandsSetIf(ExpenseDataSet, "User_Name", DM_ClientForm->User_Name());
    provideOrderCommandsSetIf(ExpenseDataSet, "Expense_Reviewed", false);
    provideOrderCommandsSetIf(ExpenseDataSet, "Expense_Money", 0);
    provideOrderCommandsSetIf(ExpenseDataSet, "Cust_ID", CurrentPartyID());
    provideOrderCommandsSetIf(ExpenseDataSet, "Cust_Name", kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")));
    KzSalesFace::get().ShowExpenseEditor(ExpenseDataSet, etProvide, QStringLiteral("provide_expense"));
    if (kzEditing(ExpenseDataSet))
        ExpenseDataSet.Cancel();
}

void TProvideManagerDMForm::EditExpense()
{
    if (!kzHasRows(ExpenseDataSet))
        return;
    ExpenseDataSet.Edit();
    KzSalesFace::get().ShowExpenseEditor(ExpenseDataSet, etProvide, QStringLiteral("provide_expense"));
    if (kzEditing(ExpenseDataSet))
        ExpenseDataSet.Cancel();
}

void TProvideManagerDMForm::DeleteExpense()
{
    // A reviewed expense is kept without a word.
    if (!kzHasRows(ExpenseDataSet) || ExpenseDataSet.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("ProvideManagerForm_DeleteQuestion"))) != KzClientMessages::Yes)
        return;
    if (ExpenseDataSet.ChangeCount() > 0)
        ExpenseDataSet.CancelUpdates();
    ExpenseDataSet.Delete();
    try {
        DM_DataAccessForm->UpdateData(QStringLiteral("Expense"), QStringLiteral("Expense_ID"), {&ExpenseDataSet},
                                      QStringLiteral("provide_expense"));
    } catch (...) {
        // A refused deletion brings the row back and leaves nothing pending.
        ExpenseDataSet.CancelUpdates();
        throw;
    }
}

// --------------------------------------------------------------- contracts

void TProvideManagerDMForm::NewContract()
{
    if (!kzHasRows(ProvideDataSet))
        return;
    ensureTab(ptsContract, ContractDataSet);
    ContractDataSet.CheckBrowseMode();
    ContractDataSet.Append();
    provideOrderCommandsSetIf(ContractDataSet, "Contract_ID", NewGUIDText());
    provideOrderCommandsSetIf(ContractDataSet, "User_Name", DM_ClientForm->User_Name());
    provideOrderCommandsSetIf(ContractDataSet, "Contract_Reviewed", false);
    provideOrderCommandsSetIf(ContractDataSet, "Cust_ID", CurrentPartyID());
    provideOrderCommandsSetIf(ContractDataSet, "Contract_Cust_Name",
                              kzFieldText(ProvideDataSet, QStringLiteral("Provide_Name")));
    provideOrderCommandsSetIf(ContractDataSet, "Contract_SType", 1);
    KzQuoteContractFace::get().ShowContractEditor(ContractDataSet, crtProvide, cetNew,
                                                  QStringLiteral("provide_contract"));
    if (kzEditing(ContractDataSet))
        ContractDataSet.Cancel();
}

void TProvideManagerDMForm::EditContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    ContractDataSet.Edit();
    KzQuoteContractFace::get().ShowContractEditor(ContractDataSet, crtProvide, cetEdit,
                                                  QStringLiteral("provide_contract"));
    if (kzEditing(ContractDataSet))
        ContractDataSet.Cancel();
}

void TProvideManagerDMForm::DeleteContract()
{
    if (!kzHasRows(ContractDataSet))
        return;
    if (ContractDataSet.FieldByName(QStringLiteral("Contract_Reviewed")).AsBoolean())
        throw KzError(kzUiText(QStringLiteral("ContractManagerForm_ContractReviewed")));
    deleteReviewableDocument(ContractDataSet, QStringLiteral("Contract"), QStringLiteral("Contract_Reviewed"),
                             QStringLiteral("ContractManagerForm_DeleteContractQuestion"),
                             QStringLiteral("ContractManager_DeleteContract"), QStringLiteral("provide_contract"));
}

void TProvideManagerDMForm::ToContract()
{
    if (!kzHasRows(ContractDataSet) || !provideOrderCommandsOpenWindow(KzMainWindowServices::ContractWindowCommand))
        return;
    KzQuoteContractFace::get().SearchContracts(kzFieldText(ContractDataSet, QStringLiteral("Contract_SerialNO")));
}
