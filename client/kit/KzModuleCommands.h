#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QObject;

// One command of a module or of one of its windows: the category its menus
// group it under, its name (the action's object name, by which menus, rights
// and scripts find it) and what it runs, one of:
// - `operation`: a member of the owner;
// - `forward`: the data module's command of that name (a window's menu item
//   that runs what the data module does; resolved by forwardTo());
// - `run`: a plain callable (what the window does in a line or two).
// A row with none of these leaves the command to another part of the module
// (the window), which joins it by name. `captionKey`, when given, is the UI
// text setCaptions() shows on it.
// Rows are written with named fields past the first three:
//   {.category = "Item", .name = "Menu_Add", .forward = "Add"}
template <typename Owner>
struct KzCommandRow
{
    const char *category = "";
    const char *name = nullptr;
    void (Owner::*operation)() = nullptr;
    const char *captionKey = nullptr;
    const char *forward = nullptr;
    std::function<void()> run = {};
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
            QAction *action = add(owner, row.category, row.name, row.captionKey);
            if (row.operation)
                connect(action, owner, [owner, operation = row.operation] { (owner->*operation)(); });
            else if (row.run)
                connect(action, owner, row.run);
            else if (row.forward)
                m_forwards << Forward{action, QString::fromLatin1(row.forward), {}};
            else
                m_waiting << action;
        }
    }

    // One command of a table written elsewhere as rows of another kind (a
    // window's tab-menu rows): made and run as a row with `run` is, with its
    // caption key when given.
    QAction *make(QObject *owner, const QString &name, std::function<void()> run,
                  const QString &captionKey = QString());

    // Actions made elsewhere (a grid's print, export and column commands)
    // found by name together with the table's.
    void adopt(const QList<QAction *> &actions);

    // The command of the name; null for an unknown name.
    QAction *find(const QString &name) const;
    const QList<QAction *> &actions() const { return m_actions; }

    // Gives a row left without an operation the one of another part, for as
    // long as `context` lives. A name without such a row fails with the name:
    // the part and the table disagree, which must show at start.
    void join(const QString &name, const QObject *context, std::function<void()> operation);
    // Fails naming the rows no part has joined yet and the forwarding rows
    // not yet given their data module.
    void requireOperations() const;

    // Connects the forwarding rows to the data module's commands, for as long
    // as `context` lives, in place of an earlier call's (a window that takes
    // its data module again after a new login): `lookup` gives the data
    // module's command of a name.
    // A name the data module lacks fails with the row's and that name, so a
    // typo shows at start rather than as a menu item doing nothing.
    void forwardTo(const QObject *context, const std::function<QAction *(const QString &)> &lookup);
    void forwardTo(const QObject *context, const KzModuleCommands &dataModule);

    // Shows each row's caption key's UI text on its action (rows without a
    // key keep theirs).
    void setCaptions() const;

private:
    struct Forward
    {
        QAction *action;
        QString name;
        QMetaObject::Connection connection; // to the data module's command
    };
    QAction *add(QObject *owner, const char *category, const char *name, const char *captionKey);
    static QMetaObject::Connection connect(QAction *action, const QObject *context, std::function<void()> operation);

    QList<QAction *> m_actions;
    QList<Forward> m_forwards;
    bool m_forwarded = false;
    QList<QAction *> m_waiting; // rows without an operation of their own
    QList<QAction *> m_joined;  // ... that a part has joined
};
