#pragma once

#include "client/pipeline/ProjectDialog.h"
#include "client/widgets/KzControls.h"

// The dialog of one contact on the customer side of an opportunity, project
// or after-sale case (an influencer), over the caller's contact list. It has
// no check of its own: OK posts the row and the owner checks and saves it.
class TProject_ContactEditForm : public KzProjectDialog
{
    Q_OBJECT
public:
    explicit TProject_ContactEditForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;

    // ---- commands
    // The customer picker writes the customer's name only.
    void CustomerButtonClick();
    // The contact picker, given the row's customer name.
    void ContactButtonClick();

    // ---- controls
    TKzDBButtonEdit *Edit_Cust_Name = nullptr;
    TKzDBButtonEdit *Edit_Contact_Name = nullptr;
    TKzDBButtonEdit *Edit_Project_Contact_Duty = nullptr;
    TKzDBButtonEdit *Edit_Project_Contact_Role = nullptr;
    TKzDBButtonEdit *Edit_Project_Contact_State = nullptr;
    TKzDBMemo *Edit_Project_Contact_Memo = nullptr;
};
