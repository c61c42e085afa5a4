#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TKzRemoteObject;
struct KzDeltaPacket;
struct KzSessionIdentity;

// What an UpdateData may write, table by table: for each of insert, update
// and delete the rights of which one permits it (the right the client's
// window checks before it saves), and for tables whose rows belong to a user
// that the rows are the session's to change, as stored and as written (a
// party's last contact alone may move to today on any user's row). The
// tables KzWriteGuard, KzSettingsGuard and KzMailboxGuard judge are theirs;
// a table named nowhere is written by nobody over the wire.
class KzTableRights
{
public:
    // The refusals, one per case.
    static const QString &noRightMessage();
    static const QString &otherUsersMessage();

    // Whether the table has a row here.
    static bool hasRule(const QString &table);
    // Whether another guard judges the table's writes.
    static bool guardedElsewhere(const QString &table);

    // KzError, before anything is written, when a delta writes a table
    // without the right of its operation, reaches rows of users outside the
    // session's scope or gives rows to them. `keys` are the key fields, one
    // per table.
    static void checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                            const QStringList &keys, const QList<KzDeltaPacket> &deltas);

    // Whether the group holds one of the rights a write of `kind` (1 insert,
    // 2 update, 4 delete) to the table needs. False for a table without a row.
    static bool permits(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &table, int kind);
};
