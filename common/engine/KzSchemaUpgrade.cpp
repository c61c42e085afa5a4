#include "common/engine/KzSchemaUpgrade.h"

#include <QSet>

#include "common/engine/KzEngineLog.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"

namespace {

// The rows and types of information_schema.columns, read from the catalogue
// itself: the view plans and runs several times slower, and a login reads
// it on a new connection whose catalogue caches are still empty. A domain's
// base type is looked up for the domains alone: joined for every column, the
// whole type catalogue was hashed on each read (a third of its time).
const QLatin1String
    kPgColumns("select c.relname, a.attname, "
               "case when t.typtype = 'd' then coalesce(("
               "select case when bt.typelem <> 0 and bt.typlen = -1 then 'ARRAY' "
               "when nbt.nspname = 'pg_catalog' then format_type(t.typbasetype, null) else 'USER-DEFINED' end "
               "from pg_catalog.pg_type bt join pg_catalog.pg_namespace nbt on nbt.oid = bt.typnamespace "
               "where bt.oid = t.typbasetype), 'USER-DEFINED') "
               "else case when t.typelem <> 0 and t.typlen = -1 then 'ARRAY' "
               "when nt.nspname = 'pg_catalog' then format_type(a.atttypid, null) else 'USER-DEFINED' end end "
               "from pg_catalog.pg_attribute a "
               "join pg_catalog.pg_class c on c.oid = a.attrelid "
               "join pg_catalog.pg_namespace nc on nc.oid = c.relnamespace "
               "join pg_catalog.pg_type t on t.oid = a.atttypid "
               "join pg_catalog.pg_namespace nt on nt.oid = t.typnamespace "
               "where nc.nspname = current_schema() and not pg_is_other_temp_schema(nc.oid) "
               "and a.attnum > 0 and not a.attisdropped and c.relkind in ('r', 'v', 'f', 'p') "
               "and (pg_has_role(c.relowner, 'USAGE') "
               "or has_column_privilege(c.oid, a.attnum, 'SELECT, INSERT, UPDATE, REFERENCES'))");

// Table name -> its column names, every name in lower case.
QHash<QString, QSet<QString>> lowerCaseColumnNames(const KzExistingColumns &columns)
{
    QHash<QString, QSet<QString>> out;
    for (auto table = columns.cbegin(); table != columns.cend(); ++table) {
        QSet<QString> &names = out[table.key().toLower()];
        for (auto column = table->cbegin(); column != table->cend(); ++column)
            names.insert(column.key().toLower());
    }
    return out;
}

// PostgreSQL: the indexes pg_indexes lists for the current schema (an index
// lives in its table's schema), from pg_class alone: the view joins four
// catalogues more and costs twice as much on a new connection.
QSet<QString> existingIndexes(TKzDataBase &db)
{
    const QString sql = db.dialect() == KzDialect::PostgreSQL
        ? QStringLiteral("select c.relname from pg_catalog.pg_class c "
                         "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                         "where c.relkind in ('i', 'I') and n.nspname = current_schema()")
        : QStringLiteral("select name from sqlite_master where type = 'index'");
    QSet<QString> out;
    for (const KzRow &row : db.query(sql).rows)
        out.insert(row.at(0).toString().toLower());
    return out;
}

} // namespace

KzExistingColumns kzExistingColumns(TKzDataBase &db)
{
    const QString sql = db.dialect() == KzDialect::PostgreSQL
        ? QString(kPgColumns)
        : QStringLiteral("select m.name, p.name, p.type from sqlite_master m join pragma_table_info(m.name) p "
                         "where m.type = 'table'");
    KzExistingColumns out;
    for (const KzRow &row : db.query(sql).rows)
        out[row.at(0).toString()].insert(row.at(1).toString(), row.at(2).toString());
    return out;
}

KzExistingSchema kzExistingSchema(TKzDataBase &db)
{
    return {kzExistingColumns(db), existingIndexes(db)};
}

QStringList kzMissingSchemaStatements(const KzExistingSchema &current, const KzSchema &schema, KzDialect dialect)
{
    const QHash<QString, QSet<QString>> columns = lowerCaseColumnNames(current.columns);
    const QSet<QString> &indexes = current.indexes;
    QStringList statements;
    for (const KzTableDef &table : schema.tables()) {
        const auto existing = columns.constFind(table.name.toLower());
        if (existing == columns.constEnd()) {
            statements << schema.createTableStatement(table, dialect);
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
            statements << schema.addColumnStatement(table, column, dialect);
        }
        for (const KzIndexDef &index : table.indexes)
            if (!indexes.contains(index.name.toLower()))
                statements << KzSchema::createIndexStatement(table, index);
    }
    return statements;
}
