#pragma once

#include <QList>
#include <QString>

#include <functional>

class KzGridCommands;
class QAction;
class QMenu;
class QWidget;

// A grid's menu in the service and work plan windows: the data module's
// commands by name in groups, a separator between groups, then the grid's
// own commands.
QMenu *kzOfficeGridMenu(QWidget *owner, const char *name, const QList<QList<const char *>> &groups,
                        const std::function<QAction *(const QString &)> &command, const KzGridCommands &grid);
