#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/faces/IKzWorktableTarget.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzTabMenus.h"
#include "client/pipeline/QuoteManagerDM.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;

// The quotation window (command 51): a filter bar (party kind, period,
// dates, keyword), the quotations with the lines of the current one below,
// and the menu from which quotations are made, renewed, edited, deleted,
// reviewed and turned into orders, contracts and expenses. The operations
// run in the quotation data module.
class TQuoteManagerForm : public TMDIForm, public IQuoteManagerWindow, public IKzWorktableTarget
{
    Q_OBJECT
public:
    explicit TQuoteManagerForm(QWidget *AOwner = nullptr);
    ~TQuoteManagerForm() override;

    TQuoteManagerDMForm *DM() const { return FDM; }

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void RefreshData() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // ---- IQuoteManagerWindow
    KzQuoteFilter QuoteFilter() const override;
    int CurrentQuoteEditType() const override { return FCurrentQuoteEditType; }

    // ---- entry points of other modules
    // The worktable: customer quotations of today (or, with IsReview, the
    // unreviewed ones of every date), only the user's own unless IsSystem.
    void GetWorktableData(bool IsSystem, bool IsReview) override;
    // The quotations of a kind (0 customer, 1 supplier, 2 channel) whose
    // texts hold str, over every date.
    void Search(int AType, const QString &str);
    // The quotations of that number, of whichever kind.
    void ShowQuoteBySerialNO(const QString &SerialNO);
    // The open window of the registered data module, null when none is open.
    static TQuoteManagerForm *openWindow();

    // ---- the filter bar
    void KzButton1Click();
    void KzComboBox3PropertiesEditValueChanged();

    // ---- the quotation menu (each time it opens) and its commands
    void dxBarPopupMenu1Popup();
    void KzGrid1DblClick();
    void MenuNewQuoteClick();
    void MenuReNewQuoteClick();
    void MenuEditQuoteClick();
    void MenuDeleteQuoteClick();
    void MenuReViewClick();
    void MenuUnReViewClick();
    void MenuConvertSaleClick();
    void MenuConvertContractClick();
    void ViewCustomerClick();
    void MenuAddExpenseClick();
    void MenuViewExpenseClick();

    // A command of either menu by its component name.
    QAction *Command(const QString &name) const;

    // The menus as data.
    static const QList<KzTabMenuCommand> &quoteMenuCommands();
    static const QList<KzTabMenuCommand> &lineMenuCommands();

    // The filter bar, left to right.
    TKzComboBox *KzComboBox1 = nullptr; // party kind
    TKzComboBox *KzComboBox3 = nullptr; // period
    TKzDateEdit *KzDateEdit1 = nullptr;
    TKzDateEdit *KzDateEdit2 = nullptr;
    TKzEdit *ed_Search = nullptr;
    TKzButton *KzButton1 = nullptr;
    QPointer<TKzGrid> KzGrid1; // the quotations
    QPointer<TKzGrid> KzGrid2; // the current quotation's lines
    QMenu *dxBarPopupMenu1 = nullptr;
    QMenu *dxBarPopupMenu2 = nullptr;

private:
    // The party column names the kind the list holds.
    void captionPartyColumn();
    QHBoxLayout *buildFilterBar();
    void buildGrids();
    void buildMenus();
    bool hasQuotes() const;
    bool rightHeld(const KzRightNeed &need) const;
    void setEnabled(const char *command, bool enabled);

    QPointer<TQuoteManagerDMForm> FDM;
    int FCurrentQuoteEditType = qetCustomer;
    KzGridCommands *m_mainGridCommands = nullptr;
    KzGridCommands *m_detailGridCommands = nullptr;
    KzModuleCommands m_commands;
    QList<QLabel *> m_labels;
};
