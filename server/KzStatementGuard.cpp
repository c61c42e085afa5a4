/*
 * Judges a catalogued statement by its name and parameters before it runs. checkStatement() first
 * refuses a condition-built write that has no conditions, then looks the name up in three tables:
 * daily strategies go to checkStrategy(), deletes of a party to checkPartyDelete(), and deletes of
 * a document to a review test. A refusal is a thrown KzError, and a plain return means that no
 * rule objected. The checks read the stored options, owners and review flags through the caller's
 * remote object.
 */
#include "server/KzStatementGuard.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzSqlLexer.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "server/KzGroupRights.h"
#include "server/KzGuardRows.h"
#include "server/KzReviewGuard.h"
#include "server/KzSessionIdentity.h"
#include "server/KzTableRights.h"
#include "server/KzUserScope.h"
#include "server/KzWriteGuard.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// A daily strategy: the condition sets the client sends (one of them, each
// name once) and the option that enables it and holds its days.
struct Strategy
{
    const char *queryName;
    // The FieldValue of the SystemOptions row in Lookup that strategyDays() reads.
    const char *option;
    // An empty second set means there is no alternative. sameConditionNames() never matches an
    // empty set, so a request without conditions cannot slip through it.
    QStringList conditions[2];
};

const QList<Strategy> &strategies()
{
    // The trailing '<' is part of the condition name and matters: checkStrategy() treats the value
    // of such a condition as the cut-off day.
    static const QList<Strategy> list = {
        {"DM_Client_ActiveStrategy",
         "ActiveStrategyEnabled",
         {{QStringLiteral("Cust_LastTime<")}, {QStringLiteral("Cust_RegTime<"), QStringLiteral("Cust_LastTime")}}},
        {"DM_Client_SaleStrategy",
         "SaleStrategyEnabled",
         {{QStringLiteral("Sale_Order_Date<"), QStringLiteral("Sale_Order_Review")}, {}}},
        {"DM_Client_SaleStrategy_1", "SaleStrategyEnabled", {{QStringLiteral("Cust_RegTime<")}, {}}},
        {"DM_Client_SalesForecastStrategy",
         "SalesForecastStrategyEnabled",
         {{QStringLiteral("SalesForecast_CompletedDate<"), QStringLiteral("SalesForecast_Completed")}, {}}},
        {"DM_Client_SalesForecastStrategy_1", "SalesForecastStrategyEnabled", {{QStringLiteral("Cust_RegTime<")}, {}}},
    };
    return list;
}

// A party deleted with everything it holds.
struct PartyDelete
{
    const char *queryName;
    // The literal placeholder of the statement that carries the party's key.
    const char *param;
    const char *table;
    const char *key;
    // The only party deletable is the user's own (the client offers the
    // delete only there); otherwise one in the session's scope.
    bool ownOnly;
    // Its documents: (table, column naming the party).
    QList<QPair<QString, QString>> documents;
};

const QList<PartyDelete> &partyDeletes()
{
    static const QList<PartyDelete> list = {
        {"CustomerManagerDM_DeleteCustomer",
         "&Cust_ID",
         "Customers",
         "Cust_ID",
         true,
         {{QStringLiteral("Sale_Order"), QStringLiteral("Cust_ID")},
          {QStringLiteral("Saleback_Order"), QStringLiteral("Cust_ID")}}},
        {"ChannelManager_DeleteChannel",
         "&Channel_ID",
         "Channel",
         "Channel_ID",
         false,
         {{QStringLiteral("Sale_Order"), QStringLiteral("Cust_ID")},
          {QStringLiteral("Saleback_Order"), QStringLiteral("Cust_ID")}}},
        {"ProvideManager_DeleteProvide",
         "&Provide_ID",
         "Provide",
         "Provide_ID",
         false,
         {{QStringLiteral("Stock"), QStringLiteral("Provide_ID")},
          {QStringLiteral("Stockback"), QStringLiteral("Provide_ID")}}},
    };
    return list;
}

// A document deleted by its key.
struct DocumentDelete
{
    const char *queryName;
    const char *param;
    const char *table;
};

const DocumentDelete kDocumentDeletes[] = {
    {"CustomerManagerDM_DeleteSale_OrderByID", "&Sale_Order_ID", "Sale_Order"},
    {"ContractManager_DeleteContract", "&Contract_ID", "Contract"},
    {"StockManagerDMForm_DeleteStock_OrderByID", "&Stock_ID", "Stock"},
    {"Product_RedressalManagerDM_Delete", "&Product_Redressal_ID", "Product_Redressal"},
    {"ChannelManagerDM_DeleteSaleback", "&Saleback_Order_ID", "Saleback_Order"},
    {"ProvideManager_DeleteStockback", "&Stockback_ID", "Stockback"},
};

// A function-local static is converted once and lives to the end of the program, so handing out a
// reference is fine.
const QString &deleteReviewedMessage()
{
    static const QString text = QString::fromUtf8("该单据已审核，不能删除！");
    return text;
}

const QString &partyReviewedMessage()
{
    static const QString text = QString::fromUtf8("该客户有已审核的销售单或退货单，不能删除！");
    return text;
}

QString statementText(const QVariant &v)
{
    return !v.isValid() || kzIsNull(v) ? QString() : v.toString().trimmed();
}

// The one text a literal placeholder is given ('x' as sent by the client);
// empty when it is given none or something else.
QString literalOf(const QString &customParams, const QVariant &customValues, const char *name)
{
    // Several values for the name, or several quoted texts in one value, give an empty result
    // instead of the first text, so that a check is not made on just one of the keys sent.
    const QVariantList given = kzCustomValues(customParams, customValues, QLatin1String(name));
    QStringList texts;
    if (given.size() != 1 || !kzQuotedTexts(given.first(), &texts) || texts.size() != 1)
        return QString();
    return texts.first().trimmed();
}

// Returns an invalid date for whatever it cannot read, which checkStrategy() refuses.
QDate dateOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate();
    case QMetaType::QDateTime: return value.toDateTime().date();
    case QMetaType::QString: {
        QVariant v = value;
        // Text of another kind, such as a raw expression, is not parsed as a date.
        if (GetValueKind(v) != vkText && GetValueKind(v) != vkDate)
            return QDate();
        const QString text = v.toString().trimmed();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // As a last resort the first ten characters are read, so an unreadable time of day does
        // not spoil the date.
        return dt.isValid() ? dt.date() : QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    }
    default: return QDate();
    }
}

// The stored option row: enabled ("yes" in Entry) and its days (U_Entry).
bool strategyDays(TKzRemoteObject &ro, const char *option, int *days)
{
    // False when the row is missing, the option is not exactly "yes" or the days are not a whole
    // number; the value in days then has no meaning.
    TKzDataBase &db = ro.database();
    const KzDataPacket rows =
        ro.GetData(QStringLiteral("select Entry, U_Entry from Lookup where FieldName = %1 and FieldValue = %2")
                       .arg(db.placeholder(1), db.placeholder(2)),
                   {QStringLiteral("SystemOptions"), QLatin1String(option)});
    if (rows.rows.isEmpty())
        return false;
    const KzRow row = rows.rows.first().toRow();
    if (statementText(row.value(0)) != QLatin1String("yes"))
        return false;
    bool ok = false;
    *days = statementText(row.value(1)).toInt(&ok);
    return ok;
}

bool sameConditionNames(const QVariantList &names, const QStringList &wanted)
{
    // Equal sizes plus each wanted name found exactly once make the two lists the same, whatever
    // their order or case. For wanted A and B, a request with A and A has the right size but
    // fails, because A counts twice.
    if (wanted.isEmpty() || names.size() != wanted.size())
        return false;
    QStringList given;
    for (const QVariant &n : names)
        given << n.toString().trimmed().toLower();
    for (const QString &w : wanted)
        if (given.count(w.toLower()) != 1)
            return false;
    return true;
}

// The client's conditions only: one of its condition sets, no raw
// expression, a cut-off day at least the option's days back (a day's grace
// for the clocks of client and server).
void checkStrategy(TKzRemoteObject &ro, const Strategy &s, const QVariantList &names, const QVariantList &values)
{
    if (!sameConditionNames(names, s.conditions[0]) && !sameConditionNames(names, s.conditions[1]))
        throw KzError(KzStatementGuard::noConditionsMessage());
    int days = 0;
    if (!strategyDays(ro, s.option, &days))
        throw KzError(KzTableRights::noRightMessage());
    // With 7 days and today the 20th, the latest cut-off is the 14th: 20 - 7 + 1. The 14th or
    // earlier passes, the 15th is refused.
    const QDate latest = QDate::currentDate().addDays(-days + 1);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QVariant value = values.value(i);
        // Applies to every condition, not just the cut-off, since a raw expression under a
        // permitted name could widen the statement's reach.
        if (value.typeId() == QMetaType::QString && GetValueKind(value) == vkRaw)
            throw KzError(KzStatementGuard::noConditionsMessage());
        if (!names.at(i).toString().trimmed().endsWith(u'<'))
            continue;
        const QDate cutOff = dateOf(values.value(i));
        if (!cutOff.isValid() || cutOff > latest)
            throw KzError(KzStatementGuard::noConditionsMessage());
    }
}

bool hasReviewedDocument(TKzRemoteObject &ro, const QString &table, const QString &column, const QString &party)
{
    // The flag column is named after its table: Sale_Order gives Sale_Order_Review. Table and
    // column come from the constants above and are put into the text, while the party's key is
    // bound as a parameter. A null flag counts as not reviewed.
    const QString flag = table + QLatin1String("_Review");
    TKzDataBase &db = ro.database();
    const KzDataPacket rows = ro.GetData(QStringLiteral("select 1 from %1 where %2 = %3 and coalesce(%4, 0) <> 0")
                                             .arg(table, column, db.placeholder(1), flag),
                                         {party});
    return !rows.rows.isEmpty();
}

void checkPartyDelete(TKzRemoteObject &ro, const KzSessionIdentity &who, const PartyDelete &d,
                      const QString &customParams, const QVariant &customValues)
{
    // An empty key means the request did not give exactly one literal, so it is refused before any
    // query.
    const QString party = literalOf(customParams, customValues, d.param);
    if (party.isEmpty())
        throw KzError(KzStatementGuard::noConditionsMessage());
    const auto stored =
        kzStoredRows(ro, QLatin1String(d.table), QLatin1String(d.key), {party}, {QStringLiteral("User_ID")});
    KzUserScope scope(ro, who);
    for (const QVariantList &row : stored.value(party)) {
        const QString owner = statementText(row.value(0));
        // For an ownOnly party a wider scope does not help: the owner must be the session's user,
        // or the group the system group. For the others, whatever the scope owns may go.
        const bool allowed = d.ownOnly ? owner.compare(who.userId, Qt::CaseInsensitive) == 0 || scope.isSystemGroup()
                                       : scope.owns(owner);
        if (!allowed)
            throw KzError(KzTableRights::otherUsersMessage());
    }
    // The flag also picks the wording, as the party message speaks of a customer; another ownOnly
    // entry would get that text too.
    for (const auto &doc : d.documents)
        if (hasReviewedDocument(ro, doc.first, doc.second, party))
            throw KzError(d.ownOnly ? partyReviewedMessage() : deleteReviewedMessage());
}

} // namespace

const QString &KzStatementGuard::noConditionsMessage()
{
    static const QString text = QString::fromUtf8("批量修改必须带有条件，服务器拒绝执行！");
    return text;
}

bool KzStatementGuard::buildsWriteConditions(const QString &queryName)
{
    // A name the catalogue does not know counts as no conditional write.
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(queryName);
    if (!entry)
        return false;
    // The word boundary keeps a longer name that merely begins with @where from matching.
    static const QRegularExpression where(QStringLiteral(R"(@where\b)"), QRegularExpression::CaseInsensitiveOption);
    const QString text = entry->text(KzDialect::PostgreSQL);
    // Both halves are needed: a query that only reads may run without conditions, and a write with
    // a fixed where clause takes none from the request.
    return text.contains(where) && !KzWriteGuard::writtenTables(text).isEmpty();
}

void KzStatementGuard::checkStatement(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                                      const QVariantList &names, const QVariantList &values,
                                      const QString &customParams, const QVariant &customValues)
{
    // This comes first because it covers the whole catalogue, while the loops below know only
    // their listed names. Those are compared case-sensitively and no name is in two tables, so at
    // most one of the special checks applies to a statement.
    if (buildsWriteConditions(queryName) && names.isEmpty())
        throw KzError(noConditionsMessage());
    for (const Strategy &s : strategies())
        if (queryName == QLatin1String(s.queryName))
            checkStrategy(ro, s, names, values);
    for (const PartyDelete &d : partyDeletes())
        if (queryName == QLatin1String(d.queryName))
            checkPartyDelete(ro, who, d, customParams, customValues);
    for (const DocumentDelete &d : kDocumentDeletes) {
        if (queryName != QLatin1String(d.queryName))
            continue;
        // The key is read from the same parameters the statement is given, so the review test
        // looks at the document named in the request.
        const QString id = literalOf(customParams, customValues, d.param);
        if (KzReviewGuard::isReviewed(ro, QLatin1String(d.table), id))
            throw KzError(deleteReviewedMessage());
    }
}
