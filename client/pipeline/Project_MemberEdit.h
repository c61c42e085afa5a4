#pragma once

#include "client/pipeline/ProjectDialog.h"
#include "client/widgets/KzControls.h"

// The dialog of one team member of an opportunity, project or after-sale
// case, over the caller's member list. OK refuses an empty name and posts
// the row for the owner to check and save.
class TProject_MemberEditForm : public KzProjectDialog
{
    Q_OBJECT
public:
    explicit TProject_MemberEditForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;

    // ---- commands
    // The user picker writes the chosen user's name, starting on the row's
    // current name.
    void MemberButtonClick();

    // ---- controls
    TKzDBButtonEdit *Edit_Project_Member_Name = nullptr;
    TKzDBButtonEdit *Edit_Project_Member_Duty = nullptr;
    TKzDBButtonEdit *Edit_Project_Member_Role = nullptr;
    TKzDBButtonEdit *Edit_Project_Member_State = nullptr;
    TKzDBMemo *Edit_Project_Member_Memo = nullptr;
};
