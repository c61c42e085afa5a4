#include "client/products/StockbackReview.h"
#include "client/core/KzFieldValues.h"

#include <QDateTime>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzSalesServices.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kStockbackReturnID = QStringLiteral("Stockback_ID");
const QString kStockbackLineID = QStringLiteral("Stockback_Detail_ID");
const QString kStockbackReview = QStringLiteral("Stockback_Review");
const QString kStockbackLogName = QStringLiteral("Stockback");

} // namespace

struct KzStockbackReview::Return
{
    KzDataSet row;
    KzDataSet lines;
    QString ID;
    QString Storage_ID;
    KzDocumentPostings postings;
};

const KzReviewedDocument &KzStockbackReview::Document()
{
    static const KzReviewedDocument document{.Table = QStringLiteral("Stockback"),
                                             .KeyField = kStockbackReturnID,
                                             .ReviewField = kStockbackReview,
                                             .StateQuery = QStringLiteral("StockbackManager_GetStockbackByOrder_ID"),
                                             .NotExistedKey = QStringLiteral("StockbackManagerForm_OrderIsNotExisted"),
                                             .ReviewedKey = QStringLiteral("StockbackManagerForm_OrderIsReviewed"),
                                             .NotReviewedKey =
                                                 QStringLiteral("StockbackManagerForm_OrderIsNotReviewed")};
    return document;
}

KzStockbackReview::KzStockbackReview(KzStockbackReviewContext context) : m_ctx(std::move(context))
{
}

void KzStockbackReview::CheckState(IKzStockData &data, const QString &Stockback_ID, bool refuseReviewed)
{
    kzCheckReviewState(data, Document(), Stockback_ID, refuseReviewed);
}

void KzStockbackReview::readReturn(Return &ret, const QString &id)
{
    // The return's row is the unit's first lock.
    kzLockDocumentRow(m_ctx.data, Document(), id);
    QVariantList custom = m_ctx.dataScope;
    custom << QString();
    ret.row.setData(m_ctx.data.GetData(QStringLiteral("StockbackManager_Stockback_Order"), {kStockbackReturnID}, {id},
                                       QStringLiteral("&User_ID,&Right_Module_ID,&keyword"), custom));
    // Gone, or no longer the user's to see.
    if (ret.row.IsEmpty())
        throw KzError(kzUiText(Document().NotExistedKey));
    ret.ID = id;
    ret.Storage_ID = kzFieldAsString(ret.row, QStringLiteral("Product_Storage_ID"));
    KzDocumentPostings &p = ret.postings;
    p.Kind = pgtProvide;
    // A return's amount is paid out to the supplier, its refund received.
    p.AmountSide = KzDocumentPostings::Side::Out;
    p.Party = kzFieldAsString(ret.row, QStringLiteral("Provide_ID"));
    p.Currency = kzFieldAsString(ret.row, QStringLiteral("CurrencyFormat"));
    p.SerialNO = kzFieldAsString(ret.row, QStringLiteral("Stockback_SerialNO"));
    p.Money = kzFieldAsMoney(ret.row, QStringLiteral("Stockback_Money"));
    // Unreviewed: the refund entered; reviewed: the receipts booked against
    // the number on the supplier's accounts.
    p.PayMoney = kzFieldAsMoney(ret.row, QStringLiteral("Stockback_PayMoney"));
    p.Date = m_ctx.client.GetDate();
    ret.lines.setData(m_ctx.data.GetData(QStringLiteral("StockbackManager_Stockback_Order_Detail"),
                                         {kStockbackReturnID}, {id}, QString(), {}));
}

void KzStockbackReview::readStock(const Return &ret, KzDataSet &stockRows)
{
    stockRows.setData(m_ctx.data.GetData(QStringLiteral("StockbackManager_GetProductByOrder_ID"), {kStockbackReturnID},
                                         {ret.ID}, QStringLiteral("&Product_Storage_ID"),
                                         {kzQuotedLiteral(ret.Storage_ID)}));
}

void KzStockbackReview::lockAll(const Return &ret)
{
    // One order over the whole unit: the return's row (readReturn), every
    // product at once, the supplier's account. Purchases write no party row.
    const QStringList products = kzDistinctProducts(ret.lines);
    if (!products.isEmpty())
        m_ctx.stock.LockProducts(products);
    m_ctx.accounts.LockAccounts({{ret.postings.Party, ret.postings.Currency}});
}

void KzStockbackReview::saveReturn(Return &ret, KzDataSet &stockRows, KzDataSet &serials)
{
    // The lines carry only the marks of the lines passed over.
    m_ctx.data.UpdateData(QStringLiteral("Product_Num,Stockback,Stockback_Detail,Product_Serial"),
                          QStringLiteral("Product_Num_ID,Stockback_ID,Stockback_Detail_ID,Product_Serial_ID"),
                          {&stockRows, &ret.row, &ret.lines, &serials}, kStockbackLogName);
}

void KzStockbackReview::Review(const QString &Stockback_ID)
{
    kzRefuseInsideUnit(m_ctx.data);
    m_ctx.data.RunInWork([&] {
        Return ret;
        readReturn(ret, Stockback_ID);
        lockAll(ret);
        // The serial numbers before the stored flag.
        m_ctx.stock.CheckProduct_SerialA(ret.lines, ret.Storage_ID);
        CheckState(m_ctx.data, Stockback_ID, true);
        KzDataSet stockRows;
        readStock(ret, stockRows);
        // Only rows that exist lose the goods; they may go below zero. The
        // lines passed over are marked, so that the unreview passes them
        // over too.
        QStringList moved;
        kzMoveStock(ret.lines, stockRows, {-1, kStockbackLineID, false, ret.Storage_ID, true, KzStockMove::Skips::Mark},
                    &moved);
        KzDataSet journal;
        kzMovedLines(ret.lines, kStockbackLineID, moved, journal);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(ret.lines, serials, &stockRows, false, ret.Storage_ID);
        ret.postings.postReview(m_ctx.accounts);

        ret.row.Edit();
        ret.row.FieldByName(kStockbackReview).setAsBoolean(true);
        ret.row.FieldByName(QStringLiteral("Stockback_ReviewUserName")).setAsString(m_ctx.client.UserName());
        ret.row.FieldByName(QStringLiteral("Stockback_ReviewDate"))
            .setAsDateTime(QDateTime(ret.postings.Date, QTime()));
        ret.row.Post();
        saveReturn(ret, stockRows, serials);
        // Goods going out never average: the cost stays.
        m_ctx.stock.SaveChangeStorage(ret.Storage_ID, journal, false);
    });
}

void KzStockbackReview::UnReview(const QString &Stockback_ID)
{
    kzRefuseInsideUnit(m_ctx.data);
    m_ctx.data.RunInWork([&] {
        Return ret;
        readReturn(ret, Stockback_ID);
        lockAll(ret);
        CheckState(m_ctx.data, Stockback_ID, false);
        KzDataSet stockRows;
        readStock(ret, stockRows);
        // The lines the review passed over stay where they are.
        QStringList moved;
        kzMoveStock(ret.lines, stockRows,
                    {+1, kStockbackLineID, false, ret.Storage_ID, true, KzStockMove::Skips::Follow}, &moved);
        KzDataSet journal;
        kzMovedLines(ret.lines, kStockbackLineID, moved, journal);
        KzDataSet serials;
        m_ctx.stock.ReviewProduct_Serial(ret.lines, serials, &stockRows, true, ret.Storage_ID);

        ret.row.Edit();
        ret.row.FieldByName(kStockbackReview).setAsBoolean(false);
        ret.row.FieldByName(QStringLiteral("Stockback_ReviewUserName")).Clear();
        ret.row.FieldByName(QStringLiteral("Stockback_ReviewDate")).Clear();
        ret.row.Post();
        // The correction, then only this number's lines on the supplier's
        // account in the return's currency go.
        ret.postings.postUnReview(m_ctx.accounts);
        // The goods come back at the line price (the lines carry no cost),
        // averaged while the stored stock does not hold them yet.
        m_ctx.stock.SaveChangeStorage(ret.Storage_ID, journal, true);
        saveReturn(ret, stockRows, serials);
    });
}
