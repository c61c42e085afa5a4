/*
 * Supplies the login dialog with its departments and users through named queries of the
 * data-access module, and tells after a failed login whether the typed user is listed as having no
 * group.
 */
#include "client/frame/LoginDM.h"

#include "client/core/DM_DataAccess.h"
#include "common/types/KzError.h"

TLoginDMForm::TLoginDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QStringLiteral("LoginDMForm"));
    DepartmentList.setName(QStringLiteral("DepartmentList"));
    UserList.setName(QStringLiteral("UserList"));
}

void TLoginDMForm::InitData()
{
    // The dialog can't work without its lists, so this throws, where WithoutGroup merely answers
    // false.
    if (!DM_DataAccessForm)
        throw KzError(kzUiText(QStringLiteral("DM_RootForm_NoDataAccess")));
    DepartmentList.setData(DM_DataAccessForm->GetData(QStringLiteral("LoginDM_DepartmentList"), {}, {}));
    UserList.setData(DM_DataAccessForm->GetData(QStringLiteral("LoginDM_UserList"), {}, {}));
}

bool TLoginDMForm::WithoutGroup(const QString &department, const QString &userName) const
{
    if (!DM_DataAccessForm)
        return false;
    // A local set, queried anew on each call, so UserList and its position stay untouched.
    KzDataSet users;
    users.setData(DM_DataAccessForm->GetData(QStringLiteral("LoginDM_UserWithoutGroup"), {}, {}));
    for (users.First(); !users.Eof(); users.Next())
        if (users.FieldByName(QStringLiteral("DepartmentName")).AsString() == department
            && users.FieldByName(QStringLiteral("User_Name")).AsString() == userName)
            return true;
    return false;
}
