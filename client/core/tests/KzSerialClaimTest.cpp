#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "ClientTestSupport.h"
#include "NumberedSaves.h"
#include "client/core/KzTcpRoad.h"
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
