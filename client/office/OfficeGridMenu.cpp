/*
 * Builds a popup menu by asking the caller's command function for the action behind each name,
 * then lets the grid's own commands append theirs; the owner widget, as parent, deletes the menu.
 */
#include "client/office/OfficeGridMenu.h"

#include <QMenu>
#include <QWidget>

#include "client/kit/KzGridCommands.h"

QMenu *kzOfficeGridMenu(QWidget *owner, const char *name, const QList<QList<const char *>> &groups,
                        const std::function<QAction *(const QString &)> &command, const KzGridCommands &grid)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QString::fromLatin1(name));
    for (const QList<const char *> &group : groups) {
        // The first group gets no separator: {A, B}, {C} gives A, B, separator, C.
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        for (const char *item : group)
            menu->addAction(command(QString::fromLatin1(item)));
    }
    grid.addTo(menu);
    return menu;
}
