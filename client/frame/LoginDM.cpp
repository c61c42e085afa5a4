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
    if (!DM_DataAccessForm)
        throw KzError(kzUiText(QStringLiteral("DM_RootForm_NoDataAccess")));
    DepartmentList.setData(DM_DataAccessForm->GetData(QStringLiteral("LoginDM_DepartmentList"), {}, {}));
    UserList.setData(DM_DataAccessForm->GetData(QStringLiteral("LoginDM_UserList"), {}, {}));
}
