#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QObject;

// One command of a module: the category its menus group it under, its name
// (the action's object name, by which menus, rights and scripts find it) and
// the operation of the module it runs. A row without an operation leaves it
// to another part of the module (the window), which joins it by name.
template <typename Owner>
struct KzCommandRow
{
    const char *category;
    const char *name;
    void (Owner::*operation)() = nullptr;
};

// The actions of a module made from its one table of commands. Each row
// becomes an action of the owner, connected through kzConnectCommand, so a
// failing operation shows its message and the window stays usable.
class KzModuleCommands
{
public:
    template <typename Owner>
    void create(Owner *owner, std::initializer_list<KzCommandRow<Owner>> rows)
    {
        for (const KzCommandRow<Owner> &row : rows) {
            QAction *action = add(owner, row.category, row.name);
            if (row.operation)
                connect(action, owner, [owner, operation = row.operation] { (owner->*operation)(); });
            else
                m_waiting << action;
        }
    }

    // The command of the name; null for an unknown name.
    QAction *find(const QString &name) const;
    const QList<QAction *> &actions() const { return m_actions; }

    // Gives a row left without an operation the one of another part, for as
    // long as `context` lives. A name without such a row fails with the name:
    // the part and the table disagree, which must show at start.
    void join(const QString &name, const QObject *context, std::function<void()> operation);
    // Fails naming the rows no part has joined yet.
    void requireOperations() const;

private:
    QAction *add(QObject *owner, const char *category, const char *name);
    static void connect(QAction *action, const QObject *context, std::function<void()> operation);

    QList<QAction *> m_actions;
    QList<QAction *> m_waiting; // rows without an operation of their own
    QList<QAction *> m_joined;  // ... that a part has joined
};
