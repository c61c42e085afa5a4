// Several KzClient programs at once against one application server on
// PostgreSQL, each adding a region and channels through the channel window
// and filing its channels under its region: numbers are distinct, of one
// channel name typed by all only one is stored, of one region name added by
// all under the same parent only one exists, and every move landed.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "common/testsupport/BuildPaths.h"

namespace {

// Races three client programs for the same names and then judges the outcome from their logs and
// from the server's database. Each client gets its own data folder and a script of steps, and the
// programs are started from separate threads while the main thread keeps handling events. Names
// the clients share must have one winner, while names of their own must all get through. The logs
// tell who won, the tables tell what was stored, and the two must agree.
TEST(ChannelConcurrencyRun, ParallelClientsEditingChannelsAndRegionsKeepThemWhole)
{
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    constexpr int Clients = 3;
    constexpr int Own = 2; // channels of a name of its own per client
    TestAppServer server(TKzDBType::ADO, TestAppServer::Transport::Tcp, Clients + 1);
    std::vector<std::unique_ptr<ClientFolder>> folders;
    std::vector<std::unique_ptr<QTemporaryDir>> runtimes;
    // Declared after the server and the folders on purpose. Futures from std::async wait in their
    // destructors, so even an early exit lets the programs end before their folders and server go.
    std::vector<std::future<ProgramRun>> runs;
    for (int c = 0; c < Clients; ++c) {
        runtimes.push_back(std::make_unique<QTemporaryDir>());
        const QString runtime = runtimes.back()->path();
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QStringList steps{QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                          QStringLiteral("command 54"), QStringLiteral("region-add 大家的区域"),
                          QStringLiteral("region-add 区域%1").arg(c)};
        for (int i = 0; i < Own; ++i) {
            steps << QStringLiteral("channel-add 客户端%1的渠道%2").arg(c).arg(i)
                  << QStringLiteral("channel-region 区域%1").arg(c);
            // The shared channel is added after the client's own channel has been filed. Placed
            // between the two steps, it would come between an own channel and its move.
            if (i == 0)
                steps << QStringLiteral("channel-add 大家都想要的渠道");
        }
        steps << QStringLiteral("quit");
        const QString script = QDir(runtime).filePath(QStringLiteral("steps.txt"));
        QFile out(script);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(steps.join(QLatin1Char('\n')).toUtf8());
        out.close();
        folders.push_back(std::make_unique<ClientFolder>());
        folders.back()->makeNetwork(server.port());
        const QString data = folders.back()->path();
        // Captures by value, because the paths are locals of this loop pass and the thread
        // outlives it.
        runs.push_back(std::async(std::launch::async, [=] {
            return runTestProgram(kzClientPath(),
                                  {QStringLiteral("--data-dir"), data, QStringLiteral("--script"), script}, runtime);
        }));
    }
    std::vector<ProgramRun> results;
    for (auto &run : runs) {
        // Polls instead of blocking in get(), so that events belonging to this thread are still
        // handled while the clients run.
        while (run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents();
        results.push_back(run.get());
    }
    int sharedChannelOk = 0;
    int sharedRegionOk = 0;
    for (const ProgramRun &r : results) {
        // Losing a shared name is no program error: clients whose add was refused must still
        // finish their script with 0.
        EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
        EXPECT_EQ(r.log.count(QStringLiteral("script: channel-region ok")), Own) << r.log.toStdString();
        // A log without a refused channel-add marks the winner of the shared channel. For regions
        // the winner is the client with two successful adds, the shared one and its own; the
        // others have one.
        sharedChannelOk += r.log.contains(QStringLiteral("script: channel-add failed")) ? 0 : 1;
        sharedRegionOk += r.log.count(QStringLiteral("script: region-add ok")) == 2 ? 1 : 0;
    }
    TestMainDb &db = server.db();
    // Three clients with two channels each and the one shared channel make 7; the numbers must
    // also be distinct when case is ignored.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Channel")), Clients * Own + 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(distinct lower(Channel_SerialNO)) from Channel")),
              Clients * Own + 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Channel where Channel_Name=%1").arg(db.p(1)),
                       {QStringLiteral("大家都想要的渠道")}),
              1);
    EXPECT_EQ(sharedChannelOk, 1);
    EXPECT_EQ(
        db.count(
            QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion' and Entry=%1").arg(db.p(1)),
            {QStringLiteral("大家的区域")}),
        1);
    EXPECT_EQ(sharedRegionOk, 1);
    // Each client's own channels stand in its own region.
    for (int c = 0; c < Clients; ++c)
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from Channel inner join Lookup on "
                                          "Lookup.Lookup_ID=Channel.Channel_RegionID where Lookup.Entry=%1 and "
                                          "Channel.Channel_Name like %2")
                               .arg(db.p(1), db.p(2)),
                           {QStringLiteral("区域%1").arg(c), QStringLiteral("客户端%1的渠道%").arg(c)}),
                  Own)
            << c;
}

} // namespace
