// The review protocol shared by every document kind, run over the orders
// module's kinds (the sale order and the sales return) through their own
// fixtures.
#include "ReviewProtocolDriver.h"
#include "SalebackManagerFixture.h"
#include "SalesManagerFixture.h"
#include "client/orders/OrdersServices.h"

namespace {

// The sale order: 2 of PA at 15 and serial S1 of PB at 40 from W1, amount 70,
// 30 received; customers C1 and C2.
class SaleOrderProtocolDriver : public KzFixtureReviewDriver<SalesManagerFixture>
{
public:
    // The lines add up to the order's amount: 2 x 15 + 1 x 40 = 70, of which 30 is received and 40
    // stays open. Line keys are built from the order's key, so several orders can be stored side
    // by side. Without lines the order keeps its amounts.
    void addDocument(const QString &id, const QString &number, bool otherParty, bool withLines) override
    {
        addOrder({id, number, party(otherParty), "70", "30"});
        if (!withLines)
            return;
        addLine(id, id + QStringLiteral("-L1"), QStringLiteral("PA"), "2", "15");
        addLine(id, id + QStringLiteral("-L2"), QStringLiteral("PB"), "1", "40", QStringLiteral("S1"));
    }
    // Must equal the number of addLine calls in addDocument.
    int linesPerDocument() const override { return 2; }
    QString party(bool otherParty) const override { return otherParty ? QStringLiteral("C2") : QStringLiteral("C1"); }

    // The loaded flag is cleared before module() is asked, so that a list fetched earlier does not
    // stand in for the rows as they are stored now.
    KzDataSet &list(const QString &id) override
    {
        loaded = false;
        return module(SOTCustomer, id).Sale_OrderDataSet;
    }
    KzDataSet &lines() override { return dm->Sale_Order_DetailDataSet; }
    // Goes through instance() and not dm, so it reaches the module without the search that list()
    // makes.
    KzDataSet &unsearchedList() override { return TSalesManagerDMForm::instance()->Sale_OrderDataSet; }
    KzDataSet &unsearchedLines() override { return TSalesManagerDMForm::instance()->Sale_Order_DetailDataSet; }
    // Loads the lines at once, without waiting for the timer that linesTimer() returns.
    void loadLines() override { dm->LoadDetail(); }
    QTimer *linesTimer() override { return dm->Timer1; }
    KzReviewOutcome review() override { return dm->ReviewSale_Order(); }
    void unReview() override { dm->UnReviewSale_Order(); }
    // Other modules ask through the sales face; the unreview's check is the
    // module's own.
    void checkStored(const QString &id, bool refuseReviewed) override
    {
        if (refuseReviewed)
            KzOrdersSalesServices().CheckSale_OrderReviewState(id);
        else
            TSalesManagerDMForm::CheckUnReviewState(id);
    }
    // Sets the answer and the callback for the stock question, and empties the record of earlier
    // questions so that askedProducts() tells only of those asked from here on.
    void answerStockQuestion(bool yes, std::function<void(const QString &)> ask) override
    {
        answer = yes;
        onAsk = std::move(ask);
        asked.clear();
    }
    QStringList askedProducts() override { return asked; }
    // Points at a rate of 10: the customer's row is written.
    bool writePartyRow(const QString &id) override
    {
        // Points are switched on only when they are still off, so the call can be repeated for
        // further orders.
        if (!client->UseIntegral())
            turnPointsOn();
        exec(QStringLiteral("update Sale_Order set Sale_Order_Integral = 10 where Sale_Order_ID = '%1'").arg(id));
        return true;
    }

    void limitReviewRight(const QString &group, const QString &rightClass, int bits) override
    {
        // The login comes first because it frees the modules. From then on dm would point at a
        // freed object, so it is cleared together with the loaded flag, and list() has to be
        // called before lines() or review() is used again.
        loginLimited(group, rightClass, bits);
        // The new login freed the modules; the group sees 张三's customers.
        dm = nullptr;
        loaded = false;
    }
};

// The sales return: 3 of PA at 12 and serial S1 of PB at 40 back into W1,
// amount 76, nothing refunded; customers C1 and C2.
class SalesReturnProtocolDriver : public KzFixtureReviewDriver<SalebackManagerFixture>
{
public:
    // The amount is 3 x 12 + 1 x 40 = 76. The fourth value is the last one given, so nothing is
    // entered as refunded.
    void addDocument(const QString &id, const QString &number, bool otherParty, bool withLines) override
    {
        addReturn({id, number, party(otherParty), "76"});
        if (!withLines)
            return;
        addLine(id, id + QStringLiteral("-L1"), QStringLiteral("PA"), "3", "12");
        addLine(id, id + QStringLiteral("-L2"), QStringLiteral("PB"), "1", "40", QStringLiteral("S1"));
    }
    int linesPerDocument() const override { return 2; }
    QString party(bool otherParty) const override { return otherParty ? QStringLiteral("C2") : QStringLiteral("C1"); }

    KzDataSet &list(const QString &id) override { return module(id).Saleback_OrderDataSet; }
    KzDataSet &lines() override { return dm->Saleback_Order_DetailDataSet; }
    KzDataSet &unsearchedList() override { return TSalebackManagerDMForm::instance()->Saleback_OrderDataSet; }
    KzDataSet &unsearchedLines() override { return TSalebackManagerDMForm::instance()->Saleback_Order_DetailDataSet; }
    // Calls the timer's handler directly, so the lines are there without waiting for the timer.
    void loadLines() override { dm->Timer1Timer(); }
    QTimer *linesTimer() override { return dm->Timer1; }
    // The module's call gives no outcome to pass on, so Done means only that it came back. An
    // exception from it leaves this method before the return.
    KzReviewOutcome review() override
    {
        dm->ReviewSaleback_Order();
        return KzReviewOutcome::Done;
    }
    void unReview() override { dm->UnReviewSaleback_Order(); }
    // The check that refuses a reviewed document is asked through the sales services; the check
    // made before an unreview is the module's own static one.
    void checkStored(const QString &id, bool refuseReviewed) override
    {
        if (refuseReviewed)
            KzOrdersSalesServices().CheckSalebackReviewState(id);
        else
            TSalebackManagerDMForm::CheckUnReviewState(id);
    }

    // As with the sale order, dm is cleared after the login and set again by the next search.
    void limitReviewRight(const QString &group, const QString &rightClass, int bits) override
    {
        loginLimited(group, rightClass, bits);
        dm = nullptr;
    }
};

// One row for each kind, with the names and texts the shared tests need. The refusal texts differ
// between the two kinds in wording and even in punctuation, full-width in one and plain in the
// other, so each row carries its own. Only the sale order sets asksStock and only the return sets
// serialsBeforeState. The list is built on the first call and lives to the end of the program, so
// the returned reference stays valid. Each call of make gives a new driver that the caller owns.
const std::vector<KzReviewProtocolKind> &ordersReviewKinds()
{
    static const std::vector<KzReviewProtocolKind> kinds = {
        {.title = "SaleOrder",
         .table = "Sale_Order",
         .idField = "Sale_Order_ID",
         .reviewField = "Sale_Order_Review",
         .reviewUserField = "Sale_Order_ReviewUserName",
         .listedColumn = "Sale_Order_ArrearageMoney",
         .rightClass = "rcSalesReview",
         .notExisted = "该单据已经被删除，不能进行审核！",
         .reviewed = "该单据已经被审核，不能重复审核！",
         .notReviewed = "该单据已经不处于审核状态，不能取消审核！",
         .asksStock = true,
         .make = [] { return std::unique_ptr<KzReviewDocumentDriver>(new SaleOrderProtocolDriver); }},
        {.title = "SalesReturn",
         .table = "Saleback_Order",
         .idField = "Saleback_Order_ID",
         .reviewField = "Saleback_Order_Review",
         .reviewUserField = "Saleback_Order_ReviewUserName",
         .listedColumn = "Saleback_Order_ArrearageMoney",
         .rightClass = "rcSalebackReview",
         .notExisted = "该单据已经被删除，不能进行审核！",
         .reviewed = "该单据已经处于审核状态,不能重复审核!",
         .notReviewed = "该单据已处于非审核状态,不能取消审核!",
         .serialsBeforeState = true,
         .make = [] { return std::unique_ptr<KzReviewDocumentDriver>(new SalesReturnProtocolDriver); }},
    };
    return kinds;
}

// Runs the shared protocol tests over the kinds listed above; a further kind needs a driver and a
// row there.
KZ_REVIEW_PROTOCOL_SUITE(OrdersReviewProtocolTest, ordersReviewKinds());

} // namespace
