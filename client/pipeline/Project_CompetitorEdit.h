#pragma once

#include "client/pipeline/ProjectDialog.h"
#include "client/widgets/KzControls.h"

// The dialog of one competitor of an opportunity, over the caller's
// competitor list. OK refuses an empty name and posts the row for the owner
// to check and save.
class TProject_CompetitorEditForm : public KzProjectDialog
{
    Q_OBJECT
public:
    explicit TProject_CompetitorEditForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;

    // ---- commands
    // The customer picker writes the competitor's name.
    void CompetitorButtonClick();
    // The contact picker, given the competitor's name as the customer.
    void ManButtonClick();

    // ---- controls
    TKzDBButtonEdit *Edit_Project_Competitor_Name = nullptr;
    TKzDBButtonEdit *Edit_Project_Competitor_Man = nullptr;
    TKzDBButtonEdit *Edit_Project_Competitor_Rate = nullptr;
    TKzDBButtonEdit *Edit_Project_Competitor_State = nullptr;
    TKzDBButtonEdit *Edit_Project_Competitor_Product = nullptr;
    TKzDBButtonEdit *Edit_Project_Competitor_Inferior = nullptr;
    TKzDBButtonEdit *Edit_Project_Competitor_Pred = nullptr;
    TKzDBMemo *Edit_Project_Competitor_Memo = nullptr;
};
