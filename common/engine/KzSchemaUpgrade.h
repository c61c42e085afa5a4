#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "common/types/KzDialect.h"

class KzSchema;
class TKzDataBase;

// Table name -> column name -> the column's type, names spelled as the
// database keeps them. PostgreSQL: the tables and views of the current schema
// with the columns the user may see and each type as information_schema's
// data_type names it ("double precision", "bytea", "USER-DEFINED"...);
// SQLite: the tables with each column's declared type.
using KzExistingColumns = QHash<QString, QHash<QString, QString>>;
KzExistingColumns kzExistingColumns(TKzDataBase &db);

// What a database's check needs of its catalogue, read in one go: the
// catalogue queries cost more than everything the check derives from them,
// so a connect that finds the database current reads them only once.
struct KzExistingSchema
{
    KzExistingColumns columns;
    QSet<QString> indexes; // names in lower case
};
KzExistingSchema kzExistingSchema(TKzDataBase &db);

// What an existing database lacks of the schema: CREATE TABLE (with the
// table's indexes) for a missing table, ALTER TABLE ... ADD COLUMN for a
// missing column, CREATE INDEX for a missing index, in the schema's order.
// Nothing is dropped or changed, so a database made before a module extended
// a table takes the module's additions on its next connect. Names compare
// ignoring case (PostgreSQL folds them). A missing key column cannot be added
// to a table that has rows: it is left out and logged.
QStringList kzMissingSchemaStatements(const KzExistingSchema &current, const KzSchema &schema, KzDialect dialect);
