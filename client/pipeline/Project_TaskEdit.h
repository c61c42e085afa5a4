#pragma once

#include "client/pipeline/ProjectDialog.h"
#include "client/pipeline/ProjectDialogs.h"
#include "client/widgets/KzControls.h"

// The dialog of one task of an opportunity, project or after-sale case,
// over the caller's task list. OK runs the project data module's task check
// (given as CheckTask) and posts the row for the owner to save.
class TProject_TaskEditForm : public KzProjectDialog
{
    Q_OBJECT
public:
    explicit TProject_TaskEditForm(QWidget *AOwner = nullptr);

    // The owner's check of a task row (the project data module's CheckTask).
    KzRowCheck CheckTask;

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;

    // ---- commands
    // The user picker writes the carrier's User_ID and User_Name, starting
    // on the row's current user.
    void UserButtonClick();

    // ---- controls
    TKzDBEdit *Edit_Project_Task_Name = nullptr;
    TKzDBButtonEdit *Edit_Project_Task_State = nullptr;
    TKzDBButtonEdit *Edit_Project_Task_Rate = nullptr;
    TKzDBButtonEdit *Edit_User_Name = nullptr;
    TKzDBDateEdit *Edit_Project_Task_BeginDate = nullptr;
    TKzDBDateEdit *Edit_Project_Task_EndDate = nullptr;
    TKzComboBox *Edit_Project_Task_Complete = nullptr;
    TKzDBCheckBox *Edit_Project_Task_IsEnd = nullptr;
    TKzDBMemo *Edit_Project_Task_Memo = nullptr;
};
