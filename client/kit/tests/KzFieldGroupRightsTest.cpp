#include <gtest/gtest.h>

#include "client/kit/KzFieldGroupRights.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"

namespace {

// A finance group as a customer list has it, with one column of another
// group beside it and one field the grid does not show.
KzFieldGroup financeGroup(KzFieldGroupRule rule)
{
    return {QStringLiteral("rcCustomersFinance"),
            {QStringLiteral("Cust_Back"), QStringLiteral("Cust_TaxNo"), QStringLiteral("Cust_NotInTheGrid")},
            {QStringLiteral("Cust_TaxPhone")},
            rule};
}

// "h" hidden, "r" read-only, "e" shown and editable.
QString states(TKzGrid &grid)
{
    QString out;
    for (const char *field : {"Cust_Back", "Cust_TaxNo", "Cust_TaxPhone", "Cust_Name"}) {
        const KzGridColumn *column = grid.columnByField(QString::fromLatin1(field));
        out += !column->visible ? u'h' : column->readOnly ? u'r' : u'e';
    }
    return out;
}

struct Owner
{
    QPointer<TKzGrid> list;
    QPointer<TKzGrid> other;
};

const KzFieldGroupRow<Owner> kRows[] = {
    {&Owner::other, {QStringLiteral("rcCustomersBase"), {QStringLiteral("Cust_Name")}}},
    {&Owner::list, financeGroup(KzFieldGroupRule::LockOrHide)},
};

} // namespace

// Each rule against each operation, with and without the right; the grid
// starts with the finance columns editable and every column shown.
TEST(FieldGroupRights, LockOrHideTheGroupsColumnsByRuleAndOperation)
{
    const struct
    {
        KzFieldGroupRule rule;
        TUserRightOper oper;
        bool allowed;
        const char *startReadOnly; // fields locked before the call
        const char *expected;      // Cust_Back, Cust_TaxNo, Cust_TaxPhone, Cust_Name
    } cases[] = {
        {KzFieldGroupRule::LockOrHide, roReadOnly, false, "", "hhhe"},
        {KzFieldGroupRule::LockOrHide, roReadOnly, true, "", "eeee"},
        {KzFieldGroupRule::LockOrHide, roInsert, false, "", "rree"},
        {KzFieldGroupRule::LockOrHide, roEdit, false, "", "rree"},
        // With the right the group's columns are freed again, the others not.
        {KzFieldGroupRule::LockOrHide, roEdit, true, "Cust_Back,Cust_TaxPhone", "eere"},
        {KzFieldGroupRule::LockOrHide, roDelete, false, "", "eeee"},
        {KzFieldGroupRule::HideOnly, roEdit, false, "", "hhhe"},
        {KzFieldGroupRule::HideOnly, roInsert, false, "", "hhhe"},
        {KzFieldGroupRule::HideOnly, roReadOnly, true, "Cust_Back", "reee"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << int(c.rule) << " oper " << c.oper << " allowed " << c.allowed);
        TKzGrid grid;
        for (const char *field : {"Cust_Back", "Cust_TaxNo", "Cust_TaxPhone", "Cust_Name"})
            grid.addColumn(QString::fromLatin1(field));
        for (const QString &field : QString::fromLatin1(c.startReadOnly).split(u',', Qt::SkipEmptyParts))
            grid.setColumnReadOnly(grid.columnByField(field)->name, true);
        kzApplyFieldGroupRights(&grid, financeGroup(c.rule), c.oper, c.allowed);
        EXPECT_EQ(states(grid), QString::fromLatin1(c.expected));
    }
    // No grid yet (the window not built): nothing to do.
    kzApplyFieldGroupRights(nullptr, financeGroup(KzFieldGroupRule::LockOrHide), roReadOnly, false);
}

// A module's table finds the row of the class and acts on the row's grid only.
TEST(FieldGroupRights, ATableRowActsOnItsOwnersGrid)
{
    TKzGrid list, other;
    for (TKzGrid *grid : {&list, &other})
        for (const char *field : {"Cust_Back", "Cust_TaxNo", "Cust_TaxPhone", "Cust_Name"})
            grid->addColumn(QString::fromLatin1(field));
    Owner owner{&list, &other};
    kzApplyFieldGroupRights(owner, kRows, QStringLiteral("rcCustomersFinance"), roReadOnly, false);
    EXPECT_EQ(states(list), QStringLiteral("hhhe"));
    EXPECT_EQ(states(other), QStringLiteral("eeee"));
    EXPECT_EQ(kzFieldGroupRow(kRows, QStringLiteral("rcNoSuchClass")), nullptr);
    EXPECT_EQ(
        kzNumberedFields(QStringLiteral("Cust_Demand"), 3),
        QStringList({QStringLiteral("Cust_Demand1"), QStringLiteral("Cust_Demand2"), QStringLiteral("Cust_Demand3")}));
}
