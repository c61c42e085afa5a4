#pragma once

#include <QString>

class TKzRemoteObject;
struct KzSessionIdentity;

// Whose rows a session may change: its own user's, those of the users its
// group's data scope (Right_QueryRight) lists, and the public pool's (the
// daily strategy's owner, whose customers anybody may take); the system
// group's, everybody's. The data scope is the group's as KzGroupRights
// keeps it: a lookup, refreshed as the group's rights are.
class KzUserScope
{
public:
    // The owner of the customers nobody owns any more.
    static const QString &publicAccountId();

    KzUserScope(TKzRemoteObject &ro, const KzSessionIdentity &who);

    // Whether rows owned by `userId` are the session's to change; an empty
    // owner (a row nobody owns) is.
    bool owns(const QString &userId);

    bool isSystemGroup();

private:
    TKzRemoteObject &m_ro;
    const KzSessionIdentity &m_who;
    int m_system = -1;
};
