#pragma once

#include "client/widgets/KzFieldForm.h"

class TKzDBEdit;
class TMarketManagerDMForm;

// The small dialog that names a campaign, over the current row of the
// campaign module's list. OK checks the name (not empty, not another
// campaign of the owner) and saves; every way out drops what is still
// unsaved of the list.
class TMarketActiveEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TMarketActiveEditForm(TMarketManagerDMForm &dm, QWidget *AOwner = nullptr);

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

    TKzDBEdit *Edit_Market_Active_Name = nullptr;

private:
    TMarketManagerDMForm &m_dm;
};

// The dialog over the module's list, made and completed.
TMarketActiveEditForm *CreateMarketActiveEditForm(TMarketManagerDMForm &dm, QWidget *owner = nullptr);
