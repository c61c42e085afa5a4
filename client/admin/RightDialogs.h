#pragma once

#include <QString>

class KzModuleDialogs;
class TRightDMForm;

// What the rights data module hands the dialogs it asks the kit's dialogs
// for (kzModuleDialogs().ask), beyond itself.

// The operator dialog on the current operator row; an edit starts on the
// operator box.
struct KzRightUserEditing
{
    TRightDMForm &dm;
    bool chooseOperator = false;
};

// The data-scope dialog of one group; the system group's scope can only grow.
struct KzQueryGroupEditing
{
    TRightDMForm &dm;
    QString groupId;
    bool isSystem = false;
};

// The administrator's password dialog for one user.
struct KzAdminPasswordChange
{
    QString userId;
};

// The group dialog, made for the data module and run by class name.
inline constexpr const char *kzRightGroupDialog = "TRightGroupEditForm";

// How the kit's dialogs answer the rights data module: the module's
// registration and its dialogs' tests call it.
void kzAddRightDialogs(KzModuleDialogs &dialogs);
