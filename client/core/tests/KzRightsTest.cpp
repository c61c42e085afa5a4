/*
 * Checks how a user group's rights are answered from two in-memory tables, one mapping class names
 * to IDs and one holding a bit mask per group and class. The direct functions scan the tables, and
 * their answers are the yardstick for the index: both are put the same questions over twin tables,
 * before and after changes, and must agree on answer, error text and cursor positions. Cursors
 * carry over from one question to the next, so the twins must get identical calls in identical
 * order. The last tests cover the fixed list of class names and the effect of one right on a grid
 * view, recorded by a fake.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "client/core/KzRights.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

// The group asked about whenever a helper call names none.
const QString kGroup = QStringLiteral("G1");
// The %s is where the class name goes; the tests build the expected text from the same sentence
// with Qt's %1.
const QString kPattern = QStringLiteral("权限%s没有找到！");

// Right classes and one group's rows, as InitData loads them.
struct RightTables
{
    KzDataSet classes;
    KzDataSet groups;

    // Leaves both tables open and empty, so a test adds just the rows it needs.
    RightTables()
    {
        classes.CreateDataSet({{QStringLiteral("Right_Class_ID"), KzFieldType::String, 36},
                               {QStringLiteral("Right_Class_Name"), KzFieldType::String, 100}});
        groups.CreateDataSet({{QStringLiteral("Right_Group_ID"), KzFieldType::String, 36},
                              {QStringLiteral("Right_Module_ID"), KzFieldType::String, 36},
                              {QStringLiteral("Right_Class_ID"), KzFieldType::String, 36},
                              {QStringLiteral("Right_Group_RightType"), KzFieldType::Integer, 0}});
    }
    void addClass(const QString &id, const QString &name)
    {
        classes.AppendUnlogged({{QStringLiteral("Right_Class_ID"), id}, {QStringLiteral("Right_Class_Name"), name}});
    }
    void grant(const QString &group, const QString &classId, int bits)
    {
        // The group a row belongs to is matched through Right_Module_ID, not Right_Group_ID. The
        // latter is just a row key made of class and group, for instance "72G1", which stays
        // distinct as long as a pair is granted once.
        groups.AppendUnlogged({{QStringLiteral("Right_Group_ID"), classId + group},
                               {QStringLiteral("Right_Module_ID"), group},
                               {QStringLiteral("Right_Class_ID"), classId},
                               {QStringLiteral("Right_Group_RightType"), bits}});
    }
    bool check(const QString &name, TRightSetType type, TUserRightOper oper, const QString &group = kGroup)
    {
        // Answers yes or no when both the class and the group's row are found, and throws KzError
        // when either is missing.
        return kzCheckRight(classes, group, name, type, oper, groups, kPattern);
    }
    bool has(const QString &name, TRightSetType type, TUserRightOper oper, const QString &group = kGroup)
    {
        // Takes the same tables and question as check but no message pattern, because a missing
        // class or row is answered with false instead of an error.
        return kzHasRight(classes, group, name, type, oper, groups);
    }
};

} // namespace

// Each bit value against every question a window can ask.
TEST(CheckRight, AnswersEachQuestionFromTheBitsOfTheGroupsRow)
{
    // One mask and the answers expected for it: four for the operations of the edit kind, then one
    // each for the system and review kinds.
    struct Case
    {
        int bits;
        bool insert, edit, del, read, system, review;
    };
    // 13 is 8 + 4 + 1 and grants insert, delete and read, but not edit, which is the bit 2. The
    // masks 16 and 32 show that the system and review bits grant none of the four edit operations,
    // and 63 has all six bits set.
    const Case cases[] = {
        {13, true, false, true, true, false, false},   {0, false, false, false, false, false, false},
        {16, false, false, false, false, true, false}, {32, false, false, false, false, false, true},
        {63, true, true, true, true, true, true},      {2, false, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        RightTables t;
        // A class placed ahead of the one asked for, so taking the first class row would give the
        // wrong ID.
        t.addClass(QStringLiteral("1"), QStringLiteral("rcActive"));
        t.addClass(QStringLiteral("72"), QStringLiteral("rcCustomers"));
        // Another group holds full rights on the same class in an earlier row. A lookup by class
        // alone would stop here and answer yes to everything, which the masks below 63 would
        // expose.
        t.grant(QStringLiteral("OTHER"), QStringLiteral("72"), 63);
        t.grant(kGroup, QStringLiteral("72"), c.bits);
        const QString n = QStringLiteral("rcCustomers");
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(t.check(n, rtEdit, roInsert), c.insert);
        EXPECT_EQ(t.check(n, rtEdit, roEdit), c.edit);
        EXPECT_EQ(t.check(n, rtEdit, roDelete), c.del);
        EXPECT_EQ(t.check(n, rtEdit, roReadOnly), c.read);
        // The operation means nothing for the system and review kinds.
        for (TUserRightOper oper : {roInsert, roEdit, roDelete, roReadOnly}) {
            EXPECT_EQ(t.check(n, rtSystem, oper), c.system);
            EXPECT_EQ(t.check(n, rtReView, oper), c.review);
        }
        EXPECT_EQ(t.groups.FieldByName(QStringLiteral("Right_Module_ID")).AsString(), kGroup)
            << "the test leaves the rows on the group's row";
    }
}

TEST(CheckRight, AnUnknownClassOrAMissingRowFailsWithTheNameInTheMessage)
{
    RightTables t;
    t.addClass(QStringLiteral("72"), QStringLiteral("rcCustomers"));
    t.addClass(QStringLiteral("73"), QStringLiteral("rcCustomersBase"));
    t.grant(kGroup, QStringLiteral("72"), 63);
    // Three ways to fail: a name that differs in case alone, a name no class has, and class 73,
    // which exists but has no row for the group. The last also has rcCustomers as its beginning,
    // so a partial match of names would wrongly find the row of 72.
    const QString cases[] = {QStringLiteral("rccustomers"), QStringLiteral("rcNoSuchClass"),
                             QStringLiteral("rcCustomersBase")};
    for (const QString &name : cases) {
        // Caught by hand rather than with EXPECT_THROW because the message has to be compared too.
        try {
            t.check(name, rtEdit, roInsert);
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("权限%1没有找到！").arg(name));
        }
    }
    // A group without rows fails every test.
    EXPECT_THROW(t.check(QStringLiteral("rcCustomers"), rtEdit, roInsert, QStringLiteral("EMPTY")), KzError);
}

// The held class answers as the right test does; a class the tables lack,
// a class the group has no row of, and a group without rows answer false
// for every kind instead of raising.
TEST(HasRight, AnswersFalseForAClassTheGroupLacks)
{
    RightTables t;
    t.addClass(QStringLiteral("72"), QStringLiteral("rcCustomers"));
    t.addClass(QStringLiteral("73"), QStringLiteral("rcCustomersFinance"));
    // With all bits set, a held class answers yes to each kind and operation, so one expected
    // value per case is enough for all twelve combinations.
    t.grant(kGroup, QStringLiteral("72"), 63);
    t.grant(QStringLiteral("OTHER"), QStringLiteral("73"), 63);
    // Class 73 is asked for both groups: G1 has no row of it and must get false, while OTHER holds
    // it and must get true.
    const struct
    {
        const char *name;
        const char *group;
        bool granted;
    } cases[] = {
        {"rcCustomers", "G1", true},         {"rccustomers", "G1", false},          {"rcNoSuchClass", "G1", false},
        {"rcCustomersFinance", "G1", false}, {"rcCustomersFinance", "OTHER", true}, {"rcCustomers", "EMPTY", false},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString group = QString::fromLatin1(c.group);
        for (TRightSetType type : {rtEdit, rtReView, rtSystem})
            for (TUserRightOper oper : {roInsert, roEdit, roDelete, roReadOnly}) {
                SCOPED_TRACE(testing::Message() << c.name << " of " << c.group << " kind " << type << " oper " << oper);
                // Starts as false, so in the cases that expect false a thrown error would leave a
                // matching answer; EXPECT_NO_THROW is what reports it.
                bool answer = false;
                EXPECT_NO_THROW(answer = t.has(name, type, oper, group));
                EXPECT_EQ(answer, c.granted);
            }
    }
}

namespace {

// What one right test did: its answer or its message, and where it left the
// cursors of both tables.
struct Outcome
{
    QString answer;
    // Row numbers as RecNo gives them, or -1 when the table is closed.
    int classRow = 0;
    int groupRow = 0;
    // Compares the answer and both row numbers, so two tests that agree on the answer but leave a
    // cursor on different rows count as different.
    bool operator==(const Outcome &) const = default;
};

// Lets googletest print a readable outcome on a mismatch. It has to stay in the namespace of
// Outcome to be found by argument-dependent lookup.
std::ostream &operator<<(std::ostream &out, const Outcome &o)
{
    return out << o.answer.toStdString() << " at class row " << o.classRow << ", group row " << o.groupRow;
}

// Runs the question once and turns a KzError into an ordinary value, so a refusal with the wrong
// text fails the comparison just as a wrong answer does. Any other exception passes through to the
// test.
template <typename Ask>
Outcome outcomeOf(RightTables &t, Ask ask)
{
    Outcome o;
    try {
        o.answer = ask() ? QStringLiteral("yes") : QStringLiteral("no");
    } catch (const KzError &e) {
        o.answer = e.message();
    }
    // Read after the question has ended, whether by answer or by error, so the cursors are
    // compared on both paths. A closed table is not asked for its row.
    o.classRow = t.classes.Active() ? t.classes.RecNo() : -1;
    o.groupRow = t.groups.Active() ? t.groups.RecNo() : -1;
    return o;
}

// Every question about every class name the tables hold (and two they do
// not), for three groups, asked of the index over `indexed` and of the scan
// over `scanned`, two tables alike.
void expectIndexAnswersAsTheScan(RightTables &indexed, KzRightIndex &index, RightTables &scanned)
{
    // Names the filled tables do not hold: one unknown, one differing from rcCustomers in case
    // alone.
    QStringList names = {QStringLiteral("rcNoSuchClass"), QStringLiteral("rccustomers")};
    // The names come from the table as it stands after the change, so a renamed class is asked
    // under its new name. A negative column skips the loop and leaves the two names above.
    const int nameColumn = scanned.classes.fieldIndex(QStringLiteral("Right_Class_Name"));
    for (int row = 0; nameColumn >= 0 && row < scanned.classes.RecordCount(); ++row)
        names << scanned.classes.valueAt(row, nameColumn).toString();
    // For the four filled classes that makes 6 names, 3 groups, 3 kinds and 4 operations, or 216
    // combinations, each put as a right test and as a held test.
    for (const QString &group : {kGroup, QStringLiteral("OTHER"), QStringLiteral("EMPTY")})
        for (const QString &name : names)
            for (TRightSetType type : {rtEdit, rtReView, rtSystem})
                for (TUserRightOper oper : {roInsert, roEdit, roDelete, roReadOnly}) {
                    SCOPED_TRACE(testing::Message() << name.toStdString() << " of " << group.toStdString() << " kind "
                                                    << type << " oper " << oper);
                    // Each question moves on from the cursors the previous one left. Both sides
                    // must therefore be asked the same things in the same order, or the row
                    // numbers drift apart.
                    const Outcome checked =
                        outcomeOf(indexed, [&] { return index.CheckRight(group, name, type, oper, kPattern); });
                    EXPECT_EQ(checked, outcomeOf(scanned, [&] { return scanned.check(name, type, oper, group); }));
                    const Outcome held = outcomeOf(indexed, [&] { return index.HasRight(group, name, type, oper); });
                    EXPECT_EQ(held, outcomeOf(scanned, [&] { return scanned.has(name, type, oper, group); }));
                }
}

// Classes 1 rcActive, 72 rcCustomers, 73 rcCustomersFinance, 74 rcMail; G1
// a limited group, OTHER an administrator's, EMPTY without rows.
void fillRightTables(RightTables &t)
{
    t.addClass(QStringLiteral("1"), QStringLiteral("rcActive"));
    t.addClass(QStringLiteral("72"), QStringLiteral("rcCustomers"));
    t.addClass(QStringLiteral("73"), QStringLiteral("rcCustomersFinance"));
    t.addClass(QStringLiteral("74"), QStringLiteral("rcMail"));
    // OTHER's four rows come before G1's three, so G1's rows are never the first of their class.
    for (const char *id : {"1", "72", "73", "74"})
        t.grant(QStringLiteral("OTHER"), QString::fromLatin1(id), 63);
    t.grant(kGroup, QStringLiteral("72"), 13);
    // A row with no bits is not the same as no row: the right test answers no for class 73 but
    // throws for class 1, of which G1 has no row.
    t.grant(kGroup, QStringLiteral("73"), 0);
    t.grant(kGroup, QStringLiteral("74"), 16);
}

// Leaves the cursor on the row of that group and class, which the edit, change or delete that
// follows then acts on. The values are listed in the order of the field names in the key.
void locateGroupRow(RightTables &t, const char *group, const char *classId)
{
    ASSERT_TRUE(t.groups.Locate(QStringLiteral("Right_Module_ID;Right_Class_ID"),
                                QVariantList{QString::fromLatin1(group), QString::fromLatin1(classId)}));
}

} // namespace

// The index answers as the scan, with the same messages and cursors, over
// tables changed in every way after it was first asked.
TEST(RightIndex, AnswersAsTheScanAfterEveryChangeOfTheTables)
{
    // Each change is a function because it is applied twice, to the indexed tables and to their
    // twin.
    const struct
    {
        const char *what;
        std::function<void(RightTables &)> change;
    } cases[] = {
        {"unchanged", [](RightTables &) {}},
        {"a right changed in place",
         [](RightTables &t) {
             // From 13 to 2, so insert, delete and read turn to no and edit turns to yes.
             locateGroupRow(t, "G1", "72");
             t.groups.ModifyUnlogged({{QStringLiteral("Right_Group_RightType"), 2}});
         }},
        {"a right changed by an edit posted",
         [](RightTables &t) {
             // Goes through Edit and Post rather than a change in place, so the index has to
             // notice both ways of writing a row.
             locateGroupRow(t, "G1", "73");
             t.groups.Edit();
             t.groups.FieldByName(QStringLiteral("Right_Group_RightType")).setAsInteger(8);
             t.groups.Post();
         }},
        {"a row moved to another class in place",
         [](RightTables &t) {
             // G1 thereby loses its row for rcMail and gains one for rcActive, still with the mask
             // 16.
             locateGroupRow(t, "G1", "74");
             t.groups.ModifyUnlogged({{QStringLiteral("Right_Class_ID"), QStringLiteral("1")}});
         }},
        {"a row for a class the group lacked", [](RightTables &t) { t.grant(kGroup, QStringLiteral("1"), 32); }},
        {"a row deleted",
         [](RightTables &t) {
             locateGroupRow(t, "OTHER", "1");
             t.groups.DeleteUnlogged();
         }},
        {"a class renamed",
         [](RightTables &t) {
             // The name changes while the ID stays 74, so the group rows are untouched and the
             // class table alone makes the old keys stale.
             ASSERT_TRUE(t.classes.Locate(QStringLiteral("Right_Class_ID"), QStringLiteral("74")));
             t.classes.ModifyUnlogged({{QStringLiteral("Right_Class_Name"), QStringLiteral("rcNote")}});
         }},
        {"a class added under a name already held",
         [](RightTables &t) {
             // Two classes now bear the name rcCustomers: 72, where G1 has 13, and 99, where it
             // has 63. The index must pick the one the scan picks; a different pick shows in the
             // edit answer, since 13 lacks the bit 2.
             t.classes.First();
             t.classes.Insert();
             t.classes.FieldByName(QStringLiteral("Right_Class_ID")).setAsString(QStringLiteral("99"));
             t.classes.FieldByName(QStringLiteral("Right_Class_Name")).setAsString(QStringLiteral("rcCustomers"));
             t.classes.Post();
             t.grant(kGroup, QStringLiteral("99"), 63);
         }},
        {"a class missing",
         [](RightTables &t) {
             // The group rows for 72 stay behind without a class that leads to them.
             ASSERT_TRUE(t.classes.Locate(QStringLiteral("Right_Class_Name"), QStringLiteral("rcCustomers")));
             t.classes.DeleteUnlogged();
         }},
        {"the group's rows loaded anew (a re-login)",
         [](RightTables &t) {
             // The replacement data holds just G1's rows for classes 1 and 74, so rows the index
             // knew for other classes and for OTHER must not be answered from memory.
             RightTables other;
             other.grant(kGroup, QStringLiteral("1"), 63);
             other.grant(kGroup, QStringLiteral("74"), 1);
             t.groups.setData(other.groups.data());
         }},
        {"the group's rows emptied", [](RightTables &t) { t.groups.EmptyDataSet(); }},
        {"the rows filtered",
         [](RightTables &t) {
             // Hides G1's rows without deleting them; the index has to see the filtered view, as
             // the scan does.
             t.groups.setFilter(QStringLiteral("Right_Module_ID='OTHER'"));
             t.groups.setFiltered(true);
         }},
        {"the rows ordered anew",
         [](RightTables &t) { t.groups.setIndexFieldNames(QStringLiteral("Right_Group_RightType")); }},
        {"a change while the controls are disabled",
         [](RightTables &t) {
             // The controls are not enabled again, so the questions are asked in that state. An
             // index that waited for them to come back would answer from old rows. Moving the row
             // of 72 to 73 also gives G1 two rows for class 73, with 13 and 0, of which both sides
             // must use the same one.
             t.groups.DisableControls();
             t.grant(kGroup, QStringLiteral("1"), 63);
             locateGroupRow(t, "G1", "72");
             t.groups.ModifyUnlogged({{QStringLiteral("Right_Class_ID"), QStringLiteral("73")}});
         }},
        {"an edit not yet posted",
         [](RightTables &t) {
             // Without a Post the table is still in the middle of an edit when the questions
             // start, with 63 pending over the stored 13.
             locateGroupRow(t, "G1", "72");
             t.groups.Edit();
             t.groups.FieldByName(QStringLiteral("Right_Group_RightType")).setAsInteger(63);
         }},
        {"the class table closed", [](RightTables &t) { t.classes.Close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh tables for each case, so changes do not add up.
        RightTables t;
        RightTables scanned;
        fillRightTables(t);
        fillRightTables(scanned);
        KzRightIndex index(t.classes, t.groups);
        // The index is built before the change.
        EXPECT_FALSE(index.HasRight(kGroup, QStringLiteral("rcActive"), rtEdit, roReadOnly));
        // The answer matters less than the cursors: asking the twin the same question keeps both
        // pairs of tables on the same rows before the change.
        EXPECT_FALSE(scanned.has(QStringLiteral("rcActive"), rtEdit, roReadOnly));
        c.change(t);
        c.change(scanned);
        expectIndexAnswersAsTheScan(t, index, scanned);
    }
}

// Key fields that are not text (a class key stored as a number) are
// matched as Locate matches them, by the scan.
TEST(RightIndex, AnswersAsTheScanOverNumberKeys)
{
    // Creates both tables again over the constructor's layout, with the class key as an integer on
    // either side.
    RightTables t;
    t.classes.CreateDataSet({{QStringLiteral("Right_Class_ID"), KzFieldType::Integer, 0},
                             {QStringLiteral("Right_Class_Name"), KzFieldType::String, 100}});
    t.groups.CreateDataSet({{QStringLiteral("Right_Group_ID"), KzFieldType::String, 36},
                            {QStringLiteral("Right_Module_ID"), KzFieldType::String, 36},
                            {QStringLiteral("Right_Class_ID"), KzFieldType::Integer, 0},
                            {QStringLiteral("Right_Group_RightType"), KzFieldType::Integer, 0}});
    t.classes.AppendUnlogged(
        {{QStringLiteral("Right_Class_ID"), 72}, {QStringLiteral("Right_Class_Name"), QStringLiteral("rcCustomers")}});
    t.groups.AppendUnlogged({{QStringLiteral("Right_Group_ID"), QStringLiteral("a")},
                             {QStringLiteral("Right_Module_ID"), kGroup},
                             {QStringLiteral("Right_Class_ID"), 72},
                             {QStringLiteral("Right_Group_RightType"), 2}});
    KzRightIndex index(t.classes, t.groups);
    EXPECT_TRUE(index.CheckRight(kGroup, QStringLiteral("rcCustomers"), rtEdit, roEdit, kPattern));
    // One pair of tables serves both sides here, so each scan starts from the cursors the index
    // has just left.
    expectIndexAnswersAsTheScan(t, index, t);
}

// The keys are read once after a change, not at every question.
TEST(RightIndex, ReadsTheKeysOncePerChange)
{
    RightTables t;
    fillRightTables(t);
    KzRightIndex index(t.classes, t.groups);
    // Twelve questions, among them a class without a row for G1 and a name no class has: a miss
    // must not cause another reading of the keys.
    for (int i = 0; i < 3; ++i)
        for (const char *name : {"rcActive", "rcCustomers", "rcMail", "rcNoSuchClass"})
            index.HasRight(kGroup, QString::fromLatin1(name), rtEdit, roInsert);
    EXPECT_EQ(index.builds(), 1);
    // One change followed by two questions adds one build, bringing the count to 2.
    t.grant(kGroup, QStringLiteral("1"), 63);
    EXPECT_TRUE(index.HasRight(kGroup, QStringLiteral("rcActive"), rtEdit, roInsert));
    EXPECT_TRUE(index.HasRight(kGroup, QStringLiteral("rcActive"), rtEdit, roDelete));
    EXPECT_EQ(index.builds(), 2);
}

// A dataset that goes first leaves an index that grants nothing.
TEST(RightIndex, OutlivesItsTables)
{
    // Held by pointer so that the tables can be destroyed while the index is still in scope.
    auto t = std::make_unique<RightTables>();
    fillRightTables(*t);
    KzRightIndex index(t->classes, t->groups);
    EXPECT_TRUE(index.HasRight(QStringLiteral("OTHER"), QStringLiteral("rcMail"), rtEdit, roInsert));
    t.reset();
    // The same question was answered yes a moment ago, so an answer kept from the earlier build
    // would show here.
    EXPECT_FALSE(index.HasRight(QStringLiteral("OTHER"), QStringLiteral("rcMail"), rtEdit, roInsert));
}

TEST(CheckRight, KnowsTheClientsRightClassesOnce)
{
    const QStringList &names = kzRightClassNames();
    EXPECT_EQ(names.size(), 165);
    // A set drops duplicates, so an equal size proves that no name is listed twice. Adding or
    // removing a class means changing both numbers.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 165);
    EXPECT_TRUE(names.contains(QStringLiteral("rcCustomers")));
    EXPECT_TRUE(names.contains(QStringLiteral("rcWorkPlanReview")));
}

namespace {

// A grid view that records what the rule did to it.
struct FakeView : IKzRightTableView
{
    // The starting state has everything shown and the columns editable, so a value that differs
    // afterwards was set by the rule.
    bool navigator = true;
    bool cells = true;
    bool newItemRow = true;
    bool insertButton = true;
    bool editButton = true;
    bool readOnly = false;
    // Counts setter calls even when they write the value already there, which the flags alone
    // could not reveal.
    int calls = 0;

    bool navigatorVisible() const override { return navigator; }
    void setNavigatorVisible(bool v) override { navigator = v, ++calls; }
    bool cellSelect() const override { return cells; }
    void setCellSelect(bool v) override { cells = v, ++calls; }
    void setNewItemRowVisible(bool v) override { newItemRow = v, ++calls; }
    void setInsertButtonVisible(bool v) override { insertButton = v, ++calls; }
    void setEditButtonVisible(bool v) override { editButton = v, ++calls; }
    void setColumnsReadOnly(bool v) override { readOnly = v, ++calls; }
};

} // namespace

TEST(DisEnabledTableView, AppliesOneRightUnderTheGridEditOption)
{
    struct Case
    {
        TUserRightOper oper;
        bool value;
        bool canGridEdit;
        // expected afterwards
        bool navigator, cells, newItemRow, insertButton, editButton, readOnly;
    };
    // Without grid editing the navigator and cell selection are expected to go off, and for insert
    // the new item row as well. A refused insert or edit hides its own button and makes the
    // columns read-only. A granted roReadOnly hides the new item row and both buttons yet leaves
    // the columns' flag alone, and a refused delete changes nothing.
    const Case cases[] = {
        {roInsert, true, true, true, true, true, true, true, false},
        {roInsert, true, false, false, false, false, true, true, false},
        {roInsert, false, true, true, true, false, false, true, true},
        {roEdit, false, true, true, true, true, true, false, true},
        {roEdit, true, false, false, false, true, true, true, false},
        {roDelete, false, true, true, true, true, true, true, false},
        {roDelete, true, false, false, false, true, true, true, false},
        {roReadOnly, true, true, true, true, false, false, false, false},
        {roReadOnly, false, true, true, true, true, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "oper " << c.oper << " value " << c.value << " edit " << c.canGridEdit);
        // A new view for each case, because the rule changes just some of the settings and the
        // rest must still be at their defaults.
        FakeView v;
        kzDisEnabledTableView(v, c.oper, c.value, c.canGridEdit);
        EXPECT_EQ(v.navigator, c.navigator);
        EXPECT_EQ(v.cells, c.cells);
        EXPECT_EQ(v.newItemRow, c.newItemRow);
        EXPECT_EQ(v.insertButton, c.insertButton);
        EXPECT_EQ(v.editButton, c.editButton);
        EXPECT_EQ(v.readOnly, c.readOnly);
    }
}

TEST(DisEnabledTableView, LeavesAHiddenNavigatorAndRowSelectionAlone)
{
    FakeView v;
    v.navigator = false;
    v.cells = false;
    // Grid editing is allowed here, but that must not switch on what the window had turned off.
    // Zero calls is stricter than unchanged flags: not even a setter writing the same value may
    // run.
    kzDisEnabledTableView(v, roDelete, true, true);
    EXPECT_FALSE(v.navigator);
    EXPECT_FALSE(v.cells);
    EXPECT_EQ(v.calls, 0);
}
