// The payment-account data module on a local SQLite file and on the
// throwaway PostgreSQL: the review postings (accounts found or made, names,
// currencies, balances from the lines), the order lists' paid amounts, the
// deletion of an order's lines, the window's postings and edits, and what a
// failed unit leaves behind.
#include <gtest/gtest.h>

#include "PriorGatheringFixture.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzSalesServices.h"
#include "client/orders/OrdersModule.h"
#include "client/orders/tests/OrdersSettingsFixture.h"
#include "client/testsupport/RegisteredModule.h"
#include "common/types/KzError.h"

namespace {

// One posting as a review would make it, in a form short enough for a table row. The amount is
// text, so "0.0001" reaches money() exactly as written.
struct Posting
{
    KzLineSide side;
    TPriorGatheringType kind;
    // post() converts these fields with fromLatin1, so ids and currencies have to stay within
    // Latin-1. Chinese text put here would arrive garbled.
    const char *company;
    const char *currency;
    const char *amount;
    const char *order = "S-1";
};

// An account that exists before the first posting. The currency is stored as given, so "" stays
// different from "RMB" in the table even though postings treat both as RMB.
struct PriorAccount
{
    const char *id;
    const char *company;
    const char *currency;
};

// A case starts from the accounts in before, applies the postings in order and then compares the
// whole account table. An empty before means that the first posting has to make its account.
struct PostingCase
{
    const char *name;
    QList<PriorAccount> before;
    QList<Posting> postings;
    // The balance is signed, receipts less payments: 100 out and 30 in gives -70. The comparison
    // is by position, so the entries have to stand in the order accounts() returns them, C1|RMB
    // before C1|USD.
    QStringList accounts; // company|stored currency|balance|name
};

class PriorGatheringTest : public PriorGatheringFixture
{
protected:
    // Calls the MoneyIn or MoneyOut overload that takes the kind, the amount and the order number.
    // The memo, the argument just before the date, stays empty.
    void post(const Posting &p)
    {
        const KzMoney amount = money(p.amount);
        const QString company = QString::fromLatin1(p.company);
        const QString currency = QString::fromLatin1(p.currency);
        const QString order = QString::fromLatin1(p.order);
        if (p.side == KzLineSide::In)
            module().MoneyIn(p.kind, amount, QString(), company, currency, order, QString(), today());
        else
            module().MoneyOut(p.kind, amount, QString(), company, currency, order, QString(), today());
    }
};

// The cases share one database, so each one first empties the three tables. An account left by an
// earlier case would be found instead of made, and its balance would carry over.
TEST_P(PriorGatheringTest, ReviewPostingsFindOrMakeOneAccountPerCompanyAndCurrency)
{
    const auto In = KzLineSide::In;
    const auto Out = KzLineSide::Out;
    // Two cases are easy to misread. With four decimals, 0.0001 in and 1234567.8909 out leave
    // -1234567.8908. For the account stored with an empty currency, the "RMB" and the "" posting
    // both land on it, 12 - 2 = 10, and its stored currency stays empty.
    const PostingCase cases[] = {
        {"the first posting makes the account in the order's currency",
         {},
         {{In, pgtCustomer, "C1", "USD", "100"}},
         {"C1|USD|100|客户C1"}},
        {"an empty currency makes an RMB account", {}, {{Out, pgtProvide, "P1", "", "40"}}, {"P1|RMB|-40|供应商P1"}},
        {"a channel's account takes the channel's name",
         {},
         {{In, pgtChannel, "CH1", "RMB", "5"}},
         {"CH1|RMB|5|渠道CH1"}},
        {"pgtNull leaves the name empty", {}, {{In, pgtNull, "X1", "RMB", "5"}}, {"X1|RMB|5|"}},
        {"a sale order of 100 with 30 paid",
         {},
         {{Out, pgtCustomer, "C1", "RMB", "100"}, {In, pgtCustomer, "C1", "RMB", "30"}},
         {"C1|RMB|-70|客户C1"}},
        {"receipts only: the balance is their total",
         {},
         {{In, pgtCustomer, "C1", "RMB", "10"}, {In, pgtCustomer, "C1", "RMB", "20.5"}},
         {"C1|RMB|30.5|客户C1"}},
        {"a USD order beside an RMB account makes a second account",
         {},
         {{In, pgtCustomer, "C1", "RMB", "10"}, {In, pgtCustomer, "C1", "USD", "7"}},
         {"C1|RMB|10|客户C1", "C1|USD|7|客户C1"}},
        {"a negative payment raises the balance", {}, {{Out, pgtCustomer, "C1", "RMB", "-15"}}, {"C1|RMB|15|客户C1"}},
        {"amounts keep four decimals",
         {},
         {{In, pgtCustomer, "C1", "RMB", "0.0001"}, {Out, pgtCustomer, "C1", "RMB", "1234567.8909"}},
         {"C1|RMB|-1234567.8908|客户C1"}},
        {"an account with an empty currency takes the RMB postings",
         {{"A-OLD", "C1", ""}},
         {{In, pgtCustomer, "C1", "RMB", "12"}, {Out, pgtCustomer, "C1", "", "2"}},
         {"C1||10|客户C1"}},
        {"a company the user may not see keeps its one account",
         {{"A-HIDDEN", "C9", "RMB"}},
         {{In, pgtCustomer, "C9", "RMB", "9"}},
         {"C9|RMB|9|客户C9"}},
    };
    for (const PostingCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The two line tables are emptied before the accounts their rows refer to.
        for (const char *table : {"Sale_Prior_Gathering_In", "Sale_Prior_Gathering_Out", "Sale_Prior_Gathering"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        // The name is written here with the customer prefix. For these cases the name expected at
        // the end is therefore the one the account already had, not one that a posting gave it.
        for (const PriorAccount &a : c.before)
            addAccount(QString::fromLatin1(a.id), QString::fromLatin1(a.company), QString::fromLatin1(a.currency),
                       QStringLiteral("客户") + QString::fromLatin1(a.company).mid(0));
        // The balances are checked after every posting, so a wrong balance that a later posting
        // happens to correct is still caught.
        for (const Posting &p : c.postings) {
            post(p);
            expectBalancesFollowLines();
        }
        EXPECT_EQ(accounts(), c.accounts);
    }
}

// A payment of -3.5 has to be stored with its sign. If the line held 3.5, a balance worked out
// from the lines would move the wrong way. The user is not an argument of the call, so "admin" has
// to come from the module's own session.
TEST_P(PriorGatheringTest, ALineStoresWhatItsBalanceMovesByWithTheUserAndDate)
{
    module().MoneyOut(pgtProvide, money("-3.5"), QString(), QStringLiteral("P1"), QStringLiteral("RMB"),
                      QStringLiteral("00000001"), QStringLiteral("备注"), today());
    const KzDataPacket rows =
        queryDb(db(),
                QStringLiteral("select Sale_Prior_Gathering_Out_Money, Sale_Prior_Gathering_Out_User, "
                               "Sale_Prior_Gathering_Out_Memo, Sale_Prior_Gathering_Out_Date "
                               "from Sale_Prior_Gathering_Out"));
    // With no row, or more than one, the reads below would say nothing about this posting, so the
    // test stops here.
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(moneyAt(rows, 0, 0), money("-3.5"));
    EXPECT_EQ(rows.rows.value(0).value(1).toString(), QStringLiteral("admin"));
    EXPECT_EQ(rows.rows.value(0).value(2).toString(), QStringLiteral("备注"));
    // The column is read as a date with a time, and only the day is compared with the date passed
    // in.
    EXPECT_EQ(rows.rows.value(0).value(3).toDateTime().date(), today());
}

// A valid posting for C1 comes first, so there is an account and a line that a failing call could
// damage. Both sides are tried.
TEST_P(PriorGatheringTest, AnEmptyCompanyFailsWithAnEmptyMessageAndChangesNothing)
{
    module().MoneyIn(pgtCustomer, money("5"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                     QStringLiteral("S-1"), QString(), today());
    const QStringList before = accounts();
    for (KzLineSide side : {KzLineSide::In, KzLineSide::Out}) {
        // The error is caught by hand because its message has to be empty. A check on the message
        // text alone could not tell that from no error at all, which is why reaching the line
        // after the call counts as a failure.
        try {
            if (side == KzLineSide::In)
                module().MoneyIn(pgtCustomer, money("5"), QString(), QString(), QStringLiteral("RMB"),
                                 QStringLiteral("S-2"), QString(), today());
            else
                module().MoneyOut(pgtCustomer, money("5"), QString(), QString(), QStringLiteral("RMB"),
                                  QStringLiteral("S-2"), QString(), today());
            ADD_FAILURE() << "no error";
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().isEmpty());
        }
    }
    EXPECT_EQ(accounts(), before);
    // S-2 must be missing from both sides: neither failed call may leave a line without an
    // account.
    EXPECT_EQ(lines(KzLineSide::In), QStringList{QStringLiteral("S-1|5|C1")});
    EXPECT_TRUE(lines(KzLineSide::Out).isEmpty());
}

// Every kind numbers its documents from 00000001: a customer's sale order, a
// second customer's sale order and a supplier's purchase all carry that
// number. Each order list counts only the lines on its party's accounts, and
// unreviewing one leaves the others' lines and paid amounts.
TEST_P(PriorGatheringTest, SameNumberedDocumentsOfTwoPartiesKeepTheirOwnLinesAndPaidAmounts)
{
    const QString no = QStringLiteral("00000001");
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-1"), no, QStringLiteral("C1"), "100");
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-2"), no, QStringLiteral("C2"), "80");
    addOrder(QStringLiteral("Stock"), QStringLiteral("ST-1"), no, QStringLiteral("P1"), "60");
    auto &m = module();
    const QDate d = today();
    // An order's total and its payments go to opposite sides. C1 in RMB gets 100 out and 30 in, so
    // -70. C2 gets 80 out and 80 in, so 0. The supplier is the mirror image: 60 in for the
    // purchase and 20 out as paid, so 40.
    m.MoneyOut(pgtCustomer, money("100"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"), no, QString(), d);
    m.MoneyIn(pgtCustomer, money("30"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"), no, QString(), d);
    // This receipt goes to a second account of C1 under the same order number. It shows whether
    // the order list adds up all accounts of the party, and whether a deletion keeps to one
    // currency.
    m.MoneyIn(pgtCustomer, money("4"), QString(), QStringLiteral("C1"), QStringLiteral("USD"), no, QString(), d);
    m.MoneyOut(pgtCustomer, money("80"), QString(), QStringLiteral("C2"), QStringLiteral("RMB"), no, QString(), d);
    m.MoneyIn(pgtCustomer, money("80"), QString(), QStringLiteral("C2"), QStringLiteral("RMB"), no, QString(), d);
    m.MoneyIn(pgtProvide, money("60"), QString(), QStringLiteral("P1"), QStringLiteral("RMB"), no, QString(), d);
    m.MoneyOut(pgtProvide, money("20"), QString(), QStringLiteral("P1"), QStringLiteral("RMB"), no, QString(), d);
    expectBalancesFollowLines();

    // Paid / remaining / settled of each order of a kind.
    auto orderList = [&](int kind) {
        // Kind 0 lists the sales to customers and kind 1 the purchases from suppliers.
        m.SearchByOrder(kind, QDate(), QDate());
        QStringList out;
        // The serial number is left out of the text because all the orders share it. The party's
        // id is what tells the rows apart.
        for (m.OrderDataSet.First(); !m.OrderDataSet.Eof(); m.OrderDataSet.Next())
            out << QStringList{m.OrderDataSet.FieldByName(QStringLiteral("Cust_ID")).AsString(),
                               m.OrderDataSet.FieldByName(QStringLiteral("PayMoney")).AsCurrency().toString(),
                               m.OrderDataSet.FieldByName(QStringLiteral("ArrearageMoney")).AsCurrency().toString(),
                               m.OrderDataSet.FieldByName(QStringLiteral("OrderCompleted")).AsBoolean()
                                   ? QStringLiteral("settled")
                                   : QStringLiteral("open")}
                       .join(u'|');
        // Sorted, so the comparison does not depend on the order in which the module returns the
        // rows.
        out.sort();
        return out;
    };
    // C1 has paid 30 + 4 = 34, the USD amount being added without conversion, and 100 - 34 = 66
    // remains. The 100 posted out for the order itself does not count as paid. For a purchase the
    // sides swap: the 20 out is the payment and the 60 in is not.
    EXPECT_EQ(orderList(0), (QStringList{"C1|34|66|open", "C2|80|0|settled"}));
    EXPECT_EQ(orderList(1), (QStringList{"P1|20|40|open"}));

    // Unreviewing C1's order: its RMB lines go, its USD account keeps its
    // line, the others keep theirs.
    m.DeleteBySerialNo(no, QStringLiteral("C1"), QString());
    expectBalancesFollowLines();
    // C1's RMB account goes from -70 to 0 and stays in the table. Deleting an order's lines does
    // not delete the account they were on. The empty currency in the call stood for RMB, so the
    // USD account keeps its 4.
    EXPECT_EQ(accounts(), (QStringList{"C1|RMB|0|客户C1", "C1|USD|4|客户C1", "C2|RMB|0|客户C2", "P1|RMB|40|供应商P1"}));
    EXPECT_EQ(lines(KzLineSide::In), (QStringList{no + "|4|C1", no + "|60|P1", no + "|80|C2"}));
    EXPECT_EQ(lines(KzLineSide::Out), (QStringList{no + "|20|P1", no + "|80|C2"}));
    // Only the USD receipt is still counted for C1, so 4 is paid and 96 remains. The order row
    // itself is untouched by the deletion.
    EXPECT_EQ(orderList(0), (QStringList{"C1|4|96|open", "C2|80|0|settled"}));
    EXPECT_EQ(orderList(1), (QStringList{"P1|20|40|open"}));

    // A number without lines changes nothing.
    const QStringList before = accounts();
    // P1 does have an RMB account, so the number is the only thing that fails to match.
    m.DeleteBySerialNo(QStringLiteral("99999999"), QStringLiteral("P1"), QStringLiteral("RMB"));
    EXPECT_EQ(accounts(), before);
}

// The limit is strict. 100 - 99.9901 leaves 0.0099, which is settled, while 100 - 99.99 leaves
// exactly 0.01, which is still open. An overpaid order has a negative remainder and is settled
// too.
TEST_P(PriorGatheringTest, AnOrderIsSettledWhenLessThanOneCentRemains)
{
    struct Case
    {
        const char *serial;
        const char *order;
        const char *paid; // nullptr: no line
        bool settled;
    } cases[] = {
        {"S-0099", "100", "99.9901", true}, {"S-0100", "100", "99.99", false}, {"S-OVER", "100", "120", true},
        {"S-NONE", "100", nullptr, false},  {"S-ZERO", "0", nullptr, true},
    };
    for (const Case &c : cases) {
        addOrder(QStringLiteral("Sale_Order"), QStringLiteral("ID-") + QLatin1String(c.serial), QLatin1String(c.serial),
                 QStringLiteral("C1"), c.order);
        // Without a line there is no amount to add up, and the order must still get a usable
        // result: 100 unpaid is open, and an order of 0 is settled at once.
        if (c.paid)
            module().MoneyIn(pgtCustomer, money(c.paid), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                             QLatin1String(c.serial), QString(), today());
    }
    module().SearchByOrder(0, QDate(), QDate());
    KzDataSet &orders = module().OrderDataSet;
    EXPECT_EQ(orders.RecordCount(), int(std::size(cases)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        // The check below reads whichever row is current, so a failed search has to end the test.
        ASSERT_TRUE(orders.Locate(QStringLiteral("SerialNO"), QLatin1String(c.serial)));
        EXPECT_EQ(orders.FieldByName(QStringLiteral("OrderCompleted")).AsBoolean(), c.settled);
    }
    // The paid and settled columns are worked out for display. Filling them in must not leave rows
    // marked as changed.
    EXPECT_EQ(orders.ChangeCount(), 0);
}

// Four orders are stored and each list may show one. A9 belongs to C9, whose owner is outside the
// user's scope, AU is not reviewed, and ACH belongs to a channel.
TEST_P(PriorGatheringTest, TheOrderListTakesOnlyReviewedOrdersOfPartiesInTheUsersScope)
{
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-1"), QStringLiteral("A1"), QStringLiteral("C1"), "10");
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-9"), QStringLiteral("A9"), QStringLiteral("C9"), "10");
    addOrder(QStringLiteral("Sale_Order"), QStringLiteral("SO-CH"), QStringLiteral("ACH"), QStringLiteral("CH1"), "10");
    // Inserted directly so that the review column can be 0. The party is C1, which the user may
    // see, so only the missing review can keep this order out.
    db().exec(QStringLiteral("insert into Sale_Order (Sale_Order_ID, Sale_Order_SerialNO, Cust_ID, Sale_Order_Money, "
                             "Sale_Order_Review) values ('SO-U', 'AU', 'C1', 5, 0)"));
    module().SearchByOrder(0, QDate(), QDate());
    EXPECT_EQ(module().OrderDataSet.RecordCount(), 1);
    EXPECT_EQ(module().OrderDataSet.FieldByName(QStringLiteral("SerialNO")).AsString(), QStringLiteral("A1"));
    // Kind 4 reads the same Sale_Order table but takes the channel's order, which kind 0 left out.
    module().SearchByOrder(4, QDate(), QDate());
    EXPECT_EQ(module().OrderDataSet.RecordCount(), 1);
    EXPECT_EQ(module().OrderDataSet.FieldByName(QStringLiteral("SerialNO")).AsString(), QStringLiteral("ACH"));
}

// In the window the line is first entered in the detail data set. The two-argument MoneyIn or
// MoneyOut then finds or makes the account, puts its id on the line, saves and returns the id.
TEST_P(PriorGatheringTest, AWindowLineCarriesTheAccountItsPostingMade)
{
    auto &m = module();
    // The two-argument calls are not given a kind. CurrentType supplies it, and with it the
    // channel's name on the new account.
    m.CurrentType = pgtChannel;
    m.LoadDetailIn();
    KzDataSet &in = m.Detail_In_DataSet;
    in.Append();
    in.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_ID")).setValue(QStringLiteral("L-1"));
    in.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_Money")).setAsCurrency(money("25"));
    in.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_OrderID")).setValue(QStringLiteral("S-W"));
    // The new row has not been posted in the data set at this point, whereas the payment line
    // further down is. Both ways have to work.
    const QString account = m.MoneyIn(QStringLiteral("CH1"), QStringLiteral("USD"));
    ASSERT_FALSE(account.isEmpty());
    // No pending change means that the line was saved by the call, which the query below confirms
    // in the database.
    EXPECT_EQ(in.ChangeCount(), 0);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Sale_Prior_Gathering_In where "
                                        "Sale_Prior_Gathering_ID=%1 and Sale_Prior_Gathering_In_ID='L-1'")
                             .arg(db().p(1)),
                         {account}),
              1);
    EXPECT_EQ(accounts(), QStringList{"CH1|USD|25|渠道CH1"});
    // The window's account list shows it with its balance.
    ASSERT_TRUE(m.MainDataSet.Locate(QStringLiteral("Sale_Prior_Gathering_ID"), account));
    EXPECT_EQ(m.MainDataSet.FieldByName(QStringLiteral("Sale_Prior_Gathering_Money")).AsCurrency(), money("25"));
    // A made account shows its company's owner and department.
    EXPECT_EQ(m.MainDataSet.FieldByName(QStringLiteral("User_Name")).AsString(), QStringLiteral("张三"));
    EXPECT_EQ(m.MainDataSet.FieldByName(QStringLiteral("Department_Name")).AsString(), QStringLiteral("销售部"));
    // The row for the new account is already stored, so it must not look like an edit that still
    // has to be saved.
    EXPECT_EQ(m.MainDataSet.ChangeCount(), 0);

    // A payment line of the same company and currency goes to that account.
    m.LoadDetailOut();
    KzDataSet &out = m.Detail_Out_DataSet;
    out.Append();
    out.FieldByName(QStringLiteral("Sale_Prior_Gathering_Out_ID")).setValue(QStringLiteral("L-2"));
    out.FieldByName(QStringLiteral("Sale_Prior_Gathering_Out_Money")).setAsCurrency(money("5"));
    out.Post();
    // Getting the same id back proves that no second account was made, and the balance becomes 25
    // - 5 = 20.
    EXPECT_EQ(m.MoneyOut(QStringLiteral("CH1"), QStringLiteral("USD")), account);
    EXPECT_EQ(accounts(), QStringList{"CH1|USD|20|渠道CH1"});
    expectBalancesFollowLines();
}

// The line's own account moves, whatever company and currency the editor was
// opened for: here one the company has no account in. A line whose account
// is gone is refused.
TEST_P(PriorGatheringTest, AnEditedLineMovesItsOwnAccountsBalanceOrIsRefusedWhenThatAccountIsGone)
{
    auto &m = module();
    m.MoneyIn(pgtCustomer, money("10"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"), QStringLiteral("S-1"),
              QString(), today());
    // The account list is loaded first, because LoadDetailIn is expected to bring the line of the
    // account that is current in it.
    m.Search(QString(), QString(), QString());
    ASSERT_EQ(m.MainDataSet.RecordCount(), 1);
    m.LoadDetailIn();
    KzDataSet &in = m.Detail_In_DataSet;
    ASSERT_EQ(in.RecordCount(), 1);
    in.Edit();
    in.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_Money")).setAsCurrency(money("15"));
    in.Post();
    // C1 has no USD account. The edit must neither make one nor fail, but take the RMB account
    // from 10 to 15.
    m.MoneyInEdit(QStringLiteral("C1"), QStringLiteral("USD"));
    EXPECT_EQ(lines(KzLineSide::In), QStringList{"S-1|15|C1"});
    EXPECT_EQ(accounts(), QStringList{"C1|RMB|15|客户C1"});
    EXPECT_EQ(m.MainDataSet.FieldByName(QStringLiteral("Sale_Prior_Gathering_Money")).AsCurrency(), money("15"));

    // Removes the account behind the module's back, so the line now refers to an account that does
    // not exist.
    db().exec(QStringLiteral("delete from Sale_Prior_Gathering"));
    in.Edit();
    in.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_Money")).setAsCurrency(money("20"));
    in.Post();
    EXPECT_EQ(errorOf([&] { m.MoneyInEdit(QStringLiteral("C1"), QString()); }),
              QStringLiteral("该往来单位没有此币种的账户！"));
    // The stored amount is still 15 and not the refused 20. The company part is empty because
    // there is no account left to read it from.
    EXPECT_EQ(lines(KzLineSide::In), QStringList{"S-1|15|"});
}

TEST_P(PriorGatheringTest, DeletingALineAsksAndSetsTheBalanceFromTheLinesLeft)
{
    auto &m = module();
    for (const char *amount : {"10", "5"})
        m.MoneyIn(pgtCustomer, money(amount), QString(), QStringLiteral("C2"), QStringLiteral("RMB"),
                  QStringLiteral("S-") + QLatin1String(amount), QString(), today());
    m.Search(QString(), QString(), QString());
    m.LoadDetailIn();
    ASSERT_TRUE(m.Detail_In_DataSet.Locate(QStringLiteral("Sale_Prior_Gathering_In_OrderID"), QStringLiteral("S-10")));

    // The answer is set before the call because the deletion asks its question while it runs.
    // After a No, both lines still count: 10 + 5 = 15.
    messages.answer = KzClientMessages::No;
    m.DeleteInLine(m.MainDataSet, m.Detail_In_DataSet);
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("确实要删除该记录吗？")});
    EXPECT_EQ(accounts(), QStringList{"C2|RMB|15|客户C2"});

    messages.answer = KzClientMessages::Yes;
    // The row is not searched for again, so the refused attempt must have left the cursor on S-10.
    // With that line gone, the balance is the 5 of the line that remains.
    m.DeleteInLine(m.MainDataSet, m.Detail_In_DataSet);
    EXPECT_EQ(lines(KzLineSide::In), QStringList{"S-5|5|C2"});
    EXPECT_EQ(accounts(), QStringList{"C2|RMB|5|客户C2"});
    EXPECT_EQ(m.MainDataSet.FieldByName(QStringLiteral("Sale_Prior_Gathering_Money")).AsCurrency(), money("5"));
}

TEST_P(PriorGatheringTest, ARolledBackCallersUnitLeavesNothingAndTheGridsAreLoadedAgain)
{
    auto &m = module();
    m.MoneyIn(pgtCustomer, money("10"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"), QStringLiteral("S-1"),
              QString(), today());
    const QStringList before = accounts();
    {
        // The postings below join this unit instead of committing by themselves. Leaving the block
        // without commit() rolls both of them back together.
        KzUnitOfWork work(*access);
        m.MoneyOut(pgtCustomer, money("3"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"),
                   QStringLiteral("S-2"), QString(), today());
        m.MoneyIn(pgtProvide, money("8"), QString(), QStringLiteral("P2"), QStringLiteral("RMB"), QStringLiteral("S-2"),
                  QString(), today());
        // Inside the unit the list already shows both accounts, C1 and the new P2, although
        // nothing is committed yet. This is the state that the rollback has to clear from the
        // screen.
        EXPECT_EQ(m.MainDataSet.RecordCount(), 2);
        // The caller's review fails after its postings: no commit.
    }
    EXPECT_EQ(accounts(), before);
    expectBalancesFollowLines();
    // The grids show what the database holds again: P2's account is gone,
    // C1's balance is the stored one.
    ASSERT_TRUE(waitUntil([&] { return m.MainDataSet.RecordCount() == 0; }));
    // The reload after the rollback does not happen at once, hence the wait above. A fresh search
    // then has to show C1 alone, with 10 and not 7.
    m.Search(QString(), QString(), QString());
    EXPECT_EQ(m.MainDataSet.RecordCount(), 1);
    EXPECT_EQ(m.MainDataSet.FieldByName(QStringLiteral("Sale_Prior_Gathering_Money")).AsCurrency(), money("10"));
}

TEST_P(PriorGatheringTest, APostingFailingAtItsSaveLeavesNothingAndReloadsBeforeTheError)
{
    auto &m = module();
    m.MoneyIn(pgtCustomer, money("10"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"), QStringLiteral("S-1"),
              QString(), today());
    m.Search(QString(), QString(), QString());
    const QStringList before = accounts();
    // Makes the database refuse inserts of payment lines, so the posting fails only when it is
    // saved.
    failOn(QStringLiteral("Sale_Prior_Gathering_Out"), QStringLiteral("insert"));
    // The two companies fail differently. C1 has an account whose balance must go back to 10,
    // while C2 has none, so an account made for it must disappear again.
    for (const char *company : {"C1", "C2"}) {
        SCOPED_TRACE(company);
        EXPECT_FALSE(errorOf([&] {
                         m.MoneyOut(pgtCustomer, money("4"), QString(), QLatin1String(company), QStringLiteral("RMB"),
                                    QStringLiteral("S-2"), QString(), today());
                     }).isEmpty());
        // The list is checked straight after the error, without waiting. By the time the caller
        // sees the error, the reload has to be complete.
        EXPECT_EQ(accounts(), before);
        // No account the database lacks, no balance it does not hold.
        EXPECT_EQ(m.MainDataSet.RecordCount(), 1);
        EXPECT_EQ(m.MainDataSet.FieldByName(QStringLiteral("Sale_Prior_Gathering_Money")).AsCurrency(), money("10"));
    }
    // The same posting has to work once the cause is gone, 10 - 4 = 6, which shows that the failed
    // attempts left the module usable.
    dropFailure(QStringLiteral("Sale_Prior_Gathering_Out"), QStringLiteral("insert"));
    m.MoneyOut(pgtCustomer, money("4"), QString(), QStringLiteral("C1"), QStringLiteral("RMB"), QStringLiteral("S-2"),
               QString(), today());
    EXPECT_EQ(accounts(), QStringList{"C1|RMB|6|客户C1"});
}

TEST_P(PriorGatheringTest, TheOrdersModuleInstallsTheMakerThatOtherModulesReachThroughTheRegistry)
{
    // Registered for this case alone, as the program registers it at start.
    const KzRegisteredModule registered{QStringLiteral("orders"), kzRegisterOrdersModule};
    // Registering the module has to install this function. Other modules use it to get the payment
    // accounts without knowing the class behind the interface.
    const KzPriorGatheringServices::MakeDataModuleFn &make = KzPriorGatheringServices::makeDataModule();
    ASSERT_TRUE(make);
    auto *face = dynamic_cast<IPriorGatheringManagerDM *>(
        client->GetDataModule(QString::fromLatin1(IPriorGatheringManagerDM::RegistryName), make));
    ASSERT_NE(face, nullptr);
    face->MoneyIn(pgtProvide, money("60"), QString(), QStringLiteral("P1"), QStringLiteral("RMB"),
                  QStringLiteral("ST-1"), QString(), today());
    // The posting and its deletion both go through the interface alone. The 60 is taken back, and
    // the account stays with 0.
    face->DeleteBySerialNo(QStringLiteral("ST-1"), QStringLiteral("P1"), QStringLiteral("RMB"));
    EXPECT_EQ(accounts(), QStringList{"P1|RMB|0|供应商P1"});
    // The same instance on every call.
    EXPECT_EQ(dynamic_cast<IPriorGatheringManagerDM *>(
                  client->GetDataModule(QString::fromLatin1(IPriorGatheringManagerDM::RegistryName))),
              face);
    // Takes the maker out again so that it does not outlast this case. It comes last because make
    // is only a reference to what makeDataModule() returned.
    KzPriorGatheringServices::setMakeDataModule({});
}

// One lock row per company and currency (an empty currency being RMB),
// taken once per unit however often the unit's postings ask for it.
TEST_P(PriorGatheringTest, AUnitTakesEachAccountsLockRowOnce)
{
    KzUnitOfWork work(*access);
    // "" and "RMB" name the same account here, so these two entries must come down to one lock
    // row.
    module().LockAccounts({{QStringLiteral("C1"), QString()}, {QStringLiteral("C1"), QStringLiteral("RMB")}});
    // These postings run in the unit that already holds the lock, and they name the currency as
    // "". Their total is 1 + 2 = 3.
    for (const char *amount : {"1", "2"})
        module().MoneyIn(pgtCustomer, money(amount), QString(), QStringLiteral("C1"), QString(), QStringLiteral("S-1"),
                         QString(), today());
    work.commit();
    EXPECT_EQ(accounts(), QStringList{"C1|RMB|3|客户C1"});
    // This reads the counter in the lock row, not the number of rows. It stays at 1 only if the
    // repeated requests within the unit did not raise it again. The name of the row carries RMB,
    // never the empty currency.
    EXPECT_EQ(db().count(QStringLiteral("select SerialLock_Count from SerialLock where "
                                        "SerialLock_Name='PriorGathering:C1:RMB'")),
              1);
}

TEST_P(PriorGatheringTest, TheAccountListSearchesByNameDepartmentAndOwnerWithinTheUsersScope)
{
    // C9 gets its posting like the others, although the user may not see it. The scope limits what
    // a search shows, not which accounts can be posted to.
    for (const char *company : {"C1", "C2", "C3", "C9"})
        module().MoneyIn(pgtCustomer, money("1"), QString(), QLatin1String(company), QStringLiteral("RMB"),
                         QStringLiteral("S-1"), QString(), today());
    module().MoneyIn(pgtProvide, money("1"), QString(), QStringLiteral("P1"), QStringLiteral("RMB"),
                     QStringLiteral("S-1"), QString(), today());
    // An empty text means no filter, and filters that are set must all match: the department alone
    // gives three companies, and adding an owner leaves C3. Spaces around a name are ignored. The
    // channel row is empty because no channel has an account here.
    struct Case
    {
        TPriorGatheringType kind;
        const char *name;
        const char *department;
        const char *owner;
        QStringList companies;
    } cases[] = {
        {pgtCustomer, "", "", "", {"C1", "C2", "C3"}}, // C9's owner is outside the scope
        {pgtCustomer, " 客户C1 ", "", "", {"C1"}},
        {pgtCustomer, "", "销售部", "", {"C1", "C2", "C3"}},
        {pgtCustomer, "", "服务部", "", {}},
        {pgtCustomer, "", "销售部", "李四", {"C3"}},
        {pgtProvide, "", "", "", {"P1"}},
        {pgtChannel, "", "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.department + "/" + c.owner);
        // Search has no argument for the kind, so CurrentType has to be set before it is called.
        module().CurrentType = c.kind;
        // These texts contain Chinese, so they are converted from UTF-8 and not with the
        // fromLatin1 used for the ids.
        module().Search(QString::fromUtf8(c.name), QString::fromUtf8(c.department), QString::fromUtf8(c.owner));
        QStringList found;
        KzDataSet &list = module().MainDataSet;
        for (list.First(); !list.Eof(); list.Next())
            found << list.FieldByName(QStringLiteral("Sale_Prior_Gathering_Company_ID")).AsString();
        found.sort();
        EXPECT_EQ(found, c.companies);
    }
}

// Runs every case above once on SQLite and once on PostgreSQL, so module behaviour that differs
// between the two shows up as a failure on one road. Without this line none of the TEST_P cases
// would run.
INSTANTIATE_TEST_SUITE_P(Roads, PriorGatheringTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
