#pragma once

#include <cstddef>

#include <QPointer>
#include <QStringList>

#include "client/core/KzRights.h"

class TKzGrid;

// A field group: the columns of one grid that one right class governs.
enum class KzFieldGroupRule {
    // Insert and edit lock the columns without the right (and free them with
    // it); read without the right hides them and the hidden-too columns.
    LockOrHide,
    // Without the right the columns go, whatever the operation.
    HideOnly,
};

struct KzFieldGroup
{
    QString rightClass;
    QStringList fields;
    QStringList hiddenToo = {};
    KzFieldGroupRule rule = KzFieldGroupRule::LockOrHide;
};

// One row of a module's field-group table: the group and the member of the
// module's data module holding the grid it acts on.
template <class Owner>
struct KzFieldGroupRow
{
    QPointer<TKzGrid> Owner::*grid;
    KzFieldGroup group;
};

// Applies one answered right of the group to its columns of the grid (none:
// nothing to do). Fields the grid lacks are passed over.
void kzApplyFieldGroupRights(TKzGrid *grid, const KzFieldGroup &group, TUserRightOper oper, bool allowed);

// The row of the right class in a module's table (null when the table has
// none: a fault of the module's table, which its tests catch).
template <class Owner, std::size_t N>
const KzFieldGroupRow<Owner> *kzFieldGroupRow(const KzFieldGroupRow<Owner> (&table)[N], const QString &rightClass)
{
    for (const KzFieldGroupRow<Owner> &row : table)
        if (row.group.rightClass == rightClass)
            return &row;
    return nullptr;
}

// Applies the row of the right class to the owner's grid.
template <class Owner, std::size_t N>
void kzApplyFieldGroupRights(Owner &owner, const KzFieldGroupRow<Owner> (&table)[N], const QString &rightClass,
                             TUserRightOper oper, bool allowed)
{
    const KzFieldGroupRow<Owner> *row = kzFieldGroupRow(table, rightClass);
    Q_ASSERT_X(row, "kzApplyFieldGroupRights", qPrintable(rightClass));
    if (row)
        kzApplyFieldGroupRights(owner.*row->grid, row->group, oper, allowed);
}

// The numbered fields prefix1 .. prefixN of a group ("Cust_Demand1".."24").
QStringList kzNumberedFields(const QString &prefix, int count);
