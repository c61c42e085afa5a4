// The performance window on both databases: the period of each view kind,
// the figures of each salesperson in scope, currencies, and collections of
// another party under the same order number.
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include "AnalyseFixture.h"
#include "client/core/KzUiText.h"
#include "client/search/UserManager.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"

// Seeds a week of activities, customers, orders, contracts and collections for three users, then
// compares the performance window's figures with sums worked out by hand. SetUp logs in at a set
// time and switches to 张三, who sees himself and 李四 but not 赵六. A test calls open() first, then
// run() or the date edits with Button_Search; figures() reads the stored values from
// ClientDataSet1 and shown() the text the grid makes of them. These helpers share the window
// member, which stays null until open().
class UserManagerForm : public AnalyseClientTest
{
protected:
    // 2010-03-14 is a Sunday: the week runs from Monday 2010-03-08.
    void SetUp() override
    {
        ready = logInAsSystemUser(QDateTime(QDate(2010, 3, 14), QTime(10, 0), Qt::UTC));
        // Without a login nothing is seeded.
        if (!ready)
            return;
        kzInsertLookup(db(), QStringLiteral("D-SALES"), QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertUser(db(), kUserA, QStringLiteral("张三"), QStringLiteral("D-SALES"));
        kzInsertUser(db(), kUserB, QStringLiteral("李四"), QString());
        kzInsertUser(db(), kUserD, QStringLiteral("赵六"), QString());
        // This row brings 李四 into what the group may query. 赵六 has none, so his activity A4 and
        // customer C3 must not show up.
        row("Right_QueryRight", {{"Right_QueryRight_ID", "Q-B"}, {"User_ID", kUserB}, {"Right_Module_ID", group()}});
        // The login was made as the system user; from here on the session is 张三's, and the figures
        // are those of his scope.
        client->setUser_ID(kUserA);

        const auto act = [this](const char *id, const QString &user, const char *start, bool scheduler) {
            row("Cust_Active",
                {{"Cust_Active_ID", id},
                 {"User_ID", user},
                 {"Cust_Active_Start", at(start)},
                 {"IsScheduler", scheduler ? 1 : 0}});
        };
        act("A1", kUserA, "2010-03-08 09:00:00", false);
        act("A2", kUserA, "2010-03-14 23:30:00", false); // the last day counts whole
        // A scheduler entry is counted in SchedulerCount alone: for the week 张三 has ActiveCount 2
        // (A1, A2), SchedulerCount 1 and Total 3, which is 2 activities plus 1 new customer.
        act("A3", kUserA, "2010-03-10 09:00:00", true);
        act("A4", kUserD, "2010-03-10 09:00:00", false); // outside the scope
        act("A5", kUserA, "2010-03-07 09:00:00", false); // the Sunday before
        customer("C1", kUserA, QVariant(), at("2010-03-09 00:00:00"), 0);
        customer("C2", kUserB, QVariant(), at("2010-03-14 18:00:00"), 0);
        customer("C3", kUserD, QVariant(), at("2010-03-09 00:00:00"), 0);
        order("O1", "C1", 300, "RMB", true, at("2010-03-09 00:00:00"), "张三");
        order("O2", "C1", 50, "USD", true, at("2010-03-10 00:00:00"), "张三");
        // O3 differs from the others in its false flag and must stay out: the week gives 300 + 50
        // = 350 from two orders, not 1349 from three.
        order("O3", "C1", 999, "RMB", false, at("2010-03-10 00:00:00"), "张三");
        order("O4", "C2", 200, "RMB", true, at("2010-03-12 00:00:00"), "李四");
        // C2's account holds a collection under O1's number: not 张三's
        row("Sale_Prior_Gathering", {{"Sale_Prior_Gathering_ID", "G1"}, {"Sale_Prior_Gathering_Company_ID", "C1"}});
        row("Sale_Prior_Gathering", {{"Sale_Prior_Gathering_ID", "G2"}, {"Sale_Prior_Gathering_Company_ID", "C2"}});
        row("Sale_Prior_Gathering_In",
            {{"Sale_Prior_Gathering_In_ID", "I1"},
             {"Sale_Prior_Gathering_ID", "G1"},
             {"Sale_Prior_Gathering_In_OrderID", "SO-O1"},
             {"Sale_Prior_Gathering_In_Money", 100}});
        // Matching on the order number alone would give 张三 100 + 1000 = 1100. The collection has
        // to belong to the order's own customer as well, so he keeps 100 and 李四 keeps 150.
        row("Sale_Prior_Gathering_In",
            {{"Sale_Prior_Gathering_In_ID", "I2"},
             {"Sale_Prior_Gathering_ID", "G2"},
             {"Sale_Prior_Gathering_In_OrderID", "SO-O1"},
             {"Sale_Prior_Gathering_In_Money", 1000}});
        row("Sale_Prior_Gathering_In",
            {{"Sale_Prior_Gathering_In_ID", "I3"},
             {"Sale_Prior_Gathering_ID", "G2"},
             {"Sale_Prior_Gathering_In_OrderID", "SO-O4"},
             {"Sale_Prior_Gathering_In_Money", 150}});
        row("Contract",
            {{"Contract_ID", "K1"},
             {"User_Name", "张三"},
             {"Contract_Reviewed", 1},
             {"Contract_SignDate", at("2010-03-11 00:00:00")},
             {"Contract_Money", 500},
             {"CurrencyFormat", "RMB"}});
        // K2 has Contract_Reviewed 0, so 张三 shows one contract of 500 and not two of 1200.
        row("Contract",
            {{"Contract_ID", "K2"},
             {"User_Name", "张三"},
             {"Contract_Reviewed", 0},
             {"Contract_SignDate", at("2010-03-11 00:00:00")},
             {"Contract_Money", 700}});
    }
    void TearDown() override
    {
        // The window goes before the base class tears down. Left to the member's destructor, it
        // would outlive that teardown.
        window.reset();
        AnalyseClientTest::TearDown();
    }

    // A second call builds the new window before the old one is destroyed. The reference returned
    // is good until the next open() or TearDown.
    TUserManagerForm &open()
    {
        window.reset(CreateForm<TUserManagerForm>());
        window->resize(1280, 800);
        window->show();
        return *window;
    }
    // The rows of 张三 and 李四 in grid order of the columns.
    QStringList figures()
    {
        // This order fixes the order of values in the expected strings. A field without a value
        // reads as "-", as with 李四's department.
        static const QStringList fields = {"User_Name",     "Department",     "ActiveCount",  "NewCustCount",
                                           "Total",         "SchedulerCount", "SalesCount",   "SalesMoney",
                                           "SalesPayMoney", "ContractCount",  "ContractMoney"};
        QStringList rows;
        // Rows of other users are dropped here, so figures() cannot show that 赵六 is absent; the
        // empty range test reads User_Name directly for that.
        for (const QString &r : table(window->ClientDataSet1, fields))
            if (r.startsWith(QStringLiteral("张三")) || r.startsWith(QStringLiteral("李四")))
                rows << r;
        return rows;
    }
    // Returns the text as the grid formats it, which can differ from the stored value. "?" means
    // that the user has no row, as distinct from an empty cell.
    QString shown(const QString &user, const QString &field)
    {
        KzGridModel *model = window->KzGrid1->model();
        const int f = window->ClientDataSet1.fieldIndex(QStringLiteral("User_Name"));
        for (int r = 0; r < window->ClientDataSet1.RecordCount(); ++r)
            if (window->ClientDataSet1.valueAt(r, f).toString() == user)
                return model->cellText(r, model->columnByField(field));
        return QStringLiteral("?");
    }
    // The order matters: the view kind sets the two date edits, and the click then searches with
    // what they hold.
    void run(int kind)
    {
        window->KzRadioGroup1->setItemIndex(kind);
        window->KzRadioGroup1PropertiesChange();
        window->Button_Search->click();
    }

    std::unique_ptr<TUserManagerForm> window;
};

TEST_P(UserManagerForm, OpensOnTodayAndEachViewKindTakesItsDays)
{
    TUserManagerForm &w = open();
    EXPECT_EQ(w.KzRadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(w.KzDateEdit1->date(), QDate(2010, 3, 14));
    // Today alone holds A2 at 23:30 for 张三 and customer C2, registered at 18:00, for 李四. The
    // orders and contracts lie on earlier days.
    EXPECT_EQ(figures(), (QStringList{"张三|销售部|1|0|1|0|0|-|-|0|-", "李四|-|0|1|1|0|0|-|-|0|-"}));
    run(1);
    EXPECT_EQ(w.KzDateEdit1->date(), QDate(2010, 3, 8));
    EXPECT_EQ(w.KzDateEdit2->date(), QDate(2010, 3, 14));
    EXPECT_EQ(figures(), (QStringList{"张三|销售部|2|1|3|1|2|350|100|1|500", "李四|-|0|1|1|0|1|200|150|0|-"}));
    // the window as the user sees it, to be looked at (KZ_GRAB_DIR)
    const QImage picture = w.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    // The picture is saved only when KZ_GRAB_DIR is set. The database's name is part of the file
    // name, so the second run does not overwrite the first.
    if (const QString dir = qEnvironmentVariable("KZ_GRAB_DIR"); !dir.isEmpty())
        picture.save(
            QStringLiteral("%1/performance-%2.png").arg(dir, QString::fromStdString(testRoadName({GetParam(), 0}))));
    run(2);
    EXPECT_EQ(w.KzDateEdit1->date(), QDate(2010, 3, 1));
    EXPECT_EQ(w.KzDateEdit2->date(), QDate(2010, 3, 31));
    // The month adds only A5 of 7 March, so 张三's activities go from 2 to 3 and his total from 3 to
    // 4; the rest of the seeded data lies within the week.
    EXPECT_EQ(figures(), (QStringList{"张三|销售部|3|1|4|1|2|350|100|1|500", "李四|-|0|1|1|0|1|200|150|0|-"}));
}

TEST_P(UserManagerForm, ARangeWithNothingShowsEverySalespersonWithZeros)
{
    TUserManagerForm &w = open();
    // The dates are typed in and searched directly, because run() would replace them with those of
    // a view kind.
    w.KzDateEdit1->setDate(QDate(2011, 1, 1));
    w.KzDateEdit2->setDate(QDate(2011, 1, 2));
    w.Button_Search->click();
    EXPECT_EQ(figures(), (QStringList{"张三|销售部|0|0|0|0|0|-|-|0|-", "李四|-|0|0|0|0|0|-|-|0|-"}));
    // The data set holds no value here, which figures() gives as "-", while the grid shows a
    // formatted zero. The text is compared across two users and two money columns so that both
    // read alike.
    const QString zero = shown(QStringLiteral("张三"), QStringLiteral("SalesMoney"));
    EXPECT_FALSE(zero.isEmpty());
    EXPECT_TRUE(zero.contains(QStringLiteral("0.00"))) << zero.toStdString();
    EXPECT_EQ(shown(QStringLiteral("李四"), QStringLiteral("ContractMoney")), zero);
    // no user outside the scope
    EXPECT_EQ(table(w.ClientDataSet1, {"User_Name"}).filter(QStringLiteral("赵六")), QStringList());
}

TEST_P(UserManagerForm, WithoutDatesItAsksForThemAndKeepsTheRows)
{
    TUserManagerForm &w = open();
    const int before = w.ClientDataSet1.RecordCount();
    w.KzDateEdit2->clearDate();
    // Cleared just before the click, so the message found below can only come from this search.
    messages.errors.clear();
    w.Button_Search->click();
    EXPECT_TRUE(messages.errors.join(QLatin1Char('|')).contains(QStringLiteral("请先选择日期范围！")));
    EXPECT_EQ(w.ClientDataSet1.RecordCount(), before);
}

TEST_P(UserManagerForm, AnotherCurrencyCountsOnlyItsOrdersAndContracts)
{
    setMoneyType(true);
    // The names are separated by carriage returns, so index 1 is USD and index 2 is R'B. Both
    // settings are made before open(), as the window is expected to show the currency box from the
    // start.
    client->SystemOptions()->MoneyTypeList = QStringLiteral("RMB\rUSD\rR'B");
    TUserManagerForm &w = open();
    EXPECT_FALSE(w.cxComboBox2->isHidden());
    w.cxComboBox2->setCurrentIndex(1);
    run(1);
    if (GetParam() == TestRoad::LocalSqlite)
        kzGrabWidget(&w, QStringLiteral("UserManagerForm-currency"));
    // In USD only O2 is left: one order of 50 and no collection. K1 is in RMB and drops out, as
    // does 李四's O4, while the activity and customer counts stay as in the week without a currency.
    EXPECT_EQ(figures(), (QStringList{"张三|销售部|2|1|3|1|1|50|-|0|-", "李四|-|0|1|1|0|0|-|-|0|-"}));
    // a quote in a currency name is a value like any other
    w.cxComboBox2->setCurrentIndex(2);
    messages.errors.clear();
    w.Button_Search->click();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(figures(), (QStringList{"张三|销售部|2|1|3|1|0|-|-|0|-", "李四|-|0|1|1|0|0|-|-|0|-"}));
}

// The test below is also run on both databases, since gtest pairs suites and values at start-up
// and not in the order of the source.
INSTANTIATE_TEST_SUITE_P(Roads, UserManagerForm, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

TEST_P(UserManagerForm, PrintAndExportFollowTheirRights)
{
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-NOPRINT"), {{QStringLiteral("rcPrint"), 15}});
    // Set again after the group login, so the window opens for 张三 and the figures are his.
    client->setUser_ID(kUserA);
    TUserManagerForm &w = open();
    EXPECT_FALSE(w.Command(QStringLiteral("Menu_Print"))->isEnabled());
    // Taking the print right leaves export and the grid settings enabled: they do not hang on
    // rcPrint.
    EXPECT_TRUE(w.Command(QStringLiteral("Menu_Export"))->isEnabled());
    EXPECT_TRUE(w.Command(QStringLiteral("SetGrid"))->isEnabled());
    // the scope is the new group's: 张三 alone, 李四 is listed for the other group
    EXPECT_EQ(figures(), QStringList{"张三|销售部|1|0|1|0|0|-|-|0|-"});
}
