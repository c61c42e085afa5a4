/*
 * Shows a right group's name and memo for editing directly in the data module's
 * RightModuleDataSet, then hands OK to the module's UpdateRightGroup and cancel to its
 * CancelRightGroup, so the form keeps no copy of the values.
 */
#include "client/admin/RightGroupEdit.h"

#include "client/admin/RightDM.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"

TRightGroupEditForm::TRightGroupEditForm(TRightDMForm *module, QWidget *AOwner) : KzFieldForm(AOwner), DM(module)
{
    setObjectName(QStringLiteral("RightGroupEditForm"));
    setButtonKeys(QStringLiteral("RightGroupEditButton1"), QStringLiteral("RightGroupEditButton2"));
    DataSource1->setDataSet(&DM->RightModuleDataSet);
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->setTabBarAutoHide(true);
    KzDBEdit1 = new TKzDBEdit;
    KzDBEdit1->setObjectName(QStringLiteral("KzDBEdit1"));
    KzDBEdit1->setMinimumWidth(260);
    KzDBMemo1 = new TKzDBMemo;
    KzDBMemo1->setObjectName(QStringLiteral("KzDBMemo1"));
    KzDBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    KzDBMemo1->setFixedHeight(90);
    layOutPage(page,
               KzLayouting::Form{
                   labelled(QStringLiteral("Right_Module_Name"), KzDBEdit1, QStringLiteral("RightGroupEditName")),
                   labelled(QStringLiteral("Right_Module_Memo"), KzDBMemo1, QStringLiteral("RightGroupEditMemo"))});
    bindFields();
    // Inside a constructor this virtual call stops at this class's InitUI, so a subclass's
    // override would not run here.
    InitUI();
}

void TRightGroupEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("RightGroupEditCaption")));
}

void TRightGroupEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    KzDBEdit1->setFocus();
}

void TRightGroupEditForm::DoAction()
{
    KzFieldForm::DoAction();
    // The length check stands before the save; once UpdateRightGroup has run, it would come too
    // late.
    checkTextLengths();
    DM->UpdateRightGroup();
}

void TRightGroupEditForm::CancelAction()
{
    KzFieldForm::CancelAction();
    DM->CancelRightGroup();
}
