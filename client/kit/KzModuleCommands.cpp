/*
 * Keeps a module's commands in one list with unique names and sees that each gets something to
 * run. Rows that cannot be connected at creation wait in one of two lists: for join() by name, or
 * for forwardTo() with the data module's commands. requireOperations() belongs after both, since
 * it fails on whatever is still open. Wiring faults are thrown as std::logic_error carrying the
 * command's name.
 */
#include "client/kit/KzModuleCommands.h"

#include <QAction>
#include <QPointer>
#include <QStringList>

#include <stdexcept>

#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"

QAction *KzModuleCommands::add(QObject *owner, const char *category, const char *name, const char *captionKey)
{
    const QString commandName = QString::fromLatin1(name);
    // Checked before the action is made, so a duplicate leaves no stray child on the owner.
    if (find(commandName))
        throw std::logic_error("command " + commandName.toStdString() + " is listed twice");
    auto *action = new QAction(owner);
    action->setObjectName(commandName);
    action->setProperty("category", QString::fromLatin1(category ? category : ""));
    if (captionKey)
        action->setProperty("captionKey", QString::fromLatin1(captionKey));
    m_actions << action;
    return action;
}

QMetaObject::Connection KzModuleCommands::connect(QAction *action, const QObject *context,
                                                  std::function<void()> operation)
{
    return kzConnectCommand(action, &QAction::triggered, context, std::move(operation));
}

QAction *KzModuleCommands::find(const QString &name) const
{
    for (QAction *action : m_actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// Accepts only commands created without an operation; one that already runs something is refused
// like an unknown name. An earlier connection is not cut here but ends with its own context.
void KzModuleCommands::join(const QString &name, const QObject *context, std::function<void()> operation)
{
    QAction *action = find(name);
    if (!action || !m_waiting.contains(action))
        throw std::logic_error("command " + name.toStdString() + " has no row waiting for an operation");
    // A part may join again (a new window over the same module): the old
    // window's connection went with it.
    connect(action, context, std::move(operation));
    // Listed once however often it is joined; requireOperations() only asks whether it is present.
    if (!m_joined.contains(action))
        m_joined << action;
}

QAction *KzModuleCommands::make(QObject *owner, const QString &name, std::function<void()> run,
                                const QString &captionKey)
{
    QAction *action = add(owner, "", name.toLatin1().constData(), nullptr);
    if (!captionKey.isEmpty())
        action->setProperty("captionKey", captionKey);
    connect(action, owner, std::move(run));
    return action;
}

// Adopted actions keep their owner and connections and are only listed here. Each is checked
// against those added before it, so a name repeated within `actions` fails as well.
void KzModuleCommands::adopt(const QList<QAction *> &actions)
{
    for (QAction *action : actions) {
        if (find(action->objectName()))
            throw std::logic_error("command " + action->objectName().toStdString() + " is listed twice");
        m_actions << action;
    }
}

void KzModuleCommands::forwardTo(const QObject *context, const std::function<QAction *(const QString &)> &lookup)
{
    // All targets are resolved before any connection changes, so an unknown name throws with the
    // earlier wiring intact.
    QList<QPointer<QAction>> targets;
    for (const Forward &row : m_forwards) {
        QAction *target = lookup ? lookup(row.name) : nullptr;
        if (!target)
            throw std::logic_error("command " + row.action->objectName().toStdString()
                                   + " forwards to an unknown operation " + row.name.toStdString());
        targets << target;
    }
    for (qsizetype i = 0; i < m_forwards.size(); ++i) {
        Forward &row = m_forwards[i];
        QObject::disconnect(row.connection);
        // Without this, a second call would leave the old target connected and one click would run
        // both. On the first call the connection is empty and this does nothing.
        row.connection = connect(row.action, context, [target = targets[i]] {
            // The guarded pointer turns null when the data module's action is deleted, and the
            // command then does nothing.
            if (target)
                target->trigger();
        });
    }
    m_forwarded = true;
}

void KzModuleCommands::forwardTo(const QObject *context, const KzModuleCommands &dataModule)
{
    // Capturing by reference is enough, as the lookup is used only during this call and is not
    // stored.
    forwardTo(context, [&dataModule](const QString &name) { return dataModule.find(name); });
}

void KzModuleCommands::setCaptions() const
{
    for (QAction *action : m_actions) {
        const QString key = action->property("captionKey").toString();
        if (!key.isEmpty())
            action->setText(kzUiText(key));
    }
}

// Collects every open name before failing, so one start reports them all: joinable rows first,
// then the forwarding rows if forwardTo() has not completed.
void KzModuleCommands::requireOperations() const
{
    QStringList missing;
    for (QAction *action : m_waiting)
        if (!m_joined.contains(action))
            missing << action->objectName();
    if (!m_forwarded)
        for (const Forward &row : m_forwards)
            missing << row.action->objectName();
    if (!missing.isEmpty())
        throw std::logic_error("commands without an operation: " + missing.join(QStringLiteral(", ")).toStdString());
}
