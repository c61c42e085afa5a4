#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "common/packet/DataPacket.h"

class TKzRemoteObject;

// What the guards of the server need to judge a call by the rows it reaches:
// the changes of a delta as the engine will apply them, the stored rows those
// changes reach, and the values a request gives its placeholders.

// One change of a delta. An update or a delete reaches the stored rows whose
// key column holds `key`; an insert or an update writes the fields of `row`.
struct KzDeltaChange
{
    enum Kind { Insert, Update, Delete };
    Kind kind = Insert;
    QVariant key;
    const KzDeltaRow *row = nullptr; // new values (insert, update)
};

// The changes of a delta in its order. KzError when the delta names one
// column twice (in two spellings the engine would write only one of them, so
// a guard could be shown the other).
QList<KzDeltaChange> kzDeltaChanges(const KzDeltaPacket &delta, const QString &keyColumn);

// The value a change writes to `field`; invalid when it writes none (an
// update that leaves the field alone, or a packet without the field).
QVariant kzWrittenValue(const KzDeltaPacket &delta, const KzDeltaChange &change, const QString &field);

// The stored rows of `table` whose `keyColumn` holds one of `keys` (compared
// as the database compares them), with `columns`, grouped by the key's text.
// KzError when `keyColumn` is not a column of the table.
QHash<QString, QList<QVariantList>> kzStoredRows(TKzRemoteObject &ro, const QString &table, const QString &keyColumn,
                                                 const QVariantList &keys, const QStringList &columns);

// The values a request gives the custom placeholder `name` (every piece of
// CustomParams that names it, case ignored: the engine takes one of them).
QVariantList kzCustomValues(const QString &customParams, const QVariant &customValues, const QString &name);

// The texts of a placeholder of kind literal or list ("'a'" or "'a','b'");
// false when the value is of another form.
bool kzQuotedTexts(const QVariant &value, QStringList *texts);

// The texts that where-parameters named `field` (as "F" or "F=", case
// ignored) compare the field with for equality; raw expressions and values
// that are not texts are left out.
QStringList kzEqualTexts(const QVariantList &names, const QVariantList &values, const QString &field);
