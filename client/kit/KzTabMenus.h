#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/core/KzRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/kit/KzModuleCommands.h"

class KzDataSet;
class QAction;
class QMenu;
class QWidget;

// The popup menus of a window's detail tabs as data: each menu lists its
// commands, the dataset its state rules read and the rules; the window
// supplies its own operations and rights.

// What a command of a tab menu runs.
enum class KzTabCommandRun {
    DataModule, // the data module's action of the same name
    Twin,       // the data module's action named by `target`
    Window,     // an operation of the menus themselves (calendar, chats, project window)
    Print,      // the grid commands, on the grid of the menu's active tab
    Export,
    Columns,
    Expand,
    Collapse,
};

// One command of a tab menu.
struct KzTabMenuCommand
{
    QString name;
    QString captionKey;
    KzTabCommandRun run = KzTabCommandRun::DataModule;
    QString target;         // the data module's action a twin runs
    QString viewCaptionKey; // the caption while the current row is reviewed
    bool separatorBefore = false;
};

// What a state rule asks of the menu's dataset and the window's list.
namespace KzMenuState {
enum : unsigned {
    Open = 0x01,         // the menu's dataset is open
    Rows = 0x02,         // ... and holds a row
    CustomerRows = 0x04, // the window's list (the customers) holds a row
    NotReviewed = 0x08,  // the current row is not reviewed
    Reviewed = 0x10,     // the current row is reviewed
    NotInserting = 0x20, // the dataset is not inserting a row
    RecordedCall = 0x40, // the current activity has a recorded call
};
} // namespace KzMenuState

// A right a rule asks for.
struct KzRightNeed
{
    QString rightClass;
    TRightSetType kind = rtEdit;
    TUserRightOper oper = roReadOnly;
};

// Commands that a state rule enables exactly when every condition and every
// right holds (or, in a narrowing rule, leaves enabled only then).
struct KzMenuStateEntry
{
    QStringList commands;
    unsigned conditions = 0;
    QList<KzRightNeed> rights;
};

// GCC 12 needs these constructed before a row type that defaults them (see
// KzDetailTabs.h).
namespace kzRowContainers {
inline void constructTabMenuMembers()
{
    [[maybe_unused]] QList<KzTabMenuCommand> commands;
    [[maybe_unused]] QList<KzMenuStateEntry> rules;
}
} // namespace kzRowContainers

// One popup menu of the detail tabs of a module's window (the tab rows name
// the menu they open) and the dataset of its module it reads.
template <typename Module>
struct KzTabMenuRow
{
    QString name = {}; // object name of the QMenu
    KzDataSet Module::*dataSet = nullptr;
    QString reviewField = {}; // empty: its rows are never reviewed
    QList<KzTabMenuCommand> commands = {};
    // The state rule: first `setRules`, then the window's rights when
    // `applyRight`, then `narrowRules`.
    QList<KzMenuStateEntry> setRules = {};
    bool applyRight = false;
    QList<KzMenuStateEntry> narrowRules = {};
    // What a double click on the tab's grid runs when it is enabled (empty:
    // nothing), and whether the state rule runs first.
    QString doubleClick = {};
    bool doubleClickRunsStateRule = true;
};

// Raises the failure of a window command without an operation.
[[noreturn]] void kzFailUnknownTabMenuOperation(const QString &name);

// A command the menus run themselves (`KzTabCommandRun::Window`): the
// command's name and the owner's operation.
template <typename Owner>
struct KzTabMenuOperation
{
    const char *name;
    void (Owner::*operation)();
};

// The operation of the window command `name`; a name without a row fails
// with the name, so a menu row and the operation table that disagree stop
// the window at its start.
template <typename Owner>
std::function<void()> kzTabMenuOperation(Owner *owner, const QList<KzTabMenuOperation<Owner>> &operations,
                                         const QString &name)
{
    for (const KzTabMenuOperation<Owner> &row : operations)
        if (name == QLatin1String(row.name))
            return [owner, operation = row.operation] { (owner->*operation)(); };
    kzFailUnknownTabMenuOperation(name);
}

// Makes, in the window's command table, the commands of its menu rows that
// the window runs itself (KzTabCommandRun::Window), each running its row of
// `operations`; a row without one fails at the window's start with its name.
template <typename Owner>
void kzMakeWindowCommands(KzModuleCommands &table, Owner *owner, const QList<KzTabMenuCommand> &commands,
                          const QList<KzTabMenuOperation<Owner>> &operations)
{
    for (const KzTabMenuCommand &c : commands)
        if (c.run == KzTabCommandRun::Window)
            table.make(owner, c.name, kzTabMenuOperation(owner, operations, c.name));
}

// ---- building the rows
KzTabMenuCommand kzTabCommand(const char *name, const char *key, KzTabCommandRun run = KzTabCommandRun::DataModule,
                              const char *target = nullptr);
// A separator stands before the command.
KzTabMenuCommand kzAfterSeparator(KzTabMenuCommand command);
// The caption while the current row is reviewed.
KzTabMenuCommand kzViewCaption(KzTabMenuCommand command, const char *viewKey);
// Print and export under their own keys, then the column chooser and the
// expand and collapse commands that every menu ends with; the names are the
// kind's ("PrintContact"...), the column chooser's `columnsName` when given.
QList<KzTabMenuCommand> kzGridMenuCommands(const QString &suffix, const char *printKey, const char *exportKey,
                                           const QString &columnsName = QString());
// The names of a menu's grid commands, for its KzGridCommands.
KzGridCommands::Names kzGridCommandNames(const QList<KzTabMenuCommand> &commands);

// ---- running the menus
// Whether the menu's dataset, and the window's list, meet the conditions.
bool kzMenuStateHolds(const KzDataSet &dataSet, const KzDataSet &windowList, const QString &reviewField,
                      unsigned conditions);

// What the rules ask of the window.
struct KzMenuStateHooks
{
    std::function<bool(unsigned conditions)> holds;
    std::function<bool(const KzRightNeed &need)> right;
    std::function<void(const QString &command, bool enabled)> setEnabled;
};
// Set rules enable their commands exactly when they hold; narrowing rules
// only disable those whose rule does not hold.
void kzApplyMenuStateRules(const QList<KzMenuStateEntry> &rules, const KzMenuStateHooks &hooks, bool narrowing);

// A QMenu of the commands `find` gives by name, a separator where a command
// asks for one (never first).
QMenu *kzBuildTabMenu(QWidget *parent, const QString &name, const QList<KzTabMenuCommand> &commands,
                      const std::function<QAction *(const QString &)> &find);
// The commands' captions from the UI texts: the view caption of a reviewed
// row, and `kind` in place of a key's "%1".
void kzSetTabMenuCaptions(const QList<KzTabMenuCommand> &commands,
                          const std::function<QAction *(const QString &)> &find, bool reviewed, const QString &kind);
