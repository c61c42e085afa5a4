#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

#include "DeltaBuilder.h"
#include "EngineTestDb.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/engine/TSystemLog.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"

// Several engines on one database, as the server's pool holds them.
class SharedDatabaseTest : public EngineKindTest
{
};

namespace {

const QString kSharedSampleQuery = QStringLiteral("select * from Saleback_Order_Detail @where");

KzDeltaPacket customer(const QString &id)
{
    return DeltaBuilder({"Cust_ID"}).insert({id});
}

} // namespace

// While one engine holds a write transaction, the others' writes wait for it
// instead of failing at once, and their reads go on.
TEST_P(SharedDatabaseTest, WritersOfOtherEnginesWaitForAnOpenTransaction)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto holder = db.connect();
    auto other = db.connect();
    auto reader = db.connect(); // a connect writes, so before the transaction
    holder->BeginWork();
    holder->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {customer(QStringLiteral("H1"))},
                       QString());

    struct Call
    {
        const char *name;
        std::function<void(TKzRemoteObject &)> run;
    };
    const QList<Call> calls = {
        {"UpdateData",
         [](TKzRemoteObject &ro) {
             ro.UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {customer(QStringLiteral("O1"))},
                           QString());
         }},
        {"ExecSQL",
         [](TKzRemoteObject &ro) { ro.ExecSQL(QStringLiteral("insert into Customers (Cust_ID) values ('O2')\ngo")); }},
        {"unit of work",
         [](TKzRemoteObject &ro) {
             ro.BeginWork();
             ro.UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {customer(QStringLiteral("O3"))},
                           QString());
             ro.CommitWork();
         }},
    };
    QString error;
    std::atomic<bool> done = false;
    QThread *writer = QThread::create([&] {
        try {
            for (const Call &c : calls)
                c.run(*other);
        } catch (const KzError &e) {
            error = e.message();
        }
        done = true;
    });
    writer->start();
    QThread::msleep(400);
    // Reads of a third engine are not held up by the open transaction.
    EXPECT_NO_THROW(reader->GetData(kSharedSampleQuery, {}, {}, QString(), QVariant()));
    if (GetParam() == TKzDBType::Jet) {
        EXPECT_FALSE(done) << "SQLite has one writer at a time: the others wait";
    }
    holder->CommitWork();
    ASSERT_TRUE(writer->wait(30000));
    delete writer;
    EXPECT_TRUE(done);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_ID in ('H1','O1','O2','O3')")), 4);
}

// A window event with the log off touches nothing, so it does not wait for
// another engine's open transaction either.
TEST_P(SharedDatabaseTest, WindowEventsWithTheLogOffDoNotWaitForAWriter)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    auto holder = db.connect();
    auto other = db.connect();
    TSystemLog off; // never initialised: inactive
    other->setSystemLog(&off);
    holder->BeginWork();
    holder->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {customer(QStringLiteral("H1"))},
                       QString());
    QString error;
    QThread *event = QThread::create([&] {
        try {
            other->UpdateData(QStringLiteral("InsertLog_Customer"), QStringLiteral("open"), QList<KzDeltaPacket>(),
                              QString());
        } catch (const KzError &e) {
            error = e.message();
        }
    });
    event->start();
    EXPECT_TRUE(event->wait(10000)) << "the event waited for the other engine's transaction";
    holder->CommitWork();
    event->wait();
    delete event;
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// An engine whose cache was loaded before another engine reseeded the
// catalogue finds the queries the reseed brought.
TEST_P(SharedDatabaseTest, AStaleCacheIsReloadedAfterAnotherEnginesReseed)
{
    EngineTestDb db(GetParam(), EngineTestDb::Fresh);
    db.exec(QStringLiteral("delete from SQLText where QueryName='%1'").arg(kSharedSampleQuery));
    auto first = db.connect();
    EXPECT_NO_THROW(first->GetData(QStringLiteral("LookupForm_GetData"), {}, {}, QString(), QVariant()));
    auto second = db.connect();
    second->ReSetSQLText();
    const KzDataPacket p = first->GetData(kSharedSampleQuery, {}, {}, QString(), QVariant());
    EXPECT_GE(p.fieldIndex(QStringLiteral("Saleback_Order_Detail_ID")), 0);
}

// Engines that connect at once after the catalogue's version rose: one
// reseeds the catalogue, the UI texts and the rights (and adds what the
// schema gained), the others find them done; none fails on a row or a column
// another one added.
TEST_P(SharedDatabaseTest, EnginesConnectingTogetherAfterTheVersionRoseAllSucceed)
{
    constexpr int kEngines = 4;
    for (int round = 0; round < 2; ++round) {
        EngineTestDb db(GetParam(), EngineTestDb::Fresh);
        db.exec(QStringLiteral("update Lookup set FieldValue='20000101' where FieldName='SQLVersion'"));
        db.exec(QStringLiteral("delete from Lookup where FieldName='CustomField'"));
        db.exec(QStringLiteral("delete from Right_Group where Right_Class_ID in ('172','173')"));
        db.exec(QStringLiteral("delete from Right_Class where Right_Class_ID in ('172','173')"));
        db.exec(QStringLiteral("delete from Product_Storage"));
        // A schema addition waits for them too.
        db.exec(QStringLiteral("alter table Customers drop column Cust_Memo"));
        db.exec(QStringLiteral("drop index IX_Customers_Name"));
        std::latch start(kEngines);
        QStringList errors;
        QMutex errorsLock;
        QList<QThread *> threads;
        for (int i = 0; i < kEngines; ++i) {
            threads << QThread::create([&] {
                TKzRemoteObject ro;
                ro.setDataBaseType(GetParam());
                start.arrive_and_wait();
                try {
                    ro.ConnectDB(db.connStr());
                } catch (const KzError &e) {
                    QMutexLocker locked(&errorsLock);
                    errors << e.message();
                }
            });
            threads.last()->start();
        }
        for (QThread *t : std::as_const(threads)) {
            EXPECT_TRUE(t->wait(60000));
            delete t;
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Lookup where FieldName='CustomField'")),
                  kzDefaultUiTexts().size());
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Right_Class where Right_Class_ID in ('172','173')")),
                  2);
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Right_Group where Right_Class_ID='172'")),
                  db.count(QStringLiteral("select count(*) from Right_Module")));
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Product_Storage")), 1);
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_Memo is null")), 0);
        EXPECT_EQ(
            db.count(QStringLiteral("select count(*) from Lookup where FieldName='SQLVersion' and FieldValue='%1'")
                         .arg(KzCatalogue::builtIn().version())),
            1);
    }
}

KZ_ENGINE_KINDS(SharedDatabaseTest);

namespace {

QStringList g_engineWarnings;
QMutex g_engineWarningsMutex;

void keepEngineWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "kz.engine") == 0) {
        QMutexLocker lock(&g_engineWarningsMutex);
        g_engineWarnings << message;
    }
}

} // namespace

// Two units that change the same two customers in opposite orders:
// PostgreSQL ends one of them with a deadlock. Its caller reads the text of a
// concurrent change (not the database's), its unit is rolled back whole, the
// database's text goes to the engine's log, and the other unit commits.
TEST(ConcurrentUnits, ADeadlockReadsAsAConcurrentChange)
{
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    EngineTestDb db(TKzDBType::ADO, EngineTestDb::Fresh);
    db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('A', 'a'), ('B', 'b')"));
    auto first = db.connect();
    auto second = db.connect();
    const auto rename = [](TKzRemoteObject &ro, const char *id, const char *oldName, const char *name) {
        ro.UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"),
                      {DeltaBuilder({"Cust_ID", "Cust_Name"}).modify({id, oldName}, {{"Cust_Name", name}}).packet()},
                      QString());
    };
    first->BeginWork();
    second->BeginWork();
    rename(*first, "A", "a", "first");
    rename(*second, "B", "b", "second");

    g_engineWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepEngineWarnings);
    QString errors[2];
    std::latch start(2);
    const auto cross = [&](TKzRemoteObject &ro, const char *id, const char *oldName, const char *name, QString &error) {
        start.arrive_and_wait();
        try {
            rename(ro, id, oldName, name);
            ro.CommitWork();
        } catch (const KzError &e) {
            error = e.message();
            ro.RollbackWork();
        }
    };
    std::thread a([&] { cross(*first, "B", "b", "first", errors[0]); });
    std::thread b([&] { cross(*second, "A", "a", "second", errors[1]); });
    a.join();
    b.join();
    qInstallMessageHandler(previous);

    const QString conflict = QStringLiteral("数据已被其他用户修改，请刷新后重试！");
    ASSERT_NE(errors[0].isEmpty(), errors[1].isEmpty()) << errors[0].toStdString() << " / " << errors[1].toStdString();
    const QString error = errors[0].isEmpty() ? errors[1] : errors[0];
    EXPECT_EQ(error, conflict);
    const QString winner = errors[0].isEmpty() ? QStringLiteral("first") : QStringLiteral("second");
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_ID in ('A', 'B') and Cust_Name = '%1'")
                           .arg(winner)),
              2)
        << "the losing unit is rolled back whole";
    QMutexLocker lock(&g_engineWarningsMutex);
    EXPECT_TRUE(std::any_of(g_engineWarnings.cbegin(), g_engineWarnings.cend(), [](const QString &m) {
        return m.contains(QLatin1String("deadlock"));
    })) << g_engineWarnings.join(QLatin1Char('\n')).toStdString();
}
