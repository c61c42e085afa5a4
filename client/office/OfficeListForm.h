#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/faces/IKzWorktableTarget.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class IKzGridLayoutView;
class KzGridCommands;
class QAction;
class QComboBox;
class QHBoxLayout;
class QMenu;
class QTabWidget;
class TKzDateEdit;
class TKzGrid;

// A column of an office list grid: its field, the UI text of its caption,
// and whether it shows a check box instead of text.
struct KzOfficeColumn
{
    const char *field;
    const char *captionKey;
    bool check = false;
};

// What the service case and work plan windows share: a filter bar over the
// master list and its detail tabs (3 : 2 in a splitter), the five grid
// commands and a menu for each grid, the period and user boxes filled from
// the client services, the grid layouts kept between sessions, the open and
// close entries of the system log, and a first search when shown. What each
// window lists, which commands its menus hold and what narrows them stay
// the window's.
class TOfficeListForm : public TMDIForm, public IKzWorktableTarget
{
    Q_OBJECT

public:
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The search by the window's filters.
    virtual void Button_SearchClick() = 0;

protected:
    // `logKey` names the system log entries of opening and closing.
    TOfficeListForm(QWidget *owner, const char *name, const char *logKey);

    // A read-only list grid with the columns, date columns `dateWidth` wide.
    TKzGrid *makeGrid(const char *name, const QList<KzOfficeColumn> &columns, int dateWidth);
    static void setColumnCaptions(TKzGrid *grid, const QList<KzOfficeColumn> &columns);
    // The filter row over the master list above the detail tabs.
    void layOut(QHBoxLayout *filter, TKzGrid *master, QTabWidget *details);

    // The five grid commands "<command><suffix>" on `grid`; their grids'
    // layouts are the ones kept.
    KzGridCommands *addGridCommands(const char *suffix, TKzGrid *grid);
    // The grid's menu: the module's commands (found by m_command) in groups,
    // a separator between groups, then the grid's own; `beforePopup` sets the
    // items' state.
    QMenu *addGridMenu(TKzGrid *grid, const char *name, const QList<QList<const char *>> &groups,
                       KzGridCommands *commands, std::function<void()> beforePopup);
    // A double click on the grid's rows runs `handler` as a command.
    void onDoubleClick(TKzGrid *grid, std::function<void()> handler);
    // Runs the action when the menu just narrowed would offer it.
    static void triggerIfOffered(QAction *action);
    // Print and export by the system rights, on every grid.
    void applyGridRights();

    // The client services' periods; picking one fills the filter's dates.
    void fillPeriods(QComboBox *periods);
    void connectPeriods(QComboBox *periods);
    // The dates of the period now chosen (the current month at first).
    static void presetDates(QComboBox *periods, TKzDateEdit *from, TKzDateEdit *to);
    // "All" first, then the names; "All" chosen.
    static void fillUsers(QComboBox *users, const char *allKey, const QStringList &names);

    // The module's command by name; the window sets it once its module is there.
    std::function<QAction *(const QString &)> m_command;
    KzFilterBar m_filter;
    QList<KzGridCommands *> m_gridCommands;

private:
    QString m_logKey;
    QList<IKzGridLayoutView *> m_grids;
    QTabWidget *m_details = nullptr;
};
