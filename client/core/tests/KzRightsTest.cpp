#include <gtest/gtest.h>

#include "client/core/KzRights.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

const QString kGroup = QStringLiteral("G1");
const QString kPattern = QStringLiteral("权限%s没有找到！");

// Right classes and one group's rows, as InitData loads them.
struct RightTables
{
    KzDataSet classes;
    KzDataSet groups;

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
        groups.AppendUnlogged({{QStringLiteral("Right_Group_ID"), classId + group},
                               {QStringLiteral("Right_Module_ID"), group},
                               {QStringLiteral("Right_Class_ID"), classId},
                               {QStringLiteral("Right_Group_RightType"), bits}});
    }
    bool check(const QString &name, TRightSetType type, TUserRightOper oper, const QString &group = kGroup)
    {
        return kzCheckRight(classes, group, name, type, oper, groups, kPattern);
    }
    bool has(const QString &name, TRightSetType type, TUserRightOper oper, const QString &group = kGroup)
    {
        return kzHasRight(classes, group, name, type, oper, groups);
    }
};

} // namespace

// Each bit value against every question a window can ask.
TEST(CheckRight, AnswersEachQuestionFromTheBitsOfTheGroupsRow)
{
    struct Case
    {
        int bits;
        bool insert, edit, del, read, system, review;
    };
    const Case cases[] = {
        {13, true, false, true, true, false, false},   {0, false, false, false, false, false, false},
        {16, false, false, false, false, true, false}, {32, false, false, false, false, false, true},
        {63, true, true, true, true, true, true},      {2, false, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        RightTables t;
        t.addClass(QStringLiteral("1"), QStringLiteral("rcActive"));
        t.addClass(QStringLiteral("72"), QStringLiteral("rcCustomers"));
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
    const QString cases[] = {QStringLiteral("rccustomers"), QStringLiteral("rcNoSuchClass"),
                             QStringLiteral("rcCustomersBase")};
    for (const QString &name : cases) {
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
    t.grant(kGroup, QStringLiteral("72"), 63);
    t.grant(QStringLiteral("OTHER"), QStringLiteral("73"), 63);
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
                bool answer = false;
                EXPECT_NO_THROW(answer = t.has(name, type, oper, group));
                EXPECT_EQ(answer, c.granted);
            }
    }
}

TEST(CheckRight, KnowsTheClientsRightClassesOnce)
{
    const QStringList &names = kzRightClassNames();
    EXPECT_EQ(names.size(), 165);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 165);
    EXPECT_TRUE(names.contains(QStringLiteral("rcCustomers")));
    EXPECT_TRUE(names.contains(QStringLiteral("rcWorkPlanReview")));
}

namespace {

// A grid view that records what the rule did to it.
struct FakeView : IKzRightTableView
{
    bool navigator = true;
    bool cells = true;
    bool newItemRow = true;
    bool insertButton = true;
    bool editButton = true;
    bool readOnly = false;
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
    kzDisEnabledTableView(v, roDelete, true, true);
    EXPECT_FALSE(v.navigator);
    EXPECT_FALSE(v.cells);
    EXPECT_EQ(v.calls, 0);
}
