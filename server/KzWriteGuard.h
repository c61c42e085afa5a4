#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TKzRemoteObject;
struct KzDeltaPacket;
struct KzSessionIdentity;

// Guards the tables that decide who may do what: the users, the rights and
// the operators' passwords. A write to them needs the System right of the
// class that edits them ("rcRight", "rcUser") in the session's group; the one
// exception is a user changing only his own password. The query catalogue
// needs the rights window's right too: whoever writes it decides what ExecSQL
// runs. The system log is written by no client at all: its entries come from
// the engine's log writer with the session's proven user and address, and
// the only delete is the purge of old entries. Stored passwords are hashed here, so a client never sends or receives
// a stored hash.
class KzWriteGuard
{
public:
    enum WriteKind { Insert = 1, Update = 2, Delete = 4 };

    // The kinds of write a delta makes (Insert, Update, Delete or'ed).
    static int writeKindsOf(const KzDeltaPacket &delta);

    // Tables a statement text writes to, lower case, with the kinds of write.
    static QHash<QString, int> writtenTables(const QString &sqlText);

    // The right classes of which one (System bit) permits a write of `kind` to
    // `table`; empty for a table that is not guarded.
    static QStringList classesFor(const QString &table, WriteKind kind);

    // KzError when the statement writes a guarded table without the right,
    // or writes the system log at all; `logPurge`: the statement is the
    // catalogue's own log purge, whose delete of old entries is let through.
    static void checkStatement(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &sqlText,
                               bool logPurge = false);

    // KzError when a delta writes a guarded table without the right, or the
    // system log whatever the rights; `keys`
    // are the key fields, one per table. Replaces every password the deltas
    // assign by its salted hash.
    static void checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                            const QStringList &keys, QList<KzDeltaPacket> &deltas);

    // Whether the group holds the System right (16) of the class, or is the
    // system group.
    static bool hasSystemRight(TKzRemoteObject &ro, const QString &groupId, const QString &className);

    static bool isPasswordColumn(const QString &name);

    // Table SystemLog: written only by the engine's log writer, never by a
    // client's delta or statement.
    static bool isLogTable(const QString &table);
    // Whether the query is the log purge run at login, with the catalogue's
    // own text (a rewritten catalogue row is no purge).
    static bool isLogPurge(TKzRemoteObject &ro, const QString &queryName, const QString &templateText);
};
