#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "TestRows.h"

// An expense as a new user meets it in the built KzClient: the system user
// opens the expense window, adds an expense of 88.5 for a customer and
// reviews it; the database holds it reviewed with the reviewer, and after a
// restart the window reads it reviewed and takes the review back. On the embedded default and against
// an application server on PostgreSQL over TCP.
namespace {

class ExpenseScenarioRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // A customer of the system user, so that the user may name it.
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-SCRIPT")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("华星公司")},
                     {QStringLiteral("User_ID"), QStringLiteral("A6D6E0E5-3F1C-4C53-9F0E-5B1A3C2D7E41")}});
    }

    // The stored expenses: customer/amount/memo/reviewed/reviewer.
    QStringList stored()
    {
        const KzDataPacket rows = queryDb(db(),
                                          QStringLiteral("select Cust_ID, Expense_Money, Expense_Memo, "
                                                         "Expense_Reviewed, Expense_ReviewUserName from Expense"));
        QStringList out;
        for (int r = 0; r < int(rows.rows.size()); ++r)
            out << QStringLiteral("%1/%2/%3/%4/%5")
                       .arg(rows.rows[r][0].toString())
                       .arg(moneyAt(rows, r, 1).toDouble())
                       .arg(rows.rows[r][2].toString())
                       .arg(rows.rows[r][3].toInt())
                       .arg(rows.rows[r][4].toString());
        return out;
    }
};

TEST_P(ExpenseScenarioRun, AddReviewRestartStillReviewed)
{
    ProgramRun r = client.run(place.path(),
                              {
                                  kAdminLogin,
                                  QStringLiteral("command 42"),
                                  QStringLiteral("expense-add 华星公司 88.5 上门 调试"),
                                  QStringLiteral("expense-review"),
                                  QStringLiteral("quit"),
                              });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 42 -> window TExpenseManagerForm"),
                  QStringLiteral("script: expense-add ok"),
                  QStringLiteral("script: expense-review ok reviewed"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("C-SCRIPT/88.5/上门 调试/1/admin")});

    // After a restart the list reads it reviewed: the review command takes
    // the review back, which it would not offer an unreviewed expense.
    r = client.run(
        place.path(),
        {kAdminLogin, QStringLiteral("command 42"), QStringLiteral("expense-review"), QStringLiteral("quit")});
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 42 -> window TExpenseManagerForm"),
                  QStringLiteral("script: expense-review ok unreviewed"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    EXPECT_EQ(stored(), QStringList{QStringLiteral("C-SCRIPT/88.5/上门 调试/0/")});
}

INSTANTIATE_TEST_SUITE_P(Places, ExpenseScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
