#pragma once

#include <QString>

class TKzRemoteObject;

// What a group of operators may do, as the rights window stores it: a right
// class (by its name, "rcCustomer") and the bits of Right_Group_RightType
// (new 1, edit 2, delete 4, read 8, system 16, review 32: KzRightBits of the client). The system
// group (Right_Module_IsSystem) holds every bit of every class. Every guard of
// the server asks here, so there is one answer to "may this group do that".
class KzGroupRights
{
public:
    enum Bit { New = 1, Edit = 2, Delete = 4, ReadOnly = 8, System = 16, Review = 32 };

    // Whether the group holds every bit of `bits` for the class, or is the
    // system group; false for an empty group.
    static bool holds(TKzRemoteObject &ro, const QString &groupId, const QString &className, int bits);

    // Whether the group is the system group.
    static bool isSystemGroup(TKzRemoteObject &ro, const QString &groupId);
};
