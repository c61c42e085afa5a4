#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/core/KzRights.h"
#include "client/customers/CustomerTabSheetType.h"

class KzDataSet;
class QAction;
class QMenu;
class QPoint;
class TCustomerManagerDMForm;
class TCustomerManagerForm;
class TKzGrid;

// What a command of a tab menu runs.
enum class KzTabCommandRun {
    DataModule, // the data module's action of the same name
    Twin,       // the data module's action named by `target`
    Window,     // an operation of the menus themselves (calendar, chats, project window)
    Print,      // the grid commands, on the grid of the menu's active tab
    Export,
    Columns,
    Expand,
    Collapse,
};

// One command of a tab menu.
struct KzTabMenuCommand
{
    QString name;
    QString captionKey;
    KzTabCommandRun run = KzTabCommandRun::DataModule;
    QString target;         // the data module's action a twin runs
    QString viewCaptionKey; // the caption while the current row is reviewed
    bool separatorBefore = false;
};

// What a state rule asks of the menu's dataset and the customer list.
namespace KzMenuState {
enum : unsigned {
    Open = 0x01,         // the menu's dataset is open
    Rows = 0x02,         // ... and holds a row
    CustomerRows = 0x04, // the customer list holds a row
    NotReviewed = 0x08,  // the current row is not reviewed
    Reviewed = 0x10,     // the current row is reviewed
    NotInserting = 0x20, // the dataset is not inserting a row
    RecordedCall = 0x40, // the current activity has a recorded call
};
} // namespace KzMenuState

// A right a rule asks for.
struct KzRightNeed
{
    QString rightClass;
    TRightSetType kind = rtEdit;
    TUserRightOper oper = roReadOnly;
};

// Commands that a state rule enables exactly when every condition and every
// right holds (or, in a narrowing rule, leaves enabled only then).
struct KzMenuStateEntry
{
    QStringList commands;
    unsigned conditions = 0;
    QList<KzRightNeed> rights;
};

// One popup menu of the detail tabs.
struct KzTabMenuSpec
{
    QString name; // object name of the QMenu
    QList<TCustomerTabSheetType> tabs;
    KzDataSet TCustomerManagerDMForm::*dataSet = nullptr;
    QString reviewField; // empty: its rows are never reviewed
    QList<KzTabMenuCommand> commands;
    // The state rule: first `setRules`, then the window's rights when
    // `applyRight`, then `narrowRules`.
    QList<KzMenuStateEntry> setRules;
    bool applyRight = false;
    QList<KzMenuStateEntry> narrowRules;
    // What a double click on the tab's grid runs when it is enabled (empty:
    // nothing), and whether the state rule runs first.
    QString doubleClick;
    bool doubleClickRunsStateRule = true;
};

// The eleven menus, the activity and history tabs sharing one and the three
// project tabs another.
const QList<KzTabMenuSpec> &kzCustomerTabMenuSpecs();
// The menu of a tab; null for the sharing and owner-change tabs.
const KzTabMenuSpec *kzCustomerTabMenuSpec(TCustomerTabSheetType type);

// What the window's rights do to the commands of its active tab: `sets` sets
// the command to the right; otherwise the command goes disabled without it.
struct KzTabRightLimit
{
    QString command;
    KzRightNeed right;
    bool sets = false;
};
QList<KzTabRightLimit> kzCustomerTabRightLimits(TCustomerTabSheetType type);

// The caption key of a project command on a project tab (the opportunity
// captions on any other tab).
QString kzProjectCommandCaptionKey(const QString &command, TCustomerTabSheetType type);

// The menus of the customer window's detail tabs with the commands the
// window runs itself; the data module's commands are its actions, shared.
class TCustomerTabMenus : public QObject
{
    Q_OBJECT
public:
    // The client services' grid commands; tests replace them.
    struct GridCommands
    {
        std::function<void(TKzGrid *)> Print, Export, Columns, Expand, Collapse;
    };
    static void setGridCommands(GridCommands commands);
    static GridCommands defaultGridCommands();

    explicit TCustomerTabMenus(TCustomerManagerForm &window);
    ~TCustomerTabMenus() override;

    // Captions from the UI texts.
    void InitUI();
    // The tab commands' part of the window's rights: the contact commands,
    // the limits of the active tab's class, print and export.
    void ApplyRight();

    // The menu's own commands of the name, then the data module's.
    QAction *Command(const QString &name) const;
    QAction *OwnCommand(const QString &name) const;
    QMenu *Menu(TCustomerTabSheetType type) const;
    QList<QMenu *> Menus() const { return m_menus; }

    // The state rule of the tab's menu, with the captions it sets.
    void PrepareMenu(TCustomerTabSheetType type);
    void Popup(TCustomerTabSheetType type, const QPoint &globalPos);
    void DoubleClick(TCustomerTabSheetType type);

    // ---- the commands the menus run themselves
    void AddSchedulerEvent_1();
    void AddSchedulerEvent_2();
    void Contact_QQ();
    void Contact_MSN();
    void ChanceManager();

private:
    void buildCommands();
    void buildMenus();
    void runGridCommand(const KzTabMenuSpec &menu, KzTabCommandRun run);
    TKzGrid *activeGridOf(const KzTabMenuSpec &menu) const;
    bool holds(const KzTabMenuSpec &menu, unsigned conditions) const;
    bool right(const KzRightNeed &need);
    bool allRights(const QList<KzRightNeed> &needs);
    void setCaptions(const KzTabMenuSpec &menu, TCustomerTabSheetType type);
    void setEnabled(const QString &name, bool enabled);
    void showRightErrors();
    TCustomerManagerDMForm *dm() const;
    // The current contact's and customer's names (empty without rows).
    QString currentCustomerName() const;
    QString currentContactName() const;

    TCustomerManagerForm &m_window;
    QList<QAction *> m_commands;
    QList<QMenu *> m_menus; // in the order of the specs
    QStringList m_rightErrors;
    int m_depth = 0;
};
