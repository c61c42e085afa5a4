// Every analysis over one small fixture on both databases, against figures
// counted by hand: distinct keys before counting, fractions as real numbers,
// null dates as their own label, the three scope rules, the currency variants.
#include <QVariantList>

#include <functional>

#include <gtest/gtest.h>

#include "AnalyseFixture.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

namespace {

// Runs the analysis routines of the data module against one seeded fixture and compares the rows
// they leave in its datasets with fixed figures. Most routines are covered by a table of cases,
// each pairing a call with the dataset it fills, the columns to read and the rows expected.
// Further tests look at what such texts cannot show: field types, narrowing conditions, refused
// class fields, and datasets being replaced by the next run. The currency option is shared state
// that changes the result's columns, so it has to be set before the run it is meant for.
struct Case
{
    // Printed when the case fails; the loop gives no other hint which entry it was.
    const char *what;
    bool moneyType;
    // The routines leave their rows in a member of the form, so the lambda makes the call and
    // hands back the dataset it filled. Returning another member would compare an earlier result.
    std::function<KzDataSet &(TAnalyseDM_Form &)> run;
    QStringList fields;
    // One text per row, the cells in the order of the fields and joined by a bar, with a dash for
    // null. The lists are compared whole, so row order and duplicate rows count too.
    QStringList expected;
};

// Stands for both the condition fields and the condition values, which are parallel lists; empty
// means no narrowing.
const QVariantList kNone;

} // namespace

class AnalyseQueries : public AnalyseClientTest
{
protected:
    // The lambdas take the form as a parameter and capture nothing, so the table can be built
    // without a fixture object.
    static QList<Case> cases()
    {
        using DM = TAnalyseDM_Form;
        return {
            // C1 (3 contacts, 2 activities) counts once; C2 only shared, C3
            // by the group's scope; C4 foreign; C5 has no rate.
            {"class counts each customer once",
             false,
             [](DM &d) -> KzDataSet & {
                 // Four customers are counted: C1 and C2 under A, C3 under B, and C5 under a dash,
                 // because a null rate is a class of its own here.
                 d.Analyse_Class(kNone, QStringLiteral("Cust_Rate"), kNone);
                 return d.Analyse_ClassDataSet;
             },
             {"class_name", "num"},
             {"-|1", "A|2", "B|1"}},
            {"registration trend leaves out a customer without a date",
             false,
             [](DM &d) -> KzDataSet & {
                 // Gives 2 + 1 = 3 of the four customers of the classification. The forecast
                 // trends below treat a missing date differently and keep it under a dash.
                 d.Analyse_Trend(kNone, kNone);
                 return d.Analyse_TrendDataSet;
             },
             {"Trend_Month", "Trend_Num"},
             {"2010-03|2", "2010-04|1"}},
            {"keeping: activities and completed forecasts",
             false,
             [](DM &d) -> KzDataSet & {
                 // Customers with nothing to count still get a row, with a null count; channel
                 // keeping further down gives 0 instead.
                 d.Analyse_Keep(kNone, kNone);
                 return d.Analyse_KeepDataSet;
             },
             {"Cust_ID", "Keep_Count", "Keep_First_Time", "Keep_Last_Time", "Keep_User_Name", "Keep_FirstSale",
              "Keep_LastSale"},
             {"C1|4|2010-03-06|2010-03-12|张三|2010-03-15|2010-03-20", "C2|-|-|-|李四|2010-04-02|2010-04-02",
              "C3|-|-|-|王五|-|-"}},
            {"contribution",
             false,
             [](DM &d) -> KzDataSet & {
                 // Class A is 100 - 5 + 200 = 295 from three forecasts, so the negative one is
                 // both counted and summed.
                 d.Analyse_Contribute(kNone, QStringLiteral("Cust_Rate"), kNone);
                 return d.Analyse_ContributeDataSet;
             },
             {"class_name", "SaleCount", "SaleSum"},
             {"A|3|295", "B|1|30"}},
            {"contribution per currency",
             true,
             [](DM &d) -> KzDataSet & {
                 // The same 295 splits by currency into 95 in RMB and 200 in USD, and the class
                 // appears once per currency.
                 d.Analyse_Contribute(kNone, QStringLiteral("Cust_Rate"), kNone);
                 return d.Analyse_ContributeDataSet;
             },
             {"class_name", "CurrencyFormat", "SaleCount", "SaleSum"},
             {"A|RMB|2|95", "A|USD|1|200", "B|RMB|1|30"}},
            // P2's customer is only shared with the user: left out here.
            {"project classification without shared customers",
             false,
             [](DM &d) -> KzDataSet & {
                 // The project routines fill the dataset passed as first argument, so the lambda
                 // must return that same one.
                 d.Analyse_ProjectType(d.Analyse_ProjectTypeDataSet, kNone, QStringLiteral("Project_State"), kNone, 1);
                 return d.Analyse_ProjectTypeDataSet;
             },
             {"class_name", "num"},
             {"进行|1"}},
            {"project detail",
             false,
             [](DM &d) -> KzDataSet & {
                 // For C2 the forecast and sale figures are null, counts included, while the
                 // activity, task and competitor counts are 0. Both forms are expected as they
                 // stand.
                 d.Analyse_ProjectDetail(d.Analyse_ProjectDataSet, kNone, kNone, 1, 1);
                 return d.Analyse_ProjectDataSet;
             },
             {"Cust_ID", "Chance_Count", "Chance_sum", "SalesForecastSum", "SalesForecastCount", "SaleSum", "SaleCount",
              "ActiveCount", "TaskCount", "CompetitorCount", "ActiveHistoryCount"},
             {"C1|1|40|100|1|100|1|1|1|0|1", "C2|1|80|-|-|-|-|0|0|0|0"}},
            {"forecast list",
             false,
             [](DM &d) -> KzDataSet & {
                 // These four rows are the source of the forecast figures below: 100 and -5 for
                 // C1, 200 for C2, and 30 without a date for C3.
                 d.SaleAnalyse_List(kNone, kNone);
                 return d.Analyse_SaleDetailDataSet;
             },
             {"Cust_ID", "SaleDate", "Sum1"},
             {"C1|2010-03-15|100", "C1|2010-03-20|-5", "C2|2010-04-02|200", "C3|-|30"}},
            // -5 counts here and not in the trends.
            {"forecast totals per customer",
             false,
             [](DM &d) -> KzDataSet & {
                 // C1 gives 100 - 5 = 95 over two rows. C3 keeps its sum although its only row has
                 // no date, which leaves both dates null.
                 d.SaleAnalyse_Gather(kNone, kNone);
                 return d.Analyse_SaleGatherDataSet;
             },
             {"Cust_ID", "SaleCount", "SaleSum", "FirstDate", "LastDate"},
             {"C1|2|95|2010-03-15|2010-03-20", "C2|1|200|2010-04-02|2010-04-02", "C3|1|30|-|-"}},
            {"forecast classification",
             false,
             [](DM &d) -> KzDataSet & {
                 // A is 95 for C1 plus 200 for C2; B is the 30 of C3.
                 d.Analyse_SaleAnalyse_Class(kNone, QStringLiteral("Cust_Rate"), kNone);
                 return d.Analyse_SaleAnalyse_ClassDataSet;
             },
             {"class_name", "salesum"},
             {"A|295", "B|30"}},
            {"forecast month trend",
             false,
             [](DM &d) -> KzDataSet & {
                 // March shows 100 and not 95, because the trends leave out the negative forecast.
                 // The undated 30 is kept under a dash.
                 d.Analyse_SaleAnalyse_Trend_Month(kNone, kNone);
                 return d.Analyse_SaleAnalyse_TrendDataSet;
             },
             {"Trend", "sum1"},
             {"-|30", "2010-03|100", "2010-04|200"}},
            {"forecast quarter trend per currency",
             true,
             [](DM &d) -> KzDataSet & {
                 // The label is the year and the quarter number: March falls into 2010-1 and April
                 // into 2010-2.
                 d.Analyse_SaleAnalyse_Trend_Quarter(kNone, kNone);
                 return d.Analyse_SaleAnalyse_TrendDataSet;
             },
             {"Trend", "CurrencyFormat", "sum1"},
             {"-|RMB|30", "2010-1|RMB|100", "2010-2|USD|200"}},
            {"forecast year trend",
             false,
             [](DM &d) -> KzDataSet & {
                 // 100 + 200 = 300, across currencies because the money type is off for this case.
                 d.Analyse_SaleAnalyse_Trend_Year(kNone, kNone);
                 return d.Analyse_SaleAnalyse_TrendDataSet;
             },
             {"Trend", "sum1"},
             {"-|30", "2010|300"}},
            {"forecast ranking by department",
             false,
             [](DM &d) -> KzDataSet & {
                 // The ranking counts the negative forecast again: 95 + 200 = 295 for the one
                 // department and 30 for the other.
                 d.Analyse_SaleAnalyse_Sort(QStringLiteral("fieldvalue"), kNone, kNone);
                 return d.Analyse_SaleAnalyse_SortDataSet;
             },
             {"Sort_Name", "sum1"},
             {"服务部|30", "销售部|295"}},
            {"order lines of reviewed orders",
             false,
             [](DM &d) -> KzDataSet & {
                 // Two of the rows have equal texts because they are separate order lines, and
                 // both must appear. The line L5 of the profit cases is not among these.
                 d.SaleAnalyse_List_1(kNone, kNone);
                 return d.Analyse_SaleDetailDataSet_1;
             },
             {"Sale_Order_SerialNO", "Product_Name", "Product_Total"},
             {"SO-O1|乙|100", "SO-O1|甲|100", "SO-O1|甲|100", "SO-O2|甲|500"}},
            {"order totals per customer",
             true,
             [](DM &d) -> KzDataSet & {
                 // The three lines of C1 sum to 300 but count as one sale, since orders are
                 // counted and not lines.
                 d.SaleAnalyse_Gather_1(kNone, kNone);
                 return d.Analyse_SaleGatherDataSet_1;
             },
             {"CurrencyFormat", "Cust_ID", "salecount", "SaleSum", "User_Name", "Department"},
             {"RMB|C1|1|300|张三|销售部", "USD|C3|1|500|王五|服务部"}},
            {"order classification",
             false,
             [](DM &d) -> KzDataSet & {
                 // With the money type off, the 300 in RMB and the 500 in USD are classified
                 // without a currency column.
                 d.Analyse_SaleAnalyse_Class_1(kNone, QStringLiteral("Cust_Rate"), kNone);
                 return d.Analyse_SaleAnalyse_ClassDataSet_1;
             },
             {"class_name", "salesum"},
             {"A|300", "B|500"}},
            {"order month trend",
             false,
             [](DM &d) -> KzDataSet & {
                 d.Analyse_SaleAnalyse_Trend_Month_1(kNone, kNone);
                 return d.Analyse_SaleAnalyse_TrendDataSet_1;
             },
             {"Trend", "sum1"},
             {"2010-03|300", "2010-04|500"}},
            // L1 and L2 are one line; 乙 sums to quantity 0: no price.
            {"order ranking by product",
             false,
             [](DM &d) -> KzDataSet & {
                 // With L1 and L2 taken as one line, the second product has 100 + 500 = 600 for a
                 // quantity of 1 + 5 = 6, so its price is 600 / 6 = 100. A quantity of 0 must give
                 // a null price, not a division error.
                 d.Analyse_SaleAnalyse_Sort_1(QStringLiteral("Product_Name"), kNone, kNone);
                 return d.Analyse_SaleAnalyse_SortDataSet_1;
             },
             {"Sort_Name", "sum1", "sum2", "price1"},
             {"乙|100|0|-", "甲|600|6|100"}},
            {"order ranking by the customer owner",
             false,
             [](DM &d) -> KzDataSet & {
                 // The merged lines show here as well: C1's owner has 100 + 100 = 200 and a
                 // quantity of 0 + 1 = 1, not the 300 of the order totals.
                 d.Analyse_SaleAnalyse_Sort_1(QStringLiteral("temp.user_name"), kNone, kNone);
                 return d.Analyse_SaleAnalyse_SortDataSet_1;
             },
             {"Sort_Name", "sum1", "sum2"},
             {"张三|200|1", "王五|500|5"}},
            {"channel classification",
             false,
             [](DM &d) -> KzDataSet & {
                 // The share is a fraction of one: 4 of 4 channels give 1, not 100.
                 d.AnalyseForm_ChannelType(QStringLiteral("Channel_Rate"), kNone, kNone);
                 return d.ChannelTypeDataSet;
             },
             {"classname", "num", "per"},
             {"R|4|1"}},
            {"channel trend: 3 of 4 in one month",
             false,
             [](DM &d) -> KzDataSet & {
                 d.AnalyseForm_ChannelTrend(kNone, kNone);
                 return d.ChannelTrendDataSet;
             },
             {"Trend_Month", "num", "per"},
             {"2010-03|3|0.75", "2010-05|1|0.25"}},
            {"channel keeping",
             false,
             [](DM &d) -> KzDataSet & {
                 // The outer rows are the channels, so one without any keeping still appears, with
                 // a count of 0 and null dates.
                 d.AnalyseForm_ChannelKeep(kNone, kNone);
                 return d.ChannelKeepDataSet;
             },
             {"Channel_Name", "keepcount", "Keep_First_Time", "Keep_Last_Time"},
             {"渠道CH1|3|2010-06-01|2010-06-03", "渠道CH2|0|-|-", "渠道CH3|0|-|-", "渠道CH4|0|-|-"}},
            {"channel sales without orders",
             false,
             [](DM &d) -> KzDataSet & {
                 // Without orders the count is 0 but the sum is null, and the two must not be
                 // mixed up.
                 d.AnalyseForm_ChannelSale(kNone, kNone);
                 return d.ChannelSaleDataSet;
             },
             {"Channel_Name", "salecount", "salemoney"},
             {"渠道CH1|0|-", "渠道CH2|0|-", "渠道CH3|0|-", "渠道CH4|0|-"}},
            {"supplier purchases",
             false,
             [](DM &d) -> KzDataSet & {
                 // Counts both purchases, 100 each; the stock-in totals further down count only
                 // the reviewed one.
                 d.AnalyseForm_ProvideSale(kNone, kNone);
                 return d.ProvideSaleDataSet;
             },
             {"Provide_Name", "salecount", "salemoney", "FirstDate", "LastDate"},
             {"供应商一|2|200|2010-03-01|2010-04-01"}},
            {"stock-in classification: reviewed over all",
             false,
             [](DM &d) -> KzDataSet & {
                 // The numerator holds only the reviewed 100 while the denominator is the full
                 // 200, giving 0.5. The shares of this analysis therefore need not add up to 1.
                 d.AnalyseForm_StockType(QStringLiteral("Provide_Rate"), kNone, kNone);
                 return d.StockTypeDataSet;
             },
             {"Class_Name", "Class_Num", "Class_Per"},
             {"X|100|0.5"}},
            {"stock-in month trend",
             false,
             [](DM &d) -> KzDataSet & {
                 // Unlike the classification, the trend has both purchases in its rows, so the two
                 // months share 200 evenly.
                 d.AnalyseForm_StockTrend_Month(kNone, kNone);
                 return d.StockTrendDataSet;
             },
             {"classname", "stockmoney", "per"},
             {"2010-03|100|0.5", "2010-04|100|0.5"}},
            {"stock-in totals of reviewed orders",
             false,
             [](DM &d) -> KzDataSet & {
                 d.AnalyseForm_StockGather(kNone, kNone);
                 return d.StockGatherDataSet;
             },
             {"Provide_Name", "StockCount", "StockMoney"},
             {"供应商一|1|100"}},
            {"profit per customer",
             false,
             [](DM &d) -> KzDataSet & {
                 // C1 sells 100 + 100 + 100 + 1000 = 1300 at a cost of 60 + 60 = 120, which leaves
                 // 1180. The currency column is there although the money type is off.
                 d.AnalyseForm_ProfitCustomer(kNone, kNone);
                 return d.ProfitCustDataSet;
             },
             {"CurrencyFormat", "Cust_Name", "SaleSum", "CostSum", "ProfitSum", "ProductNum"},
             {"RMB|客户C1|1300|120|1180|12", "USD|客户C3|500|400|100|5"}},
            {"profit per salesperson named on the order",
             false,
             [](DM &d) -> KzDataSet & {
                 // The figures equal those per customer because in the fixture each customer's
                 // orders carry a single salesperson.
                 d.AnalyseForm_ProfitUser(kNone, kNone);
                 return d.ProfitUserDataSet;
             },
             {"CurrencyFormat", "DepartmentName", "User_Name", "SaleSum", "CostSum", "ProfitSum", "ProductNum"},
             {"RMB|销售部|张三|1300|120|1180|12", "USD|服务部|王五|500|400|100|5"}},
            {"profit per line",
             false,
             [](DM &d) -> KzDataSet & {
                 // L1 and L2 stay apart here, unlike in the product ranking. L3 and L5 have a cost
                 // of 0, not null, so their whole sale is profit.
                 d.AnalyseForm_ProfitDetail(kNone, kNone);
                 return d.ProfitDetailDataSet;
             },
             {"Sale_Order_Detail_ID", "SaleSum", "CostSum", "ProfitSum"},
             {"L1|100|60|40", "L2|100|60|40", "L3|100|0|100", "L4|500|400|100", "L5|1000|0|1000"}},
            {"supplier keeping",
             false,
             [](DM &d) -> KzDataSet & {
                 d.AnalyseForm_ProvideKeep(kNone, kNone);
                 return d.ProvideKeepDataSet;
             },
             {"Provide_Name", "Provide_Regtime", "keepcount"},
             {"供应商一|2010-03-01|0"}},
        };
    }
};

TEST_P(AnalyseQueries, EveryAnalysisGivesTheFiguresCountedByHand)
{
    // One seeding serves all the cases, so their figures have to agree with each other as well as
    // with the fixture.
    seed();
    for (const Case &c : cases()) {
        // Set for each case, so no case inherits the option from the one before and their order is
        // free.
        setMoneyType(c.moneyType);
        QStringList got;
        // An error becomes the result text, so it fails its own case by name and the remaining
        // cases still run.
        try {
            got = table(c.run(*dm), c.fields);
        } catch (const KzError &e) {
            got = QStringList{QStringLiteral("error: ") + e.message()};
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_P(AnalyseQueries, MoneyIsMoneyAndFractionsAreRealOnBothDatabases)
{
    seed();
    dm->SaleAnalyse_Gather(kNone, kNone);
    // The texts compared above do not tell money from a plain number, so the types are checked by
    // themselves; the two databases could differ here while the texts agree.
    EXPECT_EQ(typeOf(dm->Analyse_SaleGatherDataSet, QStringLiteral("SaleSum")), KzFieldType::Currency);
    EXPECT_EQ(typeOf(dm->Analyse_SaleGatherDataSet, QStringLiteral("FirstDate")), KzFieldType::DateTime);
    dm->AnalyseForm_ChannelTrend(kNone, kNone);
    // A share computed in whole numbers would come out as 0 for 3 of 4; a real type keeps the
    // 0.75.
    EXPECT_EQ(typeOf(dm->ChannelTrendDataSet, QStringLiteral("per")), KzFieldType::Float);
    dm->Analyse_SaleAnalyse_Sort_1(QStringLiteral("Product_Name"), kNone, kNone);
    // The price is a quotient of money and quantity and must still come back as money.
    EXPECT_EQ(typeOf(dm->Analyse_SaleAnalyse_SortDataSet_1, QStringLiteral("price1")), KzFieldType::Currency);
}

TEST_P(AnalyseQueries, WithoutMoneyTypeTheContributionHasNoCurrency)
{
    seed();
    setMoneyType(false);
    dm->Analyse_Contribute(kNone, QStringLiteral("Cust_Rate"), kNone);
    // A negative index means the result has no such field, so the column is missing altogether and
    // not merely empty.
    EXPECT_LT(dm->Analyse_ContributeDataSet.fieldIndex(QStringLiteral("CurrencyFormat")), 0);
}

TEST_P(AnalyseQueries, ConditionsOfTheWindowNarrowTheRows)
{
    seed();
    // a contact condition narrows the customers, then each counts once
    dm->Analyse_Class(QVariantList{QStringLiteral("Contact_Name")}, QStringLiteral("Cust_Rate"),
                      QVariantList{QStringLiteral("联系人2")});
    // Several contacts may match through the join, but the class still counts the customer once.
    EXPECT_EQ(table(dm->Analyse_ClassDataSet, {"class_name", "num"}), QStringList{"A|1"});
    // a condition on an order column that only the outer rows have leaves
    // out the channels without orders
    dm->AnalyseForm_ChannelSale(QVariantList{QStringLiteral("Sale_Order_Review")}, QVariantList{true});
    // For a channel without orders the reviewed flag is null, and null never equals true, so all
    // four channels drop out.
    EXPECT_EQ(dm->ChannelSaleDataSet.RecordCount(), 0);
}

TEST_P(AnalyseQueries, AClassFieldOutsideTheListIsRefusedBeforeAnySqlRuns)
{
    seed();
    // A valid run first, so there are rows that a refused call could wrongly clear or replace.
    dm->Analyse_Class(kNone, QStringLiteral("Cust_Rate"), kNone);
    const int before = dm->Analyse_ClassDataSet.RecordCount();
    // The first name is a real column that is not offered as a class; the other two begin with a
    // permitted name, so checking only the start of the text would let them through.
    for (const QString &bad : {QStringLiteral("Cust_Name"), QStringLiteral("Cust_Rate, (select 1)"),
                               QStringLiteral("Cust_Rate;delete from Customers")}) {
        const QString message = errorOf([&] { dm->Analyse_Class(kNone, bad, kNone); });
        EXPECT_FALSE(message.isEmpty()) << bad.toStdString();
        // The refusal leaves the previous result as it was.
        EXPECT_EQ(dm->Analyse_ClassDataSet.RecordCount(), before);
    }
}

TEST_P(AnalyseQueries, AConditionOnAMissingColumnFailsWithTheProgramsText)
{
    seed();
    const QString message = errorOf([&] {
        dm->AnalyseForm_StockDetail(QVariantList{QStringLiteral("No_Such_Column")}, QVariantList{QStringLiteral("x")});
    });
    // Compares only the first six characters of the program's text, which leaves the rest of the
    // message open.
    EXPECT_TRUE(message.startsWith(kzUiText(QStringLiteral("DM_DataAccessForm_DatabaseFailed")).left(6)))
        << message.toStdString();
}

// Empty on purpose of naming: it gives the dataset tests a suite of their own, which needs its own
// instantiation below.
class AnalyseDM : public AnalyseClientTest
{
};

// A run replaces the dataset's fields and rows; routines sharing a dataset
// leave the last run's result; the currency variant follows the option.
TEST_P(AnalyseDM, EachRunReplacesItsDatasetAndTheLastRunWins)
{
    seed();
    setMoneyType(false);
    dm->Analyse_SaleAnalyse_Trend_Month(kNone, kNone);
    EXPECT_EQ(table(dm->Analyse_SaleAnalyse_TrendDataSet, {"Trend"}), (QStringList{"-", "2010-03", "2010-04"}));
    dm->Analyse_SaleAnalyse_Trend_Year(kNone, kNone);
    // Three labels become two; rows added to the old ones would give five.
    EXPECT_EQ(table(dm->Analyse_SaleAnalyse_TrendDataSet, {"Trend"}), (QStringList{"-", "2010"}));
    EXPECT_LT(dm->Analyse_SaleAnalyse_TrendDataSet.fieldIndex(QStringLiteral("CurrencyFormat")), 0);
    setMoneyType(true);
    dm->Analyse_SaleAnalyse_Trend_Year(kNone, kNone);
    // The field list is rebuilt on each run, so the same dataset gains the currency column once
    // the option is on.
    EXPECT_GE(dm->Analyse_SaleAnalyse_TrendDataSet.fieldIndex(QStringLiteral("CurrencyFormat")), 0);
    // the project routines fill the dataset they are given
    dm->Analyse_ProjectType(dm->Analyse_ChanceTypeDataSet, kNone, QStringLiteral("Project_State"), kNone, 0);
    EXPECT_EQ(table(dm->Analyse_ChanceTypeDataSet, {"class_name", "num"}), QStringList{"进行|1"});
    // Still empty, which shows that the routine wrote to the dataset it was handed and not to the
    // one its name suggests.
    EXPECT_EQ(dm->Analyse_ProjectTypeDataSet.RecordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, AnalyseDM, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

TEST(AnalyseSelectList, FindsTheFirstItemOfAValueExactly)
{
    TAnalyseSelectList list;
    list.AddItem(QStringLiteral("国家"), QStringLiteral("Cust_Country"));
    // Two items share this value under different captions, so the pointer is kept to tell which of
    // them is found.
    TAnalyseSelectItem *first = list.AddItem(QStringLiteral("等级"), QStringLiteral("Cust_Rate"));
    list.AddItem(QStringLiteral("等级二"), QStringLiteral("Cust_Rate"));
    EXPECT_EQ(list.GetItem(QStringLiteral("Cust_Rate")), first);
    // The lookup is case-sensitive and answers null when nothing matches, so a caller has to check
    // the result.
    EXPECT_EQ(list.GetItem(QStringLiteral("cust_rate")), nullptr);
    // A repeated value is added like any other, not merged.
    EXPECT_EQ(list.Items().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Roads, AnalyseQueries, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
