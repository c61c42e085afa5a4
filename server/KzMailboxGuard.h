#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class TKzRemoteObject;
struct KzDeltaPacket;
struct KzSessionIdentity;

// Guards the users' mailboxes: the mail accounts, the proxy rows, the
// folders, the mails with their attachments, and the index rows that tell a
// receive which mails of an account it holds. A session reads the mailbox of
// its own user, and those of the users of its group's data scope when the
// group holds the System right of "rcMailOther" (the mail window's view of
// other users' mail); it changes only its own user's, except that marking
// a mail it may read as read (or its receipt as answered) is a reader's
// change. Each guarded mail query must name the mailbox it reads (an
// account, a mail, a folder, an attachment or a user), so that whatever
// else it asks, it reaches no other.
class KzMailboxGuard
{
public:
    // KzError when the catalogued read reaches a mailbox the session may not
    // read, or does not say which mailbox it reads. Returns the custom values
    // to run the read with: the account list of a session that reads no
    // other user's mail leaves out the data scope's accounts.
    static QVariant checkRead(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                              const QVariantList &names, const QVariantList &values, const QString &customParams,
                              const QVariant &customValues);

    // KzError when a delta of a mail table writes another user's mailbox (as
    // stored, or as written).
    static void checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                            const QStringList &keys, const QList<KzDeltaPacket> &deltas);

    // KzError when a catalogued mail statement reaches another user's account
    // or folders, or a built-in folder.
    static void checkStatement(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                               const QString &customParams, const QVariant &customValues);

    // The catalogued reads and statements this guard names.
    static QStringList guardedQueries();
};
