// Built statements run for real: the bound forms must be valid SQL on both
// databases and select the rows the where-builder's rules promise.
#include "common/sql/KzWhereBuilder.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "SqlTestSupport.h"

namespace {

// The columns are Id, Name, Amount, Stamp, Flag and Note, and the ids expected in runCases depend
// on these values. Row 2 lies exactly at midnight to test the edge of a day, row 4 differs from
// row 1 in case, and row 5 has a backslash in its name and nulls in Amount and Stamp.
const char *const kFixtureRows[] = {
    "insert into Kz_Fixture values (1, 'Alpha', 10.5, '2010-08-24 10:00:00', 0, null)",
    "insert into Kz_Fixture values (2, 'beta''s', 20, '2010-08-25 00:00:00', 1, 'x')",
    "insert into Kz_Fixture values (3, 'Gamma', 30.25, '2010-08-25 13:05:09', 1, null)",
    "insert into Kz_Fixture values (4, 'ALPHABET', 40, '2010-09-01 00:00:00', 0, 'y')",
    "insert into Kz_Fixture values (5, 'a\\b', null, null, 0, null)",
};

struct RunCase
{
    const char *label;
    // The cases list this struct's members without inner braces, so they are filled in order from
    // the flat list. A member added to SqlRequest would take the initialiser meant for ids.
    SqlRequest request;
    // Compared as a list, so the order counts too; the statements therefore end in an order by.
    QList<qint64> ids;
};

// Builds the spec map for a statement with a single placeholder. The choices stay empty, so it
// does not suit the Identifier kind, which needs them.
KzPlaceholderSpecs one(const char *name, KzPlaceholderKind kind)
{
    KzPlaceholderSpecs s;
    s.insert(QString::fromLatin1(name), KzPlaceholderSpec{kind, {}});
    return s;
}

QList<RunCase> runCases()
{
    // Shared by the cases that test conditions alone. Without conditions @where must vanish and
    // leave a valid statement that returns all five rows.
    const QString T = QStringLiteral("select Id from Kz_Fixture @where order by Id");
    // A text value that starts with this marker is used as an expression and not as a text:
    // followed by abs(-3), the condition "Id>=" selects 3, 4 and 5. The Jet date cases use it for
    // CDate(...), which neither database knows, so the builder has to translate it.
    const QString marker = QStringLiteral("{02E2C011-5059-4D73-B00B-C5F834FB49DF}");
    // clang-format off
    return {
        RunCase{"no params", T, {}, {}, {}, {}, {}, {1, 2, 3, 4, 5}},
        RunCase{"contains ignores case", T, {"%Name%"}, {"alpha"}, {}, {}, {}, {1, 4}},
        RunCase{"starts with", T, {"Name%"}, {"alp"}, {}, {}, {}, {1, 4}},
        RunCase{"backslash matches itself", T, {"%Name%"}, {"a\\b"}, {}, {}, {}, {5}},
        RunCase{"ends with", T, {"%Name"}, {"MMA"}, {}, {}, {}, {3}},
        RunCase{"text with quote", T, {"Name"}, {"beta's"}, {}, {}, {}, {2}},
        RunCase{"injection is just a value", T, {"Name"}, {"x' or '1'='1"}, {}, {}, {}, {}},
        RunCase{"date from", T, {"Stamp>="}, {QDateTime(QDate(2010, 8, 25), QTime(0, 0))}, {}, {}, {}, {2, 3, 4}},
        RunCase{"date before (QDate)", T, {"Stamp<"}, {QDate(2010, 8, 25)}, {}, {}, {}, {1}},
        RunCase{"date and time equal", T, {"Stamp"}, {QDateTime(QDate(2010, 8, 25), QTime(13, 5, 9))}, {}, {}, {}, {3}},
        RunCase{"integer equal", T, {"Id="}, {3}, {}, {}, {}, {3}},
        RunCase{"money greater", T, {"Amount>"}, {QVariant::fromValue(KzMoney::fromUnits(200000))}, {}, {}, {}, {3, 4}},
        RunCase{"double less-equal", T, {"Amount<="}, {10.5}, {}, {}, {}, {1}},
        RunCase{"bool true", T, {"Flag<>"}, {true}, {}, {}, {}, {2, 3}},
        RunCase{"bool false", T, {"Flag"}, {false}, {}, {}, {}, {1, 4, 5}},
        RunCase{"is null", T, {"Note"}, {kzNull()}, {}, {}, {}, {1, 3, 5}},
        RunCase{"is not null", T, {"Note<>"}, {kzNull()}, {}, {}, {}, {2, 4}},
        RunCase{"in texts", T, {"Namein"}, {"'Alpha','Gamma'"}, {}, {}, {}, {1, 3}},
        RunCase{"in numbers as text", T, {"Idin"}, {"1, 4"}, {}, {}, {}, {1, 4}},
        RunCase{"in one number", T, {"Idin"}, {2}, {}, {}, {}, {2}},
        RunCase{"raw expression", T, {"Id>="}, {QString(marker + "abs(-3)")}, {}, {}, {}, {3, 4, 5}},
        RunCase{"two conditions", T, {"%Name%", "Flag<>"}, {"a", true}, {}, {}, {}, {2, 3}},
        RunCase{"where twice", "select Id from Kz_Fixture @where union select Id from Kz_Fixture @where order by 1",
                {"Id"}, {2}, {}, {}, {}, {2}},
        RunCase{"& literal", "select Id from Kz_Fixture where Name=&N order by Id", {}, {}, "&N",
                QVariantList{"'Gamma'"}, one("&N", KzPlaceholderKind::QuotedLiteral), {3}},
        RunCase{"& list", "select Id from Kz_Fixture where Name in (&L) order by Id", {}, {}, "&L",
                QVariantList{"'Alpha','beta''s'"}, one("&L", KzPlaceholderKind::QuotedList), {1, 2}},
        RunCase{"& like pattern", "select Id from Kz_Fixture where Name like '%&kw%' order by Id", {}, {}, "&kw",
                QVariantList{"eta'"}, one("&kw", KzPlaceholderKind::LikePattern), {2}},
        RunCase{"& like pattern with a backslash", "select Id from Kz_Fixture where Name like '%&kw%' order by Id",
                {}, {}, "&kw", QVariantList{"\\"}, one("&kw", KzPlaceholderKind::LikePattern), {5}},
        RunCase{"& like text: a quote", "select Id from Kz_Fixture where Name like '%&kw%' escape '\\' order by Id",
                {}, {}, "&kw", QVariantList{"a's"}, one("&kw", KzPlaceholderKind::LikeText), {2}},
        RunCase{"& like text: a backslash", "select Id from Kz_Fixture where Name like '%&kw%' escape '\\' order by Id",
                {}, {}, "&kw", QVariantList{"\\"}, one("&kw", KzPlaceholderKind::LikeText), {5}},
        RunCase{"& like text: % and _ are no wildcards", "select Id from Kz_Fixture where Name like '%&kw%' escape '\\' order by Id",
                {}, {}, "&kw", QVariantList{"a%"}, one("&kw", KzPlaceholderKind::LikeText), {}},
        RunCase{"& like text: _ is no wildcard", "select Id from Kz_Fixture where Name like '%&kw%' escape '\\' order by Id",
                {}, {}, "&kw", QVariantList{"_"}, one("&kw", KzPlaceholderKind::LikeText), {}},
        RunCase{"& integer", "select Id from Kz_Fixture order by Id limit &N", {}, {}, "&N", QVariantList{2},
                one("&N", KzPlaceholderKind::Integer), {1, 2}},
        RunCase{"& where fragment after @where", "select Id from Kz_Fixture @where and &cond order by Id",
                {"Id>"}, {1}, "&cond",
                QVariantList{QVariant(QVariantList{QVariantList{"Flag<>", "%Name%"}, QVariantList{true, "a"}})},
                one("&cond", KzPlaceholderKind::WhereFragment), {2, 3}},
        RunCase{"@ text", "select Id from Kz_Fixture where Name=@Owner order by Id", {}, {}, "@Owner",
                QVariantList{"Alpha"}, {}, {1}},
        RunCase{"negative & integer after a minus", "select Id from Kz_Fixture where Id-&N > 4\norder by Id", {}, {},
                "&N", QVariantList{-1}, one("&N", KzPlaceholderKind::Integer), {4, 5}},
        RunCase{"& numbers in arithmetic", "select Id from Kz_Fixture where Amount*&F > &T+&D order by Id", {}, {},
                "&F,&T,&D", QVariantList{2.0, "60", QVariant::fromValue(KzMoney::fromUnits(-5000))},
                KzPlaceholderSpecs{{"&F", {KzPlaceholderKind::Number, {}}}, {"&T", {KzPlaceholderKind::Number, {}}},
                                   {"&D", {KzPlaceholderKind::Number, {}}}},
                {3, 4}},
        RunCase{"Jet date value on a date-time column", T, {"Stamp>="}, {QString(marker + "CDate('2010-8-25')")}, {}, {},
                {}, {2, 3, 4}},
        RunCase{"day range in the Jet form", T,
                {"iif(Stamp is null,0,CDate(format(Stamp,'yyyy-mm-dd'))>=",
                 "iif(Stamp is null,0,CDate(format(Stamp,'yyyy-mm-dd'))<="},
                {QString(marker + "CDate('2010-08-25'))"), QString(marker + "CDate('2010-08-25'))")}, {}, {}, {}, {2, 3}},
        RunCase{"day in the SQL Server form", T, {"cast(convert(char(10),Stamp,120) as datetime)="}, {"2010-08-25"}, {},
                {}, {}, {2, 3}},
        RunCase{"day not equal skips nulls", T, {"date(Stamp)<>"}, {QDate(2010, 8, 25)}, {}, {}, {}, {1, 4}},
        RunCase{"day range as a where fragment", "select Id from Kz_Fixture where &cond order by Id", {}, {}, "&cond",
                QVariantList{QVariant(QVariantList{QVariantList{"Stamp::date>=", "Stamp::date<="},
                                                   QVariantList{QDate(2010, 8, 24), QDate(2010, 8, 25)}})},
                one("&cond", KzPlaceholderKind::WhereFragment), {1, 2, 3}},
        RunCase{"or fragment", "select Id from Kz_Fixture where &cond order by Id", {}, {}, "&cond",
                QVariantList{QVariant(QVariantList{QVariantList{"%Name%", "Note"}, QVariantList{"mm", "y"}, "or"})},
                one("&cond", KzPlaceholderKind::WhereFragment), {3, 4}},
        RunCase{"& literal from a date", "select Id from Kz_Fixture where Stamp=&D order by Id", {}, {}, "&D",
                QVariantList{QDateTime(QDate(2010, 8, 25), QTime(13, 5, 9))},
                one("&D", KzPlaceholderKind::QuotedLiteral), {3}},
    };
    // clang-format on
}

// --- SQLite ------------------------------------------------------------------

class SqliteDb
{
public:
    explicit SqliteDb(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot open sqlite file");
    }
    ~SqliteDb() { sqlite3_close(m_db); }

    // Runs a statement without parameters, for the table and its rows.
    void exec(const char *sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            // Copied before sqlite3_free releases the buffer that err points to.
            const std::string message = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(message);
        }
    }

    // Prepares, binds and steps one built statement and returns its first column in the order the
    // rows arrive.
    QList<qint64> ids(const KzBuiltSql &built)
    {
        sqlite3_stmt *stmt = nullptr;
        const QByteArray sql = built.text.toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        // SQLite counts parameters from 1 and the bind list from 0, hence i + 1 in the calls
        // below.
        for (int i = 0; i < built.binds.size(); ++i) {
            // The type of a bind matters, because SQLite ranks any text above any number where no
            // column affinity converts it. Integers, doubles and money therefore go as numbers,
            // and the rest as text. SQLITE_TRANSIENT makes SQLite copy that text, since the
            // temporary byte array is gone once the call ends.
            const QVariant &v = built.binds[i];
            if (kzIsNull(v))
                sqlite3_bind_null(stmt, i + 1);
            else if (v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(stmt, i + 1, v.toDouble());
            else if (v.typeId() == qMetaTypeId<KzMoney>())
                sqlite3_bind_double(stmt, i + 1, v.value<KzMoney>().toDouble());
            else
                sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        QList<qint64> out;
        // Declared outside the loop because its last value tells a normal end, SQLITE_DONE, from
        // an error halfway through the rows.
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            out.append(sqlite3_column_int64(stmt, 0));
        // Finalized before rc is examined, so the statement is released on both paths.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// --- PostgreSQL --------------------------------------------------------------

class PgDb
{
public:
    explicit PgDb(const QString &conninfo) : m_conn(PQconnectdb(conninfo.toUtf8().constData()))
    {
        // PQconnectdb returns a connection object even when connecting failed, so the failure
        // shows in the status, and the object holds the reason.
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }
    ~PgDb() { PQfinish(m_conn); }

    // Accepts only statements that return no rows: a select ends in PGRES_TUPLES_OK and would be
    // thrown as an error. The result is cleared before the throw, and the message comes from the
    // connection.
    void exec(const char *sql)
    {
        PGresult *r = PQexec(m_conn, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(m_conn));
    }

    // Works in two passes, first turning the binds into texts and then collecting pointers to
    // them. The pointers lead into texts, so that list has to live, unchanged, until PQexecParams
    // returns.
    QList<qint64> ids(const KzBuiltSql &built)
    {
        // Every value goes as untyped text; the server takes the column's type.
        QList<QByteArray> texts;
        std::vector<const char *> values;
        for (const QVariant &v : built.binds) {
            if (kzIsNull(v)) {
                // An unused entry that keeps texts[i] in step with binds[i] for the second pass.
                texts.append(QByteArray());
                continue;
            }
            // Doubles are written with 17 significant digits, enough to read back the same value;
            // money uses its own decimal form and never passes through a double.
            if (v.typeId() == qMetaTypeId<KzMoney>())
                texts.append(v.value<KzMoney>().toString().toUtf8());
            else if (v.typeId() == QMetaType::Double)
                texts.append(QByteArray::number(v.toDouble(), 'g', 17));
            else
                texts.append(v.toString().toUtf8());
        }
        // libpq takes a null pointer as SQL null. The pointer of an empty byte array would not do,
        // since it leads to an empty string, which is a different value.
        for (int i = 0; i < built.binds.size(); ++i)
            values.push_back(kzIsNull(built.binds[i]) ? nullptr : texts[i].constData());
        // With no parameter types given, the server infers them from the statement. No lengths are
        // needed because the values are zero-terminated text, and the final 0 asks for results as
        // text, which the loop below converts to numbers.
        PGresult *r = PQexecParams(m_conn, built.text.toUtf8().constData(), int(values.size()), nullptr, values.data(),
                                   nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const std::string err = PQerrorMessage(m_conn);
            PQclear(r);
            throw std::runtime_error(err);
        }
        QList<qint64> out;
        for (int row = 0; row < PQntuples(r); ++row)
            out.append(QByteArray(PQgetvalue(r, row, 0)).toLongLong());
        PQclear(r);
        return out;
    }

private:
    PGconn *m_conn;
};

// Db has to offer ids(const KzBuiltSql &). Each case is built for the given dialect and run at
// once, and all of them share the one filled table, which they only read.
template <typename Db>
void runAll(Db &db, KzDialect dialect)
{
    for (const RunCase &c : runCases()) {
        SCOPED_TRACE(c.label);
        // Catches inside the loop, so one refused or failing case is recorded and the rest still
        // run. On PostgreSQL this works because each statement is its own transaction, and an
        // error does not block those after it.
        try {
            const KzBuiltSql built = c.request.build(dialect);
            EXPECT_EQ(db.ids(built), c.ids)
                << built.text.toStdString() << " / " << describeBinds(built.binds).toStdString();
        } catch (const KzError &e) {
            ADD_FAILURE() << "refused: " << e.message().toStdString();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "database error: " << e.what();
        }
    }
}

} // namespace

TEST(WhereBuilderExecution, BoundFormsRunOnSQLite)
{
    // Declared before db so that it is destroyed after it: the database file is closed before its
    // directory is removed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SqliteDb db(dir.filePath(QStringLiteral("fixture.kz")));
    // SQLite has no date type, so Stamp is text. The form year-month-day hours:minutes:seconds
    // sorts in time order, which lets comparisons such as "Stamp>=" work.
    db.exec("create table Kz_Fixture (Id integer primary key, Name varchar(50), Amount REAL, Stamp text, "
            "Flag smallint not null default 0, Note varchar(50))");
    for (const char *row : kFixtureRows)
        db.exec(row);
    runAll(db, KzDialect::SQLite);
}

TEST(WhereBuilderExecution, BoundFormsRunOnPostgreSQL)
{
    KZ_REQUIRE_POSTGRES();
    const TestPgServer server = TestPgServer::fromEnvironment();
    // The database to connect to and drop is the one named by the return value; the argument need
    // not be its full name.
    const QString name = server.createDatabase(QStringLiteral("kz_sql"));
    {
        PgDb db(server.connectionString(name));
        // The same columns as for SQLite, but with an exact numeric and a real timestamp, so the
        // same binds must also suit stricter types.
        db.exec("create table Kz_Fixture (Id integer primary key, Name varchar(50), Amount numeric(19,4), "
                "Stamp timestamp, Flag smallint not null default 0, Note varchar(50))");
        for (const char *row : kFixtureRows)
            db.exec(row);
        runAll(db, KzDialect::PostgreSQL);
    }
    // Comes after the inner block because PostgreSQL refuses to drop a database that still has a
    // connection, and PgDb closes its own when the block ends. Failed cases do not prevent the
    // drop, since runAll records them and returns.
    server.dropDatabase(name);
}
