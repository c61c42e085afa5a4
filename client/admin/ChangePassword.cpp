/*
 * Checks and saves a new password for the user in FUserID, which the caller must set before OK is
 * pressed. OK runs DoAction, which checks in a fixed order: the old password, the repeated new
 * one, the existence of the operator. A failed check throws, so the save further down is not
 * reached and the dialog stays open. FIsAdmin decides both what the window enables and which
 * checks run, so a change to the two modes has to keep applyMode, FormShow and DoAction in step.
 */
#include "client/admin/ChangePassword.h"

#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

const QLatin1String kChangePasswordLogName("InsertLog_ChangePassword");
const QLatin1String kKey("Right_UserRight_ID");

TKzEdit *passwordEdit(const QString &name)
{
    auto *edit = new TKzEdit;
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(200);
    return edit;
}

} // namespace

TChangePasswordForm::TChangePasswordForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("ChangePasswordForm"));
    Label_Old = new TKzLabel;
    Label_New = new TKzLabel;
    Label_Validate = new TKzLabel;
    Edit_OldPassword = passwordEdit(QStringLiteral("Edit_OldPassword"));
    Edit_NewPassword = passwordEdit(QStringLiteral("Edit_NewPassword"));
    Edit_Validate = passwordEdit(QStringLiteral("Edit_Validate"));
    kzMakeOkCancel(nullptr, KzButton1, KzButton2);

    using namespace KzLayouting;
    const Qt::Alignment right = Qt::AlignRight;
    Column{
        Form{Field(align(Label_Old, right), Edit_OldPassword), Field(align(Label_New, right), Edit_NewPassword),
             Field(align(Label_Validate, right), Edit_Validate)},
        Row{Stretch{1}, KzButton1, KzButton2},
    }
        .attachTo(this);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { KzButton2Click(); });
    InitUI();
    // setIsAdmin returns early when the value does not change, so the starting mode has to be
    // applied here once.
    applyMode();
}

void TChangePasswordForm::setUserID(const QString &value)
{
    if (FUserID != value)
        FUserID = value;
}

void TChangePasswordForm::setIsAdmin(bool value)
{
    if (FIsAdmin == value)
        return;
    FIsAdmin = value;
    applyMode();
}

void TChangePasswordForm::applyMode()
{
    // An administrator sets the password without knowing the old one.
    Edit_OldPassword->setEnabled(!FIsAdmin);
}

void TChangePasswordForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("RightForm_ChangePasswordCaption")));
    Label_Old->setText(kzUiText(QStringLiteral("RightForm_ChangePasswordOld")));
    Label_New->setText(kzUiText(QStringLiteral("RightForm_ChangePasswordNew")));
    Label_Validate->setText(kzUiText(QStringLiteral("RightForm_ChangePasswordValidate")));
    KzButton1->setText(kzUiText(QStringLiteral("RightForm_ChangePasswordButton1")));
    KzButton2->setText(kzUiText(QStringLiteral("RightForm_ChangePasswordButton2")));
}

void TChangePasswordForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    SetSystemLogByOpen(kChangePasswordLogName);
}

// The cursor starts in the first box the mode leaves usable; a disabled Edit_OldPassword could not
// take the focus.
void TChangePasswordForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    applyMode();
    if (FIsAdmin)
        Edit_NewPassword->setFocus();
    else
        Edit_OldPassword->setFocus();
}

void TChangePasswordForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(kChangePasswordLogName); });
    TSetForm::FormDestroy(Sender);
}

void TChangePasswordForm::DoAction()
{
    TSetForm::DoAction();
    TDM_DataAccessForm &access = *DM_DataAccessForm;
    // The old password is proved as the login proves it; the stored text
    // (a salted hash) never reaches the client.
    if (!FIsAdmin && !access.VerifyUserPassword(FUserID, Edit_OldPassword->text()))
        throw KzError(kzUiText(QStringLiteral("RightForm_ChangePasswordOldError")));
    if (Edit_NewPassword->text() != Edit_Validate->text())
        throw KzError(kzUiText(QStringLiteral("RightForm_ChangePasswordNewError")));

    const KzDataPacket found =
        access.GetData(QStringLiteral("RightDM_GetPasswordByUserID"), {QStringLiteral("User_ID")}, {FUserID});
    // An unknown FUserID gives no rows, and a packet without the key column gives a negative
    // index. Both end in the same message before at(0) is read.
    const int keyField = found.fieldIndex(kKey);
    if (found.rows.isEmpty() || keyField < 0)
        throw KzError(kzUiText(QStringLiteral("RightForm_ChangePasswordNoOperator")));
    // The row as the save sends it: its key, and the password assigned
    // alone, the shape a user's own change is let through in.
    KzDataPacket row;
    row.fields = {KzFieldDef{kKey, KzFieldType::String, 50, true, false},
                  KzFieldDef{QString(kzUserRightPasswordColumn), KzFieldType::String, 200, false, false}};
    // The key is the one the database returned, not FUserID, and the password column starts null.
    // Posting the text over it leaves a one-row change that carries the new password and nothing
    // of the old one.
    row.rows.append(KzRow{found.rows.at(0).value(keyField), QVariant()});
    KzDataSet &work = access.RightDM_GetPasswordByUserID;
    // This data set belongs to the data module and not to the dialog; the packet replaces whatever
    // it held before.
    work.setData(row);
    work.Edit();
    work.FieldByName(QString(kzUserRightPasswordColumn)).setAsString(Edit_NewPassword->text());
    work.Post();
    access.UpdateData(QString(kzUserRightTable), kKey, {&work}, QString());
    // The road repeats the user's proof after a reconnection: from now on
    // with the new password.
    if (!FIsAdmin)
        access.VerifyUserPassword(FUserID, Edit_NewPassword->text());
}

void TChangePasswordForm::KzButton1Click()
{
    // DoAction throws when a check or the save fails, so accept is reached, and the dialog closes,
    // after a completed change.
    DoAction();
    accept();
}

void TChangePasswordForm::KzButton2Click()
{
    reject();
}
