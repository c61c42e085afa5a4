/*
 * Runs the generated PostgreSQL statements on a real server and reads the outcome back, partly
 * from the system catalog. Each test creates its own database through PgDatabase, executes the
 * CREATE statements and then compares single values as text. Commands report their error message
 * as a string, and an empty one means success, which is why the assertions compare with QString().
 * The tests need a reachable test cluster.
 */
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <vector>

#include "common/schema/KzSchema.h"
#include "common/schema/tests/SchemaDbSupport.h"
#include "common/testsupport/TestDatabases.h"

namespace {

// A fresh database of the test cluster driven through libpq, dropped at the end.
class PgDatabase
{
public:
    // The database is created in the initialiser list and connected to in the body. A constructor
    // can't use the fatal ASSERT macros, so a failed connection is recorded with ADD_FAILURE and
    // the test goes on.
    PgDatabase()
        : m_server(TestPgServer::fromEnvironment()), m_name(m_server.createDatabase(QStringLiteral("kz_schema")))
    {
        m_conn = PQconnectdb(m_server.connectionString(m_name).toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK)
            ADD_FAILURE() << PQerrorMessage(m_conn);
    }
    ~PgDatabase()
    {
        // The connection has to be closed first, because PostgreSQL refuses to drop a database
        // that still has sessions. PQfinish is also due after a failed connect, as libpq allocates
        // the object either way.
        PQfinish(m_conn);
        m_server.dropDatabase(m_name);
    }

    QString exec(const QString &sql) { return run(sql, {}).error; }

    // Sends the values as parameters and not inside the SQL, so quotes, line breaks and binary
    // data need no escaping. Parameters follow the order of the row's values.
    QString insert(const KzSeedRow &row)
    {
        std::vector<SeedParam> params;
        for (const QVariant &v : row.values)
            params.push_back(seedParam(v));
        return run(seedInsertSql(row, QStringLiteral("$")), params).error;
    }

    // Returns the first column of the first row as text. Errors and nulls come back in angle
    // brackets so that they can't be mistaken for a normal value; a query without rows gives an
    // empty string.
    QString scalar(const QString &sql)
    {
        const Result r = run(sql, {});
        return r.error.isEmpty() ? r.value : QStringLiteral("<error %1>").arg(r.error);
    }

private:
    struct Result
    {
        QString error;
        QString value;
    };

    // Shared by the three methods above. The arrays for libpq hold pointers into the byte arrays
    // of params, so params must stay alive and unchanged until PQexecParams returns.
    Result run(const QString &sql, const std::vector<SeedParam> &params)
    {
        std::vector<const char *> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const SeedParam &p : params) {
            // libpq takes a null pointer as SQL NULL, whereas an empty byte array is sent as an
            // empty text.
            values.push_back(p.isNull ? nullptr : p.bytes.constData());
            lengths.push_back(int(p.bytes.size()));
            // Format 1 sends a blob as raw bytes with the length given above, so zero bytes
            // survive. Text parameters use format 0, where libpq ignores the length and reads up
            // to the terminating zero.
            formats.push_back(p.isBlob ? 1 : 0);
        }
        PGresult *res = PQexecParams(m_conn, sql.toUtf8().constData(), int(params.size()), nullptr, values.data(),
                                     lengths.data(), formats.data(), 0);
        Result r;
        const ExecStatusType status = PQresultStatus(res);
        // A statement that returns no rows ends with COMMAND_OK and a select with TUPLES_OK; both
        // are successes.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            r.error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        else if (status == PGRES_TUPLES_OK && PQntuples(res) > 0)
            r.value = PQgetisnull(res, 0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(PQgetvalue(res, 0, 0));
        // Error and value were copied into QStrings above, because the pointers libpq returned die
        // with the result.
        PQclear(res);
        return r;
    }

    // Must stay declared before m_name: members are initialised in this order, and the name comes
    // from a call on the server object.
    TestPgServer m_server;
    QString m_name;
    PGconn *m_conn = nullptr;
};

} // namespace

TEST(SchemaPostgres, BuiltInDdlRunsAndEverySeedRowInserts)
{
    KZ_REQUIRE_POSTGRES();
    const KzSchema &schema = KzSchema::builtIn();
    PgDatabase db;
    // DDL is transactional in PostgreSQL, so tables and seed rows are committed together or not at
    // all. After one failed statement the server rejects the rest of the transaction, hence the
    // fatal checks in both loops.
    ASSERT_EQ(db.exec(QStringLiteral("begin")), QString());
    for (const QString &statement : schema.createStatements(KzDialect::PostgreSQL))
        ASSERT_EQ(db.exec(statement), QString()) << statement.toStdString();
    for (const KzSeedRow &row : schema.seedRows())
        ASSERT_EQ(db.insert(row), QString()) << seedInsertSql(row, QStringLiteral("$")).toStdString();
    ASSERT_EQ(db.exec(QStringLiteral("commit")), QString());

    // The database is new, so the count must match exactly; a table too many fails as well as one
    // too few.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from information_schema.tables where table_schema='public'")),
              QString::number(schema.tables().size()));
    EXPECT_EQ(db.scalar(QStringLiteral("select fieldvalue from lookup where fieldname='DatabaseVersion'")),
              QStringLiteral("V4.5"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from right_class")),
              QString::number(seededRowsOf(schema, QStringLiteral("Right_Class"))));
    EXPECT_EQ(
        db.scalar(QStringLiteral("select product_storage_name from product_storage where product_storage_id='1'")),
        QStringLiteral("总仓"));
    // Money keeps four decimals exactly.
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select data_type || numeric_precision || ',' || numeric_scale from information_schema.columns "
                  "where table_name='sale_order' and column_name='sale_order_money'")),
              QStringLiteral("numeric19,4"));
}

TEST(SchemaPostgres, BooleansAreNotNullDefaultZeroInTheCatalog)
{
    KZ_REQUIRE_POSTGRES();
    const KzSchema &schema = KzSchema::builtIn();
    PgDatabase db;
    for (const QString &statement : schema.createStatements(KzDialect::PostgreSQL))
        ASSERT_EQ(db.exec(statement), QString());

    int booleans = 0;
    for (const KzTableDef &t : schema.tables()) {
        for (const KzColumnDef &c : t.columns) {
            if (c.type != KzFieldType::Boolean)
                continue;
            ++booleans;
            // Unquoted names are stored in lower case in the catalog, hence toLower(). In SQL,
            // joining text with null gives null, so a column without a default reads as "<null>"
            // and fails.
            EXPECT_EQ(
                db.scalar(QStringLiteral("select data_type || '|' || is_nullable || '|' || column_default "
                                         "from information_schema.columns where table_name='%1' and column_name='%2'")
                              .arg(t.name.toLower(), c.name.toLower())),
                QStringLiteral("smallint|NO|0"))
                << t.name.toStdString() << "." << c.name.toStdString();
        }
    }
    // Guards against a loop that found hardly any Boolean columns and so checked next to nothing.
    EXPECT_GT(booleans, 50);
    // The insert leaves the Boolean columns out, so the database has to fill them from their
    // defaults.
    ASSERT_EQ(db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('c1', 'x')")), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Customers where Cust_Demand1 = 0 and Cust_Demand24 = 0")),
              QStringLiteral("1"));
    // A default applies to a column that is left out, not to an explicit null, so this insert must
    // be refused.
    EXPECT_NE(db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Demand3) values ('c2', null)")), QString());
}

// Uses a small schema of its own, so the ids and the single row are known in advance.
TEST(SchemaPostgres, CounterKeysNumberThemselvesAndAddedColumnsFillOldRows)
{
    KZ_REQUIRE_POSTGRES();
    const KzSchema schema =
        KzSchema::parse(QStringLiteral("table Mail_Index\n  Mail_Index_ID counter pk\n  Mail_Index_Text string(255)\n"
                                       "table Service\n  Service_ID guid pk\n"));
    PgDatabase db;
    for (const QString &statement : schema.createStatements(KzDialect::PostgreSQL))
        ASSERT_EQ(db.exec(statement), QString());
    // No id is supplied; the identity column hands out 1 and 2.
    ASSERT_EQ(db.exec(QStringLiteral("insert into Mail_Index (Mail_Index_Text) values ('a'), ('b')")), QString());
    EXPECT_EQ(
        db.scalar(QStringLiteral("select string_agg(Mail_Index_ID::text, ',' order by Mail_Index_ID) from Mail_Index")),
        QStringLiteral("1,2"));

    // The row has to exist before the column is added, as the test is about what old rows receive.
    ASSERT_EQ(db.exec(QStringLiteral("insert into Service (Service_ID) values ('s')")), QString());
    KzColumnDef amount;
    amount.name = QStringLiteral("Service_Fee");
    amount.type = KzFieldType::Currency;
    amount.notNull = true;
    // 12345 ten-thousandths are 1.2345, a value that would show any loss of decimals.
    amount.defaultValue = QVariant::fromValue(KzMoney::fromUnits(12345));
    // PostgreSQL rejects a new NOT NULL column on a table with rows unless it has a default. The
    // rendered type therefore has to carry both NOT NULL and DEFAULT.
    ASSERT_EQ(db.exec(QStringLiteral("alter table Service add %1 %2")
                          .arg(amount.name, schema.columnTypeSql(amount, KzDialect::PostgreSQL))),
              QString());
    EXPECT_EQ(db.scalar(QStringLiteral("select Service_Fee from Service")), QStringLiteral("1.2345"));
}
