#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "client/kit/KzDocumentListWindow.h"
#include "client/pipeline/QuoteManagerDM.h"

// The quotation window (command 51): a filter bar (party kind, period,
// dates, keyword), the quotations with the lines of the current one below,
// and the menu from which quotations are made, renewed, edited, deleted,
// reviewed one at a time and turned into orders, contracts and expenses. The
// operations run in the quotation data module; the list window's base keeps
// the bar, the grids, the menus, the search by party kind, the review and
// the worktable's entry point.
class TQuoteManagerForm : public KzDocumentListWindow<TQuoteManagerForm, TQuoteManagerDMForm>,
                          public IQuoteManagerWindow
{
    Q_OBJECT
public:
    explicit TQuoteManagerForm(QWidget *AOwner = nullptr);
    ~TQuoteManagerForm() override;

    void InitUI() override;
    void ApplyRight() override;
    void RestoreUI() override;

    // ---- IQuoteManagerWindow
    KzQuoteFilter QuoteFilter() const override;
    int CurrentQuoteEditType() const override { return FCurrentQuoteEditType; }

    // ---- entry points of other modules (the worktable's GetWorktableData
    // is the list window's: customer quotations of today, or with IsReview
    // the unreviewed ones of every date, only the user's own unless IsSystem)
    // The quotations of a kind (0 customer, 1 supplier, 2 channel) whose
    // texts hold str, over every date.
    void Search(int AType, const QString &str);
    // The quotations of that number, of whichever kind.
    void ShowQuoteBySerialNO(const QString &SerialNO);

    // ---- the quotation menu (each time it opens) and its command of its
    // own (the others are the data module's)
    void dxBarPopupMenu1Popup() override;
    void KzGrid1DblClick() { cxGridDBTableView7DblClick(); }
    void ViewCustomerClick();

    // The window's shape: its texts, columns and menus as data.
    static const KzDocumentListShape &shape();

    // The window's parts under the names its tests and scripts know.
    TKzComboBox *&KzComboBox1 = KzComboBox2; // party kind
    TKzEdit *&ed_Search = KzEdit1;
    QPointer<TKzGrid> &KzGrid1 = KzGrid12;                    // the quotations
    QPointer<TKzGrid> &KzGrid2 = KzDocumentListForm::KzGrid1; // the current quotation's lines

protected:
    // The base's search by the party kind, then the party column's caption.
    void runSearch(const KzDocumentFilter &filter) override;

private:
    // The menus and columns as data.
    static const QList<KzTabMenuCommand> &quoteMenuCommands();
    static const QList<KzTabMenuCommand> &lineMenuCommands();
    static const QList<KzColumnRow> &quoteColumns();
    static const QList<KzColumnRow> &lineColumns();
    // The party column names the kind the list holds.
    void captionPartyColumn();
    void setEnabled(const char *command, bool enabled);

    int FCurrentQuoteEditType = qetCustomer;
};
