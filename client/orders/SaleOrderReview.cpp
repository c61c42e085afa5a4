/*
 * Reviews and unreviews one sale order on top of the shared review base. Kind() describes the
 * order as constant data: its tables, fields, queries and the order of steps in both directions.
 * The overrides add what is particular to a sale order: whether points apply, the customer lock,
 * the frozen line costs, the points and the rating. They work on the rows the base passes them and
 * leave their findings in m_result, which run() clears before and returns after the base's Run.
 */
#include "client/orders/SaleOrderReview.h"

#include "client/core/KzFieldValues.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzField.h"

namespace {

const QString kCustomerID = QStringLiteral("Cust_ID");
const QString kIntegral = QStringLiteral("Cust_Integral");

// The order's points rate: set and not 0 where points apply.
KzMoney rateOf(const KzReviewedRows &order)
{
    // Used as a divisor in writeParty, so it must not be 0 there; afterRead sets WritesParty only
    // for a rate that is neither null, empty nor 0.
    return kzFieldAsMoney(order.Head, QStringLiteral("Sale_Order_Integral"));
}

} // namespace

const KzReviewKind &KzSaleOrderReview::Kind()
{
    using Step = KzReviewStep;
    using Rows = KzReviewRows;
    // Designated initialisers have to follow the order in which KzReviewKind declares its fields,
    // so a new entry cannot go just anywhere. In both step lists MoveStock comes first, and
    // PartyRating comes after Save.
    static const KzReviewKind kind{
        .Document = {.Table = QStringLiteral("Sale_Order"),
                     .KeyField = QStringLiteral("Sale_Order_ID"),
                     .ReviewField = QStringLiteral("Sale_Order_Review"),
                     .StateQuery = QStringLiteral("SalesManager_GetSale_OrderByID"),
                     .NotExistedKey = QStringLiteral("SalesManagerForm_OrderIsNotExisted"),
                     .ReviewedKey = QStringLiteral("SalesManagerForm_OrderIsReviewed"),
                     .NotReviewedKey = QStringLiteral("SalesManagerForm_OrderIsNotReviewed")},
        .ListQuery = QStringLiteral("SalesManager_Sale_Order"),
        .ChannelListQuery = QStringLiteral("SalesManager_Sale_OrderByChannel"),
        .ListParams = QStringLiteral("&User_ID,&Right_Module_ID,&str"),
        .LinesQuery = QStringLiteral("SalesManager_Sale_Order_Detail"),
        .LinesTable = QStringLiteral("Sale_Order_Detail"),
        .LineKeyField = QStringLiteral("Sale_Order_Detail_ID"),
        .StockQuery = QStringLiteral("SalesManager_GetProductByOrder_ID"),
        .StorageField = QStringLiteral("Product_Storage_ID"),
        .ReviewUserField = QStringLiteral("Sale_Order_ReviewUserName"),
        .ReviewDateField = QStringLiteral("Sale_Order_ReviewDate"),
        .LogName = QStringLiteral("Sale_Order"),
        .PartyField = kCustomerID,
        .SerialNOField = QStringLiteral("Sale_Order_SerialNO"),
        .MoneyField = QStringLiteral("Sale_Order_Money"),
        .PayMoneyField = QStringLiteral("sale_Order_PayMoney"),
        .PartyKind = pgtCustomer,
        // The order's amount is owed by the party: a payment line.
        .AmountSide = KzDocumentPostings::Side::Out,
        .UnReviewFirst = KzUnReviewFirst::State,
        .ReviewSign = -1,
        .AsksStock = true,
        // The review's journal goes last; the unreview's runs before the
        // save, so that the goods coming back are averaged at the frozen
        // line cost against the stock stored without them.
        .ReviewSteps = {Step::MoveStock, Step::Serials, Step::Flag, Step::Party, Step::Post, Step::Save,
                        Step::PartyRating, Step::Journal},
        .UnReviewSteps = {Step::MoveStock, Step::Serials, Step::Party, Step::Flag, Step::Post, Step::Journal,
                          Step::Save, Step::PartyRating},
        // The lines keep their frozen costs and the marks of lines passed over.
        .Saves = {Rows::Head, Rows::Lines, Rows::Stock, Rows::Party, Rows::Serials},
    };
    return kind;
}

// Kind() is static, so it can be called here although the base is not constructed yet.
KzSaleOrderReview::KzSaleOrderReview(KzSaleOrderReviewContext context)
    : KzDocumentReviewBase(std::move(context), Kind())
{
}

KzSaleOrderReview::Result KzSaleOrderReview::Review(const QString &Sale_Order_ID, TSale_OrderType type)
{
    return run(Sale_Order_ID, true, type);
}

KzSaleOrderReview::Result KzSaleOrderReview::UnReview(const QString &Sale_Order_ID, TSale_OrderType type)
{
    return run(Sale_Order_ID, false, type);
}

KzSaleOrderReview::Result KzSaleOrderReview::run(const QString &id, bool review, TSale_OrderType type)
{
    // One object can run several reviews; without the reset, the customer and points of an earlier
    // run would show up in a run that stops before the overrides fill them.
    m_result = Result();
    const KzReviewOutcome outcome = Run(id, review, type);
    // Set after Run, as the overrides have filled the other fields of m_result by then.
    m_result.Outcome = outcome;
    return m_result;
}

void KzSaleOrderReview::afterRead(KzReviewedRows &order)
{
    // Channel orders never earn points: their Cust_ID is a channel's.
    const KzField &rate = order.Head.FieldByName(QStringLiteral("Sale_Order_Integral"));
    // Null and empty are ruled out before the rate is read as money. A customer's order with rate
    // 10 earns points while UseIntegral is on; the same order with rate 0 does not, which also
    // keeps writeParty from dividing by 0.
    order.WritesParty = order.Source == SOTCustomer && m_session.client.UseIntegral() && !rate.IsNull()
        && !rate.AsString().isEmpty() && rate.AsCurrency() != KzMoney();
}

void KzSaleOrderReview::lockParty(KzReviewedRows &order)
{
    // Run for its lock alone, so the rows it returns are dropped. Without the lock, two reviews
    // for one customer could both read 100 points and the later write would lose the earlier
    // one's. The id is put into the query text in place of &Cust_ID, hence the quoting.
    m_session.data.GetData(QStringLiteral("SalesManagerDM_LockCustomer"), {}, {}, QStringLiteral("&Cust_ID"),
                           {kzQuotedLiteral(order.Postings.Party)});
}

// Freezes the product's average cost on the moved lines at a review. An unreview leaves the lines
// alone, so they keep the cost they went out at.
void KzSaleOrderReview::afterStockMove(KzReviewedRows &order, bool review)
{
    if (!review)
        return;
    // The cost goes out with the goods at the product's average.
    for (order.Lines.First(); !order.Lines.Eof(); order.Lines.Next()) {
        if (!order.Moved.contains(kzFieldAsString(order.Lines, kind().LineKeyField)))
            continue; // passed over: no cost
        // Locate also moves Stock to the product's row, which the cost below is read from. A line
        // whose product has no row there keeps its cost fields as they were.
        if (!order.Stock.Locate(QStringLiteral("Product_ID"),
                                kzFieldAsString(order.Lines, QStringLiteral("Product_ID"))))
            continue;
        const KzMoney cost = kzFieldAsMoney(order.Stock, QStringLiteral("Product_Cost"));
        const KzMoney num = kzFieldAsMoney(order.Lines, QStringLiteral("Product_Num"));
        order.Lines.Edit();
        order.Lines.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(cost);
        // Only the total is rounded, the unit cost is stored as read: 12.50 times 4 gives 50.00.
        order.Lines.FieldByName(QStringLiteral("Product_CostTotal")).setAsCurrency((cost * num).rounded());
        order.Lines.Post();
    }
}

void KzSaleOrderReview::writeParty(KzReviewedRows &order, bool review)
{
    KzDataSet &customer = order.Party;
    // Read afresh, so that the points are reckoned from the stored balance. If the customer is
    // gone, nothing is written and Cust_Integral stays an invalid QVariant.
    customer.setData(m_session.data.GetData(QStringLiteral("SalesManagerDMForm_GetCustomerByID"), {kCustomerID},
                                            {order.Postings.Party}, QString(), {}));
    if (customer.IsEmpty())
        return;
    // The rate is the money needed for one point: an order of 500 at rate 10 earns 50 points.
    const KzMoney earned = order.Postings.Money / rateOf(order);
    const KzMoney stored = kzFieldAsMoney(customer, kIntegral);
    KzMoney points = review ? stored + earned : stored - earned;
    // An unreview can take back more than is left, as when points were used meanwhile: 30 stored
    // less 50 earned would be -20 and becomes 0.
    if (points < KzMoney())
        points = KzMoney();
    customer.Edit();
    customer.FieldByName(kIntegral).setAsCurrency(points);
    customer.Post();
    // The new balance, not the points gained or lost.
    m_result.Cust_Integral = QVariant::fromValue(points);
}

void KzSaleOrderReview::rateParty(KzReviewedRows &order)
{
    m_session.stock.UpdateCust_Rate(order.Postings.Party);
}

void KzSaleOrderReview::finished(const KzReviewedRows &order)
{
    // For a channel order this is the channel's id, since the order keeps either party in Cust_ID.
    m_result.Cust_ID = order.Postings.Party;
    m_result.PointsApplied = order.WritesParty;
}
