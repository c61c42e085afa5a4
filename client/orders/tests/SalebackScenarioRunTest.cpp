/*
 * Drives the client program by scripts through the life of one sales return: entry, review with a
 * printed PDF, unreview, and a receipt typed in by hand. The seeds give a sales user one customer
 * and two products, one of them with serial numbers. Each step runs the program anew, so what
 * passes between steps is the stored data and the return's number, read from the first run's
 * output. After each run the test compares the script's answers and then the figures in the
 * database, which must follow from those before. The steps build on each other and cannot be
 * reordered.
 */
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

namespace {

const QString kDepartment = QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13"); // 管理部 of the seeds
// Department, user and password must agree with what seed() stores. run() puts this line before
// the steps of every script.
const QString kUserLogin = QStringLiteral("login 管理部 李四 li-Pass1");

class SalebackScenarioRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // A sales group with the system group's rights; its new user sees his
        // own customers and the warehouse he was granted.
        kzInsertGroupLikeSystem(db(), QStringLiteral("G-SALES"), QStringLiteral("销售组"));
        kzInsertUser(db(), QStringLiteral("U-LI"), QStringLiteral("李四"), kDepartment);
        kzInsertLogin(db(), QStringLiteral("U-LI"), QStringLiteral("G-SALES"), QStringLiteral("li-Pass1"));
        // Both products lie in warehouse 1, so this one grant covers all the stock the scenario
        // touches.
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-LI-1")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-LI")},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")}});
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-SCRIPT")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("华星公司")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-LI")}});
        addProduct(db(), QStringLiteral("P-PHONE"), QStringLiteral("手机"), money("5"), true, true);
        addStock(db(), QStringLiteral("N-PHONE"), QStringLiteral("P-PHONE"), QStringLiteral("1"), money("10"));
        // Both serials start at 0, and the review of the return is expected to set them to 1.
        addSerial(db(), QStringLiteral("N-PHONE"), QStringLiteral("A1"), 0);
        addSerial(db(), QStringLiteral("N-PHONE"), QStringLiteral("A2"), 0);
        addProduct(db(), QStringLiteral("P-EAR"), QStringLiteral("耳机"), money("2"));
        addStock(db(), QStringLiteral("N-EAR"), QStringLiteral("P-EAR"), QStringLiteral("1"), money("20"));
    }

    QStringList rowsOf(const QString &sql) { return queryTexts(db(), sql); }

    // What a review changes: the return's flag, the stock and serials, the
    // products' costs, the account's lines and balance.
    QStringList figures()
    {
        // Each row opens with a word for its table, so equal numbers from different tables cannot
        // be mixed up. A table without rows adds nothing, which is how the lists show that no
        // account or payment exists yet.
        return rowsOf(QStringLiteral("select 'return', Saleback_Order_Review, Saleback_Order_Money from "
                                     "Saleback_Order"))
            + rowsOf(QStringLiteral("select 'stock', Product_ID, Product_Num_Amount from Product_Num"))
            + rowsOf(QStringLiteral("select 'serial', Product_Serial_Name, Product_Serial_Num from Product_Serial"))
            + rowsOf(QStringLiteral("select 'cost', Product_ID, Product_Cost from Product"))
            + rowsOf(QStringLiteral("select 'paid', Sale_Prior_Gathering_Out_Money from Sale_Prior_Gathering_Out"))
            + rowsOf(QStringLiteral("select 'received', Sale_Prior_Gathering_In_Money from Sale_Prior_Gathering_In"))
            + rowsOf(QStringLiteral("select 'balance', Sale_Prior_Gathering_Company_ID, Sale_Prior_Gathering_Money "
                                    "from Sale_Prior_Gathering"));
    }

    // The steps' lines with the return's number as "N".
    QStringList linesOf(const ProgramRun &r) const { return ScriptedClientRun::scriptLinesMasking(r, {number}); }

    // Wraps the steps in a login and a quit. Nothing stays in the client's memory from one call to
    // the next, so a script must open its window and find its return again.
    ProgramRun run(const QStringList &steps)
    {
        QStringList all{kUserLogin};
        all << steps << QStringLiteral("quit");
        return client.run(place.path(), all);
    }

    // Empty until the first run has saved the return. It has to be set before linesOf is used on
    // output that contains the number.
    QString number;
};

TEST_P(SalebackScenarioRun, EnterReviewAndUnreviewATwoLineReturn)
{
    // The answers to doc-line give the running total: 2 at 12 make 24, and 3 at 4.5 add 13.5 to
    // reach 37.5.
    ProgramRun r = run({
        QStringLiteral("command 57"),
        QStringLiteral("doc-new 华星公司"),
        QStringLiteral("doc-line 手机 2 12 A1,A2"),
        QStringLiteral("doc-line 耳机 3 4.5"),
        QStringLiteral("doc-save"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The number is made by the program and not known beforehand, so it is taken from the raw
    // lines, before linesOf replaces it with "N".
    static const QRegularExpression saved(QStringLiteral("^script: doc-save ok (\\S+)$"));
    for (const QString &line : ScriptedClientRun::scriptLines(r))
        if (const auto match = saved.match(line); match.hasMatch())
            number = match.captured(1);
    EXPECT_EQ(linesOf(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 57 -> window TSalebackManagerForm"),
                  QStringLiteral("script: doc-new ok"),
                  QStringLiteral("script: doc-line ok 24"),
                  QStringLiteral("script: doc-line ok 37.5"),
                  QStringLiteral("script: doc-save ok N"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The later scripts search by this number, so there is no point in going on without it.
    ASSERT_FALSE(number.isEmpty());
    // Saving alone moves nothing: stock, serials and costs are as seeded, and there is no line for
    // an account.
    const QStringList before = {
        QStringLiteral("return/0/37.5"),  QStringLiteral("stock/P-EAR/20"), QStringLiteral("stock/P-PHONE/10"),
        QStringLiteral("serial/A1/0"),    QStringLiteral("serial/A2/0"),    QStringLiteral("cost/P-EAR/2"),
        QStringLiteral("cost/P-PHONE/5"),
    };
    EXPECT_EQ(figures(), before);

    // Reviewed after a restart: goods and serials back at the same cost, the
    // amount received on the customer's account (nothing refunded yet).
    // Printed from its editor on the installed template into a PDF.
    QTemporaryDir printed;
    const QString pdf = printed.filePath(QStringLiteral("return.pdf"));
    r = run({
        QStringLiteral("command 57"),
        QStringLiteral("doc-find ") + number,
        QStringLiteral("doc-review"),
        QStringLiteral("doc-print 默认格式 ") + pdf,
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(linesOf(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 57 -> window TSalebackManagerForm"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-review ok"),
                  QStringLiteral("script: doc-print ok ") + pdf,
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The amount is looked for as 37.50, the printed form with two decimals, while the database
    // figures give 37.5.
    const QString text = pdfText(pdf);
    for (const QString &printedText : {QStringLiteral("销售退货单"), number, QStringLiteral("华星公司"),
                                       QStringLiteral("手机"), QStringLiteral("耳机"), QStringLiteral("37.50")})
        EXPECT_TRUE(text.contains(printedText)) << printedText.toStdString() << "\n" << text.toStdString();
    // Earphones go from 20 to 23 and phones from 10 to 12. The costs stay at 2 and 5, and the
    // whole 37.5 becomes one received line and the balance.
    EXPECT_EQ(figures(),
              (QStringList{
                  QStringLiteral("return/1/37.5"),
                  QStringLiteral("stock/P-EAR/23"),
                  QStringLiteral("stock/P-PHONE/12"),
                  QStringLiteral("serial/A1/1"),
                  QStringLiteral("serial/A2/1"),
                  QStringLiteral("cost/P-EAR/2"),
                  QStringLiteral("cost/P-PHONE/5"),
                  QStringLiteral("received/37.5"),
                  QStringLiteral("balance/C-SCRIPT/37.5"),
              }));

    // Unreviewed: stock, serials and the account as before the review.
    r = run({
        QStringLiteral("command 57"),
        QStringLiteral("doc-find ") + number,
        QStringLiteral("doc-unreview"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The login and the opening of the window are left out here, as the runs above have already
    // checked them.
    EXPECT_EQ(linesOf(r).mid(2),
              (QStringList{
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-unreview ok"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The received line is gone, but the account itself stays with a balance of 0. That is the one
    // difference from the figures before the review.
    EXPECT_EQ(figures(), before + QStringList{QStringLiteral("balance/C-SCRIPT/0")});

    // A receipt entered by hand on the customer's account; the account, now
    // holding a line, cannot be deleted.
    r = run({
        QStringLiteral("command 70"),
        QStringLiteral("money-line in 华星公司 10 ") + number,
        QStringLiteral("account-delete 华星公司"),
    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    // Just the login line is dropped, because this run opens another window and its name is worth
    // checking.
    EXPECT_EQ(linesOf(r).mid(1),
              (QStringList{
                  QStringLiteral("script: command 70 -> window TPriorGatheringManagerForm"),
                  QStringLiteral("script: money-line ok"),
                  QStringLiteral("script: account-delete failed: 该账户下还有收付款记录，不能删除！"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The balance goes from 0 to 10 by the receipt. The refused deletion must have left both the
    // account and its line in place.
    EXPECT_EQ(figures(), before + (QStringList{QStringLiteral("received/10"), QStringLiteral("balance/C-SCRIPT/10")}));
}

// The whole scenario runs once on the embedded default database and once against a server over
// TCP.
INSTANTIATE_TEST_SUITE_P(Places, SalebackScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
