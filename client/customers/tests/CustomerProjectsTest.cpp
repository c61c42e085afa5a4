// Opportunities, projects, after-sale cases and forecasts of the current
// customer through the customer data module, on a local SQLite file and on
// the throwaway PostgreSQL: the kind by tab, the checks, the project
// deletion batch on a fixture of every linked table, forecasts with their
// currency, the stand-in dialogs, and failed deletions that keep the row.
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CustomerActivitiesFixture.h"
#include "client/core/KzSystemOptions.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/faces/KzPipelineServices.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// A project or forecast dialog as these tests drive it: it edits the one
// text a row cannot be saved without, over the caller's dataset. OK posts
// (the dataset's events check and save); every other way out drops the
// unposted change.
void showProjectDialog(const QString &className, KzDataSet &DataSet, TManagerType ManagerType)
{
    // The class name alone decides between forecast and project; for a forecast the ManagerType is
    // not used.
    const bool forecast = className == QLatin1String("TSalesForecastEditForm");
    const QString fieldName = forecast ? QStringLiteral("SalesForecast_Product") : QStringLiteral("Project_Name");
    // The order follows the project types: 0 is the chance, 1 the project and 2 the after-sale
    // case.
    static const char *const projectCaptions[] = {"CustomerForm_Grid_Project_Name_Chance",
                                                  "CustomerForm_Grid_Project_Name_Project",
                                                  "CustomerForm_Grid_Project_Name_SaleAfter"};
    // The remainder keeps a larger type inside the three captions; types 0, 1 and 2 select their
    // own entry.
    const QString captionKey = forecast ? QStringLiteral("CustomerForm_Grid_SalesForecast_Product")
                                        : QString::fromLatin1(projectCaptions[int(ManagerType) % 3]);

    QDialog dialog;
    // Without its leading T the class name becomes the object name, TProjectEditForm giving
    // ProjectEditForm, which keepPicture uses in the file name. The full name goes into the
    // property below, where the test reads it.
    dialog.setObjectName(className.mid(1));
    dialog.setProperty("kzClassName", className);
    dialog.setWindowTitle(kzUiText(QStringLiteral("KzModule_Pipeline")));
    dialog.setMinimumWidth(360);
    auto *layout = new QVBoxLayout(&dialog);
    auto *notice = new QLabel(
        kzUiText(QStringLiteral("KzPlaceholder_Text")).arg(className, kzUiText(QStringLiteral("KzModule_Pipeline"))),
        &dialog);
    notice->setObjectName(QStringLiteral("PlaceholderText"));
    notice->setWordWrap(true);
    layout->addWidget(notice);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(kzUiText(captionKey), &dialog));
    auto *name = new QLineEdit(&dialog);
    // The runner set by answerDialogWith finds the text field and both buttons by their object
    // names, so these must change together.
    name->setObjectName(QStringLiteral("PlaceholderName"));
    // A closed dataset has no row to read, so the field then stays empty.
    if (DataSet.Active())
        name->setText(kzFieldText(DataSet, fieldName));
    row->addWidget(name, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(kzUiText(QStringLiteral("ContactForm_Button1")), &dialog);
    ok->setObjectName(QStringLiteral("KzButton1"));
    auto *cancel = new QPushButton(kzUiText(QStringLiteral("ContactForm_Button2")), &dialog);
    cancel->setObjectName(QStringLiteral("KzButton2"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The handler captures by reference. That holds because the dialog lives on this function's
    // stack and is finished before the function returns.
    kzConnectCommand(ok, &QPushButton::clicked, &dialog, [&] {
        // With the dataset closed there is nothing to post, and OK ends the dialog like Cancel.
        if (!DataSet.Active())
            return dialog.reject();
        // Only the forecast is checked here; an empty project name goes on to Post and the checks
        // of the dataset. The error leaves the handler before accept, so the dialog stays open.
        if (forecast && name->text().isEmpty())
            throw KzError(kzUiText(QStringLiteral("SalesForecastEdit_EmptyProduct")));
        // A new row is already being inserted and must stay so; Edit is needed just for a row that
        // is merely being browsed.
        if (!kzEditing(DataSet))
            DataSet.Edit();
        DataSet.FieldByName(fieldName).setValue(name->text());
        // Post comes before accept: when a check raises an error, accept is not reached and the
        // typed text can still be corrected.
        DataSet.Post();
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The call goes through the runner that the tests replace, so a dialog is answered by code and
    // does not wait for a user.
    kzRunCustomerDialog(&dialog);
    // After a successful OK the row is no longer being edited and nothing happens. Otherwise the
    // open change is cancelled, which removes a row that was just appended and restores one under
    // edit.
    if (DataSet.Active() && kzEditing(DataSet))
        DataSet.Cancel();
}

class CustomerProjectsTest : public CustomerActivityModuleTest
{
protected:
    void SetUp() override
    {
        CustomerActivityModuleTest::SetUp();
        KzProjectDialogsFace::standIn().placeholder = showProjectDialog;
    }
    void TearDown() override
    {
        KzProjectDialogsFace::standIn().calls.clear();
        KzProjectDialogsFace::standIn().placeholder = {};
        CustomerActivityModuleTest::TearDown();
    }
    KzDataSet &projects() { return dm->ProjectDataSet; }
    KzDataSet &forecasts() { return dm->SalesForecastDataSet; }
    // The reference belongs to the row that is current at the moment, so its value follows when
    // the dataset moves.
    KzField &project(const char *name) { return projects().FieldByName(QString::fromLatin1(name)); }
    // The stand-in dialog as a user works it: types the text and presses OK
    // (or Cancel); what it showed is kept.
    void answerDialogWith(const QString &text, bool ok = true)
    {
        // The runner is called later, when a command opens its dialog, so text and ok are captured
        // by value; the arguments are gone by then.
        kzSetCustomerDialogRunner([this, text, ok](QDialog *dialog) {
            shown = dialog->property("kzClassName").toString();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("PlaceholderName"));
            // The lambda returns a number, so a missing field is recorded by EXPECT and the null
            // pointer is then avoided by leaving as rejected.
            EXPECT_NE(name, nullptr);
            if (!name)
                return int(QDialog::Rejected);
            name->setText(text);
            // The picture is taken after the text is typed and before the click, which may close
            // the dialog.
            keepPicture(dialog);
            // The click runs the connected handler at once, so the result is ready on the next
            // line. If the handler refuses, the result is still that of a rejected dialog.
            dialog->findChild<QPushButton *>(ok ? QStringLiteral("KzButton1") : QStringLiteral("KzButton2"))->click();
            return dialog->result();
        });
    }
    // A picture of the stand-in dialog in $KZ_TEST_ARTIFACTS when that is set.
    static void keepPicture(QDialog *dialog)
    {
        const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
        if (folder.isEmpty())
            return;
        dialog->show();
        dialog->grab().save(QDir(folder).filePath(QStringLiteral("customers-%1.png").arg(dialog->objectName())));
    }
    // A project of 甲公司 with a row in every table that belongs to it.
    void projectWithEverything(const QString &id, int type = 1)
    {
        // The project's id is also its name and the stem of the other keys: P-1 gets the forecast
        // P-1-F, the activity P-1-A and the expense P-1-E. Two projects can therefore be stored
        // side by side without equal keys.
        insert(QStringLiteral("Project"),
               {{QStringLiteral("Project_ID"), id},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Project_Type"), type},
                {QStringLiteral("Project_Name"), id}});
        insert(QStringLiteral("SalesForecast"),
               {{QStringLiteral("SalesForecast_ID"), id + QStringLiteral("-F")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("SalesForecast_Product"), id}});
        // This row alone ties the forecast to the project, as the forecast above is stored without
        // a Project_ID.
        insert(QStringLiteral("Project_Sales"),
               {{QStringLiteral("Project_Sales_ID"), id + QStringLiteral("-PS")},
                {QStringLiteral("Project_ID"), id},
                {QStringLiteral("SalesForecast_ID"), id + QStringLiteral("-F")}});
        // The key column is the table name with _ID added, so one loop fills all five tables; for
        // P-1 the task's key is P-1-Project_Task.
        for (const char *table :
             {"Project_Contact", "Project_Task", "Project_Member", "Project_Competitor", "Project_Document_List"})
            insert(QString::fromLatin1(table),
                   {{QString::fromLatin1(table) + QStringLiteral("_ID"), id + u'-' + QString::fromLatin1(table)},
                    {QStringLiteral("Project_ID"), id}});
        insert(
            QStringLiteral("Cust_Active"),
            {{QStringLiteral("Cust_Active_ID"), id + QStringLiteral("-A")}, {QStringLiteral("Cust_Active_Name"), id}});
        // The activity belongs to the project through this list row, whose Active_Sign holds the
        // project id; the Cust_Active row itself carries no such column here.
        insert(QStringLiteral("Cust_Active_List"),
               {{QStringLiteral("Cust_Active_List_ID"), id + QStringLiteral("-AL")},
                {QStringLiteral("Cust_Active_ID"), id + QStringLiteral("-A")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Active_Sign"), id},
                {QStringLiteral("Active_Type"), 1}});
        insert(QStringLiteral("Expense"),
               {{QStringLiteral("Expense_ID"), id + QStringLiteral("-E")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Project_ID"), id}});
    }
    // The rows of the project in each table the deletion clears, in its order.
    QList<qint64> traces(const QString &id)
    {
        // Forecast and activity are counted by their own keys. Their link rows are cleared as
        // well, so a count through the links would show zero even if the rows themselves were left
        // behind.
        QList<qint64> out = {
            rows(QStringLiteral("SalesForecast"), QStringLiteral("SalesForecast_ID"), id + QStringLiteral("-F"))};
        for (const char *table : {"Project_Sales", "Project_Contact", "Project_Task", "Project_Member",
                                  "Project_Competitor", "Project_Document_List"})
            out << rows(QString::fromLatin1(table), QStringLiteral("Project_ID"), id);
        // These four follow the forecast and the six tables of the loop, which makes eleven
        // counts.
        out << rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID"), id + QStringLiteral("-A"))
            << rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Active_Sign"), id)
            << rows(QStringLiteral("Expense"), QStringLiteral("Project_ID"), id)
            << rows(QStringLiteral("Project"), QStringLiteral("Project_ID"), id);
        return out;
    }
    // Eleven equal counts, one for each table in traces; a table added there needs the number
    // raised here.
    static QList<qint64> all(qint64 n) { return QList<qint64>(11, n); }

    // The class name of the last dialog that answerDialogWith answered.
    QString shown;
};

TEST_P(CustomerProjectsTest, ANewProjectTakesItsKindFromTheTab)
{
    // One row for each tab with the Project_Type that a project created there must be saved with.
    const struct
    {
        TCustomerTabSheetType tab;
        int type;
    } cases[] = {{ctsChange, 0}, {ctsProject, 1}, {ctsAfterSale, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.tab));
        showTab(c.tab);
        // The name holds a quote and a percent sign, for type 0 it reads 项目'0%, so it must reach
        // the table as plain data.
        const QString name = QStringLiteral("项目'%1%").arg(c.type);
        answerDialogWith(name);
        dm->NewProject();
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
        EXPECT_EQ(shown, QStringLiteral("TProjectEditForm"));
        EXPECT_EQ(KzProjectDialogsFace::standIn().calls.last(),
                  QStringLiteral("TProjectEditForm %1 lookup").arg(c.type));
        // The new row is still current after the save, so its id is taken from the dataset and
        // looked up in the table.
        const QString id = project("Project_ID").AsString();
        // The count is one only if id, type, name, customer and user all stand in the same row.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Project where Project_ID = %1 and Project_Type = %2 and "
                                       "Project_Name = %3 and Cust_ID = %4 and User_Name = %5")
                            .arg(p(1), p(2), p(3), p(4), p(5)),
                        {id, c.type, name, QStringLiteral("C-ONE"), QStringLiteral("admin")}),
                  1);
        EXPECT_EQ(project("Project_BeginDate").AsDateTime().date(), defaultNow().date());
        EXPECT_EQ(project("Cust_Name").AsString(), QStringLiteral("甲公司"));
        // No change may stay pending after the save, and the state must be back at null, or a
        // later save would work on this row again.
        EXPECT_EQ(projects().ChangeCount(), 0);
        EXPECT_EQ(dm->FProjectState, csProjectNull);
        // Reloaded, the tab lists it.
        showTab(c.tab);
        // From the second tab on the table also holds projects of other types, so a list of
        // exactly one name shows that the tab goes by type.
        EXPECT_EQ(column(projects(), QStringLiteral("Project_Name")), QStringList{name});
    }
    // Editing through the same dialog; Cancel leaves the row as it was.
    answerDialogWith(QStringLiteral("改名"));
    // The after-sale tab was loaded last, so its only row is the one edited. A count of one for
    // the new name shows that the two other projects keep theirs.
    dm->EditProject();
    EXPECT_EQ(rows(QStringLiteral("Project"), QStringLiteral("Project_Name"), QStringLiteral("改名")), 1);
    // The text is typed but not written to the field, because only OK does that. The dataset must
    // also be back in Browse, not left in an edit.
    answerDialogWith(QStringLiteral("不要"), false);
    dm->EditProject();
    EXPECT_EQ(project("Project_Name").AsString(), QStringLiteral("改名"));
    EXPECT_EQ(projects().State(), KzDataSetState::Browse);
    EXPECT_EQ(projects().ChangeCount(), 0);
}

TEST_P(CustomerProjectsTest, ProjectChecksRefuseTheRow)
{
    showTab(ctsProject);
    const QDate begin(2024, 4, 1);
    // An error of nullptr marks a row that must be saved. With a beginning on 1 April 2024 an end
    // on 31 March is refused, while an end on the same day passes.
    const struct
    {
        const char *what;
        const char *name;
        const char *cust;
        QDate end, factEnd;
        const char *error;
    } cases[] = {
        {"no name", "", "C-ONE", {}, {}, "主题不能为空！"},
        {"no customer", "项目", "", {}, {}, "请先选择客户！"},
        {"end before begin", "项目", "C-ONE", begin.addDays(-1), {}, "开始时间不能晚于结束时间!"},
        {"actual end before begin", "项目", "C-ONE", begin, begin.addDays(-1), "开始时间不能晚于实际结束时间!"},
        {"equal dates pass", "项目", "C-ONE", begin, begin, nullptr},
        {"no actual end passes", "项目", "C-ONE", begin.addDays(3), {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        projects().Append();
        project("Project_Name").setAsString(QString::fromUtf8(c.name));
        // An empty customer in the table becomes NULL in the row, as do the missing dates below.
        project("Cust_ID").setValue(*c.cust ? QVariant(QString::fromLatin1(c.cust)) : QVariant());
        // With a valid date and no time given, QDateTime takes midnight, so equal days compare as
        // equal moments.
        project("Project_BeginDate").setValue(QDateTime(begin, QTime()));
        project("Project_EndDate").setValue(c.end.isValid() ? QVariant(QDateTime(c.end, QTime())) : QVariant());
        project("Project_FactEndDate")
            .setValue(c.factEnd.isValid() ? QVariant(QDateTime(c.factEnd, QTime())) : QVariant());
        // For a row that must pass the expected text is empty, meaning that Post raised no error.
        EXPECT_EQ(errorOf([&] { projects().Post(); }), c.error ? QString::fromUtf8(c.error) : QString());
        if (c.error) {
            // A refused row stays open for insertion, so it has to be cancelled before the next
            // case appends its own.
            EXPECT_EQ(projects().State(), KzDataSetState::Insert);
            projects().Cancel();
        }
    }
    // Of the six cases four are refused and two saved, so exactly two rows reach the table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Project")), 2);
}

TEST_P(CustomerProjectsTest, DeletingAProjectClearsEveryTableThatBelongsToItAndNoOther)
{
    // P-2 is the control: it has the same set of rows, and each of them must survive the deletion
    // of P-1.
    projectWithEverything(QStringLiteral("P-1"));
    projectWithEverything(QStringLiteral("P-2"));
    showTab(ctsProject);
    ASSERT_TRUE(projects().Locate(QStringLiteral("Project_ID"), QStringLiteral("P-1")));
    // First the question is answered with No, after which all eleven counts must still be one.
    messages.answer = KzClientMessages::No;
    dm->DeleteProject();
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("确实要删除该记录吗？")});
    EXPECT_EQ(traces(QStringLiteral("P-1")), all(1));

    messages.answer = KzClientMessages::Yes;
    dm->DeleteProject();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(traces(QStringLiteral("P-1")), all(0));
    EXPECT_EQ(traces(QStringLiteral("P-2")), all(1));
    // The list loses the row as well, without a reload by the test.
    EXPECT_EQ(column(projects(), QStringLiteral("Project_ID")), QStringList{QStringLiteral("P-2")});
    EXPECT_EQ(projects().ChangeCount(), 0);
    // The remembered id must be empty again, or the next save would still carry the deletion.
    EXPECT_TRUE(dm->FDeleteProject_ID.isEmpty());
    EXPECT_EQ(dm->FProjectState, csProjectNull);
}

TEST_P(CustomerProjectsTest, AFailedDeletionBatchKeepsEveryRowAndTheListAsItWas)
{
    projectWithEverything(QStringLiteral("P-1"));
    projectWithEverything(QStringLiteral("P-2"));
    showTab(ctsProject);
    ASSERT_TRUE(projects().Locate(QStringLiteral("Project_ID"), QStringLiteral("P-1")));
    // The batch fails at its last but one statement.
    renameTable(QStringLiteral("Expense"), QStringLiteral("Kz_Away"));
    EXPECT_FALSE(errorOf([&] { dm->DeleteProject(); }).isEmpty());
    // The table gets its name back before traces is called, since that counts Expense too.
    renameTable(QStringLiteral("Kz_Away"), QStringLiteral("Expense"));
    // The row is back in the list and is still the current one, so the user stands where the
    // deletion began.
    EXPECT_EQ(project("Project_ID").AsString(), QStringLiteral("P-1"));
    EXPECT_EQ(traces(QStringLiteral("P-1")), all(1));
    EXPECT_EQ(column(projects(), QStringLiteral("Project_ID")),
              (QStringList{QStringLiteral("P-1"), QStringLiteral("P-2")}));
    EXPECT_EQ(projects().ChangeCount(), 0);
    EXPECT_TRUE(dm->FDeleteProject_ID.isEmpty());
    EXPECT_EQ(dm->FProjectState, csProjectNull);
    // A later save of another row sends no deletion along.
    ASSERT_TRUE(projects().Locate(QStringLiteral("Project_ID"), QStringLiteral("P-2")));
    // Saving P-2 runs the save again. A deletion of P-1 left pending by the failure would go out
    // now, and the counts below would drop to zero.
    projects().Edit();
    project("Project_Name").setAsString(QStringLiteral("P-2 改"));
    projects().Post();
    EXPECT_EQ(traces(QStringLiteral("P-1")), all(1));
}

TEST_P(CustomerProjectsTest, ANewForecastTakesTheFirstMoneyTypeAndNeedsAProduct)
{
    showTab(ctsProduct);
    // The list of money types has one entry per line. Two lines give the first, 人民币; a single line
    // gives itself, and an empty list leaves the currency empty.
    const struct
    {
        const char *moneyTypes;
        const char *currency;
    } cases[] = {{"人民币\r\n美元", "人民币"}, {"美元", "美元"}, {"", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.moneyTypes);
        client->SystemOptions()->MoneyTypeList = QString::fromUtf8(c.moneyTypes);
        // The currency is part of the product name, so the three rounds create three different
        // products.
        const QString product = QStringLiteral("产品") + QString::fromUtf8(c.currency);
        answerDialogWith(product);
        dm->NewSalesForecast();
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
        EXPECT_EQ(shown, QStringLiteral("TSalesForecastEditForm"));
        const QString id = forecasts().FieldByName(QStringLiteral("SalesForecast_ID")).AsString();
        // An empty currency may be stored as NULL or as an empty text; coalesce makes both equal
        // to the expected empty text.
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from SalesForecast where SalesForecast_ID = %1 and Cust_ID = %2 "
                                 "and SalesForecast_Product = %3 and SalesForecast_Completed = 0 and "
                                 "SalesForecast_User = %4 and coalesce(CurrencyFormat, '') = %5")
                      .arg(p(1), p(2), p(3), p(4), p(5)),
                  {id, QStringLiteral("C-ONE"), product, QStringLiteral("admin"), QString::fromUtf8(c.currency)}),
            1);
        EXPECT_EQ(forecasts().ChangeCount(), 0);
    }
    // The stand-in refuses an empty product and stays open; the row check
    // says the same.
    kzSetCustomerDialogRunner([this](QDialog *dialog) {
        // No text is typed, so OK meets an empty product and raises the error. The dialog is not
        // accepted, and the appended row is then cancelled.
        dialog->findChild<QPushButton *>(QStringLiteral("KzButton1"))->click();
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("产品信息不能为空！")});
        return dialog->result();
    });
    // Counted before the command, so that a row left over from the refused dialog would show as
    // one more.
    const int before = forecasts().RecordCount();
    dm->NewSalesForecast();
    EXPECT_EQ(forecasts().RecordCount(), before);
    EXPECT_EQ(forecasts().ChangeCount(), 0);
    // Here the field is emptied directly, past the dialog, so the message can only come from the
    // data module's own check.
    forecasts().Edit();
    forecasts().FieldByName(QStringLiteral("SalesForecast_Product")).setAsString(QString());
    EXPECT_EQ(errorOf([&] { dm->CheckDetailData(); }), QStringLiteral("产品信息不能为空！"));
    forecasts().Cancel();
}

TEST_P(CustomerProjectsTest, DeletingAForecastSavesTheDeletionAndAFailedOneKeepsTheRow)
{
    insert(QStringLiteral("SalesForecast"),
           {{QStringLiteral("SalesForecast_ID"), QStringLiteral("F-1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
            {QStringLiteral("SalesForecast_Product"), QStringLiteral("甲")}});
    insert(QStringLiteral("SalesForecast"),
           {{QStringLiteral("SalesForecast_ID"), QStringLiteral("F-2")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
            {QStringLiteral("SalesForecast_Product"), QStringLiteral("乙")}});
    showTab(ctsProduct);
    ASSERT_TRUE(forecasts().Locate(QStringLiteral("SalesForecast_ID"), QStringLiteral("F-1")));
    // Without its table the deletion cannot be saved. The error must come through to the caller,
    // while the row returns to the list and nothing stays pending.
    renameTable(QStringLiteral("SalesForecast"), QStringLiteral("Kz_Away"));
    EXPECT_FALSE(errorOf([&] { dm->DeleteSalesForecast(); }).isEmpty());
    renameTable(QStringLiteral("Kz_Away"), QStringLiteral("SalesForecast"));
    EXPECT_EQ(forecasts().FieldByName(QStringLiteral("SalesForecast_ID")).AsString(), QStringLiteral("F-1"));
    EXPECT_EQ(forecasts().ChangeCount(), 0);
    EXPECT_EQ(dm->FSalesForecastState, csSalesForecastNull);
    EXPECT_EQ(column(forecasts(), QStringLiteral("SalesForecast_ID")),
              (QStringList{QStringLiteral("F-1"), QStringLiteral("F-2")}));
    // The second attempt starts from F-1 again, in the same loaded list.
    ASSERT_TRUE(forecasts().Locate(QStringLiteral("SalesForecast_ID"), QStringLiteral("F-1")));

    // With the table back the same command succeeds, so the failed attempt has left no state
    // behind that blocks it.
    dm->DeleteSalesForecast();
    // Only the last question is compared, so earlier ones do not matter. The text differs slightly
    // from the one asked for a project.
    EXPECT_EQ(messages.questions.last(), QStringLiteral("确实要删除该记录？"));
    EXPECT_EQ(rows(QStringLiteral("SalesForecast"), QStringLiteral("SalesForecast_ID"), QStringLiteral("F-1")), 0);
    // F-2 must remain both in the table and in the list, which shows that the deletion goes by the
    // forecast's id and not by the customer they share.
    EXPECT_EQ(rows(QStringLiteral("SalesForecast"), QStringLiteral("SalesForecast_ID"), QStringLiteral("F-2")), 1);
    EXPECT_EQ(column(forecasts(), QStringLiteral("SalesForecast_ID")), QStringList{QStringLiteral("F-2")});
    EXPECT_EQ(forecasts().ChangeCount(), 0);
    EXPECT_TRUE(dm->FDeleteSalesForecast_ID.isEmpty());
}

// The whole suite runs once for each of the two databases, so its SQL has to be accepted by both.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerProjectsTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
