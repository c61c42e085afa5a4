/*
 * Drives a server in this process through loopback clients: login, reads, writes, units of work, a
 * busy pool and the window's connection list. RunningServer prepares the database and a test
 * query, starts the runtime and lets a test count rows without a client. Client calls return with
 * their answer, but the server notices a closed connection on its own threads, so tests poll for
 * those effects with eventually.
 */
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/protocol/SocketDispatcher.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "server/KzServerRuntime.h"
#include "server/TKzPoolerManager.h"
#include "server/TSocketForm.h"
#include "server/tests/LoopbackServer.h"
#include "server/tests/ServerTestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTreeWidget>
#include <QUuid>

#include <gtest/gtest.h>

// Clients speak the data-block protocol over real sockets on 127.0.0.1 to a
// server running in this process on a real database.
namespace {

// The field name matches the filter in ServerTest_Lookup and in rows(), so each insert made with
// this delta shows up in both.
QVariant endToEndLookupInsert(const QString &id)
{
    return kzLookupInsertDelta(id, QStringLiteral("ServerTest"), QStringLiteral("e2e"));
}

// Waits for work that the server's connection threads finish on their own.
bool eventually(const std::function<bool()> &condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns at once, and
    // even a zero time-out gets one test.
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        // Delivers events posted to this thread, which sleeping alone would leave in the queue;
        // the window under test lives on this thread.
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

// Database and server for one test. The runtime is declared after the database and so destroyed
// before it: the server is gone before the database it works on.
struct RunningServer
{
    ServerTestDb db;
    std::unique_ptr<KzServerRuntime> runtime;

    RunningServer(TKzDBType type, int poolSize, int poolTimeoutMs) : db(type, poolSize)
    {
        db.addQuery("ServerTest_Lookup", "select Lookup_ID, FieldValue from Lookup where FieldName = 'ServerTest'");
        runtime =
            std::make_unique<KzServerRuntime>(db.config(), db.dataFolder(), kzLoopbackRuntimeOptions(poolTimeoutMs));
        runtime->start();
    }
    quint16 port() const { return runtime->listeningPort(); }
    qint64 rows() const { return db.count("select count(*) from Lookup where FieldName = 'ServerTest'"); }
};

} // namespace

class ServerOverTcp : public ServerKindTest
{
};

TEST_P(ServerOverTcp, LoginReadWriteAndRefusals)
{
    RunningServer server(GetParam(), 2, 2000);
    ASSERT_NE(server.port(), 0);
    auto client = kzLoopbackConnection(server.port());
    client->Login(newId());
    // The two calls pin the boundary from both sides: 2.69 is accepted, 2.68 gets -1. Like the
    // time below, the version is answered before any user is verified, while the write further
    // down is refused.
    EXPECT_EQ(client->GetVersion(2.69), 2);
    EXPECT_EQ(client->GetVersion(2.68), -1);
    EXPECT_TRUE(client->GetDateTime().isValid());
    // No polling here: the server has already answered calls on this connection, so it is in the
    // count.
    EXPECT_EQ(server.runtime->dispatcher()->connectionCount(), 1);

    QString log;
    // The server's own text reaches the client.
    EXPECT_EQ(messageOf([&] { client->UpdateData("Lookup", "Lookup_ID", endToEndLookupInsert(newId()), log); }),
              QStringLiteral("尚未通过用户身份验证，服务器拒绝此操作！"));
    // (Another user's: after a wrong password the server makes that user wait.)
    EXPECT_FALSE(client->VerifyUser(QString(kzSystemUserId), "wrong"));
    ASSERT_TRUE(client->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));

    // A non-empty text, so that a log lost or cleared on the way back would be noticed.
    log = QStringLiteral("Lookup");
    client->UpdateData("Lookup", "Lookup_ID", endToEndLookupInsert(newId()), log);
    EXPECT_EQ(log, QStringLiteral("Lookup")); // by reference, and back unchanged
    const QVariant result =
        client->GetData("ServerTest_Lookup", QVariantList{QVariant()}, QVariantList{QVariant()}, QString(), QVariant());
    const KzDataPacket packet = kzDecodeDataPacket(result.toByteArray());
    // Exactly one row also shows that the insert refused before the login stored nothing.
    ASSERT_EQ(packet.rows.size(), 1);
    EXPECT_EQ(packet.rows.first().value(packet.fieldIndex("FieldValue")).toString(), "e2e");

    EXPECT_EQ(messageOf([&] { client->GetData("No_Such_Query", QVariant(), QVariant(), QString(), QVariant()); }),
              QStringLiteral("No_Such_Query Not Find!"));
    client->Close();
    // The server drops its entry some time after the client closes, hence the polling.
    EXPECT_TRUE(eventually([&] { return server.runtime->dispatcher()->connectionCount() == 0; }));
}

TEST_P(ServerOverTcp, UnitOfWorkRollsBackWhenTheClientDisconnects)
{
    RunningServer server(GetParam(), 2, 2000);
    {
        auto client = kzLoopbackConnection(server.port());
        ASSERT_TRUE(client->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
        client->BeginWork();
        QString log;
        client->UpdateData("Lookup", "Lookup_ID", endToEndLookupInsert(newId()), log);
        client->UpdateData("Lookup", "Lookup_ID", endToEndLookupInsert(newId()), log);
        // The socket goes away without a commit.
    }
    // The engine comes back only when the server has dealt with the abandoned unit of work.
    // Counting rows before that could look at the table too early.
    EXPECT_TRUE(eventually([&] { return server.runtime->pooler()->pool().lentOut() == 0; }));
    EXPECT_EQ(server.rows(), 0);

    // The counterpart: the same kind of insert followed by a commit stays, so the zero above is
    // not due to inserts that never reach the table.
    auto client = kzLoopbackConnection(server.port());
    ASSERT_TRUE(client->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    client->BeginWork();
    QString log;
    client->UpdateData("Lookup", "Lookup_ID", endToEndLookupInsert(newId()), log);
    client->CommitWork();
    EXPECT_EQ(server.rows(), 1);
}

// A count the engine gives as a 64-bit integer goes back as a parameter over
// TCP, as it does in process; one beyond 32 bits is refused by the client
// before anything is sent, and the connection stays usable.
TEST_P(ServerOverTcp, EngineIntegersGoBackAsParameters)
{
    RunningServer server(GetParam(), 2, 2000);
    server.db.addQuery("ServerTest_Forbidden",
                       "select count(*) as N from Right_UserRight where Right_UserRight_IsForbid <> 0");
    server.db.addQuery("ServerTest_Operators", "select User_ID from Right_UserRight @where");
    auto client = kzLoopbackConnection(server.port());
    ASSERT_TRUE(client->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    const KzDataPacket counted = kzDecodeDataPacket(
        client
            ->GetData("ServerTest_Forbidden", QVariantList{QVariant()}, QVariantList{QVariant()}, QString(), QVariant())
            .toByteArray());
    ASSERT_EQ(counted.rows.size(), 1);
    // Kept as the variant the engine delivered, not converted, because its integer type is what
    // the next request has to carry. The count is 1, which then serves as the value for the
    // IsForbid condition and selects the one forbidden row, that of kUser3.
    const QVariant forbidden = counted.rows.first().value(0);
    ASSERT_EQ(forbidden.toLongLong(), 1);

    const KzDataPacket rows = kzDecodeDataPacket(
        client
            ->GetData("ServerTest_Operators", QVariantList{QStringLiteral("Right_UserRight_IsForbid=")},
                      QVariantList{forbidden}, QString(), QVariant())
            .toByteArray());
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows.first().value(0).toString(), QString::fromLatin1(ServerTestDb::kUser3));

    EXPECT_EQ(messageOf([&] {
                  // 1 << 33 is 8589934592, well above the 32-bit limit of 2147483647. The shift
                  // needs the qint64 operand, since a 32-bit int cannot be shifted that far.
                  client->GetData("ServerTest_Operators", QVariantList{QStringLiteral("Right_UserRight_IsForbid=")},
                                  QVariantList{QVariant(qint64(1) << 33)}, QString(), QVariant());
              }),
              QStringLiteral("整数 8589934592 超出 32 位整数的范围，无法通过 TCP 传送！"));
    EXPECT_TRUE(client->GetDateTime().isValid());
}

// PoolSize 1: a client's unit of work holds the only engine; another client's
// call waits the (shortened) time and fails as too busy, and succeeds once
// the engine is back.
TEST_P(ServerOverTcp, PoolBusyAcrossClients)
{
    RunningServer server(GetParam(), 1, 300);
    auto a = kzLoopbackConnection(server.port());
    auto b = kzLoopbackConnection(server.port());
    ASSERT_TRUE(a->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    a->BeginWork();
    QElapsedTimer t;
    t.start();
    // Client b has verified no user, and GetDateTime needs none, so this refusal comes from the
    // pool and not from the login check.
    EXPECT_EQ(messageOf([&] { b->GetDateTime(); }), QStringLiteral("服务器太繁忙!"));
    // Shows that the call really waited instead of failing at once; 250 against the configured 300
    // ms leaves room for timer tolerance.
    EXPECT_GE(t.elapsed(), 250);
    a->RollbackWork();
    EXPECT_TRUE(b->GetDateTime().isValid());
    // Still one engine: neither the refused call nor the later one made a second.
    EXPECT_EQ(server.runtime->pooler()->pool().created(), 1);
}

// The server window follows the socket server's connection list.
TEST_P(ServerOverTcp, WindowListsTheConnectedClients)
{
    RunningServer server(GetParam(), 2, 2000);
    // Declared after the server, so the window is destroyed while the dispatcher it follows still
    // exists.
    TSocketForm form;
    auto early = kzLoopbackConnection(server.port());
    // Connected before the window follows the dispatcher: follow must also take over connections
    // that are already there. Waiting for the count makes sure there is one to take over.
    ASSERT_TRUE(eventually([&] { return server.runtime->dispatcher()->connectionCount() == 1; }));
    form.follow(server.runtime->dispatcher());
    EXPECT_EQ(form.connectionCount(), 1);
    // Destroys the connection without calling Close; further down a->Close() covers the explicit
    // way. The list has to shrink after both.
    early.reset();
    ASSERT_TRUE(eventually([&] { return form.connectionCount() == 0; }));
    auto a = kzLoopbackConnection(server.port());
    auto b = kzLoopbackConnection(server.port());
    ASSERT_TRUE(eventually([&] { return form.connectionCount() == 2; }));
    // Either client may hold the first row: both reach the same port from the same address, so the
    // checks do not depend on the order. Column 0 is the server's port, not the client's own.
    const QTreeWidgetItem *row = form.ConnectionList()->topLevelItem(0);
    EXPECT_EQ(row->text(0), QString::number(server.port()));
    EXPECT_EQ(row->text(1), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(row->text(2).isEmpty());
    a->Close();
    EXPECT_TRUE(eventually([&] { return form.connectionCount() == 1; }));
    b.reset();
    EXPECT_TRUE(eventually([&] { return form.connectionCount() == 0; }));
}

KZ_SERVER_KINDS(ServerOverTcp);
