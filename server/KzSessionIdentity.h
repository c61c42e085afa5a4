#pragma once

#include <QString>

// Who a session's user is, once the password was proved.
struct KzSessionIdentity
{
    bool verified = false;
    QString userId;
    QString userName;
    QString groupId;       // Right_Module_ID of the user's operator row
    QString operatorRowId; // Right_UserRight_ID of that row
};
