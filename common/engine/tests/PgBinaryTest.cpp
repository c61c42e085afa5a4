/*
 * Compares values read from PostgreSQL in binary form with what the server sends as text, then
 * checks that the engine returns stored bytes unchanged. The first test talks to the server
 * through libpq directly and hands single values to the converter. The others work through an
 * engine on a fresh main database, where plain queries, prepared queries and packets must agree
 * with each other, even after another connection has altered the table.
 */
#include <QByteArray>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/KzPgBinary.h"
#include "common/engine/TKzDataBase.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzVariant.h"

namespace {

// Every byte value once, in order.
QByteArray allBytes()
{
    // The range takes in zero, quotes, the backslash and bytes that are not valid UTF-8, so a step
    // that treated the blob as text would show.
    QByteArray bytes(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

} // namespace

// The binary form of every type a result carrying bytes may hold, written
// back as text, is the text the server itself sends, character for character.
TEST(PgBinaryTest, TextFormsAreThoseTheServerSends)
{
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    const EngineTestDb db(TKzDBType::ADO, EngineTestDb::Empty);
    PGconn *conn = PQconnectdb(db.connStr().toUtf8().constData());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
    PQsetClientEncoding(conn, "UTF8");
    // The text form of dates and bytea depends on these session settings, so they are fixed before
    // anything is compared.
    PQclear(PQexec(conn, "set datestyle = 'ISO, YMD'; set bytea_output = 'hex'"));
    // Each entry is pasted after "select ", which lets the sum and count entries bring their own
    // from clause. Several have a text form that differs from how they are written:
    // '13:14:15.120'::time comes back as 13:14:15.12, 1.5::numeric(10,0) as 2, and 'x  '::char(4)
    // padded to four characters.
    const char *const values[] = {"0::numeric(19,4)",
                                  "-0.0001::numeric(19,4)",
                                  "123456789012345.6789::numeric(19,4)",
                                  "-99999999999999.9999::numeric(19,4)",
                                  "10000::numeric",
                                  "0.00000000000000000001::numeric",
                                  "12345678.9::numeric(30,12)",
                                  "-1e30::numeric",
                                  "1.5::numeric(10,0)",
                                  "'NaN'::numeric",
                                  "sum(x)::numeric from (values (1.25::numeric(19,4)), (2.5)) v(x)",
                                  "count(*) from (values (1)) v(x)",
                                  "32767::smallint",
                                  "(-32768)::smallint",
                                  "2147483647",
                                  "(-2147483648)::int",
                                  "9223372036854775807::bigint",
                                  "(-9223372036854775808)::bigint",
                                  "4294967295::oid",
                                  "true",
                                  "false",
                                  "'2024-02-29 23:59:58'::timestamp",
                                  "'2024-02-29 23:59:58.5'::timestamp",
                                  "'1899-12-30 00:00:00.000001'::timestamp",
                                  "'0044-03-15 12:00:00 BC'::timestamp",
                                  "'12345-01-01 00:00:00'::timestamp",
                                  "'infinity'::timestamp",
                                  "'-infinity'::timestamp",
                                  "'1999-12-31 23:59:59.999999'::timestamp",
                                  "'2000-01-01'::date",
                                  "'1970-01-01'::date",
                                  "'0001-01-01 BC'::date",
                                  "'infinity'::date",
                                  "'00:00:00'::time",
                                  "'24:00:00'::time",
                                  "'13:14:15.120'::time",
                                  "'\\x'::bytea",
                                  "'\\x00ff10'::bytea",
                                  "'上海 text'::text",
                                  "'x  '::char(4)",
                                  "'名'::varchar(10)",
                                  "'tbl'::name"};
    for (const char *value : values) {
        SCOPED_TRACE(value);
        const QByteArray sql = QByteArray("select ") + value;
        // The same statement runs twice, and the last argument picks the result format: 0 for
        // text, 1 for binary.
        PGresult *text = PQexecParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        PGresult *binary = PQexecParams(conn, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 1);
        ASSERT_EQ(PQresultStatus(text), PGRES_TUPLES_OK) << PQresultErrorMessage(text);
        ASSERT_EQ(PQresultStatus(binary), PGRES_TUPLES_OK);
        EXPECT_TRUE(kzPgBinaryReadable(PQftype(binary, 0)));
        QByteArray converted;
        EXPECT_TRUE(
            kzPgBinaryAsText(PQftype(binary, 0), PQgetvalue(binary, 0, 0), PQgetlength(binary, 0, 0), &converted));
        // Both sides are built from pointer and length, not up to a terminating zero, so that
        // trailing or embedded bytes count in the comparison.
        EXPECT_EQ(converted.toStdString(), QByteArray(PQgetvalue(text, 0, 0), PQgetlength(text, 0, 0)).toStdString());
        // PQgetvalue points into the result, so the results are freed after the last comparison
        // that reads them.
        PQclear(text);
        PQclear(binary);
    }
    // Bytes that are not a value of the type are refused, not read past.
    QByteArray out;
    // An int4 takes four bytes and gets two.
    EXPECT_FALSE(kzPgBinaryAsText(KzPgInt4, "\x00\x01", 2, &out));
    // The header announces two digits of two bytes each, but after its eight bytes there is room
    // for one, so a reader trusting the header would run past the end.
    EXPECT_FALSE(kzPgBinaryAsText(KzPgNumeric, "\x00\x02\x00\x00\x00\x00\x00\x00\x00\x01", 10, &out));
    EXPECT_FALSE(kzPgBinaryAsText(KzPgTimestamp, "\x00", 1, &out));
    // PostgreSQL refuses a plain drop of a database that still has sessions, so this one ends
    // before db goes out of scope.
    PQfinish(conn);
}

// Adds three products to the fresh database: one with every byte value, one with an empty blob and
// one with a null blob.
class PgBytesTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        // A skip in the base returns from the base's SetUp only, and ro is then still null, so the
        // check after this call has to come before ro is used.
        FreshEngineTest::SetUp();
        if (IsSkipped())
            return;
        ro->UpdateData(QStringLiteral("Product"), QStringLiteral("Product_ID"),
                       {DeltaBuilder({"Product_ID", "Product_Name", "Product_Image", "Product_Price"})
                            .insert({"P1", "全部字节", allBytes(), QVariant::fromValue(KzMoney::fromUnits(-12345))})
                            .insert({"P2", "empty", QByteArray(""), QVariant()})
                            .insert({"P3", "null", QVariant(), QVariant::fromValue(KzMoney::fromUnits(10000))})
                            .packet()},
                       QString());
    }
};

// Stored bytes come back byte for byte, an empty blob empty and a null one
// null, on the first run of a text and on every later one (prepared or not),
// in the engine's rows and in the packet written straight from the result;
// the other columns of such a result read as before.
TEST_P(PgBytesTest, BytesComeBackIdenticalOnEveryRun)
{
    TKzDataBase &db = ro->database();
    // The blob is selected twice, so a row carries two byte columns among text, money and a
    // number. Ordering by the key puts P1, P2 and P3 at rows 0, 1 and 2, which the checks below
    // rely on.
    const QString sql =
        QStringLiteral("select Product_ID, Product_Name, Product_Image, Product_Price, Product_Image as copy, "
                       "length(Product_ID) as n from Product where Product_ID like 'P%' order by 1");
    const KzDataPacket first = db.query(sql);
    ASSERT_EQ(first.rows.size(), 3);
    EXPECT_EQ(first.rows.at(0).at(2).toByteArray(), allBytes());
    // An empty and a null value both give an empty byte array here, so the two kzIsNull checks
    // that follow are what tells them apart.
    EXPECT_EQ(first.rows.at(1).at(2).toByteArray(), QByteArray());
    EXPECT_FALSE(kzIsNull(first.rows.at(1).at(2)));
    EXPECT_TRUE(kzIsNull(first.rows.at(2).at(2)));
    EXPECT_EQ(first.rows.at(0).at(3).value<KzMoney>(), KzMoney::fromUnits(-12345));
    EXPECT_EQ(first.fields.at(2).type, KzFieldType::Blob);
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        // Runs 0 and 1 go as plain queries, 2 and 3 as prepared ones, and queryPacket below
        // switches its flag at the same point. All must match the first read.
        const KzDataPacket again = run < 2 ? db.query(sql) : db.queryPrepared(sql);
        EXPECT_EQ(again.fields, first.fields);
        EXPECT_EQ(again.rows, first.rows);
        EXPECT_EQ(db.queryPacket(sql, {}, run >= 2), kzEncodePacket(first));
    }
}

// A result read in binary form whose table another connection changed
// meanwhile, with a column of a type read only as text, still reads whole.
TEST_P(PgBytesTest, ATableChangedUnderABinaryResultStillReads)
{
    TKzDataBase &db = ro->database();
    const QString sql = QStringLiteral("select * from Product where Product_ID = 'P1'");
    // Repeated so that the statement is in use as a prepared one before the table changes.
    // PostgreSQL raises an error when a prepared statement's result columns change, and select *
    // gains one below.
    for (int run = 0; run < 3; ++run)
        db.queryPrepared(sql);
    const QString plain = QStringLiteral("select * from Product where Product_ID <> 'P2' order by Product_ID");
    for (int run = 0; run < 2; ++run)
        db.query(plain);
    const QString type = GetParam() == TKzDBType::ADO ? QStringLiteral("interval") : QStringLiteral("text");
    // The local db hides the fixture's member, hence this->db. The change goes through the plain
    // connection, so the engine is not told of it.
    this->db->exec(QStringLiteral("alter table Product add column Extra_Column ") + type);
    this->db->exec(QStringLiteral("update Product set Extra_Column = '1 day' where Product_ID = 'P1'"));
    // The first run meets the changed table; the second reads with whatever state the first one
    // left behind.
    for (int run = 0; run < 2; ++run) {
        const KzDataPacket p = db.queryPrepared(sql);
        ASSERT_EQ(p.rows.size(), 1);
        // A column added by alter table comes last in select *, so the last field is Extra_Column.
        EXPECT_EQ(p.rows.at(0).at(p.fields.size() - 1).toString(), QStringLiteral("1 day"));
        qsizetype image = -1;
        for (qsizetype f = 0; f < p.fields.size(); ++f)
            if (p.fields.at(f).name == QLatin1String("Product_Image"))
                image = f;
        ASSERT_GE(image, 0);
        EXPECT_EQ(p.rows.at(0).at(image).toByteArray(), allBytes());
        const KzDataPacket q = db.query(plain);
        ASSERT_EQ(q.rows.size(), 2);
        // P2 is filtered out and the rows are ordered by key, so row 0 is P1, the one row given a
        // value in the new column.
        EXPECT_EQ(q.rows.at(0).at(q.fields.size() - 1).toString(), QStringLiteral("1 day"));
    }
}

KZ_ENGINE_KINDS(PgBytesTest);
