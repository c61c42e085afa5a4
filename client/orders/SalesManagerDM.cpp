#include "client/orders/SalesManagerDM.h"
#include "client/core/KzDataModule.h"

#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/orders/SaleOrderReview.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kOrderID = QStringLiteral("Sale_Order_ID");
const QString kSalesManagerDMLogName = QStringLiteral("Sale_Order");

IPriorGatheringManagerDM &paymentAccounts()
{
    auto *accounts = dynamic_cast<IPriorGatheringManagerDM *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(IPriorGatheringManagerDM::RegistryName), [] {
            return static_cast<TDM_RootForm *>(new TPriorGatheringManagerDMForm(nullptr));
        }));
    if (!accounts)
        throw KzError(QStringLiteral("PriorGatheringManagerDMForm is not a payment-account module"));
    return *accounts;
}

} // namespace

TSalesManagerDMForm::TSalesManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(ISalesManagerDM::RegistryName));
    Sale_OrderDataSet.setName(QStringLiteral("Sale_OrderDataSet"));
    Sale_Order_DetailDataSet.setName(QStringLiteral("Sale_Order_DetailDataSet"));
    Sale_OrderDataSource = new KzDataSource(&Sale_OrderDataSet, this);
    Sale_OrderDataSource->setObjectName(QStringLiteral("Sale_OrderDataSource"));
    Sale_Order_DetailDataSource = new KzDataSource(&Sale_Order_DetailDataSet, this);
    Sale_Order_DetailDataSource->setObjectName(QStringLiteral("Sale_Order_DetailDataSource"));
    Sale_OrderDataSet.AfterScroll = [this](KzDataSet &) { Sale_OrderDataSetAfterScroll(); };
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1DelayMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    InitData();
    CurrentSale_Order_ID.clear();
    Timer1->start();
}

TSalesManagerDMForm::~TSalesManagerDMForm() = default;

QString TSalesManagerDMForm::ListQuery(TSale_OrderType SourceType)
{
    return SourceType == SOTChannel ? QStringLiteral("SalesManager_Sale_OrderByChannel")
                                    : QStringLiteral("SalesManager_Sale_Order");
}

// ---------------------------------------------------------------- the lists

KzDataPacket TSalesManagerDMForm::fetchOrders(TSale_OrderType type, const QVariantList &params,
                                              const QVariantList &values, const QString &keyword) const
{
    QVariantList custom = DM_ClientForm->DataScopeValues();
    custom << keyword;
    return DM_DataAccessForm->GetData(ListQuery(type), params, values,
                                      TDM_ClientForm::DataScopeParams() + QStringLiteral(",&str"), custom);
}

void TSalesManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    // A key no order has: both lists get their columns and no rows.
    Sale_OrderDataSet.setData(fetchOrders(CurrentType, {kOrderID}, {NewGUIDText()}, QString()));
    Sale_Order_DetailDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("SalesManager_Sale_Order_Detail"), {kOrderID}, {NewGUIDText()}));
    m_filterSet = false;
}

void TSalesManagerDMForm::GetData(TSale_OrderType SourceType, const KzSaleOrderFilter &filter)
{
    QVariantList params;
    QVariantList values;
    if (filter.From.isValid() && filter.To.isValid()) {
        params << QStringLiteral("Sale_Order_Date>=") << QStringLiteral("Sale_Order_Date<=");
        values << DM_ClientForm->GetKzDate(filter.From) << DM_ClientForm->GetKzDate(filter.To);
    }
    if (filter.State == 1 || filter.State == 2) {
        params << QStringLiteral("Sale_Order_Review");
        values << (filter.State == 2);
    }
    const KzDataPacket rows = fetchOrders(SourceType, params, values, filter.Keyword);
    Sale_OrderDataSet.DisableControls();
    const auto enable = qScopeGuard([this] { Sale_OrderDataSet.EnableControls(); });
    Sale_OrderDataSet.setData(rows);
    CurrentType = SourceType;
    m_filter = filter;
    m_filterSet = true;
    Timer1->stop();
    Timer1->start();
}

void TSalesManagerDMForm::Sale_OrderDataSetAfterScroll()
{
    Timer1->stop();
    Timer1->start();
}

void TSalesManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    LoadDetail();
}

void TSalesManagerDMForm::LoadDetail()
{
    CurrentSale_Order_ID = kzHasRows(Sale_OrderDataSet) ? kzFieldText(Sale_OrderDataSet, kOrderID) : QString();
    // Without a current order no lines show, also not lines stored with an
    // empty key.
    const QString key = CurrentSale_Order_ID.isEmpty() ? NewGUIDText() : CurrentSale_Order_ID;
    Sale_Order_DetailDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("SalesManager_Sale_Order_Detail"), {kOrderID}, {key}));
}

// ---------------------------------------------------------------- mirroring

void TSalesManagerDMForm::DeleteBySale_Order_ID(const QString &Sale_Order_ID)
{
    if (!Sale_OrderDataSet.Active())
        return;
    Sale_OrderDataSet.DisableControls();
    const auto enable = qScopeGuard([this] { Sale_OrderDataSet.EnableControls(); });
    Sale_OrderDataSet.DeleteUnloggedByKey(kOrderID, Sale_Order_ID);
}

KzDataSet *TSalesManagerDMForm::FindDataSet(const QString &Name)
{
    return Name.compare(QLatin1String("Sale_OrderDataSet"), Qt::CaseInsensitive) == 0 ? &Sale_OrderDataSet : nullptr;
}

void TSalesManagerDMForm::BeginSyncActive()
{
    Sale_OrderDataSource->setDataSet(nullptr);
}

void TSalesManagerDMForm::EndSyncActive()
{
    Sale_OrderDataSource->setDataSet(&Sale_OrderDataSet);
}

// ---------------------------------------------------------------- review

void TSalesManagerDMForm::CheckReviewState(const QString &Sale_Order_ID)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzSaleOrderReview::CheckState(data, Sale_Order_ID, true);
}

void TSalesManagerDMForm::CheckUnReviewState(const QString &Sale_Order_ID)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzSaleOrderReview::CheckState(data, Sale_Order_ID, false);
}

bool TSalesManagerDMForm::askStockShortage(const QString &productName) const
{
    if (StockQuestion)
        return StockQuestion(productName);
    return QueryMessage(
               kzUiText(QStringLiteral("SalesManagerForm_StorageWarning")).replace(QStringLiteral("%s"), productName))
        == KzClientMessages::Yes;
}

KzReviewOutcome TSalesManagerDMForm::ReviewSale_Order()
{
    return runReview(true);
}

KzReviewOutcome TSalesManagerDMForm::UnReviewSale_Order()
{
    return runReview(false);
}

KzReviewOutcome TSalesManagerDMForm::runReview(bool review)
{
    kzCheckReviewRight(QStringLiteral("rcSalesReview"));
    if (!kzHasRows(Sale_OrderDataSet))
        return KzReviewOutcome::Declined;
    const QString id = kzFieldText(Sale_OrderDataSet, kOrderID);
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzSaleOrderReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(), paymentAccounts(),
                                DM_ClientForm->DataScopeValues(),
                                [this](const QString &name) { return askStockShortage(name); }});
    KzSaleOrderReview::Result result;
    try {
        result = review ? reviewer.Review(id, CurrentType) : reviewer.UnReview(id, CurrentType);
    } catch (...) {
        // Nothing of the order was saved: the list and the lines show what
        // the database holds before the error is shown.
        refreshOrder(id);
        throw;
    }
    refreshOrder(id);
    if (result.Outcome == KzReviewOutcome::Done)
        mirrorReview(id, result.Cust_ID, result.PointsApplied, result.Cust_Integral);
    return result.Outcome;
}

void TSalesManagerDMForm::refreshOrder(const QString &Sale_Order_ID)
{
    if (!Sale_OrderDataSet.Active())
        return;
    const QString current = kzHasRows(Sale_OrderDataSet) ? kzFieldText(Sale_OrderDataSet, kOrderID) : QString();
    KzDataSet stored;
    stored.setData(fetchOrders(CurrentType, {kOrderID}, {Sale_Order_ID}, QString()));
    Sale_OrderDataSet.DisableControls();
    {
        const auto enable = qScopeGuard([this] { Sale_OrderDataSet.EnableControls(); });
        if (stored.IsEmpty())
            Sale_OrderDataSet.DeleteUnloggedByKey(kOrderID, Sale_Order_ID);
        else
            Sale_OrderDataSet.ModifyUnloggedByKey(kOrderID, Sale_Order_ID, stored.CurrentValues());
    }
    if (current.compare(Sale_Order_ID, Qt::CaseInsensitive) == 0 || stored.IsEmpty())
        LoadDetail();
}

void TSalesManagerDMForm::mirrorReview(const QString &Sale_Order_ID, const QString &Cust_ID, bool pointsApplied,
                                       const QVariant &Cust_Integral)
{
    const QVariantMap stored = Sale_OrderDataSet.ValuesByKey(kOrderID, Sale_Order_ID);
    QVariantMap review;
    for (const char *field : {"Sale_Order_Review", "Sale_Order_ReviewUserName", "Sale_Order_ReviewDate"})
        review.insert(QString::fromLatin1(field), stored.value(QString::fromLatin1(field)));
    if (!DM_ClientForm)
        return;
    if (auto *customers = dynamic_cast<ICustomerManagerDM *>(
            DM_ClientForm->GetDataModule(QString::fromLatin1(ICustomerManagerDM::RegistryName)))) {
        KzDataSet &sales = customers->saleDataSet();
        if (sales.Active() && sales.State() == KzDataSetState::Browse)
            sales.ModifyUnloggedByKey(kOrderID, Sale_Order_ID, review);
        KzDataSet &list = customers->customerDataSet();
        if (pointsApplied && list.Active() && list.State() == KzDataSetState::Browse) {
            KzDataSource *source = customers->customerDataSource();
            if (source)
                source->setDataSet(nullptr);
            list.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), Cust_ID,
                                     {{QStringLiteral("Cust_Integral"), Cust_Integral}});
            if (source)
                source->setDataSet(&list);
        }
    }
    if (TDM_RootForm *contracts = DM_ClientForm->GetDataModule(QString::fromLatin1(ContractModuleName))) {
        KzDataSet *sales = contracts->FindDataSet(QStringLiteral("ContractSaleDataSet"));
        if (sales && sales->Active() && sales->State() == KzDataSetState::Browse)
            sales->ModifyUnloggedByKey(kOrderID, Sale_Order_ID, review);
    }
}

// ---------------------------------------------------------------- commands

void TSalesManagerDMForm::showEditor(TSale_OrderEditType editType, const QString &reNewID)
{
    KzSale_OrderEditorRequest request;
    request.DataSet = &Sale_OrderDataSet;
    request.EditType = editType;
    request.Logname = kSalesManagerDMLogName;
    request.Sale_OrderType = CurrentType;
    request.ReNewID = reNewID;
    KzSalesFace::get().ShowSale_OrderEditor(request);
}

void TSalesManagerDMForm::NewSale()
{
    if (!Sale_OrderDataSet.Active())
        return;
    // A new order starts with the party of the order that was current.
    QVariant custID;
    QVariant custName;
    if (kzHasRows(Sale_OrderDataSet)) {
        custID = kzFieldValue(Sale_OrderDataSet, QStringLiteral("Cust_ID"));
        custName = kzFieldValue(Sale_OrderDataSet, QStringLiteral("Cust_Name"));
    }
    Sale_OrderDataSet.Append();
    Sale_OrderDataSet.FieldByName(kOrderID).setAsString(NewGUIDText());
    Sale_OrderDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    Sale_OrderDataSet.FieldByName(QStringLiteral("Sale_Order_Review")).setAsBoolean(false);
    Sale_OrderDataSet.FieldByName(QStringLiteral("Cust_ID")).setValue(custID);
    Sale_OrderDataSet.FieldByName(QStringLiteral("Cust_Name")).setValue(custName);
    Sale_OrderDataSet.FieldByName(QStringLiteral("sale_Order_PayMoney")).setAsCurrency(KzMoney());
    showEditor(SOETNew, QString());
}

void TSalesManagerDMForm::ReNewSale()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    const QString oldID = kzFieldText(Sale_OrderDataSet, kOrderID);
    const QVariantMap copy = Sale_OrderDataSet.CurrentValues();
    Sale_OrderDataSet.Append();
    for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
        if (KzField *field = Sale_OrderDataSet.FindField(it.key()))
            field->setValue(it.value());
    }
    Sale_OrderDataSet.FieldByName(kOrderID).setAsString(NewGUIDText());
    Sale_OrderDataSet.FieldByName(QStringLiteral("Sale_Order_SerialNO")).setAsString(QString());
    Sale_OrderDataSet.FieldByName(QStringLiteral("Sale_Order_Review")).setAsBoolean(false);
    Sale_OrderDataSet.FieldByName(QStringLiteral("Sale_Order_ReviewUserName")).setAsString(QString());
    Sale_OrderDataSet.FieldByName(QStringLiteral("Sale_Order_ReviewDate")).Clear();
    showEditor(SOETNew, oldID);
}

void TSalesManagerDMForm::EditSale()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    showEditor(SOETEdit, QString());
}

void TSalesManagerDMForm::DeleteSale()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("SetSale_OrderForm_DeleteQuery"))) != KzClientMessages::Yes)
        return;
    const QString id = kzFieldText(Sale_OrderDataSet, kOrderID);
    try {
        // The check and the deletion in one unit: the order cannot be
        // reviewed between them, and a failing statement deletes nothing.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_ClientForm->StockServices().CheckOrderReviewState(QStringLiteral("Sale_Order_Review"),
                                                             QStringLiteral("Sale_Order"), kOrderID, id);
        DM_DataAccessForm->ExecSQL(QStringLiteral("CustomerManagerDM_DeleteSale_OrderByID"), {}, {},
                                   QStringLiteral("&Sale_Order_ID"), {kzQuotedLiteral(id)}, kSalesManagerDMLogName);
        work.commit();
    } catch (...) {
        // The list shows what is stored: a refused order now reviewed shows
        // so.
        refreshOrder(id);
        throw;
    }
    Sale_OrderDataSet.DisableControls();
    {
        const auto enable = qScopeGuard([this] { Sale_OrderDataSet.EnableControls(); });
        Sale_OrderDataSet.DeleteUnloggedByKey(kOrderID, id);
    }
    LoadDetail();
    KzCustomersFace::get().SyncSale(kOrderID, id, Sale_OrderDataSet, usDeleted);
}

void TSalesManagerDMForm::AddExpense()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    TExpenseManagerDMForm *expenses = kzDataModule<TExpenseManagerDMForm>();
    if (!expenses)
        return;
    const QString custID = kzFieldText(Sale_OrderDataSet, QStringLiteral("Cust_ID"));
    expenses->AddExpenseByOrderID(kzFieldText(Sale_OrderDataSet, QStringLiteral("Sale_Order_SerialNO")),
                                  CurrentType == SOTCustomer ? custID : QString(),
                                  kzFieldText(Sale_OrderDataSet, QStringLiteral("Cust_Name")), QString(),
                                  CurrentType == SOTChannel ? custID : QString());
}

void TSalesManagerDMForm::ViewExpense()
{
    if (!kzHasRows(Sale_OrderDataSet))
        return;
    const QString serialNO = kzFieldText(Sale_OrderDataSet, QStringLiteral("Sale_Order_SerialNO"));
    KzMainWindowServices::ClickCommand(KzMainWindowServices::ExpenseWindowCommand);
    if (TExpenseManagerDMForm *expenses = kzDataModule<TExpenseManagerDMForm>())
        expenses->ViewExpenseByOrderID(serialNO);
}
