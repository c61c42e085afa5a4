#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class TKzRemoteObject;
struct KzSessionIdentity;

// The catalogued statements that change many rows, or rows that belong to
// others, run only as the client runs them: a statement whose where clause
// the request builds never runs without conditions; the daily strategies
// only with their own conditions and the cut-off day the options set; the
// deletes of a customer, channel or supplier only of a party the session
// may delete, and of no party with reviewed documents; the deletes of a
// document never of a reviewed one.
class KzStatementGuard
{
public:
    static const QString &noConditionsMessage();

    // KzError before anything runs when the request breaks one of the rules.
    static void checkStatement(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                               const QVariantList &names, const QVariantList &values, const QString &customParams,
                               const QVariant &customValues);

    // Whether the catalogue's statement changes rows chosen by a where
    // clause that the request builds.
    static bool buildsWriteConditions(const QString &queryName);
};
