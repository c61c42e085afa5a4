/*
 * Plays scripted sessions of the client program against a seeded database and checks both the
 * lines it prints and the rows it leaves behind. Each test makes two runs: the first creates,
 * saves and reviews one document, the second finds it by its number and unreviews it. That number
 * is known only once the first run has printed it, so it is collected from the output, masked when
 * lines are compared and passed to the second run's search. After each run the stored figures are
 * read directly from the tables, so a step that reports success without the right effect still
 * fails.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/testsupport/QStringPrinter.h"

namespace {

// Holds what the scenarios share: the seeded rows, the start of a session and the saved documents'
// numbers. A test calls run(), then keepNumber(), then linesOf(), because masking works only with
// numbers already collected.
class StockManagerScenarioRun : public PlaceProgramRun
{
protected:
    // The starting point of the expected figures: one supplier and one product costing 5, with 10
    // in stock. The scripts address both by their names, so a name changed here must change in the
    // steps too.
    void seed() override
    {
        // The supplier belongs to the admin, the user the scripts log in as. Its key comes back in
        // the balance rows as V-SCRIPT.
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), QStringLiteral("V-SCRIPT")},
                     {QStringLiteral("Provide_SerialNO"), QStringLiteral("GY0001")},
                     {QStringLiteral("Provide_Name"), QStringLiteral("华星供应")},
                     {QStringLiteral("User_ID"), kAdminID}});
        addProduct(db(), QStringLiteral("P-PAPER"), QStringLiteral("打印纸"), money("5"));
        // The 10 lie in warehouse "1", which the transfer test later sees as stock/1/10 once its
        // unreview is done.
        addStock(db(), QStringLiteral("N-PAPER"), QStringLiteral("P-PAPER"), QStringLiteral("1"), money("10"));
    }

    // Gives one text per row with the columns joined by "/", such as "order/1/160". The literal
    // first column of each query labels the row, so results of several tables can stand in one
    // list.
    QStringList rowsOf(const QString &sql) { return queryTexts(db(), sql); }

    // What a review changes: the documents' flags, the stock, the cost, the
    // journal's sum per product, the account's lines and balance.
    QStringList figures()
    {
        // A table without rows adds nothing to the list, so a missing "paid" or "received" entry
        // is checked as well. The journal is grouped, so it gives no row while empty but a sum of
        // 0 once movements cancel out; that tells kept movements from deleted ones.
        return rowsOf(QStringLiteral("select 'order', Stock_Review, Stock_Money from Stock"))
            + rowsOf(QStringLiteral("select 'return', Stockback_Review, Stockback_Money from Stockback"))
            + rowsOf(QStringLiteral("select 'stock', Product_ID, Product_Num_Amount from Product_Num"))
            + rowsOf(QStringLiteral("select 'cost', Product_ID, Product_Cost from Product"))
            + rowsOf(QStringLiteral("select 'journal', Product_ID, sum(Product_Num) from Product_ChangeStorage "
                                    "group by Product_ID"))
            + rowsOf(QStringLiteral("select 'paid', Sale_Prior_Gathering_Out_Money from Sale_Prior_Gathering_Out"))
            + rowsOf(QStringLiteral("select 'received', Sale_Prior_Gathering_In_Money from Sale_Prior_Gathering_In"))
            + rowsOf(QStringLiteral("select 'balance', Sale_Prior_Gathering_Company_ID, Sale_Prior_Gathering_Money "
                                    "from Sale_Prior_Gathering"));
    }

    // The steps' lines with the documents' numbers as "N".
    QStringList linesOf(const ProgramRun &r) const { return ScriptedClientRun::scriptLinesMasking(r, numbers); }
    // Appends the number of each document saved in the run; a run that saves nothing leaves the
    // list as it was. Called after linesOf(), it would come too late and the real number would
    // appear in place of "N".
    void keepNumber(const ProgramRun &r)
    {
        // Anchored at both ends, so only a successful save matches and the capture is the whole
        // number.
        static const QRegularExpression saved(QStringLiteral("^script: doc-save ok (\\S+)$"));
        for (const QString &line : ScriptedClientRun::scriptLines(r))
            if (const auto match = saved.match(line); match.hasMatch())
                numbers << match.captured(1);
    }

    // Wraps the steps in a login and a quit, so callers list only the document's steps. Every call
    // starts a new session on the same place, so what a second run finds was stored by the first.
    ProgramRun run(const QStringList &steps)
    {
        QStringList all{kAdminLogin};
        all << steps << QStringLiteral("quit");
        return client.run(place.path(), all);
    }

    // Filled by keepNumber() and kept between the runs of a test: the first entry is what the
    // second run searches for.
    QStringList numbers;
};

// Two equal lines show that the second is averaged on top of the first: 10 at 5 with 10 at 8 gives
// 6.5, then 20 at 6.5 with 10 at 8 gives 210 / 30 = 7. Averaged against the stored 10 alone, the
// second line would leave 6.5.
TEST_P(StockManagerScenarioRun, APurchaseOrderOfTwoLinesOfOneProductReviewedAndUnreviewed)
{
    ProgramRun r = run({
        QStringLiteral("command 53"),
        QStringLiteral("doc-new 华星供应"),
        QStringLiteral("doc-line 打印纸 10 8"),
        QStringLiteral("doc-line 打印纸 10 8"),
        QStringLiteral("doc-save"),
        QStringLiteral("doc-find 华星供应"),
        QStringLiteral("doc-review"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    keepNumber(r);
    // Exactly one save is expected; the second run takes entry 0, which would be an empty text if
    // nothing had been collected.
    ASSERT_EQ(numbers.size(), 1) << r.log.toStdString();
    // doc-line reports the document's running total, not the line's own amount: 10 × 8 = 80, then
    // 160.
    EXPECT_EQ(linesOf(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 53 -> window TStockManagerForm"),
                  QStringLiteral("script: doc-new ok"),
                  QStringLiteral("script: doc-line ok 80"),
                  QStringLiteral("script: doc-line ok 160"),
                  QStringLiteral("script: doc-save ok N"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-review ok"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // In: stock and average up (10 @ 5 with 20 @ 8), the amount owed on the
    // supplier's account.
    EXPECT_EQ(figures(),
              (QStringList{
                  QStringLiteral("order/1/160"),
                  QStringLiteral("stock/P-PAPER/30"),
                  QStringLiteral("cost/P-PAPER/7"),
                  QStringLiteral("journal/P-PAPER/20"),
                  QStringLiteral("received/160"),
                  QStringLiteral("balance/V-SCRIPT/160"),
              }));

    // Unreviewed after a restart: the stock back, the cost kept, the
    // account's lines of the number gone.
    r = run({
        QStringLiteral("command 53"),
        QStringLiteral("doc-find ") + numbers.value(0),
        QStringLiteral("doc-unreview"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    // mid(1) drops the login line, which the first run has already checked.
    EXPECT_EQ(linesOf(r).mid(1),
              (QStringList{
                  QStringLiteral("script: command 53 -> window TStockManagerForm"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-unreview ok"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The order's unreview takes goods out, which leaves the average at 7 although only the
    // original 10 remain. The journal shows 20 - 20 = 0 and the balance row stays at 0, while the
    // "received" entry is gone.
    EXPECT_EQ(figures(),
              (QStringList{
                  QStringLiteral("order/0/160"),
                  QStringLiteral("stock/P-PAPER/10"),
                  QStringLiteral("cost/P-PAPER/7"),
                  QStringLiteral("journal/P-PAPER/0"),
                  QStringLiteral("balance/V-SCRIPT/0"),
              }));
}

// A return of 5 @ 9 out of 10 @ 7, reviewed and unreviewed.
TEST_P(StockManagerScenarioRun, APurchaseReturnReviewedAndUnreviewed)
{
    // Replaces the seeded cost of 5 before the program starts. As 7 differs from the return price
    // of 9, the unreview visibly moves the average to 8; from 5 it would end at 7.
    db().exec(QStringLiteral("update Product set Product_Cost=7 where Product_ID='P-PAPER'"));
    // The quantity is entered as a positive 5; the direction comes from the kind of document, and
    // the journal records it as -5.
    ProgramRun r = run({
        QStringLiteral("command 58"),
        QStringLiteral("doc-new 华星供应"),
        QStringLiteral("doc-line 打印纸 5 9"),
        QStringLiteral("doc-save"),
        QStringLiteral("doc-find 华星供应"),
        QStringLiteral("doc-review"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    keepNumber(r);
    EXPECT_EQ(linesOf(r).mid(1),
              (QStringList{
                  QStringLiteral("script: command 58 -> window TStockbackManagerform"),
                  QStringLiteral("script: doc-new ok"),
                  QStringLiteral("script: doc-line ok 45"),
                  QStringLiteral("script: doc-save ok N"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-review ok"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // Out: the stock falls, the cost stays, the return's amount is paid
    // back onto the account.
    EXPECT_EQ(figures(),
              (QStringList{
                  QStringLiteral("return/1/45"),
                  QStringLiteral("stock/P-PAPER/5"),
                  QStringLiteral("cost/P-PAPER/7"),
                  QStringLiteral("journal/P-PAPER/-5"),
                  QStringLiteral("paid/45"),
                  QStringLiteral("balance/V-SCRIPT/-45"),
              }));

    // Unreviewing a return brings goods in, so unlike the order's unreview it averages the cost
    // again, at the return's price.
    r = run({
        QStringLiteral("command 58"),
        QStringLiteral("doc-find ") + numbers.value(0),
        QStringLiteral("doc-unreview"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_TRUE(linesOf(r).contains(QStringLiteral("script: doc-unreview ok"))) << r.log.toStdString();
    // Back in: (5 @ 7 + 5 @ 9) / 10.
    EXPECT_EQ(figures(),
              (QStringList{
                  QStringLiteral("return/0/45"),
                  QStringLiteral("stock/P-PAPER/10"),
                  QStringLiteral("cost/P-PAPER/8"),
                  QStringLiteral("journal/P-PAPER/0"),
                  QStringLiteral("balance/V-SCRIPT/0"),
              }));
}

// A storage transfer of 4 of the 10 in the main warehouse to a second one
// that holds none: reviewed, the main warehouse keeps 6 and the second
// warehouse's stock row is made with 4; its delete is refused while it is
// reviewed (the window disables it); after a restart it is found by its number and unreviewed, and
// both warehouses are as before with the journal netting to 0 in each.
TEST_P(StockManagerScenarioRun, AStorageTransferReviewedRefusedItsDeleteAndUnreviewed)
{
    // Added before the run because doc-new names this warehouse. It gets no stock row, so the
    // review has to make one.
    addStorage(db(), QStringLiteral("W2"), QStringLiteral("二号仓"));
    // Groups by warehouse instead of product: a sum per product would be -4 + 4 = 0 even if the
    // wrong warehouses had been booked. As a lambda it reads the tables afresh at each call.
    const auto transferFigures = [this] {
        return rowsOf(QStringLiteral("select 'transfer', Product_Redressal_Review from Product_Redressal"))
            + rowsOf(QStringLiteral("select 'stock', Product_Storage_ID, Product_Num_Amount from Product_Num"))
            + rowsOf(QStringLiteral("select 'cost', Product_ID, Product_Cost from Product"))
            + rowsOf(QStringLiteral("select 'journal', Product_Storage_ID, sum(Product_Num) from "
                                    "Product_ChangeStorage group by Product_Storage_ID"));
    };
    // doc-new takes the source warehouse first and the target second. The delete comes after the
    // review on purpose, to meet the reviewed state.
    ProgramRun r = run({
        QStringLiteral("command 68"),
        QStringLiteral("doc-new 总仓 二号仓"),
        QStringLiteral("doc-line 打印纸 4 5"),
        QStringLiteral("doc-save"),
        QStringLiteral("doc-find 总仓"),
        QStringLiteral("doc-review"),
        QStringLiteral("doc-delete"),
    });
    // The refused delete does not end the session or change the exit code, so the refusal shows
    // only in the lines compared below.
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    keepNumber(r);
    ASSERT_EQ(numbers.size(), 1) << r.log.toStdString();
    EXPECT_EQ(linesOf(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 68 -> window TProduct_RedressalManagerForm"),
                  QStringLiteral("script: doc-new ok"),
                  // A transfer has no amount to report.
                  QStringLiteral("script: doc-line ok "),
                  QStringLiteral("script: doc-save ok N"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-review ok"),
                  // The window offers no delete for a reviewed transfer.
                  QStringLiteral("script: doc-delete failed: the command MenuDeleteRedressal is disabled"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The source goes from 10 to 6 and the target from nothing to 4. The goods only change place,
    // so the cost stays at 5.
    EXPECT_EQ(transferFigures(),
              (QStringList{
                  QStringLiteral("transfer/1"),
                  QStringLiteral("stock/1/6"),
                  QStringLiteral("stock/W2/4"),
                  QStringLiteral("cost/P-PAPER/5"),
                  QStringLiteral("journal/1/-4"),
                  QStringLiteral("journal/W2/4"),
              }));

    r = run({
        QStringLiteral("command 68"),
        QStringLiteral("doc-find ") + numbers.value(0),
        QStringLiteral("doc-unreview"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(linesOf(r).mid(1),
              (QStringList{
                  QStringLiteral("script: command 68 -> window TProduct_RedressalManagerForm"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-unreview ok"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The target's stock row made by the review stays, at 0, and both warehouses keep their
    // journal rows with a sum of 0.
    EXPECT_EQ(transferFigures(),
              (QStringList{
                  QStringLiteral("transfer/0"),
                  QStringLiteral("stock/1/10"),
                  QStringLiteral("stock/W2/0"),
                  QStringLiteral("cost/P-PAPER/5"),
                  QStringLiteral("journal/1/0"),
                  QStringLiteral("journal/W2/0"),
              }));
}

// Runs every scenario once per place, with the same expected lines and figures for the embedded
// database and the server over TCP.
INSTANTIATE_TEST_SUITE_P(Places, StockManagerScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
