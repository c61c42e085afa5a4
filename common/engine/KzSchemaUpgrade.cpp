#include "common/engine/KzSchemaUpgrade.h"

#include <QHash>
#include <QSet>

#include "common/engine/KzEngineLog.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"

namespace {

// Table name -> its column names, every name in lower case.
QHash<QString, QSet<QString>> existingColumns(TKzDataBase &db)
{
    const QString sql = db.dialect() == KzDialect::PostgreSQL
        ? QStringLiteral("select table_name, column_name from information_schema.columns "
                         "where table_schema = current_schema()")
        : QStringLiteral("select m.name, p.name from sqlite_master m join pragma_table_info(m.name) p "
                         "where m.type = 'table'");
    QHash<QString, QSet<QString>> out;
    for (const KzRow &row : db.query(sql).rows)
        out[row.at(0).toString().toLower()].insert(row.at(1).toString().toLower());
    return out;
}

QSet<QString> existingIndexes(TKzDataBase &db)
{
    const QString sql = db.dialect() == KzDialect::PostgreSQL
        ? QStringLiteral("select indexname from pg_indexes where schemaname = current_schema()")
        : QStringLiteral("select name from sqlite_master where type = 'index'");
    QSet<QString> out;
    for (const KzRow &row : db.query(sql).rows)
        out.insert(row.at(0).toString().toLower());
    return out;
}

} // namespace

QStringList kzMissingSchemaStatements(TKzDataBase &db, const KzSchema &schema)
{
    const QHash<QString, QSet<QString>> columns = existingColumns(db);
    const QSet<QString> indexes = existingIndexes(db);
    QStringList statements;
    for (const KzTableDef &table : schema.tables()) {
        const auto existing = columns.constFind(table.name.toLower());
        if (existing == columns.constEnd()) {
            statements << schema.createTableStatement(table, db.dialect());
            for (const KzIndexDef &index : table.indexes)
                statements << KzSchema::createIndexStatement(table, index);
            continue;
        }
        for (const KzColumnDef &column : table.columns) {
            if (existing->contains(column.name.toLower()))
                continue;
            if (table.primaryKey.contains(column.name, Qt::CaseInsensitive)) {
                qCWarning(kzEngineLog) << "key column" << column.name << "of table" << table.name
                                       << "is missing and cannot be added";
                continue;
            }
            statements << schema.addColumnStatement(table, column, db.dialect());
        }
        for (const KzIndexDef &index : table.indexes)
            if (!indexes.contains(index.name.toLower()))
                statements << KzSchema::createIndexStatement(table, index);
    }
    return statements;
}
