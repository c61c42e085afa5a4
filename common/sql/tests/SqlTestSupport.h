#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

// One request to the where-builder, as a table of cases writes it.
struct SqlRequest
{
    QString templ;
    QVariantList params;
    QVariantList values;
    QString customParams;
    QVariant customValues;
    KzPlaceholderSpecs placeholders;

    KzBuiltSql build(KzDialect dialect) const
    {
        return BuildSQL(dialect, templ, placeholders, params, values, customParams, customValues);
    }
};

// Bound values written as "i:5", "d:1.5", "m:12.5", "s:abc" or "null", so a
// table of cases states the type of each value as well as its text.
inline QString describeBinds(const QVariantList &binds)
{
    QStringList out;
    for (const QVariant &v : binds) {
        if (kzIsNull(v))
            out << QStringLiteral("null");
        else if (v.typeId() == QMetaType::LongLong)
            out << QStringLiteral("i:") + QString::number(v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            out << QStringLiteral("d:") + QString::number(v.toDouble());
        else if (v.typeId() == qMetaTypeId<KzMoney>())
            out << QStringLiteral("m:") + v.value<KzMoney>().toString();
        else if (v.typeId() == QMetaType::QString)
            out << QStringLiteral("s:") + v.toString();
        else
            out << QStringLiteral("?:") + QString::fromLatin1(v.typeName());
    }
    return out.join(QStringLiteral(" | "));
}

// The SQLite form of an expected PostgreSQL text: "?n" markers, plain like.
inline QString sqliteForm(QString pg)
{
    return pg.replace(QLatin1Char('$'), QLatin1Char('?')).replace(QLatin1String(" ilike "), QLatin1String(" like "));
}

inline QString withMarker(const QString &text)
{
    return QStringLiteral("{02E2C011-5059-4D73-B00B-C5F834FB49DF}") + text;
}
