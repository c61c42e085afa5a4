// Several clients posting to payment accounts at the same time, each in a
// session of its own over TCP on a real application server (PostgreSQL and
// SQLite server databases): receipts and payments on one account, two
// currencies of one company, the first postings of a new company, and the
// deletion of each client's own order numbers.

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "PriorGatheringFixture.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/KzRoad.h"
#include "client/orders/KzAccountPostings.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

const QString kShared = QStringLiteral("C-SHARED");
const QString kTwo = QStringLiteral("C-TWO");
const QString kNew = QStringLiteral("C-NEW");

// One client's session and its postings.
struct PostingClient
{
    std::unique_ptr<StockSession> session;
    std::unique_ptr<KzAccountPostings> postings;

    explicit PostingClient(quint16 port) : session(StockSession::tcp(port))
    {
        postings = std::make_unique<KzAccountPostings>(*session->data, QStringLiteral("admin"));
    }
};

// What the accounts and lines hold, keys aside.
struct Snapshot
{
    QStringList accounts;
    QStringList lines;
    bool operator==(const Snapshot &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Snapshot &s)
{
    return os << "accounts " << s.accounts.join(u',').toStdString() << " lines " << s.lines.size();
}

class PriorGatheringConcurrencyTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    static constexpr int kClients = 4;
    static constexpr int kRounds = 5;

    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        server = std::make_unique<TestAppServer>(GetParam(), TestAppServer::Transport::Tcp, kClients + 2);
        for (const QString &id : {kShared, kTwo, kNew})
            kzInsertCustomer(db(), id, QStringLiteral("U-A"));
    }
    TestMainDb &db() { return server->db(); }

    Snapshot snapshot()
    {
        Snapshot s;
        const KzDataPacket accounts = queryDb(
            db(),
            QStringLiteral("select Sale_Prior_Gathering_Company_ID, CurrencyFormat, Sale_Prior_Gathering_Money, "
                           "(select coalesce(sum(Sale_Prior_Gathering_In_Money), 0) from Sale_Prior_Gathering_In i "
                           " where i.Sale_Prior_Gathering_ID = a.Sale_Prior_Gathering_ID), "
                           "(select coalesce(sum(Sale_Prior_Gathering_Out_Money), 0) from Sale_Prior_Gathering_Out o "
                           " where o.Sale_Prior_Gathering_ID = a.Sale_Prior_Gathering_ID) "
                           "from Sale_Prior_Gathering a"));
        for (int r = 0; r < accounts.rows.size(); ++r) {
            const QString key =
                accounts.rows.value(r).value(0).toString() + u'|' + accounts.rows.value(r).value(1).toString();
            // Each balance equals its lines.
            EXPECT_EQ(moneyAt(accounts, r, 2), moneyAt(accounts, r, 3) - moneyAt(accounts, r, 4)) << key.toStdString();
            s.accounts << key + u'|' + moneyAt(accounts, r, 2).toString();
        }
        s.accounts.sort();
        for (const char *side : {"In", "Out"}) {
            const KzDataPacket rows =
                queryDb(db(),
                        QStringLiteral("select Sale_Prior_Gathering_%1_OrderID, Sale_Prior_Gathering_%1_Money "
                                       "from Sale_Prior_Gathering_%1")
                            .arg(QLatin1String(side)));
            for (int r = 0; r < rows.rows.size(); ++r)
                s.lines << QLatin1String(side) + u'|' + rows.rows.value(r).value(0).toString() + u'|'
                        + moneyAt(rows, r, 1).toString();
        }
        s.lines.sort();
        return s;
    }

    // The units of one client, each all or nothing. Expected balances by
    // "company|currency" are added up in `expected`.
    static void runClient(PostingClient &c, int client, std::map<QString, KzMoney> &expected,
                          std::barrier<> &roundStart)
    {
        const QDate date(2026, 12, 14);
        KzAccountPostings &p = *c.postings;
        IKzStockData &data = *c.session->data;
        for (int round = 0; round < kRounds; ++round) {
            // Every client starts a round at once, so that they race for
            // the round's new company.
            roundStart.arrive_and_wait();
            const QString no = QStringLiteral("K%1-%2").arg(client).arg(round);
            const QString fresh = kNew + QString::number(round);
            const KzMoney a = KzMoney::fromInteger(10 + client) + money("0.0101") * (round + 1);
            // The first postings of a company without an account: every
            // client at once, one account made.
            p.PostLine(KzLineSide::In, pgtCustomer, a, fresh, QStringLiteral("EUR"), no, QString(), date);
            expected[fresh + QStringLiteral("|EUR")] += a;
            // A receipt and a payment on one account in one unit.
            data.RunInWork([&] {
                p.LockAccounts({{kShared, QString()}});
                p.PostLine(KzLineSide::Out, pgtCustomer, a * 3, kShared, QString(), no, QString(), date);
                p.PostLine(KzLineSide::In, pgtCustomer, a, kShared, QStringLiteral("RMB"), no, QString(), date);
            });
            expected[kShared + QStringLiteral("|RMB")] += a - a * 3;
            // Two currencies of one company in one unit.
            data.RunInWork([&] {
                p.LockAccounts({{kTwo, QStringLiteral("USD")}, {kTwo, QStringLiteral("RMB")}});
                p.PostLine(KzLineSide::In, pgtCustomer, a, kTwo, QStringLiteral("USD"), no, QString(), date);
                p.PostLine(KzLineSide::Out, pgtCustomer, a, kTwo, QStringLiteral("RMB"), no, QString(), date);
            });
            expected[kTwo + QStringLiteral("|USD")] += a;
            expected[kTwo + QStringLiteral("|RMB")] -= a;
            // A number of its own posted and taken off again.
            const QString gone = QStringLiteral("D%1-%2").arg(client).arg(round);
            p.PostLine(KzLineSide::In, pgtCustomer, a * 7, kShared, QStringLiteral("RMB"), gone, QString(), date);
            p.PostLine(KzLineSide::Out, pgtCustomer, a, kShared, QStringLiteral("RMB"), gone, QString(), date);
            p.DeleteBySerialNo(gone, kShared, QString());
        }
    }

    std::unique_ptr<TestAppServer> server;
};

TEST_P(PriorGatheringConcurrencyTest, ParallelPostingsKeepOneAccountPerCompanyAndCurrencyAndEveryPosting)
{
    std::barrier<> roundStart(kClients);
    std::vector<QString> failures(kClients);
    std::vector<std::map<QString, KzMoney>> expected(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            try {
                PostingClient client(server->port());
                runClient(client, c, expected[size_t(c)], roundStart);
            } catch (const KzError &e) {
                failures[size_t(c)] = e.message();
                // The others go on without this one.
                roundStart.arrive_and_drop();
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (const QString &f : failures)
        ASSERT_TRUE(f.isEmpty()) << f.toStdString();

    std::map<QString, KzMoney> total;
    for (const auto &perClient : expected)
        for (const auto &[key, sum] : perClient)
            total[key] += sum;
    QStringList want;
    for (const auto &[key, sum] : total)
        want << key + u'|' + sum.toString();
    want.sort();
    const Snapshot after = snapshot();
    EXPECT_EQ(after.accounts, want);
    // Every posting is there, and no line of a deleted number.
    EXPECT_EQ(after.lines.size(), kClients * kRounds * 5);
    EXPECT_EQ(after.lines.filter(QStringLiteral("|D")).size(), 0);
}

TEST_P(PriorGatheringConcurrencyTest, AUnitFailingAtItsLastSaveLeavesEverythingAsBefore)
{
    PostingClient c(server->port());
    const QDate date(2026, 12, 14);
    c.postings->PostLine(KzLineSide::In, pgtCustomer, money("5"), kShared, QString(), QStringLiteral("K-1"), QString(),
                         date);
    const Snapshot before = snapshot();
    EXPECT_THROW(c.session->data->RunInWork([&] {
        c.postings->PostLine(KzLineSide::Out, pgtCustomer, money("2"), kShared, QString(), QStringLiteral("K-2"),
                             QString(), date);
        c.postings->PostLine(KzLineSide::In, pgtCustomer, money("3"), kNew, QStringLiteral("USD"),
                             QStringLiteral("K-2"), QString(), date);
        c.postings->DeleteBySerialNo(QStringLiteral("K-1"), kShared, QString());
        // The review's own last save: a line under the key of a line the
        // unit saved.
        KzDataSet dup;
        dup.setData(c.session->data->GetData(QStringLiteral("PriorGatheringManagerDM_GetDetail_In"),
                                             {QStringLiteral("Sale_Prior_Gathering_In_OrderID")},
                                             {QStringLiteral("K-2")}, QString(), {kzNull()}));
        ASSERT_EQ(dup.RecordCount(), 1);
        const QString key = dup.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_ID")).AsString();
        dup.Append();
        dup.FieldByName(QStringLiteral("Sale_Prior_Gathering_In_ID")).setValue(key);
        dup.Post();
        c.session->data->UpdateData(QStringLiteral("Sale_Prior_Gathering_In"),
                                    QStringLiteral("Sale_Prior_Gathering_In_ID"), {&dup}, QString());
    }),
                 KzError);
    EXPECT_FALSE(c.session->data->InWork());
    EXPECT_EQ(snapshot(), before);
    // The session works on.
    c.postings->PostLine(KzLineSide::In, pgtCustomer, money("1"), kShared, QStringLiteral("RMB"), QStringLiteral("K-3"),
                         QString(), date);
    EXPECT_EQ(snapshot().accounts, QStringList{kShared + QStringLiteral("|RMB|6")});
}

std::string dbName(const ::testing::TestParamInfo<TKzDBType> &info)
{
    return info.param == TKzDBType::ADO ? "TcpPostgres" : "TcpSqlite";
}

INSTANTIATE_TEST_SUITE_P(Servers, PriorGatheringConcurrencyTest, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         dbName);

} // namespace
