// The five detail dialogs of a pipeline record over lists shaped like the
// project data module's, on a local SQLite file and on the throwaway
// PostgreSQL: their texts per kind, what OK refuses and what it hands to the
// owner, the lookup keys, the pickers and the forecast arithmetic.
#include <gtest/gtest.h>

#include "ProjectDialogsFixture.h"
#include "client/pipeline/ProjectDialogs.h"
#include "client/pipeline/Project_CompetitorEdit.h"
#include "client/pipeline/Project_ContactEdit.h"
#include "client/pipeline/Project_MemberEdit.h"
#include "client/pipeline/Project_TaskEdit.h"
#include "client/pipeline/SalesForecastEdit.h"
#include "client/widgets/Select_User.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// Opens the five detail dialogs one at a time over a dataset and acts on each from inside a
// callback while it is showing. A row has to be prepared first, by createList() with append() or
// by appendForecast(), because the dialog edits the dataset's current row. Afterwards the tests
// read what remains: the row and its state, the messages collected in messages.errors and the keys
// recorded in lookups. The posted row is merged at once, which plays the part of an owner that
// saves it.
KzFieldDef text(const char *name, int size = 100)
{
    return {QString::fromLatin1(name), KzFieldType::String, size};
}

class ProjectDetailDialogsTest : public ProjectDialogsFixture
{
protected:
    // A list of one kind of detail row, empty, with the table's columns.
    static void createList(KzDataSet &list, const char *kind)
    {
        const QString k = QString::fromLatin1(kind);
        // The key column is built from the kind, so "Project_Task" gives "Project_Task_ID".
        // append() builds the same name, and both have to be given the same kind.
        QList<KzFieldDef> fields = {{k + QStringLiteral("_ID"), KzFieldType::String, 36},
                                    {QStringLiteral("Project_ID"), KzFieldType::String, 36}};
        // The kind is compared as text, and anything other than contact, member or task gets the
        // competitor's columns from the last branch.
        if (k == QLatin1String("Project_Contact"))
            fields << text("Cust_Name", 200) << text("Contact_Name") << text("Project_Contact_Duty")
                   << text("Project_Contact_Role") << text("Project_Contact_State")
                   << KzFieldDef{QStringLiteral("Project_Contact_Memo"), KzFieldType::Memo, 0};
        else if (k == QLatin1String("Project_Member"))
            fields << text("Project_Member_Name", 50) << text("Project_Member_Duty") << text("Project_Member_Role")
                   << text("Project_Member_State")
                   << KzFieldDef{QStringLiteral("Project_Member_Memo"), KzFieldType::Memo, 0};
        else if (k == QLatin1String("Project_Task"))
            fields << text("Project_Task_Name", 200) << text("Project_Task_State") << text("Project_Task_Rate")
                   << text("User_ID", 36) << text("User_Name", 50)
                   << KzFieldDef{QStringLiteral("Project_Task_BeginDate"), KzFieldType::DateTime, 0}
                   << KzFieldDef{QStringLiteral("Project_Task_EndDate"), KzFieldType::DateTime, 0}
                   << text("Project_Task_Complete", 50)
                   << KzFieldDef{QStringLiteral("Project_Task_IsEnd"), KzFieldType::Boolean, 0}
                   << KzFieldDef{QStringLiteral("Project_Task_Memo"), KzFieldType::Memo, 0};
        else
            fields << text("Project_Competitor_Name", 200) << text("Project_Competitor_Man")
                   << text("Project_Competitor_Rate") << text("Project_Competitor_State")
                   << text("Project_Competitor_Product", 200) << text("Project_Competitor_Inferior", 200)
                   << text("Project_Competitor_Pred", 200)
                   << KzFieldDef{QStringLiteral("Project_Competitor_Memo"), KzFieldType::Memo, 0};
        // The one list is rebuilt with other columns for each dialog. Both handlers are set again
        // as well, so a check installed by a test does not outlive its list and has to be
        // installed after this call.
        list.CreateDataSet(fields);
        // The owner checks nothing here and saves each posted row (merges it).
        list.BeforePost = {};
        // Merging the change log leaves the posted row without pending changes, as it would be
        // after a successful save.
        list.AfterPost = [](KzDataSet &ds) { ds.MergeChangeLog(); };
    }
    // The row is left in the insert state and not posted, since posting it is the dialog's work on
    // OK. The ID is fixed, which is enough because a list here gets only one row.
    static void append(KzDataSet &list, const char *kind)
    {
        list.Append();
        list.FieldByName(QString::fromLatin1(kind) + QStringLiteral("_ID")).setAsString(QStringLiteral("D1"));
        list.FieldByName(QStringLiteral("Project_ID")).setAsString(QStringLiteral("P1"));
    }
    // The customer's forecasts as stored (real columns), positioned on a new row.
    void appendForecast()
    {
        // The columns come from the real query and not from a list written here. Setting the data
        // again replaces what an earlier case left behind, so each case starts from the stored
        // rows plus one new, empty forecast.
        forecasts.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSalesForecast"),
                                                     {QStringLiteral("Cust_ID")}, {QStringLiteral("CS")}));
        forecasts.AfterPost = [](KzDataSet &ds) { ds.MergeChangeLog(); };
        forecasts.Append();
        forecasts.FieldByName(QStringLiteral("SalesForecast_ID")).setAsString(QStringLiteral("F1"));
        forecasts.FieldByName(QStringLiteral("Cust_ID")).setAsString(QStringLiteral("CS"));
    }
    // Types into a box as a user does and leaves it.
    static void type(QLineEdit *box, const QString &value)
    {
        // In Qt setText() clears the modified flag and emits no textEdited, so the flag is set
        // after the text and the signal is sent by hand. The last signal stands for leaving the
        // box, which is when an editor normally passes its value on.
        box->setFocus();
        box->setText(value);
        box->setModified(true);
        Q_EMIT box->textEdited(value);
        Q_EMIT box->editingFinished();
    }
    // Null becomes the word "null", so an amount that is missing cannot be mistaken for an amount
    // of zero, which reads "0".
    static QString money(const KzDataSet &ds, const char *field)
    {
        const KzField &f = ds.FieldByName(QString::fromLatin1(field));
        return f.IsNull() ? QStringLiteral("null") : f.AsCurrency().toString();
    }

    // Serves the contact, member, task and competitor dialogs in turn, so it always has the shape
    // of the latest createList() call.
    KzDataSet list;
    // Kept apart from list because its columns come from the database and its row belongs to a
    // customer, not to a project.
    KzDataSet forecasts;
};

TEST_P(ProjectDetailDialogsTest, CaptionsAndLabelsFollowTheKind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        TManagerType kind;
        const char *contactCaption, *contactName, *memberCaption, *taskComplete;
    };
    // Only the contact dialog differs by kind: for mtChance its caption and name label speak of
    // 影响者, for the other two of 联系人. The member caption and the completion label are expected to
    // be the same for all three.
    const QList<Case> cases = {
        {mtChance, "设置影响者", "影响者", "设置团队成员", "完成度"},
        {mtProject, "设置联系人", "联系人", "设置团队成员", "完成度"},
        {mtSaleAfter, "设置联系人", "联系人", "设置团队成员", "完成度"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        createList(list, "Project_Contact");
        append(list, "Project_Contact");
        // The result is asserted because the expectations stand inside the callback and would
        // prove nothing if it had not run.
        ASSERT_TRUE(inDialog<TProject_ContactEditForm>(
            [&] { kzShowProject_ContactEdit(list, c.kind, recordLookups()); },
            [&](TProject_ContactEditForm *dialog) {
                EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.contactCaption));
                EXPECT_EQ(dialog->labelOf(QStringLiteral("Contact_Name"))->text(), QString::fromUtf8(c.contactName));
                EXPECT_EQ(dialog->labelOf(QStringLiteral("Project_Contact_Duty"))->text(), QStringLiteral("职务"));
            }));
        // The list changes from contact to member columns here, after the previous dialog has
        // finished with it.
        createList(list, "Project_Member");
        append(list, "Project_Member");
        ASSERT_TRUE(inDialog<TProject_MemberEditForm>(
            [&] { kzShowProject_MemberEdit(list, c.kind, recordLookups()); },
            [&](TProject_MemberEditForm *dialog) {
                EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.memberCaption));
                EXPECT_EQ(dialog->labelOf(QStringLiteral("Project_Member_Name"))->text(), QStringLiteral("成员名称"));
            }));
        createList(list, "Project_Task");
        append(list, "Project_Task");
        ASSERT_TRUE(inDialog<TProject_TaskEditForm>(
            [&] { kzShowProject_TaskEdit(list, c.kind, recordLookups(), {}); },
            [&](TProject_TaskEditForm *dialog) {
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设置任务"));
                EXPECT_EQ(dialog->labelOf(QStringLiteral("Project_Task_Complete"))->text(),
                          QString::fromUtf8(c.taskComplete));
                EXPECT_EQ(dialog->Edit_Project_Task_IsEnd->text(), QStringLiteral("已结束"));
            }));
    }
}

TEST_P(ProjectDetailDialogsTest, MemberAndCompetitorRefuseAnEmptyNameTheOthersHandTheRowToTheOwner)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Member and competitor: the message, the dialog stays open, nothing posted.
    createList(list, "Project_Member");
    append(list, "Project_Member");
    ASSERT_TRUE(inDialog<TProject_MemberEditForm>([&] { kzShowProject_MemberEdit(list, mtProject, {}); },
                                                  [&](TProject_MemberEditForm *dialog) {
                                                      // KzButton1 is the OK button. A refusal has to leave
                                                      // the dialog open and the row in the insert state,
                                                      // so that the user can correct it and try again.
                                                      dialog->KzButton1->click();
                                                      EXPECT_TRUE(dialog->isVisible());
                                                      EXPECT_EQ(list.State(), KzDataSetState::Insert);
                                                  }));
    createList(list, "Project_Competitor");
    append(list, "Project_Competitor");
    ASSERT_TRUE(inDialog<TProject_CompetitorEditForm>([&] { kzShowProject_CompetitorEdit(list, {}); },
                                                      [&](TProject_CompetitorEditForm *dialog) {
                                                          dialog->KzButton1->click();
                                                          EXPECT_TRUE(dialog->isVisible());
                                                      }));
    // The messages add up over both dialogs and are compared in the order of the clicks, one for
    // each. A second message from either of them would fail here too.
    EXPECT_EQ(messages.errors,
              (QStringList{QStringLiteral("成员名称不能为空！"), QStringLiteral("竞争对手名称不能为空！")}));
    // The list is the competitor's by now. The row that was refused and then given up must not
    // remain in it.
    EXPECT_TRUE(list.IsEmpty());

    // Contact: no check of its own, the owner's before-post refuses the row.
    messages.errors.clear();
    createList(list, "Project_Contact");
    // Installed after createList(), which clears the handler. The error is thrown while the row is
    // being posted, so the dialog has to report it and stay open although it made no check itself.
    list.BeforePost = [](KzDataSet &ds) {
        if (kzFieldText(ds, QStringLiteral("Contact_Name")).isEmpty())
            throw KzError(QStringLiteral("联系人不能为空！"));
    };
    append(list, "Project_Contact");
    ASSERT_TRUE(inDialog<TProject_ContactEditForm>([&] { kzShowProject_ContactEdit(list, mtChance, {}); },
                                                   [&](TProject_ContactEditForm *dialog) {
                                                       dialog->KzButton1->click();
                                                       EXPECT_TRUE(dialog->isVisible());
                                                   }));
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("联系人不能为空！")});

    // Task: the owner's task check runs on the row first; a passing row posts.
    QStringList checked;
    createList(list, "Project_Task");
    append(list, "Project_Task");
    // The check throws on its first call only, so the first OK is refused and the second goes
    // through. It notes the name it finds in the row at each call.
    const KzRowCheck check = [&](KzDataSet &ds) {
        checked << kzFieldText(ds, QStringLiteral("Project_Task_Name"));
        if (checked.size() == 1)
            throw KzError(QStringLiteral("任务名称不能为空！"));
    };
    ASSERT_TRUE(inDialog<TProject_TaskEditForm>([&] { kzShowProject_TaskEdit(list, mtChance, {}, check); },
                                                [&](TProject_TaskEditForm *dialog) {
                                                    dialog->KzButton1->click();
                                                    EXPECT_TRUE(dialog->isVisible());
                                                    type(dialog->Edit_Project_Task_Name, QStringLiteral("拜访"));
                                                    dialog->KzButton1->click();
                                                    EXPECT_FALSE(dialog->isVisible());
                                                }));
    // The empty name comes from the first OK and 拜访 from the second, which shows that the typed
    // text had reached the row before the check ran.
    EXPECT_EQ(checked, (QStringList{QString(), QStringLiteral("拜访")}));
    // Browse with one record means that the second OK posted the row and did not merely close the
    // dialog.
    EXPECT_EQ(list.State(), KzDataSetState::Browse);
    EXPECT_EQ(list.RecordCount(), 1);
}

TEST_P(ProjectDetailDialogsTest, EveryLookupBoxSendsItsKey)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Boxes without a lookup key are passed over. The member name and the task's user, whose
    // buttons open the user picker, have no key among those expected below.
    const auto clickAll = [](QWidget *dialog) {
        for (TKzDBButtonEdit *box : dialog->findChildren<TKzDBButtonEdit *>())
            if (!KzProjectDialog::LookupKeyOf(box).isEmpty())
                Q_EMIT box->ButtonClick();
    };
    createList(list, "Project_Contact");
    append(list, "Project_Contact");
    // The kind is deliberately not mtChance here, nor for the member dialog, so the "_Chance"
    // ending of their keys cannot come from the kind passed in.
    inDialog<TProject_ContactEditForm>([&] { kzShowProject_ContactEdit(list, mtSaleAfter, recordLookups()); },
                                       clickAll);
    createList(list, "Project_Member");
    append(list, "Project_Member");
    inDialog<TProject_MemberEditForm>([&] { kzShowProject_MemberEdit(list, mtProject, recordLookups()); }, clickAll);
    createList(list, "Project_Task");
    append(list, "Project_Task");
    inDialog<TProject_TaskEditForm>([&] { kzShowProject_TaskEdit(list, mtChance, recordLookups(), {}); }, clickAll);
    createList(list, "Project_Competitor");
    append(list, "Project_Competitor");
    inDialog<TProject_CompetitorEditForm>([&] { kzShowProject_CompetitorEdit(list, recordLookups()); }, clickAll);
    appendForecast();
    inDialog<TSalesForecastEditForm>([&] { kzShowSalesForecastEdit(forecasts, recordLookups()); }, clickAll);

    QStringList keys;
    // The recorder has gathered the clicks of all five dialogs by now. Only the keys are compared,
    // not the boxes that sent them.
    for (const auto &[box, key] : std::as_const(lookups))
        keys << key;
    // Both lists are sorted because the order in which the boxes are found does not matter.
    // Duplicates survive the sorting, so a key sent twice would still fail.
    keys.sort();
    // The contact and member keys end in "_Chance" whatever the kind: one
    // list per field serves all three kinds.
    QStringList expected = {
        "BE_Project_Contact_Duty_Chance", "BE_Project_Contact_Role_Chance", "BE_Project_Contact_State_Chance",
        "BE_Project_Member_Duty_Chance",  "BE_Project_Member_Role_Chance",  "BE_Project_Member_State_Chance",
        "BE_Project_Task_State",          "BE_Project_Task_Rate",           "BE_SalesForecast_Product",
        "BE_SalesForecast_Select1",       "BE_SalesForecast_Select2",       "BE_SalesForecast_Select3",
        "BE_SalesForecast_Select4",       "BE_Project_Competitor_Rate",     "BE_Project_Competitor_State",
        "BE_Project_Competitor_Product",  "BE_Project_Competitor_Inferior", "BE_Project_Competitor_Pred"};
    expected.sort();
    EXPECT_EQ(keys, expected);
}

TEST_P(ProjectDetailDialogsTest, TheUserPickersWriteTheMemberNameAndTheTasksCarrier)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Returns a watch that waits for the picker. It has to be armed before the button is clicked,
    // because the modal picker holds up that click until it is closed. The name is captured by
    // value, since the inner function runs after this one has returned.
    const auto pick = [](const QString &name) {
        return whenModalShows<TSelect_UserForm>([name](TSelect_UserForm *picker) {
            picker->LocateByUserName(name);
            picker->KzButton1->click();
        });
    };
    createList(list, "Project_Member");
    append(list, "Project_Member");
    ASSERT_TRUE(inDialog<TProject_MemberEditForm>([&] { kzShowProject_MemberEdit(list, mtChance, {}); },
                                                  [&](TProject_MemberEditForm *dialog) {
                                                      // The watch is kept in a variable so that it is
                                                      // still alive while the click below opens the
                                                      // picker.
                                                      auto watch = pick(QStringLiteral("李四"));
                                                      Q_EMIT dialog->Edit_Project_Member_Name->ButtonClick();
                                                      dialog->KzButton1->click();
                                                  }));
    // A member is stored by name alone, whereas the task further down takes both the user's ID and
    // the name.
    EXPECT_EQ(kzFieldText(list, QStringLiteral("Project_Member_Name")), QStringLiteral("李四"));

    createList(list, "Project_Task");
    append(list, "Project_Task");
    list.FieldByName(QStringLiteral("Project_Task_Name")).setAsString(QStringLiteral("拜访"));
    ASSERT_TRUE(inDialog<TProject_TaskEditForm>([&] { kzShowProject_TaskEdit(list, mtChance, {}, {}); },
                                                [&](TProject_TaskEditForm *dialog) {
                                                    // The box cannot be typed into, so the picker is the
                                                    // way to change the user, and the name and the ID
                                                    // are written together.
                                                    EXPECT_TRUE(dialog->Edit_User_Name->isReadOnly());
                                                    auto watch = pick(QStringLiteral("王五"));
                                                    Q_EMIT dialog->Edit_User_Name->ButtonClick();
                                                    dialog->KzButton1->click();
                                                }));
    EXPECT_EQ(kzFieldText(list, QStringLiteral("User_ID")), KzStandardCustomers::userC);
    EXPECT_EQ(kzFieldText(list, QStringLiteral("User_Name")), QStringLiteral("王五"));
}

TEST_P(ProjectDetailDialogsTest, ForecastAmountsFollowQuantityPriceAndSum)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // One entry into one box, with the whole row expected after it. All three amounts are compared
    // at each step, so a change to a box that should have been left alone is caught as well.
    struct Step
    {
        const char *box; // "num", "price" or "sum"
        const char *value;
        const char *num, *price, *sum; // the row afterwards (money texts, "null")
    };
    // The steps of a case build on each other in the same dialog and row, so their order is part
    // of the case.
    struct Case
    {
        const char *name;
        QList<Step> steps;
    };
    // Quantity times price gives the sum: 3 at 10 is 30. Typing the sum 100 turns it round, 100 /
    // 3 = 33.3333, and keeps 100 as typed. In the rounding case 0.33335 is stored as 0.3334 first
    // and then multiplied, giving 1.0002; the unrounded price would give 1.0001. A sum typed with
    // quantity zero or without a price ends as null, and so does the sum when the quantity is
    // emptied, while the price stays.
    const QList<Case> cases = {
        {"product then sum over the quantity",
         {{"num", "3", "3", "null", "null"},
          {"price", "10.00", "3", "10", "30"},
          {"sum", "100.00", "3", "33.3333", "100"}}},
        // Money rounds half away from zero at the fourth decimal.
        {"rounding", {{"num", "3", "3", "null", "null"}, {"price", "0.33335", "3", "0.3334", "1.0002"}}},
        {"quantity zero",
         {{"num", "0", "0", "null", "null"}, {"price", "10", "0", "10", "0"}, {"sum", "50", "0", "10", "null"}}},
        {"sum before a price", {{"num", "4", "4", "null", "null"}, {"sum", "1000", "4", "null", "null"}}},
        {"quantity emptied",
         {{"num", "2", "2", "null", "null"}, {"price", "5", "2", "5", "10"}, {"num", "", "null", "5", "null"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new row for each case, so that quantity, price and sum all start as null.
        appendForecast();
        ASSERT_TRUE(inDialog<TSalesForecastEditForm>(
            [&] { kzShowSalesForecastEdit(forecasts, {}); },
            [&](TSalesForecastEditForm *dialog) {
                for (const Step &s : c.steps) {
                    const QString box = QString::fromLatin1(s.box);
                    // The cast gives the whole expression the common base type, as pointers to two
                    // different box classes would not convert to each other. Any name other than
                    // "num" and "price" means the sum box.
                    QLineEdit *edit = box == QLatin1String("num")
                        ? static_cast<QLineEdit *>(dialog->Edit_SalesForecast_Num)
                        : box == QLatin1String("price") ? dialog->Edit_SalesForecast_Price
                                                        : dialog->Edit_SalesForecast_Sum;
                    type(edit, QString::fromLatin1(s.value));
                    const KzField &num = forecasts.FieldByName(QStringLiteral("SalesForecast_Num"));
                    // The quantity is a floating-point field, so it is put through KzMoney to be
                    // compared as text like the amounts: 3.0 reads "3".
                    EXPECT_EQ(num.IsNull() ? QStringLiteral("null") : KzMoney::fromDouble(num.AsFloat()).toString(),
                              QString::fromLatin1(s.num))
                        << s.box << "=" << s.value;
                    EXPECT_EQ(money(forecasts, "SalesForecast_Price"), QString::fromLatin1(s.price))
                        << s.box << "=" << s.value;
                    EXPECT_EQ(money(forecasts, "SalesForecast_Sum"), QString::fromLatin1(s.sum))
                        << s.box << "=" << s.value;
                }
            }));
    }
}

TEST_P(ProjectDetailDialogsTest, ForecastCancelRevertsWithoutArithmeticAndOkNeedsAProduct)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // A consistent stored row, 2 at 7 making 14, gives the cancel something to return to.
    kzInsertRow(db(), QStringLiteral("SalesForecast"),
                {{QStringLiteral("SalesForecast_ID"), QStringLiteral("F0")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("CS")},
                 {QStringLiteral("SalesForecast_Product"), QStringLiteral("服务")},
                 {QStringLiteral("SalesForecast_Num"), 2},
                 {QStringLiteral("SalesForecast_Price"), QVariant::fromValue(KzMoney::fromInteger(7))},
                 {QStringLiteral("SalesForecast_Sum"), QVariant::fromValue(KzMoney::fromInteger(14))}});
    forecasts.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSalesForecast"),
                                                 {QStringLiteral("Cust_ID")}, {QStringLiteral("CS")}));
    forecasts.AfterPost = [](KzDataSet &ds) { ds.MergeChangeLog(); };
    ASSERT_TRUE(inDialog<TSalesForecastEditForm>([&] { kzShowSalesForecastEdit(forecasts, {}); },
                                                 [&](TSalesForecastEditForm *dialog) {
                                                     type(dialog->Edit_SalesForecast_Num, QStringLiteral("5"));
                                                     // 5 x 7 = 35 shows that the arithmetic was running
                                                     // before the cancel; without it the return to 14
                                                     // below would prove little.
                                                     EXPECT_EQ(money(forecasts, "SalesForecast_Sum"),
                                                               QStringLiteral("35"));
                                                     dialog->KzButton2->click();
                                                     // The flag is down once the dialog has been
                                                     // cancelled. With the arithmetic still on, putting
                                                     // the old quantity back could work out the sum again
                                                     // and change the row anew.
                                                     EXPECT_FALSE(dialog->CanChange);
                                                 }));
    // No pending change may remain, and quantity and sum both have to be the stored ones: 2 and
    // 14, not 5 and 35.
    EXPECT_EQ(forecasts.ChangeCount(), 0);
    EXPECT_EQ(money(forecasts, "SalesForecast_Sum"), QStringLiteral("14"));
    EXPECT_EQ(forecasts.FieldByName(QStringLiteral("SalesForecast_Num")).AsFloat(), 2.0);

    appendForecast();
    ASSERT_TRUE(inDialog<TSalesForecastEditForm>([&] { kzShowSalesForecastEdit(forecasts, {}); },
                                                 [&](TSalesForecastEditForm *dialog) {
                                                     // Nothing has been typed yet, so the missing product
                                                     // makes this first OK fail. The same dialog then
                                                     // goes on with the values typed below.
                                                     dialog->KzButton1->click();
                                                     EXPECT_TRUE(dialog->isVisible());
                                                     type(dialog->Edit_SalesForecast_Product, QStringLiteral("软件"));
                                                     type(dialog->Edit_SalesForecast_Num, QStringLiteral("3"));
                                                     // The price is typed and OK pressed without leaving the box.
                                                     QLineEdit *price = dialog->Edit_SalesForecast_Price;
                                                     // These are the steps of type() without the final
                                                     // editingFinished, so the price is still waiting in
                                                     // the box when OK is pressed. OK has to bring it
                                                     // into the row itself before posting.
                                                     price->setFocus();
                                                     price->setText(QStringLiteral("10"));
                                                     price->setModified(true);
                                                     Q_EMIT price->textEdited(QStringLiteral("10"));
                                                     dialog->KzButton1->click();
                                                     EXPECT_FALSE(dialog->isVisible());
                                                 }));
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("产品信息不能为空！")});
    EXPECT_EQ(kzFieldText(forecasts, QStringLiteral("SalesForecast_Product")), QStringLiteral("软件"));
    // 3 x 10 = 30 can only come about if the waiting price was taken over and the sum worked out
    // before the row was posted.
    EXPECT_EQ(money(forecasts, "SalesForecast_Sum"), QStringLiteral("30"));
    EXPECT_EQ(forecasts.State(), KzDataSetState::Browse);
}

TEST_P(ProjectDetailDialogsTest, EachDialogIsDrawnWhole)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Set before any dialog is made, with two currencies separated by a line break.
    useMoneyTypes(true, QStringLiteral("RMB\nUSD"));
    createList(list, "Project_Contact");
    append(list, "Project_Contact");
    inDialog<TProject_ContactEditForm>([&] { kzShowProject_ContactEdit(list, mtChance, {}); },
                                       [](QWidget *d) { kzGrabWidget(d, QStringLiteral("Project_ContactEdit")); });
    createList(list, "Project_Member");
    append(list, "Project_Member");
    inDialog<TProject_MemberEditForm>([&] { kzShowProject_MemberEdit(list, mtProject, {}); },
                                      [](QWidget *d) { kzGrabWidget(d, QStringLiteral("Project_MemberEdit")); });
    createList(list, "Project_Task");
    append(list, "Project_Task");
    inDialog<TProject_TaskEditForm>([&] { kzShowProject_TaskEdit(list, mtSaleAfter, {}, {}); },
                                    [](QWidget *d) { kzGrabWidget(d, QStringLiteral("Project_TaskEdit")); });
    createList(list, "Project_Competitor");
    append(list, "Project_Competitor");
    inDialog<TProject_CompetitorEditForm>(
        [&] { kzShowProject_CompetitorEdit(list, {}); },
        [](QWidget *d) { kzGrabWidget(d, QStringLiteral("Project_CompetitorEdit")); });
    appendForecast();
    inDialog<TSalesForecastEditForm>([&] { kzShowSalesForecastEdit(forecasts, {}); },
                                     [](TSalesForecastEditForm *d) {
                                         kzGrabWidget(d, QStringLiteral("SalesForecastEdit"));
                                         // The second page is hidden behind the first, so it has
                                         // to be brought forward for a picture of its own.
                                         d->PageControl1->setCurrentIndex(1);
                                         kzGrabWidget(d, QStringLiteral("SalesForecastEdit_Custom"));
                                     });
}

INSTANTIATE_TEST_SUITE_P(Roads, ProjectDetailDialogsTest, PIPELINE_DIALOG_ROADS);

} // namespace
