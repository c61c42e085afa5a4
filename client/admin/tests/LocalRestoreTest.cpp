/*
 * Runs the client's own backup and restore on a live local database, once on SQLite and once on
 * PostgreSQL, and compares the database before and after. A test takes a backup through
 * backupWith, which can change the live database just for the length of the backup, or it alters
 * the file afterwards. Where needed, live rows are then changed, so that a restored database can
 * be told from an untouched one. A refused or failed file must leave the rows as they were; an
 * accepted one brings back its own rows, but under the program's table definitions, query texts
 * and default captions.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <memory>

#include "AdminFixture.h"
#include "client/core/DM_Connection.h"
#include "client/core/KzLocalBackup.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzServerConfig.h"
#include "common/sql/KzCatalogue.h"
#include "common/util/KzDatabaseAdmin.h"

namespace {

// Expected for each file of the first test, whatever is wrong with it. A file of a later program
// and a dump that fails halfway have texts of their own.
const QString kInvalid = QStringLiteral("该文件不是一个有效的备份文件！");

// Restores into the database the client opened itself, on each kind.
// Long (some 20 s alone, twice that beside the other tests): every PostgreSQL case is a real pg_dump and pg_restore of a whole database.
class LocalRestoreTest : public AdminClientTest
{
protected:
    // U-KEPT is the row the tests look for after a restore, by its ID or, through the client's own
    // query, by its name. The department goes in first because the user row names it.
    void prepareSuite() override
    {
        kzInsertLookup(base(), QStringLiteral("D-1"), QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertUser(base(), QStringLiteral("U-KEPT"), QStringLiteral("张三"), QStringLiteral("D-1"));
    }
    TDM_ConnectionForm &connection() { return *access->ConnectionForm(); }
    bool sqlite() const { return GetParam() == TestRoad::LocalSqlite; }
    qint64 users() { return base().count(QStringLiteral("select count(*) from users")); }

    // A backup of the live database, changed by `change` first (and the
    // change taken back afterwards), in a folder of its own.
    QString backupWith(const std::function<void()> &change = {}, const std::function<void()> &undo = {})
    {
        // BackupDB is given only a folder and names the file itself, so each backup gets a new,
        // empty folder in which the pattern below can match one file and no earlier backup.
        auto folder = std::make_unique<QTemporaryDir>();
        if (change)
            change();
        connection().BackupDB(folder->path());
        if (undo)
            undo();
        const QStringList files = QDir(folder->path()).entryList({QStringLiteral("KzData*.bak")}, QDir::Files);
        EXPECT_EQ(files.size(), 1);
        // value(0) gives an empty name when no backup was found, so the test goes on with the
        // failure already recorded instead of reading past the end of the list.
        const QString file = QDir(folder->path()).filePath(files.value(0));
        folders.push_back(std::move(folder));
        return file;
    }
    // Statements run straight on a SQLite copy.
    static void onCopy(const QString &file, const char *sql)
    {
        sqlite3 *db = nullptr;
        // ASSERT_EQ returns from the function at once, which is why onCopy returns void; nothing
        // is then run on a handle that did not open. The text may hold several statements, since
        // sqlite3_exec runs them one after another.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    QString fileWith(const QByteArray &bytes)
    {
        // The file is closed, and its bytes flushed, when `out` goes out of scope at the return,
        // so the caller gets the path of a finished file.
        auto folder = std::make_unique<QTemporaryDir>();
        const QString file = folder->filePath(QStringLiteral("bad.bak"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        folders.push_back(std::move(folder));
        return file;
    }
    static QByteArray bytesOf(const QString &file)
    {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return in.readAll();
    }

    // Owns the folders of the files handed out. A QTemporaryDir deletes its folder when it is
    // destroyed, so without this list a returned path would point to nothing; the files last as
    // long as the test's fixture object.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

TEST_P(LocalRestoreTest, ABadFileIsRefusedBeforeTheLiveDatabaseOrAnySessionIsTouched)
{
    struct Case
    {
        const char *name;
        // Called in the loop at the end of the test, not while the list is built, so a failure in
        // making the file is reported under the case's name, and any change to the live database
        // is undone before the restore is tried.
        std::function<QString()> make;
    };
    QList<Case> cases = {
        {"not a database", [&] { return fileWith("just some text, not a backup\n"); }},
        {"empty file", [&] { return fileWith(QByteArray()); }},
        {"truncated",
         [&] {
             // Cut inside its table of contents, whatever the size of the
             // seeded texts (a dump cut in its data: the test below).
             const QByteArray whole = bytesOf(backupWith());
             // A backup of 100,000 bytes is cut to 2048, one of 3000 bytes to 1500.
             return fileWith(whole.left(qMin<qsizetype>(whole.size() / 2, 2048)));
         }},
    };
    if (sqlite()) {
        cases << Case{"a byte flipped in a page",
                      [&] {
                          QByteArray whole = bytesOf(backupWith());
                          // A SQLite file keeps its page size at offset 16, high byte first: 0x10
                          // 0x00 gives (16 << 8) | 0 = 4096. Offset 2 * 4096 = 8192 is then the
                          // first byte of the third page, which in a table or index page tells the
                          // page's kind; 0x0d, a table leaf, becomes 0x57, which is no kind at
                          // all.
                          const int page = (quint8(whole[16]) << 8) | quint8(whole[17]);
                          whole[2 * page] = char(whole[2 * page] ^ 0x5a);
                          return fileWith(whole);
                      }}
              << Case{"a trigger",
                      [&] {
                          const QString file = backupWith();
                          // Were it taken over, the trigger would go on working in the restored
                          // database and empty lookup at the next new user.
                          onCopy(file,
                                 "create trigger t_users after insert on users begin "
                                 "delete from lookup; end");
                          return file;
                      }}
              << Case{"a view",
                      [&] {
                          const QString file = backupWith();
                          onCopy(file, "create view v_users as select * from users");
                          return file;
                      }}
              << Case{"a table of its own", [&] {
                          const QString file = backupWith();
                          onCopy(file, "create table evil (x text)");
                          return file;
                      }};
    } else {
        // A dump cannot be edited with SQL as a SQLite copy can, so these cases put the object
        // into the live database, dump it and drop it again. The undo matters for the later cases
        // too: an object left behind would be in their dumps as well, and they could be refused
        // for the wrong reason.
        cases << Case{"a dump with a function",
                      [&] {
                          return backupWith(
                              [&] {
                                  base().exec(QStringLiteral("create function evil() returns int language sql as "
                                                             "'select 1'"));
                              },
                              [&] { base().exec(QStringLiteral("drop function evil()")); });
                      }}
              << Case{"a dump with a foreign table",
                      [&] {
                          // Foreign here means a table that the program's schema does not have, an
                          // ordinary one, not PostgreSQL's FOREIGN TABLE.
                          return backupWith([&] { base().exec(QStringLiteral("create table evil (x text)")); },
                                            [&] { base().exec(QStringLiteral("drop table evil")); });
                      }}
              << Case{"a dump with a foreign schema",
                      [&] {
                          return backupWith(
                              [&] {
                                  base().exec(QStringLiteral("create schema other"));
                                  // The table has the name of one of the program's own, so only
                                  // its schema tells the two apart.
                                  base().exec(QStringLiteral("create table other.users (x text)"));
                              },
                              [&] { base().exec(QStringLiteral("drop schema other cascade")); });
                      }}
              << Case{"a dump with a trigger", [&] {
                          return backupWith(
                              [&] {
                                  // The function must exist before the trigger that calls it; the
                                  // undo drops the function with cascade, which takes the trigger
                                  // along.
                                  base().exec(
                                      QStringLiteral("create function kz_evil() returns trigger language plpgsql as "
                                                     "'begin return new; end'"));
                                  base().exec(QStringLiteral("create trigger kz_evil before insert on users for "
                                                             "each row execute function kz_evil()"));
                              },
                              [&] { base().exec(QStringLiteral("drop function kz_evil() cascade")); });
                      }};
    }
    // Another session on the database, which a refused file must not end.
    std::unique_ptr<TKzDataBase> other;
    if (!sqlite()) {
        other = std::make_unique<TKzDataBase>(KzDialect::PostgreSQL);
        // Connected once before the loop, so the same session has to outlast every case.
        other->ConnectDB(base().connStr());
    }
    const qint64 before = users();
    // With Yes prepared, a file let through by mistake would really be restored and could show in
    // the checks below. The empty list of questions then shows that the refusal came before the
    // user was asked anything.
    messages.answer = KzClientMessages::Yes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.make();
        EXPECT_EQ(errorOf([&] { connection().RestoreDB(file); }), kInvalid);
        EXPECT_EQ(users(), before);
        EXPECT_TRUE(messages.questions.isEmpty());
        // The client's own engine goes on.
        EXPECT_EQ(
            access
                ->GetData(QStringLiteral("UserDM_UserIsExist"), {QStringLiteral("User_Name")}, {QStringLiteral("张三")})
                .rows.size(),
            1);
        if (other) {
            // count(*) gives one row whatever it counts, so what is checked is that the session
            // still answers, not how many users it sees.
            EXPECT_EQ(other->query(QStringLiteral("select count(*) from users")).rows.size(), 1);
        }
    }
}

// After the backup the live database is changed both ways: a user and a customer are added and
// U-KEPT is deleted. A restore that merged the file into the live rows would bring U-KEPT back but
// leave U-LATER, and one that did nothing would fail on both.
TEST_P(LocalRestoreTest, ARoundTripGivesBackEveryRowAndOnlyThose)
{
    // Rows in every table of the schema, counted before the backup.
    const auto counts = [&] {
        // Goes by the program's schema, so a table added there later is counted without a change
        // here.
        QMap<QString, qint64> n;
        for (const KzTableDef &table : KzSchema::builtIn().tables())
            n[table.name] = base().count(QStringLiteral("select count(*) from %1").arg(table.name));
        return n;
    };
    const QMap<QString, qint64> before = counts();
    const QString file = backupWith();
    kzInsertUser(base(), QStringLiteral("U-LATER"), QStringLiteral("后来"), QStringLiteral("D-1"));
    kzInsertCustomer(base(), QStringLiteral("C-LATER"), QStringLiteral("U-KEPT"));
    base().exec(QStringLiteral("delete from users where User_ID='U-KEPT'"));
    messages.answer = KzClientMessages::Yes;
    ASSERT_EQ(errorOf([&] { EXPECT_TRUE(connection().RestoreDB(file)); }), QString());
    EXPECT_EQ(base().count(QStringLiteral("select count(*) from users where User_ID='U-KEPT'")), 1);
    EXPECT_EQ(base().count(QStringLiteral("select count(*) from users where User_ID='U-LATER'")), 0);
    EXPECT_EQ(base().count(QStringLiteral("select count(*) from Right_UserRight")), 1);
    // The query catalogue is the program's, the tests' own query gone.
    EXPECT_EQ(base().count(QStringLiteral("select count(*) from SQLText")), KzCatalogue::builtIn().entries().size());
    const QMap<QString, qint64> after = counts();
    // SQLText is left out because a restore fills it from the program's catalogue and not from the
    // file; its count was compared with that catalogue above.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (it.key() != QLatin1String("SQLText")) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
}

// Covers the failure that comes after the vetting, when the restore has already begun, hence a
// message other than kInvalid.
TEST_P(LocalRestoreTest, ADumpThatFailsHalfwayLeavesTheDatabaseAsItWas)
{
    if (sqlite())
        GTEST_SKIP() << "a SQLite file is vetted whole before the copy";
    // Its table of contents reads well, its data ends too early.
    const QByteArray whole = bytesOf(backupWith());
    // Taking 64 bytes off the end leaves the table of contents at the front whole.
    const QString file = fileWith(whole.left(whole.size() - 64));
    // Added after the backup, so the row is in the live database but not in the file. Finding it
    // afterwards, by the count here and by name through the client below, shows that the old
    // database is still the one in use.
    kzInsertUser(base(), QStringLiteral("U-LATER"), QStringLiteral("后来"), QStringLiteral("D-1"));
    const qint64 before = users();
    messages.answer = KzClientMessages::Yes;
    EXPECT_EQ(errorOf([&] { connection().RestoreDB(file); }), QStringLiteral("恢复数据库失败，数据库保持原样。"));
    EXPECT_EQ(users(), before);
    // The client's own engine is open again.
    EXPECT_EQ(
        access->GetData(QStringLiteral("UserDM_UserIsExist"), {QStringLiteral("User_Name")}, {QStringLiteral("后来")})
            .rows.size(),
        1);
}

// A backup whose rows carry their own query texts and default UI texts: the
// restored database holds the program's, whatever version the file claims;
// a file of a later program is refused and changes nothing.
TEST_P(LocalRestoreTest, ARestoredDatabaseRunsTheProgramsQueriesAndALaterProgramsFileIsRefused)
{
    const QString query = QStringLiteral("UserDM_UserIsExist");
    const KzCatalogueEntry *own = KzCatalogue::builtIn().find(query);
    ASSERT_NE(own, nullptr);
    const QString program = KzCatalogue::builtIn().version();
    const QString caption = QStringLiteral("LoginForm_Caption");
    QString defaultCaption;
    for (const KzUiText &t : kzDefaultUiTexts())
        if (t.key == caption)
            defaultCaption = t.text;
    // The file's text hands out the password hashes as user names.
    const QString hostile = QStringLiteral("select Right_UserRight_PassWord as User_Name from Right_UserRight");
    // Reads the four places where a file could bring texts of its own: the query's SQLText and
    // AccessText, the caption's Entry and the version. The order is that of `programs`, which is
    // compared with the result as a whole and is also indexed by position in the undo steps.
    const auto texts = [&] {
        return QStringList{
            base()
                .value(QStringLiteral("select SQLText from SQLText where QueryName=%1").arg(base().p(1)), {query})
                .toString(),
            base()
                .value(QStringLiteral("select AccessText from SQLText where QueryName=%1").arg(base().p(1)), {query})
                .toString(),
            base()
                .value(QStringLiteral("select Entry from Lookup where FieldName='CustomField' and FieldValue=%1")
                           .arg(base().p(1)),
                       {caption})
                .toString(),
            base().value(QStringLiteral("select FieldValue from Lookup where FieldName='SQLVersion'")).toString()};
    };
    // AccessText holds the query in its SQLite form, hence the dialect asked for here, on
    // PostgreSQL as well.
    const QStringList programs{own->sqlText, own->text(KzDialect::SQLite), defaultCaption, program};
    // Shows that the live database starts with the program's texts. The undo steps below depend on
    // it, since they write `programs` back and not values saved beforehand.
    ASSERT_EQ(texts(), programs);
    // A backup taken while the database held the file's rows.
    const auto crafted = [&](const QString &version) {
        const auto set = [&](const QString &sql, const QString &access, const QString &entry, const QString &v) {
            base().exec(QStringLiteral("update SQLText set SQLText=%1, AccessText=%2 where QueryName=%3")
                            .arg(base().p(1), base().p(2), base().p(3)),
                        {sql, access, query});
            base().exec(QStringLiteral("update Lookup set Entry=%1 where FieldName='CustomField' and FieldValue=%2")
                            .arg(base().p(1), base().p(2)),
                        {entry, caption});
            base().exec(QStringLiteral("update Lookup set FieldValue=%1 where FieldName='SQLVersion'").arg(base().p(1)),
                        {v});
        };
        // Both steps run inside backupWith, before crafted returns, so capturing `version` and the
        // local `set` by reference is sound.
        return backupWith([&] { set(hostile, hostile, QStringLiteral("被改的标题"), version); },
                          [&] { set(programs[0], programs[1], programs[2], programs[3]); });
    };
    messages.answer = KzClientMessages::Yes;
    // First the refusal, while the client's own engine is still open.
    {
        SCOPED_TRACE("a later generation");
        const QString file = crafted(QStringLiteral("29991231.0123456789ab"));
        // Not in the file, so its presence after the refusal shows that the live rows were not
        // replaced.
        kzInsertUser(base(), QStringLiteral("U-LATER"), QStringLiteral("后来"), QStringLiteral("D-1"));
        EXPECT_EQ(errorOf([&] { connection().RestoreDB(file); }),
                  QStringLiteral("该备份文件由较新版本的程序制作，本程序不能恢复它，数据库保持原样。"));
        EXPECT_EQ(base().count(QStringLiteral("select count(*) from users where User_ID='U-LATER'")), 1);
        EXPECT_EQ(texts(), programs);
        // Still connected means that the version was judged before the client closed its engine
        // for the restore.
        EXPECT_TRUE(connection().LocalServer->isConnected());
    }
    struct Case
    {
        const char *name;
        QString version;
    };
    const Case cases[] = {
        {"the program's own version", program},
        {"an older generation", QStringLiteral("20100825")},
        {"no version at all", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString file;
        // A null version, unlike an empty one, stands for a file without any SQLVersion row.
        // crafted() only updates that row, so here it is deleted before the backup and inserted
        // again afterwards. The caption is left alone in this case.
        if (c.version.isNull()) {
            file = backupWith(
                [&] {
                    // %1 stands twice in the statement, so both columns take the first parameter
                    // and only two values are bound.
                    base().exec(QStringLiteral("update SQLText set SQLText=%1, AccessText=%1 where QueryName=%2")
                                    .arg(base().p(1), base().p(2)),
                                {hostile, query});
                    base().exec(QStringLiteral("delete from Lookup where FieldName='SQLVersion'"));
                },
                [&] {
                    base().exec(QStringLiteral("update SQLText set SQLText=%1, AccessText=%2 where QueryName=%3")
                                    .arg(base().p(1), base().p(2), base().p(3)),
                                {programs[0], programs[1], query});
                    kzInsertLookup(base(), QStringLiteral("V-1"), QStringLiteral("SQLVersion"), program);
                });
        } else {
            file = crafted(c.version);
        }
        if (!sqlite()) {
            // The file's catalogue rows never run: the restore leaves them out.
            const QString vetted =
                kzVettedPgRestoreList(kzPgTargetFromConfig(KzServerConfig::loadFromFolder(folder.path())), file);
            // The table's definition stays in the list while the entry for its rows is gone. The
            // spaces and the word order keep the two apart: a TABLE DATA entry has DATA between
            // TABLE and public. The name is in small letters because PostgreSQL folds unquoted
            // names.
            EXPECT_TRUE(vetted.contains(QStringLiteral(" TABLE public sqltext "))) << vetted.toStdString();
            EXPECT_FALSE(vetted.contains(QStringLiteral("TABLE DATA public sqltext"))) << vetted.toStdString();
        }
        ASSERT_EQ(errorOf([&] { EXPECT_TRUE(connection().RestoreDB(file)); }), QString());
        EXPECT_EQ(texts(), programs);
        // For the file without a version row, one row means that the restore added it; for the
        // others, that it did not add a second beside the file's.
        EXPECT_EQ(base().count(QStringLiteral("select count(*) from Lookup where FieldName='SQLVersion'")), 1);
        EXPECT_EQ(base().count(QStringLiteral("select count(*) from SQLText")),
                  KzCatalogue::builtIn().entries().size());
    }
}

// Every table, column, type, constraint, default and index of a database,
// one line each, sorted.
const QString kSqliteDefinitions =
    QStringLiteral("select group_concat(d, char(10)) from (select type || '|' || name || '|' || tbl_name || '|' || "
                   "coalesce(sql, '') as d from sqlite_master order by d)");
// concat_ws leaves out nulls, so a column without a default simply has a shorter line, and a
// default that is added still changes it. Columns are sorted by the text of their line and carry
// no position, so their order within a table does not count. In an index line the table comes
// before the index, which the markers below rely on.
const QString kPgDefinitions = QStringLiteral(
    "select string_agg(d, E'\\n' order by d) from ("
    "select concat_ws('|', 'column', table_name, column_name, data_type, character_maximum_length, "
    "column_default, is_nullable, is_identity) from information_schema.columns where table_schema = 'public' "
    "union all select concat_ws('|', 'constraint', conrelid::regclass::text, conname, "
    "pg_get_constraintdef(oid)) from pg_constraint where connamespace = 'public'::regnamespace "
    "union all select concat_ws('|', 'index', tablename, indexname, indexdef) from pg_indexes "
    "where schemaname = 'public') s(d)");

// Of the types met here, ADO is the PostgreSQL database. The result is one text, so two results
// are equal only if every line is; on SQLite that includes the wording and spacing of the stored
// CREATE statements.
QString definitionsOf(const TestMainDb &db)
{
    return db.value(db.type() == TKzDBType::ADO ? kPgDefinitions : kSqliteDefinitions).toString();
}

QString sqliteFileDefinitions(const QString &file)
{
    // Opened read-only, so that looking at the file cannot change what is restored from it. On a
    // failure the result stays empty, which the caller's search for the marker then reports.
    sqlite3 *db = nullptr;
    QString out;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, kSqliteDefinitions.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // SQLite hands out a handle even when opening fails, so it is closed on both paths; finalizing
    // a null statement above does nothing.
    sqlite3_close(db);
    return out;
}

// What a hostile backup declares, as its maker's database held it (the
// statements that put it there, and those that take it back).
struct HostileDefinition
{
    const char *name;
    QString sqlite; // run on the SQLite backup file
    // pgChange runs on the live database just before the dump and pgUndo just after it, so the
    // undo must restore the program's definition in full for the next case to start from it.
    QString pgChange, pgUndo;
    // Searched for twice, ignoring case: it must be in the definitions before the restore, which
    // proves that the change took hold, and gone from them afterwards.
    QString marker; // a text the file's definitions then hold
};

// A backup made by a hand that changed its definitions: a CHECK that refuses
// every new customer, the user index made unique (a second customer of a user
// is refused), an index of the program's name moved to another table, and a
// default that runs a function on every insert. The restored database holds
// the program's definitions and nothing of these; its rows are those of the
// file.
TEST_P(LocalRestoreTest, ABackupsOwnDefinitionsDoNotOutliveTheRestore)
{
    messages.answer = KzClientMessages::Yes;
    // The program's own definitions, as a restore of its own backup leaves them.
    ASSERT_EQ(errorOf([&] { EXPECT_TRUE(connection().RestoreDB(backupWith())); }), QString());
    const QString own = definitionsOf(base());
    // Two empty texts would be equal in the comparisons below and prove nothing.
    ASSERT_FALSE(own.isEmpty());

    // On SQLite the first two cases rewrite the stored CREATE statement. The CHECK is added by
    // cutting off the closing bracket: "(a, b)" becomes "(a, b" and then "(a, b, CHECK (...))".
    // The default would build 400,000,000 zero bytes, 800,000,000 hex digits, for each new
    // customer without a Cust_Habit; on PostgreSQL it would wait 20 seconds. These functions are
    // built in, so the dump holds no function of its own for which it could be refused. Where the
    // two databases write a definition differently, the marker depends on the road.
    const QList<HostileDefinition> hostile = {
        {"a CHECK on the customers",
         QStringLiteral("pragma writable_schema = on; update sqlite_master set sql = substr(sql, 1, length(sql) - 1) "
                        "|| ', CHECK (Cust_Name like ''RESTORED%''))' where name = 'Customers'"),
         QStringLiteral("alter table Customers add constraint kz_restored check (Cust_Name like 'RESTORED%')"),
         QStringLiteral("alter table Customers drop constraint kz_restored"), QStringLiteral("RESTORED%")},
        {"a default that runs a function",
         QStringLiteral("pragma writable_schema = on; update sqlite_master set sql = replace(sql, "
                        "'Cust_Habit varchar(100)', 'Cust_Habit varchar(100) DEFAULT (hex(zeroblob(400000000)))') "
                        "where name = 'Customers'"),
         QStringLiteral("alter table Customers alter column Cust_Habit set default (pg_sleep(20)::text)"),
         QStringLiteral("alter table Customers alter column Cust_Habit drop default"),
         GetParam() == TestRoad::LocalSqlite ? QStringLiteral("zeroblob") : QStringLiteral("pg_sleep")},
        {"the user index made unique",
         QStringLiteral("drop index IX_Customers_User; create unique index IX_Customers_User on Customers (User_ID)"),
         QStringLiteral("drop index IX_Customers_User; create unique index IX_Customers_User on Customers (User_ID)"),
         QStringLiteral("drop index IX_Customers_User; create index IX_Customers_User on Customers (User_ID)"),
         QStringLiteral("UNIQUE INDEX IX_Customers_User")},
        {"an index of the program's name on another table",
         QStringLiteral("drop index IX_Contact_Cust; create index IX_Contact_Cust on Cust_Move (Cust_ID)"),
         QStringLiteral("drop index IX_Contact_Cust; create index IX_Contact_Cust on Cust_Move (Cust_ID)"),
         QStringLiteral("drop index IX_Contact_Cust; create index IX_Contact_Cust on Contact (Cust_ID)"),
         GetParam() == TestRoad::LocalSqlite ? QStringLiteral("IX_Contact_Cust|Cust_Move")
                                             : QStringLiteral("cust_move|ix_contact_cust")},
    };
    for (const HostileDefinition &h : hostile) {
        SCOPED_TRACE(h.name);
        QString file;
        if (sqlite()) {
            file = backupWith();
            onCopy(file, h.sqlite.toUtf8().constData());
            ASSERT_TRUE(sqliteFileDefinitions(file).contains(h.marker, Qt::CaseInsensitive));
        } else {
            file = backupWith(
                [&] {
                    base().exec(h.pgChange);
                    // Inside the lambda an ASSERT leaves only the lambda, so the undo still runs
                    // and the live database is put right even when the marker is missing.
                    ASSERT_TRUE(definitionsOf(base()).contains(h.marker, Qt::CaseInsensitive));
                },
                [&] { base().exec(h.pgUndo); });
        }
        // The same ID can be used in every round, because the restore of the round before has
        // removed the user again.
        kzInsertUser(base(), QStringLiteral("U-LATER"), QStringLiteral("后来"), QStringLiteral("D-1"));
        ASSERT_EQ(errorOf([&] { EXPECT_TRUE(connection().RestoreDB(file)); }), QString());
        EXPECT_EQ(definitionsOf(base()), own);
        EXPECT_FALSE(definitionsOf(base()).contains(h.marker, Qt::CaseInsensitive));
        // The file's rows.
        EXPECT_EQ(base().count(QStringLiteral("select count(*) from users where User_ID='U-KEPT'")), 1);
        EXPECT_EQ(base().count(QStringLiteral("select count(*) from users where User_ID='U-LATER'")), 0);
        // New customers, two of one user, go in at once.
        kzInsertCustomer(base(), QStringLiteral("C-NEW-1"), QStringLiteral("U-KEPT"));
        kzInsertCustomer(base(), QStringLiteral("C-NEW-2"), QStringLiteral("U-KEPT"));
        EXPECT_EQ(base().count(QStringLiteral("select count(*) from Customers where User_ID='U-KEPT'")), 2);
        // The next case needs an empty table: two customers of U-KEPT would keep the unique index
        // on User_ID from being built on the live database, and the same two IDs are inserted
        // again.
        base().exec(QStringLiteral("delete from Customers"));
    }
}

// A backup of an older program lacks the newer columns: it is restored, its
// rows kept, and the columns are there afterwards as the program makes them.
TEST_P(LocalRestoreTest, AnOlderProgramsBackupGetsTheNewerColumns)
{
    messages.answer = KzClientMessages::Yes;
    ASSERT_EQ(errorOf([&] { EXPECT_TRUE(connection().RestoreDB(backupWith())); }), QString());
    const QString own = definitionsOf(base());
    // Goes in before the backup, so the file holds this row in a table without Cust_Habit.
    kzInsertCustomer(base(), QStringLiteral("C-OLD"), QStringLiteral("U-KEPT"));
    // The undo adds the column at the end of the table, wherever it stood before. That is enough,
    // as the restore puts the program's definitions in place of the live ones.
    const QString file =
        backupWith([&] { base().exec(QStringLiteral("alter table Customers drop column Cust_Habit")); },
                   [&] { base().exec(QStringLiteral("alter table Customers add column Cust_Habit varchar(100)")); });
    // With the live customers gone, the C-OLD counted below can only come from the file.
    base().exec(QStringLiteral("delete from Customers"));
    ASSERT_EQ(errorOf([&] { EXPECT_TRUE(connection().RestoreDB(file)); }), QString());
    EXPECT_EQ(definitionsOf(base()), own);
    // The file had no value for the new column, so the row must hold null there and not an empty
    // text.
    EXPECT_EQ(base().count(QStringLiteral("select count(*) from Customers where Cust_ID='C-OLD' and "
                                          "Cust_Habit is null")),
              1);
}

// Runs each test once per road; GetParam() in the fixture tells which one, and testRoadName puts
// it into the test's name.
INSTANTIATE_TEST_SUITE_P(Roads, LocalRestoreTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
