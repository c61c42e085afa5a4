// Several KzClient programs at once against one application server on
// PostgreSQL, each adding suppliers through the window's dialog: the numbers
// claimed are distinct, and of one name typed by all only one is stored.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <future>
#include <vector>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "common/testsupport/BuildPaths.h"

namespace {

TEST(ProvideConcurrencyRun, ParallelClientsGetDistinctNumbersAndOneRowOfAName)
{
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    constexpr int Clients = 4;
    // An engine per client: each holds one through its save's unit.
    TestAppServer server(TKzDBType::ADO, TestAppServer::Transport::Tcp, Clients + 1);
    // A data folder per client, as on separate machines.
    std::vector<std::unique_ptr<ClientFolder>> folders;
    constexpr int Own = 3; // suppliers of a name of its own per client
    std::vector<std::unique_ptr<QTemporaryDir>> runtimes;
    std::vector<std::future<ProgramRun>> runs;
    for (int c = 0; c < Clients; ++c) {
        runtimes.push_back(std::make_unique<QTemporaryDir>());
        const QString runtime = runtimes.back()->path();
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QStringList steps{QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                          QStringLiteral("command 52")};
        for (int i = 0; i < Own; ++i) {
            steps << QStringLiteral("supplier-add 客户端%1的供应商%2").arg(c).arg(i);
            if (i == 1)
                steps << QStringLiteral("supplier-add 大家都想要的名字");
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
        runs.push_back(std::async(std::launch::async, [=] {
            return runTestProgram(kzClientPath(),
                                  {QStringLiteral("--data-dir"), data, QStringLiteral("--script"), script}, runtime);
        }));
    }
    // The application server lives in this test: its event loop turns while
    // the clients run.
    std::vector<ProgramRun> results;
    for (auto &run : runs) {
        while (run.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents();
        results.push_back(run.get());
    }
    int sharedOk = 0;
    for (const ProgramRun &r : results) {
        EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
        sharedOk += r.log.count(QStringLiteral("script: supplier-add failed: 该供应商名称已经存在！")) == 0 ? 1 : 0;
    }
    TestMainDb &db = server.db();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Provide")), Clients * Own + 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(distinct lower(Provide_SerialNO)) from Provide")),
              Clients * Own + 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Provide where Provide_Name=%1").arg(db.p(1)),
                       {QStringLiteral("大家都想要的名字")}),
              1);
    // One client stored the shared name; every other was told it exists.
    EXPECT_EQ(sharedOk, 1);
}

} // namespace
