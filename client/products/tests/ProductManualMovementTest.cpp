// Manual movements of several clients on one product at the same time, each
// in a session of its own over TCP to a real application server (PostgreSQL
// and SQLite server databases), beside review-shaped units on the product.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "StockTestSupport.h"
#include "client/core/KzRoad.h"
#include "client/products/ProductManualMovement.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

// The steps in this file move this one product, so units of different clients compete for the same
// product even when they use different storages.
const QString kMovedProduct = QStringLiteral("P-MANUAL");
// seed puts stock only into storage "1"; what this second storage holds comes from the steps
// alone.
const QString kSecondStorage = QStringLiteral("W2");

// A manual movement (the stock dialog's) or a review-shaped unit (a purchase
// coming in or a sale going out, its journal through the stock services).
struct MovementStep
{
    // Used only by manual steps, which pass it on as the movement's memo; the journal snapshot
    // reads the memo column.
    int id = 0;
    bool manual = true;
    QString storage;
    KzMoney num; // signed
    KzMoney price;
    // A manual step puts this name into a serials row of its own, while a review-shaped step joins
    // it with the quantity as "name;quantity".
    QString serial;
};

// Leaves 20 pieces in storage "1" under the single serial S-START, from which the outgoing steps
// of stepsOf ship one piece each.
void seed(const TestMainDb &db)
{
    addStorage(db, kSecondStorage, QStringLiteral("二号仓库"));
    addProduct(db, kMovedProduct, QStringLiteral("手工商品"), money("5"), true, true);
    addStock(db, QStringLiteral("N-START"), kMovedProduct, QStringLiteral("1"), money("20"));
    addSerial(db, QStringLiteral("N-START"), QStringLiteral("S-START"), 20);
}

// Both kinds of step take the optional afterLock hook. The review-shaped branch calls it inside
// its unit right after LockProducts, so a caller can note the order in which units got the
// product.
void runStep(StockSession &s, const MovementStep &step, const std::function<void()> &afterLock = {})
{
    if (step.manual) {
        // The warehouse rule first, in a unit of its own, as the dialog does.
        const QString numID = s.services->GetProduct_Num_ID(kMovedProduct, step.storage);
        KzDataSet serials;
        serials.CreateDataSet({{QStringLiteral("Product_Serial_Name"), KzFieldType::String, 100},
                               {QStringLiteral("Product_Serial_Num"), KzFieldType::Integer}});
        serials.Append();
        serials.FieldByName(QStringLiteral("Product_Serial_Name")).setAsString(step.serial);
        // The serial's quantity carries no sign: a step of -1 gives 1 here, and request.num alone
        // tells in from out. The cast drops fractions, so manual steps need whole quantities.
        serials.FieldByName(QStringLiteral("Product_Serial_Num")).setAsInteger(int(qAbs(step.num.toDouble())));
        serials.Post();
        KzManualMovementRequest request;
        request.productID = kMovedProduct;
        request.numID = numID;
        request.storageID = step.storage;
        request.storageName = step.storage;
        request.memo = QString::number(step.id);
        request.price = step.price;
        request.num = step.num;
        request.product = {{QStringLiteral("Product_Name"), QStringLiteral("手工商品")},
                           {QStringLiteral("Product_Price"), QVariant::fromValue(money("9"))}};
        request.date = QDate(2026, 12, 14);
        // The request holds only a pointer, so the dataset has to live until record returns.
        request.serials = &serials;
        KzManualMovement(*s.data, *s.services).record(request, afterLock);
        return;
    }
    const bool incoming = step.num > KzMoney();
    // The lines carry a positive quantity and the direction goes separately as incoming; a step of
    // -1 becomes q = 1 with incoming false.
    const KzMoney q = incoming ? step.num : -step.num;
    KzDataSet lines;
    makeLines(lines, {{kMovedProduct, q, step.price, step.serial + QStringLiteral(";") + q.toString()}});
    // Everything from the lock to the last save runs in one unit, so the stock, serial and journal
    // changes belong together.
    s.data->RunInWork([&] {
        // The lock comes before the amount is read. The new amount is written as an absolute
        // value, so two units reading the same old amount would lose one of the changes.
        s.services->LockProducts({kMovedProduct});
        if (afterLock)
            afterLock();
        // The returned id is not needed. The call has to precede the query below, which expects a
        // stock row to edit, and seed adds stock only for storage "1".
        s.services->GetProduct_Num_ID(kMovedProduct, step.storage);
        KzDataSet stock;
        stock.setData(s.data->GetData(
            QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
            {QStringLiteral("Product_Num.Product_Storage_ID"), QStringLiteral("Product_Num.Product_ID")},
            {step.storage, kMovedProduct}, QString(), {kzNull()}));
        KzField &amount = stock.FieldByName(QStringLiteral("Product_Num_Amount"));
        stock.Edit();
        // step.num is signed, so one addition serves both directions: 20 with a step of -1 gives
        // 19.
        amount.setAsCurrency(amount.AsCurrency() + step.num);
        stock.Post();
        KzDataSet serials;
        // The stock row is handed over only for incoming goods; an outgoing step passes a null
        // pointer. The resulting serials are saved together with the stock below.
        s.services->ReviewProduct_Serial(lines, serials, incoming ? &stock : nullptr, incoming, step.storage);
        if (incoming)
            s.services->SaveChangeStorage(step.storage, lines, true);
        // Tables, key columns and datasets are matched by position: stock first, serials second.
        // The journal is saved before this call for incoming goods and after it for outgoing ones.
        s.data->UpdateData(QStringLiteral("Product_Num,Product_Serial"),
                           QStringLiteral("Product_Num_ID,Product_Serial_ID"), {&stock, &serials}, QString());
        if (!incoming)
            s.services->SaveChangeStorage(step.storage, lines, false);
    });
}

// Turns each row into one text with cells joined by "|" and sorts the texts, because the queries
// have no "order by" and two databases may return equal rows in different order.
QStringList sortedTexts(const KzDataPacket &rows)
{
    QStringList texts;
    for (qsizetype r = 0; r < rows.rows.size(); ++r) {
        QStringList cells;
        for (const QVariant &v : rows.rows.value(r)) {
            // Null gets a word of its own so that it differs from an empty string.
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

// The state of a database as comparable content. It leaves out row ids and names the storage of
// each serial instead, so a parallel run and its replay can be compared directly.
struct Snapshot
{
    QStringList stock;
    QString cost;
    QStringList serials;
    QStringList journal;
    // The largest number of stock rows sharing one product and storage: 1 means no duplicates, 0
    // an empty table.
    qint64 maxRowsPerKey = 0;
    bool operator==(const Snapshot &) const = default;
};

// Lets GoogleTest print readable figures when a comparison of two snapshots fails.
std::ostream &operator<<(std::ostream &os, const Snapshot &s)
{
    return os << "stock " << s.stock.join(u',').toStdString() << " cost " << s.cost.toStdString() << " serials "
              << s.serials.join(u',').toStdString() << " journal " << s.journal.join(u',').toStdString();
}

Snapshot snapshotOf(const TestMainDb &db)
{
    Snapshot s;
    s.stock =
        sortedTexts(queryDb(db, QStringLiteral("select Product_Storage_ID, Product_Num_Amount from Product_Num")));
    s.cost = costOf(db, kMovedProduct).toString();
    // The left join keeps a serial whose stock row is gone; it then shows up with the storage
    // "null" instead of vanishing from the comparison.
    s.serials = sortedTexts(
        queryDb(db,
                QStringLiteral("select Product_Num.Product_Storage_ID, Product_Serial_Name, Product_Serial_Num "
                               "from Product_Serial left join Product_Num "
                               "on Product_Num.Product_Num_ID = Product_Serial.Product_Num_ID")));
    s.journal = sortedTexts(queryDb(db,
                                    QStringLiteral("select Product_Storage_ID, Product_Num, Product_Cost, "
                                                   "Product_Price, Product_Memo from Product_ChangeStorage")));
    s.maxRowsPerKey = db.count(QStringLiteral("select coalesce(max(n), 0) from (select count(*) as n from Product_Num "
                                              "group by Product_ID, Product_Storage_ID) t"));
    return s;
}

class ProductManualMovementTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    static constexpr int kClients = 3;
    static constexpr int kStepsPerClient = 4;

    void SetUp() override
    {
        // The skip returns before a server is created, and GoogleTest then does not run the test
        // body, so server is not used while null.
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        server = std::make_unique<TestAppServer>(GetParam(), TestAppServer::Transport::Tcp, kClients + 2);
        seed(server->db());
    }

    // Manual movements in and out of both warehouses, and beside them one
    // review-shaped unit per client.
    static QList<MovementStep> stepsOf(int client)
    {
        QList<MovementStep> steps;
        for (int i = 0; i < kStepsPerClient; ++i) {
            MovementStep s;
            s.id = client * 100 + i;
            // Step 1 of each client is the review-shaped one, the other three are manual.
            s.manual = i != 1;
            // Storage and direction follow from client + i. Client 2 at step 3 gives 5: odd means
            // W2, and remainder 2 by three means outgoing. Its own step 1 has already put 4 pieces
            // there, so the stock covers the one it ships.
            s.storage = (client + i) % 2 ? kSecondStorage : QStringLiteral("1");
            const bool incoming = (client + i) % 3 != 2;
            s.num = incoming ? KzMoney::fromInteger(2 + client) : KzMoney::fromInteger(-1);
            s.price = money("3.3333") + KzMoney::fromInteger(client * 2 + i);
            // Incoming serials are unique per client and step, such as S2-1; outgoing steps share
            // S-START.
            s.serial = incoming ? QStringLiteral("S%1-%2").arg(client).arg(i) : QStringLiteral("S-START");
            steps.append(s);
        }
        return steps;
    }

    // Runs the steps one after another on a fresh, equally seeded database of the same kind,
    // giving the result that the parallel run must match.
    Snapshot replay(const QList<MovementStep> &order)
    {
        QTemporaryDir dir;
        TestMainDb fresh(GetParam(), dir.path());
        seed(fresh);
        auto session = StockSession::local(fresh);
        for (const MovementStep &s : order)
            runStep(*session, s);
        // The session is released before the database it works on is read; the database itself
        // goes before its temporary directory, being declared after it.
        session.reset();
        return snapshotOf(fresh);
    }

    // Installs a trigger that rejects each insert into Product_Serial, and it stays for the rest
    // of the test. SQLite gets it through a separate connection to the database file; closing that
    // keeps the trigger, as it is part of the schema.
    void failSerialInserts()
    {
        TestMainDb &db = server->db();
        if (GetParam() == TKzDBType::ADO) {
            db.exec(QStringLiteral("create or replace function kz_fail() returns trigger language plpgsql as "
                                   "'begin raise exception ''forced failure''; end'"));
            db.exec(QStringLiteral("create trigger kz_fail_serial before insert on Product_Serial "
                                   "for each row execute function kz_fail()"));
            return;
        }
        sqlite3 *file = nullptr;
        ASSERT_EQ(sqlite3_open(db.name().toUtf8().constData(), &file), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(file,
                               "create trigger kz_fail_serial before insert on Product_Serial begin "
                               "select raise(abort, 'forced failure'); end",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(file);
    }

    std::unique_ptr<TestAppServer> server;
};

// Three clients run their steps at once while the hook records the order in which the product was
// locked. Replaying that order serially must give the same snapshot, since units holding the lock
// one at a time should act as if run in sequence.
TEST_P(ProductManualMovementTest, ParallelMovementsEqualTheirReplayInLockOrder)
{
    std::mutex orderMutex;
    QList<MovementStep> lockOrder;
    // A start gate: each client opens its session, counts itself and spins until all three are
    // there, so that the movements really overlap.
    std::atomic<int> ready{0};
    // Each thread writes only its own slot, so no mutex is needed; the main thread reads them
    // after the joins.
    std::vector<QString> failures(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            try {
                auto session = StockSession::tcp(server->port());
                ++ready;
                while (ready.load() < kClients)
                    std::this_thread::yield();
                for (const MovementStep &step : stepsOf(c))
                    runStep(*session, step, [&] {
                        std::lock_guard lock(orderMutex);
                        lockOrder.append(step);
                    });
            } catch (const KzError &e) {
                failures[size_t(c)] = e.message();
                // A client that fails to connect still counts itself, or the others would spin
                // forever. A later failure merely pushes the count past kClients, which the "<"
                // above allows.
                ++ready;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (const QString &f : failures)
        ASSERT_TRUE(f.isEmpty()) << f.toStdString();
    // Twelve entries mean that the hook ran once per step, without which the replay would prove
    // nothing.
    ASSERT_EQ(lockOrder.size(), kClients * kStepsPerClient);

    const Snapshot parallel = snapshotOf(server->db());
    EXPECT_EQ(parallel, replay(lockOrder));
    EXPECT_EQ(parallel.maxRowsPerKey, 1);
    // A second check that does not rely on the replay, which could share a mistake with the
    // parallel run. Index 0 is storage "1" and index 1 is W2; the steps bring them from 20 to 26
    // and from 0 to 13.
    KzMoney expected[2] = {money("20"), money("0")};
    for (const MovementStep &s : std::as_const(lockOrder))
        expected[s.storage == kSecondStorage] += s.num;
    EXPECT_EQ(
        parallel.stock,
        (QStringList{QStringLiteral("1|") + expected[0].toString(), QStringLiteral("W2|") + expected[1].toString()}));
    EXPECT_EQ(parallel.journal.size(), kClients * kStepsPerClient);
}

// A movement failing at its one save (the serials') leaves cost, stock,
// journal and serials as before, in and out alike.
TEST_P(ProductManualMovementTest, AMovementFailingAtItsLastSaveLeavesEverythingAsBefore)
{
    auto s = StockSession::tcp(server->port());
    // One successful movement first, so that W2 has stock, a serial and a journal row that the
    // failing ones could damage.
    runStep(*s, {1, true, kSecondStorage, money("4"), money("8"), QStringLiteral("K-1")});
    failSerialInserts();
    const Snapshot before = snapshotOf(server->db());
    for (const char *num : {"6", "-3"}) {
        SCOPED_TRACE(num);
        EXPECT_THROW(runStep(*s, {2, true, kSecondStorage, money(num), money("20"), QStringLiteral("K-NEW")}), KzError);
        // The exception must also leave the session without an open unit, as the next round uses
        // the same session.
        EXPECT_FALSE(s->data->InWork());
        EXPECT_EQ(snapshotOf(server->db()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ProductManualMovementTest, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return std::string(info.param == TKzDBType::ADO ? "TcpPostgres" : "TcpSqlite");
                         });

} // namespace
