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
        return kzEncodePacket(p);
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
