/*
 * Makes backups of SQLite and PostgreSQL databases, vets files before a restore and puts a
 * restored SQLite file in place. Each copy is first written under an unfinished name beside its
 * target and takes the final name only when complete: a backup by a hard link that never
 * overwrites, a restored file by a rename that does. The vetting functions compare a file's
 * contents with the names of the built-in schema and refuse what is not listed there. Errors of
 * the tools and of SQLite reach the caller as KzError with a text for the user.
 */
#include "client/core/KzLocalBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <filesystem>
#include <memory>

#include <sqlite3.h>

#include "common/engine/KzSqliteBackup.h"
#include "common/schema/KzSchema.h"

#include "client/core/KzRestoreOnSchema.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "common/util/KzDatabaseAdmin.h"
#include "common/util/KzOwnerOnlyFiles.h"

namespace {

QString backupFileExists(const QString &file)
{
    return kzUiText(QStringLiteral("KzLocalBackup_BackupFileExists"))
        .replace(QLatin1String("%s"), QDir::toNativeSeparators(file));
}

QString cannotWrite(const QString &file)
{
    return kzUiText(QStringLiteral("KzLocalBackup_CannotWrite"))
        .replace(QLatin1String("%s"), QDir::toNativeSeparators(file));
}

// Links the finished copy `temp` under the first of `targets` that does not
// exist yet and removes `temp`; the name linked. link() refuses a name that
// appeared meanwhile, where rename() would replace it.
QString linkFirstFree(const QString &temp, const QStringList &targets, const QString &prefix)
{
    QString linked;
    bool writable = true;
    // The names are tried in order: with the first taken and the second free, the copy gets the
    // second. Any error other than an existing file ends the search, as it is reported as a folder
    // that cannot be written.
    for (const QString &target : targets) {
        std::error_code ec;
        std::filesystem::create_hard_link(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData(),
                                          ec);
        if (!ec) {
            linked = target;
            break;
        }
        if (ec != std::errc::file_exists) {
            writable = false;
            break;
        }
    }
    // After a successful link this drops just the temporary name, and the data stays under the
    // linked one. After a failure it deletes the copy itself.
    QFile::remove(temp);
    if (linked.isEmpty())
        throw KzError(prefix + (writable ? backupFileExists(targets.value(0)) : cannotWrite(targets.value(0))));
    return linked;
}

// Refuses before anything is copied when every name is taken.
void requireAFreeName(const QStringList &targets, const QString &prefix)
{
    // An early check that spares a long copy. A name can still be taken while the copy runs, which
    // linkFirstFree handles. An empty list has no free name and is refused too.
    for (const QString &target : targets)
        if (!QFileInfo::exists(target))
            return;
    throw KzError(prefix + backupFileExists(targets.value(0)));
}

} // namespace

QString kzUnfinishedCopyName(const QString &path)
{
    // Gives names such as "KzData.kz.3f9a01bc.tmp". The name stays in the target's folder because
    // neither a hard link nor a rename can cross file systems. The pattern in
    // kzRemoveUnfinishedCopies relies on this form, eight lower-case hex digits and ".tmp", so the
    // two must change together.
    return path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

void kzRemoveUnfinishedCopies(const QString &folder)
{
    if (folder.isEmpty())
        return;
    // Only the names copies are made under: the database's own journal
    // ("KzData.kz-journal") and finished backups stay.
    static const QRegularExpression unfinished(QStringLiteral(R"(^KzData.*\.[0-9a-f]{8}\.tmp(-journal|-wal|-shm)?$)"));
    const QDir dir(folder);
    // A name does not tell an abandoned copy from one still being written, so this belongs at a
    // moment when no backup or restore is running on the folder.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!unfinished.match(name).hasMatch())
            continue;
        if (QFile::remove(dir.filePath(name)))
            qInfo("KzClient: removed %s, left by a backup or restore that did not finish",
                  qUtf8Printable(QDir::toNativeSeparators(dir.filePath(name))));
    }
}

void kzSqliteBackup(const QString &source, const QString &target)
{
    kzSqliteBackup(source, QStringList{target});
}

QString kzSqliteBackup(const QString &source, const QStringList &targets)
{
    const QString prefix = kzUiText(QStringLiteral("KzLocalBackup_BackupFailed"));
    requireAFreeName(targets, prefix);
    // The temporary name comes from the first target even when a later one is linked in the end,
    // so the targets have to lie on one file system.
    const QString temp = kzUnfinishedCopyName(targets.value(0));
    try {
        // The copy holds the password hashes: the owner's from its first byte.
        kzCreateOwnerOnlyFile(temp);
    } catch (const KzError &) {
        throw KzError(prefix + cannotWrite(targets.value(0)));
    }
    try {
        kzSqliteOnlineBackup(source, temp);
    } catch (const KzError &e) {
        throw KzError(prefix + e.message());
    }
    return linkFirstFree(temp, targets, prefix);
}

namespace {

// The names (lower case) of the schema's tables and of their indexes.
struct SchemaNames
{
    QSet<QString> tables;
    QSet<QString> indexes;
};

// Built on the first call and kept. The names are lower case, so whatever is looked up here must
// be lowered first, as both vetting functions do.
const SchemaNames &schemaNames()
{
    static const SchemaNames names = [] {
        SchemaNames n;
        for (const KzTableDef &table : KzSchema::builtIn().tables()) {
            n.tables.insert(table.name.toLower());
            for (const KzIndexDef &index : table.indexes)
                n.indexes.insert(index.name.toLower());
        }
        return n;
    }();
    return names;
}

// The rows of a query as texts, one list per row; KzError when it fails.
QList<QStringList> sqliteRows(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db)));
    QList<QStringList> rows;
    int rc = SQLITE_ROW;
    // A null column becomes an empty text. The loop ends on a failure as well as at the end of the
    // rows, so the code after it tells SQLITE_DONE from an error.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
        rows << row;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db)));
    return rows;
}

} // namespace

// Accepts a file by what it holds: it must pass the integrity check, contain no foreign object,
// have the four tables counted below and carry a database version. An error while reading counts
// as a refusal, so callers get false rather than an exception.
bool kzIsSqliteMainDatabase(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return false;
    try {
        KzSqliteHandle db = kzOpenSqliteFile(file, SQLITE_OPEN_READONLY);
        // Every page readable and consistent.
        if (sqliteRows(db.get(), "pragma integrity_check") != QList<QStringList>{{QStringLiteral("ok")}})
            return false;
        // Nothing but the schema's tables and their indexes: a trigger or a
        // view would run inside every later session on the restored file.
        const SchemaNames &names = schemaNames();
        int mainTables = 0;
        for (const QStringList &object :
             sqliteRows(db.get(), "select type, lower(name), lower(tbl_name) from sqlite_master")) {
            const QString &type = object.at(0);
            const QString &name = object.at(1);
            const QString &table = object.at(2);
            if (type == QLatin1String("table")) {
                // SQLite's own tables (sequence numbers, statistics).
                if (name.startsWith(QLatin1String("sqlite_")))
                    continue;
                if (!names.tables.contains(name))
                    return false;
                if (name == QLatin1String("sqltext") || name == QLatin1String("lookup")
                    || name == QLatin1String("users") || name == QLatin1String("right_userright"))
                    ++mainTables;
            } else if (type == QLatin1String("index")) {
                // SQLite itself makes the sqlite_autoindex_ indexes for primary keys and unique
                // constraints, so they are in no schema list. Their table must still be one of the
                // schema's.
                const bool own = names.indexes.contains(name) || name.startsWith(QLatin1String("sqlite_autoindex_"));
                if (!own || !names.tables.contains(table))
                    return false;
            } else {
                return false;
            }
        }
        // Table names are unique in a database, so a count of four means that each of the four was
        // found.
        if (mainTables != 4)
            return false;
        return !sqliteRows(db.get(), "select FieldValue from Lookup where FieldName='DatabaseVersion'").isEmpty();
    } catch (const KzError &) {
        return false;
    }
}

// Reads the dump's table of contents and returns the entries to restore, one per line. A single
// unknown entry refuses the whole file instead of being left out, and the query catalogue's rows
// are the one known kind of entry that is dropped.
QString kzVettedPgRestoreList(const KzPgRestoreTarget &target, const QString &file)
{
    const QString invalid = kzUiText(QStringLiteral("BackupForm_BackupFileInvalid"));
    if (!kzIsPgCustomDump(file))
        throw KzError(invalid);
    QString list;
    try {
        list = kzPgRestoreList(target, file);
    } catch (const KzError &e) {
        qWarning("KzClient: the table of contents of %s cannot be read: %s", qUtf8Printable(file),
                 qUtf8Printable(e.message()));
        throw KzError(invalid);
    }
    // Entry types a dump of this program's tables holds, longest first.
    static const QStringList kinds = {
        QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("SEQUENCE SET"), QStringLiteral("FK CONSTRAINT"),
        QStringLiteral("TABLE DATA"),        QStringLiteral("CONSTRAINT"),   QStringLiteral("SEQUENCE"),
        QStringLiteral("DEFAULT"),           QStringLiteral("TABLE"),        QStringLiteral("INDEX")};
    const SchemaNames &names = schemaNames();
    // The log gets the offending entry, the user the general message. It always throws, so the
    // code after a refuse call can rely on the condition it tested.
    const auto refuse = [&](const QString &line) {
        qWarning("KzClient: %s refused for the entry: %s", qUtf8Printable(file), qUtf8Printable(line));
        throw KzError(invalid);
    };
    QStringList vetted;
    for (const QString &raw : list.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        // "ID; TABLEOID OID TYPE SCHEMA NAME OWNER"
        const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
        if (semicolon <= 0)
            refuse(line);
        QStringList words = line.mid(semicolon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Five words are the least an entry needs: two object numbers, a type, a schema and a
        // name. The two numbers are then dropped, so "215; 1259 16385 TABLE public users owner"
        // leaves "TABLE public users owner".
        if (words.size() < 5)
            refuse(line);
        words = words.mid(2);
        const QString rest = words.join(QLatin1Char(' '));
        QString kind;
        for (const QString &k : kinds)
            if (rest.startsWith(k + QLatin1Char(' '))) {
                kind = k;
                break;
            }
        if (kind.isEmpty())
            refuse(line);
        // For "TABLE DATA public users owner" this leaves "public", "users" and "owner". Entries
        // of any schema but public are refused.
        const QStringList after = rest.mid(kind.size() + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (after.size() < 2 || after.at(0) != QLatin1String("public"))
            refuse(line);
        // For constraints and defaults pg_restore lists the table before the object's own name, so
        // this word is the table and is looked up as one. An index is listed by its own name
        // alone, hence the separate set.
        const QString name = after.at(1).toLower();
        bool known = false;
        if (kind == QLatin1String("INDEX"))
            known = names.indexes.contains(name);
        else if (kind.startsWith(QLatin1String("SEQUENCE"))) {
            // A column's own sequence: <table>_<column>_seq.
            for (const QString &table : names.tables)
                if (name.startsWith(table + QLatin1Char('_')) && name.endsWith(QLatin1String("_seq")))
                    known = true;
        } else
            known = names.tables.contains(name);
        if (!known)
            refuse(line);
        // The query catalogue is the program's own: the restored table stays
        // empty and is filled from the program, never from the file.
        if (kind == QLatin1String("TABLE DATA") && name == QLatin1String("sqltext"))
            continue;
        // The entry is kept whole, with its leading number, by which pg_restore finds it when
        // given a list.
        vetted << line;
    }
    if (vetted.isEmpty())
        throw KzError(invalid);
    return vetted.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Puts a copy of source in place of target. The old file stays untouched until the copy is made
// and prepare has accepted it. Connections to the target must be closed before the call.
void kzReplaceSqliteFile(const QString &source, const QString &target,
                         const std::function<void(const QString &copy)> &prepare)
{
    const QString temp = kzUnfinishedCopyName(target);
    try {
        // Through SQLite rather than as bytes: a source in the write-ahead
        // mode may hold committed rows in its log beside it.
        kzCreateOwnerOnlyFile(temp);
        kzSqliteOnlineBackup(source, temp);
    } catch (const KzError &) {
        QFile::remove(temp);
        throw KzError(kzUiText(QStringLiteral("KzLocalBackup_CannotCopyFile"))
                          .replace(QLatin1String("%s"), QDir::toNativeSeparators(source)));
    }
    if (prepare) {
        // The file set is removed rather than the one file, because opening the copy in prepare
        // can leave SQLite's side files next to it.
        const KzRestoreOnFailure onFailure([&] { kzRemoveSqliteFileSet(temp); });
        prepare(temp);
    }
    // A write-ahead log left beside the old file would be replayed into the
    // new one; the connections are closed, so it holds nothing to keep.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    std::error_code ec;
    // The rename replaces the old file in one step, so the target name leads either to the old
    // database or to the complete new one.
    std::filesystem::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData(), ec);
    if (ec) {
        QFile::remove(temp);
        throw KzError(kzUiText(QStringLiteral("KzLocalBackup_CannotReplaceFile"))
                          .arg(QDir::toNativeSeparators(target), QString::fromStdString(ec.message())));
    }
}

// An unreadable file and a file without a version row both give an empty list.
QStringList kzSqliteCatalogueVersions(const QString &file)
{
    QStringList versions;
    try {
        KzSqliteHandle db = kzOpenSqliteFile(file, SQLITE_OPEN_READONLY);
        for (const QStringList &row :
             sqliteRows(db.get(), "select FieldValue from Lookup where FieldName='SQLVersion'"))
            versions << row.value(0);
    } catch (const KzError &) {
        // A file that cannot be read is refused by its vetting.
    }
    return versions;
}

// Unlike the SQLite counterpart, this throws when the file cannot be read. It has pg_restore write
// out the rows of the lookup table and picks the versions from that text.
QStringList kzPgDumpCatalogueVersions(const KzPgRestoreTarget &target, const QString &file)
{
    QString script;
    try {
        script = kzPgRestoreTableData(target, file, QStringLiteral("lookup"));
    } catch (const KzError &e) {
        qWarning("KzClient: the rows of %s cannot be read: %s", qUtf8Printable(file), qUtf8Printable(e.message()));
        throw KzError(kzUiText(QStringLiteral("BackupForm_BackupFileInvalid")));
    }
    QList<KzDumpedRows> blocks;
    try {
        blocks = kzParseDumpedRows(script);
    } catch (const KzError &e) {
        qWarning("KzClient: the rows of %s cannot be read: %s", qUtf8Printable(file), qUtf8Printable(e.message()));
        throw KzError(kzUiText(QStringLiteral("BackupForm_BackupFileInvalid")));
    }
    QStringList versions;
    for (const KzDumpedRows &block : blocks) {
        // The columns are found by name because the dump fixes their order. A block lacking either
        // one is passed over, which also keeps the step of the loop below from being zero.
        const qsizetype nameColumn = block.columns.indexOf(QLatin1String("fieldname"));
        const qsizetype valueColumn = block.columns.indexOf(QLatin1String("fieldvalue"));
        if (block.table != QLatin1String("lookup") || nameColumn < 0 || valueColumn < 0)
            continue;
        // The values lie in one flat list, row after row. With three columns and the name at 1 and
        // the value at 2, the second row starts at 3 and is read at 4 and 5.
        for (qsizetype row = 0; row < block.values.size(); row += block.columns.size())
            if (block.values.at(row + nameColumn).toString() == QLatin1String("SQLVersion"))
                versions << block.values.at(row + valueColumn).toString();
    }
    return versions;
}

bool kzIsPgCustomDump(const QString &file)
{
    QFile f(file);
    // A custom-format archive of pg_dump begins with these five bytes; a file that cannot be
    // opened or is shorter gives false.
    return f.open(QIODevice::ReadOnly) && f.read(5) == QByteArrayLiteral("PGDMP");
}

void kzPgDump(const KzPgRestoreTarget &target, const QString &file)
{
    kzPgDump(target, QStringList{file});
}

QString kzPgDump(const KzPgRestoreTarget &target, const QStringList &files)
{
    const QString prefix = kzUiText(QStringLiteral("KzLocalBackup_BackupFailed"));
    requireAFreeName(files, prefix);
    const QString temp = kzUnfinishedCopyName(files.value(0));
    try {
        // pg_dump writes into the file as it finds it: owner-only first.
        kzCreateOwnerOnlyFile(temp);
    } catch (const KzError &) {
        throw KzError(prefix + cannotWrite(files.value(0)));
    }
    {
        // The guard covers just the run of pg_dump; after this block linkFirstFree takes over
        // removing the temporary file.
        const KzRestoreOnFailure onFailure([&] { QFile::remove(temp); });
        kzRunPgTool(target, QStringLiteral("pg_dump"),
                    {QStringLiteral("--format=custom"), QStringLiteral("--file=") + temp}, prefix);
    }
    return linkFirstFree(temp, files, prefix);
}
