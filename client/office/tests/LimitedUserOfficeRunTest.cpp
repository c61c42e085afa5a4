/*
 * Runs a script of office commands in the client program as a limited user, then checks the
 * printed lines and the rows left in the database. The fixture's seed() supplies the user, his
 * rights and one customer; the test writes a small HTML page, hands the script to the client and
 * receives what the run printed. The steps build on one another, each "command" opening the window
 * its following verbs work in, so their order matters. The output is compared first, and the
 * database is read only if that comparison did not fail fatally.
 */
#include <QFile>

#include "LimitedUserRun.h"
#include "OfficeProgramTest.h"
#include "StockTestSupport.h"

// A clerk whose group holds the bulletin, knowledge, calendar, work-plan,
// file and service rights but not the plans' review, with his own data
// scope, in the built KzClient: a bulletin, a category and an article, a
// calendar entry, a work plan with its progress, a folder with a file, a
// service case of his customer with its log. Over TCP every call goes through as on the
// embedded default, and the review he may not make meets him the same way.
namespace {

class LimitedUserOfficeRun : public PlaceProgramRun
{
protected:
    // Full bits on rcWorkPlan still leave the command ReviewWorkPlan disabled, so the refusal
    // expected below does not come from a missing work-plan bit.
    void seed() override
    {
        using namespace LimitedBits;
        kzInsertLimitedUser(place.db(),
                            {{QStringLiteral("rcAffiche"), All},
                             {QStringLiteral("rcRepository"), All},
                             {QStringLiteral("rcCalendar"), All},
                             {QStringLiteral("rcWorkPlan"), All},
                             {QStringLiteral("rcDocument"), All},
                             {QStringLiteral("rcService"), All},
                             {QStringLiteral("rcServiceLog"), All}});
        // The customer is the limited user's own, which puts it within his data scope. The script
        // names it by Cust_Name, and the stored service case must carry its key C-LI.
        kzInsertRow(place.db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-LI")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("华星贸易")},
                     {QStringLiteral("User_ID"), kLimitedUser}});
    }
};

// The same script and the same expected lines serve both places; a difference between the embedded
// database and the server would fail one of them.
INSTANTIATE_TEST_SUITE_P(Places, LimitedUserOfficeRun, kOfficeProgramPlaces, programPlaceName);

} // namespace

TEST_P(LimitedUserOfficeRun, PostsWritesPlansAndMeetsTheReviewHeMayNotMake)
{
    // The page is used twice, as the article's content and as the file imported into the folder.
    QFile page(client.file(QStringLiteral("page.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>安装步骤</p></body></html>");
    // Closed before the run so that its content is on disk when the client reads it.
    page.close();
    // Verbs rely on what came before: the progress needs the plan, the import needs the selected
    // folder, the log needs the service case. The search for 安装 finds the article 安装说明 but not the
    // category 产品资料, hence 1 row.
    const ProgramRun r = client.run(place.path(),
                                    {
                                        kLimitedLogin,
                                        QStringLiteral("command 5"),
                                        QStringLiteral("bulletin-add 停电通知 明天停电 admin"),
                                        QStringLiteral("command 9"),
                                        QStringLiteral("info-category 产品资料"),
                                        QStringLiteral("info-article 安装说明 ") + page.fileName(),
                                        QStringLiteral("info-find 安装"),
                                        QStringLiteral("command 2"),
                                        QStringLiteral("event-add 拜访客户 2024-05-06 09:00 60"),
                                        QStringLiteral("calendar-count 2024-05-06 2024-05-07"),
                                        QStringLiteral("command 59"),
                                        QStringLiteral("plan-add 月度计划"),
                                        QStringLiteral("plan-progress-add 完成一半"),
                                        QStringLiteral("plan-review"),
                                        QStringLiteral("command 7"),
                                        QStringLiteral("folder-add 我的资料"),
                                        QStringLiteral("folder-select 我的资料"),
                                        QStringLiteral("file-import ") + page.fileName(),
                                        QStringLiteral("folder-select 我的资料"),
                                        QStringLiteral("command 61"),
                                        QStringLiteral("service-add 退货 华星贸易"),
                                        QStringLiteral("service-log-add 上门检查"),
                                        QStringLiteral("quit"),
                                    });
    // One line for each step, from the login to quit. The refused review prints its reason and the
    // script goes on. The same folder-select gives 0 rows before the import and 1 after it, which
    // shows that the file arrived in that folder.
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 5 -> window TBulletinForm"),
        QStringLiteral("script: bulletin-add ok"),
        QStringLiteral("script: command 9 -> window TInfoManagerForm"),
        QStringLiteral("script: info-category ok"),
        QStringLiteral("script: info-article ok"),
        QStringLiteral("script: info-find -> 1 rows"),
        QStringLiteral("script: command 2 -> window TSchedulerForm"),
        QStringLiteral("script: event-add ok"),
        QStringLiteral("script: calendar-count -> 1 rows"),
        QStringLiteral("script: command 59 -> window TWorkPlanForm"),
        QStringLiteral("script: plan-add ok"),
        QStringLiteral("script: plan-progress-add ok"),
        // The plans' review is the reviewer's.
        QStringLiteral("script: plan-review failed: the command ReviewWorkPlan is disabled"),
        QStringLiteral("script: command 7 -> window TDocumentManagerForm"),
        QStringLiteral("script: folder-add ok"),
        QStringLiteral("script: folder-select -> 0 rows"),
        QStringLiteral("script: file-import ok"),
        QStringLiteral("script: folder-select -> 1 rows"),
        QStringLiteral("script: command 61 -> window TServiceManagerForm"),
        QStringLiteral("script: service-add ok"),
        QStringLiteral("script: service-log-add ok"),
        QStringLiteral("script: quit"),
    };
    // A fatal failure inside the helper would only leave the helper; the macro ends the test too,
    // so the counts below are not read after a broken run.
    ASSERT_NO_FATAL_FAILURE(kzExpectLimitedRunPrinted(r, expected));
    TestMainDb &db = place.db();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Bulletin")), 1);
    // The row is the calendar entry; the service case and its log add none to this table for him.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active where User_ID = 'U-LI'")), 1);
    // Title and review flag are joined by a slash, so the 0 shows that the refused review left the
    // plan unreviewed.
    EXPECT_EQ(queryTexts(db, QStringLiteral("select WorkPlan_Title, WorkPlan_Review from WorkPlan")),
              QStringList{QStringLiteral("月度计划/0")});
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WorkPlanProgress")), 1);
    // Stored under the bare file name, without the folder it was imported from. The article made
    // from the same page adds no row of that name.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Document_File where Document_File_Name = 'page.html'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Service where Service_CustID = 'C-LI'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from ServiceLog")), 1);
}
