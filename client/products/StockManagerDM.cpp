#include "client/products/StockManagerDM.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzProductsServices.h"
#include "client/products/SetStock_Order.h"
#include "client/products/StockOrderReview.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kOrderID = QStringLiteral("Stock_ID");
const QString kListQuery = QStringLiteral("StockManager_Stock_Order");
const QString kDetailQuery = QStringLiteral("StockManager_Stock_Order_Detail");
// The system-log name of the module's saves.
const QString kStockManagerDMLogName = QStringLiteral("stock");

} // namespace

TStockManagerDMForm::TStockManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    Stock_OrderDataSet.setName(QStringLiteral("Stock_OrderDataSet"));
    Stock_Order_DetailDataSet.setName(QStringLiteral("Stock_Order_DetailDataSet"));
    Stock_OrderDataSource = new KzDataSource(&Stock_OrderDataSet, this);
    Stock_OrderDataSource->setObjectName(QStringLiteral("Stock_OrderDataSource"));
    Stock_Order_DetailDataSource = new KzDataSource(&Stock_Order_DetailDataSet, this);
    Stock_Order_DetailDataSource->setObjectName(QStringLiteral("Stock_Order_DetailDataSource"));
    // A running timer is not restarted: scrolling reads the lines at most
    // once per interval, those of the row current when it fires.
    Stock_OrderDataSet.AfterScroll = [this](KzDataSet &) {
        if (!Timer1->isActive())
            Timer1->start();
    };
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1DelayMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    InitData();
}

TStockManagerDMForm::~TStockManagerDMForm() = default;

// ---------------------------------------------------------------- the lists

KzDataPacket TStockManagerDMForm::fetchOrders(const QVariantList &params, const QVariantList &values,
                                              const QString &keyword)
{
    QVariantList custom = DM_ClientForm->DataScopeValues();
    custom << keyword;
    return DM_DataAccessForm->GetData(kListQuery, params, values,
                                      TDM_ClientForm::DataScopeParams() + QStringLiteral(",&str"), custom);
}

void TStockManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    // A key no order has: both lists get their columns and no rows.
    Stock_OrderDataSet.setData(fetchOrders({kOrderID}, {NewGUIDText()}, QString()));
    Stock_Order_DetailDataSet.setData(DM_DataAccessForm->GetData(kDetailQuery, {kOrderID}, {NewGUIDText()}));
}

void TStockManagerDMForm::GetData(const KzDocumentFilter &filter)
{
    QVariantList params;
    QVariantList values;
    if (filter.From.isValid() && filter.To.isValid()) {
        params << QStringLiteral("Stock_Date>=") << QStringLiteral("Stock_Date<=");
        values << DM_ClientForm->GetKzDate(filter.From) << DM_ClientForm->GetKzDate(filter.To);
    }
    if (filter.State == 1 || filter.State == 2) {
        params << QStringLiteral("Stock_Review");
        values << (filter.State == 2);
    }
    const KzDataPacket rows = fetchOrders(params, values, filter.Keyword);
    Stock_OrderDataSet.DisableControls();
    {
        const auto enable = qScopeGuard([this] { Stock_OrderDataSet.EnableControls(); });
        Stock_OrderDataSet.setData(rows);
    }
    m_filter = filter;
    if (!Timer1->isActive())
        Timer1->start();
}

void TStockManagerDMForm::Timer1Timer()
{
    Timer1->stop();
    LoadDetail();
}

QString TStockManagerDMForm::currentID() const
{
    return kzHasRows(Stock_OrderDataSet) ? kzFieldText(Stock_OrderDataSet, kOrderID) : QString();
}

void TStockManagerDMForm::LoadDetail()
{
    const QString id = currentID();
    if (id.isEmpty()) {
        // Without a current order no lines show, also not lines stored with
        // an empty key.
        Stock_Order_DetailDataSet.Close();
        return;
    }
    Stock_Order_DetailDataSet.setData(DM_DataAccessForm->GetData(kDetailQuery, {kOrderID}, {id}));
}

void TStockManagerDMForm::RefreshOrder(const QString &Stock_ID)
{
    if (!Stock_OrderDataSet.Active())
        return;
    const QString current = currentID();
    KzDataSet stored;
    stored.setData(fetchOrders({kOrderID}, {Stock_ID}, QString()));
    Stock_OrderDataSet.DisableControls();
    {
        const auto enable = qScopeGuard([this] { Stock_OrderDataSet.EnableControls(); });
        if (stored.IsEmpty())
            Stock_OrderDataSet.DeleteUnloggedByKey(kOrderID, Stock_ID);
        else
            Stock_OrderDataSet.ModifyUnloggedByKey(kOrderID, Stock_ID, stored.CurrentValues());
    }
    if (current.compare(Stock_ID, Qt::CaseInsensitive) == 0 || stored.IsEmpty())
        LoadDetail();
}

// ---------------------------------------------------------------- commands

bool TStockManagerDMForm::showEditor(TStock_OrderType type, const QString &reNewID)
{
    KzStock_OrderEditorRequest request;
    request.OrderDataSet = &Stock_OrderDataSet;
    request.Type = type;
    request.ReNewID = reNewID;
    const bool saved = KzProductsFace::get().ShowStock_OrderEditor(request);
    LoadDetail();
    return saved;
}

void TStockManagerDMForm::NewStock()
{
    if (!Stock_OrderDataSet.Active())
        return;
    // A new order starts with the supplier of the order that was current.
    QVariant provideID;
    QVariant provideName;
    if (kzHasRows(Stock_OrderDataSet)) {
        provideID = kzFieldValue(Stock_OrderDataSet, QStringLiteral("Provide_ID"));
        provideName = kzFieldValue(Stock_OrderDataSet, QStringLiteral("Provide_Name"));
    }
    Stock_OrderDataSet.Append();
    Stock_OrderDataSet.FieldByName(kOrderID).setAsString(NewGUIDText());
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_UserName")).setAsString(DM_ClientForm->User_Name());
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_Review")).setAsBoolean(false);
    Stock_OrderDataSet.FieldByName(QStringLiteral("Provide_ID")).setValue(provideID);
    Stock_OrderDataSet.FieldByName(QStringLiteral("Provide_Name")).setValue(provideName);
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_Date"))
        .setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_PayMoney")).setAsCurrency(KzMoney());
    showEditor(SOTNew, QString());
}

bool TStockManagerDMForm::ConvertToStock(KzDataSet &StockDataSet, const QString &QuoteID)
{
    KzDataSet quote;
    quote.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetMainBySerialNO"),
                                             {QStringLiteral("Quote_ID")}, {QuoteID}));
    // Only a supplier's quotation that is still reviewed becomes a purchase
    // order: one deleted, unreviewed or of another party kind meanwhile
    // gives none.
    constexpr int supplierQuotation = 1;
    if (quote.IsEmpty() || !kzFieldValue(quote, QStringLiteral("Quote_Review")).toBool()
        || kzFieldValue(quote, QStringLiteral("Quote_Type")).toInt() != supplierQuotation)
        return false;
    if (!StockDataSet.Active())
        StockDataSet.setData(fetchOrders({kOrderID}, {NewGUIDText()}, QString()));
    StockDataSet.Append();
    StockDataSet.FieldByName(kOrderID).setAsString(NewGUIDText());
    const auto copy = [&](const char *to, const char *from) {
        kzSetIfPresent(StockDataSet, QString::fromLatin1(to), kzFieldValue(quote, QString::fromLatin1(from)));
    };
    copy("Provide_ID", "Quote_CustID");
    copy("Provide_Name", "Quote_Customer");
    copy("Stock_Money", "Quote_Money");
    copy("CurrencyFormat", "CurrencyFormat");
    copy("Stock_Memo", "Quote_Memo");
    copy("Quote_Order_ID", "Quote_SerialNO");
    copy("Product_Storage_ID", "Product_Storage_ID");
    kzSetIfPresent(StockDataSet, QStringLiteral("Stock_UserName"), DM_ClientForm->User_Name());
    kzSetIfPresent(StockDataSet, QStringLiteral("Stock_Review"), false);
    StockDataSet.FieldByName(QStringLiteral("Stock_PayMoney")).setAsCurrency(KzMoney());
    KzStock_OrderEditorRequest request;
    request.OrderDataSet = &StockDataSet;
    request.Type = SOTNew;
    request.Quote_ID = QuoteID;
    request.Product_Storage_ID = kzFieldText(quote, QStringLiteral("Product_Storage_ID"));
    return kzShowStock_OrderEditor(request);
}

void TStockManagerDMForm::ReNewStock()
{
    if (!kzHasRows(Stock_OrderDataSet))
        return;
    const QString oldID = currentID();
    const QVariantMap copy = Stock_OrderDataSet.CurrentValues();
    Stock_OrderDataSet.Append();
    for (auto it = copy.cbegin(); it != copy.cend(); ++it) {
        if (KzField *field = Stock_OrderDataSet.FindField(it.key()))
            field->setValue(it.value());
    }
    // Supplier, warehouse, currency, contacts, paid amount, memo and
    // quotation stay those of the copied order.
    Stock_OrderDataSet.FieldByName(kOrderID).setAsString(NewGUIDText());
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_Review")).setAsBoolean(false);
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_SerialNO")).setAsString(QString());
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_Date"))
        .setAsDateTime(QDateTime(DM_ClientForm->GetDate(), QTime()));
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_ReviewUserName")).setAsString(QString());
    Stock_OrderDataSet.FieldByName(QStringLiteral("Stock_ReviewDate")).Clear();
    showEditor(SOTNew, oldID);
}

void TStockManagerDMForm::EditStock()
{
    if (!kzHasRows(Stock_OrderDataSet))
        return;
    // The editor opens a reviewed order read-only itself.
    showEditor(SOTEdit, QString());
}

void TStockManagerDMForm::DeleteStock()
{
    if (!kzHasRows(Stock_OrderDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("SetStock_OrderForm_DeleteQuery"))) != KzClientMessages::Yes)
        return;
    const QString id = currentID();
    try {
        // The check and the deletion in one unit: the order cannot be
        // reviewed between them, and a failing statement deletes nothing.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_ClientForm->StockServices().CheckOrderReviewState(QStringLiteral("Stock_Review"), QStringLiteral("Stock"),
                                                             kOrderID, id);
        DM_DataAccessForm->ExecSQL(QStringLiteral("StockManagerDMForm_DeleteStock_OrderByID"), {}, {},
                                   QStringLiteral("&Stock_ID"), {kzQuotedLiteral(id)}, kStockManagerDMLogName);
        work.commit();
    } catch (...) {
        // The list shows what is stored: a refused order now reviewed shows so.
        RefreshOrder(id);
        throw;
    }
    Stock_OrderDataSet.DisableControls();
    {
        const auto enable = qScopeGuard([this] { Stock_OrderDataSet.EnableControls(); });
        Stock_OrderDataSet.DeleteUnloggedByKey(kOrderID, id);
    }
    LoadDetail();
}

// ---------------------------------------------------------------- review

void TStockManagerDMForm::CheckReviewState(const QString &AID)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    kzCheckReviewState(data, KzStockOrderReview::Document(), AID, true);
}

void TStockManagerDMForm::CheckUnReviewState(const QString &AID)
{
    KzDataAccessStockData data(*DM_DataAccessForm);
    kzCheckReviewState(data, KzStockOrderReview::Document(), AID, false);
}

void TStockManagerDMForm::Review()
{
    runReview(true);
}

void TStockManagerDMForm::UnReview()
{
    runReview(false);
}

void TStockManagerDMForm::runReview(bool review)
{
    kzCheckReviewRight(QStringLiteral("rcStockReview"));
    const QString id = currentID();
    if (id.isEmpty())
        return;
    KzDataAccessStockData data(*DM_DataAccessForm);
    KzStockOrderReview reviewer({data, DM_ClientForm->StockClient(), DM_ClientForm->StockServices(),
                                 kzPaymentAccounts(), DM_ClientForm->DataScopeValues()});
    try {
        review ? reviewer.Review(id) : reviewer.UnReview(id);
    } catch (...) {
        // Nothing of the order was saved: the list and the lines show what
        // the database holds before the error is shown.
        RefreshOrder(id);
        throw;
    }
    RefreshOrder(id);
}
