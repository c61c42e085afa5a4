// One user cannot starve the others: what one user's connections and sessions
// hold of the receive memory, the pool, units of work and row locks is
// bounded, so another user's login and small calls are answered within
// seconds. Real KzAppServer over TCP on both databases.
#include "common/protocol/DataBlock.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "server/KzServerRuntime.h"
#include "server/TKzPoolerManager.h"
#include "server/tests/LoopbackServer.h"
#include "server/tests/ServerTestDb.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kBusy = QStringLiteral("服务器太繁忙!");

// The test database's settings with more of them.
KzServerConfig settingsWith(const ServerTestDb &db, const QHash<QString, QString> &more)
{
    QHash<QString, QString> values;
    for (const char *name : {"PoolSize", "Protocol", "ServerName", "DBName", "UserName", "DBPassword"}) {
        const QString value = db.config().GetServerConfig(QLatin1String(name));
        if (!value.isEmpty())
            values.insert(QLatin1String(name), value);
    }
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    return KzServerConfig::fromValues(values);
}

struct SharedServer
{
    ServerTestDb db;
    std::unique_ptr<KzServerRuntime> runtime;

    // tickIntervalMs: the sessions' idle clock, which also ends units open
    // too long while their clients stay silent.
    SharedServer(TKzDBType type, int poolSize, const QHash<QString, QString> &settings, int poolTimeoutMs = 2000,
                 int tickIntervalMs = 10000)
        : db(type, poolSize)
    {
        db.addQuery("ServerTest_Operators", "select User_ID from Right_UserRight @where");
        KzServerRuntime::Options options = kzLoopbackRuntimeOptions(poolTimeoutMs);
        options.tickIntervalMs = tickIntervalMs;
        runtime = std::make_unique<KzServerRuntime>(settingsWith(db, settings), db.dataFolder(), options);
        runtime->start();
        // Every engine made before the first unit: on SQLite a new engine's
        // connect waits for the writer, whose lock an open unit holds.
        std::vector<TKzRemoteObject *> engines;
        for (int i = 0; i < poolSize; ++i)
            engines.push_back(pool().LockRDM());
        for (TKzRemoteObject *engine : engines)
            pool().UnLockRDM(engine);
    }
    quint16 port() const { return runtime->listeningPort(); }
    TKzPoolerManager::Pool &pool() const { return runtime->pooler()->pool(); }
};

std::unique_ptr<TSocketConnection> provenClient(quint16 port, const QString &user, const char *password)
{
    auto client = kzLoopbackConnection(port);
    if (!client->VerifyUser(user, QString::fromLatin1(password)))
        ADD_FAILURE() << "the proof of " << qPrintable(user) << " failed";
    return client;
}

std::unique_ptr<TSocketConnection> user2(quint16 port)
{
    return provenClient(port, QString::fromLatin1(ServerTestDb::kUser2), ServerTestDb::kUser2Password);
}

std::unique_ptr<TSocketConnection> admin(quint16 port)
{
    return provenClient(port, QString(kzSystemUserId), ServerTestDb::kSystemPassword);
}

// This process's sockets connected to the server's port.
std::set<int> socketsTo(quint16 port)
{
    std::set<int> found;
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port)
            found.insert(fd);
    }
    return found;
}

// A proven connection (of user 2, or of the system user) whose socket the
// test then writes raw bytes on.
struct RawProvenConnection
{
    std::unique_ptr<TSocketConnection> client;
    int fd = -1;

    explicit RawProvenConnection(quint16 port, bool asAdmin = false)
    {
        const std::set<int> before = socketsTo(port);
        client = asAdmin ? admin(port) : user2(port);
        for (int s : socketsTo(port))
            if (!before.count(s))
                fd = s;
        if (fd < 0)
            ADD_FAILURE() << "no socket of the new connection";
    }
    void send(const QByteArray &bytes) const
    {
        EXPECT_EQ(::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }
    // The header of a call block of `size` payload bytes.
    static QByteArray header(qint32 size)
    {
        const quint32 words[2] = {qToLittleEndian(quint32(KzBlock::CallSignature) | quint32(KzBlock::Invoke)),
                                  qToLittleEndian(quint32(size))};
        return QByteArray(reinterpret_cast<const char *>(words), sizeof words);
    }
};

// A read whose parameter value is `bytes` long (text that does not shrink
// much), answered with no rows.
void readWithLargeValue(TSocketConnection &client, int bytes)
{
    QByteArray noise(bytes * 3 / 4, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const QString value = QString::fromLatin1(noise.toBase64());
    client.GetData("ServerTest_Operators", QVariantList{QStringLiteral("User_ID=")}, QVariantList{value}, QString(),
                   QVariant());
}

// Every call of `client` within `ms`, each answered within `boundMs`.
void bystanderAnswered(TSocketConnection &client, int ms, int boundMs)
{
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < ms) {
        QElapsedTimer call;
        call.start();
        EXPECT_TRUE(client.GetDateTime().isValid());
        readWithLargeValue(client, 1000);
        EXPECT_LT(call.elapsed(), boundMs);
        QThread::msleep(200);
    }
}

// Opens a unit and reads in it.
void beginWork(TSocketConnection &client)
{
    client.BeginWork();
    client.GetData("ServerTest_Operators", QVariantList{QVariant()}, QVariantList{QVariant()}, QString(), QVariant());
}

QString lockSeries(TSocketConnection &client, const QString &series)
{
    return messageOf([&] {
        QString log;
        client.ExecSQL("DM_Client_LockSerialSeries", QVariant(), QVariant(), "&Series",
                       QVariantList{QStringLiteral("'%1'").arg(series)}, log);
    });
}

} // namespace

// Some 20 s on a quiet machine: the bystanders are watched for seconds on purpose.
class UserShares : public ServerKindTest
{
};

// Two proven connections of two users announce the largest block and
// trickle it: another client's calls, small and large, are answered within
// seconds all the while.
TEST_P(UserShares, TricklingHugeBlocksLeaveOtherClientsServed)
{
    SharedServer server(GetParam(), 2, {});
    auto bystander = admin(server.port());
    RawProvenConnection first(server.port()), second(server.port(), true);
    for (const RawProvenConnection *c : {&first, &second})
        c->send(RawProvenConnection::header(268435392) + QByteArray(64, 'x'));
    QThread::msleep(300);
    for (const RawProvenConnection *c : {&first, &second})
        c->send(QByteArray(64, 'y'));
    bystanderAnswered(*bystander, 2500, 5000);
    readWithLargeValue(*bystander, 2 * 1024 * 1024);
}

// A user's connections together hold at most his share of the receive
// memory: his second large block waits for his first, not another user's.
TEST_P(UserShares, OneUsersLargeBlocksStayWithinHisShare)
{
    SharedServer server(GetParam(), 2, {{"ReceiveMemoryMB", "8"}, {"UserReceiveMemoryMB", "4"}, {"BlockTimeout", "5"}});
    auto bystander = admin(server.port());
    RawProvenConnection first(server.port()), second(server.port());
    // Each sends 3.5 MiB of a 6 MiB block and stops: alone, the two would
    // hold the whole budget.
    const QByteArray part(3584 * 1024, 'x');
    first.send(RawProvenConnection::header(6 * 1024 * 1024) + part);
    QThread::msleep(300);
    second.send(RawProvenConnection::header(6 * 1024 * 1024) + part);
    QThread::msleep(300);
    QElapsedTimer t;
    t.start();
    readWithLargeValue(*bystander, 512 * 1024);
    EXPECT_LT(t.elapsed(), 5000);
    // The second waits for the first's memory; gone, it lets the stop go on.
    ::shutdown(first.fd, SHUT_RDWR);
}

// One user opens unit after unit on sessions of his own, as many as the pool
// has engines: he gets his share (by default all but one engine, or the
// units set), another user still logs in and is served, and his engines come
// back when his sessions end.
TEST_P(UserShares, OneUserCannotTakeThePool)
{
    struct Case
    {
        QHash<QString, QString> settings;
        int units;
    };
    for (const Case &c : {Case{{{"LockWait", "0.5"}}, 3}, Case{{{"LockWait", "0.5"}, {"UserWorkUnits", "1"}}, 1}}) {
        SCOPED_TRACE(c.units);
        // A short pool wait: each refused unit's session waits that long for
        // an engine before it is told, and nothing here turns on its length.
        SharedServer server(GetParam(), 4, c.settings, 300);
        std::vector<std::unique_ptr<TSocketConnection>> hog;
        QStringList refusals, expected;
        // SQLite has one writer at a time: there the units after the first
        // wait for its lock instead, and end with the busy message.
        const int open = GetParam() == TKzDBType::Jet ? 1 : c.units;
        for (int i = 0; i < 4; ++i) {
            hog.push_back(user2(server.port()));
            refusals << messageOf([&] { beginWork(*hog.back()); });
            expected << (i < open ? QString()
                             : open < c.units
                             ? kBusy
                             : QStringLiteral("当前用户已有%1个事务正在进行，请稍后再试！").arg(c.units));
        }
        EXPECT_EQ(refusals, expected);
        EXPECT_EQ(server.pool().lentOut(), open);

        QElapsedTimer t;
        t.start();
        auto other = kzLoopbackConnection(server.port());
        other->Login(QStringLiteral("C2"));
        ASSERT_TRUE(other->VerifyUser(QString(kzSystemUserId), QString::fromLatin1(ServerTestDb::kSystemPassword)));
        EXPECT_TRUE(other->GetDateTime().isValid());
        EXPECT_LT(t.elapsed(), 5000);

        hog.clear();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.pool().lentOut() == 0; }, 5000));
    }
}

// A user at his share waits for his own engines, never for the one the
// others still have.
TEST_P(UserShares, CallsBeyondTheUsersShareWaitForHisOwnEngines)
{
    SharedServer server(GetParam(), 2, {{"UserPoolShare", "1"}}, 500);
    auto a = user2(server.port());
    auto c = user2(server.port());
    beginWork(*a);
    EXPECT_EQ(messageOf([&] { c->GetDateTime(); }), kBusy);
    auto other = admin(server.port());
    EXPECT_TRUE(other->GetDateTime().isValid());
    a->RollbackWork();
    EXPECT_TRUE(c->GetDateTime().isValid());
    EXPECT_EQ(server.pool().lentOut(), 0);
}

// A unit of work ends at its maximum time however busy its client keeps it:
// rolled back, its engine back in the pool, and the client told.
TEST_P(UserShares, AUnitPastItsTimeIsRolledBackAndTheCallerTold)
{
    SharedServer server(GetParam(), 2, {{"MaxWorkTime", "0.5"}}, 2000, 100);
    const QString tooLong = QStringLiteral("事务超过1秒仍未完成，已被撤销，全部更改未保存！");
    const auto rows = [&] { return server.db.count("select count(*) from Lookup where FieldName = 'ServerTest'"); };
    auto client = user2(server.port());
    QString log;
    client->BeginWork();
    client->UpdateData("Lookup", "Lookup_ID", kzLookupInsertDelta(newId(), "ServerTest", "a"), log);
    // Calls inside the unit keep the session alive, not the unit.
    QElapsedTimer t;
    t.start();
    QString failure;
    while (failure.isEmpty() && t.elapsed() < 4000) {
        failure = messageOf([&] { client->GetDateTime(); });
        if (failure.isEmpty())
            failure = messageOf([&] {
                client->GetData("ServerTest_Operators", QVariantList{QVariant()}, QVariantList{QVariant()}, QString(),
                                QVariant());
            });
        QThread::msleep(100);
    }
    EXPECT_EQ(failure, tooLong);
    EXPECT_GE(t.elapsed(), 400);
    EXPECT_EQ(server.pool().lentOut(), 0);
    EXPECT_EQ(messageOf([&] { client->CommitWork(); }), tooLong);
    EXPECT_EQ(rows(), 0);

    // A silent client's unit goes the same way, without a call.
    client->BeginWork();
    client->UpdateData("Lookup", "Lookup_ID", kzLookupInsertDelta(newId(), "ServerTest", "b"), log);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.pool().lentOut() == 0; }, 4000));
    EXPECT_EQ(messageOf([&] { client->CommitWork(); }), tooLong);
    EXPECT_EQ(rows(), 0);

    // A unit within its time commits as before.
    client->BeginWork();
    client->UpdateData("Lookup", "Lookup_ID", kzLookupInsertDelta(newId(), "ServerTest", "c"), log);
    client->CommitWork();
    EXPECT_EQ(rows(), 1);
}

// A serial lock row held by one user's open unit keeps another's numbering
// waiting only for the lock wait, which ends with the busy message.
TEST_P(UserShares, AHeldSerialLockEndsOthersWaitWithTheBusyMessage)
{
    SharedServer server(GetParam(), 4, {{"LockWait", "1"}});
    auto holder = admin(server.port());
    auto other = admin(server.port());
    beginWork(*holder);
    ASSERT_EQ(lockSeries(*holder, "CustomerNO"), QString());
    QElapsedTimer t;
    t.start();
    const QString refused = messageOf([&] {
        beginWork(*other);
        const QString locked = lockSeries(*other, "CustomerNO");
        if (!locked.isEmpty())
            throw KzError(locked);
    });
    EXPECT_EQ(refused, kBusy);
    EXPECT_LT(t.elapsed(), 5000);
    other->RollbackWork();
    holder->CommitWork();
    other->BeginWork();
    EXPECT_EQ(lockSeries(*other, "CustomerNO"), QString());
    other->CommitWork();
}

KZ_SERVER_KINDS(UserShares);
