#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"

class TRightDMForm;

// A right group's name and memo, over the rights data module's current group
// (or the group just appended). OK saves through the module and closes only
// when the save succeeded; every other way of closing drops the edits.
class TRightGroupEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TRightGroupEditForm(TRightDMForm *module, QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;
    void CancelAction() override;

    TKzDBEdit *KzDBEdit1 = nullptr; // Right_Module_Name
    TKzDBMemo *KzDBMemo1 = nullptr; // Right_Module_Memo

private:
    TRightDMForm *DM;
};
