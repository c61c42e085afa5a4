// A client whose user is given a new password while he works: the call that
// meets the server's refusal fails with its words, the client then asks for
// the login once, and the user's new password proves him again. Over both
// roads to a real application server on each database.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_DataAccess.h"
#include "common/engine/PasswordHash.h"
#include "common/protocol/KzSessionProof.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"
#include "server/KzProofCheck.h"

namespace {

class ProofLostClient : public ::testing::TestWithParam<TestRoad>
{
protected:
    void SetUp() override
    {
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        const TKzDBType kind = roadNeedsPostgres(GetParam()) ? TKzDBType::ADO : TKzDBType::Jet;
        if (roadIsUdp(GetParam())) {
            server = std::make_unique<TestAppServer>(kind, TestAppServer::Transport::Udp);
            folder.makeUserConfig({{QStringLiteral("Protocol"), QStringLiteral("UDP")},
                                   {QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")},
                                   {QStringLiteral("UDPPort"), QString::number(server->port())}});
        } else {
            server = std::make_unique<TestAppServer>(kind);
            folder.makeNetwork(server->port());
        }
        dm = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(dm->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        dm->onProofLost = [this] { ++loginsAsked; };
    }
    void TearDown() override { dm.reset(); }

    QString readRefusal()
    {
        try {
            dm->GetData(QStringLiteral("LookupForm_GetData"), {QStringLiteral("fieldname")},
                        {QStringLiteral("Department")});
        } catch (const KzError &e) {
            return e.message();
        }
        return QString();
    }

    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TestAppServer> server;
    std::unique_ptr<TDM_DataAccessForm> dm;
    int loginsAsked = 0;
};

TEST_P(ProofLostClient, ANewPasswordAsksForTheLoginOnceAndProvesTheUserAgain)
{
    // A short re-read interval: the change is seen within it, and waiting out
    // the program's own three seconds proves nothing more.
    KzProofCheck::setRecheckMs(300);
    const std::shared_ptr<void> restoreRecheck(nullptr,
                                               [](void *) { KzProofCheck::setRecheckMs(KzProofCheck::kRecheckMs); });
    TestMainDb &db = server->db();
    const QString user = QString(kzSystemUserId);
    ASSERT_TRUE(dm->VerifyUserPassword(user, QString::fromLatin1(kTestSystemPassword)));
    ASSERT_EQ(readRefusal(), QString());

    db.exec(QStringLiteral("update Right_UserRight set Right_UserRight_PassWord = %1 where User_ID = %2")
                .arg(db.p(1), db.p(2)),
            {kzHashPassword(QStringLiteral("new-Pass2")), user});
    QThread::msleep(KzProofCheck::recheckMs() + 300);
    EXPECT_EQ(readRefusal(), kzProofLostMessage());
    EXPECT_EQ(loginsAsked, 0); // not inside the failed call
    QCoreApplication::processEvents();
    EXPECT_EQ(loginsAsked, 1);

    // The login dialog proves the new password; the work goes on.
    ASSERT_TRUE(dm->VerifyUserPassword(user, QStringLiteral("new-Pass2")));
    EXPECT_EQ(readRefusal(), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(loginsAsked, 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, ProofLostClient,
                         ::testing::Values(TestRoad::TcpSqlite, TestRoad::TcpPostgres, TestRoad::UdpSqlite),
                         testRoadName);

} // namespace
