/*
 * Runs the lookup list dialog and its edit dialog against the database of a test workstation. Both
 * dialogs work on the client's one LookupDataSet, so the tests pick rows or edit fields there
 * between button clicks, while values() reads the table itself and so tells saved rows from
 * pending ones. The list dialog is shown without a modal loop; the edit dialog it opens does
 * block, so its handler must be registered before the click. MessageLog collects the messages and
 * answers the questions. Two suites run on both database kinds.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/LookupEdit.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "client/widgets/tests/LookupTestSupport.h"
#include "common/dataset/KzField.h"

namespace {

// Expected messages are looked up by key, so most checks hold whatever the wording is.
QString text(const char *key)
{
    return kzUiText(QString::fromLatin1(key));
}

// A caller's dataset with one text field the list fills.
struct Caller
{
    KzDataSet data;
    // A null value leaves the field unset. Post() brings the dataset back to Browse, so a later
    // Edit state shows that the dialog wrote to it.
    explicit Caller(const QString &fieldName, const QString &value = QString())
    {
        data.CreateDataSet({KzFieldDef{fieldName, KzFieldType::String, 100}});
        data.Append();
        if (!value.isNull())
            data.FieldByName(fieldName).setAsString(value);
        data.Post();
    }
    // Points into this object's dataset, so the Caller must outlive the form that was given the
    // field; the tests declare it first.
    KzField *field() { return &data.Fields(0); }
};

// Asks the table and not the dataset, so a row that is only pending does not appear.
QStringList values(LookupWorkstation &w, const QString &list)
{
    return w.column(
        QStringLiteral("select FieldValue from Lookup where FieldName = '%1' order by FieldValue").arg(list));
}

// Opens the list dialog as its callers do, without a modal loop.
std::unique_ptr<TLookupForm> openList(const QString &list, KzField *field = nullptr)
{
    std::unique_ptr<TLookupForm> form(CreateForm<TLookupForm>());
    // List and target field are set before show(), because showing the dialog moves to the field's
    // current value. Tests that pick nothing leave the field null.
    form->setLookupFieldName(list);
    form->setLookupField(field);
    form->show();
    return form;
}

// Types a value into the edit dialog over the current row and presses OK;
// true when the dialog closed.
bool typeAndConfirm(const QString &list, const QString &value)
{
    // The caller must already have put LookupDataSet into edit or append on the wanted row; the
    // dialog takes that row as it finds it.
    std::unique_ptr<TLookupEditForm> edit(CreateForm<TLookupEditForm>());
    edit->setLookupFieldName(list);
    edit->show();
    // Selects the old text, so that typing replaces it and a single Delete empties the field when
    // there is nothing to type.
    edit->KzDBEdit1->selectAll();
    if (value.isEmpty())
        QTest::keyClick(edit->KzDBEdit1, Qt::Key_Delete);
    else
        typeText(edit->KzDBEdit1, value);
    edit->KzButton1->click();
    // Read before close(), which hides the dialog in any case. When OK was refused, that close()
    // also cancels the row.
    const bool closed = !edit->isVisible();
    edit->close();
    return closed;
}

} // namespace

// The value check: a value may repeat only in another list, a row may keep
// its own value, an empty value is refused.
class LookupValueCheck : public ::testing::TestWithParam<TKzDBType>
{
};

TEST_P(LookupValueCheck, AcceptsAValueOnceInEachList)
{
    // Stands before the workstation is built, since that one needs the PostgreSQL server.
    if (GetParam() == TKzDBType::ADO)
        KZ_REQUIRE_POSTGRES();
    LookupWorkstation w(GetParam());
    w.loginAsSystem();
    w.addLookup(QStringLiteral("Cust_Type"), QStringLiteral("代理商"));
    w.addLookup(QStringLiteral("Cust_Trade"), QStringLiteral("制造业"));
    MessageLog log;

    // The cases share one database and run in order: the second adds a row to Cust_Trade that the
    // check after the loop expects, and the third edits the only row Cust_Type has.
    struct Case
    {
        const char *name;
        QString list;
        bool editFirstRow; // false: a new row
        QString typed;
        QString message; // empty: accepted and saved
    } cases[] = {
        {"duplicate in the same list", QStringLiteral("Cust_Type"), false, QStringLiteral("代理商"),
         text("LookupForm_FieldExisted")},
        {"same value in another list", QStringLiteral("Cust_Trade"), false, QStringLiteral("代理商"), QString()},
        {"row keeps its own value", QStringLiteral("Cust_Type"), true, QStringLiteral("代理商"), QString()},
        {"empty value", QStringLiteral("Cust_Type"), false, QString(), text("LookupForm_IsEmpty")},
        {"blank value", QStringLiteral("Cust_Type"), false, QStringLiteral("  "), text("LookupForm_IsEmpty")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.shown.clear();
        const QStringList before = values(w, c.list);
        // Loads the list into the shared dataset used below; the returned packet is not needed.
        w.client->GetLookupdata(c.list);
        KzDataSet &list = w.client->LookupDataSet;
        if (c.editFirstRow) {
            list.First();
            list.Edit();
            // Emptied first, so that typing the old value again is a real change. The check must
            // then not take the row's own stored value for a duplicate.
            list.FieldByName(QStringLiteral("FieldValue")).Clear();
        } else {
            list.Append();
            // The list dialog is not involved here, so the test itself gives the new row its key
            // and its list name.
            list.FieldByName(QStringLiteral("Lookup_ID")).setAsString(NewGUIDText());
            list.FieldByName(QStringLiteral("FieldName")).setAsString(c.list);
        }
        const bool closed = typeAndConfirm(c.list, c.typed);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
            EXPECT_TRUE(values(w, c.list).contains(c.typed));
        } else {
            EXPECT_FALSE(closed);
            // Exactly one message, and it must be the one for this case.
            EXPECT_EQ(log.shown, QStringList{c.message});
            // Closing after the refusal cancels the row: nothing is saved.
            EXPECT_EQ(values(w, c.list), before);
        }
        // Holds after a save and after a refusal alike, so no case leaves a half-edited row to the
        // next.
        EXPECT_EQ(list.State(), KzDataSetState::Browse);
    }
    // The accepted second case has added its value beside the one there from the start.
    EXPECT_EQ(values(w, QStringLiteral("Cust_Trade")),
              (QStringList{QStringLiteral("代理商"), QStringLiteral("制造业")}));
}

// The test names say SQLite for Jet and PostgreSQL for ADO.
INSTANTIATE_TEST_SUITE_P(Databases, LookupValueCheck, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO),
                         [](const auto &info) { return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite"; });

// The close box after typing a value for a new row: the row goes.
TEST(LookupEditForm, TheCloseBoxLeavesNoNewRow)
{
    LookupWorkstation w;
    w.loginAsSystem();
    MessageLog log;
    auto form = openList(QStringLiteral("Cust_Source"));
    // Registered before the click below, which does not return until the edit dialog has closed.
    whenModalShowsOnce<TLookupEditForm>([](TLookupEditForm *edit) {
        typeText(edit->KzDBEdit1, QStringLiteral("展会"));
        edit->close();
    });
    form->KzButton1->click();
    // Checked while the list dialog is still open, so it is closing the edit dialog that removed
    // the row.
    EXPECT_EQ(w.client->LookupDataSet.RecordCount(), 0);
    form->close();
    EXPECT_TRUE(values(w, QStringLiteral("Cust_Source")).isEmpty());
    EXPECT_TRUE(log.shown.isEmpty());
}

// New through the list dialog: the row is filed in the list and saved.
TEST(LookupForm, NewAddsARowOfTheList)
{
    LookupWorkstation w;
    w.loginAsSystem();
    MessageLog log;
    auto form = openList(QStringLiteral("Cust_Source"));
    whenModalShowsOnce<TLookupEditForm>([](TLookupEditForm *edit) {
        kzGrabWidget(edit, QStringLiteral("lookup-edit"));
        typeText(edit->KzDBEdit1, QStringLiteral("展会"));
        // Confirms with the Return key instead of the button, so the key must do the same as OK.
        QTest::keyClick(edit->KzDBEdit1, Qt::Key_Return);
    });
    form->KzButton1->click();
    // The row is in the table before the list dialog closes.
    EXPECT_EQ(values(w, QStringLiteral("Cust_Source")), QStringList{QStringLiteral("展会")});
    // Exactly one row, and its key contains a hyphen, as a GUID's text does: the new row was given
    // a key.
    EXPECT_EQ(
        w.column(QStringLiteral("select count(*) from Lookup where FieldValue = '展会' and Lookup_ID like '%-%'")),
        QStringList{QStringLiteral("1")});
    form->close();
    EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
}

TEST(LookupForm, DeleteAsksAndKeepsParentsWithChildren)
{
    LookupWorkstation w;
    w.loginAsSystem();
    // The returned keys link the levels: both provinces belong to the country 中国, and the city to
    // 广东. That leaves 海南 and 日本 without children, so these two may be deleted.
    const QString china = w.addLookup(QStringLiteral("Cust_Country"), QStringLiteral("中国"));
    w.addLookup(QStringLiteral("Cust_Country"), QStringLiteral("日本"));
    const QString guangdong = w.addLookup(QStringLiteral("Cust_Province_1"), QStringLiteral("广东"), china);
    w.addLookup(QStringLiteral("Cust_Province_1"), QStringLiteral("海南"), china);
    w.addLookup(QStringLiteral("Cust_City_1"), QStringLiteral("深圳"), guangdong);
    MessageLog log;

    // The order counts, as the cases share one database: the first answers No for 日本, and the last
    // can delete it only because it is still there.
    struct Case
    {
        const char *name;
        QString list;
        QString value;
        KzClientMessages::Answer answer;
        bool deleted;
        bool refused;
    } cases[] = {
        {"No keeps the row", QStringLiteral("Cust_Country"), QStringLiteral("日本"), KzClientMessages::No, false,
         false},
        {"a country with provinces", QStringLiteral("Cust_Country"), QStringLiteral("中国"), KzClientMessages::Yes,
         false, true},
        {"a province with cities", QStringLiteral("Cust_Province_1"), QStringLiteral("广东"), KzClientMessages::Yes,
         false, true},
        {"a province without cities", QStringLiteral("Cust_Province_1"), QStringLiteral("海南"), KzClientMessages::Yes,
         true, false},
        {"a country without provinces", QStringLiteral("Cust_Country"), QStringLiteral("日本"), KzClientMessages::Yes,
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.shown.clear();
        log.questions.clear();
        log.answer = c.answer;
        auto form = openList(c.list);
        // Moves the shared dataset, and with it the row the delete button acts on.
        ASSERT_TRUE(w.client->LookupDataSet.Locate(QStringLiteral("FieldValue"), c.value));
        form->KzButton3->click();
        // Asked once in every case, including those refused afterwards: a Yes does not override
        // the check for children.
        EXPECT_EQ(log.questions, QStringList{text("LookupForm_DeleteQuestion")});
        EXPECT_EQ(log.shown, c.refused ? QStringList{text("LookupForm_CannotDelete")} : QStringList{});
        // Deleted at once, before the dialog closes.
        EXPECT_EQ(values(w, c.list).contains(c.value), !c.deleted);
        form->close();
        // Checked again after closing, which must neither bring a deleted row back nor remove a
        // kept one.
        EXPECT_EQ(values(w, c.list).contains(c.value), !c.deleted);
    }
}

// New, Edit and Delete only for those who maintain base data; everybody
// picks a value.
TEST(LookupForm, ButtonsFollowTheBaseDataRight)
{
    // Each round builds its own workstation, so the two logins do not affect one another.
    for (const bool system : {true, false}) {
        SCOPED_TRACE(system ? "system group" : "clerks");
        LookupWorkstation w;
        system ? w.loginAsSystem() : w.loginAsClerk();
        w.addLookup(QStringLiteral("Cust_Type"), QStringLiteral("代理商"));
        w.addLookup(QStringLiteral("Cust_Type"), QStringLiteral("直销"));
        MessageLog log;
        Caller caller(QStringLiteral("Cust_Type"));
        auto form = openList(QStringLiteral("Cust_Type"), caller.field());
        for (QPushButton *b : {form->KzButton1, form->KzButton2, form->KzButton3})
            EXPECT_EQ(b->isVisible(), system);
        EXPECT_TRUE(form->KzButton4->isVisible());
        // Goes to a named row, so the value picked does not depend on the order of the list.
        ASSERT_TRUE(w.client->LookupDataSet.Locate(QStringLiteral("FieldValue"), QStringLiteral("直销")));
        form->KzButton4->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(caller.data.FieldByName(QStringLiteral("Cust_Type")).AsString(), QStringLiteral("直销"));
        // The value is written but not posted: saving or cancelling the record is left to the
        // caller.
        EXPECT_EQ(caller.data.State(), KzDataSetState::Edit);
        EXPECT_TRUE(log.shown.isEmpty()) << log.shown.join(u'|').toStdString();
    }
}

TEST(LookupForm, SelectOnAnEmptyListLeavesTheDialogOpen)
{
    LookupWorkstation w;
    w.loginAsSystem();
    // No row is added to this list, so there is nothing to select; the old value makes an unwanted
    // write visible.
    Caller caller(QStringLiteral("Cust_Habit"), QStringLiteral("旧值"));
    auto form = openList(QStringLiteral("Cust_Habit"), caller.field());
    form->KzButton4->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(caller.data.FieldByName(QStringLiteral("Cust_Habit")).AsString(), QStringLiteral("旧值"));
    // Still Browse: the caller's dataset was not even put into edit.
    EXPECT_EQ(caller.data.State(), KzDataSetState::Browse);
    form->close();
}

TEST(LookupForm, ShowMovesToTheFieldsValueAndDoubleClickSelects)
{
    LookupWorkstation w;
    w.loginAsSystem();
    for (const char *v : {"甲", "乙", "丙"})
        w.addLookup(QStringLiteral("Cust_Region"), QString::fromUtf8(v));
    // A value not in the list leaves the first row (in the result's order)
    // current.
    for (const QString &current : {QStringLiteral("乙"), QStringLiteral("不在表中")}) {
        SCOPED_TRACE(current.toStdString());
        Caller caller(QStringLiteral("Cust_Region"), current);
        auto form = openList(QStringLiteral("Cust_Region"), caller.field());
        KzDataSet &list = w.client->LookupDataSet;
        // Read before the double click, to be compared with what the caller receives.
        const QString shown = list.FieldByName(QStringLiteral("FieldValue")).AsString();
        if (current == QStringLiteral("乙")) {
            EXPECT_EQ(shown, current);
        } else {
            // RecNo counts from 1.
            EXPECT_EQ(list.RecNo(), 1);
        }
        // Emits the grid's signal directly, so the place of the row on the screen does not matter.
        Q_EMIT form->KzGrid1->doubleClicked();
        EXPECT_FALSE(form->isVisible());
        // For the value that is not in the list, this means the first row's value replaces the old
        // one.
        EXPECT_EQ(caller.data.FieldByName(QStringLiteral("Cust_Region")).AsString(), shown);
    }
}

// Ordinary lists: one column in the small dialog; the ratings with points in
// use: three columns, and Apply for those who maintain base data (applying
// rewrites every customer's rating in the ranges).
TEST(LookupForm, ViewChoiceFollowsTheListAndUseIntegral)
{
    // The third case writes the list name in lower case, so it must be recognised whatever its
    // case. It also separates seeing from changing: a clerk sees the ranges but gets neither Apply
    // nor cell selection.
    struct Case
    {
        const char *name;
        QString list;
        bool useIntegral;
        bool system;
        bool ranges;
        bool apply;
    } cases[] = {
        {"ratings, points off", QStringLiteral("Cust_Rate"), false, true, false, false},
        {"ratings, points on", QStringLiteral("Cust_Rate"), true, true, true, true},
        {"ratings, points on, clerk", QStringLiteral("cust_rate"), true, false, true, false},
        {"another list, points on", QStringLiteral("Cust_Type"), true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LookupWorkstation w;
        if (c.useIntegral)
            w.setOption(QStringLiteral("UseIntegral"), QStringLiteral("yes"));
        c.system ? w.loginAsSystem() : w.loginAsClerk();
        // The last two arguments are the ends of the range, here 0 to 99.
        w.addLookup(c.list, QStringLiteral("金牌客户"), QStringLiteral("0"), QStringLiteral("99"));
        auto form = openList(c.list);
        EXPECT_EQ(form->IntegralView(), c.ranges);
        EXPECT_EQ(form->KzGrid1->columnVisible(QStringLiteral("Column_IntegralStart")), c.ranges);
        EXPECT_EQ(form->KzGrid1->columnVisible(QStringLiteral("Column_IntegralEnd")), c.ranges);
        EXPECT_EQ(form->Button_Apply->isVisible(), c.apply);
        // Single cells can be selected only where ranges are shown to someone who may maintain
        // them.
        EXPECT_EQ(form->KzGrid1->cellSelect(), c.ranges && c.system);
        if (!c.ranges) {
            EXPECT_EQ(form->size(), QSize(270, 307));
        }
        // The case name becomes the picture's name: spaces turn into hyphens and commas go, so
        // "ratings, points on, clerk" gives "lookup-list-ratings-points-on-clerk".
        kzGrabWidget(form.get(),
                     QStringLiteral("lookup-list-") + QString::fromLatin1(c.name).replace(u' ', u'-').remove(u','));
        form->close();
    }
}

// Ranges are applied in list order: later rows win where ranges overlap;
// rows without two integers are skipped; customers outside every range keep
// their rating. Both database kinds run the statement.
class LookupApply : public ::testing::TestWithParam<TKzDBType>
{
};

TEST_P(LookupApply, RatingRangesGoToTheCustomersInListOrder)
{
    if (GetParam() == TKzDBType::ADO)
        KZ_REQUIRE_POSTGRES();
    LookupWorkstation w(GetParam());
    w.setOption(QStringLiteral("UseIntegral"), QStringLiteral("yes"));
    w.loginAsSystem();
    // Name, lower end, upper end. Both ends belong to the range, as the customers with 0, 99, 100
    // and 600 points check. One name below holds an apostrophe, which must get through the update
    // statement unharmed.
    w.addLookup(QStringLiteral("Cust_Rate"), QStringLiteral("铜牌"), QStringLiteral("0"), QStringLiteral("99"));
    w.addLookup(QStringLiteral("Cust_Rate"), QStringLiteral("银牌"), QStringLiteral("100"), QStringLiteral("499"));
    // Overlaps the silver range from 400 on and comes later: it decides there.
    w.addLookup(QStringLiteral("Cust_Rate"), QStringLiteral("金'牌"), QStringLiteral("400"), QStringLiteral("600"));
    // Neither this row nor the next has two integers. If this one counted with its upper end of
    // 9999, or the next from 0 on, the ratings expected below would change.
    w.addLookup(QStringLiteral("Cust_Rate"), QStringLiteral("无效"), QStringLiteral("abc"), QStringLiteral("9999"));
    w.addLookup(QStringLiteral("Cust_Rate"), QStringLiteral("缺上限"), QStringLiteral("0"));
    // "" marks the overlap of the silver and gold ranges.
    const std::pair<int, const char *> customers[] = {{0, "铜牌"},    {99, "铜牌"},  {100, "银牌"},
                                                      {399, "银牌"},  {400, ""},     {499, ""},
                                                      {600, "金'牌"}, {601, "原有"}, {-5, "原有"}};
    // Numbers the customers c0 to c8; the check below starts again from 0 and finds them by the
    // same names.
    int n = 0;
    // Everyone starts with the rating 原有, so a customer the ranges leave alone can be told from
    // one they changed. Here those are 601, above the last range, and -5, below the first.
    for (const auto &[points, rating] : customers)
        w.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Integral, Cust_Rate) values "
                              "('%1', 'c%2', %3, '原有')")
                   .arg(NewGUIDText())
                   .arg(n++)
                   .arg(points));
    MessageLog log;
    auto form = openList(QStringLiteral("Cust_Rate"));
    ASSERT_TRUE(form->Button_Apply->isVisible());
    // The rows come in the database's order; the later of the two
    // overlapping ones decides.
    QString later;
    KzDataSet &list = w.client->LookupDataSet;
    // Each match overwrites the one before, so the last of the two in list order remains.
    for (list.First(); !list.Eof(); list.Next()) {
        const QString v = list.FieldByName(QStringLiteral("FieldValue")).AsString();
        if (v == QStringLiteral("银牌") || v == QStringLiteral("金'牌"))
            later = v;
    }
    // The walk ended behind the last row; goes back to the first before applying.
    list.First();
    form->Button_Apply->click();
    EXPECT_EQ(log.shown, QStringList{text("LookupForm_ApplySuccess")});
    n = 0;
    for (const auto &[points, rating] : customers) {
        SCOPED_TRACE(points);
        // 399 lies only in 100 to 499 and 600 only in 400 to 600, so their ratings are fixed. 400
        // and 499 lie in both, and there the empty entry stands for the later row found above.
        EXPECT_EQ(w.column(QStringLiteral("select Cust_Rate from Customers where Cust_Name = 'c%1'").arg(n++)),
                  QStringList{*rating ? QString::fromUtf8(rating) : later});
    }
    form->close();
}

INSTANTIATE_TEST_SUITE_P(Databases, LookupApply, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO),
                         [](const auto &info) { return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite"; });

// The ranges on screen count before they are saved; closing saves them.
TEST(LookupForm, RangesEditedInPlaceApplyAndAreSavedOnClose)
{
    LookupWorkstation w;
    w.setOption(QStringLiteral("UseIntegral"), QStringLiteral("yes"));
    w.loginAsSystem();
    // Saved without a range, so the numbers applied below can only come from the edit in the
    // dataset.
    w.addLookup(QStringLiteral("Cust_Rate"), QStringLiteral("铜牌"));
    w.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Integral) values ('%1', 'c', 50)")
               .arg(NewGUIDText()));
    MessageLog log;
    auto form = openList(QStringLiteral("Cust_Rate"));
    KzDataSet &list = w.client->LookupDataSet;
    // No Post follows: Apply must take the values from a row that is still being edited. The
    // customer's 50 points lie between 10 and 60.
    list.Edit();
    list.FieldByName(QStringLiteral("Entry")).setAsString(QStringLiteral("10"));
    list.FieldByName(QStringLiteral("U_Entry")).setAsString(QStringLiteral("60"));
    form->Button_Apply->click();
    EXPECT_EQ(log.shown, QStringList{kzUiText(QStringLiteral("LookupForm_ApplySuccess"))});
    EXPECT_EQ(w.column(QStringLiteral("select Cust_Rate from Customers")), QStringList{QStringLiteral("铜牌")});
    // Applying has changed the customers but has not yet saved the range; the stored lower end is
    // still empty.
    EXPECT_EQ(w.column(QStringLiteral("select Entry from Lookup where FieldName = 'Cust_Rate'")),
              QStringList{QString()});
    form->close();
    // In SQL, joining with a null gives null, so "10-60" shows that both ends were saved.
    EXPECT_EQ(w.column(QStringLiteral("select Entry || '-' || U_Entry from Lookup where FieldName = 'Cust_Rate'")),
              QStringList{QStringLiteral("10-60")});
}

// The range cells take digits only.
TEST(LookupForm, RangeColumnsAcceptDigitsOnly)
{
    LookupWorkstation w;
    w.loginAsSystem();
    // Points are not switched on here; the range columns exist all the same, even where they are
    // not shown.
    auto form = openList(QStringLiteral("Cust_Rate"));
    for (const char *name : {"Column_IntegralStart", "Column_IntegralEnd"}) {
        const KzGridColumn *column = form->KzGrid1->column(QString::fromLatin1(name));
        ASSERT_NE(column, nullptr);
        // Checks the kind of editor set for the column; nothing is typed.
        EXPECT_EQ(column->editor, KzGridEditor::Digits);
    }
    EXPECT_TRUE(form->KzGrid1->column(QStringLiteral("Column_FieldValue"))->readOnly);
    form->close();
}

// Refresh reloads the list from the database.
TEST(LookupForm, RefreshShowsRowsAddedMeanwhile)
{
    LookupWorkstation w;
    w.loginAsSystem();
    auto form = openList(QStringLiteral("Duty"));
    // The list is opened while empty, and the row is added behind the dialog's back, so only the
    // refresh can bring it in.
    EXPECT_EQ(w.client->LookupDataSet.RecordCount(), 0);
    w.addLookup(QStringLiteral("Duty"), QStringLiteral("经理"));
    form->Button_Refresh->click();
    EXPECT_EQ(w.client->LookupDataSet.RecordCount(), 1);
    form->close();
}

// A save the database refuses shows the system's text (the database's words
// go to the log only) and keeps the row in the list, unsaved; the edit dialog
// stays open.
TEST(LookupEditForm, AFailedSaveKeepsTheRowAndTheDialog)
{
    LookupWorkstation w;
    w.loginAsSystem();
    // Straight through SQLite: the trigger's body holds a ";" of its own.
    sqlite3 *db = nullptr;
    // A second connection to the workstation's own database file; sqlite3_open expects the path in
    // UTF-8.
    ASSERT_EQ(sqlite3_open(w.file(kzLocalDatabaseFileName).toUtf8().constData(), &db), SQLITE_OK);
    // Refuses only inserts of this one value, so everything else the dialogs do still works.
    ASSERT_EQ(sqlite3_exec(db,
                           "create trigger refuse_lookup before insert on Lookup when new.FieldValue = '坏值' "
                           "begin select raise(abort, 'refused by the test'); end",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the dialogs start, so this connection cannot hold up their save.
    sqlite3_close(db);
    MessageLog log;
    auto form = openList(QStringLiteral("Cust_Source"));
    // Carries the answer out of the handler, because the edit dialog is no longer there to be
    // asked once the click below returns.
    bool stayedOpen = false;
    whenModalShowsOnce<TLookupEditForm>([&stayedOpen](TLookupEditForm *edit) {
        typeText(edit->KzDBEdit1, QStringLiteral("坏值"));
        edit->KzButton1->click();
        // Read before close(), which would hide the dialog whatever the save did.
        stayedOpen = edit->isVisible();
        edit->close();
    });
    form->KzButton1->click();
    EXPECT_TRUE(stayedOpen);
    // Stops here when nothing was shown, since first() needs at least one entry.
    ASSERT_FALSE(log.shown.isEmpty());
    EXPECT_EQ(log.shown.first(), QStringLiteral("数据库拒绝了这次保存，修改没有保存！"));
    KzDataSet &list = w.client->LookupDataSet;
    // Closing the edit dialog after a failed save does not drop the row, unlike closing it before
    // any OK, where the list ends up empty.
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.ChangeCount(), 1);
    form->close();
    // Closing the list does not discard the pending row either, though the table below still has
    // nothing of it.
    EXPECT_EQ(list.ChangeCount(), 1);
    EXPECT_TRUE(values(w, QStringLiteral("Cust_Source")).isEmpty());
}
