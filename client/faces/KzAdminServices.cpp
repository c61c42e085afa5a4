/*
 * Keeps the backup dialog's callback in a function-local static, built on first use, so installing
 * it during static initialisation works too.
 */
#include "client/faces/KzAdminServices.h"

namespace {

KzAdminServices::BackupDialogFn &backupDialogFn()
{
    static KzAdminServices::BackupDialogFn fn;
    return fn;
}

} // namespace

void KzAdminServices::setBackupDialog(BackupDialogFn fn)
{
    backupDialogFn() = std::move(fn);
}

bool KzAdminServices::ShowBackupDialog()
{
    const BackupDialogFn &fn = backupDialogFn();
    return fn ? fn() : false;
}
