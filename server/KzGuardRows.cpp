/*
 * Turns a delta packet, the stored rows it reaches and a request's parameters into plain lists
 * that a guard can judge. kzDeltaChanges pairs old and new rows into changes; their keys can go to
 * kzStoredRows, which reads the matching rows from the database, and kzWrittenValue reads the new
 * values through them. The remaining functions need no database and pick values out of request
 * parameters by name or form. Nothing is kept between calls, but the changes point into the delta,
 * so it must outlive them unmodified.
 */
#include "server/KzGuardRows.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzSqlLexer.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

#include <QSet>

namespace {

// Keys looked up per statement: far below every bind limit.
constexpr qsizetype kKeysPerLookup = 200;

// A missing key column, or a row too short for it, gives an invalid QVariant, which kzStoredRows
// leaves out of its lookup.
QVariant keyOf(const KzDeltaRow &row, int keyField)
{
    return keyField >= 0 && keyField < row.values.size() ? row.values.at(keyField) : QVariant();
}

} // namespace

QList<KzDeltaChange> kzDeltaChanges(const KzDeltaPacket &delta, const QString &keyColumn)
{
    QSet<QString> names;
    for (const KzFieldDef &f : delta.fields) {
        // Compared trimmed and in lower case, so " Name" and "NAME" count as the same column.
        const QString lower = f.name.trimmed().toLower();
        if (names.contains(lower))
            throw KzError(QStringLiteral("更新数据中的字段%1重复！").arg(f.name));
        names.insert(lower);
    }
    const int keyField = delta.fieldIndex(keyColumn.trimmed());
    QList<KzDeltaChange> changes;
    for (qsizetype i = 0; i < delta.rows.size(); ++i) {
        const KzDeltaRow &row = delta.rows.at(i);
        switch (row.status) {
        case KzUpdateStatus::Inserted: changes.append({KzDeltaChange::Insert, QVariant(), &row}); break;
        case KzUpdateStatus::Deleted: changes.append({KzDeltaChange::Delete, keyOf(row, keyField), nullptr}); break;
        case KzUpdateStatus::Unmodified:
            // The old values, then the changed row (the engine pairs them the same way).
            if (i + 1 < delta.rows.size() && delta.rows.at(i + 1).status == KzUpdateStatus::Modified) {
                // The key comes from the old row, since the changed row may carry a new key. Rows
                // Unmodified, Modified, Inserted thus give one Update and one Insert; the extra
                // step of i keeps the Modified row from being met again.
                changes.append({KzDeltaChange::Update, keyOf(row, keyField), &delta.rows.at(i + 1)});
                ++i;
            }
            break;
        case KzUpdateStatus::Modified: break; // without its old row it carries no key: the engine skips it
        }
    }
    return changes;
}

QVariant kzWrittenValue(const KzDeltaPacket &delta, const KzDeltaChange &change, const QString &field)
{
    const int index = delta.fieldIndex(field);
    // A delete has no row, so it ends here too and writes nothing.
    if (!change.row || index < 0 || !change.row->isAssigned(index) || index >= change.row->values.size())
        return QVariant();
    const QVariant v = change.row->values.at(index);
    // An insert that leaves a field unassigned writes null.
    return v.isValid() ? v : kzNull();
}

QHash<QString, QList<QVariantList>> kzStoredRows(TKzRemoteObject &ro, const QString &table, const QString &keyColumn,
                                                 const QVariantList &keys, const QStringList &columns)
{
    // The table and key names put into the statement are the schema's own spelling, not the
    // caller's text.
    const KzTableDef *def = KzSchema::builtIn().table(table.trimmed());
    const KzColumnDef *key = def ? def->column(keyColumn.trimmed()) : nullptr;
    if (!key)
        throw KzError(QStringLiteral("主键字段%1不是表%2的字段！").arg(keyColumn, table));
    QHash<QString, QList<QVariantList>> stored;
    QVariantList wanted;
    // A null key equals no row in SQL, so it is dropped; with no keys left, no statement runs and
    // the result is empty.
    for (const QVariant &k : keys)
        if (!kzIsNull(k) && k.isValid())
            wanted.append(k);
    TKzDataBase &db = ro.database();
    // 450 keys make three statements of 200, 200 and 50; the placeholders are numbered from 1
    // again in each.
    for (qsizetype from = 0; from < wanted.size(); from += kKeysPerLookup) {
        const QVariantList part = wanted.mid(from, kKeysPerLookup);
        QStringList marks;
        for (qsizetype i = 0; i < part.size(); ++i)
            marks << db.placeholder(int(i + 1));
        const QString sql = QStringLiteral("select %1, %2 from %3 where %1 in (%4)")
                                .arg(key->name, columns.join(QLatin1String(", ")), def->name, marks.join(u','));
        const KzDataPacket rows = ro.GetData(sql, part);
        for (qsizetype r = 0; r < rows.rows.size(); ++r) {
            const KzRow row = rows.rows.at(r).toRow();
            // Grouped by the key as the database returned it, which may be spelled differently
            // from the key asked for. The key is cut off, so index 0 of a kept row is the first of
            // the columns.
            stored[row.value(0).toString()].append(row.mid(1));
        }
    }
    return stored;
}

QVariantList kzCustomValues(const QString &customParams, const QVariant &customValues, const QString &name)
{
    // A single value counts as a list of one, and null as an empty list.
    const QVariantList values = customValues.typeId() == QMetaType::QVariantList ? customValues.toList()
        : kzIsNull(customValues) || !customValues.isValid()                      ? QVariantList()
                                                                                 : QVariantList{customValues};
    const QStringList pieces = customParams.split(u',');
    QVariantList found;
    // Names and values pair by position: "A,B,a" with 1, 2, 3 gives 1 and 3 for the name "a". A
    // name beyond the last value is ignored.
    for (qsizetype i = 0; i < pieces.size() && i < values.size(); ++i)
        if (pieces.at(i).compare(name, Qt::CaseInsensitive) == 0)
            found.append(values.at(i));
    return found;
}

bool kzQuotedTexts(const QVariant &value, QStringList *texts)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    QVariantList items;
    // Parsed into a local list first, so on false the caller's texts stay as they were.
    if (!KzSqlLexer::parseValueList(value.toString(), false, &items))
        return false;
    texts->clear();
    for (const QVariant &item : std::as_const(items))
        texts->append(item.toString());
    return true;
}

QStringList kzEqualTexts(const QVariantList &names, const QVariantList &values, const QString &field)
{
    QStringList texts;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        if (names.at(i).typeId() != QMetaType::QString)
            continue;
        QString name = names.at(i).toString();
        // One sign is cut at most: "F=" becomes "F", while "F>=" becomes "F>" and fails the
        // comparison below, as it is no equality.
        if (name.endsWith(u'='))
            name.chop(1);
        if (name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        QVariant value = values.at(i);
        if (value.typeId() != QMetaType::QString || GetValueKind(value) != vkText)
            continue;
        texts.append(value.toString());
    }
    return texts;
}
