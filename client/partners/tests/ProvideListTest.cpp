// The supplier list by its four kinds over owned, shared, data-scope and
// foreign suppliers, the keyword as a user types it, the tree's presets, and
// the default list and group rows the window opens with.
#include "PartnersFixture.h"

namespace {

// The keys tell how the current user stands to each supplier. Only Own belongs to him.
const QString Own = QStringLiteral("S-OWN");
const QString Shared = QStringLiteral("S-SHARED");
const QString Scope = QStringLiteral("S-SCOPE");
const QString Foreign = QStringLiteral("S-FOREIGN");

// The suppliers are alike in rate, name or contact on purpose, so that the kind of list decides
// which of them appear. list() runs one query and returns its keys.
class ProvideListTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        // Owned: a quote in the name, region 华东 (never searched).
        addProvide(Own, me(), QStringLiteral("O'Neil 供应商"),
                   {{QStringLiteral("Provide_Rate"), QStringLiteral("A")},
                    {QStringLiteral("Provide_Region"), QStringLiteral("华东")}});
        addProvide(Shared, KzStandardCustomers::userB, QStringLiteral("共享供应商"),
                   {{QStringLiteral("Provide_Memo"), QStringLiteral("折扣50%以上")}});
        // Sharing is for this one supplier. Foreign has the same owner and stays hidden, so a list
        // that let in everything of userB would fail.
        share(Shared, me());
        addProvide(Scope, KzStandardCustomers::userC, QStringLiteral("范围供应商"),
                   {{QStringLiteral("Provide_Rate"), QStringLiteral("A")}});
        // The scope takes in an owner, not a single supplier: Scope is visible through userC, who
        // owns it.
        addToScope(KzStandardCustomers::userC);
        // The mobile number is stored only with the contact, so a keyword search finds Scope by it
        // only if it looks into the contacts too.
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-1")},
                     {QStringLiteral("Cust_ID"), Scope},
                     {QStringLiteral("Contact_Name"), QStringLiteral("赵六")},
                     {QStringLiteral("Contact_Mobile"), QStringLiteral("13900001111")}});
        // Foreign: owned by another user, neither shared nor in the scope,
        // though every keyword below would find it.
        addProvide(Foreign, KzStandardCustomers::userB, QStringLiteral("O'Neil 共享范围供应商 50%"),
                   {{QStringLiteral("Provide_Rate"), QStringLiteral("A")}});
        // The same mobile number as the contact of Scope, so that search has a match it must hold
        // back.
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-2")},
                     {QStringLiteral("Cust_ID"), Foreign},
                     {QStringLiteral("Contact_Mobile"), QStringLiteral("13900001111")}});
    }

    QStringList list(int kind, const QVariantList &names, const QVariantList &values)
    {
        dm()->GetProvideList(kind, names, values);
        return keysOf(dm()->ProvideDataSet);
    }
};

TEST_P(ProvideListTest, EachKindListsItsSuppliersAndNeverAForeignOne)
{
    // Kind 0 takes a field and its value, 1 and 2 take optional filters, and 3 takes the keyword
    // alone with no field names. Scope has rate A as well, yet kind 0 leaves it out because the
    // data scope counts only for kinds 2 and 3.
    const struct
    {
        const char *what;
        int kind;
        QVariantList names, values;
        QStringList expected;
    } cases[] = {
        {"group value: own and shared of the rate", 0, {QStringLiteral("Provide_Rate")}, {QStringLiteral("A")}, {Own}},
        {"group value by the owner's department",
         0,
         {QStringLiteral("Department")},
         {QStringLiteral("销售部")},
         {Shared}},
        {"own presets: own and shared", 1, {}, {}, {Own, Shared}},
        {"system presets: the data scope too", 2, {}, {}, {Own, Scope, Shared}},
        {"by name within the scope", 2, {QStringLiteral("Provide_Name")}, {QStringLiteral("范围供应商")}, {Scope}},
        {"keyword with blanks around it", 3, {}, {QStringLiteral("  供应商 ")}, {Own, Scope, Shared}},
        {"a quote matches itself", 3, {}, {QStringLiteral("O'Neil")}, {Own}},
        {"% is a wildcard", 3, {}, {QStringLiteral("%")}, {Own, Scope, Shared}},
        {"_ is a wildcard", 3, {}, {QStringLiteral("共_供")}, {Shared}},
        {"a memo's text", 3, {}, {QStringLiteral("50%以上")}, {Shared}},
        {"a contact's mobile number", 3, {}, {QStringLiteral("13900001111")}, {Scope}},
        {"the region is not searched", 3, {}, {QStringLiteral("华东")}, {}},
    };
    for (const auto &c : cases) {
        // The expected keys are sorted so that they compare with those of keysOf() whatever order
        // a case lists them in.
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(list(c.kind, c.names, c.values), expected) << c.what;
    }
}

TEST_P(ProvideListTest, ListsCarryTheOwnersNameAndDepartment)
{
    // Kind 2 with the ID as filter narrows the list to the one shared supplier.
    list(2, {QStringLiteral("Provide_ID")}, {Shared});
    ASSERT_EQ(dm()->ProvideDataSet.RecordCount(), 1);
    // The name and department are those of userB, who owns the supplier, and not those of the
    // current user, who only has it shared.
    EXPECT_EQ(kzFieldText(dm()->ProvideDataSet, QStringLiteral("User_Name")), QStringLiteral("李四"));
    EXPECT_EQ(kzFieldText(dm()->ProvideDataSet, QStringLiteral("Department")), QStringLiteral("销售部"));
}

KZ_PARTNERS_ROADS(ProvideListTest);

// The presets of the tree on their dates: the day of a value stamped with a
// time of day, the whole of the last day of a week or month in both branches,
// and months going back clamped to the shorter month.
class ProvidePresetTest : public PartnersFixture
{
};

TEST_P(ProvidePresetTest, PresetsTakeTheWholeDayAtTheirBounds)
{
    // With no time given the value is midnight, the first moment of its day.
    const auto at = [](int y, int m, int d, int h = 0, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    };
    // Last contacts; the week is 12-14 (Mon) to 12-20 (Sun).
    const struct
    {
        const char *id;
        // Null stands for a supplier never contacted. The date presets below leave it out, also
        // those for a time without contact; only the preset for all suppliers lists it.
        QVariant last;
    } suppliers[] = {
        {"P-SUNDAY-EVENING", at(2026, 12, 20, 18)},
        {"P-TODAY-NOON", at(2026, 12, 17, 12)},
        {"P-PREV-SUNDAY", at(2026, 12, 13, 23, 59)},
        {"P-NOV-17", at(2026, 11, 17, 9)},
        {"P-NOV-10", at(2026, 11, 10)},
        {"P-2025-12-17", at(2025, 12, 17, 8)},
        {"P-2025-12-16", at(2025, 12, 16, 23)},
        {"P-NEVER", QVariant()},
    };
    // The ID serves as the name too, and all suppliers are the current user's own, so the dates
    // alone decide which of them a preset lists.
    for (const auto &s : suppliers)
        addProvide(QString::fromLatin1(s.id), me(), QString::fromLatin1(s.id),
                   {{QStringLiteral("Provide_LastTime"), s.last}});

    // The expected lists hang on values close to the bounds. Sunday 12-13 at 23:59 misses the week
    // that starts on Monday 12-14 but is in the month. 11-17 at 9:00 is in both lists without
    // contact, as the last day of one and the first of the other. For the year, 2025-12-16 at
    // 23:00 is in and 12-17 at 8:00 is not.
    const struct
    {
        const char *key;
        QStringList expected;
    } cases[] = {
        {"ProvideManagerForm_DayContacted", {"P-TODAY-NOON"}},
        {"ProvideManagerForm_WeekContacted", {"P-SUNDAY-EVENING", "P-TODAY-NOON"}},
        // The system week takes Sunday evening too.
        {"ProvideManagerForm_SystemWeekContacted", {"P-SUNDAY-EVENING", "P-TODAY-NOON"}},
        {"ProvideManagerForm_SystemMonthContacted", {"P-PREV-SUNDAY", "P-SUNDAY-EVENING", "P-TODAY-NOON"}},
        // Up to 12-10 end of day, back to 11-17.
        {"ProvideManagerForm_WeekWithoutContact", {"P-NOV-17"}},
        // Up to 11-17 end of day, back to 2025-12-17.
        {"ProvideManagerForm_MonthWithoutContact", {"P-2025-12-17", "P-NOV-10", "P-NOV-17"}},
        {"ProvideManagerForm_SystemYearWithoutContact", {"P-2025-12-16"}},
        {"ProvideManagerForm_MyQueryAll",
         {"P-2025-12-16", "P-2025-12-17", "P-NEVER", "P-NOV-10", "P-NOV-17", "P-PREV-SUNDAY", "P-SUNDAY-EVENING",
          "P-TODAY-NOON"}},
    };
    for (const auto &c : cases) {
        // The list is only worth comparing if the preset was known; otherwise it would still hold
        // the rows of the case before.
        ASSERT_TRUE(dm()->GetPartyListByPreset(QString::fromLatin1(c.key), today())) << c.key;
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(keysOf(dm()->ProvideDataSet), expected) << c.key;
    }
    // A key of the customers' window is not one of the supplier presets, so the call reports
    // false.
    EXPECT_FALSE(dm()->GetPartyListByPreset(QStringLiteral("CustomerManagerForm_DayContacted"), today()));
}

// On 31 March a month back is the end of February.
TEST_P(ProvidePresetTest, MonthsBackAreClampedToTheShorterMonth)
{
    // There is no 31 February, so a month back from 2027-03-31 is 02-28. The whole of that day
    // counts, and a contact at 20:00 is in.
    addProvide(QStringLiteral("P-FEB-28"), me(), QStringLiteral("a"),
               {{QStringLiteral("Provide_LastTime"), QDateTime(QDate(2027, 2, 28), QTime(20, 0))}});
    // One day after the bound, so less than a month has passed by the clamped date and the
    // supplier stays out.
    addProvide(QStringLiteral("P-MAR-01"), me(), QStringLiteral("b"),
               {{QStringLiteral("Provide_LastTime"), QDateTime(QDate(2027, 3, 1), QTime(8, 0))}});
    // Midnight at the start of the day exactly one year back is the earliest moment the month
    // preset still takes.
    addProvide(QStringLiteral("P-2026-03-31"), me(), QStringLiteral("c"),
               {{QStringLiteral("Provide_LastTime"), QDateTime(QDate(2026, 3, 31), QTime(0, 0))}});
    // One hour earlier the contact is more than a year old: it leaves the month preset and belongs
    // to the year preset, so the two don't overlap.
    addProvide(QStringLiteral("P-2026-03-30"), me(), QStringLiteral("d"),
               {{QStringLiteral("Provide_LastTime"), QDateTime(QDate(2026, 3, 30), QTime(23, 0))}});
    // The presets take the day as an argument, so this test can choose the end of a long month
    // instead of today().
    const QDate day(2027, 3, 31);
    ASSERT_TRUE(dm()->GetPartyListByPreset(QStringLiteral("ProvideManagerForm_SystemMonthWithoutContact"), day));
    // The keys compare as text, so the digit in P-2026 comes before the letter in P-FEB.
    EXPECT_EQ(keysOf(dm()->ProvideDataSet), (QStringList{QStringLiteral("P-2026-03-31"), QStringLiteral("P-FEB-28")}));
    ASSERT_TRUE(dm()->GetPartyListByPreset(QStringLiteral("ProvideManagerForm_YearWithoutContact"), day));
    EXPECT_EQ(keysOf(dm()->ProvideDataSet), QStringList{QStringLiteral("P-2026-03-30")});
}

KZ_PARTNERS_ROADS(ProvidePresetTest);

// The window's opening list and the tree's group rows.
class ProvideInitDataTest : public PartnersFixture
{
};

TEST_P(ProvideInitDataTest, OpensOnTodaysContactsAndWritesTheGroupRowsOnce)
{
    addProvide(QStringLiteral("P-TODAY"), me(), QStringLiteral("a"),
               {{QStringLiteral("Provide_NextTime"), QDateTime(today(), QTime(15, 30))}});
    // Midnight of the next day is the first moment that no longer belongs to today, so the upper
    // bound must leave it out.
    addProvide(QStringLiteral("P-TOMORROW"), me(), QStringLiteral("b"),
               {{QStringLiteral("Provide_NextTime"), QDateTime(today().addDays(1), QTime(0, 0))}});
    // Due today as well, but owned by another user and not shared, so the opening list must not
    // show it.
    addProvide(QStringLiteral("P-OTHER"), KzStandardCustomers::userB, QStringLiteral("c"),
               {{QStringLiteral("Provide_NextTime"), QDateTime(today(), QTime(9, 0))}});

    dm()->InitData();
    EXPECT_EQ(keysOf(dm()->ProvideDataSet), QStringList{QStringLiteral("P-TODAY")});
    const QString groups = QStringLiteral("select count(*) from Lookup where FieldName='Provide_GroupInfo'");
    // One row is written for each of three branches. The test stops on another count, as the
    // checks below read these rows.
    ASSERT_EQ(count(groups), 3);
    const QStringList myGroup = dm()->GroupInfoLines(QStringLiteral("ProvideMyGroup"));
    // first() and last() need a list that isn't empty, so the size is asserted before they are
    // called.
    ASSERT_EQ(myGroup.size(), 17);
    // Each line pairs a key of the tree with the field it groups by, divided by an equals sign.
    EXPECT_EQ(myGroup.first(), QStringLiteral("ProvideManagerForm_Department=Department"));
    EXPECT_EQ(myGroup.last(), QStringLiteral("ProvideManagerForm_Provide_Select6=Provide_Select6"));
    EXPECT_EQ(dm()->GroupInfoLines(QStringLiteral("ProvideSystemQuery")).size(), 13);

    // A branch the groups editor changed keeps its lines.
    db().exec(QStringLiteral("update Lookup set Entry='ProvideManagerForm_Provide_Region=Provide_Region\r\n' "
                             "where FieldName='Provide_GroupInfo' and FieldValue='ProvideMyGroup'"));
    // The second call finds the rows in place and must neither add to them nor put the default
    // lines back. The line break that ends the changed entry must not turn into an empty second
    // line.
    dm()->InitData();
    EXPECT_EQ(count(groups), 3);
    EXPECT_EQ(dm()->GroupInfoLines(QStringLiteral("ProvideMyGroup")),
              QStringList{QStringLiteral("ProvideManagerForm_Provide_Region=Provide_Region")});
}

TEST_P(ProvideInitDataTest, LastContactStampsAKnownSupplierAndCreatesNoOther)
{
    addProvide(QStringLiteral("P-1"), me(), QStringLiteral("a"));
    // The method is static and needs no open list; the supplier's ID is all it gets.
    TProvideManagerDMForm::UpdateProvide_LastTime(QStringLiteral("P-1"));
    // An unknown ID must change nothing, and the count of 1 below shows that no row was added for
    // it.
    TProvideManagerDMForm::UpdateProvide_LastTime(QStringLiteral("P-UNKNOWN"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Provide")), 1);
    // A comparison with null is not true in SQL, so a last contact left null would give a count of
    // 0 here.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Provide where Provide_ID='P-1' and Provide_LastTime >= %1")
                        .arg(db().p(1)),
                    {QDateTime(today(), QTime(0, 0))}),
              1);
}

KZ_PARTNERS_ROADS(ProvideInitDataTest);

} // namespace
