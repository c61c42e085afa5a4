#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"

// The personal preferences of this installation (rows of UserConfig.kz):
// font size, hidden customer list, tray, incoming calls, worktable, forum.
// They take effect at the next start.
class TIndividuationForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TIndividuationForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void InitData() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    // Stores every preference (the font size only when one is chosen).
    void DoAction() override;

    void Button_OKClick();

    TKzComboBox *ComboBox_SysFontSize = nullptr;
    TKzLabel *Label_SysFontSize = nullptr;
    TKzCheckBox *HideCustomerList = nullptr;
    TKzCheckBox *TrayIcon = nullptr;
    TKzCheckBox *InComing = nullptr;
    TKzCheckBox *worktable = nullptr;
    TKzCheckBox *Showbbs = nullptr;
    TKzButton *Button_OK = nullptr;
    TKzButton *Button_Cancel = nullptr;
};

// The look and feel of every window (kinds 0 to 3), applied at once to the
// dialog, the main window and every child window, and stored for the next
// start when it changed.
class TUISettingForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TUISettingForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void InitData() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    // Stores and applies the chosen kind; nothing when it is the stored one.
    void DoAction() override;

    void KzButton1Click(); // Apply
    void KzButton2Click(); // OK
    void KzButton3Click(); // Cancel

    TKzRadioGroup *KzRadioGroup1 = nullptr;
    TKzButton *KzButton1 = nullptr;
    TKzButton *KzButton2 = nullptr;
    TKzButton *KzButton3 = nullptr;
};

// Applies the kind to every open form: the top-level ones (the main window,
// open dialogs) and the child windows of the main window's document area.
void kzApplyLookAndFeelEverywhere(int kind);
