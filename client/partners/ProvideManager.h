#pragma once

#include "client/kit/KzDetailTabMenus.h"
#include "client/partners/PartyManagerForm.h"
#include "client/partners/ProvideManagerDM.h"

// The supplier window (main-window command 52): the tree of groups and
// presets on the left, the keyword box, the supplier list and the detail
// tabs of the current supplier with their menus.
class TProvideManagerForm : public TPartyManagerForm
{
    Q_OBJECT
public:
    explicit TProvideManagerForm(QWidget *owner = nullptr);
    ~TProvideManagerForm() override;

    // The open supplier window; null without one.
    static TProvideManagerForm *Current();

    void ApplyRight() override;

    TProvideManagerDMForm *DM = nullptr;
    KzDetailTabMenus<TProvideManagerDMForm, TProvideTabSheetType> *Menus = nullptr;

protected:
    QAction *action(const QString &name) const override { return DM->Action(name); }
};
