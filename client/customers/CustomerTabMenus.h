#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/core/KzRights.h"
#include "client/customers/CustomerTabSheetType.h"
#include "client/widgets/KzTabMenus.h"

class KzDataSet;
class QAction;
class QMenu;
class QPoint;
class TCustomerManagerDMForm;
class TCustomerManagerForm;
class TKzGrid;

// One popup menu of the customer window's detail tabs.
using KzTabMenuSpec = KzTabMenuRow<TCustomerManagerDMForm, TCustomerTabSheetType>;

// The eleven menus, the activity and history tabs sharing one and the three
// project tabs another.
const QList<KzTabMenuSpec> &kzCustomerTabMenuSpecs();
// The menu of a tab; null for the sharing and owner-change tabs.
const KzTabMenuSpec *kzCustomerTabMenuSpec(TCustomerTabSheetType type);

// What the window's rights do to the commands of its active tab: `sets` sets
// the command to the right; otherwise the command goes disabled without it.
struct KzTabRightLimit
{
    QString command;
    KzRightNeed right;
    bool sets = false;
};
QList<KzTabRightLimit> kzCustomerTabRightLimits(TCustomerTabSheetType type);

// The caption key of a project command on a project tab (the opportunity
// captions on any other tab).
QString kzProjectCommandCaptionKey(const QString &command, TCustomerTabSheetType type);

// The menus of the customer window's detail tabs with the commands the
// window runs itself; the data module's commands are its actions, shared.
class TCustomerTabMenus : public QObject
{
    Q_OBJECT
public:
    // The client services' grid commands (every window's); tests replace them.
    using GridCommands = KzGridCommands::Operations;
    static void setGridCommands(GridCommands commands) { KzGridCommands::setOperations(std::move(commands)); }
    static GridCommands defaultGridCommands() { return KzGridCommands::defaultOperations(); }

    explicit TCustomerTabMenus(TCustomerManagerForm &window);
    ~TCustomerTabMenus() override;

    // Captions from the UI texts.
    void InitUI();
    // The tab commands' part of the window's rights: the contact commands,
    // the limits of the active tab's class, print and export.
    void ApplyRight();

    // The menu's own commands of the name, then the data module's.
    QAction *Command(const QString &name) const;
    QAction *OwnCommand(const QString &name) const;
    QMenu *Menu(TCustomerTabSheetType type) const;
    QList<QMenu *> Menus() const { return m_menus; }

    // The state rule of the tab's menu, with the captions it sets.
    void PrepareMenu(TCustomerTabSheetType type);
    void Popup(TCustomerTabSheetType type, const QPoint &globalPos);
    void DoubleClick(TCustomerTabSheetType type);

    // ---- the commands the menus run themselves
    void AddSchedulerEvent_1();
    void AddSchedulerEvent_2();
    void Contact_QQ();
    void Contact_MSN();
    void ChanceManager();

private:
    void buildCommands();
    void buildMenus();
    // The grid commands of a menu, on the grid of its active tab.
    void buildGridCommands(const KzTabMenuSpec &menu);
    TKzGrid *activeGridOf(const KzTabMenuSpec &menu) const;
    bool holds(const KzTabMenuSpec &menu, unsigned conditions) const;
    bool right(const KzRightNeed &need);
    void setCaptions(const KzTabMenuSpec &menu, TCustomerTabSheetType type);
    void setEnabled(const QString &name, bool enabled);
    void showRightErrors();
    TCustomerManagerDMForm *dm() const;
    // The current contact's and customer's names (empty without rows).
    QString currentCustomerName() const;
    QString currentContactName() const;

    TCustomerManagerForm &m_window;
    QList<QAction *> m_commands;
    QList<KzGridCommands *> m_gridCommands;
    QList<QMenu *> m_menus; // in the order of the specs
    QStringList m_rightErrors;
    int m_depth = 0;
};
