#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include "client/core/KzRights.h"
#include "client/widgets/KzColumnRows.h"

class KzDataSource;
class QTabWidget;
class TKzGrid;

// The detail tabs of a module window as data: one row per tab, one grid per
// tab over a data source of the module, shown by the read right of its
// class and given a new-item row by its insert rights.
template <typename Module, typename Tab>
struct KzDetailTabRow
{
    QString name = {}; // the page's object name ("TabDetailContact")
    Tab type = {};
    QString captionKey = {};
    KzDataSource *Module::*source = nullptr;
    int image = 0;
    QString readRight = {};          // read right of the class ("rcActive")
    TRightSetType readKind = rtEdit; // rtSystem: the system bit (insert) instead of read-only
    QStringList insertRights = {};   // empty: no new-item row
    bool allReadOnly = false;        // every column read-only
    bool noEditButtons = false;      // navigator insert, append and edit disabled
    QList<KzColumnRow> columns = {};
};

// The image of a tab: a small coloured tile of the image's colour.
QIcon kzDetailTabIcon(int image);

// Adds a page of the name with one grid over `source`, its columns, a footer
// and no new-item row (the insert rights give it); the grid's errors show in
// the error box and its menu is the window's (custom context menu). Returns
// the grid; its parent is the page.
TKzGrid *kzAddDetailTabPage(QTabWidget *tabs, const QString &name, const QString &captionKey, int image,
                            KzDataSource *source, const QList<KzColumnRow> &columns, const KzColumnHandlers &handlers,
                            bool noEditButtons);

// Whether the logged-in group may read a tab of the class: the read-only bit
// of its edit rights, or for a system class its system bit. Without a
// session every tab is shown.
bool kzDetailTabReadAllowed(const QString &readRight, TRightSetType readKind);
// Whether any of the classes grants the edit right's operation.
bool kzAnyEditRight(const QStringList &rightClasses, TUserRightOper oper);
// The new-item row and the insert button of a tab's grid by its insert
// right, the navigator and cell selection by the option CanGridEdit; the
// columns stay as the edit and field-group rights left them, so the insert
// right never opens the existing rows.
void kzApplyInsertRightToGrid(TKzGrid *grid, bool insertAllowed);
