#include "client/products/Product_RedressalReview.h"
#include "client/core/KzFieldValues.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"

namespace {

const QString kRedressalID = QStringLiteral("Product_Redressal_ID");
const QString kRedressalLineID = QStringLiteral("Product_Redressal_Detail_ID");
const QString kRedressalProductID = QStringLiteral("Product_ID");
const QString kNumID = QStringLiteral("Product_Num_ID");
const QString kAmount = QStringLiteral("Product_Num_Amount");
const QString kRedressalReview = QStringLiteral("Product_Redressal_Review");
const QString kRedressalLogName = QStringLiteral("Product_Redressal");

// The lines with their quantities negated: the journal writes a movement
// into a warehouse as a negated movement out of it, so that no cost is
// averaged (a transfer changes no product's cost).
void negatedCopy(const KzDataSet &lines, KzDataSet &negated)
{
    negated.setData(lines.data());
    for (negated.First(); !negated.Eof(); negated.Next()) {
        KzField &num = negated.FieldByName(QStringLiteral("Product_Num"));
        negated.Edit();
        num.setAsCurrency(KzMoney() - num.AsCurrency());
        negated.Post();
    }
}

} // namespace

struct KzProduct_RedressalReview::Transfer
{
    KzDataSet row;
    KzDataSet lines;
    QString ID;
    QString From;
    QString To;
    QString FromID;
    QString ToID;
};

KzProduct_RedressalReview::KzProduct_RedressalReview(KzProduct_RedressalReviewContext context)
    : m_ctx(std::move(context))
{
}

const KzReviewedDocument &KzProduct_RedressalReview::Kind()
{
    static const KzReviewedDocument kind{.Table = QStringLiteral("Product_Redressal"),
                                         .KeyField = kRedressalID,
                                         .ReviewField = kRedressalReview,
                                         .StateQuery = QStringLiteral("Product_RedressalManagerDM_GetMainByID"),
                                         .NotExistedKey = QStringLiteral("Product_RedressalManagerForm_IsNotExisted"),
                                         .ReviewedKey = QStringLiteral("Product_RedressalManagerForm_IsReviewed"),
                                         .NotReviewedKey =
                                             QStringLiteral("Product_RedressalManagerForm_IsNOTReviewed")};
    return kind;
}

void KzProduct_RedressalReview::read(Transfer &transfer, const QString &id, bool lock)
{
    if (lock)
        kzLockDocumentRow(m_ctx.data, Kind(), id);
    QVariantList custom = m_ctx.dataScope;
    custom << QString();
    transfer.row.setData(m_ctx.data.GetData(QStringLiteral("Product_RedressalManagerDM_GetMain"), {kRedressalID}, {id},
                                            QStringLiteral("&UserID,&Right_Module_ID,&kw"), custom));
    // Gone, or no longer the user's to see.
    if (transfer.row.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("Product_RedressalManagerForm_IsNotExisted")));
    transfer.ID = id;
    transfer.From = kzFieldAsString(transfer.row, QStringLiteral("Product_Redressal_From"));
    transfer.To = kzFieldAsString(transfer.row, QStringLiteral("Product_Redressal_To"));
    transfer.lines.setData(m_ctx.data.GetData(QStringLiteral("Product_RedressalManagerDM_GetDetail"), {kRedressalID},
                                              {id}, QString(), {}));
    // The warehouses are kept by name: a renamed or removed one would give
    // an empty key and move stock into rows of no warehouse.
    for (auto [name, key] : {std::pair{&transfer.From, &transfer.FromID}, std::pair{&transfer.To, &transfer.ToID}}) {
        *key = m_ctx.stock.GetStorageIDByName(*name);
        if (key->isEmpty())
            throw KzError(kzUiText(QStringLiteral("SetProduct_Redressal_StorageNotExisted"))
                              .replace(QStringLiteral("%s"), *name));
    }
}

void KzProduct_RedressalReview::readStock(const Transfer &transfer, const QString &storageID, KzDataSet &stockRows)
{
    stockRows.setData(m_ctx.data.GetData(QStringLiteral("Product_RedressalManagerDM_GetProductByOrder_ID"),
                                         {kRedressalID}, {transfer.ID}, QStringLiteral("&Product_Storage_ID"),
                                         {kzQuotedLiteral(storageID)}));
}

void KzProduct_RedressalReview::lockProducts(const Transfer &transfer)
{
    const QStringList products = kzDistinctProducts(transfer.lines);
    if (!products.isEmpty())
        m_ctx.stock.LockProducts(products);
}

KzStockMove KzProduct_RedressalReview::move(int sign, bool apply)
{
    KzStockMove move;
    move.Sign = sign;
    move.LineKey = kRedressalLineID;
    move.Apply = apply;
    return move;
}

void KzProduct_RedressalReview::save(Transfer &transfer, KzDataSet &source, KzDataSet &destination,
                                     KzDataSet &sourceSerials, KzDataSet &destinationSerials)
{
    // The lines carry only the marks of the lines the source passed over.
    m_ctx.data.UpdateData(
        QStringLiteral("Product_Num,Product_Num,Product_Serial,Product_Serial,Product_Redressal,"
                       "Product_Redressal_Detail"),
        QStringLiteral("Product_Num_ID,Product_Num_ID,Product_Serial_ID,Product_Serial_ID,Product_Redressal_ID,"
                       "Product_Redressal_Detail_ID"),
        {&source, &destination, &sourceSerials, &destinationSerials, &transfer.row, &transfer.lines},
        kRedressalLogName);
}

void KzProduct_RedressalReview::journal(const Transfer &transfer, const QStringList &sourceMoved,
                                        const QStringList &destinationMoved, bool review)
{
    // Only what each warehouse's rows took.
    KzDataSet source;
    kzMovedLines(transfer.lines, kRedressalLineID, sourceMoved, source);
    KzDataSet destination;
    kzMovedLines(transfer.lines, kRedressalLineID, destinationMoved, destination);
    // Goods coming into a warehouse are written as a negated movement out of
    // it, so that no cost is averaged.
    KzDataSet incoming;
    negatedCopy(review ? destination : source, incoming);
    m_ctx.stock.SaveChangeStorage(transfer.FromID, review ? source : incoming, false);
    m_ctx.stock.SaveChangeStorage(transfer.ToID, review ? incoming : destination, false);
}

QList<KzShortLine> KzProduct_RedressalReview::firstRead(const QString &id)
{
    // Outside any unit: the refusals and the questions, in the order the
    // unit checks them again.
    Transfer transfer;
    read(transfer, id, false);
    kzCheckReviewState(m_ctx.data, Kind(), id, true);
    m_ctx.stock.CheckProduct_SerialA(transfer.lines, transfer.FromID);
    KzDataSet stockRows;
    readStock(transfer, transfer.FromID, stockRows);
    return kzMoveStock(transfer.lines, stockRows, move(-1, false));
}

KzReviewOutcome KzProduct_RedressalReview::Review(const QString &Product_Redressal_ID)
{
    kzRefuseInsideUnit(m_ctx.data);
    KzStockQuestion question(m_ctx.askStockShortage);
    return question.run([&] { return firstRead(Product_Redressal_ID); },
                        [&](const KzStockQuestion &asked) { runReviewUnit(Product_Redressal_ID, asked); });
}

void KzProduct_RedressalReview::runReviewUnit(const QString &id, const KzStockQuestion &question)
{
    m_ctx.data.RunInWork([&] {
        Transfer transfer;
        read(transfer, id, true);
        lockProducts(transfer);
        kzCheckReviewState(m_ctx.data, Kind(), id, true);
        m_ctx.stock.CheckProduct_SerialA(transfer.lines, transfer.FromID);

        KzDataSet source;
        readStock(transfer, transfer.FromID, source);
        question.refuseUnasked(kzMoveStock(transfer.lines, source, move(-1, false)));
        // The lines the source has no row for are marked, so that the
        // unreview puts nothing back there for them.
        KzStockMove out = move(-1, true);
        out.Marks = KzStockMove::Skips::Mark;
        QStringList leftSource;
        kzMoveStock(transfer.lines, source, out, &leftSource);
        KzDataSet sourceSerials;
        m_ctx.stock.ReviewProduct_Serial(transfer.lines, sourceSerials, nullptr, false, transfer.FromID);

        // Every stock-kept product gets its row in the destination first, so
        // that the quantities and the serial rows made there have one to go
        // to.
        for (transfer.lines.First(); !transfer.lines.Eof(); transfer.lines.Next()) {
            if (transfer.lines.FieldByName(QStringLiteral("Product_IsStorage")).AsBoolean())
                m_ctx.stock.GetProduct_Num_ID(kzFieldAsString(transfer.lines, kRedressalProductID), transfer.ToID);
        }
        KzDataSet destination;
        readStock(transfer, transfer.ToID, destination);
        QStringList cameIn;
        kzMoveStock(transfer.lines, destination, move(+1, true), &cameIn);
        KzDataSet destinationSerials;
        m_ctx.stock.ReviewProduct_Serial(transfer.lines, destinationSerials, &destination, true, transfer.ToID);

        transfer.row.Edit();
        transfer.row.FieldByName(kRedressalReview).setAsBoolean(true);
        transfer.row.FieldByName(QStringLiteral("Product_Redressal_ReviewUser")).setAsString(m_ctx.client.UserName());
        transfer.row.FieldByName(QStringLiteral("Product_Redressal_ReviewDate"))
            .setAsDateTime(QDateTime(m_ctx.client.GetDate(), QTime()));
        transfer.row.Post();

        save(transfer, source, destination, sourceSerials, destinationSerials);
        journal(transfer, leftSource, cameIn, true);
    });
}

void KzProduct_RedressalReview::UnReview(const QString &Product_Redressal_ID)
{
    kzRefuseInsideUnit(m_ctx.data);
    // The refusals before the unit, as the user would hear them anyway.
    {
        Transfer transfer;
        read(transfer, Product_Redressal_ID, false);
        kzCheckReviewState(m_ctx.data, Kind(), Product_Redressal_ID, false);
    }
    runUnReviewUnit(Product_Redressal_ID);
}

void KzProduct_RedressalReview::runUnReviewUnit(const QString &id)
{
    m_ctx.data.RunInWork([&] {
        Transfer transfer;
        read(transfer, id, true);
        lockProducts(transfer);
        kzCheckReviewState(m_ctx.data, Kind(), id, false);
        m_ctx.stock.CheckProduct_SerialA(transfer.lines, transfer.FromID);

        KzDataSet source;
        readStock(transfer, transfer.FromID, source);
        // What the review took out of the source goes back, and only that.
        KzStockMove back = move(+1, true);
        back.Marks = KzStockMove::Skips::Follow;
        QStringList cameBack;
        kzMoveStock(transfer.lines, source, back, &cameBack);
        KzDataSet sourceSerials;
        m_ctx.stock.ReviewProduct_Serial(transfer.lines, sourceSerials, nullptr, true, transfer.FromID);

        // Taken back out of the destination even where that leaves it
        // below zero; no row is made.
        KzDataSet destination;
        readStock(transfer, transfer.ToID, destination);
        QStringList leftDestination;
        kzMoveStock(transfer.lines, destination, move(-1, true), &leftDestination);
        KzDataSet destinationSerials;
        m_ctx.stock.ReviewProduct_Serial(transfer.lines, destinationSerials, nullptr, false, transfer.ToID);

        transfer.row.Edit();
        transfer.row.FieldByName(kRedressalReview).setAsBoolean(false);
        transfer.row.FieldByName(QStringLiteral("Product_Redressal_ReviewUser")).Clear();
        transfer.row.FieldByName(QStringLiteral("Product_Redressal_ReviewDate")).Clear();
        transfer.row.Post();

        save(transfer, source, destination, sourceSerials, destinationSerials);
        journal(transfer, cameBack, leftDestination, false);
    });
}
