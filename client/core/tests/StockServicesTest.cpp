/*
 * Runs the client's stock services against a temporary main database and compares the stored rows
 * and error texts with worked values. Text and average-cost helpers are tested without a database;
 * the other tests go through the services, which read and save through a stock-data object. The
 * fixture builds database and session anew for each test and runs every fixture test once for
 * SQLite and once for PostgreSQL. Datasets of document lines are filled first, handed to a
 * service, and the result is then read back by SQL. The last tests wire the services to the
 * data-access module instead, to show that they join a unit of work that is already open.
 */
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "StockTestSupport.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSerialText.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

// Turns a refusal into a comparable value: the message of a KzError, or a null string when the
// work ends normally. A null QString equals an empty one, so comparing with QString() means "no
// error". Other exception types are not caught and fail the test.
QString errorOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

// ------------------------------------------------------------- serial texts

TEST(SerialText, CountsTheUnitsOfEveryItem)
{
    // An item counts 1 unless a number follows its semicolon, so "A01;3,B07" is 3 + 1 = 4. A
    // semicolon with nothing after it also means 1. The empty item between two commas still
    // counts, which makes "A01,,B07" 3, while a wholly empty text has no items and gives 0.
    const struct
    {
        const char *text;
        int units;
    } cases[] = {{"", 0},         {"A01", 1},     {"A01;3,B07", 4}, {"A01;", 1},
                 {"A01,,B07", 3}, {"A1;2,B7", 3}, {"A1;0", 0},      {"甲;2,乙", 3}};
    for (const auto &c : cases)
        EXPECT_EQ(Product_SerialNum(QString::fromUtf8(c.text)), c.units) << c.text;
    // The parsed item keeps the apostrophe as typed; doubling it is left to kzQuotedSerialName,
    // which makes the SQL literal. Doubling during parsing as well would quote the name twice.
    const QList<KzSerialItem> items = kzSerialItems(QStringLiteral("A1;2,O'Brien"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, QStringLiteral("A1"));
    EXPECT_EQ(items[0].count, 2);
    EXPECT_EQ(items[1].name, QStringLiteral("O'Brien"));
    EXPECT_EQ(kzQuotedSerialName(items[1].name), QStringLiteral("'O''Brien'"));
}

TEST(SerialText, ACountThatIsNoWholeNumberNamesTheItem)
{
    // "2.5" and "1e3" are numbers, yet refused: the count must be written as a whole number. In
    // "A1,B7;x" the first item is valid, so the message has to name B7, the item that failed.
    for (const char *text : {"A1,B7;x", "B7;2.5", "B7;1e3"}) {
        const QString message = errorOf([&] { Product_SerialNum(QString::fromLatin1(text)); });
        EXPECT_TRUE(message.contains(QStringLiteral("B7;"))) << text << " " << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("不是整数"))) << message.toStdString();
    }
}

// The arguments are current cost, stock before, quantity received and in-price. The first row is
// (5 * 10 + 8 * 10) / 20 = 6.5. With zero or negative stock the in-price replaces the cost:
// weighting 100 at -10 with 11 at 10 would give (-1000 + 110) / 1 = -890, but 10 is expected.
// Receiving nothing keeps the old cost.
TEST(AverageCost, IsExactAndRoundsHalfAwayFromZeroOnce)
{
    EXPECT_EQ(kzAverageCost(money("5"), money("10"), money("10"), money("8")), money("6.5"));
    EXPECT_EQ(kzAverageCost(money("100"), money("-10"), money("11"), money("10")), money("10"));
    EXPECT_EQ(kzAverageCost(money("100"), money("0"), money("3"), money("7.25")), money("7.25"));
    // The exact quotient is 0.0001 / 2 = 0.00005, a tie at the fourth decimal, which goes up to
    // 0.0001. The negative twin below goes to -0.0001, so ties move away from zero on both sides.
    EXPECT_EQ(kzAverageCost(money("0"), money("1"), money("1"), money("0.0001")), money("0.0001"));
    EXPECT_EQ(kzAverageCost(money("0"), money("1"), money("1"), money("-0.0001")), money("-0.0001"));
    EXPECT_EQ(kzAverageCost(money("10"), money("3"), money("0"), money("99")), money("10"));
    // 1/3 is no tie: down; 2/3 up.
    EXPECT_EQ(kzAverageCost(money("0"), money("2"), money("1"), money("1")), money("0.3333"));
    EXPECT_EQ(kzAverageCost(money("0"), money("1"), money("2"), money("1")), money("0.6667"));
}

// ------------------------------------------------------- one client, both kinds

enum class Kind { Sqlite, Postgres };

// Shared ground for the parameterised tests. The accessors dereference the session at each call,
// so a test may replace the session halfway and the next call uses the new one.
class StockServicesTest : public ::testing::TestWithParam<Kind>
{
protected:
    // GTEST_SKIP returns from here and gtest then leaves out the test body, so the null pointers
    // are not dereferenced when no PostgreSQL cluster is available. The second warehouse W2 is
    // added before the session is built on the database.
    void SetUp() override
    {
        if (GetParam() == Kind::Postgres && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        db = std::make_unique<TestMainDb>(GetParam() == Kind::Postgres ? TKzDBType::ADO : TKzDBType::Jet, dir.path());
        addStorage(*db, QStringLiteral("W2"), QStringLiteral("二号仓库"));
        session = StockSession::local(*db);
    }
    KzStockServices &services() { return *session->services; }
    IKzStockData &data() { return *session->data; }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return db->count(sql, binds); }
    QString p(int n) const { return db->p(n); }

    // Declaration order matters: members are destroyed in reverse, so the session goes before the
    // database object it was built on, and that goes before the temporary directory it was given.
    QTemporaryDir dir;
    std::unique_ptr<TestMainDb> db;
    std::unique_ptr<StockSession> session;
};

// The check throws when the document's review field is set and otherwise returns quietly. A key
// that matches no document passes too, so a caller can't take silence as proof that the document
// exists.
TEST_P(StockServicesTest, CheckOrderReviewStateRefusesAReviewedDocumentAndASwappedCall)
{
    db->exec(QStringLiteral("insert into Stock (Stock_ID, Stock_Review) values ('S-OPEN', 0), ('S-DONE', 1)"));
    const QString reviewed = QStringLiteral("该单据已被审核，不能编辑或删除！");
    // Arguments are review field, table, key field and key value, in that order. Field and value
    // are both plain strings, so the compiler can't notice a swap; the check has to refuse it at
    // run time.
    auto check = [&](const char *field, const char *table, const char *name, const char *value) {
        return errorOf([&] {
            services().CheckOrderReviewState(QString::fromLatin1(field), QString::fromLatin1(table),
                                             QString::fromLatin1(name), QString::fromLatin1(value));
        });
    };
    EXPECT_EQ(check("Stock_Review", "Stock", "Stock_ID", "S-OPEN"), QString());
    EXPECT_EQ(check("Stock_Review", "Stock", "Stock_ID", "S-DONE"), reviewed);
    EXPECT_EQ(check("Stock_Review", "Stock", "Stock_ID", "nothing"), QString());
    // Key value and key name swapped, as other callers write them: refused,
    // never passed, whether the document is reviewed or not.
    EXPECT_FALSE(check("Stock_Review", "Stock", "S-OPEN", "Stock_ID").isEmpty());
    // The swapped call must fail with a different text than the reviewed one, or a user would be
    // told that an open document had been reviewed.
    EXPECT_NE(check("Stock_Review", "Stock", "S-OPEN", "Stock_ID"), reviewed);
    // Only the names of reviewed documents go into the statement; a quote in
    // the key value stays a value.
    EXPECT_FALSE(check("Stock_Review", "Users", "Stock_ID", "S-OPEN").isEmpty());
    EXPECT_FALSE(check("Stock_Review", "Stock", "Stock_ID=Stock_ID or 1=1 --", "x").isEmpty());
    // The quoted text is compared as one long key. It matches no row and so gives the same silent
    // result as the unknown key "nothing"; had it been read as SQL, S-DONE would have been found
    // and refused.
    EXPECT_EQ(check("Stock_Review", "Stock", "Stock_ID", "S-DONE' or '1'='1"), QString());
    // Inside a unit of work as well (the document's row is held then).
    EXPECT_EQ(errorOf([&] {
                  data().RunInWork([&] {
                      services().CheckOrderReviewState(QStringLiteral("Stock_Review"), QStringLiteral("Stock"),
                                                       QStringLiteral("Stock_ID"), QStringLiteral("S-DONE"));
                  });
              }),
              reviewed);
}

// CheckProduct_Serial compares quantity with the units in the serial text; CheckProduct_SerialA
// also looks up each name in the given warehouse. The stock puts A1 and O'Brien in warehouse 1 and
// W2-ONLY in W2, so the same text can pass or fail depending on the warehouse.
TEST_P(StockServicesTest, SerialCountsAndPresenceStopAtTheFirstOffendingLine)
{
    addProduct(*db, QStringLiteral("P1"), QStringLiteral("打印机"), money("1"), true, true);
    addStock(*db, QStringLiteral("N1"), QStringLiteral("P1"), QStringLiteral("1"), money("9"));
    addStock(*db, QStringLiteral("N2"), QStringLiteral("P1"), QStringLiteral("W2"), money("9"));
    addSerial(*db, QStringLiteral("N1"), QStringLiteral("A1"), 5);
    addSerial(*db, QStringLiteral("N1"), QStringLiteral("O'Brien"), 1);
    addSerial(*db, QStringLiteral("N2"), QStringLiteral("W2-ONLY"), 1);

    const QString numError = QStringLiteral("数量与录入的序列号数量不一致，请检查！");
    KzDataSet lines;
    // The first line agrees: A1;2 plus O'Brien is 2 + 1 = 3. The second has quantity 5 against one
    // unit, but its last flag turns serial tracking off, so neither check looks at the mismatch.
    makeLines(lines,
              {{QStringLiteral("P1"), money("3"), money("1"), QStringLiteral("A1;2,O'Brien"), true, true,
                QStringLiteral("打印机")},
               {QStringLiteral("P1"), money("5"), money("1"), QStringLiteral("A1"), true, false}});
    // The cursor is put on the first line so that the position checked afterwards is known. The
    // checks walk all lines and must put it back, as a form may be showing the same dataset.
    lines.First();
    EXPECT_EQ(errorOf([&] { services().CheckProduct_Serial(lines); }), QString());
    EXPECT_EQ(errorOf([&] { services().CheckProduct_SerialA(lines, QStringLiteral("1")); }), QString());
    EXPECT_EQ(lines.RecNo(), 1); // the lines' cursor stays

    struct Case
    {
        const char *serial;
        const char *num;
        const char *storage;
        QString error;
    };
    // The first case has two faults, 3 units against quantity 2 and an unknown B7, and the
    // quantity error is the one reported. The last case shows that names are compared
    // case-sensitively: "a1" doesn't find A1.
    const Case cases[] = {
        {"A1;2,B7", "2", "1", QStringLiteral("打印机  ") + numError},
        {"A1;2,ZZ", "3", "1", QStringLiteral("序列号   ZZ   在库存中找不到！")},
        {"W2-ONLY", "1", "1", QStringLiteral("序列号   W2-ONLY   在库存中找不到！")},
        // Passed: the next line is the first offending one.
        {"W2-ONLY", "1", "W2", QStringLiteral("序列号   nothing   在库存中找不到！")},
        {"a1", "1", "1", QStringLiteral("序列号   a1   在库存中找不到！")},
    };
    // Each case sits between an untracked line and a tracked line whose serial is in no warehouse.
    // The closing line would fail by itself, so getting the middle line's error proves that the
    // check stops at the first offender, and getting the "nothing" error proves that the middle
    // line passed.
    for (const Case &c : cases) {
        // A line without serial tracking passes whatever its text.
        makeLines(lines,
                  {{QStringLiteral("P1"), money("1"), money("1"), QStringLiteral("A1,QQ"), true, false},
                   {QStringLiteral("P1"), money(c.num), money("1"), QString::fromLatin1(c.serial), true, true,
                    QStringLiteral("打印机")},
                   {QStringLiteral("P1"), money("1"), money("1"), QStringLiteral("nothing"), true, true}});
        EXPECT_EQ(errorOf([&] { services().CheckProduct_SerialA(lines, QString::fromLatin1(c.storage)); }), c.error)
            << c.serial;
    }
    // A count that is no whole number: a clear message, nothing changed.
    makeLines(lines, {{QStringLiteral("P1"), money("1"), money("1"), QStringLiteral("A1;x"), true, true}});
    EXPECT_TRUE(errorOf([&] { services().CheckProduct_Serial(lines); }).contains(QStringLiteral("A1;x")));
}

// ReviewProduct_Serial only edits the serial dataset it is given; the caller must save it with
// UpdateData. Incoming goods add to a serial's count, outgoing goods subtract, and a name not yet
// known gets a new row tied to the product's stock row in that warehouse.
TEST_P(StockServicesTest, ReviewProduct_SerialAddsSubtractsAndLinksNewRowsToTheStockRow)
{
    addProduct(*db, QStringLiteral("P1"), QStringLiteral("打印机"), money("1"), true, true);
    addProduct(*db, QStringLiteral("P2"), QStringLiteral("扫描仪"), money("1"), true, true);
    addStock(*db, QStringLiteral("N1"), QStringLiteral("P1"), QStringLiteral("1"), money("9"));
    addStock(*db, QStringLiteral("N2"), QStringLiteral("P2"), QStringLiteral("1"), money("9"));
    addSerial(*db, QStringLiteral("N1"), QStringLiteral("A1"), 5);

    KzDataSet lines;
    KzDataSet serials;
    // Outgoing, no stock-row dataset (the sale order's call).
    makeLines(lines,
              {{QStringLiteral("P1"), money("2"), money("1"), QStringLiteral("A1;2")},
               {QStringLiteral("P2"), money("2"), money("1"), QStringLiteral("B'1;2")}});
    // A1 goes from 5 to 5 - 2 = 3. B'1 has no row, so one is appended with -2 and tied to N2. No
    // stock rows are passed here, so the service has to find N2 from product and warehouse itself.
    services().ReviewProduct_Serial(lines, serials, nullptr, false, QStringLiteral("1"));
    ASSERT_TRUE(serials.Active());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Serial")), 1); // nothing saved yet
    data().UpdateData(QStringLiteral("Product_Serial"), QStringLiteral("Product_Serial_ID"), {&serials}, QString());
    EXPECT_EQ(count(QStringLiteral("select Product_Serial_Num from Product_Serial where Product_Serial_Name='A1'")), 3);
    EXPECT_EQ(count(QStringLiteral("select Product_Serial_Num from Product_Serial where Product_Serial_Name='B''1' "
                                   "and Product_Num_ID='N2'")),
              -2);
    // The appended row is found again by the serial checks.
    makeLines(lines, {{QStringLiteral("P2"), money("1"), money("1"), QStringLiteral("B'1"), true, true}});
    // The row of B'1 holds -2 and the check still passes: it asks whether the serial has a row in
    // the warehouse, not whether its count is positive.
    EXPECT_EQ(errorOf([&] { services().CheckProduct_SerialA(lines, QStringLiteral("1")); }), QString());

    // Incoming with the stock rows given; two lines of one product share the row.
    KzDataSet stockRows;
    stockRows.setData(data().GetData(QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
                                     {QStringLiteral("Product_Num.Product_Storage_ID")}, {QStringLiteral("1")},
                                     QString(), {kzNull()}));
    makeLines(lines,
              {{QStringLiteral("P1"), money("4"), money("1"), QStringLiteral("A1;3,C1")},
               {QStringLiteral("P1"), money("1"), money("1"), QStringLiteral("C1")}});
    // A1 goes from 3 to 3 + 3 = 6. C1 is new on the first line and named again on the second, so
    // the second must find the row appended but not yet saved and raise it to 2; otherwise C1
    // would get two rows of 1.
    services().ReviewProduct_Serial(lines, serials, &stockRows, true, QStringLiteral("1"));
    data().UpdateData(QStringLiteral("Product_Serial"), QStringLiteral("Product_Serial_ID"), {&serials}, QString());
    EXPECT_EQ(count(QStringLiteral("select Product_Serial_Num from Product_Serial where Product_Serial_Name='A1'")), 6);
    EXPECT_EQ(count(QStringLiteral("select Product_Serial_Num from Product_Serial where Product_Serial_Name='C1' "
                                   "and Product_Num_ID='N1'")),
              2);

    // No serial numbers at all: nothing is read, the dataset is closed.
    makeLines(lines, {{QStringLiteral("P1"), money("4"), money("1"), QString()}});
    services().ReviewProduct_Serial(lines, serials, nullptr, true, QStringLiteral("1"));
    EXPECT_FALSE(serials.Active());
}

// One call writes a journal row for each line that keeps stock and, for incoming goods only,
// averages the product's cost. Service lines, whose storage flag is false, are left out of the
// journal.
TEST_P(StockServicesTest, SaveChangeStorageJournalsStockLinesAndAveragesOnlyIncomingGoods)
{
    addProduct(*db, QStringLiteral("P1"), QStringLiteral("打印机"), money("5"));
    addProduct(*db, QStringLiteral("SV"), QStringLiteral("安装服务"), money("0"), false);
    addStock(*db, QStringLiteral("N1"), QStringLiteral("P1"), QStringLiteral("1"), money("10"));
    // A fixed client date makes the journal's time stamp predictable. Only the beginning of the
    // stored text is compared further down, so whatever follows the date may differ.
    session->client.date = QDate(2026, 3, 9);

    KzDataSet lines;
    makeLines(lines,
              {{QStringLiteral("P1"), money("10"), money("8")},
               {QStringLiteral("SV"), money("1"), money("100"), QString(), false}});
    services().SaveChangeStorage(QStringLiteral("1"), lines, true);
    // The stock of 10 at 5 and the 10 received at 8 give 130 / 20 = 6.5.
    EXPECT_EQ(costOf(*db, QStringLiteral("P1")), money("6.5"));
    // The columns below are read by position, so the order of this select and the indexes 0 to 7
    // must change together. Both cost and price are the line's 8, not the new average of 6.5.
    const KzDataPacket journal =
        queryDb(*db,
                QStringLiteral("select Product_ID, Product_Num, Product_Cost, Product_Price, Product_Storage_Name, "
                               "Product_Type, Product_ChangeStorage, Product_TextCustom1 from Product_ChangeStorage"));
    ASSERT_EQ(journal.rows.size(), 1); // the service is not journalled
    EXPECT_EQ(journal.rows[0][0].toString(), QStringLiteral("P1"));
    EXPECT_EQ(moneyAt(journal, 0, 1), money("10"));
    EXPECT_EQ(moneyAt(journal, 0, 2), money("8"));
    EXPECT_EQ(moneyAt(journal, 0, 3), money("8"));
    EXPECT_EQ(journal.rows[0][4].toString(), QStringLiteral("总仓"));
    EXPECT_EQ(journal.rows[0][5].toString(), QStringLiteral("类别"));
    EXPECT_TRUE(journal.rows[0][6].toString().startsWith(QStringLiteral("2026-03-09")));
    EXPECT_EQ(journal.rows[0][7].toString(), QStringLiteral("自定义"));

    // Outgoing: negated quantity, the cost stays whatever the price.
    makeLines(lines, {{QStringLiteral("P1"), money("4"), money("1000")}});
    services().SaveChangeStorage(QStringLiteral("1"), lines, false);
    EXPECT_EQ(costOf(*db, QStringLiteral("P1")), money("6.5"));
    // The sign tells the direction: incoming rows are positive and the outgoing 4 is stored as a
    // negative quantity. That leaves one row below zero out of two.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_ChangeStorage where Product_Num < 0")), 1);

    // Services only: no journal row.
    makeLines(lines, {{QStringLiteral("SV"), money("1"), money("100"), QString(), false}});
    services().SaveChangeStorage(QStringLiteral("1"), lines, true);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_ChangeStorage")), 2);
}

// Average and journal row belong to one unit of work. Here the database itself refuses the journal
// insert, so the cost must be back at 5 and no unit may stay open.
TEST_P(StockServicesTest, ACostNeverChangesWithoutItsJournal)
{
    addProduct(*db, QStringLiteral("P1"), QStringLiteral("打印机"), money("5"));
    addStock(*db, QStringLiteral("N1"), QStringLiteral("P1"), QStringLiteral("1"), money("10"));
    // The journal's save fails after the cost was averaged.
    if (GetParam() == Kind::Postgres) {
        // The incoming quantity of 10 breaks this constraint. The journal is still empty, so the
        // constraint can be added without existing rows violating it.
        db->exec(QStringLiteral("alter table Product_ChangeStorage add constraint stock_test_refuse "
                                "check (Product_Num < 0)"));
    } else {
        sqlite3 *file = nullptr;
        ASSERT_EQ(sqlite3_open(db->name().toUtf8().constData(), &file), SQLITE_OK);
        // EXPECT rather than ASSERT, because a failing ASSERT would leave the test here and skip
        // the close below.
        EXPECT_EQ(sqlite3_exec(file,
                               "create trigger stock_test_refuse before insert on Product_ChangeStorage "
                               "begin select raise(abort, 'journal refused'); end",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(file);
    }
    session = StockSession::local(*db);
    KzDataSet lines;
    makeLines(lines, {{QStringLiteral("P1"), money("10"), money("8")}});
    EXPECT_FALSE(errorOf([&] { services().SaveChangeStorage(QStringLiteral("1"), lines, true); }).isEmpty());
    EXPECT_EQ(costOf(*db, QStringLiteral("P1")), money("5"));
    EXPECT_FALSE(data().InWork());
}

// UpdateCost takes the stored stock and works through the lines one after another, carrying both
// the new cost and the raised quantity to the next line of the same product.
TEST_P(StockServicesTest, UpdateCostAveragesByTheTable)
{
    struct Case
    {
        const char *what;
        const char *cost;  // before
        const char *stock; // stored over all warehouses
        bool isStorage;
        QList<QPair<const char *, const char *>> lines; // quantity, in-price
        // LineCost averages with the price on the line; CurrentCost takes the product's present
        // cost as in-price, so the line's price has no effect.
        KzStockServices::InPrice price;
        const char *expected;
    };
    // "same product twice" runs 6.5 on 20 pieces, then (130 + 80) / 30 = 7; with the old stock of
    // 10 used again it would be 7.25. In "negative, then positive" the first line brings -2 to 0
    // at cost 4, so the second finds no stock and its 8 replaces the 4. A single average over both
    // lines would give 6. "fractions" is (1.25 + 4.166625) / 1.75 = 3.09521..., stored as 3.0952.
    const Case cases[] = {
        {"weighted", "5", "10", true, {{"10", "8"}}, KzStockServices::InPrice::LineCost, "6.5"},
        {"no stock before", "5", "0", true, {{"3", "8"}}, KzStockServices::InPrice::LineCost, "8"},
        // No stock to average with: the in-price is the cost.
        {"stock -5 receiving 5", "5", "-5", true, {{"5", "8"}}, KzStockServices::InPrice::LineCost, "8"},
        {"stock -10 receiving 11", "100", "-10", true, {{"11", "10"}}, KzStockServices::InPrice::LineCost, "10"},
        {"stock -4.9999 receiving 5", "100", "-4.9999", true, {{"5", "1"}}, KzStockServices::InPrice::LineCost, "1"},
        {"negative, then positive in one call",
         "100",
         "-2",
         true,
         {{"2", "4"}, {"2", "8"}},
         KzStockServices::InPrice::LineCost,
         "8"},
        {"not stocked", "5", "10", false, {{"10", "8"}}, KzStockServices::InPrice::LineCost, "5"},
        {"same product twice", "5", "10", true, {{"10", "8"}, {"10", "8"}}, KzStockServices::InPrice::LineCost, "7"},
        {"current cost", "5.1234", "10", true, {{"7", "99"}}, KzStockServices::InPrice::CurrentCost, "5.1234"},
        {"tie at the fifth decimal", "0", "1", true, {{"1", "0.0001"}}, KzStockServices::InPrice::LineCost, "0.0001"},
        {"fractions", "2.5", "0.5", true, {{"1.25", "3.3333"}}, KzStockServices::InPrice::LineCost, "3.0952"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Every case gets its own product, so no cost or stock carries over from the case before.
        const QString product = QStringLiteral("C%1").arg(++n);
        addProduct(*db, product, QString::fromUtf8(c.what), money(c.cost), c.isStorage);
        // The stock over two warehouses.
        addStock(*db, NewGUIDText(), product, QStringLiteral("1"), money(c.stock));
        addStock(*db, NewGUIDText(), product, QStringLiteral("W2"), money("0"));
        QList<TestLine> rows;
        for (const auto &l : c.lines)
            rows.append({product, money(l.first), money(l.second)});
        KzDataSet lines;
        makeLines(lines, rows);
        services().UpdateCost(lines, c.price);
        EXPECT_EQ(costOf(*db, product), money(c.expected)) << c.what;
    }
    // A line's Product_Cost is its in-price when the lines have that field.
    addProduct(*db, QStringLiteral("PC"), QStringLiteral("带成本"), money("0"));
    // The final argument gives the lines a Product_Cost field. It is set to 3 while the price
    // stays 4, and the stored result must be 3. PC has no stock row at all, which counts as no
    // stock, so the in-price becomes the cost unaveraged.
    KzDataSet lines;
    makeLines(lines, {{QStringLiteral("PC"), money("2"), money("4")}}, true);
    lines.First();
    lines.Edit();
    lines.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(money("3"));
    lines.Post();
    services().UpdateCost(lines);
    EXPECT_EQ(costOf(*db, QStringLiteral("PC")), money("3"));
}

// One call receiving many products stores each one's own average, whatever
// characters its key holds; a product that keeps no stock keeps its cost.
TEST_P(StockServicesTest, UpdateCostStoresTheAverageOfEveryProductOfOneCall)
{
    struct Case
    {
        QString id;
        bool isStorage;
        const char *expected; // from cost 5 and 10 in stock, receiving 10 at 8
    };
    // The keys hold quotes, a backslash, a comma, a bracket and non-Latin characters, which could
    // break a statement or list that carries many products at once. A key altered on the way would
    // leave its product at the old cost of 5.
    const QList<Case> cases{
        {QStringLiteral("P'1"), true, "6.5"},       {QStringLiteral("P\\2"), true, "6.5"},
        {QStringLiteral("P\"3\""), true, "6.5"},    {QStringLiteral("产品4"), true, "6.5"},
        {QStringLiteral("P5,\"x\"]"), true, "6.5"}, {QStringLiteral("SV"), false, "5"},
    };
    QList<TestLine> rows;
    for (const Case &c : cases) {
        addProduct(*db, c.id, c.id, money("5"), c.isStorage);
        addStock(*db, NewGUIDText(), c.id, QStringLiteral("1"), money("10"));
        rows.append({c.id, money("10"), money("8")});
    }
    // A product received twice in the call, and one whose new cost is negative.
    addProduct(*db, QStringLiteral("P6"), QStringLiteral("P6"), money("5"));
    addStock(*db, NewGUIDText(), QStringLiteral("P6"), QStringLiteral("1"), money("10"));
    rows.append({QStringLiteral("P6"), money("10"), money("8")});
    rows.append({QStringLiteral("P6"), money("10"), money("8")});
    addProduct(*db, QStringLiteral("P7"), QStringLiteral("P7"), money("1"));
    addStock(*db, NewGUIDText(), QStringLiteral("P7"), QStringLiteral("1"), money("1"));
    // The new cost is (1 - 6.9999) / 4 = -1.499975, rounded to -1.5. Negative results are stored
    // like others and not cut off at zero.
    rows.append({QStringLiteral("P7"), money("3"), money("-2.3333")});
    KzDataSet lines;
    makeLines(lines, rows);
    services().UpdateCost(lines);
    for (const Case &c : cases)
        EXPECT_EQ(costOf(*db, c.id), money(c.expected)) << c.id.toStdString();
    EXPECT_EQ(costOf(*db, QStringLiteral("P6")), money("7"));
    EXPECT_EQ(costOf(*db, QStringLiteral("P7")), money("-1.5"));
}

// The first call for a product and warehouse inserts a stock row with amount 0 and returns its
// key; later calls return the same key. Callers can therefore ask for the key without checking
// first whether the row exists.
TEST_P(StockServicesTest, GetProduct_Num_IDMakesOneStockRowPerProductAndWarehouse)
{
    addProduct(*db, QStringLiteral("P1"), QStringLiteral("打印机"), money("5"));
    const QString first = services().GetProduct_Num_ID(QStringLiteral("P1"), QStringLiteral("W2"));
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(services().GetProduct_Num_ID(QStringLiteral("P1"), QStringLiteral("W2")), first);
    EXPECT_NE(services().GetProduct_Num_ID(QStringLiteral("P1"), QStringLiteral("1")), first);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num where Product_ID='P1'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num where Product_Num_Amount=0")), 2);
    // Empty keys are refused; no stock row under an empty key.
    const QString refused = QStringLiteral("商品或仓库为空，不能建立库存记录！");
    EXPECT_EQ(errorOf([&] { services().GetProduct_Num_ID(QString(), QStringLiteral("1")); }), refused);
    // A lone blank is treated as empty, so a key of spaces can't create a stock row either.
    EXPECT_EQ(errorOf([&] { services().GetProduct_Num_ID(QStringLiteral("P1"), QStringLiteral(" ")); }), refused);
    // The database keeps one row per product and warehouse too.
    EXPECT_THROW(addStock(*db, NewGUIDText(), QStringLiteral("P1"), QStringLiteral("W2"), money("1")), KzError);
}

// A level applies when the points lie between Entry and U_Entry, both ends included. When none
// fits, the customer keeps the old level: 99.5 falls between 99 and 100, and 500 lies above the
// last bound.
TEST_P(StockServicesTest, UpdateCust_RateTakesTheFirstLevelHoldingThePointsExactly)
{
    // R0 has a lower bound that is no number. It has to be passed over without an error, or 99
    // points would not reach R1.
    db->exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) values "
                            "('R0', 'Cust_Rate', '坏等级', 'x', '99'), ('R1', 'Cust_Rate', '普通', '0', '99'), "
                            "('R2', 'Cust_Rate', '银牌', '100', '499')"));
    // The customer is deleted and inserted again each time, so every result starts from the old
    // level and the select needs no condition. The client's integral flag is set just before the
    // call; when it is false the level is left alone.
    auto rateAfter = [&](const char *points, bool integral) {
        db->exec(QStringLiteral("delete from Customers"));
        db->exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Rate, Cust_Integral) values ('K1', '原等级', %1)")
                     .arg(p(1)),
                 {QVariant::fromValue(money(points))});
        session->client.integral = integral;
        services().UpdateCust_Rate(QStringLiteral("K1"));
        return queryDb(*db, QStringLiteral("select Cust_Rate from Customers")).rows[0][0].toString();
    };
    EXPECT_EQ(rateAfter("100", true), QStringLiteral("银牌"));
    EXPECT_EQ(rateAfter("99", true), QStringLiteral("普通"));
    EXPECT_EQ(rateAfter("0", true), QStringLiteral("普通"));
    EXPECT_EQ(rateAfter("99.5", true), QStringLiteral("原等级"));
    EXPECT_EQ(rateAfter("500", true), QStringLiteral("原等级"));
    EXPECT_EQ(rateAfter("100", false), QStringLiteral("原等级"));
    // The dataset keeps all the levels it read, including the one that can't be used.
    EXPECT_EQ(services().LookupDataSet.RecordCount(), 3);
}

// The list of warehouses depends on the user: a system user gets all three, another user only
// those granted in Product_Storage_Right.
TEST_P(StockServicesTest, WarehouseLookUpsFollowTheUsersGrants)
{
    addStorage(*db, QStringLiteral("W3"), QStringLiteral("三号仓库"));
    db->exec(QStringLiteral("insert into Product_Storage_Right (Product_Storage_Right_ID, User_ID, "
                            "Product_Storage_ID) values ('G1', 'U-LI', 'W3')"));
    QStringList all;
    services().FillMuti_Storage(all);
    EXPECT_EQ(all.size(), 3);
    EXPECT_TRUE(all.contains(QStringLiteral("二号仓库")));
    // The same services object gives a different list after this change, so the user is read at
    // each call and not remembered from the first.
    session->client.system = false;
    session->client.userId = QStringLiteral("U-LI");
    QStringList granted;
    services().FillMuti_Storage(granted);
    EXPECT_EQ(granted, QStringList{QStringLiteral("三号仓库")});
    EXPECT_EQ(services().GetStorageIDByName(QStringLiteral("三号仓库")), QStringLiteral("W3"));
    // W2 isn't granted to this user, yet its name is still found by key. Only the list is narrowed
    // here; unknown names and keys give an empty string and no error.
    EXPECT_EQ(services().GetStorageNameByID(QStringLiteral("W2")), QStringLiteral("二号仓库"));
    EXPECT_EQ(services().GetStorageIDByName(QStringLiteral("没有")), QString());
    EXPECT_EQ(services().GetStorageNameByID(QStringLiteral("none")), QString());
}

// Lines are chosen by zero-based position, not by product, since a product may stand on several
// lines.
TEST_P(StockServicesTest, ProductBatchDeleteDeletesTheSelectedLinesThemselves)
{
    KzDataSet lines;
    makeLines(lines,
              {{QStringLiteral("P1"), money("1"), money("1")},
               {QStringLiteral("P2"), money("2"), money("1")},
               {QStringLiteral("P1"), money("3"), money("1")},
               {QStringLiteral("P3"), money("4"), money("1")}});
    // The second line of P1 and P3 chosen: the first line of P1 stays.
    services().ProductBatchDelete(lines, {3, 2, 3});
    ASSERT_EQ(lines.RecordCount(), 2);
    lines.First();
    // Both P1 lines share the product key; the quantity, 1 against 3, tells which one stayed.
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Product_Num")).AsCurrency(), money("1"));
    lines.Next();
    EXPECT_EQ(lines.FieldByName(QStringLiteral("Product_ID")).AsString(), QStringLiteral("P2"));
    // Just the two deletions are pending changes. The remaining lines were not rewritten.
    EXPECT_EQ(lines.ChangeCount(), 2);
}

// After a failed call the unit stays open but refuses further work until its owner rolls back.
// Carrying on could otherwise commit half of a document.
TEST_P(StockServicesTest, AFailedCallLeavesTheUnitRefusingCallsUntilItIsRolledBack)
{
    addProduct(*db, QStringLiteral("P1"), QStringLiteral("打印机"), money("5"));
    session->road->BeginWork();
    services().GetStorageNameByID(QStringLiteral("1"));
    EXPECT_THROW(data().GetData(QStringLiteral("NoSuchQuery"), {}, {}, QString(), {kzNull()}), KzError);
    // The unit is still open for its caller, and nothing runs outside it.
    EXPECT_TRUE(data().InWork());
    EXPECT_EQ(errorOf([&] { services().GetProduct_Num_ID(QStringLiteral("P1"), QStringLiteral("1")); }),
              QStringLiteral("事务中的操作失败，全部更改已撤销！"));
    session->road->RollbackWork();
    EXPECT_FALSE(data().InWork());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num where Product_ID='P1'")), 0);
    // After the rollback the same services work again, and this call, made with no unit open,
    // commits its own row.
    services().GetProduct_Num_ID(QStringLiteral("P1"), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num where Product_ID='P1'")), 1);
}

// Within a unit, products may be locked only in ascending key order. Two units that both keep to
// one order can't each wait for a product the other holds, which is how deadlocks between them are
// avoided.
TEST_P(StockServicesTest, AUnitLocksItsProductsInKeyOrderOnly)
{
    for (const char *id : {"P1", "P2", "P3"})
        addProduct(*db, QString::fromLatin1(id), QStringLiteral("商品"), money("5"));
    KzDataSet lines;
    makeLines(lines, {{QStringLiteral("P1"), money("1"), money("9")}});
    const QString refusedP1 =
        QStringLiteral("程序错误：商品P1没有在本次事务开始时一次锁定（须按编号顺序先锁定全部商品），操作已取消。");

    session->road->BeginWork();
    services().LockProducts({QStringLiteral("P2")});
    // Held already, or after what is held: fine.
    services().LockProducts({QStringLiteral("P3"), QStringLiteral("P2")});
    // Before what is held: refused, by the services that touch it too.
    EXPECT_EQ(errorOf([&] { services().LockProducts({QStringLiteral("P1")}); }), refusedP1);
    EXPECT_EQ(errorOf([&] { services().UpdateCost(lines); }), refusedP1);
    EXPECT_EQ(errorOf([&] { services().SaveChangeStorage(QStringLiteral("1"), lines, false); }), refusedP1);
    KzDataSet serials;
    // The line needs a serial number here: without one, ReviewProduct_Serial reads nothing and
    // would have no reason to refuse.
    makeLines(lines, {{QStringLiteral("P1"), money("1"), money("9"), QStringLiteral("S1")}});
    EXPECT_EQ(errorOf([&] { services().ReviewProduct_Serial(lines, serials, nullptr, true, QStringLiteral("1")); }),
              refusedP1);
    // The refusals sent nothing: the unit works on.
    services().GetProduct_Num_ID(QStringLiteral("P3"), QStringLiteral("1"));
    session->road->CommitWork();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num where Product_ID='P3'")), 1);

    // The next unit starts with nothing held.
    session->road->BeginWork();
    // P1 was refused in the last unit but is accepted now, because the locks ended with the
    // commit.
    services().UpdateCost(lines);
    session->road->RollbackWork();
}

INSTANTIATE_TEST_SUITE_P(Kinds, StockServicesTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const ::testing::TestParamInfo<Kind> &info) {
                             // The returned text becomes part of the test name, where gtest
                             // accepts only letters, digits and underscores and needs each name to
                             // be different.
                             return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
                         });

// The client's own services go through the data-access module and its unit.
TEST(StockServicesOnTheDataAccessModule, JoinAnOpenUnitAndRollBackWithIt)
{
    MessageRecorder messages;
    ClientFolder folder;
    folder.makeJet();
    addProduct(*folder.db, QStringLiteral("P1"), QStringLiteral("打印机"), money("5"));
    TDM_DataAccessForm dm(folder.path());
    ASSERT_TRUE(dm.roadOpen());
    // The services take references to the client and the data object, and the client points to the
    // data as well. Declared in this order, the services are destroyed first and what they use
    // afterwards.
    KzDataAccessStockData data(dm);
    TestStockClient client;
    client.data = &data;
    KzStockServices services(client, data);

    EXPECT_THROW(dm.RunInWork([&] {
        services.GetProduct_Num_ID(QStringLiteral("P1"), QStringLiteral("1"));
        // The module's unit is still open after the service returned: a service that joins a unit
        // must leave the commit to whoever opened it. The exception then rolls back the stock row
        // too.
        EXPECT_TRUE(dm.InWork());
        throw KzError(QStringLiteral("later step failed"));
    }),
                 KzError);
    EXPECT_FALSE(dm.InWork());
    EXPECT_EQ(folder.db->count(QStringLiteral("select count(*) from Product_Num")), 0);
    // On its own the service commits its own unit.
    services.GetProduct_Num_ID(QStringLiteral("P1"), QStringLiteral("1"));
    EXPECT_FALSE(dm.InWork());
    EXPECT_EQ(folder.db->count(QStringLiteral("select count(*) from Product_Num")), 1);
}

// One services object lives through several units, so the products it remembers as locked must
// count only for the unit that locked them. WorkNumber is 0 outside a unit and non-zero inside
// one.
TEST(StockServicesOnTheDataAccessModule, EachUnitLocksAfresh)
{
    MessageRecorder messages;
    ClientFolder folder;
    folder.makeJet();
    addProduct(*folder.db, QStringLiteral("P1"), QStringLiteral("打印机"), money("5"));
    addProduct(*folder.db, QStringLiteral("P2"), QStringLiteral("扫描仪"), money("5"));
    TDM_DataAccessForm dm(folder.path());
    ASSERT_TRUE(dm.roadOpen());
    KzDataAccessStockData data(dm);
    TestStockClient client;
    client.data = &data;
    KzStockServices services(client, data);
    EXPECT_EQ(data.WorkNumber(), 0u);
    dm.RunInWork([&] { services.LockProducts({QStringLiteral("P2")}); });
    // P2 was the last unit's: this one may lock P1 first.
    dm.RunInWork([&] {
        EXPECT_NE(data.WorkNumber(), 0u);
        // Had P2 still counted as held, P1 would come before it and be refused. P2 follows P1 in
        // key order, so working on it next keeps to the rule.
        services.LockProducts({QStringLiteral("P1")});
        services.GetProduct_Num_ID(QStringLiteral("P2"), QStringLiteral("1"));
    });
    EXPECT_EQ(folder.db->count(QStringLiteral("select count(*) from Product_Num")), 1);
}

} // namespace
