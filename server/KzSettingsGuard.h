#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TKzRemoteObject;
struct KzDeltaPacket;
struct KzSessionIdentity;

// Guards what every client reads: the UI texts, the system options, the
// departments and the lookup lists (rows of table Lookup, told apart by their
// FieldName), and the statements that change every customer at once. Each
// needs the System right of the class whose window writes it in the client;
// rows that every user writes for himself or for a window anyone may use
// (grid layouts, search templates, group trees, address-book types, channel
// regions, the mail timer, the daily strategy mark) need none.
class KzSettingsGuard
{
public:
    // The right class (System bit) a Lookup row with these values needs;
    // empty when any user may write it.
    static QString classFor(const QString &fieldName, const QString &fieldValue);

    // KzError when a delta of table Lookup inserts, changes or deletes a row
    // (as stored, and as written) that the session's group may not write.
    // `keys` are the key fields, one per table.
    static void checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                            const QStringList &keys, const QList<KzDeltaPacket> &deltas);

    // KzError when the catalogued statement is one that changes every
    // customer and the group lacks its right.
    static void checkStatement(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName);

    // KzError unless the group may edit the UI texts: reseeding puts the
    // program's texts over everybody's.
    static void checkTextReset(TKzRemoteObject &ro, const KzSessionIdentity &who);
};
