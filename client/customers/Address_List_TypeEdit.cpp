/*
 * Edits one category name in a plain box that is not bound to the dataset. The constructor copies
 * the current row's name into the box, DoAction writes it back and saves, and CancelAction drops
 * the row's pending change. The caller must therefore put the dataset on the right row, or append
 * one, before creating the dialog.
 */
#include "client/customers/Address_List_TypeEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/core/KzUiText.h"
#include "client/customers/Address_ListDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzField.h"

TAddress_List_TypeEditForm::TAddress_List_TypeEditForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Address_List_TypeEditForm"));
    Label1 = new QLabel(this);
    Edit1 = new TKzEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(240);
    Label1->setBuddy(Edit1);
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    Column{Label1, Edit1, Row{Stretch{}, KzButton1, KzButton2}}.fixedSize().attachTo(this);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    Edit1->setText(TAddress_ListDMForm::Instance()->Address_List_Type.FieldByName(QStringLiteral("Entry")).AsString());
    // Needs the label and both buttons made above, since it sets their texts.
    InitUI();
}

void TAddress_List_TypeEditForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Address_List_TypeEdit_Caption")));
    Label1->setText(kzUiText(QStringLiteral("Address_List_TypeEdit_Title")));
    KzButton1->setText(kzUiText(QStringLiteral("Address_List_TypeEdit_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("Address_List_TypeEdit_Cancel")));
}

void TAddress_List_TypeEditForm::DoAction()
{
    TSetForm::DoAction();
    TAddress_ListDMForm *dm = TAddress_ListDMForm::Instance();
    KzDataSet &type = dm->Address_List_Type;
    // A freshly appended row is already in Insert and must stay so; only a row merely being
    // browsed is switched to Edit before the write.
    if (type.State() != KzDataSetState::Insert && type.State() != KzDataSetState::Edit)
        type.Edit();
    type.FieldByName(QStringLiteral("Entry")).setAsString(Edit1->text());
    // If the save throws, accept() is not reached, and the typed name is still in the box for
    // another try.
    dm->Type_Save();
    accept();
}

void TAddress_List_TypeEditForm::CancelAction()
{
    TSetForm::CancelAction();
    // Matters most for an appended row, which exists in the dataset before the dialog opens even
    // if nothing was typed.
    TAddress_ListDMForm::Instance()->Type_Cancel();
}
