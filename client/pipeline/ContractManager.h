#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/faces/IKzWorktableTarget.h"
#include "client/kit/KzBatchReview.h"
#include "client/kit/KzModuleCommands.h"
#include "client/pipeline/ContractManagerDM.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QAction;
class QMenu;
class QTabWidget;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;

// The contract list window (command 38): the filter bar, the contracts the
// user may see, and the five detail lists of the current contract on tabs.
// Every record operation runs an action of the contract data module; the
// window decides which are offered by rights and by the rows' state.
class TContractManagerForm : public TMDIForm, public IContractManagerWindow, public IKzWorktableTarget
{
    Q_OBJECT
public:
    explicit TContractManagerForm(QWidget *AOwner = nullptr);
    ~TContractManagerForm() override;

    TContractManagerDMForm *DM() const { return FDM; }

    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // ---- IContractManagerWindow
    KzContractFilter ContractFilter() const override;
    TCMTabType GetTabType() const override;
    void ContractTypeChanged(TContractType ContractType) override;
    bool SalesTabVisible() const override;
    // Every date and state, the text as keyword.
    void Search(const QString &Text) override;
    // Contracts signed today, or every unreviewed one (IsReview); only the
    // user's own unless IsSystem.
    void GetWorktableData(bool IsSystem, bool IsReview) override;

    // ---- commands
    void bn_SearchClick();
    void PeriodChange();
    void ContractPopup();
    void DetailPopup(TCMTabType type);
    void Menu_ReViewContractClick();
    void Menu_UnReViewContractClick();
    void ViewCustomerClick();
    void ContractDblClick();
    void DetailDblClick(TCMTabType type);

    // A menu command by its component name (null when there is none).
    QAction *Command(const QString &name) const;
    const KzBatchReview::Result &LastBatch() const { return m_lastBatch; }

    // ---- controls
    TKzComboBox *cb_Date = nullptr;
    TKzDateEdit *Date_From = nullptr;
    TKzDateEdit *Date_To = nullptr;
    TKzComboBox *cb_Period = nullptr;
    TKzComboBox *cb_State = nullptr;
    TKzEdit *ed_Search = nullptr;
    TKzButton *bn_Search = nullptr;
    QPointer<TKzGrid> KzGrid1; // the contracts
    QTabWidget *PageControl = nullptr;
    // The tab grids by page: signatories, activities, sales, documents, history.
    QList<TKzGrid *> TabGrids;
    QMenu *MenuContract = nullptr;
    QList<QMenu *> TabMenus; // by page

private:
    void buildFilterBar();
    void buildGrids();
    void buildMenus();
    QAction *addCommand(QMenu *menu, const QString &name, const QString &captionKey, std::function<void()> run);
    void addGridCommands(QMenu *menu, const QString &word, TKzGrid *grid);
    bool right(const char *rightClass, int type, int oper) const;
    void runBatch(bool review);
    KzDataSet *tabDataSet(TCMTabType type) const;

    QPointer<TContractManagerDMForm> FDM;
    KzFilterBar m_filter;
    KzModuleCommands m_commands;
    // Print, export, columns, expand and collapse of the contract grid, then
    // of each tab's grid in page order.
    QList<KzGridCommands *> m_gridCommands;
    KzBatchReview::Result m_lastBatch;
};
