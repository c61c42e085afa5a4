#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/faces/IKzWorktableTarget.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzModuleCommands.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class QAction;
class QMenu;
class KzGridCommands;
class TExpenseManagerDMForm;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;

// The expense window: the expenses the user may see, of every kind of party,
// filtered by review state, dates and a keyword, with the add, edit, delete
// and review commands of its data module on the list's menu.
class TExpenseManagerForm : public TMDIForm, public IKzWorktableTarget, public IExpenseManagerWindow
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Expense";

    explicit TExpenseManagerForm(QWidget *AOwner = nullptr);

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The list by the filter bar (the search button).
    void bn_SearchClick();
    // The period box: its dates into the date boxes.
    void KzComboBox3Change();
    // Sets the menu's items by the user's right and the current expense.
    void dxBarPopupMenu1Popup();
    // The menu's handler, then Edit when it is offered.
    void KzGrid1DblClick();
    // The current expense's party in its own window.
    void ViewCustomerClick();
    // The worktable's entry: today's expenses, or every unreviewed one; all
    // users' for the system group, else only the user's own.
    void GetWorktableData(bool IsSystem, bool IsReview) override;
    // The expenses of an order: its number as the keyword over all dates.
    void ShowOrderExpenses(const QString &AOrderID) override;

    TExpenseManagerDMForm *DM() const;
    // The menu's command of that name.
    QAction *Command(const QString &name) const;

    // The list's columns.
    static const QList<KzColumnRow> &columnRows();

    TKzComboBox *ed_State = nullptr;
    TKzDateEdit *ed_From = nullptr;
    TKzDateEdit *ed_To = nullptr;
    TKzComboBox *KzComboBox3 = nullptr;
    TKzEdit *ed_Search = nullptr;
    TKzButton *bn_Search = nullptr;
    QPointer<TKzGrid> KzGrid1;
    QMenu *dxBarPopupMenu1 = nullptr;

private:
    void buildCommands();

    QPointer<TExpenseManagerDMForm> m_dm;
    KzGridCommands *m_gridCommands = nullptr;
    KzModuleCommands m_commands;
    KzFilterBar m_filter;
};
