#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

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

    // The same for a known entry; false when refused.
    static bool allows(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry &entry,
                       const QString &customParams, const QVariant &customValues);
};
