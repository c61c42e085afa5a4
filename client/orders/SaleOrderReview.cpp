#include "client/orders/SaleOrderReview.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kOrderID = QStringLiteral("Sale_Order_ID");
const QString kLineID = QStringLiteral("Sale_Order_Detail_ID");
const QString kProductID = QStringLiteral("Product_ID");
const QString kNumID = QStringLiteral("Product_Num_ID");
const QString kAmount = QStringLiteral("Product_Num_Amount");
const QString kReview = QStringLiteral("Sale_Order_Review");
const QString kLogName = QStringLiteral("Sale_Order");

// Money corrections below a cent are not posted.
const KzMoney kCent = KzMoney::fromUnits(100);

// The unit saw a line short that the user was not asked about: the unit
// rolls back and the question is asked outside it.
struct KzNewShortage
{
};

QString text(const KzDataSet &set, const QString &field)
{
    return set.FieldByName(field).AsString();
}

KzMoney amount(const KzDataSet &set, const QString &field)
{
    return set.FieldByName(field).AsCurrency();
}

} // namespace

struct KzSaleOrderReview::Order
{
    KzDataSet row;
    KzDataSet lines;
    QString ID;
    QString SerialNO;
    QString Cust_ID;
    QString Currency;
    QString Storage_ID;
    KzMoney Money;
    KzMoney PayMoney;
    KzMoney Integral;
    bool IntegralSet = false;
    TSale_OrderType Type = SOTCustomer;
};

KzSaleOrderReview::KzSaleOrderReview(KzSaleOrderReviewContext context) : m_ctx(std::move(context))
{
}

void KzSaleOrderReview::CheckState(IKzStockData &data, const QString &Sale_Order_ID, bool refuseReviewed)
{
    if (data.InWork()) {
        data.GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                     QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                     {QStringLiteral("Sale_Order"), kOrderID, kzQuotedLiteral(Sale_Order_ID)});
    }
    KzDataSet stored;
    stored.setData(
        data.GetData(QStringLiteral("SalesManager_GetSale_OrderByID"), {kOrderID}, {Sale_Order_ID}, QString(), {}));
    if (stored.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("SalesManagerForm_OrderIsNotExisted")));
    const bool reviewed = stored.FieldByName(kReview).AsBoolean();
    if (refuseReviewed && reviewed)
        throw KzError(kzUiText(QStringLiteral("SalesManagerForm_OrderIsReviewed")));
    if (!refuseReviewed && !reviewed)
        throw KzError(kzUiText(QStringLiteral("SalesManagerForm_OrderIsNotReviewed")));
}

QList<KzSaleOrderReview::ShortLine> KzSaleOrderReview::TakeStock(KzDataSet &lines, KzDataSet &stockRows, int sign,
                                                                 bool apply)
{
    QList<ShortLine> shortLines;
    // What the earlier lines left, by stock row, when nothing is applied.
    QHash<QString, KzMoney> left;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (!lines.FieldByName(QStringLiteral("Product_IsStorage")).AsBoolean())
            continue;
        if (!stockRows.Locate(kProductID, text(lines, kProductID)))
            continue; // no stock row in this warehouse: passed over, no cost
        const QString rowID = text(stockRows, kNumID);
        const KzMoney before = left.contains(rowID) ? left.value(rowID) : amount(stockRows, kAmount);
        const KzMoney num = amount(lines, QStringLiteral("Product_Num"));
        const KzMoney after = sign < 0 ? before - num : before + num;
        left.insert(rowID, after);
        // Stock short by no more than a millionth is empty: with four
        // decimals only a negative amount is short.
        if (sign < 0 && after < KzMoney())
            shortLines.append({text(lines, kLineID), text(lines, QStringLiteral("Product_Name"))});
        if (!apply)
            continue;
        stockRows.Edit();
        stockRows.FieldByName(kAmount).setAsCurrency(after);
        stockRows.Post();
        if (sign < 0) {
            // The cost goes out with the goods at the product's average.
            const KzMoney cost = amount(stockRows, QStringLiteral("Product_Cost"));
            lines.Edit();
            lines.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(cost);
            lines.FieldByName(QStringLiteral("Product_CostTotal")).setAsCurrency((cost * num).rounded());
            lines.Post();
        }
    }
    return shortLines;
}

void KzSaleOrderReview::readOrder(Order &order, const QString &id, TSale_OrderType type, bool lock)
{
    if (lock) {
        m_ctx.data.GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                           QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                           {QStringLiteral("Sale_Order"), kOrderID, kzQuotedLiteral(id)});
    }
    order.Type = type;
    QVariantList custom = m_ctx.dataScope;
    custom << QString();
    order.row.setData(m_ctx.data.GetData(TSalesManagerDMForm::ListQuery(type), {kOrderID}, {id},
                                         QStringLiteral("&User_ID,&Right_Module_ID,&str"), custom));
    // Gone, or no longer the user's to see.
    if (order.row.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("SalesManagerForm_OrderIsNotExisted")));
    order.ID = id;
    order.SerialNO = text(order.row, QStringLiteral("Sale_Order_SerialNO"));
    order.Cust_ID = text(order.row, QStringLiteral("Cust_ID"));
    order.Currency = text(order.row, QStringLiteral("CurrencyFormat"));
    order.Storage_ID = text(order.row, QStringLiteral("Product_Storage_ID"));
    order.Money = amount(order.row, QStringLiteral("Sale_Order_Money"));
    order.PayMoney = amount(order.row, QStringLiteral("sale_Order_PayMoney"));
    const KzField &integral = order.row.FieldByName(QStringLiteral("Sale_Order_Integral"));
    order.IntegralSet = !integral.IsNull() && !integral.AsString().isEmpty();
    order.Integral = order.IntegralSet ? integral.AsCurrency() : KzMoney();
    order.lines.setData(
        m_ctx.data.GetData(QStringLiteral("SalesManager_Sale_Order_Detail"), {kOrderID}, {id}, QString(), {}));
}

void KzSaleOrderReview::readStock(const Order &order, KzDataSet &stockRows)
{
    stockRows.setData(m_ctx.data.GetData(QStringLiteral("SalesManager_GetProductByOrder_ID"), {kOrderID}, {order.ID},
                                         QStringLiteral("&Product_Storage_ID"), {kzQuotedLiteral(order.Storage_ID)}));
}

bool KzSaleOrderReview::pointsApply(const Order &order) const
{
    // Channel orders never earn points: their Cust_ID is a channel's.
    return order.Type == SOTCustomer && m_ctx.client.UseIntegral() && order.IntegralSet && order.Integral != KzMoney();
}

void KzSaleOrderReview::lockAll(const Order &order, bool points)
{
    // One order over the whole unit: the order's row (taken by readOrder),
    // every product at once, the customer where points move, the account.
    QStringList products;
    for (int r = 0; r < order.lines.RecordCount(); ++r) {
        const QString id = order.lines.valueAt(r, order.lines.fieldIndex(kProductID)).toString();
        if (!id.isEmpty() && !products.contains(id, Qt::CaseInsensitive))
            products << id;
    }
    if (!products.isEmpty())
        m_ctx.stock.LockProducts(products);
    if (points) {
        m_ctx.data.GetData(QStringLiteral("SalesManagerDM_LockCustomer"), {}, {}, QStringLiteral("&Cust_ID"),
                           {kzQuotedLiteral(order.Cust_ID)});
    }
    m_ctx.accounts.LockAccounts({{order.Cust_ID, order.Currency}});
}

QVariant KzSaleOrderReview::movePoints(const Order &order, KzDataSet &customer, int sign)
{
    customer.setData(m_ctx.data.GetData(QStringLiteral("SalesManagerDMForm_GetCustomerByID"),
                                        {QStringLiteral("Cust_ID")}, {order.Cust_ID}, QString(), {}));
    if (customer.IsEmpty())
        return {};
    const KzMoney earned = order.Money / order.Integral;
    const KzMoney stored = amount(customer, QStringLiteral("Cust_Integral"));
    KzMoney points = sign > 0 ? stored + earned : stored - earned;
    if (points < KzMoney())
        points = KzMoney();
    customer.Edit();
    customer.FieldByName(QStringLiteral("Cust_Integral")).setAsCurrency(points);
    customer.Post();
    return QVariant::fromValue(points);
}

void KzSaleOrderReview::refuseInsideUnit() const
{
    // A question inside a unit would hold the locks while the user reads it,
    // and a caller's unit would make the review's all-or-nothing the caller's.
    if (m_ctx.data.InWork())
        throw KzError(kzUiText(QStringLiteral("SalesManagerDM_InsideUnit")));
}

KzSaleOrderReview::Result KzSaleOrderReview::Review(const QString &Sale_Order_ID, TSale_OrderType type)
{
    refuseInsideUnit();
    Result result;
    QSet<QString> accepted;
    for (int attempt = 0;; ++attempt) {
        // The first read, outside any unit: the refusals and the questions.
        Order order;
        readOrder(order, Sale_Order_ID, type, false);
        CheckState(m_ctx.data, Sale_Order_ID, true);
        m_ctx.stock.CheckProduct_SerialA(order.lines, order.Storage_ID);
        KzDataSet stockRows;
        readStock(order, stockRows);
        for (const ShortLine &line : TakeStock(order.lines, stockRows, -1, false)) {
            if (accepted.contains(line.LineID))
                continue;
            if (!m_ctx.askStockShortage(line.ProductName)) {
                result.Outcome = KzReviewOutcome::Declined;
                return result;
            }
            accepted.insert(line.LineID);
        }
        try {
            runReviewUnit(Sale_Order_ID, type, accepted, result);
            return result;
        } catch (const KzNewShortage &) {
            if (attempt > 0)
                throw KzError(kzUiText(QStringLiteral("SalesManagerDM_StockChanged")));
        }
    }
}

void KzSaleOrderReview::runReviewUnit(const QString &id, TSale_OrderType type, const QSet<QString> &accepted,
                                      Result &result)
{
    m_ctx.data.RunInWork([&] {
        Order order;
        readOrder(order, id, type, true);
        const bool points = pointsApply(order);
        lockAll(order, points);
        CheckState(m_ctx.data, id, true);
        m_ctx.stock.CheckProduct_SerialA(order.lines, order.Storage_ID);
        KzDataSet stockRows;
        readStock(order, stockRows);
        for (const ShortLine &line : TakeStock(order.lines, stockRows, -1, false)) {
            if (!accepted.contains(line.LineID))
                throw KzNewShortage{};
        }
        TakeStock(order.lines, stockRows, -1, true);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(order.lines, serials, nullptr, false, order.Storage_ID);

        const QDate today = m_ctx.client.GetDate();
        order.row.Edit();
        order.row.FieldByName(kReview).setAsBoolean(true);
        order.row.FieldByName(QStringLiteral("Sale_Order_ReviewUserName")).setAsString(m_ctx.client.UserName());
        order.row.FieldByName(QStringLiteral("Sale_Order_ReviewDate")).setAsDateTime(QDateTime(today, QTime()));
        order.row.Post();

        KzDataSet customer;
        if (points)
            result.Cust_Integral = movePoints(order, customer, +1);

        const TPriorGatheringType kind = type == SOTChannel ? pgtChannel : pgtCustomer;
        m_ctx.accounts.MoneyOut(kind, order.Money, QString(), order.Cust_ID, order.Currency, order.SerialNO, QString(),
                                today);
        if (order.PayMoney != KzMoney()) {
            m_ctx.accounts.MoneyIn(kind, order.PayMoney, QString(), order.Cust_ID, order.Currency, order.SerialNO,
                                   QString(), today);
        }
        m_ctx.data.UpdateData(
            QStringLiteral("Sale_Order,Sale_Order_Detail,Product_Num,Customers,Product_Serial"),
            QStringLiteral("Sale_Order_ID,Sale_Order_Detail_ID,Product_Num_ID,Cust_ID,Product_Serial_ID"),
            {&order.row, &order.lines, &stockRows, &customer, &serials}, kLogName);
        if (points)
            m_ctx.stock.UpdateCust_Rate(order.Cust_ID);
        m_ctx.stock.SaveChangeStorage(order.Storage_ID, order.lines, false);
        result.Cust_ID = order.Cust_ID;
        result.PointsApplied = points;
    });
}

KzSaleOrderReview::Result KzSaleOrderReview::UnReview(const QString &Sale_Order_ID, TSale_OrderType type)
{
    refuseInsideUnit();
    // The refusals before the unit, as the user would hear them anyway.
    CheckState(m_ctx.data, Sale_Order_ID, false);
    Result result;
    runUnReviewUnit(Sale_Order_ID, type, result);
    return result;
}

void KzSaleOrderReview::runUnReviewUnit(const QString &id, TSale_OrderType type, Result &result)
{
    m_ctx.data.RunInWork([&] {
        Order order;
        readOrder(order, id, type, true);
        const bool points = pointsApply(order);
        lockAll(order, points);
        CheckState(m_ctx.data, id, false);
        KzDataSet stockRows;
        readStock(order, stockRows);
        TakeStock(order.lines, stockRows, +1, true);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(order.lines, serials, nullptr, true, order.Storage_ID);

        KzDataSet customer;
        if (points)
            result.Cust_Integral = movePoints(order, customer, -1);

        order.row.Edit();
        order.row.FieldByName(kReview).setAsBoolean(false);
        order.row.FieldByName(QStringLiteral("Sale_Order_ReviewUserName")).Clear();
        order.row.FieldByName(QStringLiteral("Sale_Order_ReviewDate")).Clear();
        order.row.Post();

        const QDate today = m_ctx.client.GetDate();
        const TPriorGatheringType kind = type == SOTChannel ? pgtChannel : pgtCustomer;
        const KzMoney diff = order.Money - order.PayMoney;
        if (diff >= kCent) {
            m_ctx.accounts.MoneyIn(kind, diff, QString(), order.Cust_ID, order.Currency, order.SerialNO, QString(),
                                   today);
        } else if (diff <= -kCent) {
            m_ctx.accounts.MoneyOut(kind, diff, QString(), order.Cust_ID, order.Currency, order.SerialNO, QString(),
                                    today);
        }
        // Only this number's lines on this party's account in this currency:
        // every kind numbers its documents from the same counters.
        m_ctx.accounts.DeleteBySerialNo(order.SerialNO, order.Cust_ID, order.Currency);
        // The goods come back at the cost the review froze, averaged while
        // the stored stock does not hold them yet.
        m_ctx.stock.SaveChangeStorage(order.Storage_ID, order.lines, true);
        m_ctx.data.UpdateData(QStringLiteral("Sale_Order,Product_Num,Customers,Product_Serial"),
                              QStringLiteral("Sale_Order_ID,Product_Num_ID,Cust_ID,Product_Serial_ID"),
                              {&order.row, &stockRows, &customer, &serials}, kLogName);
        if (points)
            m_ctx.stock.UpdateCust_Rate(order.Cust_ID);
        result.Cust_ID = order.Cust_ID;
        result.PointsApplied = points;
    });
}
