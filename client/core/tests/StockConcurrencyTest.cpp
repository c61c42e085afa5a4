// Several clients reviewing documents of one product at the same time, each
// in a session of its own: over TCP on a real application server (PostgreSQL
// and SQLite server databases) and in the local PostgreSQL mode.

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "StockTestSupport.h"
#include "client/core/KzRoad.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

const QString kProduct = QStringLiteral("P-CONC");

// One review-shaped unit: a purchase order coming in or a sale going out,
// one line of the product, in one warehouse.
struct UnitPlan
{
    int id = 0;
    bool incoming = true;
    QString storage;
    KzMoney q;
    KzMoney price;
    QString serial;
};

// The unit in the order of the reviews: the products locked first; stock
// row, serial rows; for goods coming in the journal and the cost before the
// stock amounts are saved, for goods going out after.
void runUnit(StockSession &s, const UnitPlan &u, const std::function<void()> &afterLock = {},
             bool failAtLastSave = false, const std::function<void()> &beforeEnd = {})
{
    KzDataSet lines;
    makeLines(lines, {{kProduct, u.q, u.price, u.serial}});
    s.data->RunInWork([&] {
        s.services->LockProducts({kProduct});
        if (afterLock)
            afterLock();
        s.services->GetProduct_Num_ID(kProduct, u.storage);
        KzDataSet stock;
        stock.setData(s.data->GetData(
            QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
            {QStringLiteral("Product_Num.Product_Storage_ID"), QStringLiteral("Product_Num.Product_ID")},
            {u.storage, kProduct}, QString(), {kzNull()}));
        KzField &amount = stock.FieldByName(QStringLiteral("Product_Num_Amount"));
        stock.Edit();
        amount.setAsCurrency(u.incoming ? amount.AsCurrency() + u.q : amount.AsCurrency() - u.q);
        stock.Post();
        KzDataSet serials;
        s.services->ReviewProduct_Serial(lines, serials, u.incoming ? &stock : nullptr, u.incoming, u.storage);
        if (u.incoming)
            s.services->SaveChangeStorage(u.storage, lines, true);
        if (failAtLastSave) {
            // A serial row under a key that exists: the save fails.
            serials.Append();
            serials.FieldByName(QStringLiteral("Product_Serial_ID"))
                .setValue(s.data
                              ->GetData(QStringLiteral("ProductManagerDMForm_GetProduct_SerialList"), {}, {},
                                        QStringLiteral("&Product_Serial_Name,&Product_Storage_ID"),
                                        {QStringLiteral("'S-OUT'"), QStringLiteral("'1'")})
                              .rows.value(0)
                              .value(0));
            serials.FieldByName(QStringLiteral("Product_Serial_Name")).setValue(QStringLiteral("dup"));
            serials.Post();
        }
        s.data->UpdateData(QStringLiteral("Product_Num,Product_Serial"),
                           QStringLiteral("Product_Num_ID,Product_Serial_ID"), {&stock, &serials}, QString());
        if (!u.incoming)
            s.services->SaveChangeStorage(u.storage, lines, false);
        if (beforeEnd)
            beforeEnd();
    });
}

// What the units leave behind, keys aside (they are new GUIDs each run).
struct Snapshot
{
    QStringList stock;
    QString cost;
    QStringList serials;
    QStringList journal;
    qint64 maxRowsPerKey = 0;

    bool operator==(const Snapshot &) const = default;
};

QStringList sortedTexts(const KzDataPacket &rows)
{
    QStringList texts;
    for (const KzRow &row : rows.rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            if (kzIsNull(v))
                cells.append(QStringLiteral("null"));
            else if (v.typeId() == QMetaType::Double || v.typeId() == qMetaTypeId<KzMoney>())
                cells.append(kzToMoney(v).toString());
            else
                cells.append(v.toString());
        }
        texts.append(cells.join(u'|'));
    }
    texts.sort();
    return texts;
}

Snapshot snapshotOf(const TestMainDb &db)
{
    Snapshot s;
    s.stock =
        sortedTexts(queryDb(db, QStringLiteral("select Product_Storage_ID, Product_Num_Amount from Product_Num")));
    s.cost = costOf(db, kProduct).toString();
    s.serials = sortedTexts(
        queryDb(db,
                QStringLiteral("select Product_Num.Product_Storage_ID, Product_Serial_Name, Product_Serial_Num "
                               "from Product_Serial left join Product_Num "
                               "on Product_Num.Product_Num_ID = Product_Serial.Product_Num_ID")));
    s.journal = sortedTexts(
        queryDb(db,
                QStringLiteral("select Product_Storage_ID, Product_Storage_Name, Product_Num, Product_Cost, "
                               "Product_Price, Product_ChangeStorage from Product_ChangeStorage")));
    s.maxRowsPerKey = db.count(QStringLiteral("select coalesce(max(n), 0) from (select count(*) as n from Product_Num "
                                              "group by Product_ID, Product_Storage_ID) t"));
    return s;
}

std::ostream &operator<<(std::ostream &os, const Snapshot &s)
{
    return os << "stock " << s.stock.join(u',').toStdString() << " cost " << s.cost.toStdString() << " serials "
              << s.serials.join(u',').toStdString() << " journal rows " << s.journal.size() << " rows per key "
              << s.maxRowsPerKey;
}

void seedProduct(const TestMainDb &db)
{
    addStorage(db, QStringLiteral("W2"), QStringLiteral("二号仓库"));
    addProduct(db, kProduct, QStringLiteral("并发商品"), money("5"));
    addStock(db, QStringLiteral("N-START"), kProduct, QStringLiteral("1"), money("20"));
    addSerial(db, QStringLiteral("N-START"), QStringLiteral("S-OUT"), 20);
}

enum class Mode { TcpPostgres, LocalPostgres, TcpSqlite };

class StockConcurrencyTest : public ::testing::TestWithParam<Mode>
{
protected:
    static constexpr int kClients = 4;
    static constexpr int kUnitsPerClient = 4;

    void SetUp() override
    {
        if (GetParam() != Mode::TcpSqlite && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        switch (GetParam()) {
        case Mode::TcpPostgres:
        case Mode::TcpSqlite:
            server = std::make_unique<TestAppServer>(GetParam() == Mode::TcpSqlite ? TKzDBType::Jet : TKzDBType::ADO,
                                                     TestAppServer::Transport::Tcp, kClients + 2);
            break;
        case Mode::LocalPostgres: localDb = std::make_unique<TestMainDb>(TKzDBType::ADO, dir.path()); break;
        }
        seedProduct(db());
    }
    TestMainDb &db() { return server ? server->db() : *localDb; }
    TKzDBType kind() const { return GetParam() == Mode::TcpSqlite ? TKzDBType::Jet : TKzDBType::ADO; }
    std::unique_ptr<StockSession> openSession()
    {
        return server ? StockSession::tcp(server->port()) : StockSession::local(*localDb);
    }

    // The units of one client: purchases and sales into both warehouses.
    static QList<UnitPlan> unitsOf(int client)
    {
        QList<UnitPlan> units;
        for (int i = 0; i < kUnitsPerClient; ++i) {
            UnitPlan u;
            u.id = client * 100 + i;
            u.incoming = (client + i) % 3 != 2;
            u.storage = (client + i) % 2 ? QStringLiteral("W2") : QStringLiteral("1");
            u.q = u.incoming ? KzMoney::fromInteger(2 + client) : money("1.5");
            u.price = money("3.3333") + KzMoney::fromInteger(client * 2 + i);
            u.serial =
                u.incoming ? QStringLiteral("S%1-%2;%3").arg(client).arg(i).arg(2 + client) : QStringLiteral("S-OUT");
            units.append(u);
        }
        return units;
    }

    // Replays the units one by one, in `order`, on a fresh copy of the start.
    Snapshot replay(const QList<UnitPlan> &order)
    {
        QTemporaryDir replayDir;
        TestMainDb fresh(kind(), replayDir.path());
        seedProduct(fresh);
        auto session = StockSession::local(fresh);
        for (const UnitPlan &u : order)
            runUnit(*session, u);
        session.reset();
        return snapshotOf(fresh);
    }

    QTemporaryDir dir;
    std::unique_ptr<TestAppServer> server;
    std::unique_ptr<TestMainDb> localDb;
};

TEST_P(StockConcurrencyTest, ParallelUnitsEqualTheirReplayInLockOrder)
{
    std::mutex orderMutex;
    QList<UnitPlan> lockOrder;
    std::atomic<int> ready{0};
    std::vector<QString> failures(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            try {
                auto session = openSession();
                ++ready;
                while (ready.load() < kClients)
                    std::this_thread::yield();
                for (const UnitPlan &u : unitsOf(c)) {
                    runUnit(*session, u, [&] {
                        std::lock_guard lock(orderMutex);
                        lockOrder.append(u);
                    });
                }
            } catch (const KzError &e) {
                failures[size_t(c)] = e.message();
                ++ready;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (const QString &f : failures)
        ASSERT_TRUE(f.isEmpty()) << f.toStdString();
    ASSERT_EQ(lockOrder.size(), kClients * kUnitsPerClient);

    const Snapshot parallel = snapshotOf(db());
    EXPECT_EQ(parallel, replay(lockOrder));
    EXPECT_EQ(parallel.maxRowsPerKey, 1);
    // Stock exact: the start plus what came in minus what went out.
    KzMoney expected[2] = {money("20"), money("0")};
    for (const UnitPlan &u : std::as_const(lockOrder))
        expected[u.storage == QStringLiteral("W2")] += u.incoming ? u.q : -u.q;
    EXPECT_EQ(
        parallel.stock,
        (QStringList{QStringLiteral("1|") + expected[0].toString(), QStringLiteral("W2|") + expected[1].toString()}));
    EXPECT_EQ(parallel.journal.size(), kClients * kUnitsPerClient);
}

TEST_P(StockConcurrencyTest, ASecondUnitWaitsForTheProductLockOfTheFirst)
{
    const UnitPlan first{1, true, QStringLiteral("W2"), money("10"), money("8"), QStringLiteral("F1;10")};
    const UnitPlan second{2, true, QStringLiteral("W2"), money("10"), money("3"), QStringLiteral("F2;10")};
    std::atomic<bool> firstLocked{false};
    std::atomic<bool> firstWorkDone{false};
    bool secondSawFirstDone = false;
    QString error;
    // Joined however this body ends: a thread left running would end the
    // whole test program instead of failing this test.
    std::jthread a([&] {
        try {
            auto s = openSession();
            runUnit(
                *s, first,
                [&] {
                    firstLocked = true;
                    // Long enough for the second unit to be waiting at its lock.
                    QThread::msleep(300);
                },
                false, [&] { firstWorkDone = true; });
        } catch (const KzError &e) {
            error = e.message();
            firstLocked = true;
        }
    });
    auto s = openSession();
    while (!firstLocked)
        std::this_thread::yield();
    // SQLite: the unit waits at its start for the file's write lock instead.
    runUnit(*s, second, [&] { secondSawFirstDone = firstWorkDone.load(); });
    a.join();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The first unit had ended its work (and holds the lock up to its
    // commit) before the second one got the lock.
    EXPECT_TRUE(secondSawFirstDone);
    EXPECT_EQ(snapshotOf(db()), replay({first, second}));
    // 20 @ 5, then 10 @ 8: 6; then 10 @ 3: 5.25.
    EXPECT_EQ(costOf(db(), kProduct), money("5.25"));
}

TEST_P(StockConcurrencyTest, AUnitFailingAtItsLastSaveLeavesEverythingAsBefore)
{
    auto s = openSession();
    runUnit(*s, {1, true, QStringLiteral("1"), money("3"), money("7"), QStringLiteral("K1;3")});
    const Snapshot before = snapshotOf(db());
    for (bool incoming : {true, false}) {
        const UnitPlan u{2, incoming, QStringLiteral("W2"), money("4"), money("9"), QStringLiteral("K2;4")};
        EXPECT_THROW(runUnit(*s, u, {}, true), KzError);
        EXPECT_FALSE(s->data->InWork());
        EXPECT_EQ(snapshotOf(db()), before);
    }
    // The session works on.
    runUnit(*s, {3, false, QStringLiteral("1"), money("1"), money("7"), QStringLiteral("K1")});
}

TEST_P(StockConcurrencyTest, TwoUnitsCheckingOneDocumentTheSecondWaitsAndIsRefused)
{
    db().exec(QStringLiteral("insert into Stock (Stock_ID, Stock_Review) values ('DOC-1', 0)"));
    auto check = [](StockSession &s) {
        s.services->CheckOrderReviewState(QStringLiteral("Stock_Review"), QStringLiteral("Stock"),
                                          QStringLiteral("Stock_ID"), QStringLiteral("DOC-1"));
    };
    std::atomic<bool> firstChecked{false};
    std::atomic<bool> firstReviewed{false};
    QString firstError;
    // Joined however this body ends (see above).
    std::jthread a([&] {
        try {
            auto s = openSession();
            s->data->RunInWork([&] {
                check(*s);
                firstChecked = true;
                QThread::msleep(300);
                // The review sets the flag in the same unit.
                KzDataSet doc;
                doc.setData(KzDataPacket{{{QStringLiteral("Stock_ID"), KzFieldType::String, 36},
                                          {QStringLiteral("Stock_Review"), KzFieldType::Boolean}},
                                         {{QStringLiteral("DOC-1"), false}}});
                doc.Edit();
                doc.FieldByName(QStringLiteral("Stock_Review")).setAsBoolean(true);
                doc.Post();
                s->data->UpdateData(QStringLiteral("Stock"), QStringLiteral("Stock_ID"), {&doc}, QString());
                firstReviewed = true;
            });
        } catch (const KzError &e) {
            firstError = e.message();
            firstChecked = true;
        }
    });
    auto s = openSession();
    while (!firstChecked)
        std::this_thread::yield();
    QString secondError;
    bool sawReview = false;
    try {
        s->data->RunInWork([&] { check(*s); });
    } catch (const KzError &e) {
        secondError = e.message();
        sawReview = firstReviewed;
    }
    a.join();
    ASSERT_TRUE(firstError.isEmpty()) << firstError.toStdString();
    EXPECT_EQ(secondError, QStringLiteral("该单据已被审核，不能编辑或删除！"));
    EXPECT_TRUE(sawReview);
}

// Units that touch serials without locking the product themselves: the
// service locks it, so the second unit sees the first one's new serial row
// and adds to it instead of appending a second row of the same number.
TEST_P(StockConcurrencyTest, TwoUnitsAddingOneNewSerialMakeOneRow)
{
    KzDataSet lines;
    makeLines(lines, {{kProduct, money("1"), money("5"), QStringLiteral("S-NEW")}});
    auto addSerialInUnit = [&](StockSession &s, const std::function<void()> &afterRead) {
        s.data->RunInWork([&] {
            KzDataSet serials;
            s.services->ReviewProduct_Serial(lines, serials, nullptr, true, QStringLiteral("1"));
            if (afterRead)
                afterRead();
            s.data->UpdateData(QStringLiteral("Product_Serial"), QStringLiteral("Product_Serial_ID"), {&serials},
                               QString());
        });
    };
    std::atomic<bool> secondOpen{false};
    std::atomic<bool> firstRead{false};
    std::atomic<bool> secondStarting{false};
    QString error;
    // Joined however this body ends; leaving early asks the thread to stop,
    // which ends its waits for this side.
    std::jthread a([&](std::stop_token stop) {
        const auto waitFor = [&](const std::atomic<bool> &flag) {
            while (!flag && !stop.stop_requested())
                std::this_thread::yield();
        };
        try {
            auto s = openSession();
            // Opening a session may connect a new engine of the server, and a
            // connect writes: on SQLite it would wait for this unit's write
            // lock while this unit waits for it to start.
            waitFor(secondOpen);
            addSerialInUnit(*s, [&] {
                firstRead = true;
                waitFor(secondStarting);
                // Long enough for the second unit to read, were it not waiting.
                QThread::msleep(300);
            });
        } catch (const KzError &e) {
            error = e.message();
            firstRead = true;
        }
    });
    auto s = openSession();
    secondOpen = true;
    while (!firstRead)
        std::this_thread::yield();
    secondStarting = true;
    addSerialInUnit(*s, {});
    a.join();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const KzDataPacket rows = queryDb(
        db(), QStringLiteral("select Product_Serial_Num from Product_Serial where Product_Serial_Name='S-NEW'"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows[0][0].toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, StockConcurrencyTest,
                         ::testing::Values(Mode::TcpPostgres, Mode::LocalPostgres, Mode::TcpSqlite),
                         [](const ::testing::TestParamInfo<Mode> &info) {
                             switch (info.param) {
                             case Mode::TcpPostgres: return "TcpPostgres";
                             case Mode::LocalPostgres: return "LocalPostgres";
                             case Mode::TcpSqlite: return "TcpSqlite";
                             }
                             return "Unknown";
                         });

// Without the product lock, the guarded stock row is what stops the second
// of two units that read it before the first one saved: the whole second
// unit fails and saves nothing. (SQLite never gets here: its second unit
// cannot start while the first holds the file's write lock.)
TEST(StockGuardedRows, ASecondUnitOnAStaleStockRowFailsWhole)
{
    KZ_REQUIRE_POSTGRES();
    QTemporaryDir dir;
    TestMainDb db(TKzDBType::ADO, dir.path());
    seedProduct(db);
    auto a = StockSession::local(db);
    auto b = StockSession::local(db);
    auto readStock = [](StockSession &s, KzDataSet &stock) {
        stock.setData(s.data->GetData(QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
                                      {QStringLiteral("Product_Num.Product_ID")}, {kProduct}, QString(), {kzNull()}));
        stock.Edit();
        KzField &amount = stock.FieldByName(QStringLiteral("Product_Num_Amount"));
        amount.setAsCurrency(amount.AsCurrency() + money("1"));
        stock.Post();
    };
    KzDataSet stockA;
    KzDataSet stockB;
    KzDataSet lines;
    makeLines(lines, {{kProduct, money("1"), money("9")}});
    a->road->BeginWork();
    b->road->BeginWork();
    readStock(*a, stockA);
    readStock(*b, stockB);
    b->services->SaveChangeStorage(QStringLiteral("1"), lines, true);
    a->data->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"), {&stockA}, QString());
    a->road->CommitWork();
    QString error;
    try {
        b->data->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"), {&stockB}, QString());
    } catch (const KzError &e) {
        error = e.message();
    }
    b->road->RollbackWork();
    EXPECT_EQ(error, QStringLiteral("数据已被其他用户修改，请刷新后重试！"));
    EXPECT_EQ(moneyAt(queryDb(db, QStringLiteral("select Product_Num_Amount from Product_Num")), 0, 0), money("21"));
    EXPECT_EQ(costOf(db, kProduct), money("5"));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Product_ChangeStorage")), 0);
}

} // namespace
