/*
 * Turns one answered right into column changes on a grid, by the group's rule. Fields are resolved
 * to columns first, and the grid is then changed by column name.
 */
#include "client/kit/KzFieldGroupRights.h"

#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"

namespace {

template <class Apply>
void forEachColumn(TKzGrid *grid, const QStringList &fields, Apply apply)
{
    // A field without a column is skipped, so one group can serve grids that show only some of its
    // fields.
    for (const QString &field : fields)
        if (KzGridColumn *column = grid->columnByField(field))
            apply(column->name);
}

} // namespace

void kzApplyFieldGroupRights(TKzGrid *grid, const KzFieldGroup &group, TUserRightOper oper, bool allowed)
{
    if (!grid)
        return;
    const auto hide = [grid](const QString &name) { grid->setColumnVisible(name, false); };
    if (group.rule == KzFieldGroupRule::HideOnly) {
        if (!allowed)
            forEachColumn(grid, group.fields + group.hiddenToo, hide);
        return;
    }
    // Insert and edit write the same read-only flag, so the later answer stands.
    if (oper == roInsert || oper == roEdit)
        forEachColumn(grid, group.fields, [&](const QString &name) { grid->setColumnReadOnly(name, !allowed); });
    else if (oper == roReadOnly && !allowed)
        forEachColumn(grid, group.fields + group.hiddenToo, hide);
}

QStringList kzNumberedFields(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << prefix + QString::number(i);
    return names;
}
