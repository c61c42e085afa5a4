#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/core/KzRights.h"
#include "client/customers/CustomerTabSheetType.h"
#include "client/kit/KzDetailTabMenus.h"
#include "client/kit/KzTabMenus.h"

class KzDataSet;
class QAction;
class QMenu;
class QPoint;
class TCustomerManagerDMForm;
class TCustomerManagerForm;
class TKzGrid;

// One popup menu of the customer window's detail tabs.
using CustomerTabMenuRow = KzTabMenuRow<TCustomerManagerDMForm>;

// The eleven menus, the activity and history tabs sharing one and the three
// project tabs another.
const QList<CustomerTabMenuRow> &kzCustomerTabMenuRows();
// The menu of a tab (its tab row names it); null for the sharing and
// owner-change tabs.
const CustomerTabMenuRow *kzCustomerTabMenu(TCustomerTabSheetType type);
// The tabs that open the menu of the name, in display order.
QList<TCustomerTabSheetType> kzCustomerTabsOfMenu(const QString &menu);

// The caption key of a project command on a project tab (the opportunity
// captions on any other tab).
QString kzProjectCommandCaptionKey(const QString &command, TCustomerTabSheetType type);

// The menus of the customer window's detail tabs with the commands the
// window runs itself; the data module's commands are its actions, shared.
// What differs from the kit's menus: the contact commands follow two field
// groups, the activity and project navigators their edit right, and the
// history tab never adds.
class TCustomerTabMenus : public KzDetailTabMenus<TCustomerManagerDMForm, TCustomerTabSheetType>
{
    Q_OBJECT
public:
    // The client services' grid commands (every window's); tests replace them.
    using GridCommands = KzGridCommands::Operations;
    static void setGridCommands(GridCommands commands) { KzGridCommands::setOperations(std::move(commands)); }
    static GridCommands defaultGridCommands() { return KzGridCommands::defaultOperations(); }

    explicit TCustomerTabMenus(TCustomerManagerForm &window);
    ~TCustomerTabMenus() override;

    // ---- the commands the menus run themselves
    void AddSchedulerEvent_1();
    void AddSchedulerEvent_2();
    void Contact_QQ();
    void Contact_MSN();
    void ChanceManager();

    // The commands above by the names the menu rows give them.
    static const QList<KzTabMenuOperation<TCustomerTabMenus>> &ownOperations();

protected:
    // The contact commands and the navigators of the active tab.
    void applyModuleRights() override;
    // The activity menu offers new and done on the open activities only.
    void prepareMenu(const CustomerTabMenuRow &menu, TCustomerTabSheetType type) override;

private:
    // The current contact's and customer's names (empty without rows).
    QString currentCustomerName() const;
    QString currentContactName() const;

    TCustomerManagerForm &m_window;
};
