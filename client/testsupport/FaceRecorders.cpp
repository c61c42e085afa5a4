/*
 * Turns calls on the sales, quote-and-contract and document faces into text lines in `calls`,
 * without opening a window. Each override writes its line first, so the call is on record even
 * when what follows raises an error. Editor calls then pass through showDialog(), where the test's
 * presenter runs before a pending row is cancelled. Three sales calls go on to `stored` when it is
 * set.
 */
#include "FaceRecorders.h"

#include "common/dataset/KzDataSet.h"

// Arguments are joined with single spaces and not quoted, so an empty one still takes its place:
// SearchSales(1, "") gives "SearchSales 1 " with a trailing space. A call without arguments gives
// the bare name.
void KzFaceRecorder::record(const QString &name, const QStringList &args)
{
    calls.append(args.isEmpty() ? name : name + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
}

// The state is read after the presenter returns, so the presenter sees the row while it is still
// being inserted or edited, and a data set it takes out of those states itself is not cancelled
// again. `DataSet` may be null for a dialog opened without a row; then only the presenter runs.
void KzFaceRecorder::showDialog(const QString &className, KzDataSet *DataSet)
{
    if (presenter)
        presenter(className);
    // Closed without saving: what the editor was opened on is dropped.
    if (DataSet && (DataSet->State() == KzDataSetState::Insert || DataSet->State() == KzDataSetState::Edit))
        DataSet->Cancel();
}

void KzSalesServicesRecorder::ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request)
{
    // Enum values are written as their numbers. The "-" keeps the fifth place filled when no
    // storage was set, which tells that case from a storage set to an empty ID.
    record(QStringLiteral("ShowSale_OrderEditor"),
           {QString::number(int(request.EditType)), request.Logname, QString::number(request.Sale_OrderType),
            request.FQuote_ID, request.SetStorage ? request.Product_Storage_ID : QStringLiteral("-")});
    showDialog(QStringLiteral("TSetSale_OrderForm"), request.DataSet);
}

void KzSalesServicesRecorder::CheckSale_OrderReviewState(const QString &Sale_Order_ID)
{
    record(QStringLiteral("CheckSale_OrderReviewState"), {Sale_Order_ID});
    // With no `stored` the check ends here and raises nothing, so the caller goes on as after a
    // check without error. An error from `stored` is not caught here and reaches the caller.
    if (stored)
        stored->CheckSale_OrderReviewState(Sale_Order_ID);
}

void KzSalesServicesRecorder::SearchSales(int SourceKind, const QString &Text)
{
    record(QStringLiteral("SearchSales"), {QString::number(SourceKind), Text});
}

void KzSalesServicesRecorder::ShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType,
                                                       TSale_OrderType Type)
{
    record(QStringLiteral("ShowSaleback_OrderEditor"), {QString::number(int(EditType)), QString::number(int(Type))});
    showDialog(QStringLiteral("TSetSaleback_OrderForm"), &DataSet);
}

void KzSalesServicesRecorder::CheckSalebackReviewState(const QString &Saleback_Order_ID)
{
    record(QStringLiteral("CheckSalebackReviewState"), {Saleback_Order_ID});
    if (stored)
        stored->CheckSalebackReviewState(Saleback_Order_ID);
}

void KzSalesServicesRecorder::DeleteSaleback(KzDataSet &Deleted)
{
    record(QStringLiteral("DeleteSaleback"));
    // Without `stored` the data set is left untouched, so the caller still holds the row after the
    // call.
    if (stored)
        stored->DeleteSaleback(Deleted);
}

void KzSalesServicesRecorder::GetSalebackDataBySerialNO(const QString &SerialNO)
{
    record(QStringLiteral("GetSalebackDataBySerialNO"), {SerialNO});
}

void KzSalesServicesRecorder::ShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname)
{
    record(QStringLiteral("ShowExpenseEditor"), {QString::number(int(ExpenseType)), Logname});
    showDialog(QStringLiteral("TExpenseEditForm"), &DataSet);
}

void KzSalesServicesRecorder::AddExpenseByOrderID(const QString &AOrderID, const QString &Cust_ID,
                                                  const QString &Cust_Name, const QString &Provide_ID,
                                                  const QString &Channel_ID)
{
    // Empty IDs show as runs of spaces: order O1 with only Provide_ID P1 gives
    // "AddExpenseByOrderID O1   P1 ".
    record(QStringLiteral("AddExpenseByOrderID"), {AOrderID, Cust_ID, Cust_Name, Provide_ID, Channel_ID});
}

void KzSalesServicesRecorder::ViewExpenseByOrderID(const QString &AOrderID)
{
    record(QStringLiteral("ViewExpenseByOrderID"), {AOrderID});
}

void KzSalesServicesRecorder::NewConsignment_1(const QString &BillNO, const QString &ACust_Name,
                                               const QString &ALogname, const QString &ACust_ID,
                                               TSelectType ASelectType)
{
    record(QStringLiteral("NewConsignment_1"),
           {BillNO, ACust_Name, ALogname, ACust_ID, QString::number(int(ASelectType))});
}

void KzSalesServicesRecorder::NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name,
                                               const QString &ALogname, TSelectType ASelectType)
{
    record(QStringLiteral("NewConsignment_2"), {ACust_ID, ACust_Name, ALogname, QString::number(int(ASelectType))});
}

void KzSalesServicesRecorder::EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID,
                                                const QString &ALogname)
{
    record(QStringLiteral("EditConsignment_1"), {Expressage_ID, Consignment_ID, ALogname});
}

bool KzSalesServicesRecorder::DeleteConsignment_1(const QString &Consignment_ID)
{
    record(QStringLiteral("DeleteConsignment_1"), {Consignment_ID});
    // The answer is fixed, so a caller's branch for true cannot be reached through this recorder.
    return false;
}

void KzQuoteContractServicesRecorder::ShowQuoteEditor(const KzQuoteEditorRequest &request)
{
    record(QStringLiteral("ShowQuoteEditor"), {QString::number(int(request.QuoteType)), request.Logname});
    // The line above holds only the type and Logname; the rest of the request is checked here. It
    // is kept before showDialog() so that the presenter can already read it as the last one.
    quoteRequests.append(request);
    showDialog(QStringLiteral("TSetQuoteForm"), request.DataSet);
}

void KzQuoteContractServicesRecorder::ShowContractEditor(KzDataSet &DataSet, TContractType ContractType,
                                                         TContractEditType EditType, const QString &Logname)
{
    record(QStringLiteral("ShowContractEditor"),
           {QString::number(int(ContractType)), QString::number(int(EditType)), Logname});
    showDialog(QStringLiteral("TContractEditForm"), &DataSet);
}

void KzQuoteContractServicesRecorder::NewContractbyCustomer(const QString &CustID, const QString &CustName,
                                                            const QString &ContactName, const QString &ASale_Order_ID,
                                                            const QString &ALogname, const QString &Quote_Order_ID,
                                                            const KzMoney &Total)
{
    record(QStringLiteral("NewContractbyCustomer"),
           {CustID, CustName, ContactName, ASale_Order_ID, ALogname, Quote_Order_ID, Total.toString()});
    // No data set comes with this call, so there is no row to cancel and only the presenter acts.
    showDialog(QStringLiteral("TContractEditForm"), nullptr);
}

void KzQuoteContractServicesRecorder::NewContractbyChannel(const QString &ChannelID, const QString &ChannelName,
                                                           const QString &ContactName, const QString &ASale_Order_ID,
                                                           const QString &Quote_Order_ID, const KzMoney &Total)
{
    record(QStringLiteral("NewContractbyChannel"),
           {ChannelID, ChannelName, ContactName, ASale_Order_ID, Quote_Order_ID, Total.toString()});
    showDialog(QStringLiteral("TContractEditForm"), nullptr);
}

void KzQuoteContractServicesRecorder::SearchContracts(const QString &Text)
{
    record(QStringLiteral("SearchContracts"), {Text});
}

void KzQuoteContractServicesRecorder::ViewQuote(const QString &Quote_SerialNO)
{
    record(QStringLiteral("ViewQuote"), {Quote_SerialNO});
}

void KzQuoteContractServicesRecorder::SearchQuotes(int SourceKind, const QString &Text)
{
    record(QStringLiteral("SearchQuotes"), {QString::number(SourceKind), Text});
}

QString KzDocumentServicesRecorder::SearchDocumentFile()
{
    record(QStringLiteral("SearchDocumentFile"));
    if (presenter)
        presenter(QStringLiteral("TDocumentManagerSearchForm"));
    // Read after the presenter has run, so a presenter may set `answer` for the very call it is
    // watching.
    return answer;
}
