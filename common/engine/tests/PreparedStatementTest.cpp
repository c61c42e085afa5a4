#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <gtest/gtest.h>
#include <limits>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/KzPgStatements.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KzError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Pins from how long a named statement's run is long while a test runs.
class PgLongRunPin
{
public:
    explicit PgLongRunPin(qint64 ms) : m_was(KzPgStatements::longRunMs()) { KzPgStatements::setLongRunMs(ms); }
    ~PgLongRunPin() { KzPgStatements::setLongRunMs(m_was); }
    PgLongRunPin(const PgLongRunPin &) = delete;
    PgLongRunPin &operator=(const PgLongRunPin &) = delete;

private:
    qint64 m_was;
};

} // namespace

class PreparedStatementTest : public FreshEngineTest
{
protected:
    void SetUp() override
    {
        FreshEngineTest::SetUp();
        if (IsSkipped())
            return;
        ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                       {DeltaBuilder({"Cust_ID", "Cust_Name", "Cust_Integral", "Cust_RegTime", "Cust_Demand1",
                                      "Cust_NumberCustom1", "Cust_Memo", "Cust_Class"})
                            .insert({"A", "上海甲公司", QVariant::fromValue(KzMoney::fromUnits(123456789)),
                                     QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)), true, 2.5, "备注", 1})
                            .insert({"B", "Beta", QVariant::fromValue(KzMoney::fromUnits(-5)), QVariant(), false,
                                     QVariant(), QString(QLatin1String("")), 2})
                            .insert({"C", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 3})
                            .packet()},
                       QString());
        ro->UpdateData(QStringLiteral("Product"), QStringLiteral("Product_ID"),
                       {DeltaBuilder({"Product_ID", "Product_Name", "Product_Image"})
                            .insert({"P1", "图", QByteArray("\x00\x01\xFF\x7F", 4)})
                            .insert({"P2", "empty", QByteArray("")})
                            .packet()},
                       QString());
    }

    QString mark(int n) const { return ro->database().placeholder(n); }
};

TEST_P(PreparedStatementTest, ResultsAndErrorsAreThoseOfUnpreparedStatements)
{
    TKzDataBase &db = ro->database();
    // the texts keep their names however slowly a loaded machine runs them
    const PgLongRunPin pin(std::numeric_limits<qint64>::max());
    struct Case
    {
        QString sql;
        QVariantList binds;
    };
    const QList<Case> cases = {
        {QStringLiteral("select * from Customers order by Cust_ID"), {}},
        {QStringLiteral(
             "select Cust_ID, Cust_Integral, Cust_RegTime from Customers where Cust_Integral > %1 order by 1")
             .arg(mark(1)),
         {QVariant::fromValue(KzMoney::fromUnits(0))}},
        {QStringLiteral("select Cust_ID from Customers where Cust_RegTime = %1").arg(mark(1)),
         {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))}},
        {QStringLiteral("select Cust_ID, Cust_Name from Customers where Cust_Name = %1 or Cust_Class = %2 order by 1")
             .arg(mark(1), mark(2)),
         {QStringLiteral("上海甲公司"), 2}},
        {QStringLiteral("select Cust_ID from Customers where Cust_Name = %1").arg(mark(1)), {QVariant()}},
        {QStringLiteral("select Product_ID, Product_Image from Product where Product_ID in (%1, %2) order by 1")
             .arg(mark(1), mark(2)),
         {"P1", "P2"}},
        {QStringLiteral("select count(*) as n, sum(Cust_Class) as total from Customers where Cust_Demand1 = %1")
             .arg(mark(1)),
         {false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const KzDataPacket plain = db.query(c.sql, c.binds);
        ASSERT_FALSE(plain.fields.isEmpty());
        for (int run = 0; run < 3; ++run) { // run once unprepared, then by name
            const KzDataPacket prepared = db.queryPrepared(c.sql, c.binds);
            EXPECT_EQ(prepared.fields, plain.fields);
            EXPECT_EQ(prepared.rows, plain.rows);
        }
    }
    EXPECT_GT(db.preparedCount(), 0);

    // Writes give the same counts, and failures the same messages.
    const QString update =
        QStringLiteral("update Customers set Cust_Class = Cust_Class + 1 where Cust_Class >= %1").arg(mark(1));
    EXPECT_EQ(db.exec(update, {2}), 2);
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(db.execPrepared(update, {2}), 2);
    const QString bad = QStringLiteral("select No_Such_Column from Customers");
    const QString expected = errorOf([&] { db.query(bad); });
    EXPECT_NE(expected, QStringLiteral("(no error)"));
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(errorOf([&] { db.queryPrepared(bad); }), expected);
    const QString duplicate = QStringLiteral("insert into Customers (Cust_ID) values (%1)").arg(mark(1));
    const QString duplicateError = errorOf([&] { db.exec(duplicate, {"A"}); });
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(errorOf([&] { db.execPrepared(duplicate, {"A"}); }), duplicateError);
    // The connection is still sound after the failures.
    EXPECT_EQ(db.queryPrepared(cases.first().sql).rows.size(), 3);
}

TEST_P(PreparedStatementTest, AReseedDropsThePreparedCopies)
{
    TKzDataBase &db = ro->database();
    // however slowly a loaded machine runs the lookup, it keeps its name
    const PgLongRunPin pin(std::numeric_limits<qint64>::max());
    auto serverSide = [&] {
        return db.query(QStringLiteral("select count(*) from pg_prepared_statements")).rows.at(0).at(0).toLongLong();
    };
    const KzDataPacket first = ro->GetData(QStringLiteral("LookupForm_GetData"), {}, {}, QString(), QVariant());
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(ro->GetData(QStringLiteral("LookupForm_GetData"), {}, {}, QString(), QVariant()).rows, first.rows);
    EXPECT_GT(db.preparedCount(), 0);
    if (GetParam() == TKzDBType::ADO) {
        EXPECT_GT(serverSide(), 0);
    }

    ro->ReSetSQLText();
    EXPECT_EQ(db.preparedCount(), 0);
    if (GetParam() == TKzDBType::ADO) {
        EXPECT_EQ(serverSide(), 0);
    }
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(ro->GetData(QStringLiteral("LookupForm_GetData"), {}, {}, QString(), QVariant()).rows, first.rows);
}

TEST_P(PreparedStatementTest, AStatementPreparedBeforeItsTableChangedRunsOnTheNewTable)
{
    TKzDataBase &db = ro->database();
    const QString sql = QStringLiteral("select * from Customers where Cust_ID = %1").arg(mark(1));
    const qsizetype columns = db.queryPrepared(sql, {"A"}).fields.size();
    db.queryPrepared(sql, {"A"});
    // Another connection changes the table.
    this->db->exec(QStringLiteral("alter table Customers add column Extra_Column int"));
    for (int run = 0; run < 2; ++run) {
        const KzDataPacket p = db.queryPrepared(sql, {"A"});
        EXPECT_EQ(p.fields.size(), columns + 1);
        EXPECT_EQ(p.rows.size(), 1);
    }
}

TEST_P(PreparedStatementTest, InsertedRowsShareOneStatementWhateverTheirNulls)
{
    QSet<QString> inserts;
    ro->database().setTrace([&](const QString &sql) {
        if (sql.trimmed().startsWith(QLatin1String("insert into Customers")))
            inserts.insert(sql);
    });
    DeltaBuilder d({"Cust_ID", "Cust_Name", "Cust_Memo", "Cust_Demand2", "Cust_RegTime"});
    d.insert({"N1", "one", QVariant(), true, QDateTime(QDate(2020, 1, 1), QTime(8, 0))});
    d.insert({"N2", QVariant(), "memo", QVariant(), QVariant()});
    d.insert({"N3", "three", "memo", false, QVariant()});
    ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {d.packet()}, QString());
    // A null Boolean still takes the column's default; other nulls stay null.
    EXPECT_EQ(inserts.size(), 2) << "the Boolean's default keeps one row apart";
    const KzDataPacket p =
        ro->GetData(QStringLiteral("select Cust_ID, Cust_Name, Cust_Memo, Cust_Demand2, Cust_RegTime from Customers "
                                   "where Cust_ID like 'N%' order by 1"));
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_TRUE(kzIsNull(p.rows.at(0).at(2)));
    EXPECT_TRUE(kzIsNull(p.rows.at(1).at(1)));
    EXPECT_EQ(p.rows.at(1).at(3), QVariant(false));
    EXPECT_TRUE(kzIsNull(p.rows.at(1).at(4)));
    EXPECT_EQ(p.rows.at(2).at(3), QVariant(false));
    EXPECT_EQ(p.rows.at(0).at(3), QVariant(true));
}

// Blobs are read by the database in place while their statement runs: each
// row of one kept statement keeps its own bytes, also when the caller's copy
// is gone or changed right after the call, and a statement that fails lets
// its blob go without harm to the next one.
TEST_P(PreparedStatementTest, BoundBlobsArriveWholeWhateverTheCallerDoesAfter)
{
    TKzDataBase &db = ro->database();
    const QString insert = QStringLiteral("insert into Product (Product_ID, Product_Name, Product_Image) "
                                          "values (%1, %2, %3)")
                               .arg(mark(1), mark(2), mark(3));
    QByteArray big(3 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 251);
    const QByteArray expected = big;
    db.execPrepared(insert, {QStringLiteral("B1"), QStringLiteral("big"), big});
    big.fill('z'); // the caller's own copy changes once the call is done
    db.execPrepared(insert, {QStringLiteral("B2"), QStringLiteral("temp"), QByteArray(1000, 'q')});
    EXPECT_FALSE(errorOf([&] {
                     db.execPrepared(insert, {QStringLiteral("B1"), QStringLiteral("dup"), QByteArray(10, 'd')});
                 }).startsWith(QLatin1String("(no error)")));
    db.execPrepared(insert, {QStringLiteral("B3"), QStringLiteral("after"), QByteArray("\x00tail", 5)});
    const KzDataPacket p = db.queryPrepared(
        QStringLiteral("select Product_ID, Product_Image from Product where Product_ID like 'B%' order by 1"));
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_TRUE(p.rows.at(0).at(1).toByteArray() == expected);
    EXPECT_EQ(p.rows.at(1).at(1).toByteArray(), QByteArray(1000, 'q'));
    EXPECT_EQ(p.rows.at(2).at(1).toByteArray(), QByteArray("\x00tail", 5));
}

// Naming a statement saves its planning, which a long run does not notice:
// a text whose every run took long gives its name up at its first run by
// name and runs unnamed from then on, with the same rows; a text that ran
// long once (a loaded machine) keeps its name, and so does another text.
TEST_P(PreparedStatementTest, ATextWhoseRunsAllTookLongGivesUpItsNameAndRunsUnnamed)
{
    if (GetParam() != TKzDBType::ADO)
        GTEST_SKIP() << "named statements are PostgreSQL's";
    TKzDataBase &db = ro->database();
    // well above what a quick statement takes on a loaded machine
    constexpr qint64 longRunMs = 100;
    const PgLongRunPin pin(longRunMs);
    const auto serverSide = [&] {
        return db.query(QStringLiteral("select count(*) from pg_prepared_statements")).rows.at(0).at(0).toLongLong();
    };
    const auto sleeper = [&](const char *order) {
        return QStringLiteral("select Cust_ID from Customers, (select pg_sleep(cast(%1 as double precision))) s "
                              "order by %2")
            .arg(mark(1), QLatin1String(order));
    };
    const auto ids = [&](const QString &sql, double seconds) {
        QStringList list;
        const KzDataPacket p = db.queryPrepared(sql, {seconds});
        for (qsizetype r = 0; r < p.rows.size(); ++r)
            list << p.rows.at(r).at(0).toString();
        return list;
    };
    const double longRun = 2.0 * double(longRunMs) / 1000;
    const int before = db.preparedCount();
    const qint64 serverBefore = serverSide();

    const QString slow = sleeper("1");
    const QStringList expected{"A", "B", "C"};
    EXPECT_EQ(ids(slow, longRun), expected);
    EXPECT_EQ(ids(slow, longRun), expected); // prepared with this run
    EXPECT_EQ(db.preparedCount(), before + 1);
    EXPECT_EQ(serverSide(), serverBefore + 1);
    EXPECT_EQ(ids(slow, longRun), expected); // its first run by name
    EXPECT_EQ(db.preparedCount(), before);
    EXPECT_EQ(serverSide(), serverBefore);
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(ids(slow, 0), expected);
    EXPECT_EQ(db.preparedCount(), before);
    EXPECT_EQ(serverSide(), serverBefore);

    const QString once = sleeper("1 desc");
    const QStringList reversed{"C", "B", "A"};
    EXPECT_EQ(ids(once, 0), reversed);
    EXPECT_EQ(ids(once, 0), reversed);
    EXPECT_EQ(ids(once, longRun), reversed);
    EXPECT_EQ(ids(once, 0), reversed);
    EXPECT_EQ(db.preparedCount(), before + 1);
    EXPECT_EQ(serverSide(), serverBefore + 1);

    const QString quick = QStringLiteral("select Cust_ID from Customers where Cust_ID = %1").arg(mark(1));
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(db.queryPrepared(quick, {"B"}).rows.size(), 1);
    EXPECT_EQ(db.preparedCount(), before + 2);
}

// The rule on its own, with the times given: the quickest run decides, and
// only a run by name gives the name up.
TEST(PgStatementNameRuleTest, TheQuickestRunDecidesAtARunByName)
{
    struct Case
    {
        const char *what;
        std::vector<qint64> firstRuns; // unnamed, then prepared with its run
        qint64 byName;
        bool keepsName;
    };
    const qint64 limit = KzPgStatements::longRunMs();
    const std::vector<Case> cases = {
        {"all quick", {1, 1}, 1, true},
        {"all long", {limit, limit + 5}, limit, false},
        {"long only by name", {1, 1}, limit * 10, true},
        {"first run quick", {1, limit * 10}, limit * 10, true},
        {"just under", {limit - 1, limit * 2}, limit * 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KzPgStatements statements;
        const QByteArray sql("select 1");
        const std::vector<Oid> types;
        EXPECT_TRUE(statements.useFor(nullptr, sql, types).name.isEmpty());
        statements.ran(nullptr, sql, types, c.firstRuns.at(0), false);
        const KzPgStatements::Use second = statements.useFor(nullptr, sql, types);
        ASSERT_TRUE(second.prepareNow);
        statements.prepared(sql, types, second.name);
        statements.ran(nullptr, sql, types, c.firstRuns.at(1), false);
        EXPECT_EQ(statements.useFor(nullptr, sql, types).name, second.name);
        statements.ran(nullptr, sql, types, c.byName, true);
        EXPECT_EQ(statements.preparedCount(), c.keepsName ? 1 : 0);
        const KzPgStatements::Use next = statements.useFor(nullptr, sql, types);
        EXPECT_EQ(next.name.isEmpty(), !c.keepsName);
        EXPECT_FALSE(next.prepareNow);
    }
}

// A long text is judged on its planning share, asked of the server once:
// a join of many tables over a few rows, whose planning is most of its run,
// keeps its name however long a run counts as; a sleep, whose run is all
// execution, gives it up. Inside a transaction nothing is asked (an EXPLAIN
// refused there would spoil it) and the name waits for the next run outside.
TEST_P(PreparedStatementTest, ALongTextKeepsItsNameWhenItsPlanningIsAFairShareOfItsRun)
{
    if (GetParam() != TKzDBType::ADO)
        GTEST_SKIP() << "named statements are PostgreSQL's";
    TKzDataBase &db = ro->database();
    const PgLongRunPin pin(0); // every run is long: the planning share decides
    const auto serverSide = [&] {
        return db.query(QStringLiteral("select count(*) from pg_prepared_statements")).rows.at(0).at(0).toLongLong();
    };
    QString joins = QStringLiteral("select count(*) from Customers t0");
    for (int t = 1; t < 8; ++t)
        joins += QStringLiteral(" join Customers t%1 on t%1.Cust_ID = t%2.Cust_ID").arg(t).arg(t - 1);
    joins += QStringLiteral(" where t0.Cust_ID >= %1").arg(mark(1));
    const int before = db.preparedCount();
    const qint64 serverBefore = serverSide();

    db.BeginTrans();
    for (int run = 0; run < 4; ++run)
        EXPECT_EQ(db.queryPrepared(joins, {"A"}).rows.at(0).at(0).toLongLong(), 3);
    EXPECT_EQ(db.preparedCount(), before + 1);
    db.CommitTrans();
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(db.queryPrepared(joins, {"B"}).rows.at(0).at(0).toLongLong(), 2);
    EXPECT_EQ(db.preparedCount(), before + 1);
    EXPECT_EQ(serverSide(), serverBefore + 1);

    const QString sleeper =
        QStringLiteral("select Cust_ID from Customers, (select pg_sleep(cast(%1 as double precision))) s order by 1")
            .arg(mark(1));
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(db.queryPrepared(sleeper, {0.2}).rows.size(), 3);
    EXPECT_EQ(db.preparedCount(), before + 1);
    EXPECT_EQ(serverSide(), serverBefore + 1);
}

// The rule with the planning time given: it is asked once, at the first
// long run by name, and the share of the quickest run decides; a server that
// cannot say leaves it to the run times, one that cannot say yet is asked
// again at the next run by name.
TEST(PgStatementNameRuleTest, ALongTextIsJudgedOnceOnItsPlanningShare)
{
    const double limit = double(KzPgStatements::longRunMs());
    struct Case
    {
        const char *what;
        qint64 runMs;                 // every run
        std::vector<double> planning; // the answers, in order
        bool keepsName;
        int asked; // times the planning was asked over five runs by name
    };
    const double share = KzPgStatements::kPlanningShare;
    const std::vector<Case> cases = {
        {"quick: nothing asked", qint64(limit) - 1, {}, true, 0},
        {"planning a tenth of the run", qint64(limit * 2), {limit * 2 / 10}, true, 1},
        {"planning just the share", qint64(limit * 10), {limit * 10 / share}, true, 1},
        {"a large analysis", qint64(limit * 40), {limit * 40 / share / 4}, false, 1},
        {"cannot say", qint64(limit * 2), {KzPgStatements::kPlanningUnknown}, false, 1},
        {"not yet, then a large share",
         qint64(limit * 2),
         {KzPgStatements::kPlanningNotNow, KzPgStatements::kPlanningNotNow, limit},
         true,
         3},
        {"not yet, then a small share", qint64(limit * 40), {KzPgStatements::kPlanningNotNow, 0.01}, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KzPgStatements statements;
        const QByteArray sql("select 1");
        const std::vector<Oid> types;
        int asked = 0;
        const auto planning = [&] {
            const double answer = size_t(asked) < c.planning.size() ? c.planning.at(size_t(asked)) : -100;
            ++asked;
            return answer;
        };
        statements.useFor(nullptr, sql, types);
        statements.ran(nullptr, sql, types, c.runMs, false, planning);
        const KzPgStatements::Use second = statements.useFor(nullptr, sql, types);
        ASSERT_TRUE(second.prepareNow);
        statements.prepared(sql, types, second.name);
        statements.ran(nullptr, sql, types, c.runMs, false, planning);
        EXPECT_EQ(asked, 0) << "runs that also plan are not judged";
        for (int run = 0; run < 5; ++run) {
            const KzPgStatements::Use use = statements.useFor(nullptr, sql, types);
            EXPECT_FALSE(use.prepareNow);
            statements.ran(nullptr, sql, types, c.runMs, !use.name.isEmpty(), planning);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(statements.preparedCount(), c.keepsName ? 1 : 0);
        EXPECT_EQ(statements.useFor(nullptr, sql, types).name.isEmpty(), !c.keepsName);
    }
}

KZ_ENGINE_KINDS(PreparedStatementTest);
