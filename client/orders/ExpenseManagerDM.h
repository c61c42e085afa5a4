#pragma once

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/faces/ISyncActive.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzWindowLink.h"
#include "common/dataset/KzDataSet.h"

class QAction;
class KzDataSource;

// What the expense window's filter bar asks the list for.
struct KzExpenseFilter
{
    // 0 all, 1 reviewed, 2 unreviewed (the state box's items).
    int State = 0;
    // Both set: the expenses of those days; otherwise every date.
    QDate From;
    QDate To;
    QString Keyword;
};

// The expense window as its data module sees it.
class IExpenseManagerWindow
{
public:
    virtual ~IExpenseManagerWindow() = default;
    // The expenses of an order: its number as the keyword over all dates.
    virtual void ShowOrderExpenses(const QString &AOrderID) = 0;
};

// The expense dialog asked for (kzModuleDialogs().ask): the list on the row
// being inserted or edited, which the dialog leaves saved or cancelled.
struct KzExpenseEditing
{
    KzDataSet &list;
    TExpenseType kind;
    QString logname;
};

// The expense module's data module: the expense list of the window and the
// add, edit, delete and review commands on it, and the entries other modules
// use (an order's expenses, the worktable). Every expense the user may see is
// listed, of every kind of party; the dialog saves, the module deletes and
// reviews, and each change is mirrored into the other open expense lists.
class TExpenseManagerDMForm : public TDM_RootForm, public ISyncActive
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "ExpenseManagerDMForm";
    static constexpr const char *LogName = "InsertLog_Expense";

    explicit TExpenseManagerDMForm(QObject *owner = nullptr);
    ~TExpenseManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TExpenseManagerDMForm *instance() { return kzDataModule<TExpenseManagerDMForm>(); }

    KzDataSource *ExpenseDataSource = nullptr;
    KzDataSet ExpenseDataSet;
    // The window's first four menu items run these.
    QAction *Add = nullptr;
    QAction *Edit = nullptr;
    QAction *Delete = nullptr;
    QAction *Review = nullptr;
    // Its commands by name (the window's menu forwards to them).
    const KzModuleCommands &Commands() const { return m_commands; }

    // Gives the list its columns (an empty list of every kind).
    void InitData() override;
    // The list of every kind of party, by the filter.
    void Search(const KzExpenseFilter &filter);

    void AddExecute();
    void EditExecute();
    void DeleteExecute();
    void ReviewExecute();

    // A new expense of an order, opened in the dialog: the party is the
    // customer, else the channel, else the supplier.
    void AddExpenseByOrderID(const QString &AOrderID, const QString &Cust_ID, const QString &Cust_Name,
                             const QString &Provide_ID, const QString &Channel_ID);
    // The expenses whose searched texts hold the order's number, in the open
    // expense window (opened by its command when it is not).
    void ViewExpenseByOrderID(const QString &AOrderID);

    // The party kind of the current expense, from its stored ids.
    TExpenseType PartyKindOfCurrent();

    KzDataSet *FindDataSet(const QString &Name) override;
    void BeginSyncActive() override;
    void EndSyncActive() override;

    // The open window the list belongs to (set by the window).
    KzWindowLink<IExpenseManagerWindow> Window;

private:
    KzModuleCommands m_commands;
    void load(const KzExpenseFilter &filter, bool withKeyword);
    void appendRows(const KzDataPacket &packet, bool replace);
    void showEditor(TExpenseType kind);
    // The list's row of the expense as stored now (gone from the list when
    // it is gone or out of the user's sight).
    void refreshRow(const QString &Expense_ID);
};
