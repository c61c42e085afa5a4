#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TKzRemoteObject;
struct KzDeltaPacket;
struct KzSessionIdentity;

// Reviewed documents (orders, returns, purchases, transfers, quotes,
// contracts, expenses, work plans) stand as their review left them: only a
// holder of the document's review right (System bit of its review class)
// reviews or unreviews one, and while it is reviewed only he changes its
// amounts, its party, its review state or its lines, or deletes it. Other
// fields (a delivery note, a memo) stay open to whoever may edit the
// document. A review is signed with the session's own user name.
class KzReviewGuard
{
public:
    static const QString &reviewedMessage();
    // A review signed with another user's name.
    static const QString &reviewerMessage();

    // KzError, before anything is written, when a delta reviews or
    // unreviews a document, or changes what a reviewed document holds,
    // without the review right. `keys` are the key fields, one per table.
    static void checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                            const QStringList &keys, const QList<KzDeltaPacket> &deltas);

    // The review class of the document table (or of the document a line
    // table belongs to); empty for other tables.
    static QString reviewClassOf(const QString &table);

    // Whether the stored document `id` of `table` is reviewed.
    static bool isReviewed(TKzRemoteObject &ro, const QString &table, const QString &id);
};
