#include "client/kit/KzModuleCommands.h"

#include <QAction>
#include <QStringList>

#include <stdexcept>

#include "client/widgets/KzCommand.h"

QAction *KzModuleCommands::add(QObject *owner, const char *category, const char *name)
{
    const QString commandName = QString::fromLatin1(name);
    if (find(commandName))
        throw std::logic_error("command " + commandName.toStdString() + " is listed twice");
    auto *action = new QAction(owner);
    action->setObjectName(commandName);
    action->setProperty("category", QString::fromLatin1(category));
    m_actions << action;
    return action;
}

void KzModuleCommands::connect(QAction *action, const QObject *context, std::function<void()> operation)
{
    kzConnectCommand(action, &QAction::triggered, context, std::move(operation));
}

QAction *KzModuleCommands::find(const QString &name) const
{
    for (QAction *action : m_actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void KzModuleCommands::join(const QString &name, const QObject *context, std::function<void()> operation)
{
    QAction *action = find(name);
    if (!action || !m_waiting.contains(action))
        throw std::logic_error("command " + name.toStdString() + " has no row waiting for an operation");
    // A part may join again (a new window over the same module): the old
    // window's connection went with it.
    connect(action, context, std::move(operation));
    if (!m_joined.contains(action))
        m_joined << action;
}

void KzModuleCommands::requireOperations() const
{
    QStringList missing;
    for (QAction *action : m_waiting)
        if (!m_joined.contains(action))
            missing << action->objectName();
    if (!missing.isEmpty())
        throw std::logic_error("commands without an operation: " + missing.join(QStringLiteral(", ")).toStdString());
}
