#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class QAction;
class QLabel;
class QMenu;
class KzDataSource;
class KzGridCommands;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;
class TKzPageControl;
class TPriorGatheringManagerDMForm;

// The payment window: money received from and paid to customers, channels
// and suppliers, by order (the reviewed orders of one kind with what was
// received or paid against each, and those lines) and by account (the
// accounts of one kind of company with their receipt and payment lines).
// Its menus run the account and line actions of the payment data module,
// which check the user's rights and post under the account lock.
class TPriorGatheringManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Stock_Prior_Payment";

    explicit TPriorGatheringManagerForm(QWidget *AOwner = nullptr);

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The account search by kind, department, owner and name.
    void bn_SearchClick();
    // The order search by kind, dates and state.
    void bn_Search1Click();
    void ed_DepartmentPropertiesEditValueChanged();
    void KzComboBox3PropertiesEditValueChanged();
    void KzPageControl1Change();
    // Hides the short message without its right.
    void dxBarPopupMenu5Popup();

    // ---- the window's own actions
    void ViewOrderExecute();
    void ViewCustomerExecute();
    void ViewCustomer1Execute();
    void AddSchedulerEventExecute();
    void AddSchedulerEvent_1Execute();
    void SendNoteExecute();

    TPriorGatheringManagerDMForm *DM() const;
    // The command of that name (menu items and grid commands).
    QAction *Command(const QString &name) const;

    static const QList<KzColumnRow> &orderColumnRows();
    static const QList<KzColumnRow> &accountColumnRows();
    // The line columns of receipts ("In") or payments ("Out").
    static QList<KzColumnRow> lineColumnRows(const QString &side);

    TKzPageControl *cxPageControl1 = nullptr;
    QWidget *tab_order = nullptr;
    QWidget *tab_customer = nullptr;
    // Order tab
    TKzComboBox *ed_OrderType = nullptr;
    TKzComboBox *ed_StateType = nullptr;
    TKzDateEdit *ed_DateFrom = nullptr;
    TKzDateEdit *ed_DateTo = nullptr;
    TKzComboBox *KzComboBox3 = nullptr;
    TKzButton *bn_Search1 = nullptr;
    QPointer<TKzGrid> cxGrid1;
    QLabel *Label1 = nullptr;
    QPointer<TKzGrid> KzGrid4;
    // Account tab
    TKzComboBox *ed_Type = nullptr;
    TKzComboBox *ed_Department = nullptr;
    TKzComboBox *ed_User = nullptr;
    TKzEdit *ed_CompanyName = nullptr;
    TKzButton *bn_Search = nullptr;
    QPointer<TKzGrid> KzGrid1;
    TKzPageControl *KzPageControl1 = nullptr;
    QWidget *Tab_In = nullptr;
    QWidget *Tab_Out = nullptr;
    QPointer<TKzGrid> KzGrid2; // receipts
    QPointer<TKzGrid> KzGrid3; // payments
    // Menus: accounts, receipts, payments, the order's lines, orders.
    QMenu *dxBarPopupMenu1 = nullptr;
    QMenu *dxBarPopupMenu2 = nullptr;
    QMenu *dxBarPopupMenu3 = nullptr;
    QMenu *dxBarPopupMenu4 = nullptr;
    QMenu *dxBarPopupMenu5 = nullptr;

private:
    QWidget *buildOrderTab();
    QWidget *buildAccountTab();
    // The window's commands from its two tables, the grids' menus over them,
    // and the filter bars' and boxes' handlers.
    void makeCommands();
    void makeMenus();
    void connectFilters();
    TKzGrid *grid(const char *name, const QList<KzColumnRow> &rows);
    // A grid's menu: the groups of items, then its grid commands.
    QMenu *menuOf(TKzGrid *grid, const char *name, const QList<QList<QAction *>> &groups, const char *prefix,
                  const std::function<void()> &beforePopup = {});
    void bindPayColumns(int orderKind);
    void tellModule();
    void showCompany(const QString &id, const QString &name);

    QPointer<TPriorGatheringManagerDMForm> m_dm;
    QList<KzGridCommands *> m_gridCommands;
    KzModuleCommands m_commands;
    KzFilterBar m_orderFilter;
    KzFilterBar m_accountFilter;
    KzDataSource *m_orders = nullptr;
    KzDataSource *m_pays = nullptr;
    KzDataSource *m_accounts = nullptr;
    KzDataSource *m_in = nullptr;
    KzDataSource *m_out = nullptr;
    int m_payKind = -1;
};
