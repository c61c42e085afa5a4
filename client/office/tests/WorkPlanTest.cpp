// Work plans over real databases: plans, executors and progress saved and
// deleted with their checks, the evaluator rule, the awaiting-evaluation
// lists by the entry's author, reviews that change a mark only from what
// the list showed (another session's review meanwhile changes nothing), and
// the window's menu rules by owner, author, system group and review right.
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "OfficeListShape.h"
#include "TestRows.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/office/OfficeCommandNames.h"
#include "client/office/WorkPlan.h"
#include "client/office/WorkPlanDM.h"
#include "client/office/WorkPlanEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/Select_User.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/schema/KzSchema.h"

namespace {

class WorkPlan : public KzModuleClientTest
{
protected:
    static inline const QString userB = QStringLiteral("U-B");
    static inline const QDate today = QDate(2026, 12, 16);

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today, QTime(10, 0))))
            return;
        kzInsertUser(db(), userB, QStringLiteral("李四"), QString());
        dm = std::make_unique<TWorkPlanDMForm>();
        ready = true;
    }
    void TearDown() override { dm.reset(); }
    qint64 rows(const QString &table, const QString &where = QStringLiteral("1=1"), const QVariantList &binds = {})
    {
        return db().count(QStringLiteral("select count(*) from %1 where %2").arg(table, where), binds);
    }
    void storePlan(const QString &id, const QString &owner, bool reviewed = false)
    {
        kzInsertRow(db(), QStringLiteral("WorkPlan"),
                    {{QStringLiteral("WorkPlan_ID"), id},
                     {QStringLiteral("WorkPlan_Title"), QStringLiteral("计划") + id},
                     {QStringLiteral("WorkPlan_Owner"), owner},
                     {QStringLiteral("WorkPlan_Date"), QDateTime(today, QTime(9, 0))},
                     {QStringLiteral("WorkPlan_Review"), int(reviewed)}});
    }
    void storeProgress(const QString &id, const QString &plan, const QString &author, const QVariant &evaluator)
    {
        kzInsertRow(db(), QStringLiteral("WorkPlanProgress"),
                    {{QStringLiteral("WorkPlanProgress_ID"), id},
                     {QStringLiteral("WorkPlan_ID"), plan},
                     {QStringLiteral("WorkPlanProgress_User_Name"), author},
                     {QStringLiteral("WorkPlanProgress_Content"), QStringLiteral("进展")},
                     {QStringLiteral("WorkPlanProgress_EstimateUser"), evaluator}});
    }
    void searchAll() { dm->Search(QString(), QDate(), QDate()); }
    QStringList listed(const KzDataSet &set, const char *field)
    {
        QStringList out;
        const int f = set.fieldIndex(QString::fromLatin1(field));
        for (int r = 0; r < set.RecordCount(); ++r)
            out << set.valueAt(r, f).toString();
        return out;
    }

    bool ready = false;
    std::unique_ptr<TWorkPlanDMForm> dm;
};

INSTANTIATE_TEST_SUITE_P(Roads, WorkPlan, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// A blank subject and a blank entry are refused with nothing saved; a plan
// and its entry save with the user and the day; the evaluator is who wrote
// the evaluation, and none once it is emptied; deleting the plan takes its
// executors and entries along.
TEST_P(WorkPlan, PlansAndEntriesAreSavedWithTheirChecks)
{
    if (!ready)
        return;
    searchAll();
    QString message;
    KzDialogPlays<TWorkPlanDMForm, TWorkPlanEditForm, TWorkPlanProgressForm> dialogs([&](QDialog &d) {
        auto &dialog = dynamic_cast<TWorkPlanEditForm &>(d);
        dialog.Edit_Title->setText(QStringLiteral("  "));
        message = errorOf([&] { dialog.DoAction(); });
    });
    dm->NewWorkPlan();
    EXPECT_EQ(message, QStringLiteral("主题不能为空！"));
    EXPECT_EQ(rows(QStringLiteral("WorkPlan")), 0);
    EXPECT_EQ(dm->WorkPlanDataSet.RecordCount(), 0);

    KzDialogPlays<TWorkPlanDMForm, TWorkPlanEditForm, TWorkPlanProgressForm> dialogs2([&](QDialog &d) {
        auto &dialog = dynamic_cast<TWorkPlanEditForm &>(d);
        dialog.Edit_Title->setText(QStringLiteral("月度计划"));
        dialog.DoAction();
    });
    dm->NewWorkPlan();
    EXPECT_EQ(rows(QStringLiteral("WorkPlan"),
                   QStringLiteral("WorkPlan_Title = '月度计划' and WorkPlan_Owner = 'admin' "
                                  "and WorkPlan_Review = 0")),
              1);
    const QString plan = dm->CurrentWorkPlan_ID();

    KzDialogPlays<TWorkPlanDMForm, TWorkPlanEditForm, TWorkPlanProgressForm> dialogs3([&](QDialog &d) {
        auto &dialog = dynamic_cast<TWorkPlanProgressForm &>(d);
        message = errorOf([&] { dialog.DoAction(); });
    });
    dm->NewProgress();
    EXPECT_EQ(message, QStringLiteral("内容不能为空！"));
    EXPECT_EQ(rows(QStringLiteral("WorkPlanProgress")), 0);

    KzDialogPlays<TWorkPlanDMForm, TWorkPlanEditForm, TWorkPlanProgressForm> dialogs4([&](QDialog &d) {
        auto &dialog = dynamic_cast<TWorkPlanProgressForm &>(d);
        dialog.Edit_Content->setPlainText(QStringLiteral("完成一半"));
        dialog.Edit_Estimate->setPlainText(QStringLiteral("很好"));
        dialog.DoAction();
    });
    dm->NewProgress();
    EXPECT_EQ(rows(QStringLiteral("WorkPlanProgress"),
                   QStringLiteral("WorkPlanProgress_EstimateUser = 'admin' and "
                                  "WorkPlanProgress_User_Name = 'admin'")),
              1);
    KzDialogPlays<TWorkPlanDMForm, TWorkPlanEditForm, TWorkPlanProgressForm> dialogs5([&](QDialog &d) {
        dynamic_cast<TWorkPlanProgressForm &>(d).Edit_Estimate->setPlainText(QString());
        dynamic_cast<TWorkPlanProgressForm &>(d).DoAction();
    });
    dm->EditProgress();
    EXPECT_EQ(
        rows(QStringLiteral("WorkPlanProgress"), QStringLiteral("coalesce(WorkPlanProgress_EstimateUser, '') = ''")),
        1);

    KzDialogPlay<TSelect_UserForm> picker([](TSelect_UserForm &dialog) {
        dialog.LocateByUserName(QStringLiteral("李四"));
        dialog.KzButton1->click();
    });
    dm->AddUserList();
    EXPECT_EQ(errorOf([&] { dm->AddUserList(); }), QStringLiteral("该执行人已经存在！"));
    EXPECT_EQ(rows(QStringLiteral("WorkPlan_UserList")), 1);

    messages.answer = KzClientMessages::Yes;
    ASSERT_EQ(dm->CurrentWorkPlan_ID(), plan);
    dm->DeleteWorkPlan();
    EXPECT_EQ(rows(QStringLiteral("WorkPlan")), 0);
    EXPECT_EQ(rows(QStringLiteral("WorkPlan_UserList")), 0);
    EXPECT_EQ(rows(QStringLiteral("WorkPlanProgress")), 0);
}

// The personal list of progress awaiting evaluation goes by the entry's
// author, the whole one by the plans the user may see.
TEST_P(WorkPlan, AwaitingEvaluationListsGoByTheEntrysAuthor)
{
    if (!ready)
        return;
    storePlan(QStringLiteral("P-MINE"), QStringLiteral("admin"));
    storePlan(QStringLiteral("P-B"), QStringLiteral("李四"));
    storePlan(QStringLiteral("P-DONE"), QStringLiteral("admin"));
    storeProgress(QStringLiteral("G-1"), QStringLiteral("P-MINE"), QStringLiteral("李四"), QVariant());
    storeProgress(QStringLiteral("G-2"), QStringLiteral("P-B"), QStringLiteral("admin"), QString());
    storeProgress(QStringLiteral("G-3"), QStringLiteral("P-DONE"), QStringLiteral("admin"), QStringLiteral("admin"));
    dm->GetWorktableDataByEstimate(QStringLiteral("admin"));
    EXPECT_EQ(listed(dm->WorkPlanDataSet, "WorkPlan_ID"), QStringList{QStringLiteral("P-B")});
    // P-B's owner is no scope user of the system group and admin no executor of it.
    dm->GetWorktableDataByEstimate(QString());
    EXPECT_EQ(listed(dm->WorkPlanDataSet, "WorkPlan_ID"), QStringList{QStringLiteral("P-MINE")});
}

// Review and unreview say so and store the mark with its reviewer; a
// review another session made meanwhile changes nothing and says so; an
// edit or delete of a plan reviewed meanwhile is refused; the list then
// shows what is stored.
TEST_P(WorkPlan, ReviewsChangeOnlyWhatTheListShowed)
{
    if (!ready)
        return;
    storePlan(QStringLiteral("P-1"), QStringLiteral("admin"));
    searchAll();
    dm->ReviewWorkPlan();
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("审核成功！"));
    EXPECT_EQ(
        rows(QStringLiteral("WorkPlan"), QStringLiteral("WorkPlan_Review <> 0 and WorkPlan_ReviewUser = 'admin'")), 1);
    dm->ReviewWorkPlan();
    EXPECT_EQ(messages.errors.value(1), QStringLiteral("取消审核"));
    EXPECT_EQ(rows(QStringLiteral("WorkPlan"),
                   QStringLiteral("WorkPlan_Review = 0 and coalesce(WorkPlan_ReviewUser, '') = ''")),
              1);
    EXPECT_EQ(dm->WorkPlanDataSet.ChangeCount(), 0);

    // Another session reviews it meanwhile.
    db().exec(QStringLiteral("update WorkPlan set WorkPlan_Review = 1, WorkPlan_ReviewUser = '李四'"));
    EXPECT_EQ(errorOf([&] { dm->ReviewWorkPlan(); }), QStringLiteral("数据已被其他用户修改，请刷新后重试！"));
    EXPECT_EQ(rows(QStringLiteral("WorkPlan"), QStringLiteral("WorkPlan_ReviewUser = '李四'")), 1);
    EXPECT_TRUE(dm->WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Review")).AsBoolean());

    // The list still shows it unreviewed: an edit and a delete are refused.
    db().exec(QStringLiteral("update WorkPlan set WorkPlan_Review = 0, WorkPlan_ReviewUser = ''"));
    searchAll();
    db().exec(QStringLiteral("update WorkPlan set WorkPlan_Review = 1, WorkPlan_ReviewUser = '李四'"));
    QString message;
    KzDialogPlays<TWorkPlanDMForm, TWorkPlanEditForm, TWorkPlanProgressForm> dialogs([&](QDialog &d) {
        auto &dialog = dynamic_cast<TWorkPlanEditForm &>(d);
        dialog.Edit_Title->setText(QStringLiteral("改过的"));
        message = errorOf([&] { dialog.DoAction(); });
    });
    dm->EditWorkPlan();
    EXPECT_EQ(message, QStringLiteral("该单据已被审核，不能编辑或删除！"));
    messages.answer = KzClientMessages::Yes;
    EXPECT_EQ(errorOf([&] { dm->DeleteWorkPlan(); }), QStringLiteral("该单据已被审核，不能编辑或删除！"));
    EXPECT_EQ(rows(QStringLiteral("WorkPlan"), QStringLiteral("WorkPlan_Title = '计划P-1'")), 1);
    EXPECT_EQ(dm->WorkPlanDataSet.ChangeCount(), 0);
    EXPECT_TRUE(dm->WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Review")).AsBoolean());
}

// The menus by the owner, the entry's author, the system group, the review
// mark and the review right.
TEST_P(WorkPlan, TheMenusFollowOwnerAuthorGroupAndReview)
{
    if (!ready)
        return;
    storePlan(QStringLiteral("P-MINE"), QStringLiteral("admin"));
    storePlan(QStringLiteral("P-B"), QStringLiteral("李四"));
    storePlan(QStringLiteral("P-DONE"), QStringLiteral("admin"), true);
    storeProgress(QStringLiteral("G-B"), QStringLiteral("P-B"), QStringLiteral("李四"), QVariant());
    kzInsertRow(db(), QStringLiteral("WorkPlan_UserList"),
                {{QStringLiteral("WorkPlan_UserList_ID"), QStringLiteral("L-1")},
                 {QStringLiteral("WorkPlan_ID"), QStringLiteral("P-B")},
                 {QStringLiteral("User_ID"), DM_ClientForm->User_ID()}});
    const auto enabledIn = [](TWorkPlanDMForm *plans, const char *name) {
        return plans->Action(QString::fromLatin1(name))->isEnabled();
    };
    {
        // The system group may edit every plan not reviewed, and review.
        auto window = std::make_unique<TWorkPlanForm>();
        TWorkPlanDMForm *plans = window->DM;
        plans->Search(QString(), QDate(), QDate());
        ASSERT_TRUE(plans->WorkPlanDataSet.Locate(QStringLiteral("WorkPlan_ID"), QStringLiteral("P-B")));
        window->Menu_MainPopup();
        EXPECT_TRUE(enabledIn(plans, KzOfficeCommand::EditWorkPlan));
        EXPECT_TRUE(plans->Action(QLatin1String(KzOfficeCommand::ReviewWorkPlan))->isVisible());
        plans->DetailTab = 1;
        plans->LoadDetail();
        window->Menu_ProgressPopup();
        EXPECT_TRUE(enabledIn(plans, KzOfficeCommand::EditProgress));
        window->resize(1280, 800);
        EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(window.get(), QStringLiteral("workplan-window.png"))));
    }
    // A group that is no system group and may not review (a new login:
    // the data modules are made again).
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"), {{QStringLiteral("rcWorkPlanReview"), 0}});
    dm.reset();
    auto window = std::make_unique<TWorkPlanForm>();
    TWorkPlanDMForm *plans = window->DM;
    plans->Search(QString(), QDate(), QDate());
    const auto enabled = [&](const char *name) { return enabledIn(plans, name); };
    const struct
    {
        const char *plan;
        bool edit; // edit and delete plan, add executor
    } cases[] = {
        {"P-MINE", true},
        {"P-B", false},
        {"P-DONE", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plan);
        ASSERT_TRUE(plans->WorkPlanDataSet.Locate(QStringLiteral("WorkPlan_ID"), QString::fromLatin1(c.plan)));
        window->Menu_MainPopup();
        EXPECT_EQ(enabled(KzOfficeCommand::EditWorkPlan), c.edit);
        EXPECT_EQ(enabled(KzOfficeCommand::DeleteWorkPlan), c.edit);
        EXPECT_TRUE(enabled(KzOfficeCommand::NewWorkPlan));
        EXPECT_FALSE(plans->Action(QLatin1String(KzOfficeCommand::ReviewWorkPlan))->isVisible());
        plans->DetailTab = 0;
        plans->LoadDetail();
        window->Menu_UserListPopup();
        EXPECT_EQ(enabled(KzOfficeCommand::AddUserList), c.edit);
    }
    // 李四's entry on 李四's plan: neither author nor owner nor system.
    ASSERT_TRUE(plans->WorkPlanDataSet.Locate(QStringLiteral("WorkPlan_ID"), QStringLiteral("P-B")));
    plans->DetailTab = 1;
    plans->LoadDetail();
    window->Menu_ProgressPopup();
    EXPECT_FALSE(enabled(KzOfficeCommand::EditProgress));
    EXPECT_TRUE(enabled(KzOfficeCommand::NewProgress));
}

// The window as the user meets it: the filters over the plans over their
// tabs, and each menu's commands in groups before the grid's own.
TEST_P(WorkPlan, TheWindowsRowsAndMenusAsTheUserSeesThem)
{
    if (!ready)
        return;
    TWorkPlanForm form;
    EXPECT_EQ(
        kzOfficeWindowShape(&form),
        (QStringList{
            QStringLiteral(
                "Label_Owner Combox_Owner Label_From DateEdit_from Label_To DateEdit_to KzComboBox3 Button_Search"),
            QStringLiteral("KzGrid1 KzPageControl1"),
        }));
    const std::pair<QMenu *, QStringList> menus[] = {
        {form.Menu_Main,
         {"NewWorkPlan=新建工作安排", "EditWorkPlan=编辑工作安排", "DeleteWorkPlan=删除工作安排", "-",
          "ReviewWorkPlan=审核", "-", "PrintMain=打印", "ExportMain=导出", "-", "SetGridMain=显示/隐藏列", "-",
          "FullExpandMain=全部展开", "FullCollapseMain=全部折叠"}},
        {form.Menu_UserList,
         {"AddUserList=添加", "DeleteUserList=删除", "-", "PrintUserList=打印", "ExportUserList=导出", "-",
          "SetGridUserList=显示/隐藏列", "-", "FullExpandUserList=全部展开", "FullCollapseUserList=全部折叠"}},
        {form.Menu_Progress,
         {"NewProgress=添加", "EditProgress=编辑", "DeleteProgress=删除", "-", "ReviewProgress=审核", "-",
          "PrintProgress=打印", "ExportProgress=导出", "-", "SetGridProgress=显示/隐藏列", "-",
          "FullExpandProgress=全部展开", "FullCollapseProgress=全部折叠"}},
    };
    for (const auto &[menu, items] : menus)
        EXPECT_EQ(kzOfficeMenuShape(menu), items) << menu->objectName().toStdString();
}
