/*
 * Two settings dialogs over the shared DM_DataAccessForm: one edits a user's preferences (font
 * size and five switches), the other the look and feel of the forms. Both constructors build the
 * widgets first, then call InitUI for captions and InitData to load the current values; nothing
 * goes back to DM_DataAccessForm until DoAction runs from a button. FormCreate and FormDestroy
 * bracket a dialog's life with an opening and a closing log entry under the same key. A new look
 * and feel is stored first, then pushed to the open forms by kzApplyLookAndFeelEverywhere.
 */
#include "client/admin/Individuation.h"
#include "client/widgets/KzFormUtils.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzLayouting.h"

namespace {

const QLatin1String kIndividuationLog("InsertLog_Individuation");
const QLatin1String kUILog("InsertLog_UI");
const QLatin1String kUISetting("UISetting");

} // namespace

// ------------------------------------------------------------------ preferences

TIndividuationForm::TIndividuationForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("IndividuationForm"));
    ComboBox_SysFontSize = kzNamed(new TKzComboBox, QStringLiteral("ComboBox_SysFontSize"));
    // The item texts are the sizes themselves, "6" to "12": InitData finds an entry by its text
    // and DoAction converts the text back to a number, so a caption such as "12 pt" would break
    // both.
    for (int size = 6; size <= 12; ++size)
        ComboBox_SysFontSize->addItem(QString::number(size));
    Label_SysFontSize = kzNamed(new TKzLabel, QStringLiteral("Label_SysFontSize"));
    HideCustomerList = kzNamed(new TKzCheckBox, QStringLiteral("HideCustomerList"));
    TrayIcon = kzNamed(new TKzCheckBox, QStringLiteral("TrayIcon"));
    InComing = kzNamed(new TKzCheckBox, QStringLiteral("InComing"));
    worktable = kzNamed(new TKzCheckBox, QStringLiteral("worktable"));
    Showbbs = kzNamed(new TKzCheckBox, QStringLiteral("Showbbs"));
    Button_OK = kzNamed(new TKzButton, QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    Button_Cancel = kzNamed(new TKzButton, QStringLiteral("Button_Cancel"));

    auto *font = new QHBoxLayout;
    font->addWidget(Label_SysFontSize);
    font->addWidget(ComboBox_SysFontSize);
    font->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(font);
    // The order of this list is the order of the boxes on screen.
    for (QWidget *box :
         {static_cast<QWidget *>(HideCustomerList), static_cast<QWidget *>(TrayIcon), static_cast<QWidget *>(InComing),
          static_cast<QWidget *>(worktable), static_cast<QWidget *>(Showbbs)})
        layout->addWidget(box);
    layout->addLayout(buttons);

    kzConnectCommand(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Both calls use the widgets, so they come after all of them exist. Inside a constructor they
    // run this class's versions, even if a derived class overrides them.
    InitUI();
    InitData();
}

void TIndividuationForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("IndividuationForm_Caption")));
    Label_SysFontSize->setText(kzUiText(QStringLiteral("IndividuationForm_SysFontSize")));
    HideCustomerList->setText(kzUiText(QStringLiteral("IndividuationForm_HideCustomerList")));
    TrayIcon->setText(kzUiText(QStringLiteral("IndividuationForm_TrayIcon")));
    InComing->setText(kzUiText(QStringLiteral("IndividuationForm_InComing")));
    worktable->setText(kzUiText(QStringLiteral("IndividuationForm_Worktable")));
    Showbbs->setText(kzUiText(QStringLiteral("IndividuationForm_Showbbs")));
    Button_OK->setText(kzUiText(QStringLiteral("IndividuationForm_OK")));
    Button_Cancel->setText(kzUiText(QStringLiteral("IndividuationForm_Cancel")));
    // Without the right the box is only hidden: InitData still loads it and DoAction still writes
    // it, so the loaded value goes back unchanged.
    InComing->setVisible(kzHoldsSystemRight(QStringLiteral("rcIncoming")));
}

void TIndividuationForm::InitData()
{
    TSetForm::InitData();
    TDM_DataAccessForm &access = *DM_DataAccessForm;
    // A current size outside the list, such as 14, gives findText -1, which leaves the box with
    // nothing selected.
    ComboBox_SysFontSize->setCurrentIndex(ComboBox_SysFontSize->findText(QString::number(access.SysFontSize())));
    HideCustomerList->setChecked(access.HideCustomerList());
    TrayIcon->setChecked(access.TrayIcon());
    InComing->setChecked(access.InComing());
    worktable->setChecked(access.ShowWorktable());
    Showbbs->setChecked(access.Showbbs());
}

void TIndividuationForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    SetSystemLogByOpen(kIndividuationLog);
}

void TIndividuationForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(kIndividuationLog); });
    TSetForm::FormDestroy(Sender);
}

// Hands over all the switches, changed or not; only the font size can be left out.
void TIndividuationForm::DoAction()
{
    TSetForm::DoAction();
    TDM_DataAccessForm &access = *DM_DataAccessForm;
    // With nothing selected the text is empty and toInt would give 0. Skipping the call keeps a
    // size such as 14 that the list does not offer, until the user picks another.
    if (ComboBox_SysFontSize->currentIndex() >= 0)
        access.setSysFontSize(ComboBox_SysFontSize->currentText().toInt());
    access.setHideCustomerList(HideCustomerList->isChecked());
    access.setTrayIcon(TrayIcon->isChecked());
    access.setInComing(InComing->isChecked());
    access.setShowWorktable(worktable->isChecked());
    access.setShowbbs(Showbbs->isChecked());
}

// An exception from DoAction leaves before the success message and accept(), so the dialog stays
// open with the user's entries.
void TIndividuationForm::Button_OKClick()
{
    DoAction();
    KzClientMessages::showInformation(kzUiText(QStringLiteral("IndividuationForm_Success")));
    accept();
}

// ------------------------------------------------------------------ look and feel

void kzApplyLookAndFeelEverywhere(int kind)
{
    // Forms already styled in this call, so that one reached by both loops is styled once.
    QSet<TRootForm *> done;
    // qobject_cast gives null for a widget that is not a TRootForm and for a null pointer, so a
    // subwindow without a content widget is passed over too.
    const auto apply = [&](QWidget *widget) {
        auto *form = qobject_cast<TRootForm *>(widget);
        if (!form || done.contains(form))
            return;
        done.insert(form);
        form->SetUIStyle(kind);
    };
    for (QWidget *top : QApplication::topLevelWidgets())
        apply(top);
    // Forms inside the MDI area are children of their subwindows and do not appear among the
    // top-level widgets, hence the second loop. Without an MDI area it is skipped.
    if (QMdiArea *area = kzFormHost().mdiArea)
        for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder))
            apply(sub->widget());
}

TUISettingForm::TUISettingForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("UISettingForm"));
    KzRadioGroup1 = kzNamed(new TKzRadioGroup, QStringLiteral("KzRadioGroup1"));
    KzButton1 = kzNamed(new TKzButton, QStringLiteral("KzButton1"));
    KzButton2 = kzNamed(new TKzButton, QStringLiteral("KzButton2"));
    KzButton2->setDefault(true);
    KzButton3 = kzNamed(new TKzButton, QStringLiteral("KzButton3"));
    using namespace KzLayouting;
    Column{KzRadioGroup1, Row{Stretch{1}, KzButton1, KzButton2, KzButton3}}.attachTo(this);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { KzButton2Click(); });
    connect(KzButton3, &QPushButton::clicked, this, [this] { KzButton3Click(); });
    InitUI();
    InitData();
}

void TUISettingForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("UISetting_Caption")));
    // The selection is read before the items are replaced and put back afterwards, so renewing the
    // captions does not lose the user's choice.
    const int chosen = KzRadioGroup1->ItemIndex();
    KzRadioGroup1->setTitle(kzUiText(QStringLiteral("UISetting_Remark")));
    // The position in this list is the stored kind: 0 for lfFlat up to 3 for lfOffice11.
    // Reordering the entries would change the meaning of values already stored; a fifth entry also
    // needs the upper limit in InitData raised.
    KzRadioGroup1->setItems(
        {kzUiText(QStringLiteral("UISetting_lfFlat")), kzUiText(QStringLiteral("UISetting_lfStandard")),
         kzUiText(QStringLiteral("UISetting_lfUltraFlat")), kzUiText(QStringLiteral("UISetting_lfOffice11"))});
    KzRadioGroup1->setItemIndex(chosen);
    KzButton1->setText(kzUiText(QStringLiteral("UISetting_Apply")));
    KzButton2->setText(kzUiText(QStringLiteral("UISetting_OK")));
    KzButton3->setText(kzUiText(QStringLiteral("UISetting_Cancel")));
}

void TUISettingForm::InitData()
{
    TSetForm::InitData();
    QString stored;
    bool ok = false;
    // ok stays false when nothing is stored, as toInt is then not called. " 2 " selects entry 2,
    // while "abc" or "7" falls back to FUISetting.
    const int kind =
        DM_DataAccessForm->userConfigValue(QString(kUISetting), &stored) ? stored.trimmed().toInt(&ok) : -1;
    // Without a stored kind the one in force is shown.
    KzRadioGroup1->setItemIndex(ok && kind >= 0 && kind <= 3 ? kind : DM_DataAccessForm->FUISetting);
}

void TUISettingForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    SetSystemLogByOpen(kUILog);
}

void TUISettingForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(kUILog); });
    TSetForm::FormDestroy(Sender);
}

void TUISettingForm::DoAction()
{
    TSetForm::DoAction();
    const int kind = KzRadioGroup1->ItemIndex();
    // No entry selected: there is no kind to store.
    if (kind < 0)
        return;
    QString stored;
    // has tells a missing value from a stored one, so the first choice is written even when it
    // equals the kind already in force.
    const bool has = DM_DataAccessForm->userConfigValue(QString(kUISetting), &stored);
    // The stored kind chosen again: nothing is written, nothing restyled.
    if (has && stored.trimmed() == QString::number(kind))
        return;
    // Storing comes first: if it throws, FUISetting and the open forms keep the old kind.
    DM_DataAccessForm->setUserConfigValue(QString(kUISetting), QString::number(kind));
    DM_DataAccessForm->FUISetting = kind;
    SetUIStyle(kind);
    kzApplyLookAndFeelEverywhere(kind);
}

// Applies without closing, so several kinds can be tried in turn. Pressing KzButton2 afterwards
// with the same choice finds it stored and just closes.
void TUISettingForm::KzButton1Click()
{
    DoAction();
}

void TUISettingForm::KzButton2Click()
{
    DoAction();
    accept();
}

// Closes without DoAction, but does not take back a kind that KzButton1 has already stored and
// applied.
void TUISettingForm::KzButton3Click()
{
    reject();
}
