#pragma once

#include <QList>

#include "client/pipeline/ProjectDialog.h"
#include "client/widgets/KzControls.h"

class TKzDropDownComboBox;

// The dialog in which an opportunity, a project or an after-sale case is
// created, edited or confirmed during a conversion, over the current row of
// the caller's project list. It neither fetches nor saves: OK runs the
// customer module's project checks and posts the row, so that the caller's
// events check it again and save it; every way out discards the list's
// unsaved changes (a conversion's pending kind included). Its texts follow
// the kind it is given, not the row's.
class TProjectEditForm : public KzProjectDialog
{
    Q_OBJECT
public:
    explicit TProjectEditForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    // A new row takes the first money type; the subject has the focus.
    void FormShow(QObject *Sender) override;
    // The customer module's CheckProject, the texts' lengths, then the post.
    void DoAction() override;

    // ---- commands
    // The customer picker writes the row's Cust_ID and Cust_Name.
    void CustomerButtonClick();

    // ---- controls
    QWidget *TabBase = nullptr;
    QWidget *TabCustom = nullptr;
    TKzDBButtonEdit *KzDBButtonEdit3 = nullptr; // Cust_Name
    TKzDBEdit *Edit_Project_Name = nullptr;
    TKzDropDownComboBox *cxDBComboBox2 = nullptr; // User_Name
    TKzDBButtonEdit *cxDBButtonEdit1 = nullptr;   // Project_State
    TKzDBButtonEdit *KzDBButtonEdit1 = nullptr;   // Project_Phase
    TKzDBButtonEdit *KzDBButtonEdit2 = nullptr;   // Project_Source
    TKzDBCurrencyEdit *Edit_Project_Money = nullptr;
    TKzComboBox *cxDBComboBox1 = nullptr; // Project_odds
    TKzDBDateEdit *Edit_Project_BeginDate = nullptr;
    TKzDBDateEdit *Edit_Project_EndDate = nullptr;
    TKzDBDateEdit *Edit_Project_FactEndDate = nullptr;
    TKzComboBox *cxDBComboBox3 = nullptr; // CurrencyFormat
    QLabel *Label_CurrencyFormat = nullptr;
    TKzDBMemo *Edit_Project_Memo = nullptr;
    QList<TKzDBEdit *> Edit_Project_TextCustom;     // 1 to 6
    QList<TKzDBButtonEdit *> Edit_Project_Select;   // 1 to 6
    QList<TKzDBDateEdit *> Edit_Project_DateCustom; // 1 to 3
    QList<TKzDBEdit *> Edit_Project_NumberCustom;   // 1 to 3
private:
    void layOutPages();
};
