/*
 * Edits the current row of a caller's team member list in a modal dialog whose texts depend on the
 * manager type. kzShowProject_MemberEdit sets the data set, the type and the lookup handler before
 * it runs the form, and takes the data set away afterwards. The name can be typed or chosen in a
 * user picker, and both ways end in the same field. DoAction therefore tests that field, not the
 * picker's result, before it posts the row.
 */
#include "client/pipeline/Project_MemberEdit.h"

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/pipeline/ProjectDialogs.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/Select_User.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

TProject_MemberEditForm::TProject_MemberEditForm(QWidget *AOwner) : KzProjectDialog(AOwner)
{
    setObjectName(QStringLiteral("Project_MemberEditForm"));
    setButtonKeys(QStringLiteral("Project_MemberEdit_Button1"), QStringLiteral("Project_MemberEdit_Button2"));
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->setTabBarAutoHide(true);

    Edit_Project_Member_Name = new TKzDBButtonEdit;
    Edit_Project_Member_Name->setObjectName(QStringLiteral("Edit_Project_Member_Name"));
    Edit_Project_Member_Duty =
        newLookupBox(QStringLiteral("Edit_Project_Member_Duty"), QStringLiteral("BE_Project_Member_Duty_Chance"));
    Edit_Project_Member_Role =
        newLookupBox(QStringLiteral("Edit_Project_Member_Role"), QStringLiteral("BE_Project_Member_Role_Chance"));
    Edit_Project_Member_State =
        newLookupBox(QStringLiteral("Edit_Project_Member_State"), QStringLiteral("BE_Project_Member_State_Chance"));
    Edit_Project_Member_Memo = new TKzDBMemo;
    Edit_Project_Member_Memo->setObjectName(QStringLiteral("Edit_Project_Member_Memo"));
    KzButton1->setDefault(true);

    const QString key = QStringLiteral("ProjectManagerForm_Project_Member_");
    // The part is only the end of the caption key: "Duty" gives
    // ProjectManagerForm_Project_Member_Duty, which here is the field name behind the form's
    // prefix.
    const auto field = [&](const char *name, QWidget *box, const char *part, Qt::Alignment captionAlignment = {}) {
        return kindField(QString::fromLatin1(name), box, key + QString::fromLatin1(part), 1, captionAlignment);
    };
    // Five rows, numbered from 0, so the memo is row 4 and gets the spare height.
    layOutPage(
        page,
        KzLayouting::Form{field("Project_Member_Name", Edit_Project_Member_Name, "Name"),
                          field("Project_Member_Duty", Edit_Project_Member_Duty, "Duty"),
                          field("Project_Member_Role", Edit_Project_Member_Role, "Role"),
                          field("Project_Member_State", Edit_Project_Member_State, "State"),
                          field("Project_Member_Memo", Edit_Project_Member_Memo, "Memo", Qt::AlignTop | Qt::AlignRight)}
            .rowStretch(4, 1)
            .columnStretch(1, 1));
    bindFields();
    Edit_Project_Member_Name->setMinimumWidth(300);
    Edit_Project_Member_Memo->setMinimumHeight(80);

    kzConnectCommand(Edit_Project_Member_Name, &TKzButtonEdit::ButtonClick, this, [this] { MemberButtonClick(); });
    InitUI();
}

void TProject_MemberEditForm::InitUI()
{
    // The base sets up its own texts first; the title set below is then the final one.
    KzProjectDialog::InitUI();
    setWindowTitle(
        kzUiText(QStringLiteral("Project_MemberEdit") + KindSuffix(FManagerType) + QStringLiteral("Caption")));
}

void TProject_MemberEditForm::FormShow(QObject *Sender)
{
    KzProjectDialog::FormShow(Sender);
    Edit_Project_Member_Name->setFocus();
}

void TProject_MemberEditForm::MemberButtonClick()
{
    KzDataSet *ds = DataSet();
    // The picker writes through the field, past the box, so the box's read-only state has to be
    // respected here.
    if (!ds || !ds->Active() || Edit_Project_Member_Name->isReadOnly())
        return;
    // The picker has this form as its parent and a unique_ptr as its owner. It is destroyed when
    // the method ends and leaves its parent's child list then, so it is not deleted twice.
    std::unique_ptr<TSelect_UserForm> picker(CreateForm<TSelect_UserForm>(this));
    // Only the name field is handed over: a member row is filled by name, while the task dialog
    // also passes a User_ID field.
    picker->setUser_Name(ds->FindField(QStringLiteral("Project_Member_Name")));
    const QString current = kzFieldText(*ds, QStringLiteral("Project_Member_Name"));
    // A new row has no name to look for, and the picker then opens wherever it starts by itself.
    if (!current.isEmpty())
        picker->LocateByUserName(current);
    picker->exec();
}

void TProject_MemberEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Must come before postRow: the throw keeps a row without a name from being posted and leaves
    // the dialog's text boxes as they were.
    if (kzFieldText(*ds, QStringLiteral("Project_Member_Name")).isEmpty()) {
        Edit_Project_Member_Name->setFocus();
        throw KzError(kzUiText(QStringLiteral("Project_MemberEdit_EmptyMember_Name")));
    }
    postRow();
}

void kzShowProject_MemberEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup)
{
    std::unique_ptr<TProject_MemberEditForm> form(CreateForm<TProject_MemberEditForm>());
    form->DataSource1->setDataSet(&DataSet);
    form->setManagerType(ManagerType);
    // The handler is moved into the form, so the parameter is not to be used after this.
    form->EditLookup = std::move(EditLookup);
    form->exec();
    form->DataSource1->setDataSet(nullptr);
}
