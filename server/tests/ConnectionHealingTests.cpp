#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/types/KzError.h"
#include "server/KzServerRuntime.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/tests/LoopbackServer.h"
#include "server/tests/PrivatePgCluster.h"
#include "server/tests/ServerTestDb.h"

#include <future>
#include <vector>

#include <gtest/gtest.h>

// The database goes away under a running server (a restart, an ended
// backend): idle engines heal, a call outside a unit of work is served on a
// new connection, a unit of work that loses its connection fails and keeps
// nothing.
namespace {

const QString kWorkLost = QStringLiteral("与数据库的连接已断开，事务中的全部更改已撤销！");
const QString kRows = QStringLiteral("select count(*) from Lookup where FieldName = 'ServerTest'");

QVariant healingLookupInsert(const QString &value)
{
    return kzLookupInsertDelta(newId(), QStringLiteral("ServerTest"), value);
}

int lookupRows(IKzServer &server)
{
    const QVariant result =
        server.GetData("ServerTest_Lookup", QVariantList{QVariant()}, QVariantList{QVariant()}, QString(), QVariant());
    return int(kzDecodeDataPacket(result.toByteArray()).rows.size());
}

// Ends every backend of the test's database, as an administrator (or
// idle_session_timeout) would.
void endBackends(const ServerTestDb &db)
{
    db.exec("select pg_terminate_backend(pid) from pg_stat_activity "
            "where datname = current_database() and pid <> pg_backend_pid()");
}

} // namespace

TEST(ConnectionHealing, EndedBackendsHealInProcess)
{
    KZ_REQUIRE_POSTGRES();
    ServerTestDb db(TKzDBType::ADO, 2);
    db.addQuery("ServerTest_Lookup", "select Lookup_ID from Lookup where FieldName = 'ServerTest'");
    auto pooler = db.pooler(2000);
    TKzServer a(*pooler), b(*pooler);
    ASSERT_TRUE(a.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    ASSERT_TRUE(b.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    a.BeginWork(); // two engines exist and are connected
    EXPECT_EQ(lookupRows(b), 0);
    a.RollbackWork();
    ASSERT_EQ(pooler->pool().created(), 2);

    // Outside a unit of work: a read and a write each go through once.
    endBackends(db);
    EXPECT_EQ(lookupRows(a), 0);
    QString log;
    b.UpdateData("Lookup", "Lookup_ID", healingLookupInsert("after the cut"), log);
    EXPECT_EQ(db.count(kRows), 1);

    // Inside one: the call fails, the unit is gone with everything in it.
    a.BeginWork();
    a.UpdateData("Lookup", "Lookup_ID", healingLookupInsert("in the unit"), log);
    endBackends(db);
    EXPECT_EQ(messageOf([&] { a.UpdateData("Lookup", "Lookup_ID", healingLookupInsert("in the unit"), log); }),
              kWorkLost);
    EXPECT_FALSE(a.inWork());
    EXPECT_EQ(messageOf([&] { a.CommitWork(); }), QStringLiteral("没有正在进行的事务，无法提交！"));
    EXPECT_EQ(db.count(kRows), 1);

    // The engine that lost its connection inside the unit went back to the
    // pool broken; it is renewed before it serves again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lookupRows(a), 1);
        EXPECT_EQ(lookupRows(b), 1);
    }
    a.BeginWork();
    a.UpdateData("Lookup", "Lookup_ID", healingLookupInsert("second unit"), log);
    a.CommitWork();
    EXPECT_EQ(db.count(kRows), 2);
    EXPECT_EQ(pooler->pool().created(), 2);
    EXPECT_EQ(pooler->pool().lentOut(), 0);
}

// A real restart of the cluster with several TCP clients connected, one of
// them inside a unit of work.
TEST(ConnectionHealing, ClusterRestartWithSeveralClientsOverTcp)
{
    KZ_REQUIRE_POSTGRES();
    PrivatePgCluster cluster;
    ServerTestDb db(3, cluster.server());
    db.addQuery("ServerTest_Lookup", "select Lookup_ID from Lookup where FieldName = 'ServerTest'");
    KzServerRuntime runtime(db.config(), db.dataFolder(), kzLoopbackRuntimeOptions(5000));
    runtime.start();

    std::vector<std::unique_ptr<TSocketConnection>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(kzLoopbackConnection(runtime.listeningPort()));
        ASSERT_TRUE(clients.back()->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
        EXPECT_EQ(lookupRows(*clients.back()), 0);
    }
    TSocketConnection &worker = *clients.front();
    QString log;
    worker.BeginWork();
    worker.UpdateData("Lookup", "Lookup_ID", healingLookupInsert("lost with the restart"), log);
    // All three engines made and connected: one in the unit, two idle.
    clients[1]->BeginWork();
    EXPECT_EQ(lookupRows(*clients[2]), 0);
    clients[1]->RollbackWork();
    ASSERT_EQ(runtime.pooler()->pool().created(), 3);

    cluster.restart();

    // The other clients read and write at the same time, each on its own thread.
    std::vector<std::future<QString>> others;
    for (size_t i = 1; i < clients.size(); ++i) {
        others.push_back(std::async(std::launch::async, [&, i] {
            return messageOf([&] {
                QString ownLog;
                lookupRows(*clients[i]);
                clients[i]->UpdateData("Lookup", "Lookup_ID", healingLookupInsert(QString::number(i)), ownLog);
                lookupRows(*clients[i]);
            });
        }));
    }
    for (auto &other : others)
        EXPECT_EQ(other.get(), QString());
    EXPECT_EQ(messageOf([&] { worker.UpdateData("Lookup", "Lookup_ID", healingLookupInsert("lost"), log); }),
              kWorkLost);
    EXPECT_EQ(db.count(kRows), 3);

    worker.BeginWork();
    worker.UpdateData("Lookup", "Lookup_ID", healingLookupInsert("after the restart"), log);
    worker.CommitWork();
    EXPECT_EQ(lookupRows(worker), 4);
    EXPECT_EQ(runtime.pooler()->pool().lentOut(), 0);
    clients.clear();
    runtime.stop();
}
