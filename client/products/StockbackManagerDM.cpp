#include "client/products/StockbackManagerDM.h"

#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

const QString kReturnID = QStringLiteral("Stockback_ID");
const QString kListQuery = QStringLiteral("StockbackManager_Stockback_Order");
const QString kLinesQuery = QStringLiteral("StockbackManager_Stockback_Order_Detail");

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

TStockbackManagerDMForm *TStockbackManagerDMForm::instance()
{
    if (!DM_ClientForm)
        return nullptr;
    TStockbackManagerDMForm *dm = nullptr;
    DM_ClientForm->GetDataModule(QString::fromLatin1(RegistryName), dm);
    return dm;
}

// ---------------------------------------------------------------- the lists

KzDataPacket TStockbackManagerDMForm::fetchReturns(const QVariantList &params, const QVariantList &values,
                                                   const QString &keyword) const
{
    QVariantList custom = DM_ClientForm->DataScopeValues();
    custom << keyword;
    return DM_DataAccessForm->GetData(kListQuery, params, values,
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
    const QString current =
        kzHasRows(Stockback_OrderDataSet) ? kzFieldText(Stockback_OrderDataSet, kReturnID) : QString();
    Stockback_Order_DetailDataSet.setData(
        DM_DataAccessForm->GetData(kLinesQuery, {kReturnID}, {current.isEmpty() ? NewGUIDText() : current}));
}

// Placeholder bodies until the actions land.
void TStockbackManagerDMForm::NewStockback()
{
}
void TStockbackManagerDMForm::EditStockback()
{
}
void TStockbackManagerDMForm::DeleteStockback()
{
}
void TStockbackManagerDMForm::ReviewStockback_Order()
{
}
void TStockbackManagerDMForm::UnReviewStockback_Order()
{
}
void TStockbackManagerDMForm::NewConsignment()
{
}
void TStockbackManagerDMForm::DeleteStockback(KzDataSet &)
{
}
void TStockbackManagerDMForm::DeleteStockback(const QString &)
{
}
void TStockbackManagerDMForm::CheckReviewState(const QString &)
{
}
void TStockbackManagerDMForm::CheckUnReviewState(const QString &)
{
}
