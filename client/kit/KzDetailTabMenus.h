#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QScopeGuard>
#include <QStringList>

#include <functional>

#include "client/core/DM_Client.h"
#include "client/core/KzClientMessages.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/kit/KzGridCommands.h"
#include "client/kit/KzTabMenus.h"
#include "client/widgets/KzCommand.h"
#include "common/types/KzError.h"

// The popup menus of a module window's detail tabs made from its menu rows:
// the commands the menus own (twins of the data module's actions, the
// window's own operations by their rows, the grid commands of the active
// tab), the menus, their captions, their state rules, the right click and
// double click on a tab grid, and the rights of the active tab's class. The
// data module's commands are its actions (`Module::Action(name)`), shared.
template <typename Module, typename Tab>
class KzDetailTabMenus : public QObject
{
public:
    using MenuRow = KzTabMenuRow<Module>;
    using Tabs = KzDetailTabs<Module, Tab>;

    // What the window gives the menus.
    struct Window
    {
        // The data module now (a new login replaces it); null: none.
        std::function<Module *()> module = {};
        // The window's list, whose rows the state rules may ask for (required).
        KzDataSet Module::*list = nullptr;
        // The operation of a command the menus run themselves, by its name
        // (`kzTabMenuOperation` over the window's rows).
        std::function<std::function<void()>(const QString &name)> operation = {};
        // The window's rights, for the menus whose rule asks for them.
        std::function<void()> applyRight = {};
        // What stands for "%1" in the captions on a tab (empty: nothing).
        std::function<QString(Tab)> captionKind = {};
    };

    KzDetailTabMenus(QWidget *owner, Tabs &tabs, const QList<MenuRow> &menus, Window window)
        : QObject(owner), m_tabs(tabs), m_rows(menus), m_window(std::move(window))
    {
        buildCommands();
        for (const MenuRow &menu : m_rows)
            m_menus << kzBuildTabMenu(owner, menu.name, menu.commands,
                                      [this](const QString &name) { return Command(name); });
        QObject::connect(&m_tabs, &KzDetailTabPages::gridContextMenuRequested, this,
                         [this](int row, const QPoint &globalPos) { Popup(m_tabs.rows()[row].type, globalPos); });
        QObject::connect(&m_tabs, &KzDetailTabPages::gridDoubleClicked, this, [this](int row) {
            const Tab type = m_tabs.rows()[row].type;
            kzRunCommand([this, type] { DoubleClick(type); });
        });
    }

    // Captions from the UI texts (each menu as on its first tab, or the
    // active one).
    void InitUI()
    {
        const KzDetailTabRow<Module, Tab> *active = m_tabs.currentRow();
        for (const MenuRow &menu : m_rows) {
            const QList<Tab> tabs = kzTabsOfMenu(m_tabs.rows(), menu.name);
            if (!tabs.isEmpty())
                setCaptions(menu, active && tabs.contains(active->type) ? active->type : tabs.first());
        }
    }

    // The menus' part of the window's rights: the module's own step, the
    // limits of the active tab's class, print and export of every tab grid.
    void ApplyRight()
    {
        if (!module() || !DM_ClientForm)
            return;
        const auto done = rightsScope();
        applyModuleRights();
        if (const KzDetailTabRow<Module, Tab> *active = m_tabs.currentRow())
            for (const KzTabRightLimit &limit : active->editLimits) {
                const bool allowed = right(limit.right);
                if (limit.sets || !allowed)
                    setEnabled(limit.command, allowed);
            }
        for (KzGridCommands *commands : m_gridCommands)
            commands->applyRights([this](const QString &rightClass) {
                return right(KzRightNeed{rightClass, rtSystem, roReadOnly});
            });
    }

    // The menus' own commands of the name, then the data module's.
    QAction *OwnCommand(const QString &name) const
    {
        for (QAction *action : m_commands)
            if (action->objectName() == name)
                return action;
        return nullptr;
    }
    QAction *Command(const QString &name) const
    {
        if (QAction *own = OwnCommand(name))
            return own;
        return module() ? module()->Action(name) : nullptr;
    }
    // The menu of a tab; null for a tab without one.
    QMenu *Menu(Tab type) const
    {
        const MenuRow *menu = menuOf(type);
        return menu ? m_menus[int(menu - m_rows.constData())] : nullptr;
    }
    QList<QMenu *> Menus() const { return m_menus; }
    const MenuRow *menuOf(Tab type) const
    {
        const KzDetailTabRow<Module, Tab> *tab = m_tabs.rowOf(type);
        if (!tab || tab->menu.isEmpty())
            return nullptr;
        for (const MenuRow &menu : m_rows)
            if (menu.name == tab->menu)
                return &menu;
        return nullptr;
    }

    // The state rule of the tab's menu, with the captions it sets.
    void PrepareMenu(Tab type)
    {
        const MenuRow *menu = menuOf(type);
        if (!menu || !module())
            return;
        const auto done = rightsScope();
        setCaptions(*menu, type);
        prepareMenu(*menu, type);
        KzMenuStateHooks hooks;
        hooks.holds = [this, menu](unsigned conditions) { return holds(*menu, conditions); };
        hooks.right = [this](const KzRightNeed &need) { return right(need); };
        hooks.setEnabled = [this](const QString &name, bool enabled) { setEnabled(name, enabled); };
        kzApplyMenuStateRules(menu->setRules, hooks, false);
        if (menu->applyRight && m_window.applyRight)
            m_window.applyRight();
        kzApplyMenuStateRules(menu->narrowRules, hooks, true);
    }
    void Popup(Tab type, const QPoint &globalPos)
    {
        QMenu *menu = Menu(type);
        if (!menu)
            return;
        if (!kzRunCommand([this, type] { PrepareMenu(type); }))
            return;
        menu->popup(globalPos);
    }
    // Runs the menu's double-click command when it is enabled.
    void DoubleClick(Tab type)
    {
        const MenuRow *menu = menuOf(type);
        if (!menu || menu->doubleClick.isEmpty())
            return;
        if (menu->doubleClickRunsStateRule)
            PrepareMenu(type);
        QAction *action = Command(menu->doubleClick);
        if (action && action->isEnabled())
            action->trigger();
    }

protected:
    Module *module() const { return m_window.module ? m_window.module() : nullptr; }
    Tabs &tabs() const { return m_tabs; }
    // Whether the group holds the right; a class the rights lack grants
    // nothing and its message shows once, when the rights step ends.
    bool right(const KzRightNeed &need)
    {
        if (!DM_ClientForm)
            return false;
        try {
            return DM_ClientForm->CheckRight(need.rightClass, need.kind, need.oper);
        } catch (const KzError &e) {
            if (!m_rightErrors.contains(e.message()))
                m_rightErrors << e.message();
            return false;
        }
    }
    void setEnabled(const QString &name, bool enabled)
    {
        if (QAction *action = Command(name))
            action->setEnabled(enabled);
    }
    bool holds(const MenuRow &menu, unsigned conditions) const
    {
        Module *m = module();
        return m && kzMenuStateHolds(m->*menu.dataSet, m->*m_window.list, menu.reviewField, conditions);
    }

    // ---- hooks
    // The module's own rights on the menus' commands, before the limits.
    virtual void applyModuleRights() {}
    // Before the state rule of a menu on a tab.
    virtual void prepareMenu(const MenuRow &menu, Tab type)
    {
        Q_UNUSED(menu);
        Q_UNUSED(type);
    }

private:
    // Counts nested rights steps; the last to end shows what they collected.
    auto rightsScope()
    {
        ++m_depth;
        return qScopeGuard([this] {
            if (--m_depth > 0 || m_rightErrors.isEmpty())
                return;
            const QString text = m_rightErrors.join(QLatin1Char('\n'));
            m_rightErrors.clear();
            KzClientMessages::showError(text);
        });
    }
    void buildCommands()
    {
        for (const MenuRow &menu : m_rows) {
            // Another tab active: the menu's grid commands do nothing.
            auto *grid =
                new KzGridCommands(this, kzGridCommandNames(menu.commands), [this, row = &menu]() -> TKzGrid * {
                    const KzDetailTabRow<Module, Tab> *active = m_tabs.currentRow();
                    return active && active->menu == row->name ? m_tabs.View(active->name) : nullptr;
                });
            m_gridCommands << grid;
            m_commands << grid->actions();
            for (const KzTabMenuCommand &c : menu.commands) {
                if (c.run != KzTabCommandRun::Twin && c.run != KzTabCommandRun::Window)
                    continue;
                auto *action = new QAction(this);
                action->setObjectName(c.name);
                m_commands << action;
                std::function<void()> operation;
                if (c.run == KzTabCommandRun::Twin) {
                    // The data module's command runs as if chosen itself;
                    // the twin's own state, set by the menu's rules, decided.
                    operation = [this, target = c.target] {
                        if (QAction *a = module() ? module()->Action(target) : nullptr)
                            Q_EMIT a->triggered(a->isChecked());
                    };
                } else {
                    operation = m_window.operation ? m_window.operation(c.name) : nullptr;
                    if (!operation)
                        kzFailUnknownTabMenuOperation(c.name);
                }
                kzConnectCommand(action, &QAction::triggered, this, std::move(operation));
            }
        }
    }
    void setCaptions(const MenuRow &menu, Tab type)
    {
        const bool reviewed = !menu.reviewField.isEmpty() && holds(menu, KzMenuState::Rows | KzMenuState::Reviewed);
        kzSetTabMenuCaptions(
            menu.commands, [this](const QString &name) { return Command(name); }, reviewed,
            m_window.captionKind ? m_window.captionKind(type) : QString());
    }

    Tabs &m_tabs;
    const QList<MenuRow> &m_rows;
    Window m_window;
    QList<QAction *> m_commands;
    QList<KzGridCommands *> m_gridCommands;
    QList<QMenu *> m_menus; // in the order of the rows
    QStringList m_rightErrors;
    int m_depth = 0;
};
