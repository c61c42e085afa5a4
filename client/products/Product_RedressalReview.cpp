#include "client/products/Product_RedressalReview.h"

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

const QString kID = QStringLiteral("Product_Redressal_ID");
const QString kLineID = QStringLiteral("Product_Redressal_Detail_ID");
const QString kProductID = QStringLiteral("Product_ID");
const QString kNumID = QStringLiteral("Product_Num_ID");
const QString kAmount = QStringLiteral("Product_Num_Amount");
const QString kReview = QStringLiteral("Product_Redressal_Review");
const QString kLogName = QStringLiteral("Product_Redressal");

// The unit saw a line short that the user was not asked about: the unit
// rolls back and the question is asked outside it.
struct KzNewShortage
{
};

QString text(const KzDataSet &set, const QString &field)
{
    return set.FieldByName(field).AsString();
}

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

void KzProduct_RedressalReview::CheckState(IKzStockData &data, const QString &Product_Redressal_ID, bool refuseReviewed)
{
    if (data.InWork()) {
        data.GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                     QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                     {QStringLiteral("Product_Redressal"), kID, kzQuotedLiteral(Product_Redressal_ID)});
    }
    KzDataSet stored;
    stored.setData(data.GetData(QStringLiteral("Product_RedressalManagerDM_GetMainByID"), {kID}, {Product_Redressal_ID},
                                QString(), {}));
    if (stored.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("Product_RedressalManagerForm_IsNotExisted")));
    const bool reviewed = stored.FieldByName(kReview).AsBoolean();
    if (refuseReviewed && reviewed)
        throw KzError(kzUiText(QStringLiteral("Product_RedressalManagerForm_IsReviewed")));
    if (!refuseReviewed && !reviewed)
        throw KzError(kzUiText(QStringLiteral("Product_RedressalManagerForm_IsNOTReviewed")));
}

QList<KzProduct_RedressalReview::ShortLine> KzProduct_RedressalReview::MoveStock(KzDataSet &lines, KzDataSet &stockRows,
                                                                                 int sign, bool apply)
{
    QList<ShortLine> shortLines;
    // What the earlier lines left, by stock row, when nothing is applied.
    QHash<QString, KzMoney> left;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (!lines.FieldByName(QStringLiteral("Product_IsStorage")).AsBoolean())
            continue;
        if (!stockRows.Locate(kProductID, text(lines, kProductID)))
            continue;
        const QString rowID = text(stockRows, kNumID);
        const KzMoney before = left.contains(rowID) ? left.value(rowID) : stockRows.FieldByName(kAmount).AsCurrency();
        const KzMoney num = lines.FieldByName(QStringLiteral("Product_Num")).AsCurrency();
        const KzMoney after = sign < 0 ? before - num : before + num;
        left.insert(rowID, after);
        if (sign < 0 && after < KzMoney())
            shortLines.append({text(lines, kLineID), text(lines, QStringLiteral("Product_Name"))});
        if (!apply)
            continue;
        stockRows.Edit();
        stockRows.FieldByName(kAmount).setAsCurrency(after);
        stockRows.Post();
    }
    return shortLines;
}

void KzProduct_RedressalReview::read(Transfer &transfer, const QString &id, bool lock)
{
    if (lock) {
        m_ctx.data.GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                           QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                           {QStringLiteral("Product_Redressal"), kID, kzQuotedLiteral(id)});
    }
    QVariantList custom = m_ctx.dataScope;
    custom << QString();
    transfer.row.setData(m_ctx.data.GetData(QStringLiteral("Product_RedressalManagerDM_GetMain"), {kID}, {id},
                                            QStringLiteral("&UserID,&Right_Module_ID,&kw"), custom));
    // Gone, or no longer the user's to see.
    if (transfer.row.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("Product_RedressalManagerForm_IsNotExisted")));
    transfer.ID = id;
    transfer.From = text(transfer.row, QStringLiteral("Product_Redressal_From"));
    transfer.To = text(transfer.row, QStringLiteral("Product_Redressal_To"));
    transfer.lines.setData(
        m_ctx.data.GetData(QStringLiteral("Product_RedressalManagerDM_GetDetail"), {kID}, {id}, QString(), {}));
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
    stockRows.setData(m_ctx.data.GetData(QStringLiteral("Product_RedressalManagerDM_GetProductByOrder_ID"), {kID},
                                         {transfer.ID}, QStringLiteral("&Product_Storage_ID"),
                                         {kzQuotedLiteral(storageID)}));
}

void KzProduct_RedressalReview::lockProducts(const Transfer &transfer)
{
    QStringList products;
    const int field = transfer.lines.fieldIndex(kProductID);
    for (int r = 0; r < transfer.lines.RecordCount(); ++r) {
        const QString id = transfer.lines.valueAt(r, field).toString();
        if (!id.isEmpty() && !products.contains(id, Qt::CaseInsensitive))
            products << id;
    }
    if (!products.isEmpty())
        m_ctx.stock.LockProducts(products);
}

void KzProduct_RedressalReview::refuseInsideUnit() const
{
    // A question inside a unit would hold the locks while the user reads it,
    // and a caller's unit would make the review's all-or-nothing the caller's.
    if (m_ctx.data.InWork())
        throw KzError(kzUiText(QStringLiteral("SalesManagerDM_InsideUnit")));
}

KzReviewOutcome KzProduct_RedressalReview::Review(const QString &Product_Redressal_ID)
{
    refuseInsideUnit();
    QSet<QString> accepted;
    for (int attempt = 0;; ++attempt) {
        // The first read, outside any unit: the refusals and the questions,
        // in the order the unit checks them again.
        Transfer transfer;
        read(transfer, Product_Redressal_ID, false);
        CheckState(m_ctx.data, Product_Redressal_ID, true);
        m_ctx.stock.CheckProduct_SerialA(transfer.lines, transfer.FromID);
        KzDataSet stockRows;
        readStock(transfer, transfer.FromID, stockRows);
        for (const ShortLine &line : MoveStock(transfer.lines, stockRows, -1, false)) {
            if (accepted.contains(line.LineID))
                continue;
            if (!m_ctx.askStockShortage(line.ProductName))
                return KzReviewOutcome::Declined;
            accepted.insert(line.LineID);
        }
        try {
            runReviewUnit(Product_Redressal_ID, accepted);
            return KzReviewOutcome::Done;
        } catch (const KzNewShortage &) {
            if (attempt > 0)
                throw KzError(kzUiText(QStringLiteral("SalesManagerDM_StockChanged")));
        }
    }
}

void KzProduct_RedressalReview::runReviewUnit(const QString &id, const QSet<QString> &accepted)
{
    m_ctx.data.RunInWork([&] {
        Transfer transfer;
        read(transfer, id, true);
        lockProducts(transfer);
        CheckState(m_ctx.data, id, true);
        m_ctx.stock.CheckProduct_SerialA(transfer.lines, transfer.FromID);

        KzDataSet source;
        readStock(transfer, transfer.FromID, source);
        for (const ShortLine &line : MoveStock(transfer.lines, source, -1, false)) {
            if (!accepted.contains(line.LineID))
                throw KzNewShortage{};
        }
        MoveStock(transfer.lines, source, -1, true);
        KzDataSet sourceSerials;
        m_ctx.stock.ReviewProduct_Serial(transfer.lines, sourceSerials, nullptr, false, transfer.FromID);

        // Every stock-kept product gets its row in the destination first, so
        // that the quantities and the serial rows made there have one to go
        // to.
        for (transfer.lines.First(); !transfer.lines.Eof(); transfer.lines.Next()) {
            if (transfer.lines.FieldByName(QStringLiteral("Product_IsStorage")).AsBoolean())
                m_ctx.stock.GetProduct_Num_ID(text(transfer.lines, kProductID), transfer.ToID);
        }
        KzDataSet destination;
        readStock(transfer, transfer.ToID, destination);
        MoveStock(transfer.lines, destination, +1, true);
        KzDataSet destinationSerials;
        m_ctx.stock.ReviewProduct_Serial(transfer.lines, destinationSerials, &destination, true, transfer.ToID);

        transfer.row.Edit();
        transfer.row.FieldByName(kReview).setAsBoolean(true);
        transfer.row.FieldByName(QStringLiteral("Product_Redressal_ReviewUser")).setAsString(m_ctx.client.UserName());
        transfer.row.FieldByName(QStringLiteral("Product_Redressal_ReviewDate"))
            .setAsDateTime(QDateTime(m_ctx.client.GetDate(), QTime()));
        transfer.row.Post();

        m_ctx.data.UpdateData(
            QStringLiteral("Product_Num,Product_Num,Product_Serial,Product_Serial,Product_Redressal"),
            QStringLiteral("Product_Num_ID,Product_Num_ID,Product_Serial_ID,Product_Serial_ID,Product_Redressal_ID"),
            {&source, &destination, &sourceSerials, &destinationSerials, &transfer.row}, kLogName);
        KzDataSet incoming;
        negatedCopy(transfer.lines, incoming);
        m_ctx.stock.SaveChangeStorage(transfer.FromID, transfer.lines, false);
        m_ctx.stock.SaveChangeStorage(transfer.ToID, incoming, false);
    });
}

void KzProduct_RedressalReview::UnReview(const QString &Product_Redressal_ID)
{
    refuseInsideUnit();
    // The refusals before the unit, as the user would hear them anyway.
    {
        Transfer transfer;
        read(transfer, Product_Redressal_ID, false);
        CheckState(m_ctx.data, Product_Redressal_ID, false);
    }
    runUnReviewUnit(Product_Redressal_ID);
}

void KzProduct_RedressalReview::runUnReviewUnit(const QString &id)
{
    m_ctx.data.RunInWork([&] {
        Transfer transfer;
        read(transfer, id, true);
        lockProducts(transfer);
        CheckState(m_ctx.data, id, false);
        m_ctx.stock.CheckProduct_SerialA(transfer.lines, transfer.FromID);

        KzDataSet source;
        readStock(transfer, transfer.FromID, source);
        MoveStock(transfer.lines, source, +1, true);
        KzDataSet sourceSerials;
        m_ctx.stock.ReviewProduct_Serial(transfer.lines, sourceSerials, nullptr, true, transfer.FromID);

        // Taken back out of the destination even where that leaves it
        // below zero; no row is made.
        KzDataSet destination;
        readStock(transfer, transfer.ToID, destination);
        MoveStock(transfer.lines, destination, -1, true);
        KzDataSet destinationSerials;
        m_ctx.stock.ReviewProduct_Serial(transfer.lines, destinationSerials, nullptr, false, transfer.ToID);

        transfer.row.Edit();
        transfer.row.FieldByName(kReview).setAsBoolean(false);
        transfer.row.FieldByName(QStringLiteral("Product_Redressal_ReviewUser")).Clear();
        transfer.row.FieldByName(QStringLiteral("Product_Redressal_ReviewDate")).Clear();
        transfer.row.Post();

        m_ctx.data.UpdateData(
            QStringLiteral("Product_Num,Product_Num,Product_Serial,Product_Serial,Product_Redressal"),
            QStringLiteral("Product_Num_ID,Product_Num_ID,Product_Serial_ID,Product_Serial_ID,Product_Redressal_ID"),
            {&source, &destination, &sourceSerials, &destinationSerials, &transfer.row}, kLogName);
        KzDataSet returning;
        negatedCopy(transfer.lines, returning);
        m_ctx.stock.SaveChangeStorage(transfer.FromID, returning, false);
        m_ctx.stock.SaveChangeStorage(transfer.ToID, transfer.lines, false);
    });
}
