#include "client/orders/SaleOrderReview.h"
#include "client/core/KzFieldValues.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kSaleOrderOrderID = QStringLiteral("Sale_Order_ID");
const QString kSaleOrderLineID = QStringLiteral("Sale_Order_Detail_ID");
const QString kSaleOrderReview = QStringLiteral("Sale_Order_Review");
const QString kSaleOrderLogName = QStringLiteral("Sale_Order");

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

const KzReviewedDocument &KzSaleOrderReview::Document()
{
    static const KzReviewedDocument kind{.Table = QStringLiteral("Sale_Order"),
                                         .KeyField = kSaleOrderOrderID,
                                         .ReviewField = kSaleOrderReview,
                                         .StateQuery = QStringLiteral("SalesManager_GetSale_OrderByID"),
                                         .NotExistedKey = QStringLiteral("SalesManagerForm_OrderIsNotExisted"),
                                         .ReviewedKey = QStringLiteral("SalesManagerForm_OrderIsReviewed"),
                                         .NotReviewedKey = QStringLiteral("SalesManagerForm_OrderIsNotReviewed")};
    return kind;
}

void KzSaleOrderReview::CheckState(IKzStockData &data, const QString &Sale_Order_ID, bool refuseReviewed)
{
    kzCheckReviewState(data, Document(), Sale_Order_ID, refuseReviewed);
}

QList<KzShortLine> KzSaleOrderReview::takeStock(Order &order, KzDataSet &stockRows, int sign, bool apply,
                                                KzDataSet *journal) const
{
    KzStockMove move;
    move.Sign = sign;
    move.LineKey = kSaleOrderLineID;
    move.Apply = apply;
    // The review marks the lines it passes over; the unreview passes the
    // same lines over.
    move.Marks = sign < 0 ? KzStockMove::Skips::Mark : KzStockMove::Skips::Follow;
    QStringList moved;
    const QList<KzShortLine> shortLines = kzMoveStock(order.lines, stockRows, move, &moved);
    if (journal)
        kzMovedLines(order.lines, kSaleOrderLineID, moved, *journal);
    if (!apply || sign > 0)
        return shortLines;
    // The cost goes out with the goods at the product's average.
    for (order.lines.First(); !order.lines.Eof(); order.lines.Next()) {
        if (!moved.contains(kzFieldAsString(order.lines, kSaleOrderLineID)))
            continue; // passed over: no cost
        if (!stockRows.Locate(QStringLiteral("Product_ID"), kzFieldAsString(order.lines, QStringLiteral("Product_ID"))))
            continue;
        const KzMoney cost = kzFieldAsMoney(stockRows, QStringLiteral("Product_Cost"));
        const KzMoney num = kzFieldAsMoney(order.lines, QStringLiteral("Product_Num"));
        order.lines.Edit();
        order.lines.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(cost);
        order.lines.FieldByName(QStringLiteral("Product_CostTotal")).setAsCurrency((cost * num).rounded());
        order.lines.Post();
    }
    return shortLines;
}

void KzSaleOrderReview::readOrder(Order &order, const QString &id, TSale_OrderType type, bool lock)
{
    if (lock)
        kzLockDocumentRow(m_ctx.data, Document(), id);
    order.Type = type;
    QVariantList custom = m_ctx.dataScope;
    custom << QString();
    order.row.setData(m_ctx.data.GetData(TSalesManagerDMForm::ListQuery(type), {kSaleOrderOrderID}, {id},
                                         QStringLiteral("&User_ID,&Right_Module_ID,&str"), custom));
    // Gone, or no longer the user's to see.
    if (order.row.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("SalesManagerForm_OrderIsNotExisted")));
    order.ID = id;
    order.SerialNO = kzFieldAsString(order.row, QStringLiteral("Sale_Order_SerialNO"));
    order.Cust_ID = kzFieldAsString(order.row, QStringLiteral("Cust_ID"));
    order.Currency = kzFieldAsString(order.row, QStringLiteral("CurrencyFormat"));
    order.Storage_ID = kzFieldAsString(order.row, QStringLiteral("Product_Storage_ID"));
    order.Money = kzFieldAsMoney(order.row, QStringLiteral("Sale_Order_Money"));
    order.PayMoney = kzFieldAsMoney(order.row, QStringLiteral("sale_Order_PayMoney"));
    const KzField &integral = order.row.FieldByName(QStringLiteral("Sale_Order_Integral"));
    order.IntegralSet = !integral.IsNull() && !integral.AsString().isEmpty();
    order.Integral = order.IntegralSet ? integral.AsCurrency() : KzMoney();
    order.lines.setData(
        m_ctx.data.GetData(QStringLiteral("SalesManager_Sale_Order_Detail"), {kSaleOrderOrderID}, {id}, QString(), {}));
}

void KzSaleOrderReview::readStock(const Order &order, KzDataSet &stockRows)
{
    stockRows.setData(m_ctx.data.GetData(QStringLiteral("SalesManager_GetProductByOrder_ID"), {kSaleOrderOrderID},
                                         {order.ID}, QStringLiteral("&Product_Storage_ID"),
                                         {kzQuotedLiteral(order.Storage_ID)}));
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
    const QStringList products = kzDistinctProducts(order.lines);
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
    const KzMoney stored = kzFieldAsMoney(customer, QStringLiteral("Cust_Integral"));
    KzMoney points = sign > 0 ? stored + earned : stored - earned;
    if (points < KzMoney())
        points = KzMoney();
    customer.Edit();
    customer.FieldByName(QStringLiteral("Cust_Integral")).setAsCurrency(points);
    customer.Post();
    return QVariant::fromValue(points);
}

KzDocumentPostings KzSaleOrderReview::postings(const Order &order) const
{
    KzDocumentPostings money;
    money.Kind = order.Type == SOTChannel ? pgtChannel : pgtCustomer;
    // The order's amount is owed by the party: a payment line on its account.
    money.AmountSide = KzDocumentPostings::Side::Out;
    money.Party = order.Cust_ID;
    money.Currency = order.Currency;
    money.SerialNO = order.SerialNO;
    money.Money = order.Money;
    money.PayMoney = order.PayMoney;
    money.Date = m_ctx.client.GetDate();
    return money;
}

KzSaleOrderReview::Result KzSaleOrderReview::Review(const QString &Sale_Order_ID, TSale_OrderType type)
{
    kzRefuseInsideUnit(m_ctx.data);
    Result result;
    KzStockQuestion question(m_ctx.askStockShortage);
    result.Outcome = question.run(
        [&] {
            // The first read, outside any unit: the refusals and the questions.
            Order order;
            readOrder(order, Sale_Order_ID, type, false);
            CheckState(m_ctx.data, Sale_Order_ID, true);
            m_ctx.stock.CheckProduct_SerialA(order.lines, order.Storage_ID);
            KzDataSet stockRows;
            readStock(order, stockRows);
            return takeStock(order, stockRows, -1, false);
        },
        [&](const KzStockQuestion &asked) { runReviewUnit(Sale_Order_ID, type, asked, result); });
    return result;
}

void KzSaleOrderReview::runReviewUnit(const QString &id, TSale_OrderType type, const KzStockQuestion &question,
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
        question.refuseUnasked(takeStock(order, stockRows, -1, false));
        KzDataSet journal;
        takeStock(order, stockRows, -1, true, &journal);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(order.lines, serials, nullptr, false, order.Storage_ID);

        const QDate today = m_ctx.client.GetDate();
        order.row.Edit();
        order.row.FieldByName(kSaleOrderReview).setAsBoolean(true);
        order.row.FieldByName(QStringLiteral("Sale_Order_ReviewUserName")).setAsString(m_ctx.client.UserName());
        order.row.FieldByName(QStringLiteral("Sale_Order_ReviewDate")).setAsDateTime(QDateTime(today, QTime()));
        order.row.Post();

        KzDataSet customer;
        if (points)
            result.Cust_Integral = movePoints(order, customer, +1);

        postings(order).postReview(m_ctx.accounts);
        m_ctx.data.UpdateData(
            QStringLiteral("Sale_Order,Sale_Order_Detail,Product_Num,Customers,Product_Serial"),
            QStringLiteral("Sale_Order_ID,Sale_Order_Detail_ID,Product_Num_ID,Cust_ID,Product_Serial_ID"),
            {&order.row, &order.lines, &stockRows, &customer, &serials}, kSaleOrderLogName);
        if (points)
            m_ctx.stock.UpdateCust_Rate(order.Cust_ID);
        m_ctx.stock.SaveChangeStorage(order.Storage_ID, journal, false);
        result.Cust_ID = order.Cust_ID;
        result.PointsApplied = points;
    });
}

KzSaleOrderReview::Result KzSaleOrderReview::UnReview(const QString &Sale_Order_ID, TSale_OrderType type)
{
    kzRefuseInsideUnit(m_ctx.data);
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
        KzDataSet journal;
        takeStock(order, stockRows, +1, true, &journal);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(order.lines, serials, nullptr, true, order.Storage_ID);

        KzDataSet customer;
        if (points)
            result.Cust_Integral = movePoints(order, customer, -1);

        order.row.Edit();
        order.row.FieldByName(kSaleOrderReview).setAsBoolean(false);
        order.row.FieldByName(QStringLiteral("Sale_Order_ReviewUserName")).Clear();
        order.row.FieldByName(QStringLiteral("Sale_Order_ReviewDate")).Clear();
        order.row.Post();

        postings(order).postUnReview(m_ctx.accounts);
        // The goods come back at the cost the review froze, averaged while
        // the stored stock does not hold them yet.
        m_ctx.stock.SaveChangeStorage(order.Storage_ID, journal, true);
        // The lines keep their frozen costs; only the marks of lines passed
        // over are cleared.
        m_ctx.data.UpdateData(
            QStringLiteral("Sale_Order,Sale_Order_Detail,Product_Num,Customers,Product_Serial"),
            QStringLiteral("Sale_Order_ID,Sale_Order_Detail_ID,Product_Num_ID,Cust_ID,Product_Serial_ID"),
            {&order.row, &order.lines, &stockRows, &customer, &serials}, kSaleOrderLogName);
        if (points)
            m_ctx.stock.UpdateCust_Rate(order.Cust_ID);
        result.Cust_ID = order.Cust_ID;
        result.PointsApplied = points;
    });
}
