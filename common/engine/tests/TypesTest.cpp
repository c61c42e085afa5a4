/*
 * Writes values of each field type through the engine or plain SQL, reads them back and compares
 * field names, types, sizes and contents. Most tests run on both PostgreSQL and SQLite with the
 * same expectations, so that callers need not know which database is behind the engine. Rows
 * usually go in as deltas through UpdateData and return as a packet from GetData. Some cases
 * belong to one database only: server defaults and compilation settings to PostgreSQL,
 * out-of-range money and loose storage classes to SQLite. Each test creates a database of its own,
 * so no rows are shared.
 */
#include <gtest/gtest.h>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

// Holds no database: tests create their own, since some have to change the server's defaults
// before the connection they examine is opened.
class TypesTest : public EngineKindTest
{
};

namespace {

// Parses an exact amount from text, so no double is involved. A text that doesn't parse marks the
// test as failed but still returns m; ASSERT can't be used in a function that returns a value.
KzMoney money(const char *text)
{
    KzMoney m;
    EXPECT_TRUE(KzMoney::fromString(QString::fromLatin1(text), &m)) << text;
    return m;
}

// A connection made after the test database took `settings` as its own
// defaults ("bytea_output = 'escape'", ...).
auto connectAfterDefaults(EngineTestDb &db, const QStringList &settings)
{
    // The first connection serves only to learn the database's name, which ALTER DATABASE needs.
    // Such defaults apply to sessions started afterwards, so it is closed and a new connection is
    // returned.
    auto setup = db.connect();
    const QString name =
        setup->GetData(QStringLiteral("select current_database() as name")).rows.at(0).at(0).toString();
    setup.reset();
    for (const QString &setting : settings)
        db.exec(QStringLiteral("alter database %1 set %2").arg(name, setting));
    return db.connect();
}

} // namespace

TEST_P(TypesTest, EveryTypeRoundTripsThroughGetData)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    const QDateTime when = kzWallClock(QDate(2010, 8, 25), QTime(13, 45, 7));
    // The amounts cover four decimals, the smallest negative step, zero and a large value. A
    // detour through a rounded type or a lost sign would show up in at least one of them.
    const QList<KzMoney> amounts = {money("12345.6789"), money("-0.0001"), money("0"), money("99999999.9999"),
                                    money("-42.5")};
    DeltaBuilder customers({"Cust_ID", "Cust_Name", "Cust_Class", "Cust_Integral", "Cust_NumberCustom1", "Cust_RegTime",
                            "Cust_Memo", "Cust_Address"});
    // Row i gets the key C followed by i and the class 40 + i, so values that slip into another
    // row are noticed. The name mixes Chinese text with single and doubled quotes. Cust_Memo is
    // empty and Cust_Address is null, to prove that the two stay apart.
    for (int i = 0; i < amounts.size(); ++i)
        customers.insert({QStringLiteral("C%1").arg(i), QStringLiteral("张三 'o''clock' %1").arg(i), 40 + i,
                          QVariant::fromValue(amounts.at(i)), 0.1 + i, when.addDays(i), QStringLiteral(""),
                          QVariant()});
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {customers.packet()}, QString());

    // Table and column are written in lower case here, while the checks below ask for the spelling
    // of the schema. Sorting by key puts row r back in step with amounts.at(r).
    const KzDataPacket p = ro->GetData(QStringLiteral("select * from customers order by cust_id"));
    ASSERT_EQ(p.rows.size(), amounts.size());
    // What a field must report about itself. Text columns give their declared length as size, such
    // as 36 for Cust_ID; the other types listed below, Memo included, give 0.
    struct Expect
    {
        const char *name;
        KzFieldType type;
        int size;
    };
    for (const Expect &e :
         {Expect{"Cust_ID", KzFieldType::String, 36}, Expect{"Cust_Name", KzFieldType::String, 200},
          Expect{"Cust_Class", KzFieldType::Integer, 0}, Expect{"Cust_Integral", KzFieldType::Currency, 0},
          Expect{"Cust_NumberCustom1", KzFieldType::Float, 0}, Expect{"Cust_RegTime", KzFieldType::DateTime, 0},
          Expect{"Cust_Memo", KzFieldType::Memo, 0}}) {
        const int i = p.fieldIndex(QString::fromLatin1(e.name));
        // Stops the test before a missing field, reported as a negative index, is used to address
        // the list.
        ASSERT_GE(i, 0) << e.name;
        EXPECT_EQ(p.fields.at(i).name, QString::fromLatin1(e.name)) << "the schema's spelling";
        EXPECT_EQ(p.fields.at(i).type, e.type) << e.name;
        EXPECT_EQ(p.fields.at(i).size, e.size) << e.name;
    }
    for (int r = 0; r < amounts.size(); ++r) {
        const KzRow &row = p.rows.at(r);
        // Looks a cell up by field name, because select * leaves the position of a column to the
        // table definition.
        auto at = [&](const char *f) { return row.at(p.fieldIndex(QString::fromLatin1(f))); };
        EXPECT_EQ(at("Cust_Name").toString(), QStringLiteral("张三 'o''clock' %1").arg(r));
        EXPECT_EQ(at("Cust_Class"), QVariant(40 + r));
        EXPECT_EQ(at("Cust_Integral").value<KzMoney>(), amounts.at(r)) << amounts.at(r).toString().toStdString();
        // Compared with the small tolerance of EXPECT_DOUBLE_EQ, since a sum such as 0.1 + 3 has
        // no exact binary form. Money above is compared exactly.
        EXPECT_DOUBLE_EQ(at("Cust_NumberCustom1").toDouble(), 0.1 + r);
        EXPECT_EQ(at("Cust_RegTime").toDateTime(), when.addDays(r));
        EXPECT_TRUE(at("Cust_Memo").isValid()) << "empty text is not null";
        EXPECT_EQ(at("Cust_Memo").toString(), QString());
        EXPECT_FALSE(at("Cust_Address").isValid()) << "null stays null";
    }

    // Booleans come back as Boolean fields; a Boolean left out is 0.
    DeltaBuilder contacts({"Contact_ID", "Cust_ID", "Contact_IsMain"});
    // K2 leaves the Boolean null and must read back as false, the same as K3, which sets it. A
    // null result would fail the check on the second row.
    contacts.insert({"K1", "C0", true}).insert({"K2", "C0", QVariant()}).insert({"K3", "C0", false});
    ro->UpdateData(QStringLiteral("Contact"), QStringLiteral("Contact_ID"), {contacts.packet()}, QString());
    const KzDataPacket c = ro->GetData(QStringLiteral("select contact_id, contact_ismain from contact order by 1"));
    ASSERT_EQ(c.fields.size(), 2);
    EXPECT_EQ(c.fields.at(1).name, QStringLiteral("Contact_IsMain"));
    EXPECT_EQ(c.fields.at(1).type, KzFieldType::Boolean);
    ASSERT_EQ(c.rows.size(), 3);
    EXPECT_EQ(c.rows.at(0).at(1), QVariant(true));
    EXPECT_EQ(c.rows.at(1).at(1), QVariant(false));
    EXPECT_EQ(c.rows.at(2).at(1), QVariant(false));

    // Bytes, zero bytes and an empty blob.
    const QByteArray bytes("\x00\x01\xff\x7f'\\x", 7);
    DeltaBuilder reports({"Report_ID", "ReportType_ID", "Report_Default", "Report_Current"});
    // The second blob is empty but not null, and must come back valid with no bytes in it. The
    // first starts with a zero byte, so code that treats it as a C string would lose all of it.
    reports.insert({"R1", "99", bytes, QByteArray("")});
    ro->UpdateData(QStringLiteral("Report"), QStringLiteral("Report_ID"), {reports.packet()}, QString());
    const KzDataPacket b =
        ro->GetData(QStringLiteral("select Report_Default, Report_Current from Report where Report_ID='R1'"));
    ASSERT_EQ(b.rows.size(), 1);
    EXPECT_EQ(b.fields.at(0).type, KzFieldType::Blob);
    EXPECT_EQ(b.rows.at(0).at(0).toByteArray(), bytes);
    EXPECT_TRUE(b.rows.at(0).at(1).isValid());
    EXPECT_TRUE(b.rows.at(0).at(1).toByteArray().isEmpty());
}

// An alias that matches a schema column takes the schema's spelling: cust_id comes back as Cust_ID
// even though max() computed it. CustCount matches none and stays as quoted in the query. A count
// is a Largeint.
TEST_P(TypesTest, ComputedColumnsKeepTheirAliasOrTheSchemaSpelling)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    // Both rows have the name x and so form one group, with a count of 2 and B as the greatest
    // key.
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                   {DeltaBuilder({"Cust_ID", "Cust_Name"}).insert({"A", "x"}).insert({"B", "x"}).packet()}, QString());
    const KzDataPacket p = ro->GetData(QStringLiteral(
        "select cust_name, count(*) as \"CustCount\", max(cust_id) as cust_id from customers group by cust_name"));
    ASSERT_EQ(p.fields.size(), 3);
    EXPECT_EQ(p.fields.at(0).name, QStringLiteral("Cust_Name"));
    EXPECT_EQ(p.fields.at(1).name, QStringLiteral("CustCount"));
    EXPECT_EQ(p.fields.at(1).type, KzFieldType::Largeint);
    EXPECT_EQ(p.fields.at(2).name, QStringLiteral("Cust_ID"));
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows.at(0).at(1).toLongLong(), 2);
    EXPECT_EQ(p.rows.at(0).at(2).toString(), QStringLiteral("B"));
}

// Aggregates carry the same types on both kinds: money stays money, dates
// stay dates, and a column whose values mix integers and reals is real.
TEST_P(TypesTest, AggregatesKeepTheTypesOfTheirColumns)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    const QDateTime t1 = kzWallClock(QDate(2010, 8, 25), QTime(9, 0, 1));
    const QDateTime t2 = kzWallClock(QDate(2011, 2, 3), QTime(23, 59, 59));
    // Class 1 holds only row A, whose number is null; class 2 holds B and C, where one number is
    // 2.5 and the other null. The two groups therefore take different paths through coalesce.
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                   {DeltaBuilder({"Cust_ID", "Cust_Class", "Cust_Integral", "Cust_NumberCustom1", "Cust_RegTime"})
                        .insert({"A", 1, QVariant::fromValue(money("1.25")), QVariant(), t1})
                        .insert({"B", 2, QVariant::fromValue(money("0.1")), 2.5, t1})
                        .insert({"C", 2, QVariant::fromValue(money("0.2")), QVariant(), t2})
                        .packet()},
                   QString());
    // For class 1 the sum is null and coalesce gives the integer 0; for class 2 it gives the real
    // 2.5. The field type has to suit both rows, so Total must be Float even though the first
    // value seen is an integer.
    const KzDataPacket p = ro->GetData(QStringLiteral(
        "select Cust_Class, coalesce(sum(Cust_NumberCustom1), 0) as \"Total\", sum(Cust_Integral) as Cust_Integral, "
        "max(Cust_RegTime) as Cust_RegTime from Customers group by Cust_Class order by Cust_Class"));
    ASSERT_EQ(p.rows.size(), 2);
    struct Expect
    {
        const char *field;
        KzFieldType type;
        QVariant first;
        QVariant second;
    };
    // The two amounts in class 2, 0.1 and 0.2, must add up to exactly 0.3 as money, where a sum of
    // doubles would be slightly off. The latest time in that class is t2, from row C.
    const QList<Expect> expected = {
        {"Total", KzFieldType::Float, 0.0, 2.5},
        {"Cust_Integral", KzFieldType::Currency, QVariant::fromValue(money("1.25")), QVariant::fromValue(money("0.3"))},
        {"Cust_RegTime", KzFieldType::DateTime, t1, t2},
    };
    for (const Expect &e : expected) {
        SCOPED_TRACE(e.field);
        const int i = p.fieldIndex(QString::fromLatin1(e.field));
        ASSERT_GE(i, 0);
        EXPECT_EQ(p.fields.at(i).name, QString::fromLatin1(e.field));
        EXPECT_EQ(p.fields.at(i).type, e.type);
        EXPECT_EQ(p.rows.at(0).at(i), e.first);
        EXPECT_EQ(p.rows.at(1).at(i), e.second);
    }
    // A filler that does not fit the column its alias names stays text.
    const KzDataPacket filler =
        ro->GetData(QStringLiteral("select '' as Cust_RegTime from Customers where Cust_ID='A'"));
    ASSERT_EQ(filler.rows.size(), 1);
    EXPECT_EQ(filler.fields.at(0).type, KzFieldType::Memo);
    EXPECT_EQ(filler.rows.at(0).at(0), QVariant(QString()));
}

// A PostgreSQL database whose defaults differ (old string escapes, escaped
// bytea output) reads and writes the same values.
TEST_P(TypesTest, ServerDefaultsDoNotChangeValues)
{
    if (GetParam() != TKzDBType::ADO)
        GTEST_SKIP() << "PostgreSQL settings";
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    // With these defaults a server reads backslashes in plain literals as escapes and sends bytea
    // in the older text form. A connection that relied on the usual defaults would misread both.
    auto ro = connectAfterDefaults(
        db, {QStringLiteral("standard_conforming_strings = off"), QStringLiteral("bytea_output = 'escape'")});
    // Five bytes that the escape format has to treat specially or that end a literal: a backslash,
    // a zero, two unprintable bytes and a quote.
    const QByteArray bytes("\\\x00\x01\xff'", 5);
    ro->UpdateData(
        QStringLiteral("Report"), QStringLiteral("Report_ID"),
        {DeltaBuilder({"Report_ID", "ReportType_ID", "Report_Default"}).insert({"R1", "99", bytes}).packet()},
        QString());
    // The server receives a backslash followed by two quotes. Under standard rules that is a
    // backslash and one quote inside the literal. With the old escapes the backslash would use up
    // the first quote, the second would end the literal, and the rest would run as SQL. The
    // closing go line must not reach the server as a statement.
    ro->ExecSQL(QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('B1', 'a\\'' or 1=1 --')\ngo"));
    const KzDataPacket b = ro->GetData(QStringLiteral("select Report_Default from Report where Report_ID='R1'"));
    ASSERT_EQ(b.rows.size(), 1);
    EXPECT_EQ(b.rows.at(0).at(0).toByteArray(), bytes);
    const KzDataPacket c = ro->GetData(QStringLiteral("select Cust_Name from Customers where Cust_ID='B1'"));
    ASSERT_EQ(c.rows.size(), 1);
    EXPECT_EQ(c.rows.at(0).at(0).toString(), QStringLiteral("a\\' or 1=1 --"));
}

// A database that turns just-in-time compilation on still runs the engine's
// statements without it (compiling a large list's plan took longer than
// running it).
TEST_P(TypesTest, StatementsRunWithoutJustInTimeCompilation)
{
    if (GetParam() != TKzDBType::ADO)
        GTEST_SKIP() << "PostgreSQL settings";
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = connectAfterDefaults(db, {QStringLiteral("jit = on")});
    // The database default is now on, so reading off proves that the connection sets the value for
    // its own session.
    const KzDataPacket jit = ro->GetData(QStringLiteral("select current_setting('jit') as jit"));
    ASSERT_EQ(jit.rows.size(), 1);
    EXPECT_EQ(jit.rows.at(0).at(0).toString(), QStringLiteral("off"));
}

// SQLite keeps money as REAL and accepts any number there; one that money
// cannot carry is refused with the field's name, never read as garbage.
TEST_P(TypesTest, MoneyBeyondItsRangeIsRefused)
{
    // The PostgreSQL column type would reject such amounts on insert, so only SQLite can hold a
    // row that gets as far as the read.
    if (GetParam() != TKzDBType::Jet)
        GTEST_SKIP() << "numeric(19,4) holds no such value";
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    // All three are too large for a type with 19 digits, four of them after the point. Even -1e15
    // needs sixteen digits before the point, and only fifteen are left.
    for (const char *amount : {"1e300", "9223372036854775807", "-1e15"}) {
        SCOPED_TRACE(amount);
        // Clears the row of the previous pass, so that the key A is free again and the error can
        // only come from the current amount.
        db.exec(QStringLiteral("delete from Customers"));
        db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Integral) values ('A', %1)")
                    .arg(QLatin1String(amount)));
        // The read has to throw. Reaching ADD_FAILURE means a value was returned, and the
        // remaining amounts are still tried. The message must name the field, so that the faulty
        // column can be found.
        try {
            ro->GetData(QStringLiteral("select Cust_Integral from Customers"));
            ADD_FAILURE() << "read as money";
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("Cust_Integral"))) << e.message().toStdString();
        }
    }
    // The failed read left no statement open: other connections still write.
    db.exec(QStringLiteral("delete from Customers"));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers")), 0);
}

TEST_P(TypesTest, BoundValuesOfEveryKindMatchTheirColumns)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto ro = db.connect();
    const QDateTime when = kzWallClock(QDate(2011, 1, 2), QTime(3, 4, 5));
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                   {DeltaBuilder({"Cust_ID", "Cust_Class", "Cust_Integral", "Cust_RegTime", "Cust_Name"})
                        .insert({"A", 7, QVariant::fromValue(money("1.25")), when, "名"})
                        .packet()},
                   QString());
    TKzDataBase &d = ro->database();
    // Pairs each column with a value to bind, sometimes in two forms: the class as a 32-bit and a
    // 64-bit integer, the amount as money and as the double 1.25. Each form has to find the one
    // row, so the bound type must be comparable with the column on both databases.
    const QList<QPair<QString, QVariant>> probes = {
        {"Cust_Class", 7},       {"Cust_Class", qint64(7)}, {"Cust_Integral", QVariant::fromValue(money("1.25"))},
        {"Cust_Integral", 1.25}, {"Cust_RegTime", when},    {"Cust_Name", QStringLiteral("名")},
    };
    for (const auto &probe : probes) {
        // Column names can't be bound, so they are put into the text from the fixed list above.
        // The placeholder comes from the database object, because the marker differs between the
        // two kinds.
        const KzDataPacket p =
            d.query(QStringLiteral("select Cust_ID from Customers where %1=%2").arg(probe.first, d.placeholder(1)),
                    {probe.second});
        EXPECT_EQ(p.rows.size(), 1) << probe.first.toStdString();
    }
    // A comparison with null is never true in SQL, so no row may come back. The statement must
    // still run, although a null carries no type of its own.
    EXPECT_TRUE(
        d.query(QStringLiteral("select Cust_ID from Customers where Cust_Name=%1").arg(d.placeholder(1)), {kzNull()})
            .rows.isEmpty());
}

KZ_ENGINE_KINDS(TypesTest);

// SQLite keeps a value in the storage class it came in where the column's
// affinity allows: a blob or text that is not UTF-8 in a text column, a text in
// a blob column. Each reads back as its field's type, the same whichever way
// the row is read.
TEST(SqliteStorageClassTest, ValuesStoredOutsideTheirDeclaredClassReadAsTheirField)
{
    // A plain TEST with the kind fixed to SQLite, because only there can a column hold values of
    // another storage class.
    EngineTestDb db(TKzDBType::Jet, EngineTestDb::Empty);
    db.exec(QStringLiteral("create table Stored (k int, s varchar(20), d datetime, f double, b blob)"));
    // Row 1 fits its columns. Row 2 puts a blob into the text column, an integer into the double
    // and a text into the blob. Row 3 casts bytes to text that are not valid UTF-8. Row 4 has an
    // empty text and row 5 has nulls throughout apart from its key.
    db.exec(QStringLiteral("insert into Stored values (1, '甲公司 Ltd.', '2024-01-02 03:04:05', 1.5, x'0001ff'), "
                           "(2, x'616263', null, 3, 'xyz'), (3, cast(x'41ff42' as text), null, null, x''), "
                           "(4, '', null, -0.25, null), (5, null, null, null, null)"));
    auto ro = db.connect();
    const KzDataPacket p = ro->GetData(QStringLiteral("select k, s, d, f, b from Stored order by k"));
    ASSERT_EQ(p.rows.size(), 5);
    const QDateTime when = kzWallClock(QDate(2024, 1, 2), QTime(3, 4, 5));
    // The blob 616263 reads as the text abc, the integer 3 as 3.0 and the text xyz as bytes. The
    // invalid byte ff becomes the replacement character while its neighbours A and B survive.
    // Empty text and empty blob stay distinct from null.
    const QList<KzRow> expected = {
        {1, QStringLiteral("甲公司 Ltd."), when, 1.5, QByteArray("\x00\x01\xff", 3)},
        {2, QStringLiteral("abc"), QVariant(), 3.0, QByteArray("xyz")},
        {3, QStringLiteral("A\uFFFDB"), QVariant(), QVariant(), QByteArray("")},
        {4, QStringLiteral(""), QVariant(), -0.25, QVariant()},
        {5, QVariant(), QVariant(), QVariant(), QVariant()},
    };
    for (qsizetype r = 0; r < expected.size(); ++r)
        for (qsizetype f = 0; f < expected[r].size(); ++f) {
            const QVariant got = p.rows.cell(r, f), want = expected[r][f];
            // Null is compared first and on its own, so that an empty value can't pass for a
            // missing one. Type and content are only checked where a value is expected.
            EXPECT_EQ(kzIsNull(got), kzIsNull(want)) << r << ' ' << f;
            if (!kzIsNull(want)) {
                // The type is checked separately because QVariant treats numbers of different
                // types as equal: an integer 3 would pass for the expected 3.0.
                EXPECT_EQ(got.typeId(), want.typeId()) << r << ' ' << f;
                EXPECT_EQ(got, want) << r << ' ' << f;
            }
        }
}
