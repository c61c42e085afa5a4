#include "client/admin/AdminModule.h"

#include <memory>

#include "client/admin/AdminRights.h"
#include "client/admin/AdminScriptSteps.h"
#include "client/admin/Backup.h"
#include "client/admin/ChangePassword.h"
#include "client/admin/CustomFieldManager.h"
#include "client/admin/DataIn.h"
#include "client/admin/Individuation.h"
#include "client/admin/OptionsScriptSteps.h"
#include "client/admin/Right.h"
#include "client/admin/RightDM.h"
#include "client/admin/RightDialogs.h"
#include "client/admin/SelfInfo.h"
#include "client/admin/SystemLog.h"
#include "client/admin/SystemOptions.h"
#include "client/admin/User.h"
#include "client/admin/UserDM.h"
#include "client/admin/UserEdit.h"
#include "client/faces/KzAdminServices.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/TRootForm.h"

void kzRegisterAdminModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    forms.dataModule(QString::fromLatin1(TRightDMForm::RegistryName))
        .looksUpDataModule(QString::fromLatin1(TUser_DM::RightsModuleName), QStringLiteral("admin"));
    // ---- password change (command 17, and the rights window's operators)
    forms.dialog<TChangePasswordForm>();
    // ---- end of password change
    // ---- users and departments (command 10)
    forms.window<TUserForm>(KzFormCompletion::AtOnce);
    kzModuleDialogs().dialog<TDepartmentEditFom, TUser_DM>().dialog<TUserEditForm, TUser_DM>();
    // ---- end of users and departments
    // ---- rights (command 11)
    forms.window<TRightForm>(KzFormCompletion::AtOnce);
    kzAddRightDialogs(kzModuleDialogs());
    // ---- end of rights
    // ---- preferences (command 64) and the look and feel (command 13)
    forms.dialog<TIndividuationForm>();
    forms.dialog<TUISettingForm>();
    // ---- end of preferences and the look and feel
    // ---- backup and restore (command 18, and the closing backup)
    forms.dialog<TBackupForm>();
    KzAdminServices::setBackupDialog([] {
        std::unique_ptr<TBackupForm> form(CreateForm<TBackupForm>());
        form->exec();
        return form->Backed();
    });
    // ---- end of backup and restore
    // ---- data import (command 15)
    forms.dialog<TDataInForm>();
    // ---- end of data import
    // ---- own company (command 14)
    forms.dialog<TSelfInfoForm>();
    // ---- end of own company
    // ---- system options (command 40)
    forms.dialog<TSystemOptionsForm>();
    // ---- end of system options
    // ---- UI-text editor (command 12)
    forms.window<TCustomFieldManagerForm>(KzFormCompletion::AtOnce);
    // ---- end of UI-text editor
    // ---- system-log viewer (command 65)
    forms.window<TSystemLogForm>(KzFormCompletion::AtOnce);
    // ---- end of system-log viewer
    kzAddAdminRights(kzRightRows());
    kzAddAdminScriptSteps(kzScriptSteps());
    kzAddAdminOptionsScriptSteps(kzScriptSteps());
}
