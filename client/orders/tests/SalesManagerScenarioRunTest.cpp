/*
 * Runs the real client program through scripted sessions, then checks both the answers it prints
 * and the rows it leaves in the database. Each session goes through run(), which logs in, carries
 * out the steps and quits, so only the database and the remembered order number pass from one
 * session to the next. linesOf() gives the printed answers with that number masked, because it is
 * made anew at each save, and figures() reads the stored effect directly. The number therefore has
 * to be picked out of the doc-save answer before lines are compared or the order is looked up
 * again.
 */
#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PdfText.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/testsupport/QStringPrinter.h"
#include "common/util/KzUtils.h"

namespace {

// The seeded customer is filed under this User_ID, and the scripted login must be able to find
// that customer by name.
const QString kAdminID = QStringLiteral("A6D6E0E5-3F1C-4C53-9F0E-5B1A3C2D7E41");

class SalesManagerScenarioRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // The steps choose the customer by this full name, and the keyword 华星 matches part of it.
        // A second customer containing those characters would upset the expected count of 1 row.
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-SCRIPT")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("华星公司")},
                     {QStringLiteral("User_ID"), kAdminID}});
        addProduct(db(), QStringLiteral("P-PHONE"), QStringLiteral("手机"), money("5"), true, true);
        // The amount and the serial rows are separate figures: selling A1 and A2 must take 10 down
        // to 8 and also set both serials from 1 to 0.
        addStock(db(), QStringLiteral("N-PHONE"), QStringLiteral("P-PHONE"), QStringLiteral("1"), money("10"));
        addSerial(db(), QStringLiteral("N-PHONE"), QStringLiteral("A1"), 1);
        addSerial(db(), QStringLiteral("N-PHONE"), QStringLiteral("A2"), 1);
        // At a cost of 2 and a stock of 20, the 3 sold below leave 17 and freeze a line cost of 3
        // × 2 = 6.
        addProduct(db(), QStringLiteral("P-EAR"), QStringLiteral("耳机"), money("2"));
        addStock(db(), QStringLiteral("N-EAR"), QStringLiteral("P-EAR"), QStringLiteral("1"), money("20"));
    }

    // Each row comes back as one text with its columns joined by slashes, as in order/0/37.5. The
    // queries name no order while the full lists are compared by position, so they count on the
    // order queryTexts gives.
    QStringList rowsOf(const QString &sql) { return queryTexts(db(), sql); }

    // What a review changes: the order's flag, the stock and serials, the
    // products' and lines' costs, the account's lines and balance.
    QStringList figures()
    {
        // The literal in front tags each row with its table. A table without rows adds nothing, so
        // a missing "received" or "paid" entry in an expected list means that no such line is
        // stored.
        return rowsOf(QStringLiteral("select 'order', Sale_Order_Review, Sale_Order_Money from Sale_Order"))
            + rowsOf(QStringLiteral("select 'stock', Product_ID, Product_Num_Amount from Product_Num"))
            + rowsOf(QStringLiteral("select 'serial', Product_Serial_Name, Product_Serial_Num from Product_Serial"))
            + rowsOf(QStringLiteral("select 'cost', Product_ID, Product_Cost from Product"))
            + rowsOf(
                   QStringLiteral("select 'line', Product_ID, Product_Cost, Product_CostTotal from Sale_Order_Detail"))
            + rowsOf(QStringLiteral("select 'paid', Sale_Prior_Gathering_Out_Money from Sale_Prior_Gathering_Out"))
            + rowsOf(QStringLiteral("select 'received', Sale_Prior_Gathering_In_Money from Sale_Prior_Gathering_In"))
            + rowsOf(QStringLiteral("select 'balance', Sale_Prior_Gathering_Company_ID, Sale_Prior_Gathering_Money "
                                    "from Sale_Prior_Gathering"));
    }

    // The steps' lines with the order's number as "N".
    QStringList linesOf(const ProgramRun &r) const { return ScriptedClientRun::scriptLinesMasking(r, {number}); }

    // The login and quit added here also answer, which is why the expected lists begin with "login
    // ok" and end with "quit".
    ProgramRun run(const QStringList &steps)
    {
        QStringList all{kAdminLogin};
        all << steps << QStringLiteral("quit");
        return client.run(place.path(), all);
    }

    // Empty at the start of each test, since every test gets its own fixture object; filled from
    // the doc-save answer.
    QString number;
};

TEST_P(SalesManagerScenarioRun, EnterReviewUnreviewAndDeleteATwoLineOrder)
{
    // doc-line answers with the order's running total, not the line's: 2 × 12 = 24, then 24 + 3 ×
    // 4.5 = 37.5.
    ProgramRun r = run({
        QStringLiteral("command 36"),
        QStringLiteral("doc-new 华星公司"),
        QStringLiteral("doc-line 手机 2 12 A1,A2"),
        QStringLiteral("doc-line 耳机 3 4.5"),
        QStringLiteral("doc-save"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    static const QRegularExpression saved(QStringLiteral("^script: doc-save ok (\\S+)$"));
    // This reads the unmasked lines and has to come before linesOf(), which needs the number to
    // put "N" in its place.
    for (const QString &line : ScriptedClientRun::scriptLines(r))
        if (const auto match = saved.match(line); match.hasMatch())
            number = match.captured(1);
    EXPECT_EQ(linesOf(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 36 -> window TSalesManagerForm"),
                  QStringLiteral("script: doc-new ok"),
                  QStringLiteral("script: doc-line ok 24"),
                  QStringLiteral("script: doc-line ok 37.5"),
                  QStringLiteral("script: doc-save ok N"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The later sessions find the order by this number, so there is no point in going on without
    // it.
    ASSERT_FALSE(number.isEmpty());
    // Saving alone must move no goods: the flag is 0 and all 10 phones are still in stock.
    const QStringList entered = figures();
    EXPECT_TRUE(entered.contains(QStringLiteral("order/0/37.5"))) << entered.join(u'\n').toStdString();
    EXPECT_TRUE(entered.contains(QStringLiteral("stock/P-PHONE/10")));

    // Reviewed after a restart, and seen in the customer window.
    r = run({
        QStringLiteral("command 36"),
        QStringLiteral("doc-find ") + number,
        QStringLiteral("doc-review"),
        QStringLiteral("command 29"),
        QStringLiteral("keyword 华星"),
        QStringLiteral("tab 销售记录"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(linesOf(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 36 -> window TSalesManagerForm"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-review ok"),
                  QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
                  QStringLiteral("script: keyword -> 1 rows"),
                  QStringLiteral("script: tab -> 1 rows"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // Stock falls to 20 - 3 = 17 and 10 - 2 = 8, and the lines freeze 3 × 2 = 6 and 2 × 5 = 10.
    // Nothing was paid, so there is no "received" row and the customer's balance is the whole
    // amount, -37.5.
    EXPECT_EQ(figures(),
              (QStringList{
                  QStringLiteral("order/1/37.5"),
                  QStringLiteral("stock/P-EAR/17"),
                  QStringLiteral("stock/P-PHONE/8"),
                  QStringLiteral("serial/A1/0"),
                  QStringLiteral("serial/A2/0"),
                  QStringLiteral("cost/P-EAR/2"),
                  QStringLiteral("cost/P-PHONE/5"),
                  QStringLiteral("line/P-EAR/2/6"),
                  QStringLiteral("line/P-PHONE/5/10"),
                  QStringLiteral("paid/37.5"),
                  QStringLiteral("balance/C-SCRIPT/-37.5"),
              }));

    // Unreviewed from the window opened second: everything as before the
    // review, the lines keeping their frozen costs; then deleted.
    r = run({
        QStringLiteral("command 29"),
        QStringLiteral("command 36"),
        QStringLiteral("doc-find ") + number,
        QStringLiteral("doc-unreview"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    // Skips the answers to the login and to command 29, leaving those of the order window.
    EXPECT_EQ(linesOf(r).mid(2),
              (QStringList{
                  QStringLiteral("script: command 36 -> window TSalesManagerForm"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-unreview ok"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The "paid" line is gone, but the balance row the review made stays, at 0.
    EXPECT_EQ(figures(),
              (QStringList{
                  QStringLiteral("order/0/37.5"),
                  QStringLiteral("stock/P-EAR/20"),
                  QStringLiteral("stock/P-PHONE/10"),
                  QStringLiteral("serial/A1/1"),
                  QStringLiteral("serial/A2/1"),
                  QStringLiteral("cost/P-EAR/2"),
                  QStringLiteral("cost/P-PHONE/5"),
                  QStringLiteral("line/P-EAR/2/6"),
                  QStringLiteral("line/P-PHONE/5/10"),
                  QStringLiteral("balance/C-SCRIPT/0"),
              }));

    // The order is unreviewed by now, and this new session has to find it again by its number.
    r = run({QStringLiteral("command 36"), QStringLiteral("doc-find ") + number, QStringLiteral("doc-delete")});
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_TRUE(linesOf(r).contains(QStringLiteral("script: doc-delete ok"))) << r.log.toStdString();
    // Both tables are checked because the order's lines must go along with its head.
    EXPECT_TRUE(rowsOf(QStringLiteral("select Sale_Order_ID from Sale_Order")).isEmpty());
    EXPECT_TRUE(rowsOf(QStringLiteral("select Sale_Order_Detail_ID from Sale_Order_Detail")).isEmpty());
}

// A new user's first order, printed from its editor before OK: the head
// prints as the editor shows it (date, customer, salesperson and maker,
// amount and the amount in words), not blank. The editor is grabbed as the user sees it.
TEST_P(SalesManagerScenarioRun, ANewOrderPrintedBeforeOkPrintsItsWholeHead)
{
    // The directory is removed with its contents when this object goes out of scope, so the PDF
    // has to be read within the test.
    QTemporaryDir printed;
    const QString pdf = printed.filePath(QStringLiteral("new-order.pdf"));
    const QString window = printed.filePath(QStringLiteral("sales-window.png"));
    const QString editor = printed.filePath(QStringLiteral("sale-order-editor-new.png"));
    // doc-print must stay ahead of doc-save, as the test is about an order not yet stored.
    ProgramRun r = run({
        QStringLiteral("command 36"),
        QStringLiteral("grab ") + window,
        QStringLiteral("doc-new 华星公司"),
        QStringLiteral("doc-line 耳机 5 12"),
        QStringLiteral("grab ") + editor,
        QStringLiteral("doc-print 默认格式 ") + pdf,
        QStringLiteral("doc-save"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    static const QRegularExpression saved(QStringLiteral("^script: doc-save ok (\\S+)$"));
    for (const QString &line : ScriptedClientRun::scriptLines(r))
        if (const auto match = saved.match(line); match.hasMatch())
            number = match.captured(1);
    EXPECT_EQ(linesOf(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 36 -> window TSalesManagerForm"),
                  QStringLiteral("script: grab ") + window,
                  QStringLiteral("script: doc-new ok"),
                  QStringLiteral("script: doc-line ok 60"),
                  QStringLiteral("script: grab ") + editor,
                  QStringLiteral("script: doc-print ok ") + pdf,
                  QStringLiteral("script: doc-save ok N"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // Every text contains the empty string, so an empty number would make the check below fail for
    // the wrong reason.
    ASSERT_FALSE(number.isEmpty());
    const QString text = pdfText(pdf);
    // The number is taken at save; the editor shows none before, nor does the
    // print.
    EXPECT_FALSE(text.contains(number)) << text.toStdString();
    // The amount prints with two decimals although the script answers 60 for 5 × 12. The amount in
    // words is built with AmountToCapital from that same text.
    for (const QString &head :
         {QStringLiteral("销售单"), QStringLiteral("admin"), QDate::currentDate().toString(Qt::ISODate),
          QStringLiteral("华星公司"), QStringLiteral("耳机"), QStringLiteral("60.00"),
          AmountToCapital(QStringLiteral("60.00"))})
        EXPECT_TRUE(text.contains(head)) << head.toStdString() << "\n" << text.toStdString();
}

// Both tests run once per place, with the same expected answers and figures for the embedded
// default and for a server over TCP.
INSTANTIATE_TEST_SUITE_P(Places, SalesManagerScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
