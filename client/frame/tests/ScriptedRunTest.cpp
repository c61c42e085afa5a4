/*
 * Runs the client program through lists of scripted steps and checks its exit code, its log and
 * the pictures it grabs. Each test gives a data folder and its steps to the fixture's run, which
 * hands them to ScriptedClientRun, and then compares the script lines taken from the result. The
 * tests that index those lines rely on one line for each step, in step order. Together they cover
 * a tour of the commands on a fresh folder, steps that must fail, and a login over TCP.
 */
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "client/frame/KzCommandTable.h"

// KzClient as a user runs it, driven by --script: on a fresh folder (the
// embedded default) and in network mode against an application server.
namespace {

class ScriptedRun : public ::testing::Test
{
protected:
    ProgramRun run(const QString &folder, const QStringList &steps) { return client.run(folder, steps); }
    static QStringList scriptLines(const ProgramRun &r) { return ScriptedClientRun::scriptLines(r); }

    ScriptedClientRun client;
    // GoogleTest builds a new fixture for each test, so no test sees another's data. The tests use
    // a "kz" path below this directory, which nothing here creates beforehand.
    QTemporaryDir data;
};

// Every command of the main menus, navigation groups and tool bar.
QList<int> everyCommand()
{
    QList<int> tags;
    // Tag 16 brings up the login dialog, so the tour runs it separately with a login step right
    // behind it; 19 asks whether to exit, which would cut the tour short.
    for (const KzCommandDef &c : KzCommandTable::commands())
        if (c.tag != 16 && c.tag != 19 && c.tag != 34)
            tags.append(c.tag);
    return tags;
}

} // namespace

TEST_F(ScriptedRun, FreshFolderLoginEveryCommandSwitchUserQuit)
{
    const QString folder = data.filePath(QStringLiteral("kz"));
    const QString loginPng = client.file(QStringLiteral("login.png"));
    const QString mainPng = client.file(QStringLiteral("main.png"));
    // The first grab has to precede the logins to picture the login dialog. The refused login
    // comes before the accepted one, which also shows that a failed attempt leaves room for
    // another.
    QStringList steps{QStringLiteral("grab ") + loginPng, QStringLiteral("login 管理部 admin wrong"),
                      QStringLiteral("login 管理部 admin"), QStringLiteral("grab ") + mainPng};
    for (int tag : everyCommand())
        steps.append(QStringLiteral("command %1").arg(tag));
    // After command 16 the login dialog is waiting, so the next step must log in again; command 2
    // then uses the main window of the second login.
    steps << QStringLiteral("command 16") << QStringLiteral("login 管理部 admin") << QStringLiteral("command 2")
          << QStringLiteral("quit");
    const ProgramRun r = run(folder, steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = scriptLines(r);
    // Must hold before the lines are indexed below: a missing or extra line would shift the
    // results onto the wrong steps.
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("script: login failed: 登陆失败，请重试！"));
    EXPECT_EQ(lines[2], QStringLiteral("script: login ok"));
    EXPECT_TRUE(r.log.contains(QRegularExpression(QStringLiteral("script: main window shown \\d+ ms after start"))));
    // The platform's warnings about what it cannot do stay out of the run's output.
    EXPECT_FALSE(r.log.contains(QStringLiteral("This plugin does not support"))) << r.log.toStdString();
    EXPECT_FALSE(QImage(loginPng).isNull());
    // A picture that could not be loaded has width 0, so this also fails when the file is missing.
    EXPECT_GE(QImage(mainPng).width(), 400);

    // What each command did, for the built-in system user (every right) on
    // the single-user database.
    const QList<std::pair<int, QString>> expected{
        {0, "hidden"},
        {2, "window TSchedulerForm"},
        {14, "dialog TSelfInfoForm"},
        {18, "dialog TBackupForm"},
        {20, "message 没有设置公司主页的网址，请联系系统管理员。"},
        {23, "dialog TAboutForm"},
        {24, "done"},
        {29, "window TCustomerManagerForm"},
        {30, "window TProjectManagerForm"},
        {48, "hidden"},
        {65, "hidden"},
        {66, "hidden"},
        {67, "hidden"},
        {71, "window TWorktableForm"},
    };
    // The pair {2, "window TSchedulerForm"} becomes "script: command 2 -> window TSchedulerForm",
    // which must equal a whole line; its position is not checked.
    for (const auto &[tag, outcome] : expected) {
        const QString line = QStringLiteral("script: command %1 -> %2").arg(tag).arg(outcome);
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    }
    EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("^script: command 22 -> done$"))));
    EXPECT_TRUE(r.log.contains(QRegularExpression(QStringLiteral("script: open file://.*help/index.html"))));
    EXPECT_TRUE(lines.contains(QStringLiteral("script: command 16 -> dialog TLoginForm")));
    EXPECT_EQ(lines.last(), QStringLiteral("script: quit"));
    // This also covers the commands without an entry in the expected list: whatever they did,
    // their lines must not report an error.
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QLatin1String("error"))) << line.toStdString();
}

TEST_F(ScriptedRun, ABadStepEndsWithCodeThree)
{
    const QString folder = data.filePath(QStringLiteral("kz"));
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("jump")}, QStringLiteral("script: error unknown step: jump")},
        {{QStringLiteral("tree")}, QStringLiteral("script: error missing argument: tree (tree CAPTION)")},
        {{QStringLiteral("login 管理部 admin"), QStringLiteral("command x")},
         QStringLiteral("script: error command needs a tag number")},
    };
    // The runs share one folder, so later cases start on what earlier ones left there. EXPECT
    // rather than ASSERT lets the other cases run after a failure.
    for (const auto &[steps, error] : cases) {
        const ProgramRun r = run(folder, steps);
        EXPECT_EQ(r.exitCode, 3) << r.log.toStdString();
        EXPECT_TRUE(r.log.contains(error)) << r.log.toStdString();
    }
}

// Network mode: the password is proven by the server; a wrong one fails.
TEST_F(ScriptedRun, OverTcp)
{
    // The server comes first because the folder's network settings need its port, and it has to
    // stay alive until the client has quit.
    TestAppServer server(TKzDBType::Jet);
    ClientFolder folder;
    folder.makeNetwork(server.port());
    const ProgramRun r = run(folder.path(),
                             {QStringLiteral("login 管理部 admin nope"),
                              QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                              QStringLiteral("command 18"), QStringLiteral("command 23"), QStringLiteral("quit")});
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = scriptLines(r);
    ASSERT_EQ(lines.size(), 5) << r.log.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("script: login failed: 登陆失败，请重试！"));
    EXPECT_EQ(lines[1], QStringLiteral("script: login ok"));
    EXPECT_EQ(lines[2], QStringLiteral("script: command 18 -> hidden")); // no backup in network mode
    // A hidden command does not end the run; the step after it still opens its dialog.
    EXPECT_EQ(lines[3], QStringLiteral("script: command 23 -> dialog TAboutForm"));
}
