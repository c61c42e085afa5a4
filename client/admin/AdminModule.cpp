#include "client/admin/AdminModule.h"

#include "client/admin/AdminScriptSteps.h"
#include "client/admin/ChangePassword.h"
#include "client/admin/User.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/TRootForm.h"

void kzRegisterAdminModule()
{
    KzFormRegistry &forms = kzFormRegistry();
    // ---- password change (command 17, and the rights window's operators)
    forms.registerForm(QStringLiteral("TChangePasswordForm"), KzFormKind::Dialog,
                       [](QWidget *owner) { return CreateForm<TChangePasswordForm>(owner); });
    // ---- end of password change
    // ---- users and departments (command 10)
    forms.registerForm(QStringLiteral("TUserForm"), KzFormKind::Window,
                       [](QWidget *owner) { return CreateForm<TUserForm>(owner); });
    // ---- end of users and departments
    kzAddAdminScriptSteps(kzScriptSteps());
}
