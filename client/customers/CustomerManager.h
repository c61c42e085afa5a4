#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "client/customers/CustomerDetailTabs.h"
#include "client/faces/IKzWorktableTarget.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class TCustomerManagerDMForm;
class TCustomerTabMenus;
class TCustomerTree;
class TCustomerTreeNode;
class TKzGrid;
class TKzTreeView;
struct KzGridColumn;

// The customer module's list window, the first module window of the client:
// on the left the customer tree under a keyword box, on the right the list
// of customers over the details of the current one. The data lives in the
// customer data module; the window owns the controls, the list's menu, the
// rights applied to them and the entry points other modules show customers
// through. Closing it minimises it; it goes with the program.
class TCustomerManagerForm : public TMDIForm, public IKzWorktableTarget
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Customer";
    static constexpr int LeftPaneWidth = 187;
    static constexpr int KeywordStripHeight = 28;
    static constexpr int KeywordEditWidth = 105;
    static constexpr int LeftSplitterWidth = 3;
    static constexpr int BottomPaneHeight = 230;
    static constexpr int BottomSplitterWidth = 8;

    explicit TCustomerManagerForm(QWidget *AOwner = nullptr);
    ~TCustomerManagerForm() override;

    // ---- hooks of the window base
    void InitUI() override;
    void ApplyRight() override;
    void RestoreUI() override;
    void FindData() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormActivate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void FormDestroy(QObject *Sender) override;

    // ---- what other modules call
    // Cust_ID: quoted IDs separated by commas ('id1','id2'); exactly those
    // customers (of the visible ones) are listed.
    void ShowCustomerByCust_ID(const QString &Cust_ID);
    void ShowCustomerByCustName(const QString &CustName);
    // The keyword list with the value as keyword; the field name travels as
    // a where-parameter that list does not use.
    void ShowCustomerByFieldName(const QString &FieldName, const QString &Value);
    // The worktable: today's customers by the date column, own or visible.
    void GetWorktableCustomers(const QString &DateField, bool IsSystem) override;
    void GetNewCustomer_My();
    void GetNewCustomer_System();
    void GetContactCustomer_My();
    void GetContactCustomer_System();
    void GetContactedCustomer_My();
    void GetContactedCustomer_System();
    // Stores the layouts of the list and of the detail tabs' grids.
    void SaveGridUI();
    TCustomerTabSheetType GetTabSheetType() const;

    // ---- the list's commands
    // The search button (and Enter released in the keyword box).
    void SearchButtonClick();
    void BatchEdit();
    void AddSchedulerEvent();
    // Opens the list's menu at a point of the list (after refreshing the
    // command states as the menu does).
    void PopupCustomerMenu(const QPoint &globalPos);
    // What opening the list's menu runs before it shows.
    void PrepareCustomerMenu();
    // The window's own command of the name (BatchEdit, CustomerExport,
    // CustomerPrint, AddSchedulerEvent, SetGridCustomer, FullExpandCustomer,
    // FullCollapseCustomer), else the data module's ("NewCustomer"...).
    QAction *Command(const QString &name) const;

    TCustomerManagerDMForm *DM() const;
    TCustomerTree *Tree() const { return m_tree; }
    TCustomerTreeNode *FNode() const;

    // The class texts of Cust_Class ("0" or empty: a customer).
    QString Cust_ClassCustomer;
    QString Cust_ClassChannel;
    QString Cust_ClassText(const QVariant &value) const;

    // ---- controls
    QSplitter *MainSplitter = nullptr; // left pane | right side
    QWidget *LeftPanel = nullptr;
    QLineEdit *KeywordEdit = nullptr;
    QPushButton *SearchButton = nullptr;
    TKzTreeView *CustomerTreeView = nullptr;
    QSplitter *RightSplitter = nullptr; // list over the bottom pane
    TKzGrid *CustomerGrid = nullptr;
    QWidget *BottomPanel = nullptr;
    TCustomerDetailTabs *DetailTabs = nullptr;
    QMenu *CustomerPopupMenu = nullptr;
    // ---- tab menus: the popup menus of the detail tabs and their commands
    TCustomerTabMenus *TabMenus = nullptr;

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildCustomerGrid();
    void buildCommands();
    void buildCustomerMenu();
    // The grids whose layouts the window keeps: the list, then the tabs'
    // built so far (a tab's grid built later gets its layout then).
    QList<TKzGrid *> gridViews() const;
    static void dropMoneyTypeColumns(TKzGrid *grid);
    // A tab grid built after the window showed: its stored layout, the
    // money-type columns and the rights, as the others got them.
    void prepareLateDetailGrid(TKzGrid *grid);
    void applyRightsPass();
    // The logged-in group's right; a class the group lacks counts as not
    // granted and its message is shown once per rights pass.
    bool right(const QString &name, int type, int oper);
    bool currentCustomerIsOwn() const;
    bool customerListHasRows() const;
    void onNewItemRowFocused(bool onNewItemRow);
    void onListDoubleClicked();
    void postPendingEdits();
    void bringToTop();
    void applyListRights();

    QPointer<TCustomerManagerDMForm> m_dm;
    TCustomerTree *m_tree = nullptr;
    KzModuleCommands m_commands;
    KzGridCommands *m_gridCommands = nullptr;
    QStringList m_rightErrors;
    bool m_layoutsRestored = false;
    bool m_uiInitialised = false;
    bool m_rightsApplied = false;
    bool m_applyingRights = false;
    bool m_rightsAgain = false;
};
