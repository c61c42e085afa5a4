// The commands of the supplier window's purchase-order, return, quote and
// expense tabs (the contracts and the rest of the quotes are the party
// base's): the records belong to other modules and are entered in their
// editors through the faces; this module gives a new record the supplier's
// values, guards the deletions and jumps to the owning window.
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/partners/ProvideManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

// ---------------------------------------------------------- purchase orders

void TProvideManagerDMForm::NewStock()
{
    // The row's values and the editor are passed as functions, so the key, the date and the
    // current supplier are read when newTabRow calls for them, not when the command starts.
    newTabRow(
        StockDataSet,
        [this] {
            // The key is made here on the client, so the row has its identity before it is saved.
            // Both the supplier's key and name are stored in the order. Stock_Review starts as
            // false, which is what lets the new order be deleted again.
            return KzPartyRowValues{{QStringLiteral("Stock_ID"), NewGUIDText()},
                                    {QStringLiteral("Stock_UserName"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("Stock_Review"), false},
                                    {QStringLiteral("Provide_ID"), CurrentPartyID()},
                                    {QStringLiteral("Provide_Name"), PartyName()},
                                    {QStringLiteral("Stock_Date"), DM_ClientForm->GetDate()},
                                    {QStringLiteral("Stock_PayMoney"), 0}};
        },
        [this] { showStockEditor(SOTNew); });
}

// Opens the same editor as NewStock; only the type, SOTEdit instead of SOTNew, tells it that the
// row exists already.
void TProvideManagerDMForm::EditStock()
{
    editTabRow(StockDataSet, false, [this] { showStockEditor(SOTEdit); });
}

// The editor gets the address of this module's own list, not a copy, so it works on the list's
// current row. The caller must have put the right row in place first, which newTabRow and
// editTabRow see to. The request itself is a local and is gone once this method returns.
void TProvideManagerDMForm::showStockEditor(TStock_OrderType type)
{
    KzStock_OrderEditorRequest request;
    request.OrderDataSet = &StockDataSet;
    request.Type = type;
    KzProductsFace::get().ShowStock_OrderEditor(request);
}

// The review field is passed by name because the flag in the loaded list can be out of date: an
// order listed with Stock_Review false may have been reviewed by a colleague since, and the stored
// flag decides.
void TProvideManagerDMForm::DeleteStock()
{
    deleteReviewableDocument(StockDataSet, QStringLiteral("Stock"), QStringLiteral("Stock_Review"),
                             QStringLiteral("SetStock_OrderForm_DeleteQuery"),
                             QStringLiteral("StockManagerDMForm_DeleteStock_OrderByID"));
}

void TProvideManagerDMForm::ToStock()
{
    // Without a row there is no serial number to look up, so the command does nothing.
    if (!kzHasRows(StockDataSet))
        return;
    // The jump goes by the order's serial number, not by Stock_ID.
    KzProductsFace::get().GetStockDataBySerialNO(kzFieldText(StockDataSet, QStringLiteral("Stock_SerialNO")));
}

// ---------------------------------------------------------- purchase returns

void TProvideManagerDMForm::NewStockback()
{
    newTabRow(
        StockbackDataSet,
        [this] {
            // Like a new order's values, but the user's name is written twice, to
            // Stockback_UserName and to User_Name; a change to one belongs in the other too.
            return KzPartyRowValues{{QStringLiteral("Stockback_ID"), NewGUIDText()},
                                    {QStringLiteral("Stockback_UserName"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("Stockback_Review"), false},
                                    {QStringLiteral("Provide_ID"), CurrentPartyID()},
                                    {QStringLiteral("Provide_Name"), PartyName()},
                                    {QStringLiteral("Stockback_Date"), DM_ClientForm->GetDate()},
                                    {QStringLiteral("Stockback_PayMoney"), 0}};
        },
        [this] { showStockbackEditor(SOTNew); });
}

void TProvideManagerDMForm::EditStockback()
{
    editTabRow(StockbackDataSet, false, [this] { showStockbackEditor(SOTEdit); });
}

// Returns have a request type of their own but share TStock_OrderType with the orders, so SOTNew
// and SOTEdit mean the same in both editors.
void TProvideManagerDMForm::showStockbackEditor(TStock_OrderType type)
{
    KzStockback_OrderEditorRequest request;
    request.OrderDataSet = &StockbackDataSet;
    request.Type = type;
    KzProductsFace::get().ShowStockback_OrderEditor(request);
}

// Takes the same guarded path as DeleteStock, with the return's own review field, question and
// delete key.
void TProvideManagerDMForm::DeleteStockback()
{
    deleteReviewableDocument(StockbackDataSet, QStringLiteral("Stockback"), QStringLiteral("Stockback_Review"),
                             QStringLiteral("StockbackManagerForm_DeleteQuestion"),
                             QStringLiteral("ProvideManager_DeleteStockback"));
}

// Works as ToStock does, with the return's serial number; an empty list ends it here.
void TProvideManagerDMForm::ToStockback()
{
    if (!kzHasRows(StockbackDataSet))
        return;
    KzProductsFace::get().GetStockbackDataBySerialNO(
        kzFieldText(StockbackDataSet, QStringLiteral("Stockback_SerialNO")));
}

// ------------------------------------------------------------------ quotes

void TProvideManagerDMForm::ConvertToQuote()
{
    // The row test has to come first: || stops there on an empty list, so the review flag is read
    // only from an existing row. An unreviewed quote ends the command without a message.
    if (!kzHasRows(QuoteDataSet) || !QuoteDataSet.FieldByName(QStringLiteral("Quote_Review")).AsBoolean())
        return;
    // The quote is named by its key alone, while the supplier's order list goes along as the data
    // set for the new order.
    KzProductsFace::get().ConvertToStock(StockDataSet, kzFieldText(QuoteDataSet, QStringLiteral("Quote_ID")));
}

// ---------------------------------------------------------------- expenses

void TProvideManagerDMForm::NewExpense()
{
    newTabRow(
        ExpenseDataSet,
        [this] {
            // An expense keeps its party in Cust_ID and Cust_Name even when that party is a
            // supplier, unlike orders and returns, which use Provide_ID and Provide_Name. The
            // editor is told the difference by etProvide. The user is stored by key as well as by
            // name.
            return KzPartyRowValues{{QStringLiteral("Expense_ID"), NewGUIDText()},
                                    {QStringLiteral("Expense_Date"), DM_ClientForm->GetDate()},
                                    {QStringLiteral("User_ID"), DM_ClientForm->User_ID()},
                                    {QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                                    {QStringLiteral("Expense_Reviewed"), false},
                                    {QStringLiteral("Expense_Money"), 0},
                                    {QStringLiteral("Cust_ID"), CurrentPartyID()},
                                    {QStringLiteral("Cust_Name"), PartyName()}};
        },
        [this] { KzSalesFace::get().ShowExpenseEditor(ExpenseDataSet, etProvide, QStringLiteral("provide_expense")); });
}

void TProvideManagerDMForm::EditExpense()
{
    // The party type and the name provide_expense must match those in NewExpense, and
    // DeleteExpense names provide_expense too, so that a record is changed and deleted where it
    // was entered.
    editTabRow(ExpenseDataSet, true, [this] {
        KzSalesFace::get().ShowExpenseEditor(ExpenseDataSet, etProvide, QStringLiteral("provide_expense"));
    });
}

void TProvideManagerDMForm::DeleteExpense()
{
    // A reviewed expense is kept without a word.
    if (!kzHasRows(ExpenseDataSet) || ExpenseDataSet.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean())
        return;
    // deleteTabRow is given no review field, so the test above has to stand before it.
    deleteTabRow(ExpenseDataSet, QStringLiteral("ProvideManagerForm_DeleteQuestion"), QStringLiteral("Expense"),
                 QStringLiteral("Expense_ID"), QStringLiteral("provide_expense"));
}
