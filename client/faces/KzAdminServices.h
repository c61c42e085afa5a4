#pragma once

#include <functional>

// What the client core needs of the administration module: the backup and
// restore dialog, shown modally; true when the user completed a backup in it
// (its FBacked). Without an installed dialog the answer is false.
namespace KzAdminServices {

using BackupDialogFn = std::function<bool()>;
void setBackupDialog(BackupDialogFn fn);
bool ShowBackupDialog();

} // namespace KzAdminServices
