/*
 * Builds the menus, tool bars and command items of a main window and finds them again by name.
 * Containers come from addBar or addMenu, items are then put into them with addItem, and
 * triggering such an item emits itemClicked with its integer tag. updateMenuVisibility works from
 * the items' visibility at the time of the call, so it must run again after items are shown or
 * hidden.
 */
#include "client/widgets/KzBarManager.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

KzBarManager::KzBarManager(QMainWindow *window) : QObject(window), m_window(window)
{
    window->menuBar()->setObjectName(QStringLiteral("MainMenu"));
}

QMenuBar *KzBarManager::mainMenu() const
{
    return m_window->menuBar();
}

QToolBar *KzBarManager::addBar(const QString &name, const QString &caption)
{
    // A break before every bar but the first puts each bar on a row of its own.
    if (!m_order.isEmpty())
        m_window->addToolBarBreak();
    auto *toolBar = new QToolBar(caption, m_window);
    toolBar->setObjectName(name);
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_window->addToolBar(Qt::TopToolBarArea, toolBar);
    m_order.append(toolBar);
    m_bars.insert(name, toolBar);
    return toolBar;
}

QToolBar *KzBarManager::addWidgetBar(const QString &name, const QString &caption, QWidget *widget)
{
    QToolBar *toolBar = addBar(name, caption);
    toolBar->addWidget(widget);
    return toolBar;
}

QToolBar *KzBarManager::bar(const QString &name) const
{
    return m_bars.value(name);
}

QMenu *KzBarManager::addMenu(const QString &name, const QString &caption, QMenu *parentMenu)
{
    QMenu *menu = parentMenu ? parentMenu->addMenu(caption) : mainMenu()->addMenu(caption);
    menu->setObjectName(name);
    m_menus.insert(name, menu);
    return menu;
}

QMenu *KzBarManager::menu(const QString &name) const
{
    return m_menus.value(name);
}

QAction *KzBarManager::addItem(QWidget *container, const QString &name, const QString &caption, int tag,
                               const QIcon &icon)
{
    auto *action = new QAction(icon, caption, container);
    action->setObjectName(name);
    // Stored as an int, which tagOf reads back; text data would make namesARecord in
    // KzAccelerators.cpp deny the item a key letter.
    action->setData(tag);
    container->addAction(action);
    // The tag is captured by value, so changing the action's data later does not change what is
    // emitted.
    connect(action, &QAction::triggered, this, [this, tag] { Q_EMIT itemClicked(tag); });
    m_items.insert(name, action);
    return action;
}

QAction *KzBarManager::item(const QString &name) const
{
    return m_items.value(name);
}

int KzBarManager::tagOf(const QAction *action)
{
    // A null action gives -1, but an action without data gives 0.
    return action ? action->data().toInt() : -1;
}

void KzBarManager::updateMenuVisibility()
{
    // Sub-menus count as items of their menu: repeat until nothing changes.
    for (bool changed = true; changed;) {
        // If A holds just B, and B's items are all hidden, a pass visiting A first still sees B
        // and hides B alone; the second pass hides A, and the third changes nothing and ends the
        // loop.
        changed = false;
        for (const QPointer<QMenu> &menu : m_menus) {
            if (!menu)
                continue;
            bool any = false;
            for (QAction *a : menu->actions())
                any = any || (a->isVisible() && !a->isSeparator());
            if (menu->menuAction()->isVisible() != any) {
                menu->menuAction()->setVisible(any);
                changed = true;
            }
        }
    }
}

void KzBarManager::setBarsFont(const QFont &font)
{
    mainMenu()->setFont(font);
    for (QToolBar *toolBar : m_order)
        toolBar->setFont(font);
    // Menus are windows of their own and do not inherit the menu bar's font, so each is set
    // directly.
    for (const QPointer<QMenu> &menu : m_menus) {
        if (menu)
            menu->setFont(font);
    }
}
