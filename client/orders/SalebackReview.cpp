#include "client/orders/SalebackReview.h"

const KzReviewKind &KzSalebackReview::Kind()
{
    using Step = KzReviewStep;
    using Rows = KzReviewRows;
    static const KzReviewKind kind{
        .Document = {.Table = QStringLiteral("Saleback_Order"),
                     .KeyField = QStringLiteral("Saleback_Order_ID"),
                     .ReviewField = QStringLiteral("Saleback_Order_Review"),
                     .StateQuery = QStringLiteral("SalebackManager_GetSaleback_OrderByID"),
                     .NotExistedKey = QStringLiteral("SalebackManagerForm_OrderIsNotExisted"),
                     .ReviewedKey = QStringLiteral("SalebackManagerForm_OrderIsReviewed"),
                     .NotReviewedKey = QStringLiteral("SalebackManagerForm_OrderIsNotReviewed")},
        .ListQuery = QStringLiteral("SalebackManager_Saleback_Order"),
        .ChannelListQuery = QStringLiteral("SalebackManager_Saleback_OrderByChannel"),
        .ListParams = QStringLiteral("&User_ID,&Right_Module_ID,&keyword"),
        .LinesQuery = QStringLiteral("SalebackManager_Saleback_Order_Detail"),
        .LinesTable = QStringLiteral("Saleback_Order_Detail"),
        .LineKeyField = QStringLiteral("Saleback_Order_Detail_ID"),
        .StockQuery = QStringLiteral("SalebackManager_GetProductByOrder_ID"),
        .StorageField = QStringLiteral("Product_Storage_ID"),
        .ReviewUserField = QStringLiteral("Saleback_Order_ReviewUserName"),
        .ReviewDateField = QStringLiteral("Saleback_Order_ReviewDate"),
        .LogName = QStringLiteral("Saleback_Order"),
        .PartyField = QStringLiteral("Cust_ID"),
        .SerialNOField = QStringLiteral("Saleback_Order_SerialNO"),
        .MoneyField = QStringLiteral("Saleback_Order_Money"),
        .PayMoneyField = QStringLiteral("Saleback_Order_PayMoney"),
        .PartyKind = pgtCustomer,
        // The business owes the return's amount back: a receipt line on the
        // party's account; the refund is paid out.
        .AmountSide = KzDocumentPostings::Side::In,
        .SerialsBeforeState = true,
        // Only rows that exist take the goods back; the unreview takes them
        // out again, also below zero.
        .ReviewSign = +1,
        // The lines carry no cost: the goods come back at the product's
        // current cost, so the average stays (at the sale price it would
        // rise by the margin).
        .InPrice = KzStockServices::InPrice::CurrentCost,
        .ReviewSteps = {Step::MoveStock, Step::Serials, Step::Flag, Step::Post, Step::Journal, Step::Save},
        .UnReviewSteps = {Step::MoveStock, Step::Serials, Step::Post, Step::Flag, Step::Save, Step::DropArrears,
                          Step::Journal},
        // The lines carry only the marks of the lines passed over.
        .Saves = {Rows::Stock, Rows::Head, Rows::Lines, Rows::Serials},
    };
    return kind;
}

KzSalebackReview::KzSalebackReview(KzSalebackReviewContext context) : KzDocumentReviewBase(std::move(context), Kind())
{
}

void KzSalebackReview::Review(const QString &Saleback_Order_ID, TSale_OrderType type)
{
    Run(Saleback_Order_ID, true, type);
}

void KzSalebackReview::UnReview(const QString &Saleback_Order_ID, TSale_OrderType type)
{
    Run(Saleback_Order_ID, false, type);
}
