#include "client/faces/KzSalesServices.h"

#include "client/faces/KzMainWindowServices.h"
#include "common/dataset/KzDataSet.h"

namespace {

QString line(const QString &name, const QStringList &args)
{
    return args.isEmpty() ? name : name + QLatin1Char(' ') + args.join(QLatin1Char(' '));
}

} // namespace

void KzSalesServicesStandIn::showDialog(const QString &className, KzDataSet *DataSet)
{
    if (presenter)
        presenter(className);
    // Closed without saving: what the editor was opened on is dropped.
    if (DataSet && (DataSet->State() == KzDataSetState::Insert || DataSet->State() == KzDataSetState::Edit))
        DataSet->Cancel();
}

void KzSalesServicesStandIn::ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request)
{
    calls.append(line(QStringLiteral("ShowSale_OrderEditor"),
                      {QString::number(int(request.EditType)), request.Logname, QString::number(request.Sale_OrderType),
                       request.FQuote_ID, request.SetStorage ? request.Product_Storage_ID : QStringLiteral("-")}));
    showDialog(QStringLiteral("TSetSale_OrderForm"), request.DataSet);
}

void KzSalesServicesStandIn::CheckSale_OrderReviewState(const QString &Sale_Order_ID)
{
    calls.append(line(QStringLiteral("CheckSale_OrderReviewState"), {Sale_Order_ID}));
    if (dataGate.checkReview)
        dataGate.checkReview({QStringLiteral("Sale_Order"), QStringLiteral("SalesManager_GetSale_OrderByID"),
                              QStringLiteral("Sale_Order_ID"), Sale_Order_ID, QStringLiteral("Sale_Order_Review"),
                              QStringLiteral("SalesManagerForm_OrderIsNotExisted"),
                              QStringLiteral("SalesManagerForm_OrderIsReviewed")});
}

void KzSalesServicesStandIn::SearchSales(int SourceKind, const QString &Text)
{
    calls.append(line(QStringLiteral("SearchSales"), {QString::number(SourceKind), Text}));
}

void KzSalesServicesStandIn::ShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType,
                                                      TSale_OrderType Type)
{
    calls.append(
        line(QStringLiteral("ShowSaleback_OrderEditor"), {QString::number(int(EditType)), QString::number(int(Type))}));
    showDialog(QStringLiteral("TSetSaleback_OrderForm"), &DataSet);
}

void KzSalesServicesStandIn::CheckSalebackReviewState(const QString &Saleback_Order_ID)
{
    calls.append(line(QStringLiteral("CheckSalebackReviewState"), {Saleback_Order_ID}));
    if (dataGate.checkReview)
        dataGate.checkReview({QStringLiteral("Saleback_Order"), QStringLiteral("SalebackManager_GetSaleback_OrderByID"),
                              QStringLiteral("Saleback_Order_ID"), Saleback_Order_ID,
                              QStringLiteral("Saleback_Order_Review"),
                              QStringLiteral("SalebackManagerForm_OrderIsNotExisted"),
                              QStringLiteral("SalebackManagerForm_OrderIsReviewed")});
}

void KzSalesServicesStandIn::DeleteSaleback(KzDataSet &Deleted)
{
    calls.append(QStringLiteral("DeleteSaleback"));
    // Each return goes with its lines: the lines' table is keyed by the
    // return's ID too.
    if (dataGate.save)
        dataGate.save(QStringLiteral("Saleback_Order,Saleback_Order_Detail"),
                      QStringLiteral("Saleback_Order_ID,Saleback_Order_ID"), Deleted);
}

void KzSalesServicesStandIn::GetSalebackDataBySerialNO(const QString &SerialNO)
{
    calls.append(line(QStringLiteral("GetSalebackDataBySerialNO"), {SerialNO}));
    // The returns window opens as its placeholder, when the user has it.
    if (KzMainWindowServices::CommandShown(KzMainWindowServices::SalebackWindowCommand))
        KzMainWindowServices::ClickCommand(KzMainWindowServices::SalebackWindowCommand);
}

void KzSalesServicesStandIn::ShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname)
{
    calls.append(line(QStringLiteral("ShowExpenseEditor"), {QString::number(int(ExpenseType)), Logname}));
    showDialog(QStringLiteral("TExpenseEditForm"), &DataSet);
}

void KzSalesServicesStandIn::AddExpenseByOrderID(const QString &AOrderID, const QString &Cust_ID,
                                                 const QString &Cust_Name, const QString &Provide_ID,
                                                 const QString &Channel_ID)
{
    calls.append(line(QStringLiteral("AddExpenseByOrderID"), {AOrderID, Cust_ID, Cust_Name, Provide_ID, Channel_ID}));
}

void KzSalesServicesStandIn::ViewExpenseByOrderID(const QString &AOrderID)
{
    calls.append(line(QStringLiteral("ViewExpenseByOrderID"), {AOrderID}));
}

void KzSalesServicesStandIn::NewConsignment_1(const QString &BillNO, const QString &ACust_Name, const QString &ALogname,
                                              const QString &ACust_ID, TSelectType ASelectType)
{
    calls.append(line(QStringLiteral("NewConsignment_1"),
                      {BillNO, ACust_Name, ALogname, ACust_ID, QString::number(int(ASelectType))}));
    if (presenter)
        presenter(QStringLiteral("TExpressageManagerForm"));
}

void KzSalesServicesStandIn::NewConsignment_2(const QString &ACust_ID, const QString &ACust_Name,
                                              const QString &ALogname, TSelectType ASelectType)
{
    calls.append(
        line(QStringLiteral("NewConsignment_2"), {ACust_ID, ACust_Name, ALogname, QString::number(int(ASelectType))}));
    if (presenter)
        presenter(QStringLiteral("TExpressageManagerForm"));
}

void KzSalesServicesStandIn::EditConsignment_1(const QString &Expressage_ID, const QString &Consignment_ID,
                                               const QString &ALogname)
{
    calls.append(line(QStringLiteral("EditConsignment_1"), {Expressage_ID, Consignment_ID, ALogname}));
    if (presenter)
        presenter(QStringLiteral("TExpressageManagerForm"));
}

bool KzSalesServicesStandIn::DeleteConsignment_1(const QString &Consignment_ID)
{
    calls.append(line(QStringLiteral("DeleteConsignment_1"), {Consignment_ID}));
    return false;
}

// ---- the payment-account data module's maker

namespace {

KzPriorGatheringServices::MakeDataModuleFn &priorGatheringMaker()
{
    static KzPriorGatheringServices::MakeDataModuleFn fn;
    return fn;
}

} // namespace

void KzPriorGatheringServices::setMakeDataModule(MakeDataModuleFn fn)
{
    priorGatheringMaker() = std::move(fn);
}

const KzPriorGatheringServices::MakeDataModuleFn &KzPriorGatheringServices::makeDataModule()
{
    return priorGatheringMaker();
}
