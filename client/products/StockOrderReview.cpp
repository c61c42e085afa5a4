#include "client/products/StockOrderReview.h"

const KzReviewKind &KzStockOrderReview::Kind()
{
    using Step = KzReviewStep;
    using Rows = KzReviewRows;
    static const KzReviewKind kind{
        .Document = {.Table = QStringLiteral("Stock"),
                     .KeyField = QStringLiteral("Stock_ID"),
                     .ReviewField = QStringLiteral("Stock_Review"),
                     .StateQuery = QStringLiteral("StockManagerDMForm_GetStockByID"),
                     .NotExistedKey = QStringLiteral("StockManagerForm_OrderIsNotExisted"),
                     .ReviewedKey = QStringLiteral("StockManagerForm_OrderIsReviewed"),
                     .NotReviewedKey = QStringLiteral("StockManagerForm_OrderIsNotReviewed")},
        .ListQuery = QStringLiteral("StockManager_Stock_Order"),
        .ListParams = QStringLiteral("&User_ID,&Right_Module_ID,&str"),
        .LinesQuery = QStringLiteral("StockManager_Stock_Order_Detail"),
        .LinesTable = QStringLiteral("Stock_Detail"),
        .LineKeyField = QStringLiteral("Stock_Detail_ID"),
        .StockQuery = QStringLiteral("StockManagerForm_GetProductByOrder_ID"),
        .StorageField = QStringLiteral("Product_Storage_ID"),
        .ReviewUserField = QStringLiteral("Stock_ReviewUserName"),
        .ReviewDateField = QStringLiteral("Stock_ReviewDate"),
        .LogName = QStringLiteral("stock"),
        // Purchases write no party row.
        .PartyField = QStringLiteral("Provide_ID"),
        .SerialNOField = QStringLiteral("Stock_SerialNO"),
        .MoneyField = QStringLiteral("Stock_Money"),
        .PayMoneyField = QStringLiteral("Stock_PayMoney"),
        .PartyKind = pgtProvide,
        // What the order owes the supplier is a receipt line on its account.
        .AmountSide = KzDocumentPostings::Side::In,
        .SerialCheck = KzSerialCheck::Counts,
        // Goods come in, into rows made where missing; the unreview takes
        // them out unchecked (stock sold meanwhile leaves it below zero).
        .ReviewSign = +1,
        .AppendsMissing = true,
        .MarksPassedOver = false,
        .SerialsByStockRows = true,
        // The average weighs the stock stored before this order at the old
        // cost against the goods received: the review's journal runs before
        // the amounts are saved, earlier lines of the same product counted.
        // The unreview's goods leave at the line price; the cost stays.
        .ReviewSteps = {Step::MoveStock, Step::Serials, Step::Post, Step::Flag, Step::Journal, Step::Save},
        .UnReviewSteps = {Step::MoveStock, Step::Serials, Step::Post, Step::Flag, Step::Save, Step::DropArrears,
                          Step::Journal},
        .Saves = {Rows::Head, Rows::Stock, Rows::Serials},
    };
    return kind;
}

KzStockOrderReview::KzStockOrderReview(KzStockOrderReviewContext context)
    : KzDocumentReviewBase(std::move(context), Kind())
{
}

void KzStockOrderReview::Review(const QString &Stock_ID)
{
    Run(Stock_ID, true);
}

void KzStockOrderReview::UnReview(const QString &Stock_ID)
{
    Run(Stock_ID, false);
}
