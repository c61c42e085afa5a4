#pragma once

#include <QSet>
#include <QString>

class TKzRemoteObject;

// What a group of operators may do, as the rights window stores it: a right
// class (by its name, "rcCustomer") and the bits of Right_Group_RightType
// (new 1, edit 2, delete 4, read 8, system 16, review 32: KzRightBits of the client). The system
// group (Right_Module_IsSystem) holds every bit of every class. Every guard of
// the server asks here, so there is one answer to "may this group do that".
//
// Every call of every session asks, so a group's rows are read once and kept
// per connection of the pool: the answer is a lookup. What this server writes
// to the rights tables is seen at once (the server calls forgetAll after such
// a write); what another program writes is seen within kFreshForMs, and at
// the next login of a member of the group.
class KzGroupRights
{
public:
    enum Bit { New = 1, Edit = 2, Delete = 4, ReadOnly = 8, System = 16, Review = 32 };

    // How long a group's rows are trusted without reading them again.
    static constexpr qint64 kFreshForMs = 5000;

    // Whether the group holds every bit of `bits` for the class, or is the
    // system group; false for an empty group.
    static bool holds(TKzRemoteObject &ro, const QString &groupId, const QString &className, int bits);

    // Whether the group is the system group.
    static bool isSystemGroup(TKzRemoteObject &ro, const QString &groupId);

    // The users whose records the group's members see besides their own
    // (Right_QueryRight), by User_ID in upper case.
    static QSet<QString> scopeUsers(TKzRemoteObject &ro, const QString &groupId);
    // Whether the group's data scope has a row of exactly this User_ID (as
    // `Right_QueryRight.User_ID = userId` would find it).
    static bool scopeLists(TKzRemoteObject &ro, const QString &groupId, const QString &userId);

    // Whether a table name, or a statement's text, reaches the rights tables
    // (Right_Module, Right_Group, Right_Class, Right_UserRight, Right_QueryRight).
    static bool touchesRights(const QString &tablesOrText);
    // Drops every kept answer: after this server wrote rights rows.
    static void forgetAll();
    // Drops what is kept about one group: a member logs in and starts from
    // what the database holds now.
    static void forgetGroup(const QString &groupId);
};
