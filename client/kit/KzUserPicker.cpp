#include "client/kit/KzUserPicker.h"

#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/Select_User.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

KzPickedUser kzPickUser(const std::function<void(const QString &userId)> &check)
{
    KzDataSet chosen;
    chosen.CreateDataSet({KzFieldDef{QStringLiteral("User_ID"), KzFieldType::String, 36},
                          KzFieldDef{QStringLiteral("User_Name"), KzFieldType::String, 50}});
    chosen.Append();
    KzField &id = chosen.FieldByName(QStringLiteral("User_ID"));
    KzField &name = chosen.FieldByName(QStringLiteral("User_Name"));
    kzRunPreparedDialog<TSelect_UserForm>(nullptr, [&](TSelect_UserForm &picker) {
        picker.setUser_ID(&id);
        picker.setUser_Name(&name);
        if (check)
            picker.Check = [&](QObject *) { check(id.AsString()); };
    });
    return {id.AsString(), name.AsString()};
}
