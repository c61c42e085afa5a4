#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QMenu;
class TKzGrid;

// The commands every grid menu ends with: print, export, the column chooser,
// expand and collapse, each acting on the grid the window names when the
// command runs. Print and export follow the system rights rcPrint and
// rcDataOut.
class KzGridCommands : public QObject
{
public:
    enum Command { Print, Export, Columns, Expand, Collapse };
    static constexpr int CommandCount = 5;
    // The action names, in the order of Command.
    using Names = std::array<QString, CommandCount>;

    // What each command does to its grid; the client services' dialogs by
    // default, a recorder in tests.
    struct Operations
    {
        std::function<void(TKzGrid *)> Print, Export, Columns, Expand, Collapse;
    };
    static Operations defaultOperations();
    static void setOperations(Operations operations);

    // The actions are the owner's children; `grid` answers the grid to act
    // on (null: the command does nothing).
    KzGridCommands(QObject *owner, const Names &names, std::function<TKzGrid *()> grid);

    QAction *action(Command command) const { return m_actions[command]; }
    QList<QAction *> actions() const { return {m_actions.begin(), m_actions.end()}; }

    // Captions from the UI texts: print and export under the window's own
    // keys, the other three under the shared ones.
    void setCaptions(const QString &printKey, const QString &exportKey);
    // Appends the five to a grid's menu as every menu shows them: print and
    // export, the column chooser, expand and collapse, a separator before
    // each group.
    void addTo(QMenu *menu) const;
    // Enables print and export by the rights `granted` answers for them.
    void applyRights(const std::function<bool(const QString &rightClass)> &granted);

private:
    void run(Command command);

    std::array<QAction *, CommandCount> m_actions{};
    std::function<TKzGrid *()> m_grid;
};

// Pops the menu up over the grid's rows on a right click, for as long as the
// menu lives. `beforePopup` (the items' state) runs first through the command
// catch point; when it fails its message shows and no menu does.
void kzAttachGridMenu(TKzGrid *grid, QMenu *menu, std::function<void()> beforePopup = {});

// The same for a menu the window makes after its grids: the menu is asked
// for at the click; the connection lasts as long as `context`.
void kzPopupMenuOnGrid(QObject *context, TKzGrid *grid, std::function<void()> prepare, std::function<QMenu *()> menu);
