#include "client/kit/KzUserPicker.h"

#include <QDialog>

#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/Select_User.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

KzPickedUser kzPickUser(const std::function<void(const QString &userId)> &check)
{
    // Through the module dialogs, so a test or a scripted run acts in the
    // picker (KzDialogPlay<TSelect_UserForm>) instead of its modal loop.
    const QString picker = KzModuleDialogs::nameOf<TSelect_UserForm>();
    kzModuleDialogs().addMakerIfNone(picker, KzModuleDialogs::maker<TSelect_UserForm, void>());
    KzDataSet chosen;
    chosen.CreateDataSet({KzFieldDef{QStringLiteral("User_ID"), KzFieldType::String, 36},
                          KzFieldDef{QStringLiteral("User_Name"), KzFieldType::String, 50}});
    chosen.Append();
    KzField &id = chosen.FieldByName(QStringLiteral("User_ID"));
    KzField &name = chosen.FieldByName(QStringLiteral("User_Name"));
    const int result = kzModuleDialogs().run(picker, nullptr, [&](QDialog &dialog) {
        auto &users = static_cast<TSelect_UserForm &>(dialog);
        users.setUser_ID(&id);
        users.setUser_Name(&name);
        if (check)
            users.Check = [&](QObject *) { check(id.AsString()); };
    });
    // A refused choice is already written into the fields: only OK chooses.
    if (result != QDialog::Accepted)
        return {};
    return {id.AsString(), name.AsString()};
}
