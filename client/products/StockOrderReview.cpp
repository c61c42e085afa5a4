#include "client/products/StockOrderReview.h"
#include "client/core/KzFieldValues.h"

#include <QDateTime>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kStockOrderOrderID = QStringLiteral("Stock_ID");
const QString kStockOrderReview = QStringLiteral("Stock_Review");
const QString kStockOrderLogName = QStringLiteral("stock");

} // namespace

struct KzStockOrderReview::Order
{
    KzDataSet row;
    KzDataSet lines;
    QString ID;
    QString SerialNO;
    QString Provide_ID;
    QString Currency;
    QString Storage_ID;
};

KzStockOrderReview::KzStockOrderReview(KzStockOrderReviewContext context) : m_ctx(std::move(context))
{
}

const KzReviewedDocument &KzStockOrderReview::Document()
{
    static const KzReviewedDocument kind{.Table = QStringLiteral("Stock"),
                                         .KeyField = kStockOrderOrderID,
                                         .ReviewField = kStockOrderReview,
                                         .StateQuery = QStringLiteral("StockManagerDMForm_GetStockByID"),
                                         .NotExistedKey = QStringLiteral("StockManagerForm_OrderIsNotExisted"),
                                         .ReviewedKey = QStringLiteral("StockManagerForm_OrderIsReviewed"),
                                         .NotReviewedKey = QStringLiteral("StockManagerForm_OrderIsNotReviewed")};
    return kind;
}

void KzStockOrderReview::readLocked(Order &order, const QString &id)
{
    // One order of locks over the whole unit: the order's row, every product
    // at once, the supplier's account. Purchases write no party row.
    kzLockDocumentRow(m_ctx.data, Document(), id);
    QVariantList custom = m_ctx.dataScope;
    custom << QString();
    order.row.setData(m_ctx.data.GetData(QStringLiteral("StockManager_Stock_Order"), {kStockOrderOrderID}, {id},
                                         QStringLiteral("&User_ID,&Right_Module_ID,&str"), custom));
    // Gone, or no longer the user's to see.
    if (order.row.IsEmpty())
        throw KzError(kzUiText(Document().NotExistedKey));
    order.ID = id;
    order.SerialNO = kzFieldAsString(order.row, QStringLiteral("Stock_SerialNO"));
    order.Provide_ID = kzFieldAsString(order.row, QStringLiteral("Provide_ID"));
    order.Currency = kzFieldAsString(order.row, QStringLiteral("CurrencyFormat"));
    order.Storage_ID = kzFieldAsString(order.row, QStringLiteral("Product_Storage_ID"));
    order.lines.setData(m_ctx.data.GetData(QStringLiteral("StockManager_Stock_Order_Detail"), {kStockOrderOrderID},
                                           {id}, QString(), {}));
    const QStringList products = kzDistinctProducts(order.lines);
    if (!products.isEmpty())
        m_ctx.stock.LockProducts(products);
    m_ctx.accounts.LockAccounts({{order.Provide_ID, order.Currency}});
}

void KzStockOrderReview::readStock(const Order &order, KzDataSet &stockRows)
{
    stockRows.setData(m_ctx.data.GetData(QStringLiteral("StockManagerForm_GetProductByOrder_ID"), {kStockOrderOrderID},
                                         {order.ID}, QStringLiteral("&Product_Storage_ID"),
                                         {kzQuotedLiteral(order.Storage_ID)}));
}

KzDocumentPostings KzStockOrderReview::postings(const Order &order) const
{
    KzDocumentPostings money;
    money.Kind = pgtProvide;
    // What the order owes the supplier is a receipt line on its account.
    money.AmountSide = KzDocumentPostings::Side::In;
    money.Party = order.Provide_ID;
    money.Currency = order.Currency;
    money.SerialNO = order.SerialNO;
    money.Money = order.row.FieldByName(QStringLiteral("Stock_Money")).AsCurrency();
    // Unreviewed: as entered; reviewed: what was paid against the number on
    // the supplier's accounts (the list's value).
    money.PayMoney = order.row.FieldByName(QStringLiteral("Stock_PayMoney")).AsCurrency();
    money.Date = m_ctx.client.GetDate();
    return money;
}

void KzStockOrderReview::Review(const QString &Stock_ID)
{
    kzRefuseInsideUnit(m_ctx.data);
    m_ctx.data.RunInWork([&] {
        Order order;
        readLocked(order, Stock_ID);
        kzCheckReviewState(m_ctx.data, Document(), Stock_ID, true);
        m_ctx.stock.CheckProduct_Serial(order.lines);

        KzDataSet stockRows;
        readStock(order, stockRows);
        KzStockMove move;
        move.Sign = +1;
        move.LineKey = QStringLiteral("Stock_Detail_ID");
        move.AppendMissing = true;
        move.StorageID = order.Storage_ID;
        move.Apply = true;
        kzMoveStock(order.lines, stockRows, move);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(order.lines, serials, &stockRows, true, order.Storage_ID);

        const KzDocumentPostings money = postings(order);
        money.postReview(m_ctx.accounts);

        order.row.Edit();
        order.row.FieldByName(kStockOrderReview).setAsBoolean(true);
        order.row.FieldByName(QStringLiteral("Stock_ReviewUserName")).setAsString(m_ctx.client.UserName());
        order.row.FieldByName(QStringLiteral("Stock_ReviewDate")).setAsDateTime(QDateTime(money.Date, QTime()));
        order.row.Post();

        // The average weighs the stock stored before this order at the old
        // cost against the goods received: it runs before the amounts are
        // saved, earlier lines of the same product counted.
        m_ctx.stock.SaveChangeStorage(order.Storage_ID, order.lines, true);
        m_ctx.data.UpdateData(QStringLiteral("Stock,Product_Num,Product_Serial"),
                              QStringLiteral("Stock_ID,Product_Num_ID,Product_Serial_ID"),
                              {&order.row, &stockRows, &serials}, kStockOrderLogName);
    });
}

void KzStockOrderReview::UnReview(const QString &Stock_ID)
{
    kzRefuseInsideUnit(m_ctx.data);
    m_ctx.data.RunInWork([&] {
        Order order;
        readLocked(order, Stock_ID);
        kzCheckReviewState(m_ctx.data, Document(), Stock_ID, false);

        KzDataSet stockRows;
        readStock(order, stockRows);
        // No check: stock sold meanwhile leaves the amount below zero.
        KzStockMove move;
        move.Sign = -1;
        move.LineKey = QStringLiteral("Stock_Detail_ID");
        move.Apply = true;
        kzMoveStock(order.lines, stockRows, move);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(order.lines, serials, &stockRows, false, order.Storage_ID);

        postings(order).postUnReview(m_ctx.accounts);

        order.row.Edit();
        order.row.FieldByName(kStockOrderReview).setAsBoolean(false);
        order.row.FieldByName(QStringLiteral("Stock_ReviewUserName")).Clear();
        order.row.FieldByName(QStringLiteral("Stock_ReviewDate")).Clear();
        order.row.Post();

        m_ctx.data.UpdateData(QStringLiteral("Stock,Product_Num,Product_Serial"),
                              QStringLiteral("Stock_ID,Product_Num_ID,Product_Serial_ID"),
                              {&order.row, &stockRows, &serials}, kStockOrderLogName);
        m_ctx.data.ExecSQL(QStringLiteral("StockManagerDMForm_UnReview"), {kStockOrderOrderID}, {Stock_ID}, QString(),
                           {}, kStockOrderLogName);
        // The goods leave at the line price; the cost stays as it is.
        m_ctx.stock.SaveChangeStorage(order.Storage_ID, order.lines, false);
    });
}
