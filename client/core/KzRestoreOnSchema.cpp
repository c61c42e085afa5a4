/*
 * Moves the rows of a backup into tables made from the program's own schema, for SQLite and for
 * PostgreSQL. The SQLite path builds a second file, attaches the backup to it, copies the shared
 * columns and renames the result over the backup. The PostgreSQL path first turns the dump into
 * KzDumpedRows (kzPgDumpedRows, then kzParseDumpedRows), which kzRebuildPgOnSchema writes through
 * the caller's connection. Both use ownTable and sharedColumns to fit older or foreign column
 * sets, and both make the indexes after the rows.
 */
#include "client/core/KzRestoreOnSchema.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <filesystem>

#include <sqlite3.h>

#include "client/core/KzLocalBackup.h"
#include "client/core/KzScopeGuard.h"
#include "common/engine/KzSqliteBackup.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzDatabaseAdmin.h"
#include "common/util/KzOwnerOnlyFiles.h"

namespace {

// The table as this program makes it, for a backup that holds `present`
// (lower-case column names; empty: the table is new to the backup). A
// column the backup lacks is added as an upgrade adds it: without a default
// it may stay null.
KzTableDef ownTable(const KzTableDef &table, const QSet<QString> &present)
{
    KzTableDef own = table;
    if (present.isEmpty())
        return own;
    // The copy names just the shared columns, so a missing column without a default is filled with
    // null, and NOT NULL on it would refuse the rows. Primary key columns keep their NOT NULL.
    for (KzColumnDef &column : own.columns)
        if (!present.contains(column.name.toLower()) && !column.defaultValue.isValid()
            && !table.primaryKey.contains(column.name, Qt::CaseInsensitive))
            column.notNull = false;
    return own;
}

// The schema's columns that the backup holds too, in the schema's order.
QStringList sharedColumns(const KzTableDef &table, const QSet<QString> &present)
{
    QStringList shared;
    for (const KzColumnDef &column : table.columns)
        if (present.contains(column.name.toLower()))
            shared << column.name;
    return shared;
}

// The names in columns are lower case and those in kept are spelled as in the schema, hence the
// comparison without case.
void logLeftOut(const QString &table, const QStringList &columns, const QStringList &kept)
{
    for (const QString &column : columns)
        if (!kept.contains(column, Qt::CaseInsensitive))
            qWarning("KzClient: the restore leaves out column %s of table %s, which this program does not know",
                     qUtf8Printable(column), qUtf8Printable(table));
}

void sqliteRun(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases it; freeing a null pointer does nothing.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw KzError(message);
    }
}

// Table name (lower case) -> its column names (lower case), of the attached backup.
QHash<QString, QStringList> sqliteBackupColumns(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    const char *sql = "select lower(m.name), lower(p.name) from restored.sqlite_master m "
                      "join pragma_table_info(m.name, 'restored') p where m.type = 'table' order by m.name, p.cid";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db)));
    QHash<QString, QStringList> columns;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        columns[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))]
            << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    // The loop also ends on an error, so anything but SQLITE_DONE means the list is incomplete and
    // must not be used.
    if (rc != SQLITE_DONE)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db)));
    return columns;
}

void sqliteAttach(sqlite3 *db, const QString &file)
{
    sqlite3_stmt *st = nullptr;
    // The path is bound as a parameter, so a quote in a file name needs no escaping.
    if (sqlite3_prepare_v2(db, "attach database ?1 as restored", -1, &st, nullptr) != SQLITE_OK)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray name = QFile::encodeName(file);
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void fillSqlite(sqlite3 *db, const QString &backup)
{
    const KzSchema &schema = KzSchema::builtIn();
    // With a rollback journal the one side file is "-journal", which is the name the caller's
    // cleanup removes; WAL mode would add others.
    sqliteRun(db, QStringLiteral("pragma journal_mode = delete"));
    sqliteAttach(db, backup);
    const QHash<QString, QStringList> backupColumns = sqliteBackupColumns(db);
    sqliteRun(db, QStringLiteral("begin"));
    for (const KzTableDef &table : schema.tables()) {
        // A table the backup lacks gives an empty list here; it is still made, with its full
        // definition, and stays empty.
        const QStringList present = backupColumns.value(table.name.toLower());
        const QSet<QString> presentSet(present.cbegin(), present.cend());
        sqliteRun(db, schema.createTableStatement(ownTable(table, presentSet), KzDialect::SQLite));
        const QStringList shared = sharedColumns(table, presentSet);
        logLeftOut(table.name, present, shared);
        if (shared.isEmpty())
            continue;
        const QString columns = shared.join(QStringLiteral(", "));
        // Table and column names come from the schema and not from the backup, so they can be put
        // into the statement as text. The same list stands on both sides, which pairs the columns
        // by name whatever their order in the backup.
        sqliteRun(db, QStringLiteral("insert into main.%1 (%2) select %2 from restored.%1").arg(table.name, columns));
    }
    // After the rows: an index of the program's that the rows break refuses the file.
    for (const KzTableDef &table : schema.tables())
        for (const KzIndexDef &index : table.indexes)
            sqliteRun(db, KzSchema::createIndexStatement(table, index));
    sqliteRun(db, QStringLiteral("commit"));
    // SQLite refuses to detach a database inside a transaction, so the commit has to come first.
    sqliteRun(db, QStringLiteral("detach database restored"));
}

} // namespace

// Does all the work on a second file and touches the given one just once, in the rename at the
// end, so an exception from any earlier step leaves the backup as it was.
void kzRebuildSqliteOnSchema(const QString &file)
{
    const QString rebuilt = kzUnfinishedCopyName(file);
    // Set up before the file is created, so that a failure in any later step clears away the
    // unfinished copy and its journal.
    const KzRestoreOnFailure onFailure([&] {
        QFile::remove(rebuilt);
        QFile::remove(rebuilt + QStringLiteral("-journal"));
    });
    kzCreateOwnerOnlyFile(rebuilt);
    {
        // The inner block closes the connection before the rename; the file must not change its
        // name while SQLite still has it open.
        KzSqliteHandle db = kzOpenSqliteFile(rebuilt, SQLITE_OPEN_READWRITE);
        fillSqlite(db.get(), file);
    }
    std::error_code ec;
    // The rename replaces the existing file. The error_code form is used so that a failure reaches
    // the caller as a KzError like the others.
    std::filesystem::rename(QFile::encodeName(rebuilt).constData(), QFile::encodeName(file).constData(), ec);
    if (ec)
        throw KzError(QString::fromStdString(ec.message()));
}

namespace {

// One field of a COPY text row: its escapes undone; kzNull() for "\N".
QVariant dumpedField(const QString &raw)
{
    // Tested on the raw text, before any unescaping: a stored value of backslash and N arrives
    // with its backslash doubled and so is not taken for null.
    if (raw == QLatin1String("\\N"))
        return kzNull();
    // Starts as an empty string that is not a null QString, so an empty field stays distinct from
    // a missing value.
    QString out(QLatin1String(""));
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar e = raw.at(++i);
        switch (e.unicode()) {
        case 'b': out += QLatin1Char('\b'); break;
        case 'f': out += QLatin1Char('\f'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'v': out += QLatin1Char('\v'); break;
        // Any other escaped character stands for itself, which also turns a doubled backslash into
        // one.
        default: out += e; break;
        }
    }
    return out;
}

QString unquoted(QString name)
{
    return name.trimmed().remove(QLatin1Char('"')).toLower();
}

} // namespace

// Reads the script line by line in two states. While open is null, lines are skipped until a COPY
// header appears; while it is set, each line is one row of that block until the end marker.
// Statements between the blocks are passed over.
QList<KzDumpedRows> kzParseDumpedRows(const QString &script)
{
    QList<KzDumpedRows> blocks;
    KzDumpedRows *open = nullptr;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (!open) {
            // COPY public.lookup (lookup_id, fieldname, ...) FROM stdin;
            if (!line.startsWith(QLatin1String("COPY public.")) || !line.endsWith(QLatin1String(" FROM stdin;")))
                continue;
            const qsizetype paren = line.indexOf(QLatin1Char('('));
            const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
            if (paren < 0 || close < paren)
                throw KzError(QStringLiteral("备份数据的格式无法识别：%1").arg(line.left(200)));
            KzDumpedRows block;
            // 12 is the length of "COPY public.", so "COPY public.lookup (lookup_id, fieldname)
            // FROM stdin;" gives the table lookup, and the trim drops the space before the
            // parenthesis.
            block.table = unquoted(line.mid(12, paren - 12));
            for (const QString &column : line.mid(paren + 1, close - paren - 1).split(QLatin1Char(',')))
                block.columns << unquoted(column);
            blocks << block;
            // The pointer stays valid while it is in use, because nothing is appended to blocks
            // until the end marker has reset it.
            open = &blocks.last();
            continue;
        }
        if (line == QLatin1String("\\.")) {
            open = nullptr;
            continue;
        }
        // Splitting before unescaping is right because a tab inside a value is written as an
        // escape; a real tab is always a separator.
        const QStringList fields = line.split(QLatin1Char('\t'));
        // This check keeps values a whole number of rows, which kzRebuildPgOnSchema relies on when
        // it steps through them by the column count.
        if (fields.size() != open->columns.size())
            throw KzError(
                QStringLiteral("备份数据的格式无法识别：表 %1 的一行有 %2 个字段").arg(open->table).arg(fields.size()));
        for (const QString &field : fields)
            open->values << dumpedField(field);
    }
    // A block without its end marker means the script was cut short, so its rows are not accepted
    // as complete.
    if (open)
        throw KzError(QStringLiteral("备份数据不完整：表 %1").arg(open->table));
    return blocks;
}

void kzRebuildPgOnSchema(TKzDataBase &db, const QList<KzDumpedRows> &rows)
{
    const KzSchema &schema = KzSchema::builtIn();
    QHash<QString, const KzDumpedRows *> byTable;
    // All blocks are checked before the first drop, so an unknown or repeated table is refused
    // while the old tables still stand. The map holds pointers into rows, which outlives it.
    for (const KzDumpedRows &block : rows) {
        if (!schema.table(block.table))
            throw KzError(QStringLiteral("备份中有本程序不认识的表 %1").arg(block.table));
        if (byTable.contains(block.table))
            throw KzError(QStringLiteral("备份中表 %1 的数据出现了两次").arg(block.table));
        byTable.insert(block.table, &block);
    }
    // All tables go before any is made again; cascade also removes what depends on them, such as
    // foreign keys, so the order of the drops does not matter.
    for (const KzTableDef &table : schema.tables())
        db.exec(QStringLiteral("drop table if exists %1 cascade").arg(table.name));
    for (const KzTableDef &table : schema.tables()) {
        const KzDumpedRows *block = byTable.value(table.name.toLower());
        const QSet<QString> present =
            block ? QSet<QString>(block->columns.cbegin(), block->columns.cend()) : QSet<QString>();
        db.exec(schema.createTableStatement(ownTable(table, present), KzDialect::PostgreSQL));
        if (!block || block->values.isEmpty())
            continue;
        const QStringList shared = sharedColumns(table, present);
        logLeftOut(table.name, block->columns, shared);
        if (shared.isEmpty())
            continue;
        // Position of each shared column within a dumped row. With dump columns (b, x, a) and
        // schema columns (a, b), picks is 2, 0, and the row 1, 2, 3 is written as 3, 1.
        QList<int> picks;
        for (const QString &column : shared)
            picks << int(block->columns.indexOf(column.toLower()));
        QVariantList values;
        values.reserve(block->values.size() / block->columns.size() * shared.size());
        for (qsizetype row = 0; row < block->values.size(); row += block->columns.size())
            for (int pick : picks)
                values << block->values.at(row + pick);
        db.copyRows(table.name, shared, values);
    }
    for (const KzTableDef &table : schema.tables()) {
        for (const KzIndexDef &index : table.indexes)
            db.exec(KzSchema::createIndexStatement(table, index));
        // A counted key goes on after the highest number restored.
        for (const KzColumnDef &column : table.columns)
            if (column.autoIncrement)
                db.query(QStringLiteral("select setval(pg_get_serial_sequence('%1', '%2'), "
                                        "coalesce(max(%2), 0) + 1, false) from %1")
                             .arg(table.name.toLower(), column.name.toLower()));
    }
}

QList<KzDumpedRows> kzPgDumpedRows(const KzPgRestoreTarget &target, const QString &file, const QString &vettedList)
{
    static const QLatin1String dataEntry(" TABLE DATA public ");
    QStringList tables;
    for (const QString &line : vettedList.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(dataEntry);
        if (at < 0)
            continue;
        // The table name is the word after the marker: "... TABLE DATA public lookup owner" gives
        // lookup.
        const QString table = line.mid(at + dataEntry.size()).section(QLatin1Char(' '), 0, 0);
        // Only the schema's names reach the tool (the list is vetted).
        if (!KzSchema::builtIn().table(table))
            throw KzError(QStringLiteral("备份中有本程序不认识的表 %1").arg(table));
        tables << table.toLower();
    }
    // A backup that lists no table data gives no rows, and the tool is not run.
    if (tables.isEmpty())
        return {};
    return kzParseDumpedRows(kzPgRestoreTablesData(target, file, tables));
}
