#include "client/products/Product_RedressalReview.h"

#include "client/core/KzFieldValues.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"

namespace {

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

const KzReviewKind &KzProduct_RedressalReview::Kind()
{
    using Step = KzReviewStep;
    using Rows = KzReviewRows;
    static const KzReviewKind kind{
        .Document = {.Table = QStringLiteral("Product_Redressal"),
                     .KeyField = QStringLiteral("Product_Redressal_ID"),
                     .ReviewField = QStringLiteral("Product_Redressal_Review"),
                     .StateQuery = QStringLiteral("Product_RedressalManagerDM_GetMainByID"),
                     .NotExistedKey = QStringLiteral("Product_RedressalManagerForm_IsNotExisted"),
                     .ReviewedKey = QStringLiteral("Product_RedressalManagerForm_IsReviewed"),
                     .NotReviewedKey = QStringLiteral("Product_RedressalManagerForm_IsNOTReviewed")},
        .ListQuery = QStringLiteral("Product_RedressalManagerDM_GetMain"),
        .ListParams = QStringLiteral("&UserID,&Right_Module_ID,&kw"),
        .LinesQuery = QStringLiteral("Product_RedressalManagerDM_GetDetail"),
        .LinesTable = QStringLiteral("Product_Redressal_Detail"),
        .LineKeyField = QStringLiteral("Product_Redressal_Detail_ID"),
        .StockQuery = QStringLiteral("Product_RedressalManagerDM_GetProductByOrder_ID"),
        .ReviewUserField = QStringLiteral("Product_Redressal_ReviewUser"),
        .ReviewDateField = QStringLiteral("Product_Redressal_ReviewDate"),
        .LogName = QStringLiteral("Product_Redressal"),
        // The serials must be in the source, on the unreview too.
        .SerialsOnUnReview = true,
        .UnReviewFirst = KzUnReviewFirst::ReadAndState,
        // Out of the source (its lines without a row there marked, so that
        // the unreview puts nothing back for them), into the destination.
        .ReviewSign = -1,
        .AsksStock = true,
        .ReviewSteps = {Step::MoveStock, Step::Serials, Step::OtherWarehouse, Step::Flag, Step::Save, Step::Journal},
        .UnReviewSteps = {Step::MoveStock, Step::Serials, Step::OtherWarehouse, Step::Flag, Step::Save, Step::Journal},
        // The lines carry only the marks of the lines the source passed over.
        .Saves = {Rows::Stock, Rows::OtherStock, Rows::Serials, Rows::OtherSerials, Rows::Head, Rows::Lines},
    };
    return kind;
}

KzProduct_RedressalReview::KzProduct_RedressalReview(KzProduct_RedressalReviewContext context)
    : KzDocumentReviewBase(
        {context.data, context.client, context.stock, nullptr, context.dataScope, std::move(context.askStockShortage)},
        Kind())
{
}

KzReviewOutcome KzProduct_RedressalReview::Review(const QString &Product_Redressal_ID)
{
    return Run(Product_Redressal_ID, true);
}

void KzProduct_RedressalReview::UnReview(const QString &Product_Redressal_ID)
{
    Run(Product_Redressal_ID, false);
}

void KzProduct_RedressalReview::afterRead(KzReviewedRows &transfer)
{
    // The warehouses are kept by name: a renamed or removed one would give
    // an empty key and move stock into rows of no warehouse.
    for (auto [field, key] : {std::pair{"Product_Redressal_From", &transfer.Storage},
                              std::pair{"Product_Redressal_To", &transfer.OtherStorage}}) {
        const QString name = kzFieldAsString(transfer.Head, QString::fromLatin1(field));
        *key = m_session.stock.GetStorageIDByName(name);
        if (key->isEmpty())
            throw KzError(
                kzUiText(QStringLiteral("SetProduct_Redressal_StorageNotExisted")).replace(QStringLiteral("%s"), name));
    }
}

void KzProduct_RedressalReview::otherWarehouse(KzReviewedRows &transfer, bool review)
{
    if (review) {
        // Every stock-kept product gets its row in the destination first, so
        // that the quantities and the serial rows made there have one to go
        // to.
        for (transfer.Lines.First(); !transfer.Lines.Eof(); transfer.Lines.Next()) {
            if (transfer.Lines.FieldByName(QStringLiteral("Product_IsStorage")).AsBoolean())
                m_session.stock.GetProduct_Num_ID(kzFieldAsString(transfer.Lines, QStringLiteral("Product_ID")),
                                                  transfer.OtherStorage);
        }
    }
    // On the unreview taken back out of the destination even where that
    // leaves it below zero; no row is made.
    readStock(transfer, transfer.OtherStorage, transfer.OtherStock);
    kzMoveStock(transfer.Lines, transfer.OtherStock, stockMove(review ? +1 : -1, QString(), true),
                &transfer.OtherMoved);
    m_session.stock.ReviewProduct_Serial(transfer.Lines, transfer.OtherSerials, review ? &transfer.OtherStock : nullptr,
                                         review, transfer.OtherStorage);
}

void KzProduct_RedressalReview::journal(KzReviewedRows &transfer, bool review)
{
    // Only what each warehouse's rows took.
    const QString &lineKey = Kind().LineKeyField;
    KzDataSet source;
    kzMovedLines(transfer.Lines, lineKey, transfer.Moved, source);
    KzDataSet destination;
    kzMovedLines(transfer.Lines, lineKey, transfer.OtherMoved, destination);
    // Goods coming into a warehouse are written as a negated movement out of
    // it, so that no cost is averaged.
    KzDataSet incoming;
    negatedCopy(review ? destination : source, incoming);
    m_session.stock.SaveChangeStorage(transfer.Storage, review ? source : incoming, false);
    m_session.stock.SaveChangeStorage(transfer.OtherStorage, review ? incoming : destination, false);
}
