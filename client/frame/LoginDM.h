#pragma once

#include "client/core/DM_Root.h"
#include "common/dataset/KzDataSet.h"

// The login dialog's data: the departments and the users who may log in
// (never their passwords).
class TLoginDMForm : public TDM_RootForm
{
    Q_OBJECT

public:
    explicit TLoginDMForm(QObject *owner = nullptr);

    // Fetches both lists (no parameters); errors of the data-access module
    // propagate.
    void InitData() override;

    // DepartmentID, DepartmentName.
    KzDataSet DepartmentList;
    // Right_Module_ID, User_Name, DepartmentName, User_ID, User_Sex.
    KzDataSet UserList;

    // Whether the department has a user of that name whom no group holds
    // yet (asked only after a failed login).
    bool WithoutGroup(const QString &department, const QString &userName) const;
};
