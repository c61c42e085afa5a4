/*
 * Computes and reserves serial numbers through three callables built over either a KzRoad or a
 * TDM_DataAccessForm, so one piece of logic serves both. The constructor resolves the option key
 * to a query, table and column. claim() takes the series' lock row before it reads anything, so
 * the caller must store the returned number in that same unit of work. The lock functions at the
 * end reuse the lock statement for single values, under names made of a kind and a digest.
 */
#include "client/core/KzSerialClaim.h"
#include "client/core/KzWhereParams.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzRoad.h"
#include "client/core/KzSerialNumbers.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

// An empty result, a row without columns and a null cell all read as the empty string, which
// next() turns into the first number of a series and exists() into zero, meaning not taken.
QString firstValue(const KzDataPacket &packet)
{
    if (packet.rows.isEmpty() || packet.rows.first().isEmpty())
        return QString();
    const QVariant &v = packet.rows.first().first();
    return kzIsNull(v) ? QString() : v.toString();
}

} // namespace

KzSerialCalls KzSerialCalls::of(KzRoad &road)
{
    KzSerialCalls calls;
    // The lambdas hold the road by reference, so it must outlive these calls and every
    // KzSerialClaim that keeps a copy of them.
    calls.getData = [&road](const QString &q, const QVariantList &p, const QVariantList &v, const QString &cp,
                            const QVariantList &cv) { return road.GetData(q, p, v, cp, cv); };
    calls.execSQL = [&road](const QString &q, const QVariantList &p, const QVariantList &v, const QString &cp,
                            const QVariantList &cv) { road.ExecSQL(q, p, v, cp, cv, QString()); };
    calls.inWork = [&road] { return road.inWork(); };
    return calls;
}

KzSerialCalls KzSerialCalls::of(TDM_DataAccessForm &dataAccess)
{
    KzSerialCalls calls;
    calls.getData = [&dataAccess](const QString &q, const QVariantList &p, const QVariantList &v, const QString &cp,
                                  const QVariantList &cv) { return dataAccess.GetData(q, p, v, cp, cv); };
    calls.execSQL = [&dataAccess](const QString &q, const QVariantList &p, const QVariantList &v, const QString &cp,
                                  const QVariantList &cv) { dataAccess.ExecSQL(q, p, v, cp, cv, QString()); };
    calls.inWork = [&dataAccess] { return dataAccess.InWork(); };
    return calls;
}

KzSerialClaim::KzSerialClaim(KzSerialCalls calls, const QString &optionKey, const QString &prefix, int length)
    : m_calls(std::move(calls)), m_kind(kzSerialKind(optionKey)), m_prefix(prefix), m_length(length)
{
    // The other methods dereference m_kind without a check, so an unknown key has to end
    // construction here.
    if (!m_kind)
        throw KzError(kzUiText(QStringLiteral("KzSerialClaim_UnknownKind")).arg(optionKey));
}

QString KzSerialClaim::highestInUse()
{
    return firstValue(
        m_calls.getData(m_kind->queryName, {}, {}, QStringLiteral("&Prefix,&Len,&Max"),
                        {kzQuotedLiteral(m_prefix), m_length, kzQuotedLiteral(KzSerialNumbers::GetMaxStr(m_length))}));
}

QString KzSerialClaim::next()
{
    const QString highest = highestInUse();
    // The prefix is cut off by its length alone: with prefix "KH" and length 4, "KH0041" leaves
    // "0041" and gives "KH0042". With no number in use the tail is empty and the result is
    // "KH0001".
    return m_prefix + KzSerialNumbers::GetSerialNO(highest.mid(m_prefix.size()), m_length);
}

bool KzSerialClaim::exists(const QString &number)
{
    const KzDataPacket found =
        m_calls.getData(QStringLiteral("DM_Client_SerialNOExists"), {}, {}, QStringLiteral("&Table,&Column,&SerialNO"),
                        {m_kind->tableName, m_kind->columnName, kzQuotedLiteral(number)});
    return firstValue(found).toLongLong() > 0;
}

QString KzSerialClaim::claim(const QString &typed, const QString &takenMessage)
{
    if (!m_calls.inWork())
        throw KzError(kzUiText(QStringLiteral("KzSerialClaim_NoUnitOfWork")));
    // The lock row's update waits for any other unit holding the series and
    // keeps the series until this unit ends.
    m_calls.execSQL(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
                    {kzQuotedLiteral(m_kind->optionKey)});
    // A typed number is compared as a whole and returned unchanged; neither the prefix nor the
    // length is imposed on it.
    if (!typed.isEmpty()) {
        if (exists(typed)) {
            const QString pattern =
                takenMessage.isEmpty() ? kzUiText(QStringLiteral("KzSerialClaim_Taken")) : takenMessage;
            throw KzError(QString(pattern).replace(QLatin1String("%1"), typed).replace(QLatin1String("%s"), typed));
        }
        return typed;
    }
    const QString number = next();
    // Only when every tail below all nines is in use can the next one exist.
    if (exists(number))
        throw KzError(kzUiText(QStringLiteral("DM_ClientForm_GetSerialNOError")));
    return number;
}

namespace {

// The lock row's name of one value. A digest keeps every value within the
// lock name's length.
QString valueLockName(const QString &kind, const QString &value)
{
    // Trimming and lower-casing come before hashing, so " Ann" and "ann" share one lock row. The
    // hex digest has 40 characters however long the value is.
    const QByteArray digest =
        QCryptographicHash::hash(value.trimmed().toLower().toUtf8(), QCryptographicHash::Sha1).toHex();
    return kind + u':' + QString::fromLatin1(digest);
}

} // namespace

void kzLockValue(const KzSerialCalls &calls, const QString &kind, const QString &value)
{
    if (!calls.inWork())
        throw KzError(kzUiText(QStringLiteral("KzSerialClaim_NoUnitOfWork")));
    calls.execSQL(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
                  {kzQuotedLiteral(valueLockName(kind, value))});
}

void kzLockValues(const KzSerialCalls &calls, const QString &kind, const QStringList &values)
{
    if (!calls.inWork())
        throw KzError(kzUiText(QStringLiteral("KzSerialClaim_NoUnitOfWork")));
    // Each lock row once (one statement may not change a row twice), in order.
    QStringList names;
    names.reserve(values.size());
    for (const QString &value : values)
        names.append(valueLockName(kind, value));
    names.sort();
    // Duplicates are dropped after hashing because different spellings can yield the same name;
    // removing them keeps the sorted order.
    names.removeDuplicates();
    if (names.isEmpty())
        return;
    if (names.size() == 1) {
        calls.execSQL(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
                      {kzQuotedLiteral(names.first())});
        return;
    }
    // One bound text whatever the number of names (a list of markers would
    // meet SQLite's limit on a function's arguments).
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact);
    calls.execSQL(QStringLiteral("DM_Client_LockSerialValues"), {}, {}, QStringLiteral("&Series"),
                  {kzQuotedLiteral(QString::fromUtf8(json))});
}
