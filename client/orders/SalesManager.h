#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/faces/IKzWorktableTarget.h"
#include "client/kit/KzBatchReview.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzTabMenus.h"
#include "client/widgets/TMDIForm.h"

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class KzGridCommands;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;
class TSalesManagerDMForm;

// The sale-order window (command 36): a filter bar, the order list with the
// lines of the current order below, and the menu from which orders are made,
// copied, edited, deleted, reviewed in batches and unreviewed, and the
// related records reached.
class TSalesManagerForm : public TMDIForm, public IKzWorktableTarget
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Sales";

    explicit TSalesManagerForm(QWidget *AOwner = nullptr);

    TSalesManagerDMForm *DM() const;

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void RefreshData() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // ---- entry points of other modules
    // The worktable: customer orders of every state, today's (or, with
    // IsReview, every date's unreviewed ones), only the user's own unless
    // IsSystem.
    void GetWorktableData(bool IsSystem, bool IsReview) override;
    // The orders of a source (0 customers, 1 channels) matching a text over
    // every date and state.
    void Search(int AType, const QString &str);
    // Opens the window through the main window's command, when the user has
    // it, and searches the number; nothing otherwise.
    static void GetDataBySerialNO(int AType, const QString &SerialNO);
    // The open window of the registered data module, null when none is open.
    static TSalesManagerForm *openWindow();

    // ---- the filter bar
    void KzButton1Click();
    void KzComboBox3PropertiesEditValueChanged();

    // ---- the order menu (each time it opens) and its commands
    void dxBarPopupMenu1Popup();
    void cxGridDBTableView7DblClick();
    void MenuNewSaleClick();
    void MenuReNewSaleClick();
    void MenuEditSaleClick();
    void MenuDeleteSaleClick();
    void MenuContractClick();
    void MenuConsignmentClick();
    void ViewCustomerClick();
    void ViewQuoteClick();
    void MenuReviewClick();
    void MenuUnReviewClick();
    void MenuAddExpenseClick();
    void MenuViewExpenseClick();
    void AddSchedulerEventClick();

    // A command of either menu by its component name.
    QAction *Command(const QString &name) const;
    // How the last batch review or unreview ended.
    const KzBatchReview::Result &LastBatch() const { return m_lastBatch; }

    // The menus as data: the commands of each, the state rule of the order
    // menu and which commands a right class shows.
    static const QList<KzTabMenuCommand> &orderMenuCommands();
    static const QList<KzTabMenuCommand> &lineMenuCommands();
    static const QList<KzMenuStateEntry> &orderMenuStateRules();
    struct RightShown
    {
        QStringList commands;
        KzRightNeed need;
    };
    static const QList<RightShown> &rightsShown();
    // A condition of the order menu's rules beyond KzMenuState's: the
    // current order was made from a quotation.
    static constexpr unsigned QuotedState = 0x1000;

    // The filter bar, left to right.
    TKzComboBox *KzComboBox2 = nullptr; // source: TSale_OrderType
    TKzComboBox *KzComboBox1 = nullptr; // state: all, unreviewed, reviewed
    TKzDateEdit *KzDateEdit1 = nullptr;
    TKzDateEdit *KzDateEdit2 = nullptr;
    TKzComboBox *KzComboBox3 = nullptr; // period
    TKzEdit *KzEdit1 = nullptr;         // keyword
    TKzButton *KzButton1 = nullptr;     // search
    QPointer<TKzGrid> KzGrid12;         // the orders
    QPointer<TKzGrid> KzGrid1;          // the current order's lines
    QMenu *dxBarPopupMenu1 = nullptr;   // of the orders
    QMenu *dxBarPopupMenu2 = nullptr;   // of the lines

private:
    QHBoxLayout *buildFilterBar();
    void buildGrids();
    void buildMenus();
    // The selected orders as the batch helper takes them (the focused one
    // when none is selected: the focused row counts as selected).
    QList<KzBatchReview::Document> selectedOrders() const;
    void runBatch(bool review);
    bool hasOrders() const;
    bool rightHeld(const KzRightNeed &need) const;
    // The current order's field as text.
    QString current(const char *field) const;

    QPointer<TSalesManagerDMForm> m_dm;
    KzGridCommands *m_mainGridCommands = nullptr;
    KzGridCommands *m_detailGridCommands = nullptr;
    KzModuleCommands m_commands;
    QList<QLabel *> m_labels;
    KzBatchReview::Result m_lastBatch;
};
