#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include "common/schema/KzSchema.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

// What the database tests bind for a seed value: the plain text form each
// dialect accepts, or nothing for null.
struct SeedParam
{
    bool isNull = false;
    bool isBlob = false;
    QByteArray bytes; // UTF-8 text, or the raw bytes of a blob
};

inline SeedParam seedParam(const QVariant &v)
{
    SeedParam p;
    if (kzIsNull(v)) {
        p.isNull = true;
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: p.bytes = v.toBool() ? "1" : "0"; break;
    case QMetaType::QDateTime: p.bytes = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(); break;
    case QMetaType::QByteArray:
        p.isBlob = true;
        p.bytes = v.toByteArray();
        break;
    default:
        if (v.typeId() == qMetaTypeId<KzMoney>())
            p.bytes = v.value<KzMoney>().toString().toUtf8();
        else
            p.bytes = v.toString().toUtf8();
    }
    return p;
}

// "insert into T (A,B) values (<p>1,<p>2)" with the dialect's placeholders.
inline QString seedInsertSql(const KzSeedRow &row, const QString &marker)
{
    QStringList params;
    for (int i = 0; i < row.columns.size(); ++i)
        params << marker + QString::number(i + 1);
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(row.table, row.columns.join(u','), params.join(u','));
}

// How many seed rows the schema gives a table, over every module's seeds.
inline qsizetype seededRowsOf(const KzSchema &schema, const QString &table)
{
    qsizetype n = 0;
    for (const KzSeedRow &row : schema.seedRows())
        n += row.table.compare(table, Qt::CaseInsensitive) == 0;
    return n;
}
