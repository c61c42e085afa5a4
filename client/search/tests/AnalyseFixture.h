/*
 * Prepares the users, the rights and the business rows that the analyses are run on, and turns
 * their results into text that tests can compare. SetUp logs in as the system user, inserts
 * departments, users and the scope record, then switches the client to U-A and makes the data
 * module. The business rows come from seed(), which a test calls when it wants them; its helpers
 * end in row(), which does the insert. Results are read back through table() and typeOf(). When
 * the login fails, ready stays false and there is no data module, so ready has to be checked
 * first.
 */
#pragma once

// The analysis tests' data: customers with many contacts, activities,
// forecasts, orders with repeated lines, contracts and projects; channels,
// suppliers and stock-in orders; two currencies; records the user owns, is
// shared, sees through the group's scope, and one foreign owner's. The
// expected figures of each analysis are counted by hand in the tests.

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <memory>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/core/KzSystemOptions.h"
#include "client/search/AnalyseDM.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

// Holds the data module under test and the insert helpers. The helpers write straight to the
// database through db(), past the data module.
class AnalyseClientTest : public KzModuleClientTest
{
protected:
    static inline const QString kUserA = QStringLiteral("U-A"); // the user running the analyses
    static inline const QString kUserB = QStringLiteral("U-B"); // shares C2 with U-A
    static inline const QString kUserC = QStringLiteral("U-C"); // listed by the group's scope
    static inline const QString kUserD = QStringLiteral("U-D"); // outside the scope

    void SetUp() override
    {
        // Without a login nothing is inserted and dm stays null.
        ready = logInAsSystemUser();
        if (!ready)
            return;
        kzInsertLookup(db(), QStringLiteral("D-SALES"), QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertLookup(db(), QStringLiteral("D-SERVICE"), QStringLiteral("Department"), QStringLiteral("服务部"));
        kzInsertUser(db(), kUserA, QStringLiteral("张三"), QStringLiteral("D-SALES"));
        kzInsertUser(db(), kUserB, QStringLiteral("李四"), QStringLiteral("D-SALES"));
        kzInsertUser(db(), kUserC, QStringLiteral("王五"), QStringLiteral("D-SERVICE"));
        kzInsertUser(db(), kUserD, QStringLiteral("赵六"), QString());
        // Puts U-C into the scope of the client's own group, which is how U-A comes to see C3. U-D
        // gets no such record.
        row("Right_QueryRight", {{"Right_QueryRight_ID", "Q-C"}, {"User_ID", kUserC}, {"Right_Module_ID", group()}});
        // From here on the client acts as U-A, although the login was the system user's. The data
        // module is made after the switch.
        client->setUser_ID(kUserA);
        dm = std::make_unique<TAnalyseDM_Form>();
    }
    void TearDown() override
    {
        // The data module goes first, while the client it was made under still exists. After a
        // failed login dm is null, which reset() accepts.
        dm.reset();
        client.reset();
        access.reset();
    }

    QString group() const { return client->Right_Module_ID(); }
    // Changes the option on the running client. When on, amounts are shown without a currency
    // sign.
    void setMoneyType(bool on) { client->SystemOptions()->UseMoneyType = on; }

    // Inserts one row from column and value pairs; a default QVariant stands for null. Columns
    // left out are not passed at all.
    void row(const char *table, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        KzTestRow r;
        for (const auto &[k, v] : values)
            r.append({QString::fromUtf8(k), v});
        kzInsertRow(db(), QString::fromUtf8(table), r);
    }
    static QVariant at(const char *text)
    {
        QDateTime t = QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Relabels the time as UTC without moving the clock: 10:00 stays 10:00 in whatever zone
        // the test runs. The text must match the pattern exactly, or the date is invalid.
        t.setTimeSpec(Qt::UTC);
        return t;
    }

    // Inserts a customer and as many contacts as asked, with ids such as C1-K0 and C1-K1; 0 gives
    // none. Several contacts on one customer show up a query that joins Contact and counts rows:
    // C1 would count as 3.
    void customer(const char *id, const QString &owner, const QVariant &rate, const QVariant &reg, int contacts)
    {
        row("Customers",
            {{"Cust_ID", id},
             {"User_ID", owner},
             {"Cust_Name", QStringLiteral("客户") + QString::fromLatin1(id)},
             {"Cust_SerialNO", QStringLiteral("NO-") + QString::fromLatin1(id)},
             {"Cust_Rate", rate},
             {"Cust_RegTime", reg}});
        for (int n = 0; n < contacts; ++n)
            row("Contact",
                {{"Contact_ID", QStringLiteral("%1-K%2").arg(QString::fromLatin1(id)).arg(n)},
                 {"Cust_ID", id},
                 {"Contact_Name", QStringLiteral("联系人%1").arg(n)}});
    }
    // An activity is two rows, the head and one list entry whose id is "L-" plus the head's. The
    // cust argument may also be a channel's id, as for CH1 below, and sign can hold a project's
    // id. The user is U-A in each case.
    void activity(const char *id, const char *cust, const QVariant &start, const QVariant &sign = QVariant(),
                  int type = 0, bool done = false)
    {
        row("Cust_Active",
            {{"Cust_Active_ID", id},
             {"Cust_ID", cust},
             {"Cust_Active_Start", start},
             {"Cust_Active_Done", done ? 1 : 0},
             {"User_ID", kUserA}});
        row("Cust_Active_List",
            {{"Cust_Active_List_ID", QStringLiteral("L-") + QString::fromLatin1(id)},
             {"Cust_Active_ID", id},
             {"Cust_ID", cust},
             {"Active_Sign", sign},
             {"Active_Type", type}});
    }
    // The sum is written to both amount columns, so a result does not depend on which of them a
    // query adds up. The salesman is 张三 whoever owns the customer, which lets a test tell grouping
    // by salesman from grouping by owner.
    void forecast(const char *id, const char *cust, double sum, const char *currency, bool completed,
                  const QVariant &date, const char *product = "产品甲")
    {
        row("SalesForecast",
            {{"SalesForecast_ID", id},
             {"Cust_ID", cust},
             {"SalesForecast_Sum", sum},
             {"SalesForecast_FactSum", sum},
             {"CurrencyFormat", currency},
             {"SalesForecast_Completed", completed ? 1 : 0},
             {"SalesForecast_CompletedDate", date},
             {"SalesForecast_Product", product},
             {"SalesForecast_User", "张三"}});
    }
    // The money is the order's own figure and is not worked out from its lines. The user is given
    // by name, not by id.
    void order(const char *id, const char *cust, double money, const char *currency, bool reviewed,
               const QVariant &date, const char *user)
    {
        row("Sale_Order",
            {{"Sale_Order_ID", id},
             {"Sale_Order_SerialNO", QStringLiteral("SO-") + QString::fromLatin1(id)},
             {"Cust_ID", cust},
             {"Sale_Order_Money", money},
             {"CurrencyFormat", currency},
             {"Sale_Order_Review", reviewed ? 1 : 0},
             {"Sale_Order_Date", date},
             {"User_Name", QString::fromUtf8(user)}});
    }
    // Lines differ by id alone when product, quantity, total and cost repeat, as L1 and L2 do.
    void line(const char *id, const char *orderId, const char *product, double num, double total, double cost = 0)
    {
        row("Sale_Order_Detail",
            {{"Sale_Order_Detail_ID", id},
             {"Sale_Order_ID", orderId},
             {"Product_Name", QString::fromUtf8(product)},
             {"Product_Num", num},
             {"Product_Total", total},
             {"Product_Cost", cost}});
    }

    // The fixture every query test runs on (figures in the tests' comments).
    void seed()
    {
        // U-A sees four of the five customers: C1 and C5 as owner, C2 by sharing and C3 through
        // the scope. C4 belongs to U-D, so a count of 5, or of 3 for rate A, means the scope was
        // not applied.
        customer("C1", kUserA, "A", at("2010-03-05 10:00:00"), 3);
        customer("C2", kUserB, "A", at("2010-03-20 09:00:00"), 1);
        customer("C3", kUserC, "B", at("2010-04-01 00:00:00"), 2);
        customer("C4", kUserD, "A", at("2010-03-10 00:00:00"), 1);
        // No rate, no registration date and no contact: the customer has its own row in the
        // classification but is missing from the registration trend, and an inner join on Contact
        // would lose it.
        customer("C5", kUserA, QVariant(), QVariant(), 0);
        // The sharing record that opens U-B's customer C2 to U-A.
        row("Cust_User_List", {{"Cust_User_List_ID", "S-C2"}, {"Cust_ID", "C2"}, {"User_ID", kUserA}});
        activity("A1", "C1", at("2010-03-06 08:00:00"));
        activity("A2", "C1", at("2010-03-09 08:00:00"));
        // The completed forecasts in sight are F1, F2, F3 and F6, 100 - 5 + 200 + 30 = 325. F4 is
        // not completed and F5 belongs to the foreign C4.
        forecast("F1", "C1", 100, "RMB", true, at("2010-03-15 00:00:00"));
        // A negative amount, so that pages that count it (C1: 95) differ from those that leave it
        // out (year 2010: 300).
        forecast("F2", "C1", -5, "RMB", true, at("2010-03-20 00:00:00"));
        forecast("F3", "C2", 200, "USD", true, at("2010-04-02 00:00:00"), "产品乙");
        forecast("F4", "C3", 999, "RMB", false, at("2010-04-03 00:00:00"));
        forecast("F5", "C4", 50, "RMB", true, at("2010-03-03 00:00:00"));
        // Completed but undated: it falls into the trend's row without a label.
        forecast("F6", "C3", 30, "RMB", true, QVariant());
        // O1's 300 equals its three lines; with the repeated line counted once the lines come to
        // 200, so a result tells which figure was used.
        order("O1", "C1", 300, "RMB", true, at("2010-03-08 11:00:00"), "张三");
        line("L1", "O1", "甲", 1, 100, 60);
        line("L2", "O1", "甲", 1, 100, 60); // the same line again: counted once
        line("L3", "O1", "乙", 0, 100, 0);  // a group of quantity 0
        order("O2", "C3", 500, "USD", true, at("2010-04-10 00:00:00"), "王五");
        line("L4", "O2", "甲", 5, 500, 80);
        // Not reviewed, and large enough to stand out in any sum it slips into.
        order("O3", "C1", 1000, "RMB", false, at("2010-03-09 00:00:00"), "张三");
        line("L5", "O3", "甲", 10, 1000);
        order("O4", "C4", 70, "RMB", true, at("2010-03-09 00:00:00"), "赵六");
        line("L6", "O4", "甲", 1, 70);
        // Two contracts beside two forecasts on C1: a query joining both tables directly would
        // count each of them twice.
        row("Contract", {{"Contract_ID", "K1"}, {"Cust_ID", "C1"}, {"Contract_Money", 10}});
        row("Contract", {{"Contract_ID", "K2"}, {"Cust_ID", "C1"}, {"Contract_Money", 20}});
        row("Project",
            {{"Project_ID", "P1"},
             {"Project_Type", 1},
             {"Cust_ID", "C1"},
             {"Project_State", "进行"},
             {"Project_Money", 40}});
        row("Project",
            {{"Project_ID", "P2"},
             {"Project_Type", 1},
             {"Cust_ID", "C2"},
             {"Project_State", "进行"},
             {"Project_Money", 80}});
        // The one project of type 0, with the same state as the others, so only the type sets it
        // apart.
        row("Project", {{"Project_ID", "P3"}, {"Project_Type", 0}, {"Cust_ID", "C1"}, {"Project_State", "进行"}});
        row("Project_Sales", {{"Project_Sales_ID", "PS1"}, {"Project_ID", "P1"}, {"SalesForecast_ID", "F1"}});
        row("Project_Task", {{"Project_Task_ID", "T1"}, {"Project_ID", "P1"}});
        // Two activities signed with project P1, one open and one done. They carry C1 as customer
        // too, so C1 has four activities in all.
        activity("A3", "C1", at("2010-03-11 08:00:00"), "P1", 1, false);
        activity("A4", "C1", at("2010-03-12 08:00:00"), "P1", 1, true);
        // channels: three of four registered in March 2010; CH1 with
        // activities on three dates; CH5 is foreign.
        for (const char *ch : {"CH1", "CH2", "CH3", "CH4", "CH5"}) {
            // CH5 registered in March like CH1 to CH3, so the month's share is 3 of 4 (75%) only
            // if the foreign channel is left out.
            const bool foreign = QByteArray(ch) == "CH5";
            row("Channel",
                {{"Channel_ID", ch},
                 {"Channel_Name", QStringLiteral("渠道") + QString::fromLatin1(ch)},
                 {"User_ID", foreign ? kUserD : kUserA},
                 {"Channel_Rate", "R"},
                 {"Channel_RegTime", QByteArray(ch) == "CH4" ? at("2010-05-01 00:00:00") : at("2010-03-02 00:00:00")}});
        }
        // Inserted out of date order, so a first or last date cannot come out right by insertion
        // order alone.
        activity("A5", "CH1", at("2010-06-02 00:00:00"));
        activity("A6", "CH1", at("2010-06-01 00:00:00"));
        activity("A7", "CH1", at("2010-06-03 00:00:00"));
        // a supplier with 100 of reviewed and 100 of unreviewed stock-in money
        row("Provide",
            {{"Provide_ID", "PR1"},
             {"Provide_Name", "供应商一"},
             {"User_ID", kUserA},
             {"Provide_Rate", "X"},
             {"Provide_RegTime", at("2010-03-01 00:00:00")}});
        // Same supplier and same money in both entries; the review mark and the month tell them
        // apart, so a total of 200 shows that the unreviewed one was added.
        row("Stock",
            {{"Stock_ID", "ST1"},
             {"Provide_ID", "PR1"},
             {"Provide_Name", "供应商一"},
             {"Stock_Money", 100},
             {"Stock_Review", 1},
             {"Stock_Date", at("2010-03-01 00:00:00")},
             {"CurrencyFormat", "RMB"}});
        row("Stock",
            {{"Stock_ID", "ST2"},
             {"Provide_ID", "PR1"},
             {"Provide_Name", "供应商一"},
             {"Stock_Money", 100},
             {"Stock_Review", 0},
             {"Stock_Date", at("2010-04-01 00:00:00")},
             {"CurrencyFormat", "RMB"}});
    }

    // The rows of a result as "value|value|…" in the given columns, sorted;
    // money as its four-decimal text, dates as their day, null as "-".
    static QStringList table(const KzDataSet &ds, const QStringList &fields)
    {
        QStringList rows;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QStringList cells;
            for (const QString &f : fields) {
                const int i = ds.fieldIndex(f);
                // A missing column becomes a visible cell, so the comparison fails with the
                // column's name in its message.
                if (i < 0) {
                    cells << QStringLiteral("?no field ") + f;
                    continue;
                }
                const QVariant v = ds.valueAt(r, i);
                // Null is tested before the types, so an empty date or amount reads "-" and not an
                // empty or zero text. Doubles keep six significant digits, which hides rounding
                // differences between the databases: 1 / 3 reads 0.333333.
                if (kzIsNull(v))
                    cells << QStringLiteral("-");
                else if (v.userType() == qMetaTypeId<KzMoney>())
                    cells << v.value<KzMoney>().toString();
                else if (v.userType() == QMetaType::QDateTime)
                    cells << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
                else if (v.userType() == QMetaType::Double)
                    cells << QString::number(v.toDouble(), 'g', 6);
                else
                    cells << v.toString();
            }
            rows << cells.join(QLatin1Char('|'));
        }
        // The order is that of the text, not of the numbers ("10" before "9"), so expected rows
        // must be listed the same way. Duplicate rows are kept.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Unknown also stands for a column that is not there.
    static KzFieldType typeOf(const KzDataSet &ds, const QString &field)
    {
        const int i = ds.fieldIndex(field);
        return i < 0 ? KzFieldType::Unknown : ds.FieldDefs().at(i).type;
    }

    // Set by SetUp alone; dm may be used only when it is true.
    bool ready = false;
    std::unique_ptr<TAnalyseDM_Form> dm;
};
