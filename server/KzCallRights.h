#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

class TKzRemoteObject;
struct KzCatalogueEntry;
struct KzSessionIdentity;

// The right and data scope of a catalogued call (GetData / ExecSQL), as the
// catalogue names them beside each query's text: the session's group must
// hold the right the client checks before it makes that call, and every
// parameter that names whose data is read or written must name the session's
// own user or group or a user its group may see. Anything else is refused
// before any SQL of the call runs. The system group holds every right and
// every scope. Names the program's catalogue does not know (entries a later
// program or an administrator put into table SQLText) are not judged here.
class KzCallRights
{
public:
    // The one message of a refused call.
    static QString refusal();

    // KzError(refusal()) when the session may not make the call.
    static void check(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                      const QString &customParams, const QVariant &customValues);
    // The same for the entry the caller already found (null: not catalogued).
    static void check(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry *entry,
                      const QString &customParams, const QVariant &customValues);

    // The same for a known entry; false when refused.
    static bool allows(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry &entry,
                       const QString &customParams, const QVariant &customValues);

    // After a read: KzError(refusal()) when a row of its result lies outside
    // the session's scope on a column the entry scopes (a customer's tab read
    // by the key of another user's customer). The rows are judged, not the
    // request, so no form of condition reads past the scope.
    static void checkRows(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                          const QByteArray &packet);
    static void checkRows(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry *entry,
                          const QByteArray &packet);
    static bool rowsInScope(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry &entry,
                            const QByteArray &packet);

    // The result columns a read leaves out for the session: those the entry
    // gives only to holders of a right the session's group lacks. Empty when
    // it keeps every column.
    static std::function<bool(const QString &)> withheldColumns(TKzRemoteObject &ro, const KzSessionIdentity &who,
                                                                const QString &queryName);
    static std::function<bool(const QString &)> withheldColumns(TKzRemoteObject &ro, const KzSessionIdentity &who,
                                                                const KzCatalogueEntry *entry);
};
