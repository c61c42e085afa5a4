// Two built KzClients chatting over the UDP road of one application server
// on PostgreSQL: the administrator writes to 李四 once 李四 is on line, 李四's
// chat room shows it and he answers, and each message is stored once.
#include <QDir>
#include <QFileInfo>

#include <future>

#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

namespace {

// Both clients at once; the test's events turn meanwhile (the server lives
// in the test).
std::pair<ProgramRun, ProgramRun> runTogether(const ScriptedClientRun &a, const ClientFolder &aFolder,
                                              const QStringList &aSteps, const ScriptedClientRun &b,
                                              const ClientFolder &bFolder, const QStringList &bSteps)
{
    // The step file is written and closed before the thread is launched, so the client finds it
    // complete. The inner lambda copies script, data and runtime because it is still running after
    // this one has returned and its locals are gone.
    const auto start = [](const ScriptedClientRun &client, const ClientFolder &folder, const QStringList &steps) {
        const QString script = client.file(QStringLiteral("steps.txt"));
        QFile out(script);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(steps.join(QLatin1Char('\n')).toUtf8());
        out.close();
        const QString runtime = QFileInfo(script).path();
        const QString data = folder.path();
        return std::async(std::launch::async, [=] {
            return runTestProgram(kzClientPath(),
                                  {QStringLiteral("--data-dir"), data, QStringLiteral("--script"), script}, runtime);
        });
    };
    // Both programs are launched before either is waited for; each one's script waits for a
    // message from the other, so running them in turn would leave the first without its partner.
    auto first = start(a, aFolder, aSteps);
    auto second = start(b, bFolder, bSteps);
    // Waiting goes in slices of 10 ms with the event loop run between them. A plain get() here
    // would block the thread the server needs, and neither client would be answered. While the
    // first client is awaited, the events serve the second as well.
    for (auto *f : {&first, &second})
        while (f->wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents();
    // Both futures are ready by now, so get() returns without holding up the events.
    return {first.get(), second.get()};
}

} // namespace

TEST(ChatRoomProgram, TwoClientsChatOverTheUdpRoad)
{
    // The skip returns from the test before a server or a client is started.
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    TestAppServer server(TKzDBType::ADO, TestAppServer::Transport::Udp, 4);
    TestMainDb &db = server.db();
    kzInsertUser(db, QStringLiteral("U-LI"), QStringLiteral("李四"),
                 QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13"));
    kzInsertLogin(db, QStringLiteral("U-LI"), QString(kzSystemGroupId), QStringLiteral("li-Pass1"));
    // The administrator gets the same Department value that was passed for 李四 above, as both
    // scripts log in under 管理部.
    db.exec(QStringLiteral("update Users set Department = '5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13' where User_ID = '%1'")
                .arg(QLatin1String(kzSystemUserId)));
    ClientFolder admin, li;
    // Each client has a folder and configuration of its own, but both point to the port this
    // server reports.
    for (ClientFolder *f : {&admin, &li})
        f->makeUserConfig({{QStringLiteral("Protocol"), QStringLiteral("UDP")},
                           {QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")},
                           {QStringLiteral("UDPPort"), QString::number(server.port())}});
    ScriptedClientRun adminRun, liRun;
    // Kept in a variable because the expected output below repeats the whole step, path included.
    const QString grab = QStringLiteral("grab ") + adminRun.file(QStringLiteral("kz-chat-program.png"));
    // The waits set the order: 李四 sends only after the administrator's message has arrived, and
    // the administrator quits only after the answer.
    const auto [a, b] = runTogether(adminRun, admin,
                                    {
                                        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                                        QStringLiteral("im-send 李四 下午三点开会"),
                                        QStringLiteral("im-wait 李四 60"),
                                        QStringLiteral("quit"),
                                    },
                                    liRun, li,
                                    {
                                        QStringLiteral("login 管理部 李四 li-Pass1"),
                                        QStringLiteral("im-wait admin 60"),
                                        grab,
                                        QStringLiteral("im-send admin 收到"),
                                        QStringLiteral("quit"),
                                    });
    // The whole list is compared, so a missing, additional or misplaced script line fails; the
    // client's log is then printed.
    EXPECT_EQ(ScriptedClientRun::scriptLines(a),
              (QStringList{QStringLiteral("script: login ok"), QStringLiteral("script: im-send ok"),
                           QStringLiteral("script: im-wait -> 收到"), QStringLiteral("script: quit")}))
        << a.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(b),
              (QStringList{QStringLiteral("script: login ok"), QStringLiteral("script: im-wait -> 下午三点开会"),
                           QStringLiteral("script: ") + grab, QStringLiteral("script: im-send ok"),
                           QStringLiteral("script: quit")}))
        << b.log.toStdString();
    // Exactly 1 is expected: 0 would mean a lost message, 2 one stored twice.
    EXPECT_EQ(
        db.count(QStringLiteral("select count(*) from IM where SendUserName = 'admin' and ReceiveUserName = '李四' "
                                "and IM_Msg = '下午三点开会'")),
        1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from IM where SendUserName = '李四' and IM_Msg = '收到'")), 1);
}
