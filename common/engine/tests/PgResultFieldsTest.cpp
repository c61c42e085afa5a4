#include <gtest/gtest.h>

#include "EngineTestDb.h"
#include "common/engine/TKzDataBase.h"

// A connection resolves the fields of a result once for each description of
// its columns. Results whose columns differ in any one thing the fields come
// from (source table, source column, type, length, name) must each get their
// own fields, the same a fresh connection gives them.
TEST(PgResultFieldsTest, ResultsDifferingInOneThingGetTheirOwnFields)
{
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    EngineTestDb db(TKzDBType::ADO, EngineTestDb::Fresh);
    db.exec(QStringLiteral("create table Alike (A varchar(10) not null, B varchar(20), C integer, Cust_Name text)"));
    db.exec(QStringLiteral("insert into Alike values ('x', 'y', 1, 'z')"));
    db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('A', '甲')"));
    const QStringList queries{
        QStringLiteral("select A as x from Alike"),                 // a source column
        QStringLiteral("select B as x from Alike"),                 // another one, another length
        QStringLiteral("select C as x from Alike"),                 // another type
        QStringLiteral("select 'x'::varchar(10) as x"),             // no source, the same type and length
        QStringLiteral("select 'x'::varchar(12) as x"),             // another length
        QStringLiteral("select 1::integer as x"),                   // no source, another type
        QStringLiteral("select 1::bigint as x"),                    // another type
        QStringLiteral("select 1::bigint as y"),                    // another name
        QStringLiteral("select Cust_Name from Alike"),              // a name the schema knows, not its column
        QStringLiteral("select Cust_Name from Customers"),          // the schema's column
        QStringLiteral("select Cust_Name, Cust_ID from Customers"), // one column more
        QStringLiteral("select A as x from Alike"),                 // seen before
    };
    TKzDataBase reused(KzDialect::PostgreSQL);
    reused.ConnectDB(db.connStr());
    for (const QString &sql : queries) {
        SCOPED_TRACE(sql.toStdString());
        const QList<KzFieldDef> seen = reused.query(sql).fields;
        TKzDataBase fresh(KzDialect::PostgreSQL);
        fresh.ConnectDB(db.connStr());
        EXPECT_EQ(seen, fresh.query(sql).fields);
    }
    // A change of a table on the connection is seen by its next read.
    reused.exec(QStringLiteral("alter table Alike alter column A type varchar(30)"));
    const QList<KzFieldDef> after = reused.query(queries.first()).fields;
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().size, 30);
}
