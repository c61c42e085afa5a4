// The project data module on both databases: which projects a user sees per
// kind, the detail loading, the save of every row kind with its checks, the
// conversions, forecasts, activities, documents and expenses, and deletes
// that fail.
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QWidget>

#include "FaceRecorders.h"
#include "ProjectManagerDMFixture.h"
#include "client/faces/KzDocumentServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/pipeline/PipelineServices.h"
#include "client/widgets/KzControls.h"
#include "common/types/KzError.h"

namespace {

class ProjectManagerDMTest : public ProjectManagerDMFixture
{
};

const QString kPid = QStringLiteral("Project_ID");

// Own, shared, data scope and stranger, in each kind: the list of a kind
// holds the first three of that kind, each once.
TEST_P(ProjectManagerDMTest, EachKindListsTheProjectsTheUserMaySeeOnce)
{
    const QString me = QString(kzSystemUserId);
    kzInsertCustomer(db(), QStringLiteral("MINE"), me);
    kzInsertCustomer(db(), QStringLiteral("SHARED"), KzStandardCustomers::userC);
    kzInsertCustomer(db(), QStringLiteral("STRANGER"), KzStandardCustomers::userC);
    addRow("Cust_User_List",
           {{QStringLiteral("Cust_User_List_ID"), QStringLiteral("S1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("SHARED")},
            {QStringLiteral("User_ID"), me}});
    // Shared with the user and in the data scope too: still listed once.
    addRow("Cust_User_List",
           {{QStringLiteral("Cust_User_List_ID"), QStringLiteral("S2")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
            {QStringLiteral("User_ID"), me}});
    for (TManagerType type : {mtChance, mtProject, mtSaleAfter}) {
        const QString k = QString::number(int(type));
        addProject(QStringLiteral("OWN") + k, QStringLiteral("MINE"), type);
        addProject(QStringLiteral("SHR") + k, QStringLiteral("SHARED"), type);
        addProject(QStringLiteral("SCP") + k, QStringLiteral("C1"), type);
        addProject(QStringLiteral("STR") + k, QStringLiteral("STRANGER"), type);
    }
    for (TManagerType type : {mtChance, mtProject, mtSaleAfter}) {
        SCOPED_TRACE(int(type));
        TProjectManagerDMForm &m = module(type);
        const QString k = QString::number(int(type));
        QStringList ids = column(m.ProjectDataSet, "Project_ID");
        ids.sort();
        EXPECT_EQ(ids, (QStringList{QStringLiteral("OWN") + k, QStringLiteral("SCP") + k, QStringLiteral("SHR") + k}));
        EXPECT_EQ(m.ProjectDataSet.Locate(kPid, QStringLiteral("SCP") + k), true);
        EXPECT_EQ(kzFieldText(m.ProjectDataSet, QStringLiteral("Cust_Name")), QStringLiteral("客户C1"));
        EXPECT_EQ(m.objectName(), TProjectManagerDMForm::RegistryName(type));
    }
    // One module per kind, under the names the customer module mirrors into.
    EXPECT_NE(TProjectManagerDMForm::Instance(mtChance), TProjectManagerDMForm::Instance(mtProject));
    EXPECT_EQ(TProjectManagerDMForm::Instance(mtProject),
              DM_ClientForm->GetDataModule(QStringLiteral("ProductManagerDMFormProject")));
}

// Scrolling through the list loads the current page once, after the last
// move, and only the page shown; an empty list closes the page's lists.
TEST_P(ProjectManagerDMTest, ABurstOfMovesLoadsTheCurrentPageOnce)
{
    for (const char *id : {"P1", "P2", "P3", "P4"})
        addProject(QString::fromLatin1(id), QStringLiteral("C1"), mtChance);
    addRow("Project_Contact",
           {{QStringLiteral("Project_Contact_ID"), QStringLiteral("K4")},
            {kPid, QStringLiteral("P4")},
            {QStringLiteral("Contact_Name"), QStringLiteral("赵六")}});
    TProjectManagerDMForm &m = module(mtChance);
    const int before = window.loads;
    m.ProjectDataSet.First();
    m.ProjectDataSet.Next();
    m.ProjectDataSet.Next();
    m.ProjectDataSet.Locate(kPid, QStringLiteral("P4"));
    EXPECT_TRUE(m.Timer1->isActive());
    settle();
    EXPECT_EQ(window.loads, before + 1);
    EXPECT_EQ(kzFieldText(m.ProjectDataSet, kPid), QStringLiteral("P4"));
    EXPECT_EQ(column(m.Project_ContactDataSet, "Contact_Name"), QStringList{QStringLiteral("赵六")});
    // The other pages were not loaded: their lists hold fields and no rows.
    EXPECT_TRUE(m.Project_TaskDataSet.Active());
    EXPECT_TRUE(m.Project_TaskDataSet.IsEmpty());

    // The activity pages bind their own view.
    showTab(ptsActived);
    EXPECT_EQ(window.bound.last(), ptsActived);

    // Without projects, the page's lists close: no rows of an earlier one stay.
    showTab(ptsContact);
    m.ProjectDataSet.setFilter(QStringLiteral("Project_Type=9"));
    m.GetDetailData();
    EXPECT_FALSE(m.Project_ContactDataSet.Active());
}

// Contacts, members, tasks and competitors: defaults, the checks in their
// order, a row edited without a new name saved, a second of the same name
// refused, and the stored rows.
TEST_P(ProjectManagerDMTest, DetailRowsAreCheckedAndSavedAtOnce)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    TProjectManagerDMForm &m = module(mtChance, QStringLiteral("P1"));
    struct Kind
    {
        TProjectTabSheetType tab;
        KzDataSet TProjectManagerDMForm::*ds;
        void (TProjectManagerDMForm::*add)();
        void (TProjectManagerDMForm::*edit)();
        const char *table;
        const char *nameField;
        const char *emptyKey;
        const char *duplicateKey; // null: no duplicate check
        bool duplicateFirst;
    } kinds[] = {
        {ptsContact, &TProjectManagerDMForm::Project_ContactDataSet, &TProjectManagerDMForm::NewProject_Contact,
         &TProjectManagerDMForm::EditProject_Contact, "Project_Contact", "Contact_Name",
         "Project_ContactEdit_EmptyContact_Name", "Project_ContactEdit_Existed", false},
        {ptsMember, &TProjectManagerDMForm::Project_MemberDataSet, &TProjectManagerDMForm::NewProject_Member,
         &TProjectManagerDMForm::EditProject_Member, "Project_Member", "Project_Member_Name",
         "Project_MemberEdit_EmptyMember_Name", "Project_MemberEdit_Existed", false},
        {ptsTask, &TProjectManagerDMForm::Project_TaskDataSet, &TProjectManagerDMForm::NewProject_Task,
         &TProjectManagerDMForm::EditProject_Task, "Project_Task", "Project_Task_Name",
         "Project_TaskEdit_EmptyProject_Task_Name", nullptr, false},
        {ptsCompetitor, &TProjectManagerDMForm::Project_CompetitorDataSet,
         &TProjectManagerDMForm::NewProject_Competitor, &TProjectManagerDMForm::EditProject_Competitor,
         "Project_Competitor", "Project_Competitor_Name", "Project_CompetitorEdit_EmptyCompetitor_Name",
         "ProjectManagerForm_CompetitorExisted", true},
    };
    // Quotes, wildcards and Chinese are data: stored and compared as written.
    const QString name = QStringLiteral("O'Brien 100%_张");
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.table);
        const QString table = QString::fromLatin1(k.table);
        const QString nameField = QString::fromLatin1(k.nameField);
        showTab(k.tab);
        KzDataSet &ds = m.*k.ds;
        FakeRowDialog &dialog = detailDialogs.dialog;

        dialog = FakeRowDialog{true, {{nameField, name}}};
        (m.*k.add)();
        EXPECT_EQ(dialog.error, QString());
        EXPECT_EQ(text(QStringLiteral("select %1 from %2 where Project_ID = 'P1'").arg(nameField, table)), name);
        EXPECT_EQ(ds.ChangeCount(), 0);

        // Edited without a new name: no duplicate of itself.
        dialog = FakeRowDialog{true, {{nameField, name}}};
        (m.*k.edit)();
        EXPECT_EQ(dialog.error, QString());

        // A second of the same name, and one without a name.
        if (k.duplicateKey) {
            dialog = FakeRowDialog{true, {{nameField, name}}};
            (m.*k.add)();
            EXPECT_EQ(dialog.error, kzUiText(QString::fromLatin1(k.duplicateKey)));
        }
        dialog = FakeRowDialog{true, {{nameField, QString()}}};
        (m.*k.add)();
        // The competitor tests the duplicate first: an empty name is no duplicate either.
        EXPECT_EQ(dialog.error, kzUiText(QString::fromLatin1(k.emptyKey)));
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(table)), 1);
        EXPECT_EQ(ds.RecordCount(), 1);
        EXPECT_EQ(ds.ChangeCount(), 0);
    }
    EXPECT_EQ(text(QStringLiteral("select Cust_Name from Project_Contact")), QStringLiteral("客户C1"));

    // A name longer than its column is refused before anything is sent.
    showTab(ptsContact);
    detailDialogs.dialog = FakeRowDialog{true, {{QStringLiteral("Contact_Name"), QString(101, QChar(0x957F))}}};
    m.NewProject_Contact();
    EXPECT_EQ(detailDialogs.dialog.error,
              kzUiText(QStringLiteral("CustomerManagerDM_TextTooLong")).arg(QStringLiteral("Contact_Name")).arg(100));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Contact")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Task where Project_Task_IsEnd = 0")), 1);
}

TEST_P(ProjectManagerDMTest, TaskDatesAreCheckedOnlyWhenBothAreGiven)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    TProjectManagerDMForm &m = module(mtChance, QStringLiteral("P1"));
    showTab(ptsTask);
    const QDateTime d1(today(), QTime()), d2(today().addDays(1), QTime());
    const struct
    {
        QVariant begin, end;
        bool refused;
    } cases[] = {
        {d1, d2, false}, {d2, d1, true}, {d2, QVariant(), false}, {QVariant(), d1, false}, {d1, d1, false},
    };
    for (const auto &c : cases) {
        detailDialogs.dialog = FakeRowDialog{true,
                                             {{QStringLiteral("Project_Task_Name"), QStringLiteral("任务")},
                                              {QStringLiteral("Project_Task_BeginDate"), c.begin},
                                              {QStringLiteral("Project_Task_EndDate"), c.end}}};
        m.NewProject_Task();
        EXPECT_EQ(detailDialogs.dialog.error,
                  c.refused ? kzUiText(QStringLiteral("ProjectManagerForm_Project_Task_DatetimeError")) : QString());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Task")), 4);
}

// A new project takes its defaults and the customer module's checks; the
// first project of an empty list reloads it. The project checks run in
// their order, dates only against a given start.
TEST_P(ProjectManagerDMTest, AProjectIsCheckedSavedAndTheFirstReloadsTheList)
{
    TProjectManagerDMForm &m = module(mtProject);
    ASSERT_TRUE(m.ProjectDataSet.IsEmpty());
    const QDateTime d0(today().addDays(-1), QTime()), d1(today(), QTime());
    const struct
    {
        QVariantMap fields;
        const char *error;
    } cases[] = {
        {{{QStringLiteral("Cust_ID"), QStringLiteral("C1")}}, "ProjectEdit_EmptyProject_Name"},
        // (Cleared: a new project takes the customer window's current customer.)
        {{{QStringLiteral("Project_Name"), QStringLiteral("甲")}, {QStringLiteral("Cust_ID"), QString()}},
         "ProjectEdit_CustomerIsEmpty"},
        {{{QStringLiteral("Project_Name"), QStringLiteral("甲")},
          {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
          {QStringLiteral("Project_EndDate"), d0}},
         "ProjectEdit_EndDateError"},
        {{{QStringLiteral("Project_Name"), QStringLiteral("甲")},
          {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
          {QStringLiteral("Project_FactEndDate"), d0}},
         "ProjectEdit_FactEndDateError"},
        {{{QStringLiteral("Project_Name"), QStringLiteral("甲")},
          {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
          {QStringLiteral("Project_BeginDate"), QVariant()},
          {QStringLiteral("Project_EndDate"), d0}},
         nullptr},
    };
    for (const auto &c : cases) {
        projectDialogs.dialog = FakeRowDialog{true, c.fields};
        m.NewProject();
        EXPECT_EQ(projectDialogs.dialog.error, c.error ? kzUiText(QString::fromLatin1(c.error)) : QString());
    }
    ASSERT_EQ(count(QStringLiteral("select count(*) from Project")), 1);
    EXPECT_EQ(text(QStringLiteral("select User_Name from Project")), QStringLiteral("admin"));
    EXPECT_EQ(text(QStringLiteral("select Project_Type from Project")), QStringLiteral("1"));
    // Reloaded: the stored row with the customer's name from the join.
    ASSERT_EQ(m.ProjectDataSet.RecordCount(), 1);
    EXPECT_EQ(kzFieldText(m.ProjectDataSet, QStringLiteral("Cust_Name")), QStringLiteral("客户C1"));
    EXPECT_EQ(m.ProjectDataSet.ChangeCount(), 0);
    EXPECT_EQ(m.FProjectState, TProjectManagerDMForm::psProjectNull);

    // A new project takes the begin date of the server's day.
    projectDialogs.dialog = FakeRowDialog{
        true,
        {{QStringLiteral("Project_Name"), QStringLiteral("乙")}, {QStringLiteral("Cust_ID"), QStringLiteral("C2")}}};
    m.NewProject();
    EXPECT_EQ(text(QStringLiteral("select Project_BeginDate from Project where Project_Name = '乙'")).left(10),
              today().toString(Qt::ISODate));
}

// A conversion changes the kind only: OK moves the record out of the list
// with its details kept; Cancel keeps the kind; an empty list converts
// nothing.
TEST_P(ProjectManagerDMTest, ConversionOkCancelAndOnAnEmptyList)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    addProject(QStringLiteral("P2"), QStringLiteral("C1"), mtChance);
    addRow("Project_Contact",
           {{QStringLiteral("Project_Contact_ID"), QStringLiteral("K1")},
            {kPid, QStringLiteral("P1")},
            {QStringLiteral("Contact_Name"), QStringLiteral("赵六")}});
    TProjectManagerDMForm &m = module(mtChance, QStringLiteral("P1"));

    projectDialogs.dialog = FakeRowDialog{false, {{QStringLiteral("Project_Name"), QStringLiteral("改")}}};
    m.ConvertProject();
    EXPECT_EQ(projectDialogs.kinds.last(), mtProject);
    EXPECT_EQ(text(QStringLiteral("select Project_Type from Project where Project_ID = 'P1'")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("select Project_Name from Project where Project_ID = 'P1'")), QStringLiteral("主题"));
    EXPECT_EQ(m.ProjectDataSet.RecordCount(), 2);
    EXPECT_EQ(m.ProjectDataSet.ChangeCount(), 0);

    m.ProjectDataSet.Locate(kPid, QStringLiteral("P1"));
    projectDialogs.dialog = FakeRowDialog{true, {{QStringLiteral("Project_Name"), QStringLiteral("改")}}};
    m.ConvertProject();
    EXPECT_EQ(text(QStringLiteral("select Project_Type from Project where Project_ID = 'P1'")), QStringLiteral("1"));
    EXPECT_EQ(column(m.ProjectDataSet, "Project_ID"), QStringList{QStringLiteral("P2")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Contact where Project_ID = 'P1'")), 1);
    // The project window lists it on its next load.
    EXPECT_EQ(column(module(mtProject).ProjectDataSet, "Project_ID"), QStringList{QStringLiteral("P1")});

    // Decision: on an empty list a conversion does nothing.
    TProjectManagerDMForm &empty = module(mtSaleAfter);
    projectDialogs.kinds.clear();
    empty.ConvertProject();
    EXPECT_TRUE(projectDialogs.kinds.isEmpty());
    EXPECT_TRUE(empty.ProjectDataSet.IsEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project")), 2);
}

// A forecast is saved with its link row in one call; a cancelled new one
// leaves neither; a delete takes both.
TEST_P(ProjectManagerDMTest, ForecastWithItsLinkSavedCancelledAndDeleted)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtProject);
    TProjectManagerDMForm &m = module(mtProject, QStringLiteral("P1"));
    showTab(ptsProduct);

    projectDialogs.dialog = FakeRowDialog{false, {{QStringLiteral("SalesForecast_Product"), QStringLiteral("甲")}}};
    m.NewSalesForecast();
    EXPECT_EQ(m.Project_SalesDataSet.ChangeCount(), 0);
    EXPECT_TRUE(m.Project_SalesDataSet.IsEmpty());

    projectDialogs.dialog = FakeRowDialog{true,
                                          {{QStringLiteral("SalesForecast_Product"), QStringLiteral("甲")},
                                           {QStringLiteral("SalesForecast_Num"), 3.0},
                                           {QStringLiteral("SalesForecast_Sum"), QStringLiteral("30")}}};
    m.NewSalesForecast();
    EXPECT_EQ(projectDialogs.dialog.error, QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from SalesForecast")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Sales where Project_ID = 'P1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from SalesForecast f inner join Project_Sales s on "
                                   "s.SalesForecast_ID = f.SalesForecast_ID where f.Cust_ID = 'C1'")),
              1);
    EXPECT_EQ(text(QStringLiteral("select SalesForecast_User from SalesForecast")), QStringLiteral("admin"));

    // Listed again from the database, then deleted with its link.
    showTab(ptsProduct);
    ASSERT_EQ(m.SalesForecastDataSet.RecordCount(), 1);
    answer = false;
    m.DeleteSalesForecast();
    EXPECT_EQ(count(QStringLiteral("select count(*) from SalesForecast")), 1);
    answer = true;
    m.DeleteSalesForecast();
    EXPECT_EQ(asked.last(), kzUiText(QStringLiteral("ProjectManagerForm_DeleteSalesForecastQuery_Project")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from SalesForecast")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Sales")), 0);
    EXPECT_TRUE(m.DeleteSalesForecast_ID.isEmpty());
}

// An activity is saved with its link; done moves it to the history and
// stamps the customer's last contact; delete takes it and its links.
TEST_P(ProjectManagerDMTest, ActivityInsertDoneAndDelete)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    // An activity of the customer's own stays when the project's goes.
    addRow("Cust_Active",
           {{QStringLiteral("Cust_Active_ID"), QStringLiteral("OWN")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
            {QStringLiteral("Cust_Active_Name"), QStringLiteral("客户的")}});
    TProjectManagerDMForm &m = module(mtChance, QStringLiteral("P1"));
    showTab(ptsActive);

    customers.activity = FakeRowDialog{true, {{QStringLiteral("Cust_Active_Name"), QString()}}};
    m.New_Project_Active();
    EXPECT_EQ(customers.activity.error, kzUiText(QStringLiteral("Cust_ActiveEdit_EmptyTitle")));

    customers.activity = FakeRowDialog{true, {{QStringLiteral("Cust_Active_Name"), QStringLiteral("拜访")}}};
    m.New_Project_Active();
    EXPECT_EQ(customers.activity.error, QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active_List where Active_Sign = 'P1' and "
                                   "Active_Type = 1 and Cust_ID = 'C1'")),
              1);
    EXPECT_EQ(text(QStringLiteral("select User_Name from Cust_Active where Cust_Active_Name = '拜访'")),
              QStringLiteral("admin"));

    showTab(ptsActive);
    ASSERT_EQ(column(m.Project_ActiveDataSet, "Cust_Active_Name"), QStringList{QStringLiteral("拜访")});
    m.Project_Active_Done();
    EXPECT_EQ(text(QStringLiteral("select Cust_LastTime from Customers where Cust_ID = 'C1'")).left(10),
              today().toString(Qt::ISODate));
    showTab(ptsActive);
    EXPECT_TRUE(m.Project_ActiveDataSet.IsEmpty());
    showTab(ptsActived);
    ASSERT_EQ(column(m.Project_ActiveDataSet, "Cust_Active_Name"), QStringList{QStringLiteral("拜访")});

    m.Delete_Project_Active();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active_List")), 0);
    EXPECT_EQ(m.FProject_ActiveState, TProjectManagerDMForm::psProject_ActiveNull);
}

// Deleting a project takes everything that hangs on it in one unit; a
// failing batch or save leaves the row listed and nothing pending.
TEST_P(ProjectManagerDMTest, DeletesThatFailLeaveTheRowListedAndNothingPending)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    addProject(QStringLiteral("P2"), QStringLiteral("C1"), mtChance);
    addProject(QStringLiteral("P3"), QStringLiteral("C1"), mtChance);
    addRow("Project_Contact",
           {{QStringLiteral("Project_Contact_ID"), QStringLiteral("K1")},
            {kPid, QStringLiteral("P1")},
            {QStringLiteral("Contact_Name"), QStringLiteral("赵六")}});
    addRow("Project_Member",
           {{QStringLiteral("Project_Member_ID"), QStringLiteral("M1")},
            {kPid, QStringLiteral("P1")},
            {QStringLiteral("Project_Member_Name"), QStringLiteral("张三")}});
    addRow("Expense",
           {{QStringLiteral("Expense_ID"), QStringLiteral("E1")},
            {kPid, QStringLiteral("P1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C1")}});
    TProjectManagerDMForm &m = module(mtChance, QStringLiteral("P1"));

    // A detail delete whose save fails.
    showTab(ptsContact);
    failOn(QStringLiteral("Project_Contact"), QStringLiteral("delete"));
    EXPECT_FALSE(errorOf([&] { m.DeleteProject_Contact(); }).isEmpty());
    EXPECT_EQ(column(m.Project_ContactDataSet, "Project_Contact_ID"), QStringList{QStringLiteral("K1")});
    EXPECT_EQ(m.Project_ContactDataSet.ChangeCount(), 0);
    EXPECT_TRUE(m.DeleteProject_Contact_ID.isEmpty());
    dropFailure(QStringLiteral("Project_Contact"), QStringLiteral("delete"));
    // A later save sends nothing of the failed delete.
    detailDialogs.dialog = FakeRowDialog{true, {{QStringLiteral("Contact_Name"), QStringLiteral("钱七")}}};
    m.NewProject_Contact();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Contact")), 2);

    // The project's batch fails at its last statement: nothing of it stays done.
    failOn(QStringLiteral("Project"), QStringLiteral("delete"));
    m.ProjectDataSet.Locate(kPid, QStringLiteral("P1"));
    EXPECT_FALSE(errorOf([&] { m.DeleteProject(); }).isEmpty());
    EXPECT_TRUE(m.ProjectDataSet.Locate(kPid, QStringLiteral("P1")));
    EXPECT_EQ(m.ProjectDataSet.ChangeCount(), 0);
    EXPECT_EQ(m.FProjectState, TProjectManagerDMForm::psProjectNull);
    EXPECT_TRUE(m.DeleteProject_ID.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Contact where Project_ID = 'P1'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Expense")), 1);
    dropFailure(QStringLiteral("Project"), QStringLiteral("delete"));

    m.DeleteProject();
    EXPECT_EQ(asked.last(), kzUiText(QStringLiteral("ProjectManagerForm_DeleteProjectQuery_Chance")));
    EXPECT_FALSE(m.ProjectDataSet.Locate(kPid, QStringLiteral("P1")));
    EXPECT_EQ(m.ProjectDataSet.RecordCount(), 2);
    for (const char *table : {"Project", "Project_Contact", "Project_Member", "Expense"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where Project_ID = 'P1'").arg(QLatin1String(table))), 0)
            << table;
}

// The lookup keys name their field and dataset; a read-only box opens nothing.
TEST_P(ProjectManagerDMTest, LookupKeysNameTheirFieldAndReadOnlyBoxesOpenNothing)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    TProjectManagerDMForm &m = module(mtChance, QStringLiteral("P1"));
    const struct
    {
        const char *key;
        const char *field;
        KzDataSet *dataSet;
    } cases[] = {
        {"BE_Project_State", "Project_State", nullptr},
        {"BE_Project_Select6", "Project_Select6", nullptr},
        {"BE_Project_Contact_Duty_Chance", "Project_Contact_Duty", &m.Project_ContactDataSet},
        {"BE_Project_Member_State_Chance", "Project_Member_State", &m.Project_MemberDataSet},
        {"BE_Cust_Active_Select4", "Cust_Active_Select4", &m.Project_ActiveDataSet},
        {"BE_Cust_Active_Name", "Cust_Active_Name", &m.Project_ActiveDataSet},
        {"BE_Project_Task_Rate", "Project_Task_Rate", &m.Project_TaskDataSet},
        {"BE_SalesForecast_Select1", "SalesForecast_Select1", &m.SalesForecastDataSet},
        {"BE_Project_Competitor_Pred", "Project_Competitor_Pred", &m.Project_CompetitorDataSet},
        {"BE_Project_Contact_Duty_Project", "", nullptr},
        {"Project_State", "", nullptr},
    };
    for (const auto &c : cases) {
        const TProjectManagerDMForm::LookupTarget t = m.lookupTarget(QString::fromLatin1(c.key));
        EXPECT_EQ(t.fieldName, QString::fromLatin1(c.field)) << c.key;
        EXPECT_EQ(t.dataSet, c.dataSet) << c.key;
    }

    QStringList opened;
    m.LookupListOpener = [&opened](KzField *field) { opened << field->FieldName(); };
    TKzDBButtonEdit box;
    box.setObjectName(QStringLiteral("BE_Project_Phase"));
    box.setDataBinding(m.ProjectDataSource, QStringLiteral("Project_Phase"));
    m.EditLookup(&box, QString());
    // A grid's cell editor names its key in the lookup items.
    m.EditLookup(nullptr, QStringLiteral(" BE_Project_Task_State "));
    box.setReadOnly(true);
    m.EditLookup(&box, QString());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("Project_Phase"), QStringLiteral("Project_Task_State")}));
}

// Documents are link rows: attached from the store, viewed under their own
// base name only, executable kinds refused, deleted without the file.
TEST_P(ProjectManagerDMTest, DocumentsAreLinksViewedSafely)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtProject);
    const struct
    {
        const char *id;
        const char *name;
        QByteArray body;
    } files[] = {
        {"F1", "../../.bashrc", "echo hi"},
        {"F2", "x.desktop", "[Desktop Entry]"},
        {"F3", "报价\n单.txt", "text"},
    };
    for (const auto &f : files)
        addRow("Document_File",
               {{QStringLiteral("Document_File_ID"), QString::fromLatin1(f.id)},
                {QStringLiteral("Document_File_Name"), QString::fromUtf8(f.name)},
                {QStringLiteral("Document_File_Size"), int(f.body.size())},
                {QStringLiteral("Document_File_Body"), f.body}});
    TProjectManagerDMForm &m = module(mtProject, QStringLiteral("P1"));
    showTab(ptsDocument);
    KzDocumentRecording documents;
    KzDocumentServicesRecorder &picker = documents.recorder;
    for (const auto &f : files) {
        picker.answer = QString::fromLatin1(f.id);
        m.NewDocument();
    }
    picker.answer = QStringLiteral("GONE");
    m.NewDocument();
    picker.answer.clear();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Document_List where Project_ID = 'P1'")), 3);

    QStringList opened;
    KzDocumentFiles::setOpener([&opened](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    showTab(ptsDocument);
    QStringList errors;
    for (const auto &f : files) {
        ASSERT_TRUE(m.ProjectDocumentDataSet.Locate(QStringLiteral("Document_ID"), QString::fromLatin1(f.id)));
        errors << errorOf([&] { m.ViewDocument(); });
    }
    KzDocumentFiles::setOpener({});
    EXPECT_TRUE(errors[0].isEmpty());
    EXPECT_FALSE(errors[1].isEmpty());
    EXPECT_TRUE(errors[2].isEmpty());
    ASSERT_EQ(opened.size(), 2);
    const QString temp = QDir(DM_ClientForm->GetTempDir()).absolutePath();
    EXPECT_TRUE(opened[0].startsWith(temp)) << opened[0].toStdString();
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/.bashrc")));
    EXPECT_TRUE(opened[1].endsWith(QStringLiteral("/报价单.txt")));

    m.ProjectDocumentDataSet.Locate(QStringLiteral("Document_ID"), QStringLiteral("F1"));
    m.DeleteDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project_Document_List")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Document_File")), 3);
}

// A reviewed expense is not deleted, also when the list does not know yet;
// nothing is asked.
TEST_P(ProjectManagerDMTest, AReviewedExpenseIsKeptSilently)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    for (const char *id : {"E1", "E2"})
        addRow("Expense",
               {{QStringLiteral("Expense_ID"), QString::fromLatin1(id)},
                {kPid, QStringLiteral("P1")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                {QStringLiteral("Expense_Reviewed"), false}});
    TProjectManagerDMForm &m = module(mtChance, QStringLiteral("P1"));
    showTab(ptsExpense);
    db().exec(QStringLiteral("update Expense set Expense_Reviewed = 1 where Expense_ID = 'E1'"));
    m.ExpenseDataSet.Locate(QStringLiteral("Expense_ID"), QStringLiteral("E1"));
    m.DeleteExpense();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Expense")), 2);
    m.ExpenseDataSet.Locate(QStringLiteral("Expense_ID"), QStringLiteral("E2"));
    m.DeleteExpense();
    EXPECT_EQ(asked.last(), kzUiText(QStringLiteral("ProjectManagerForm_DeleteQuestion_Chance")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Expense")), 1);
}

// Mirrored lists and the activity owner's name other modules rely on.
TEST_P(ProjectManagerDMTest, OtherModulesFindTheMirroredListsByName)
{
    TProjectManagerDMForm &m = module(mtSaleAfter);
    for (const char *name : {"ProjectDataSet", "Project_ActiveDataSet", "SalesForecastDataSet",
                             "ProjectDocumentDataSet", "ExpenseDataSet"})
        EXPECT_NE(m.FindDataSet(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(m.FindDataSet(QStringLiteral("Project_ContactDataSet")), nullptr);
    EXPECT_TRUE(m.Project_ActiveDataSet.OwnerName().contains(QLatin1String("ProjectManagerDMForm")));
    m.BeginSyncActive();
    EXPECT_EQ(m.ProjectDataSource->DataSet(), nullptr);
    EXPECT_TRUE(m.SyncActive());
    m.EndSyncActive();
    EXPECT_EQ(m.ProjectDataSource->DataSet(), &m.ProjectDataSet);
}

// The pipeline face opens the kind's window through the main window and moves
// the kind's list to the project; without a main window nothing happens.
TEST_P(ProjectManagerDMTest, CreateByIdOpensTheWindowThroughTheMainWindowOnTheProject)
{
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtProject);
    addProject(QStringLiteral("P2"), QStringLiteral("C1"), mtProject);
    TProjectManagerDMForm &m = module(mtProject, QStringLiteral("P1"));
    KzPipelineServices services;
    services.CreateByID(QStringLiteral("TProjectManagerForm_1"), QStringLiteral("P2"), mtProject);
    EXPECT_EQ(kzFieldText(m.ProjectDataSet, kPid), QStringLiteral("P1"));

    QWidget window;
    QStringList opened;
    KzMainWindowServices::setOpenWindow([&](const QString &className) {
        opened << className;
        return &window;
    });
    services.CreateByID(QStringLiteral("TProjectManagerForm_1"), QStringLiteral("P2"), mtProject);
    services.CreateByID(QStringLiteral("TProjectManagerForm_1"), QStringLiteral("NONE"), mtProject);
    KzMainWindowServices::setOpenWindow({});
    EXPECT_EQ(opened, QStringList(2, QStringLiteral("TProjectManagerForm_1")));
    EXPECT_EQ(kzFieldText(m.ProjectDataSet, kPid), QStringLiteral("P2"));
}

INSTANTIATE_TEST_SUITE_P(Roads, ProjectManagerDMTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
