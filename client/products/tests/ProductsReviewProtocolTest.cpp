// The review protocol shared by every document kind, run over the products
// module's kinds (the purchase order, the purchase return and the transfer)
// through their own fixtures.
#include "Product_RedressalFixture.h"
#include "ReviewProtocolDriver.h"
#include "StockManagerFixture.h"
#include "StockbackManagerFixture.h"
#include "client/products/Product_RedressalReview.h"

namespace {

// The purchase order: 10 of PA at 8 and serial S2 of PB at 30 into W1,
// amount 110, 50 paid; suppliers P1 and P2.
class PurchaseOrderProtocolDriver : public KzFixtureReviewDriver<StockManagerFixture>
{
public:
    // Line ids and the serial are built from the document id, so several orders can be stored side
    // by side: order X brings serial X-S, which no other order shares. 10 x 8 plus 1 x 30 gives
    // the stored 110, so a changed price or quantity must change that amount too. With withLines
    // false the order keeps its amount but has no lines.
    void addDocument(const QString &id, const QString &number, bool otherParty, bool withLines) override
    {
        addOrder({id, number, party(otherParty), "110", "50"});
        if (!withLines)
            return;
        addLine(id, id + QStringLiteral("-L1"), QStringLiteral("PA"), "10", "8");
        addLine(id, id + QStringLiteral("-L2"), QStringLiteral("PB"), "1", "30", id + QStringLiteral("-S"));
    }
    // Has to equal the number of addLine calls in addDocument.
    int linesPerDocument() const override { return 2; }
    QString party(bool otherParty) const override { return otherParty ? QStringLiteral("P2") : QStringLiteral("P1"); }

    // The flag is cleared before module() runs, so that a load done for an earlier call does not
    // count for this one.
    KzDataSet &list(const QString &id) override
    {
        loaded = false;
        return module(id).Stock_OrderDataSet;
    }
    // Reads through dm, so list() has to come first, and again after limitReviewRight() has
    // dropped dm.
    KzDataSet &lines() override { return dm->Stock_Order_DetailDataSet; }
    // Goes to the instance directly, not through module(), so the driver itself starts no search
    // here.
    KzDataSet &unsearchedList() override { return TStockManagerDMForm::instance()->Stock_OrderDataSet; }
    KzDataSet &unsearchedLines() override { return TStockManagerDMForm::instance()->Stock_Order_DetailDataSet; }
    void loadLines() override { dm->LoadDetail(); }
    QTimer *linesTimer() override { return dm->Timer1; }
    // Done says only that Review() returned. A refusal can show itself here only as an exception
    // that leaves before the return statement.
    KzReviewOutcome review() override
    {
        dm->Review();
        return KzReviewOutcome::Done;
    }
    void unReview() override { dm->UnReview(); }
    // Both checks are static and take the id, so they need neither dm nor a listed document. True
    // picks the check made before a review, false the one made before an unreview.
    void checkStored(const QString &id, bool refuseReviewed) override
    {
        refuseReviewed ? TStockManagerDMForm::CheckReviewState(id) : TStockManagerDMForm::CheckUnReviewState(id);
    }
    void limitReviewRight(const QString &group, const QString &rightClass, int bits) override
    {
        loginLimited(group, rightClass, bits);
        // The module pointer and the loaded flag belong to the login before this one; resetting
        // both makes the next list() start afresh.
        dm = nullptr;
        loaded = false;
    }
};

// The purchase return: 2 of PA at 15 and serial S1 of PB at 40 out of W1,
// amount 70, 30 refunded; suppliers P1 and P2.
class PurchaseReturnProtocolDriver : public KzFixtureReviewDriver<StockbackManagerFixture>
{
public:
    // 2 x 15 plus 1 x 40 gives the stored 70. Unlike the order's serial, S1 is the same for every
    // return, because a return takes out a serial that is already in stock.
    void addDocument(const QString &id, const QString &number, bool otherParty, bool withLines) override
    {
        addReturn({id, number, party(otherParty), "70", "30"});
        if (!withLines)
            return;
        addLine(id, id + QStringLiteral("-L1"), QStringLiteral("PA"), "2", "15");
        addLine(id, id + QStringLiteral("-L2"), QStringLiteral("PB"), "1", "40", QStringLiteral("S1"));
    }
    int linesPerDocument() const override { return 2; }
    QString party(bool otherParty) const override { return otherParty ? QStringLiteral("P2") : QStringLiteral("P1"); }

    KzDataSet &list(const QString &id) override { return module(id).Stockback_OrderDataSet; }
    KzDataSet &lines() override { return dm->Stockback_Order_DetailDataSet; }
    KzDataSet &unsearchedList() override { return TStockbackManagerDMForm::instance()->Stockback_OrderDataSet; }
    KzDataSet &unsearchedLines() override { return TStockbackManagerDMForm::instance()->Stockback_Order_DetailDataSet; }
    // Runs the timer's handler at once, so the lines are loaded without waiting for Timer1.
    void loadLines() override { dm->Timer1Timer(); }
    QTimer *linesTimer() override { return dm->Timer1; }
    // As with the order, the outcome is fixed and a refusal has to arrive as an exception.
    KzReviewOutcome review() override
    {
        dm->ReviewStockback_Order();
        return KzReviewOutcome::Done;
    }
    void unReview() override { dm->UnReviewStockback_Order(); }
    void checkStored(const QString &id, bool refuseReviewed) override
    {
        refuseReviewed ? TStockbackManagerDMForm::CheckReviewState(id)
                       : TStockbackManagerDMForm::CheckUnReviewState(id);
    }
    void limitReviewRight(const QString &group, const QString &rightClass, int bits) override
    {
        loginLimited(group, rightClass, bits);
        dm = nullptr;
    }
};

// The transfer from W1 to W2: 4 of PA and serial S1 of PB; no party.
class TransferProtocolDriver : public KzFixtureReviewDriver<Product_RedressalFixture>
{
public:
    // The party flag is ignored, since a transfer has none. Warehouses come from addTransfer's
    // defaults. Of the 10 PA in W1 one reviewed transfer leaves 6 and a second 2; a third would
    // end at -2 and so raise the stock question.
    void addDocument(const QString &id, const QString &number, bool, bool withLines) override
    {
        addTransfer(id, number);
        if (!withLines)
            return;
        addLine(id, id + QStringLiteral("-L1"), QStringLiteral("PA"), "4");
        addLine(id, id + QStringLiteral("-L2"), QStringLiteral("PB"), "1", QStringLiteral("S1"));
    }
    int linesPerDocument() const override { return 2; }
    QString party(bool) const override { return QString(); }

    // Each call searches again over every state and then locates the id, so the list shows what is
    // stored at that moment.
    KzDataSet &list(const QString &id) override { return module(id).MainDataSet; }
    KzDataSet &lines() override { return dm->DetailDataSet; }
    KzDataSet &unsearchedList() override { return TProduct_RedressalManagerDMForm::instance()->MainDataSet; }
    KzDataSet &unsearchedLines() override { return TProduct_RedressalManagerDMForm::instance()->DetailDataSet; }
    void loadLines() override { dm->LoadDetail(); }
    QTimer *linesTimer() override { return dm->Timer1; }
    // Hands on the module's own outcome, where the two purchase drivers return a fixed Done.
    KzReviewOutcome review() override { return dm->ReviewExecute(); }
    void unReview() override { dm->UnReviewExecute(); }
    // Other modules check a transfer's stored flag through its document row.
    void checkStored(const QString &id, bool refuseReviewed) override
    {
        kzCheckStoredReviewState(KzProduct_RedressalReview::Kind().Document, id, refuseReviewed);
    }
    // The handler that module() installs reads answer and onAsk only when a question comes, so
    // this works before or after list(). It calls ask first and returns the answer afterwards; an
    // empty ask is skipped. Clearing asked makes askedProducts() report only the questions from
    // here on.
    void answerStockQuestion(bool yes, std::function<void(const QString &)> ask) override
    {
        answer = yes;
        onAsk = std::move(ask);
        asked.clear();
    }
    QStringList askedProducts() override { return asked; }
    void limitReviewRight(const QString &group, const QString &rightClass, int bits) override
    {
        loginLimited(group, rightClass, bits);
        // With dm null, the next module() call fetches the instance again and installs the stock
        // question handler on it; until then lines(), review() and the other calls through dm must
        // not be used.
        dm = nullptr;
    }
};

// Built once, on the first call, and kept for the whole run, so the returned reference stays
// valid. Members an entry does not name keep their defaults, and the named ones must follow the
// declaration order of KzReviewProtocolKind. Each make call creates a new driver that the caller
// owns, so no fixture state passes from one driver to the next.
const std::vector<KzReviewProtocolKind> &productsReviewKinds()
{
    static const std::vector<KzReviewProtocolKind> kinds = {
        {.title = "PurchaseOrder",
         .table = "Stock",
         .idField = "Stock_ID",
         .reviewField = "Stock_Review",
         .reviewUserField = "Stock_ReviewUserName",
         .listedColumn = "Stock_Order_ArrearageMoney",
         .rightClass = "rcStockReview",
         .notExisted = "该单据已经被删除，不能进行审核！",
         .reviewed = "该单据已经被审核，不能重复审核！",
         .notReviewed = "该单据已不处于审核状态,不能取消审核!",
         // The serials arrive new: only their counts are checked.
         .serialsInStock = false,
         .make = [] { return std::unique_ptr<KzReviewDocumentDriver>(new PurchaseOrderProtocolDriver); }},
        {.title = "PurchaseReturn",
         .table = "Stockback",
         .idField = "Stockback_ID",
         .reviewField = "Stockback_Review",
         .reviewUserField = "Stockback_ReviewUserName",
         .listedColumn = "Stockback_Order_ArrearageMoney",
         .rightClass = "rcStockbackReview",
         .notExisted = "该单据已经被删除，不能进行审核！",
         .reviewed = "该单据已处于审核状态,不能重复审核!",
         .notReviewed = "该单据已不处于审核状态,不能取消审核!",
         .serialsBeforeState = true,
         .make = [] { return std::unique_ptr<KzReviewDocumentDriver>(new PurchaseReturnProtocolDriver); }},
        {.title = "Transfer",
         .table = "Product_Redressal",
         .idField = "Product_Redressal_ID",
         .reviewField = "Product_Redressal_Review",
         .reviewUserField = "Product_Redressal_ReviewUser",
         // The transfer's lines keep their own product fields.
         .linesShowProductNumber = false,
         .linesDelayMs = 100,
         .rightClass = "rcRedressalReview",
         .notExisted = "该单据已不存在！",
         .reviewed = "该单据已被审核，不能重复审核！",
         .notReviewed = "该单据已经取消审核了，不能重复取消！",
         .asksStock = true,
         .make = [] { return std::unique_ptr<KzReviewDocumentDriver>(new TransferProtocolDriver); }},
    };
    return kinds;
}

KZ_REVIEW_PROTOCOL_SUITE(ProductsReviewProtocolTest, productsReviewKinds());

} // namespace
