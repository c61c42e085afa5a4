// The worktable's counts over real databases: each kind's own and scope
// forms over records of the user, of a user of the data scope, of a stranger
// and shared with the user, today (at midnight and late in the day) and
// yesterday, reviewed or not, evaluated or not.
#include <gtest/gtest.h>

#include "WorktableFixture.h"
#include "client/office/WorktableDM.h"

namespace {

enum class Who { Me, Scope, Stranger, Shared };

class WorktableDM : public WorktableFixture
{
protected:
    void SetUp() override
    {
        WorktableFixture::SetUp();
        if (ready)
            dm = std::make_unique<TWorktableDMForm>();
    }
    void TearDown() override { dm.reset(); }

    QString ownerId(Who who) const { return who == Who::Me ? me : who == Who::Scope ? scopeUser : stranger; }
    QString ownerName(Who who) const { return who == Who::Me ? myName : who == Who::Scope ? scopeName : strangerName; }
    static QString party(const char *prefix, Who who)
    {
        static const char *names[] = {"me", "scope", "stranger", "shared"};
        return QLatin1String(prefix) + QLatin1String(names[int(who)]);
    }

    // One record of the counted kind (1-23). `date` null for the review
    // kinds, so that a record counts for one kind only; `evaluator` for the
    // entries of services and plans.
    void insert(int kind, Who who, const QVariant &date, bool reviewed, const QVariant &evaluator)
    {
        const QString id = newId();
        const QString name = ownerName(who);
        const auto row = [&](const char *table, KzTestRow values) { kzInsertRow(db(), QLatin1String(table), values); };
        const auto S = [](const char *s) { return QString::fromLatin1(s); };
        switch (kind) {
        case 1:
        case 2:
        case 3: {
            const char *column = kind == 1 ? "Cust_RegTime" : kind == 2 ? "Cust_NextTime" : "Cust_LastTime";
            row("Customers", {{S("Cust_ID"), id}, {S("User_ID"), ownerId(who)}, {S(column), date}});
            if (who == Who::Shared)
                share(S("Cust_User_List"), S("Cust_ID"), id);
            break;
        }
        case 4:
        case 13:
            row("Quote",
                {{S("Quote_ID"), id},
                 {S("Quote_UserName"), name},
                 {S("Quote_Date"), date},
                 {S("Quote_Review"), int(reviewed)},
                 {S("Quote_CustID"), party("C-", who)}});
            break;
        case 5:
        case 16:
            row("Sale_Order",
                {{S("Sale_Order_ID"), id},
                 {S("User_Name"), name},
                 {S("Sale_Order_Date"), date},
                 {S("Sale_Order_Review"), int(reviewed)},
                 {S("Cust_ID"), party("C-", who)}});
            break;
        case 7:
        case 17: // returns of channels
            row("Saleback_Order",
                {{S("Saleback_Order_ID"), id},
                 {S("User_Name"), name},
                 {S("Saleback_Order_Date"), date},
                 {S("Saleback_Order_Review"), int(reviewed)},
                 {S("Cust_ID"), party("H-", who)}});
            break;
        case 6:
        case 14:
            row("Stock",
                {{S("Stock_ID"), id},
                 {S("Stock_UserName"), name},
                 {S("Stock_Date"), date},
                 {S("Stock_Review"), int(reviewed)},
                 {S("Provide_ID"), party("P-", who)}});
            break;
        case 8:
        case 15:
            row("Stockback",
                {{S("Stockback_ID"), id},
                 {S("Stockback_UserName"), name},
                 {S("Stockback_Date"), date},
                 {S("Stockback_Review"), int(reviewed)},
                 {S("Provide_ID"), party("P-", who)}});
            break;
        case 9:
        case 19: // the shared one through its channel
            row("Expense",
                {{S("Expense_ID"), id},
                 {S("User_ID"), ownerId(who)},
                 {S("Expense_Date"), date},
                 {S("Expense_Reviewed"), int(reviewed)},
                 {S(who == Who::Shared ? "Channel_ID" : "Cust_ID"), party(who == Who::Shared ? "H-" : "C-", who)}});
            break;
        case 10:
        case 18:
            row("Contract",
                {{S("Contract_ID"), id},
                 {S("User_Name"), name},
                 {S("Contract_SignDate"), date},
                 {S("Contract_Reviewed"), int(reviewed)},
                 {S("Cust_ID"), party("C-", who)}});
            break;
        case 11:
            row("Service",
                {{S("Service_ID"), id},
                 {S("User_Name"), name},
                 {S("Service_FeedbackDate"), date},
                 {S("Service_CustID"), party("C-", who)}});
            break;
        case 12:
        case 20:
        case 22:
            row("WorkPlan",
                {{S("WorkPlan_ID"), id},
                 {S("WorkPlan_Owner"), name},
                 {S("WorkPlan_Date"), date},
                 {S("WorkPlan_Review"), int(reviewed || kind == 22)}});
            if (who == Who::Shared)
                share(S("WorkPlan_UserList"), S("WorkPlan_ID"), id);
            if (kind == 22)
                row("WorkPlanProgress",
                    {{S("WorkPlanProgress_ID"), newId()},
                     {S("WorkPlan_ID"), id},
                     {S("WorkPlanProgress_User_Name"), name},
                     {S("WorkPlanProgress_EstimateUser"), evaluator}});
            break;
        case 21:
            row("Service", {{S("Service_ID"), id}, {S("User_Name"), name}, {S("Service_CustID"), party("C-", who)}});
            if (who == Who::Shared)
                share(S("Service_UserList"), S("Service_ID"), id);
            row("ServiceLog",
                {{S("ServiceLog_ID"), newId()},
                 {S("Service_ID"), id},
                 {S("Service_UserName"), name},
                 {S("Service_EstimateUser"), evaluator}});
            break;
        case 23:
            row("Consignment", {{S("Consignment_ID"), id}, {S("User_Name"), name}, {S("Consignment_SendDate"), date}});
            break;
        }
    }

    std::unique_ptr<TWorktableDMForm> dm;
};

INSTANTIATE_TEST_SUITE_P(Roads, WorktableDM, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// Every kind over the same six records: two of the user's today (midnight
// and the day's last second, not reviewed, not evaluated by null or empty
// text), one of the user's of yesterday (reviewed, evaluated), one of a
// scope user, one of a stranger, one of a stranger shared with the user.
TEST_P(WorktableDM, EachCountTakesTheUsersOwnOrTheScopesRecordsOfToday)
{
    const QVariant null;
    const QDateTime midnight(today, QTime(0, 0));
    const QDateTime late(today, QTime(23, 59, 59));
    const QDateTime yesterday(today.addDays(-1), QTime(12, 0));
    const QDateTime morning(today, QTime(9, 0));
    for (int kind = 1; kind <= TWorktableDMForm::KindCount; ++kind) {
        const bool review = kind >= 13 && kind <= 20;
        const bool undated = kind >= 13 && kind <= 22;
        const auto when = [&](const QDateTime &d) { return undated ? null : QVariant(d); };
        // A record of a dated kind is reviewed, so that no review kind counts it.
        const bool dated = !review && kind != 23;
        insert(kind, Who::Me, when(midnight), dated, null);
        insert(kind, Who::Me, when(late), dated, QString());
        insert(kind, Who::Me, when(yesterday), true, myName);
        for (Who who : {Who::Scope, Who::Stranger, Who::Shared})
            insert(kind, who, when(morning), dated, null);
    }

    const struct
    {
        int kind;
        int mine;
        int system;
    } cases[] = {
        {1, 2, 4},
        {2, 2, 4},
        {3, 2, 4},
        {4, 2, 4},
        {5, 2, 2},
        {6, 2, 4},
        {7, 2, 2},
        {8, 2, 4},
        {9, 2, 4},
        {10, 2, 4},
        {11, 2, 4},
        {12, 2, 4},
        {13, 2, 4},
        {14, 2, 4},
        {15, 2, 4},
        // the sale orders, returns and plans to review stay the user's own in the scope
        {16, 2, 2},
        {17, 2, 2},
        {18, 2, 4},
        {19, 2, 4},
        {20, 2, 2},
        {21, 2, 4},
        {22, 2, 4},
        // consignments of every date: the user's three, and the scope user's
        {23, 3, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(dm->Count(c.kind, false), c.mine);
        EXPECT_EQ(dm->Count(c.kind, true), c.system);
    }
}

// On an empty database every count is 0 on both forms, also for a user
// whose name holds a quote.
TEST_P(WorktableDM, AnEmptyDatabaseCountsNothing)
{
    DM_ClientForm->setUser_Name(QStringLiteral("O'Neil"));
    for (int kind = 1; kind <= TWorktableDMForm::KindCount; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(dm->Count(kind, false), 0);
        EXPECT_EQ(dm->Count(kind, true), 0);
    }
}
