/*
 * Edits the FieldValue of the current row in the shared lookup list through a data-bound edit. The
 * caller puts the row into insert or edit state and sets the list's name before running the
 * dialog, since the duplicate check searches by that name. OK checks the value, saves the list and
 * closes; CancelAction drops the pending row.
 */
#include "client/widgets/LookupEdit.h"

#include <QLabel>
#include <QPushButton>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

TLookupEditForm::TLookupEditForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("LookupEditForm"));
    Label1 = new QLabel(this);
    KzDBEdit1 = new TKzDBEdit(this);
    KzDBEdit1->setObjectName(QStringLiteral("KzDBEdit1"));
    KzDBEdit1->setMinimumWidth(220);
    KzDBEdit1->setMaxLength(250);
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    Column{Label1, KzDBEdit1, Row{Stretch{}, KzButton1, KzButton2}}.fixedSize().attachTo(this);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    // The captions are set on controls that must already exist, so this comes after they are
    // created.
    InitUI();
    KzDBEdit1->setDataBinding(DM_ClientForm->LookupDataSource, QStringLiteral("FieldValue"));
}

void TLookupEditForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("LookupForm_FieldCaption")));
    Label1->setText(kzUiText(QStringLiteral("LookupForm_EditFormLabel")));
    KzButton1->setText(kzUiText(QStringLiteral("LookupForm_EditFormButton1")));
    KzButton2->setText(kzUiText(QStringLiteral("LookupForm_EditFormButton2")));
}

bool TLookupEditForm::ValueAccepted()
{
    // Trimming serves the empty test only: three spaces are refused, but the search below uses the
    // text as typed.
    const QString value = KzDBEdit1->text();
    if (value.trimmed().isEmpty()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("LookupForm_IsEmpty")));
        return false;
    }
    // Another row of the same list with this value; the row itself may keep
    // its value, and other lists may hold it too.
    const QString rowId = DM_ClientForm->LookupDataSet.FieldByName(QStringLiteral("Lookup_ID")).AsString();
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(
        QStringLiteral("Lookup_CustomFieldIsExist"),
        {QStringLiteral("fieldname"), QStringLiteral("fieldvalue"), QStringLiteral("lookup_id<>")},
        {FLookupFieldName, value, rowId}));
    // Any row found is a different one holding the value, because the row's own ID is excluded;
    // saving a row with its value unchanged therefore passes.
    if (!found.IsEmpty()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("LookupForm_FieldExisted")));
        return false;
    }
    return true;
}

// A refused value leaves the dialog open with the row still pending, so the user can correct it.
// The dialog accepts only after UpdateData has returned.
void TLookupEditForm::DoAction()
{
    TSetForm::DoAction();
    if (!ValueAccepted())
        return;
    DM_DataAccessForm->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"),
                                  {&DM_ClientForm->LookupDataSet}, QString());
    accept();
}

void TLookupEditForm::CancelAction()
{
    TSetForm::CancelAction();
    KzDataSet &list = DM_ClientForm->LookupDataSet;
    // Once the row is no longer in insert or edit state there is nothing pending, and the list is
    // left alone.
    if (list.State() == KzDataSetState::Insert || list.State() == KzDataSetState::Edit)
        list.Cancel();
}
