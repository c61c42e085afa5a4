#include "client/products/StockbackReview.h"

const KzReviewKind &KzStockbackReview::Kind()
{
    using Step = KzReviewStep;
    using Rows = KzReviewRows;
    static const KzReviewKind kind{
        .Document = {.Table = QStringLiteral("Stockback"),
                     .KeyField = QStringLiteral("Stockback_ID"),
                     .ReviewField = QStringLiteral("Stockback_Review"),
                     .StateQuery = QStringLiteral("StockbackManager_GetStockbackByOrder_ID"),
                     .NotExistedKey = QStringLiteral("StockbackManagerForm_OrderIsNotExisted"),
                     .ReviewedKey = QStringLiteral("StockbackManagerForm_OrderIsReviewed"),
                     .NotReviewedKey = QStringLiteral("StockbackManagerForm_OrderIsNotReviewed")},
        .ListQuery = QStringLiteral("StockbackManager_Stockback_Order"),
        .ListParams = QStringLiteral("&User_ID,&Right_Module_ID,&keyword"),
        .LinesQuery = QStringLiteral("StockbackManager_Stockback_Order_Detail"),
        .LinesTable = QStringLiteral("Stockback_Detail"),
        .LineKeyField = QStringLiteral("Stockback_Detail_ID"),
        .StockQuery = QStringLiteral("StockbackManager_GetProductByOrder_ID"),
        .StorageField = QStringLiteral("Product_Storage_ID"),
        .ReviewUserField = QStringLiteral("Stockback_ReviewUserName"),
        .ReviewDateField = QStringLiteral("Stockback_ReviewDate"),
        .LogName = QStringLiteral("Stockback"),
        // Purchases write no party row.
        .PartyField = QStringLiteral("Provide_ID"),
        .SerialNOField = QStringLiteral("Stockback_SerialNO"),
        .MoneyField = QStringLiteral("Stockback_Money"),
        .PayMoneyField = QStringLiteral("Stockback_PayMoney"),
        .PartyKind = pgtProvide,
        // A return's amount is paid out to the supplier, its refund received.
        .AmountSide = KzDocumentPostings::Side::Out,
        .SerialsBeforeState = true,
        // Only rows that exist lose the goods; they may go below zero.
        .ReviewSign = -1,
        .SerialsByStockRows = true,
        // Goods going out never average; on the unreview they come back at
        // the line price (the lines carry no cost), averaged while the
        // stored stock does not hold them yet.
        .ReviewSteps = {Step::MoveStock, Step::Serials, Step::Post, Step::Flag, Step::Save, Step::Journal},
        .UnReviewSteps = {Step::MoveStock, Step::Serials, Step::Flag, Step::Post, Step::Journal, Step::Save},
        // The lines carry only the marks of the lines passed over.
        .Saves = {Rows::Stock, Rows::Head, Rows::Lines, Rows::Serials},
    };
    return kind;
}

KzStockbackReview::KzStockbackReview(KzStockbackReviewContext context)
    : KzDocumentReviewBase(std::move(context), Kind())
{
}

void KzStockbackReview::Review(const QString &Stockback_ID)
{
    Run(Stockback_ID, true);
}

void KzStockbackReview::UnReview(const QString &Stockback_ID)
{
    Run(Stockback_ID, false);
}
