#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "client/core/KzRights.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzTabMenus.h"

class KzDataSet;
class KzDataSource;
class QTabWidget;
class QWidget;
class TKzGrid;

// What the window's rights do to a command of the active tab: `sets` sets
// the command to the right; otherwise the command goes disabled without it.
struct KzTabRightLimit
{
    QString command;
    KzRightNeed right;
    bool sets = false;
};

// GCC 12 stops with an internal error (or leaves the constructor undefined)
// on a row written with designated initialisers that leaves out a container
// member, unless the containers were default-constructed before the row type.
namespace kzRowContainers {
inline void constructDetailTabMembers()
{
    [[maybe_unused]] QString text;
    [[maybe_unused]] QStringList texts;
    [[maybe_unused]] QList<KzTabRightLimit> limits;
    [[maybe_unused]] QList<KzColumnRow> columns;
}
} // namespace kzRowContainers

// The detail tabs of a module window as data: one row per tab, one grid per
// tab over a dataset of the module, shown by the read right of its class,
// given a new-item row by its insert rights, loaded by its queries for the
// current record, its rows checked by the module's check.
template <typename Module, typename Tab>
struct KzDetailTabRow
{
    // The module's own loading of a tab whose rows take more than one query
    // by the key: the tab, its queries in the order they run, the key.
    using Loader = void (Module::*)(Tab type, const QStringList &queries, const QVariant &key);
    // Raises the message of a row that may not be posted.
    using RowCheck = void (*)(Module &module, KzDataSet &rows);

    QString name = {}; // the page's object name ("TabDetailContact")
    Tab type = {};
    QString captionKey = {};
    KzDataSource *Module::*source = nullptr;
    KzDataSet Module::*dataSet = nullptr; // the rows the tab shows
    int image = 0;
    QString readRight = {};                 // read right of the class ("rcActive")
    TRightSetType readKind = rtEdit;        // rtSystem: the system bit (insert) instead of read-only
    bool readBothWays = false;              // shown again when its read right returns
    QStringList insertRights = {};          // empty: no new-item row
    QList<KzTabRightLimit> editLimits = {}; // its commands by the rights of its class
    bool allReadOnly = false;               // every column read-only
    bool noEditButtons = false;             // navigator insert, append and edit disabled
    QStringList queries = {};               // the queries that load its rows
    QString keyParam = {};                  // where-parameter of the key (one query, no loader)
    Loader load = nullptr;
    RowCheck check = nullptr;
    QString menu = {}; // object name of its popup menu; empty: none
    QList<KzColumnRow> columns = {};
};

// The row of a tab type; null when none has it.
template <typename Row, typename Tab>
const Row *kzDetailTabRowOf(const QList<Row> &rows, Tab type)
{
    for (const Row &row : rows)
        if (row.type == type)
            return &row;
    return nullptr;
}

// The tabs whose popup menu is `menu`, in display order.
template <typename Row>
auto kzTabsOfMenu(const QList<Row> &rows, const QString &menu)
{
    QList<decltype(Row::type)> tabs;
    for (const Row &row : rows)
        if (row.menu == menu)
            tabs << row.type;
    return tabs;
}

// Replaces the rows behind a tab's grid: the grid lets go of them while
// `load` runs and gets them back also when it fails (the error passes on).
void kzReplaceDetailRows(KzDataSource *source, KzDataSet &rows, const std::function<void()> &load);
// The rows of `query` whose where-parameter `keyParam` is the key.
void kzLoadRowsByKey(KzDataSet &rows, const QString &query, const QString &keyParam, const QVariant &key);
// Whether a key names a record (neither null nor blank).
bool kzRecordKeyGiven(const QVariant &key);
// Empties an open dataset (the query gave its columns).
void kzEmptyDetailRows(KzDataSet &rows);

// Runs the tab's loading for the record of `key`: the module's loader, else
// its one query by the key.
template <typename Module, typename Tab>
void kzLoadDetailRows(Module &module, const KzDetailTabRow<Module, Tab> &row, const QVariant &key)
{
    if (row.load)
        (module.*row.load)(row.type, row.queries, key);
    else if (!row.queries.isEmpty())
        kzLoadRowsByKey(module.*row.dataSet, row.queries.first(), row.keyParam, key);
}

// Loads a tab's rows for the record of `key`; without a record nothing
// belongs to it, also not rows stored with an empty key. A tab without
// queries is loaded by its module elsewhere.
template <typename Module, typename Tab>
void kzLoadDetailTab(Module &module, const KzDetailTabRow<Module, Tab> &row, const QVariant &key)
{
    if (row.queries.isEmpty())
        return;
    KzDataSet &rows = module.*row.dataSet;
    kzReplaceDetailRows(module.*row.source, rows, [&] {
        kzLoadDetailRows(module, row, key);
        if (!kzRecordKeyGiven(key))
            kzEmptyDetailRows(rows);
    });
}

// Runs a tab's row check on its rows; a tab without one passes.
template <typename Module, typename Tab>
void kzCheckDetailRow(Module &module, const KzDetailTabRow<Module, Tab> *row)
{
    if (row && row->check)
        row->check(module, module.*row->dataSet);
}

// The image of a tab: a small coloured tile of the image's colour.
QIcon kzDetailTabIcon(int image);

// Adds an empty page of the name to the tabs, captioned from the UI texts.
void kzAddDetailTabPage(QTabWidget *tabs, QWidget *page, const QString &name, const QString &captionKey, int image);
// Puts the page's one grid on it: over `source`, its columns, a footer and no
// new-item row (the insert rights give it); the grid's errors show in the
// error box and its menu is the window's (custom context menu). Returns the
// grid; its parent is the page.
TKzGrid *kzAddDetailTabGrid(QWidget *page, KzDataSource *source, const QList<KzColumnRow> &columns,
                            const KzColumnHandlers &handlers, bool noEditButtons);

// Whether the logged-in group may read a tab of the class: the read-only bit
// of its edit rights, or for a system class its system bit. Without a
// session every tab is shown.
bool kzDetailTabReadAllowed(const QString &readRight, TRightSetType readKind);
// Tab grid captions from the UI texts; without money types the money-type
// columns go.
void kzSetDetailTabCaptions(TKzGrid *grid, const QList<KzColumnRow> &columns);
// The grid's columns by the insert right (for its new-item row); the
// columns the rows mark read-only stay so.
void kzApplyInsertRightToColumns(TKzGrid *grid, bool insertAllowed, const QList<KzColumnRow> &columns);
// Marks read-only the grid's columns that the rows mark so.
void kzKeepColumnsReadOnly(TKzGrid *grid, const QList<KzColumnRow> &columns);
// Whether any of the classes grants the edit right's operation.
bool kzAnyEditRight(const QStringList &rightClasses, TUserRightOper oper);
// The new-item row and the insert button of a tab's grid by its insert
// right, the navigator and cell selection by the option CanGridEdit; the
// columns stay as the edit and field-group rights left them, so the insert
// right never opens the existing rows.
void kzApplyInsertRightToGrid(TKzGrid *grid, bool insertAllowed);
