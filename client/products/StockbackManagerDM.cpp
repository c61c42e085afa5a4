#include "client/products/StockbackManagerDM.h"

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
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/products/StockbackReview.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

const QString kReturnID = QStringLiteral("Stockback_ID");
const QString kStockbackManagerDMListQuery = QStringLiteral("StockbackManager_Stockback_Order");
const QString kLinesQuery = QStringLiteral("StockbackManager_Stockback_Order_Detail");
const QString kStockbackManagerDMLogName = QStringLiteral("Stockback");

} // namespace

TStockbackManagerDMForm::TStockbackManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    Stockback_OrderDataSet.setName(QStringLiteral("Stockback_OrderDataSet"));
    Stockback_Order_DetailDataSet.setName(QStringLiteral("Stockback_Order_DetailDataSet"));
    Stockback_OrderDataSource = new KzDataSource(&Stockback_OrderDataSet, this);
    Stockback_OrderDataSource->setObjectName(QStringLiteral("Stockback_OrderDataSource"));
    Stockback_Order_DetailDataSource = new KzDataSource(&Stockback_Order_DetailDataSet, this);
    Stockback_Order_DetailDataSource->setObjectName(QStringLiteral("Stockback_Order_DetailDataSource"));
    Stockback_OrderDataSet.AfterScroll = [this](KzDataSet &) { Stockback_OrderDataSetAfterScroll(); };
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1DelayMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    InitData();
}

TStockbackManagerDMForm::~TStockbackManagerDMForm() = default;

// ---------------------------------------------------------------- the lists

KzDataPacket TStockbackManagerDMForm::fetchReturns(const QVariantList &params, const QVariantList &values,
                                                   const QString &keyword) const
{
    QVariantList custom = DM_ClientForm->DataScopeValues();
    custom << keyword;
    return DM_DataAccessForm->GetData(kStockbackManagerDMListQuery, params, values,
                                      TDM_ClientForm::DataScopeParams() + QStringLiteral(",&keyword"), custom);
}

void TStockbackManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    // A key no return has: both lists get their columns and no rows.
    Stockback_OrderDataSet.setData(fetchReturns({kReturnID}, {NewGUIDText()}, QString()));
    Stockback_Order_DetailDataSet.setData(DM_DataAccessForm->GetData(kLinesQuery, {kReturnID}, {NewGUIDText()}));
}

void TStockbackManagerDMForm::Search(const KzDocumentFilter &filter)
{
    QVariantList params;
    QVariantList values;
    if (filter.From.isValid() && filter.To.isValid()) {
        params << QStringLiteral("Stockback_Date>=") << QStringLiteral("Stockback_Date<=");
        values << DM_ClientForm->GetKzDate(filter.From) << DM_ClientForm->GetKzDate(filter.To);
    }
    if (filter.State == 1 || filter.State == 2) {
        params << QStringLiteral("Stockback_Review");
        values << (filter.State == 2);
    }
    const KzDataPacket rows = fetchReturns(params, values, filter.Keyword);
    Stockback_OrderDataSet.DisableControls();
    const auto enable = qScopeGuard([this] { Stockback_OrderDataSet.EnableControls(); });
    Stockback_OrderDataSet.setData(rows);
    m_filter = filter;
    Timer1->stop();
    Timer1->start();
}

void TStockbackManagerDMForm::Stockback_OrderDataSetAfterScroll()
{
    // Scrolling loads the lines once, a moment after the last move.
    Timer1->stop();
    Timer1->start();
}

void TStockbackManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    // Without a current return no lines show, also not lines stored with an
    // empty key.
    const QString current = currentID();
    Stockback_Order_DetailDataSet.setData(
        DM_DataAccessForm->GetData(kLinesQuery, {kReturnID}, {current.isEmpty() ? NewGUIDText() : current}));
}

QString TStockbackManagerDMForm::currentID() const
{
    return kzHasRows(Stockback_OrderDataSet) ? kzFieldText(Stockback_OrderDataSet, kReturnID) : QString();
}

void TStockbackManagerDMForm::refreshReturn(const QString &Stockback_ID)
{
    if (kzRefreshListedRow(Stockback_OrderDataSet, kReturnID, Stockback_ID,
                           fetchReturns({kReturnID}, {Stockback_ID}, QString())))
        Timer1Timer();
}

// ---------------------------------------------------------------- review

void TStockbackManagerDMForm::CheckReviewState(const QString &Stockback_ID)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzStockbackReview::CheckState(data, Stockback_ID, true);
}

void TStockbackManagerDMForm::CheckUnReviewState(const QString &Stockback_ID)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzStockbackReview::CheckState(data, Stockback_ID, false);
}

void TStockbackManagerDMForm::ReviewStockback_Order()
{
    runReview(true);
}

void TStockbackManagerDMForm::UnReviewStockback_Order()
{
    runReview(false);
}

void TStockbackManagerDMForm::runReview(bool review)
{
    kzCheckReviewRight(QStringLiteral("rcStockbackReview"));
    const QString id = currentID();
    // A return the list shows in the wanted state already is left alone;
    // one changed elsewhere meanwhile is refused by the stored flag.
    if (id.isEmpty() || kzFieldValue(Stockback_OrderDataSet, QStringLiteral("Stockback_Review")).toBool() == review)
        return;
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzStockbackReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(), kzPaymentAccounts(),
                                DM_ClientForm->DataScopeValues()});
    try {
        review ? reviewer.Review(id) : reviewer.UnReview(id);
    } catch (...) {
        // Nothing of the return was saved: the list and the lines show what
        // the database holds before the error is shown.
        refreshReturn(id);
        throw;
    }
    refreshReturn(id);
}

// ---------------------------------------------------------------- commands

bool TStockbackManagerDMForm::showEditor(TStockback_OrderType type)
{
    KzStockback_OrderEditorRequest request;
    request.OrderDataSet = &Stockback_OrderDataSet;
    request.Type = type;
    return KzProductsFace::get().ShowStockback_OrderEditor(request);
}

void TStockbackManagerDMForm::NewStockback()
{
    if (!Stockback_OrderDataSet.Active())
        return;
    // A new return starts with the supplier of the return that was current.
    QVariant provideID;
    QVariant provideName;
    if (kzHasRows(Stockback_OrderDataSet)) {
        provideID = kzFieldValue(Stockback_OrderDataSet, QStringLiteral("Provide_ID"));
        provideName = kzFieldValue(Stockback_OrderDataSet, QStringLiteral("Provide_Name"));
    }
    KzDataSet &list = Stockback_OrderDataSet;
    list.Append();
    list.FieldByName(kReturnID).setAsString(NewGUIDText());
    list.FieldByName(QStringLiteral("Stockback_UserName")).setAsString(DM_ClientForm->User_Name());
    list.FieldByName(QStringLiteral("Stockback_Review")).setAsBoolean(false);
    list.FieldByName(QStringLiteral("Provide_ID")).setValue(provideID);
    list.FieldByName(QStringLiteral("Provide_Name")).setValue(provideName);
    list.FieldByName(QStringLiteral("Stockback_Date")).setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    list.FieldByName(QStringLiteral("User_Name")).setAsString(DM_ClientForm->User_Name());
    list.FieldByName(QStringLiteral("Stockback_PayMoney")).setAsCurrency(KzMoney());
    showEditor(SOTNew);
}

void TStockbackManagerDMForm::EditStockback()
{
    if (!kzHasRows(Stockback_OrderDataSet))
        return;
    // The editor opens a reviewed return read-only itself.
    showEditor(SOTEdit);
}

void TStockbackManagerDMForm::DeleteStockback()
{
    if (!kzHasRows(Stockback_OrderDataSet)
        || kzFieldValue(Stockback_OrderDataSet, QStringLiteral("Stockback_Review")).toBool())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("StockbackManagerForm_DeleteQuestion"))) != KzClientMessages::Yes)
        return;
    const QString id = currentID();
    try {
        // The check and the deletion in one unit: the return cannot be
        // reviewed between them, and a failing statement deletes nothing.
        // The deletion goes through a copy of the row, so that a refusal
        // leaves nothing pending in the list.
        KzDataSet doomed;
        doomed.setData(fetchReturns({kReturnID}, {id}, QString()));
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_ClientForm->StockServices().CheckOrderReviewState(QStringLiteral("Stockback_Review"),
                                                             QStringLiteral("Stockback"), kReturnID, id);
        if (!doomed.IsEmpty()) {
            doomed.Delete();
            DeleteStockback(doomed);
        }
        work.commit();
    } catch (...) {
        // The list shows what is stored: a refused return now reviewed shows
        // so.
        refreshReturn(id);
        throw;
    }
    DeleteStockback(id);
    Timer1Timer();
}

void TStockbackManagerDMForm::DeleteStockback(KzDataSet &DataSet)
{
    // The header dataset stands for both tables: the lines carrying the
    // return's key go with it.
    DM_DataAccessForm->UpdateData(QStringLiteral("Stockback,Stockback_Detail"),
                                  QStringLiteral("Stockback_ID,Stockback_ID"), {&DataSet, &DataSet},
                                  kStockbackManagerDMLogName);
}

void TStockbackManagerDMForm::DeleteStockback(const QString &Stockback_ID)
{
    if (!Stockback_OrderDataSet.Active())
        return;
    Stockback_OrderDataSet.DisableControls();
    const auto enable = qScopeGuard([this] { Stockback_OrderDataSet.EnableControls(); });
    Stockback_OrderDataSet.DeleteUnloggedByKey(kReturnID, Stockback_ID);
}

void TStockbackManagerDMForm::NewConsignment()
{
    if (!kzHasRows(Stockback_OrderDataSet))
        return;
    KzSalesFace::get().NewConsignment_1(
        kzFieldText(Stockback_OrderDataSet, QStringLiteral("Stockback_SerialNO")),
        kzFieldText(Stockback_OrderDataSet, QStringLiteral("Provide_Name")), QStringLiteral("stock_consignment"),
        kzFieldText(Stockback_OrderDataSet, QStringLiteral("Provide_ID")), TSelectType::stStockback);
}
