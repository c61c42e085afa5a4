#pragma once

// Building blocks of the party windows' tab menus (the commands themselves
// are the kit's kzTabCommand rows): the grid commands every menu ends with,
// the rules.
#include <utility>

#include "client/kit/KzTabMenus.h"
#include "common/util/KzUtils.h"

namespace kzPartyMenus {

// Print, export and the layout commands of the tab's grid.
inline QList<KzTabMenuCommand> grid(const char *suffix)
{
    return kzGridMenuCommands(QString::fromLatin1(suffix), "MainForm_Print", "MainForm_Export",
                              QStringLiteral("SetGrid") + QString::fromLatin1(suffix));
}

inline KzMenuStateEntry when(const QStringList &commands, unsigned conditions, QList<KzRightNeed> rights = {})
{
    return KzMenuStateEntry{commands, conditions, std::move(rights)};
}

inline QStringList names(std::initializer_list<const char *> list)
{
    return kzLatin1List(list);
}

inline KzRightNeed edit(const char *rightClass, TUserRightOper oper)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtEdit, oper};
}

inline KzRightNeed module(const char *rightClass)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtSystem, roReadOnly};
}

// A menu whose commands the window's rights enable, then narrowed: the
// commands needing a row only on a row.
template <typename DM>
KzTabMenuRow<DM> simple(const char *name, KzDataSet DM::*dataSet, QList<KzTabMenuCommand> commands, const char *suffix,
                        const QStringList &needRows, const char *doubleClick)
{
    KzTabMenuRow<DM> row;
    row.name = QString::fromLatin1(name);
    row.dataSet = dataSet;
    row.commands = std::move(commands);
    row.commands << grid(suffix);
    row.applyRight = true;
    row.narrowRules = {when(needRows, KzMenuState::Rows)};
    row.doubleClick = doubleClick ? QString::fromLatin1(doubleClick) : QString();
    return row;
}

// A menu of the grid commands only.
template <typename DM>
KzTabMenuRow<DM> gridOnly(const char *name, KzDataSet DM::*dataSet, const char *suffix)
{
    KzTabMenuRow<DM> row;
    row.name = QString::fromLatin1(name);
    row.dataSet = dataSet;
    row.commands = grid(suffix);
    return row;
}

} // namespace kzPartyMenus
