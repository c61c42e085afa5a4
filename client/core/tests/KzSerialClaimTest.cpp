#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "NumberedSaves.h"
#include "client/core/KzLocalRoad.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzTcpRoad.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

constexpr int kClients = 8;
constexpr int kSavesEach = 25;

// One client of its own over TCP: saves numbered customers, each number
// claimed inside the save's unit of work, as the customer module does.
void saveNumberedCustomers(quint16 port, std::atomic<int> &failures, QStringList &errors, QMutex &errorsLock)
{
    try {
        const auto connection = kzConnectTestClient(port);
        KzTcpRoad road(*connection, [] { throw KzError(QStringLiteral("connection lost")); });
        if (!road.VerifyUser(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            throw KzError(QStringLiteral("password refused"));
        for (int i = 0; i < kSavesEach; ++i)
            kzSaveNumberedCustomer(road);
    } catch (const KzError &e) {
        ++failures;
        QMutexLocker lock(&errorsLock);
        errors << e.message();
    }
}

class SerialClaimOverTcp : public ::testing::TestWithParam<TKzDBType>
{
};

} // namespace

// Clients that save at the same moment never share a number: each claim
// waits for the series until the other save has committed.
TEST_P(SerialClaimOverTcp, ParallelSavesGetDistinctNumbersWithoutGaps)
{
    if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    TestAppServer server(GetParam());
    std::atomic<int> failures{0};
    QStringList errors;
    QMutex errorsLock;
    std::vector<std::unique_ptr<QThread>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back(QThread::create(saveNumberedCustomers, server.port(), std::ref(failures), std::ref(errors),
                                             std::ref(errorsLock)));
    for (auto &t : clients)
        t->start();
    for (auto &t : clients)
        ASSERT_TRUE(t->wait(120000));
    ASSERT_EQ(failures.load(), 0) << errors.join(u'\n').toStdString();

    TestMainDb &db = server.db();
    constexpr int total = kClients * kSavesEach;
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers")), total);
    EXPECT_EQ(db.count(QStringLiteral("select count(distinct Cust_SerialNO) from Customers")), total);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_SerialNO >= 'KH00000001' "
                                      "and Cust_SerialNO <= 'KH00000200'")),
              total);
}

INSTANTIATE_TEST_SUITE_P(Databases, SerialClaimOverTcp, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             return std::string(info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite");
                         });

namespace {

class ValueLocks : public ::testing::TestWithParam<TKzDBType>
{
};

} // namespace

// Values locked together in one call each hold their lock row until the
// unit ends: another unit locking one of them waits for the commit. A value
// spelt with other letter case or blanks is the same lock row, and locking
// it again in the same unit does not wait.
TEST_P(ValueLocks, ValuesLockedInOneCallAreEachHeldUntilTheUnitEnds)
{
    if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    QTemporaryDir dir;
    TestMainDb db(GetParam(), dir.path());
    TKzRemoteObject engine;
    engine.setDataBaseType(GetParam());
    engine.ConnectDB(db.connStr());
    KzLocalRoad road(engine, nullptr);
    road.BeginWork();
    const QString kind = QStringLiteral("Cust_Name");
    // More values than a function call of SQLite takes arguments.
    QStringList values{QStringLiteral("甲公司 "), QStringLiteral("乙公司"), QStringLiteral("甲公司"),
                       QStringLiteral("Jia"), QStringLiteral(" jia")};
    for (int i = 0; i < 300; ++i)
        values << QStringLiteral("客户%1").arg(i);
    kzLockValues(KzSerialCalls::of(road), kind, values);
    kzLockValue(KzSerialCalls::of(road), kind, QStringLiteral("乙公司"));

    std::atomic<bool> locked{false};
    std::string otherError;
    std::jthread other([&] {
        try {
            TKzRemoteObject second;
            second.setDataBaseType(GetParam());
            second.ConnectDB(db.connStr());
            KzLocalRoad secondRoad(second, nullptr);
            secondRoad.BeginWork();
            kzLockValue(KzSerialCalls::of(secondRoad), kind, QStringLiteral(" 乙公司"));
            locked = true;
            secondRoad.CommitWork();
        } catch (const std::exception &e) {
            otherError = e.what();
            locked = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(locked.load()) << "the other unit waits for the lock row";
    road.CommitWork();
    other.join();
    EXPECT_EQ(otherError, std::string());
    EXPECT_TRUE(locked.load());
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from SerialLock where SerialLock_Name like 'Cust%'")), 303);
    // Outside a unit nothing is locked.
    EXPECT_THROW(kzLockValues(KzSerialCalls::of(road), kind, {QStringLiteral("x")}), KzError);
}

INSTANTIATE_TEST_SUITE_P(Databases, ValueLocks, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             return std::string(info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite");
                         });
