#pragma once

#include <QLatin1String>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "common/packet/DataPacket.h"
#include "common/types/FieldType.h"
#include "common/types/KzDialect.h"

// The database schema: every table, column, key, index and seed row of the
// main database, read from the readable text files built in under
// :/kz/schema/ (format in docs/schema.md) and turned into DDL for either
// dialect.

struct KzColumnDef
{
    QString name;
    KzFieldType type = KzFieldType::Unknown;
    int size = 0; // characters for String, else 0
    bool notNull = false;
    QVariant defaultValue;      // invalid = no DEFAULT clause; typed as the column's type
    bool autoIncrement = false; // Integer key numbered by the database when an insert leaves it out
    QString source;             // the schema file that declared the column
};

struct KzIndexDef
{
    QString name;
    QStringList columns;
    bool unique = false;
    // Over lower(column): answers the comparisons that ignore case.
    bool ignoreCase = false;
    QString source; // the schema file that declared the index
};

struct KzTableDef
{
    QString name;
    QList<KzColumnDef> columns;
    QStringList primaryKey;
    QList<KzIndexDef> indexes;
    // Rows of a guarded table carry amounts that concurrent users change
    // (stock, account balances): updates must match the old values of the
    // changed fields, so that one user never silently overwrites another.
    bool guarded = false;
    QString source; // the schema file that declared the table (an "extend" elsewhere adds to it)

    const KzColumnDef *column(const QString &name) const; // ignoring case, nullptr when absent
};

// One row of a fresh main database. Values are typed by the column's type
// (Boolean as bool, money as KzMoney, dates as QDateTime, ...); kzNull() for null.
struct KzSeedRow
{
    QString table;
    QStringList columns;
    KzRow values;
};

class KzSchema
{
public:
    // Parsed once from every file under :/kz/schema/ (throws KzError when a
    // built-in file is malformed: that is a build fault).
    static const KzSchema &builtIn();
    // One schema text; sourceName only names the text in error messages.
    // Throws KzError "<source>:<line>: <reason>" on malformed input.
    static KzSchema parse(const QString &text, const QString &sourceName = QString());
    // Several texts read as one (tables may be seeded in another file than
    // the one that declares them).
    static KzSchema parse(const QList<QPair<QString, QString>> &namedTexts);

    const QList<KzTableDef> &tables() const { return m_tables; }
    const KzTableDef *table(const QString &name) const; // ignoring case, nullptr when absent

    // CREATE TABLE ... then CREATE INDEX ... statements, one per element.
    QStringList createStatements(KzDialect dialect) const;
    // What one schema file (its source name) adds: its tables with the
    // columns it declares, the columns it adds to other files' tables, and
    // its indexes. A file's DDL thus changes only when that file does.
    QStringList statementsOf(const QString &source, KzDialect dialect) const;
    // The pieces of createStatements, for adding what an existing database
    // lacks: one table (without its indexes), one index, one column of an
    // existing table (a NOT NULL column without a default is added nullable,
    // since the rows already there have no value for it).
    QString createTableStatement(const KzTableDef &table, KzDialect dialect) const;
    static QString createIndexStatement(const KzTableDef &table, const KzIndexDef &index);
    QString addColumnStatement(const KzTableDef &table, const KzColumnDef &column, KzDialect dialect) const;
    // Every row a fresh main database needs (UI texts and catalogue excluded),
    // in file order.
    QList<KzSeedRow> seedRows() const { return m_seeds; }
    // The column's type with its NOT NULL / DEFAULT clauses, as it stands
    // after the column name in CREATE TABLE or ALTER TABLE ... ADD.
    QString columnTypeSql(const KzColumnDef &column, KzDialect dialect) const;

private:
    friend class KzSchemaParser;
    QList<KzTableDef> m_tables;
    QList<KzSeedRow> m_seeds;
};

// Default UI texts (Lookup rows "CustomField"), read from :/kz/uitexts/.
struct KzUiText
{
    QString key; // form name + "_" + item name
    QString text;
};
QList<KzUiText> kzDefaultUiTexts();
// One UI-text file; throws KzError "<source>:<line>: <reason>" on malformed input.
QList<KzUiText> kzParseUiTexts(const QString &text, const QString &sourceName = QString());

// Built-in rows that the database creator completes. The built-in system
// user's password is seeded as null (it matches no password, so a database
// nobody completed cannot be entered); the creator stores the salted hash of
// the chosen password in kzUserRightTable.kzUserRightPasswordColumn of the row
// whose kzUserRightUserColumn is kzSystemUserId. kzSystemGroupId is the
// built-in system group, which holds every right.
inline constexpr QLatin1String kzSystemUserId("A6D6E0E5-3F1C-4C53-9F0E-5B1A3C2D7E41");
inline constexpr QLatin1String kzSystemGroupId("DA6FBB87-0026-407D-AA4F-D591D00E3162");
inline constexpr QLatin1String kzUsersTable("Users");
inline constexpr QLatin1String kzUserRightTable("Right_UserRight");
inline constexpr QLatin1String kzUserRightUserColumn("User_ID");
inline constexpr QLatin1String kzUserRightPasswordColumn("Right_UserRight_PassWord");
