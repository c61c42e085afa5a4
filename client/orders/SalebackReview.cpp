#include "client/orders/SalebackReview.h"
#include "client/core/KzFieldValues.h"

#include <QDateTime>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/orders/SalebackManagerDM.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kSalebackReturnID = QStringLiteral("Saleback_Order_ID");
const QString kSalebackLineID = QStringLiteral("Saleback_Order_Detail_ID");
const QString kSalebackReview = QStringLiteral("Saleback_Order_Review");
const QString kSalebackLogName = QStringLiteral("Saleback_Order");

} // namespace

struct KzSalebackReview::Return
{
    KzDataSet row;
    KzDataSet lines;
    QString ID;
    QString Storage_ID;
    KzDocumentPostings postings;
};

const KzReviewedDocument &KzSalebackReview::Document()
{
    static const KzReviewedDocument document{.Table = QStringLiteral("Saleback_Order"),
                                             .KeyField = kSalebackReturnID,
                                             .ReviewField = kSalebackReview,
                                             .StateQuery = QStringLiteral("SalebackManager_GetSaleback_OrderByID"),
                                             .NotExistedKey = QStringLiteral("SalebackManagerForm_OrderIsNotExisted"),
                                             .ReviewedKey = QStringLiteral("SalebackManagerForm_OrderIsReviewed"),
                                             .NotReviewedKey =
                                                 QStringLiteral("SalebackManagerForm_OrderIsNotReviewed")};
    return document;
}

KzSalebackReview::KzSalebackReview(KzSalebackReviewContext context) : m_ctx(std::move(context))
{
}

void KzSalebackReview::CheckState(IKzStockData &data, const QString &Saleback_Order_ID, bool refuseReviewed)
{
    kzCheckReviewState(data, Document(), Saleback_Order_ID, refuseReviewed);
}

void KzSalebackReview::readReturn(Return &ret, const QString &id, TSale_OrderType type)
{
    // The return's row is the unit's first lock.
    kzLockDocumentRow(m_ctx.data, Document(), id);
    QVariantList custom = m_ctx.dataScope;
    custom << QString();
    ret.row.setData(m_ctx.data.GetData(TSalebackManagerDMForm::ListQuery(type), {kSalebackReturnID}, {id},
                                       QStringLiteral("&User_ID,&Right_Module_ID,&keyword"), custom));
    // Gone, or no longer the user's to see.
    if (ret.row.IsEmpty())
        throw KzError(kzUiText(Document().NotExistedKey));
    ret.ID = id;
    ret.Storage_ID = kzFieldAsString(ret.row, QStringLiteral("Product_Storage_ID"));
    KzDocumentPostings &p = ret.postings;
    p.Kind = type == SOTChannel ? pgtChannel : pgtCustomer;
    // The business owes the return's amount back: a receipt line on the
    // party's account; the refund is paid out.
    p.AmountSide = KzDocumentPostings::Side::In;
    p.Party = kzFieldAsString(ret.row, QStringLiteral("Cust_ID"));
    p.Currency = kzFieldAsString(ret.row, QStringLiteral("CurrencyFormat"));
    p.SerialNO = kzFieldAsString(ret.row, QStringLiteral("Saleback_Order_SerialNO"));
    p.Money = kzFieldAsMoney(ret.row, QStringLiteral("Saleback_Order_Money"));
    // Unreviewed: the refund entered; reviewed: the payments booked against
    // the number on the party's accounts.
    p.PayMoney = kzFieldAsMoney(ret.row, QStringLiteral("Saleback_Order_PayMoney"));
    p.Date = m_ctx.client.GetDate();
    ret.lines.setData(m_ctx.data.GetData(QStringLiteral("SalebackManager_Saleback_Order_Detail"), {kSalebackReturnID},
                                         {id}, QString(), {}));
}

void KzSalebackReview::readStock(const Return &ret, KzDataSet &stockRows)
{
    stockRows.setData(m_ctx.data.GetData(QStringLiteral("SalebackManager_GetProductByOrder_ID"), {kSalebackReturnID},
                                         {ret.ID}, QStringLiteral("&Product_Storage_ID"),
                                         {kzQuotedLiteral(ret.Storage_ID)}));
}

void KzSalebackReview::lockAll(const Return &ret)
{
    // One order over the whole unit: the return's row (readReturn), every
    // product at once, the party's account.
    const QStringList products = kzDistinctProducts(ret.lines);
    if (!products.isEmpty())
        m_ctx.stock.LockProducts(products);
    m_ctx.accounts.LockAccounts({{ret.postings.Party, ret.postings.Currency}});
}

void KzSalebackReview::setReviewed(Return &ret, bool reviewed)
{
    ret.row.Edit();
    ret.row.FieldByName(kSalebackReview).setAsBoolean(reviewed);
    if (reviewed) {
        ret.row.FieldByName(QStringLiteral("Saleback_Order_ReviewUserName")).setAsString(m_ctx.client.UserName());
        ret.row.FieldByName(QStringLiteral("Saleback_Order_ReviewDate"))
            .setAsDateTime(QDateTime(ret.postings.Date, QTime()));
    } else {
        ret.row.FieldByName(QStringLiteral("Saleback_Order_ReviewUserName")).Clear();
        ret.row.FieldByName(QStringLiteral("Saleback_Order_ReviewDate")).Clear();
    }
    ret.row.Post();
}

void KzSalebackReview::saveReturn(Return &ret, KzDataSet &stockRows, KzDataSet &serials)
{
    // The lines carry only the marks of the lines passed over.
    m_ctx.data.UpdateData(QStringLiteral("Product_Num,Saleback_Order,Saleback_Order_Detail,Product_Serial"),
                          QStringLiteral("Product_Num_ID,Saleback_Order_ID,Saleback_Order_Detail_ID,Product_Serial_ID"),
                          {&stockRows, &ret.row, &ret.lines, &serials}, kSalebackLogName);
}

void KzSalebackReview::Review(const QString &Saleback_Order_ID, TSale_OrderType type)
{
    kzRefuseInsideUnit(m_ctx.data);
    m_ctx.data.RunInWork([&] {
        Return ret;
        readReturn(ret, Saleback_Order_ID, type);
        lockAll(ret);
        // The serial numbers before the stored flag.
        m_ctx.stock.CheckProduct_SerialA(ret.lines, ret.Storage_ID);
        CheckState(m_ctx.data, Saleback_Order_ID, true);
        KzDataSet stockRows;
        readStock(ret, stockRows);
        // Only rows that exist take the goods back; the lines passed over
        // are marked, so that the unreview passes them over too.
        QStringList moved;
        kzMoveStock(ret.lines, stockRows, {+1, kSalebackLineID, false, ret.Storage_ID, true, KzStockMove::Skips::Mark},
                    &moved);
        KzDataSet journal;
        kzMovedLines(ret.lines, kSalebackLineID, moved, journal);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(ret.lines, serials, nullptr, true, ret.Storage_ID);
        setReviewed(ret, true);
        ret.postings.postReview(m_ctx.accounts);
        // The lines carry no cost: the goods come back at the product's
        // current cost, so the average stays (at the sale price it would
        // rise by the margin).
        m_ctx.stock.SaveChangeStorage(ret.Storage_ID, journal, true, KzStockServices::InPrice::CurrentCost);
        saveReturn(ret, stockRows, serials);
    });
}

void KzSalebackReview::UnReview(const QString &Saleback_Order_ID, TSale_OrderType type)
{
    kzRefuseInsideUnit(m_ctx.data);
    m_ctx.data.RunInWork([&] {
        Return ret;
        readReturn(ret, Saleback_Order_ID, type);
        lockAll(ret);
        CheckState(m_ctx.data, Saleback_Order_ID, false);
        KzDataSet stockRows;
        readStock(ret, stockRows);
        // The goods leave again, also below zero; the lines the review
        // passed over stay where they are.
        QStringList moved;
        kzMoveStock(ret.lines, stockRows,
                    {-1, kSalebackLineID, false, ret.Storage_ID, true, KzStockMove::Skips::Follow}, &moved);
        KzDataSet journal;
        kzMovedLines(ret.lines, kSalebackLineID, moved, journal);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(ret.lines, serials, nullptr, false, ret.Storage_ID);
        // The correction, then only this number's lines on the party's
        // account in the return's currency go.
        ret.postings.postUnReview(m_ctx.accounts);
        setReviewed(ret, false);
        saveReturn(ret, stockRows, serials);
        m_ctx.data.ExecSQL(QStringLiteral("StockManagerDMForm_UnReview"), {QStringLiteral("Stock_ID")},
                           {Saleback_Order_ID}, QString(), {}, kSalebackLogName);
        // Goods going out never average: the cost stays.
        m_ctx.stock.SaveChangeStorage(ret.Storage_ID, journal, false);
    });
}
