#pragma once

#include <QList>
#include <QString>

#include "client/faces/KzSalesServices.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"
#include "common/dataset/KzDataSet.h"

// The dialog in which the expense window and the customer, supplier, project
// and quotation modules edit one expense, over the caller's expense list
// positioned on the row (appended, or put into edit). The party box takes
// the party of the kind the caller names; OK finds the typed party among
// those the user may see, saves the expense and mirrors it into the other
// open expense lists. Every way out undoes what is still unsaved in the
// list, an appended row included. A reviewed expense is shown read-only.
class TExpenseEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TExpenseEditForm(QWidget *AOwner = nullptr);
    ~TExpenseEditForm() override;

    // Set by the caller before showing.
    TExpenseType ExpenseType = etNull;
    QString Logname;

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    // Finds the party, checks the amount, saves and mirrors.
    void DoAction() override;
    // Undoes the list's unsaved changes.
    void CancelAction() override;

    // ---- commands
    void PartyButtonClick();
    void PartyTextEdited();
    void UserNameChanged();
    // The lookup list named after the field (the type and select boxes).
    void LookupButtonClick(const QString &FieldName);

    // ---- controls
    TKzDBButtonEdit *Edit_Cust = nullptr;
    TKzDBDateEdit *KzDBDateEdit1 = nullptr;
    QComboBox *cxDBComboBox1 = nullptr; // salesperson
    TKzDBCurrencyEdit *KzDBCurrencyEdit1 = nullptr;
    TKzDBButtonEdit *KzDBButtonEdit2 = nullptr; // type
    QComboBox *cxDBComboBox2 = nullptr;         // currency
    TKzDBEdit *KzDBEdit1 = nullptr;             // order number
    TKzDBMemo *KzDBMemo2 = nullptr;             // the reviewer's opinion
    TKzDBEdit *Edit_EstimateUser = nullptr;     // its author
    TKzDBMemo *KzDBMemo1 = nullptr;             // memo
    QList<TKzDBEdit *> Edit_Custom;             // 1 to 6
    QList<TKzDBButtonEdit *> Edit_Select;       // 1 to 4
    QList<TKzDBEdit *> Edit_Number;             // 1 to 4

    bool Inited = false;
    // The list was inserting (true) or editing when the dialog showed.
    bool Inserting = false;
    KzDataSet TempDataSet;

private:
    void layOutBaseTab(QWidget *tab);
    void layOutCustomTab(QWidget *tab);
    // The party of the typed name: its id, or empty for an expense without a
    // party left without a name. Refuses a name no visible party of the kind has.
    QString resolveParty();
    bool reviewed() const;

    QLabel *m_partyLabel = nullptr;
    QLabel *m_currencyLabel = nullptr;
    bool m_pickerOpen = false;
};

// Shows the dialog modally on the current row of DataSet (the face's
// ShowExpenseEditor).
void kzShowExpenseEditor(KzDataSet &DataSet, TExpenseType ExpenseType, const QString &Logname);
