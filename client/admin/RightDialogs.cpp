/*
 * Ties the rights data module's requests to windows: the group dialog is registered with its
 * module type, while the other requests arrive as structs whose handler builds a form, copies in
 * the request's values, runs it modally and destroys it on return.
 */
#include "client/admin/RightDialogs.h"

#include <memory>

#include "client/admin/ChangePassword.h"
#include "client/admin/RightDM.h"
#include "client/admin/RightGroupEdit.h"
#include "client/admin/RightQueryGroup.h"
#include "client/admin/RightUserEdit.h"
#include "client/kit/KzModuleDialogs.h"

void kzAddRightDialogs(KzModuleDialogs &dialogs)
{
    dialogs.dialog<TRightGroupEditForm, TRightDMForm>();
    dialogs.answer<KzRightUserEditing>([](KzRightUserEditing &editing) {
        std::unique_ptr<TRightUserEditForm> dialog(CreateForm<TRightUserEditForm>(&editing.dm));
        if (editing.chooseOperator)
            dialog->SelectOperator();
        dialog->exec();
    });
    dialogs.answer<KzQueryGroupEditing>([](KzQueryGroupEditing &editing) {
        std::unique_ptr<TRightQueryGroupForm> dialog(CreateForm<TRightQueryGroupForm>(&editing.dm));
        // Both values go in before exec: the id filters the scope rows, and FormShow reads
        // IsSystem.
        dialog->setRight_Module_ID(editing.groupId);
        dialog->IsSystem = editing.isSystem;
        dialog->exec();
    });
    dialogs.answer<KzAdminPasswordChange>([](KzAdminPasswordChange &change) {
        std::unique_ptr<TChangePasswordForm> dialog(CreateForm<TChangePasswordForm>());
        dialog->setIsAdmin(true);
        dialog->setUserID(change.userId);
        dialog->exec();
    });
}
