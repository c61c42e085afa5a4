#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

// The bars of a main window: the main menu and named tool bars, in the order
// they are added, and items (menu entries and tool-bar buttons) that carry a
// tag, so that one dispatch routine serves them all (itemClicked).
class KzBarManager : public QObject
{
    Q_OBJECT
public:
    explicit KzBarManager(QMainWindow *window);

    QMenuBar *mainMenu() const;
    // A tool bar of its own line; the caption is its title.
    QToolBar *addBar(const QString &name, const QString &caption);
    // A tool bar that holds one widget (the strip of open windows).
    QToolBar *addWidgetBar(const QString &name, const QString &caption, QWidget *widget);
    QToolBar *bar(const QString &name) const;
    QList<QToolBar *> bars() const { return m_order; }

    QMenu *addMenu(const QString &name, const QString &caption, QMenu *parentMenu = nullptr);
    QMenu *menu(const QString &name) const;
    // An item in a menu or on a tool bar (`container`).
    QAction *addItem(QWidget *container, const QString &name, const QString &caption, int tag,
                     const QIcon &icon = QIcon());
    QAction *item(const QString &name) const;
    static int tagOf(const QAction *action);

    // Shows a menu exactly when one of its items is visible.
    void updateMenuVisibility();
    void setBarsFont(const QFont &font);

Q_SIGNALS:
    void itemClicked(int tag);

private:
    QMainWindow *m_window;
    QList<QToolBar *> m_order;
    QHash<QString, QPointer<QToolBar>> m_bars;
    QHash<QString, QPointer<QMenu>> m_menus;
    QHash<QString, QPointer<QAction>> m_items;
};
