#include "client/orders/SalebackManagerDM.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzListedRow.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/orders/SalebackReview.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

const QString kReturnID = QStringLiteral("Saleback_Order_ID");
const QString kReview = QStringLiteral("Saleback_Order_Review");
const QString kLinesQuery = QStringLiteral("SalebackManager_Saleback_Order_Detail");
const QString kLogName = QStringLiteral("Saleback_Order");

} // namespace

TSalebackManagerDMForm::TSalebackManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(ISalebackManagerDM::RegistryName));
    Saleback_OrderDataSet.setName(QStringLiteral("Saleback_OrderDataSet"));
    Saleback_Order_DetailDataSet.setName(QStringLiteral("Saleback_Order_DetailDataSet"));
    Saleback_OrderDataSource = new KzDataSource(&Saleback_OrderDataSet, this);
    Saleback_OrderDataSource->setObjectName(QStringLiteral("Saleback_OrderDataSource"));
    Saleback_Order_DetailDataSource = new KzDataSource(&Saleback_Order_DetailDataSet, this);
    Saleback_Order_DetailDataSource->setObjectName(QStringLiteral("Saleback_Order_DetailDataSource"));
    Saleback_OrderDataSet.AfterScroll = [this](KzDataSet &) { Saleback_OrderDataSetAfterScroll(); };
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1DelayMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    InitData();
}

TSalebackManagerDMForm::~TSalebackManagerDMForm() = default;

QString TSalebackManagerDMForm::ListQuery(TSaleback_OrderType SourceType)
{
    return SourceType == SOTChannel ? QStringLiteral("SalebackManager_Saleback_OrderByChannel")
                                    : QStringLiteral("SalebackManager_Saleback_Order");
}

// ---------------------------------------------------------------- the lists

KzDataPacket TSalebackManagerDMForm::fetchReturns(TSaleback_OrderType type, const QVariantList &params,
                                                  const QVariantList &values, const QString &keyword) const
{
    QVariantList custom = DM_ClientForm->DataScopeValues();
    custom << keyword;
    return DM_DataAccessForm->GetData(ListQuery(type), params, values,
                                      TDM_ClientForm::DataScopeParams() + QStringLiteral(",&keyword"), custom);
}

void TSalebackManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    // A key no return has: both lists get their columns and no rows.
    Saleback_OrderDataSet.setData(fetchReturns(FCurrentSaleback_OrderType, {kReturnID}, {NewGUIDText()}, QString()));
    Saleback_Order_DetailDataSet.setData(DM_DataAccessForm->GetData(kLinesQuery, {kReturnID}, {NewGUIDText()}));
}

void TSalebackManagerDMForm::Search(TSaleback_OrderType SourceType, const KzDocumentFilter &filter)
{
    QVariantList params;
    QVariantList values;
    if (filter.From.isValid() && filter.To.isValid()) {
        params << QStringLiteral("Saleback_Order_Date>=") << QStringLiteral("Saleback_Order_Date<=");
        values << DM_ClientForm->GetKzDate(filter.From) << DM_ClientForm->GetKzDate(filter.To);
    }
    if (filter.State == 1 || filter.State == 2) {
        params << kReview;
        values << (filter.State == 2);
    }
    const KzDataPacket rows = fetchReturns(SourceType, params, values, filter.Keyword);
    Saleback_OrderDataSet.DisableControls();
    const auto enable = qScopeGuard([this] { Saleback_OrderDataSet.EnableControls(); });
    Saleback_OrderDataSet.setData(rows);
    FCurrentSaleback_OrderType = SourceType;
    m_filter = filter;
    Timer1->stop();
    Timer1->start();
}

void TSalebackManagerDMForm::Saleback_OrderDataSetAfterScroll()
{
    // Scrolling loads the lines once, a moment after the last move.
    Timer1->stop();
    Timer1->start();
}

void TSalebackManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    // Without a current return no lines show, also not lines stored with an
    // empty key.
    const QString current = currentID();
    Saleback_Order_DetailDataSet.setData(
        DM_DataAccessForm->GetData(kLinesQuery, {kReturnID}, {current.isEmpty() ? NewGUIDText() : current}));
}

QString TSalebackManagerDMForm::currentID() const
{
    return kzHasRows(Saleback_OrderDataSet) ? kzFieldText(Saleback_OrderDataSet, kReturnID) : QString();
}

void TSalebackManagerDMForm::refreshReturn(const QString &Saleback_Order_ID)
{
    if (!Saleback_OrderDataSet.Active())
        return;
    if (kzRefreshListedRow(Saleback_OrderDataSet, kReturnID, Saleback_Order_ID,
                           fetchReturns(FCurrentSaleback_OrderType, {kReturnID}, {Saleback_Order_ID}, QString())))
        Timer1Timer();
}

// ---------------------------------------------------------------- review

void TSalebackManagerDMForm::CheckReviewState(const QString &Saleback_Order_ID)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzSalebackReview::CheckState(data, Saleback_Order_ID, true);
}

void TSalebackManagerDMForm::CheckUnReviewState(const QString &Saleback_Order_ID)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzSalebackReview::CheckState(data, Saleback_Order_ID, false);
}

void TSalebackManagerDMForm::ReviewSaleback_Order()
{
    runReview(true);
}

void TSalebackManagerDMForm::UnReviewSaleback_Order()
{
    runReview(false);
}

void TSalebackManagerDMForm::runReview(bool review)
{
    kzCheckReviewRight(QStringLiteral("rcSalebackReview"));
    const QString id = currentID();
    // A return the list shows in the wanted state already is left alone; one
    // changed elsewhere meanwhile is refused by the stored flag.
    if (id.isEmpty() || kzFieldValue(Saleback_OrderDataSet, kReview).toBool() == review)
        return;
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzSalebackReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(), kzPaymentAccounts(),
                               DM_ClientForm->DataScopeValues()});
    try {
        review ? reviewer.Review(id, FCurrentSaleback_OrderType) : reviewer.UnReview(id, FCurrentSaleback_OrderType);
    } catch (...) {
        // Nothing of the return was saved: the list and the lines show what
        // the database holds before the error is shown.
        refreshReturn(id);
        throw;
    }
    refreshReturn(id);
}

// ---------------------------------------------------------------- commands

void TSalebackManagerDMForm::showEditor(TSaleback_OrderEditType editType)
{
    KzSalesFace::get().ShowSaleback_OrderEditor(Saleback_OrderDataSet, editType, FCurrentSaleback_OrderType);
}

void TSalebackManagerDMForm::NewSaleback()
{
    if (!Saleback_OrderDataSet.Active())
        return;
    // A new return starts with the party of the return that was current.
    QVariant custID;
    QVariant custName;
    if (kzHasRows(Saleback_OrderDataSet)) {
        custID = kzFieldValue(Saleback_OrderDataSet, QStringLiteral("Cust_ID"));
        custName = kzFieldValue(Saleback_OrderDataSet, QStringLiteral("Cust_Name"));
    }
    KzDataSet &list = Saleback_OrderDataSet;
    list.Append();
    list.FieldByName(kReturnID).setAsString(NewGUIDText());
    list.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    list.FieldByName(kReview).setAsBoolean(false);
    list.FieldByName(QStringLiteral("Cust_ID")).setValue(custID);
    list.FieldByName(QStringLiteral("Cust_Name")).setValue(custName);
    list.FieldByName(QStringLiteral("Saleback_Order_PayMoney")).setAsCurrency(KzMoney());
    showEditor(SOETNew);
}

void TSalebackManagerDMForm::EditSaleback()
{
    if (!kzHasRows(Saleback_OrderDataSet))
        return;
    // The editor opens a reviewed return read-only itself.
    showEditor(SOETEdit);
}

void TSalebackManagerDMForm::DeleteSaleback()
{
    if (!kzHasRows(Saleback_OrderDataSet) || kzFieldValue(Saleback_OrderDataSet, kReview).toBool())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("SalebackManagerForm_DeleteQuery"))) != KzClientMessages::Yes)
        return;
    const QString id = currentID();
    try {
        // The check and the deletion in one unit: the return cannot be
        // reviewed between them, and a failing statement deletes nothing.
        // The deletion goes through a copy of the stored row, so that a
        // refusal leaves nothing pending in the list.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_ClientForm->StockServices().CheckOrderReviewState(kReview, QStringLiteral("Saleback_Order"), kReturnID, id);
        KzDataSet doomed;
        doomed.setData(
            DM_DataAccessForm->GetData(QStringLiteral("SalebackManager_GetSaleback_OrderByID"), {kReturnID}, {id}));
        if (!doomed.IsEmpty()) {
            doomed.Delete();
            DeleteSaleback(doomed);
        }
        work.commit();
    } catch (...) {
        // The list shows what is stored: a refused return now reviewed shows
        // so.
        refreshReturn(id);
        throw;
    }
    DeleteSaleback(id);
    Timer1Timer();
}

void TSalebackManagerDMForm::DeleteSaleback(KzDataSet &DataSet)
{
    // The header dataset stands for both tables: the lines carrying the
    // return's key go with it.
    DM_DataAccessForm->UpdateData(QStringLiteral("Saleback_Order,Saleback_Order_Detail"),
                                  QStringLiteral("Saleback_Order_ID,Saleback_Order_ID"), {&DataSet, &DataSet},
                                  kLogName);
}

void TSalebackManagerDMForm::DeleteSaleback(const QString &Saleback_Order_ID)
{
    if (!Saleback_OrderDataSet.Active())
        return;
    Saleback_OrderDataSet.DisableControls();
    const auto enable = qScopeGuard([this] { Saleback_OrderDataSet.EnableControls(); });
    Saleback_OrderDataSet.DeleteUnloggedByKey(kReturnID, Saleback_Order_ID);
}
