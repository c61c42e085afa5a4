#include <gtest/gtest.h>

#include <libpq-fe.h>

#include "EngineTestDb.h"
#include "common/engine/KzPgTextValue.h"
#include "common/engine/TKzDataBase.h"
#include "common/packet/PacketCodec.h"

// A PostgreSQL read fills its columns straight from the result's bytes. The
// packet must be byte for byte the one the long way gives: every cell read
// from its text through its QVariant. The reference here is built from a
// plain libpq fetch of the same query, cell by cell the long way.
class PgCellStraightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        db = std::make_unique<EngineTestDb>(TKzDBType::ADO, EngineTestDb::Fresh);
        // Customers: smallint flags the schema reads as booleans, doubles,
        // money, timestamps and texts, the way the customer list reads them.
        db->exec(QStringLiteral(
            "insert into Customers (Cust_ID, Cust_Name, Cust_Class, Cust_RegTime, Cust_Integral, Cust_Memo, "
            "Cust_NumberCustom1, Cust_NumberCustom2, Cust_NumberCustom3, Cust_Demand1, Cust_Demand2) values "
            "('A', '上海浦东客户', 7, '2010-08-25 13:45:07.5', 12345.6789, '备注 𠀀', 0.1, -0.0, 1e-310, 1, 0),"
            "('B', null, null, null, null, null, null, null, null, 0, 1),"
            "('C', '', -2147483648, '1899-12-30 00:00:00', -0.0001, '', 1.7976931348623157e308, -1e300, "
            "-123.456e-5, 1, 1),"
            "('D', 'x', 2147483647, '9999-12-31 23:59:59', 99999999999999.9999, repeat('长', 300), "
            "123456789.123456789, 2.2250738585072014e-308, 4.9e-324, 0, 0),"
            "('E', 'y', 0, '2024-02-29 00:00:00', 0, 'z', -2.5e-8, 3e15, 1e22, 0, 0)"));
        db->exec(QStringLiteral(
            "create table Mixed (Id integer primary key, Small smallint, Big bigint, Flag boolean, Ratio float8, "
            "Amount numeric(19,4), Day date, Clock time, Stamp timestamp, Name varchar(20), Note text, "
            "Picture bytea)"));
        db->exec(QStringLiteral(
            "insert into Mixed values "
            "(1, 7, 9000000000, true, 0.25, 12345.6789, '2010-08-25', '13:45:07', '2010-08-25 13:45:07.5', "
            "'张三', '备注 ''引号''', '\\x00ff10'),"
            "(2, null, null, null, null, null, null, null, null, null, null, null),"
            "(3, -32768, -9223372036854775808, false, -1e300, -0.0001, '1899-12-30', '00:00:00', "
            "'1900-01-01 00:00:00', '', '', '\\x'),"
            "(4, 32767, 0, false, 1e-5, 99999999999999.9999, '9999-12-31', '23:59:59.999', '0100-01-01 00:00:00', "
            "'x', repeat('长', 300), decode(repeat('ab', 200), 'hex'))"));
        base = std::make_unique<TKzDataBase>(KzDialect::PostgreSQL);
        base->ConnectDB(db->connStr());
    }

    // The packet of `sql` with every cell read the long way, on the fields
    // the engine gives it.
    QByteArray longWay(const QString &sql, const QList<KzFieldDef> &fields) const
    {
        return kzEncodePacket(longWayPacket(sql, fields));
    }

    KzDataPacket longWayPacket(const QString &sql, const QList<KzFieldDef> &fields) const
    {
        PGconn *conn = PQconnectdb(db->connStr().toUtf8().constData());
        PGresult *r = PQexec(conn, sql.toUtf8().constData());
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(conn);
        KzDataPacket p;
        p.fields = fields;
        for (int i = 0; i < PQntuples(r); ++i) {
            KzRow row;
            for (int c = 0; c < PQnfields(r); ++c)
                row.append(PQgetisnull(r, i, c)
                               ? QVariant()
                               : kzPgTextValue(fields.at(c), PQgetvalue(r, i, c), PQgetlength(r, i, c)));
            p.rows.append(row);
        }
        PQclear(r);
        PQfinish(conn);
        return p;
    }

    std::unique_ptr<EngineTestDb> db;
    std::unique_ptr<TKzDataBase> base;
};

TEST_F(PgCellStraightTest, PacketIsTheOneEveryCellReadTheLongWayGives)
{
    const QStringList queries{
        QStringLiteral("select * from Customers order by Cust_ID"),
        QStringLiteral("select * from Mixed order by Id"),
        QStringLiteral("select Id, Ratio::text as T, Flag::int as F from Mixed order by Id"),
    };
    for (const QString &sql : queries) {
        SCOPED_TRACE(sql.toStdString());
        // the second run of a query with bytes reads them in binary form
        for (int run = 0; run < 2; ++run) {
            const KzDataPacket straight = base->query(sql);
            ASSERT_FALSE(straight.rows.isEmpty());
            EXPECT_EQ(kzEncodePacket(straight), longWay(sql, straight.fields)) << "run " << run;
            EXPECT_EQ(base->queryPacket(sql, {}, false), kzEncodePacket(straight)) << "run " << run;
        }
    }
}

// Thousands of rows of every type the catalogue's columns have, each column
// null in runs of its own length (single cells, a byte of the null bitmap and
// more, a text column's block of end offsets and more, never, always), texts
// repeated and all distinct (a column holding texts once gives that up
// midway), so that appending nulls a run at a time, asking a column of nulls
// one question a cell and reading numbers and dates by hand all meet.
TEST_F(PgCellStraightTest, LongResultsWithRunsOfNullsOfEveryTypeAreThoseTheLongWayGives)
{
    db->exec(QStringLiteral(
        "create table Runs (Id integer primary key, Small smallint, Whole integer, Big bigint, Flag boolean, "
        "Ratio float8, Amount numeric(19,4), Plain numeric, Fine numeric, Day date, Clock time, Stamp timestamp, "
        "Name varchar(20), Note text, Empty text, Never varchar(30), Picture bytea)"));
    db->exec(QStringLiteral(
        "insert into Runs select i, "
        "case when i % 2 = 0 then null when i = 1 then -32768 when i = 3 then 32767 else i % 200 - 100 end, "
        "case when (i / 8) % 2 = 1 then null when i = 1 then -2147483648 when i = 2 then 2147483647 "
        "else i * 1000 - 7 end, "
        "case when (i / 9) % 3 = 0 then null when i = 9 then -9223372036854775808 "
        "when i = 10 then 9223372036854775807 else i::bigint * -3000000001 end, "
        "case when (i / 257) % 2 = 1 then null else i % 3 = 0 end, "
        "case when (i / 300) % 2 = 0 then null else i * 0.1 - 250 end, "
        "case when i % 7 = 0 then null else round((i - 2500) * 1.23456, 4) end, "
        "case when (i / 3) % 4 = 0 then null else round((i - 2500) * 1.23456, i % 5) end, "
        "case when i % 11 = 0 then null else round((i - 2500) * 0.00123456789, 9) end, "
        "case when (i / 256) % 2 = 0 then null else date '1899-12-28' + i * 3 end, "
        "case when i % 3 = 0 then null else time '00:00' + i * interval '17.25 seconds' end, "
        "case when (i / 1000) % 2 = 1 then null else timestamp '1999-12-31 23:00' + i * interval '1 hour 1.5 seconds' "
        "end, "
        "case when i % 4 = 0 then '' when (i / 5) % 2 = 0 then null else '名' || (i % 13) end, "
        "case when (i / 2) % 3 = 0 then null else '备注𠀀 ' || md5(i::text) end, "
        "null, "
        "'从不为空 ' || (i % 3), "
        "case when i % 5 = 0 then null when i % 5 = 1 then '\\x' else decode(md5(i::text), 'hex') end "
        "from generate_series(1, 5000) i"));
    // Schema columns: flags the schema reads as booleans (2 and -1 read the
    // long way), money, dates and texts of the customer list.
    db->exec(QStringLiteral(
        "insert into Customers (Cust_ID, Cust_Name, Cust_Class, Cust_RegTime, Cust_Integral, Cust_Memo, "
        "Cust_NumberCustom1, Cust_Demand1, Cust_Demand2) select 'R' || i, "
        "case when (i / 64) % 2 = 1 then null else '客户 ' || i end, "
        "case when i % 3 = 0 then null else i end, "
        "case when (i / 5) % 2 = 0 then null else timestamp '2010-01-01' + i * interval '61 seconds' end, "
        "case when (i / 700) % 2 = 1 then null else (i - 2000) * 1.2345 end, "
        "case when i % 6 = 0 then '' when i % 6 = 1 then null else repeat('长', i % 40) end, "
        "case when i % 2 = 0 then null else i / 3.0 end, "
        "case when i = 17 then 2 when i = 18 then -1 else i % 2 end, (i / 100) % 2 "
        "from generate_series(1, 4500) i"));
    const QStringList queries{
        QStringLiteral("select * from Runs order by Id"),
        QStringLiteral("select Id, Small, Whole, Big, Flag, Ratio, Amount, Plain, Fine, Day, Clock, Stamp, Name, Note, "
                       "Empty, Never from Runs order by Id"),
        QStringLiteral("select Cust_ID, Cust_Name, Cust_Class, Cust_RegTime, Cust_Integral, Cust_Memo, "
                       "Cust_NumberCustom1, Cust_Demand1, Cust_Demand2 from Customers where Cust_ID like 'R%' "
                       "order by Cust_Class nulls first, Cust_ID"),
    };
    for (const QString &sql : queries) {
        SCOPED_TRACE(sql.toStdString());
        for (int run = 0; run < 2; ++run) {
            const KzDataPacket straight = base->query(sql);
            ASSERT_GE(straight.rows.size(), 4500);
            const KzDataPacket reference = longWayPacket(sql, straight.fields);
            ASSERT_EQ(straight.rows.size(), reference.rows.size());
            // cell by cell first, so that a difference is named
            for (qsizetype row = 0; row < reference.rows.size(); ++row)
                for (qsizetype c = 0; c < straight.fields.size(); ++c)
                    ASSERT_EQ(straight.rows.cell(row, c), reference.rows.cell(row, c))
                        << "run " << run << ", row " << row << ", " << straight.fields.at(c).name.toStdString();
            EXPECT_EQ(kzEncodePacket(straight), kzEncodePacket(reference)) << "run " << run;
            EXPECT_EQ(base->queryPacket(sql, {}, false), kzEncodePacket(straight)) << "run " << run;
        }
    }
}
