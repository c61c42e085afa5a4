// What a new user meets in the frame, as whole-program runs: windows that
// keep their state when a sibling closes, the login dialog on a fresh folder
// and while it waits after a failure, and the keys of the menus and dialogs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "client/widgets/KzAccelerators.h"
#include "common/testsupport/BuildPaths.h"

namespace {

class FrameRun : public ::testing::Test
{
protected:
    QStringList run(const QString &folder, const QStringList &steps)
    {
        const ProgramRun r = client.run(folder, steps);
        EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
        const QStringList lines = ScriptedClientRun::scriptLines(r);
        EXPECT_EQ(lines.size(), steps.size()) << r.log.toStdString();
        return lines;
    }
    // A folder the client has never started in: it creates the embedded
    // default as a new user's first start does.
    QString freshFolder() const { return data.filePath(QStringLiteral("kz")); }

    ScriptedClientRun client;
    QTemporaryDir data;
};

// The items of a "menu" line: each carries a key, none twice.
void expectEveryItemAKeyOfItsOwn(const QString &line)
{
    const QString items = line.section(QStringLiteral(" -> "), 1);
    ASSERT_FALSE(items.isEmpty()) << line.toStdString();
    QSet<QChar> keys;
    for (const QString &item : items.split(QStringLiteral(", "))) {
        const QChar key = kzAcceleratorOf(item);
        EXPECT_FALSE(key.isNull()) << item.toStdString();
        EXPECT_FALSE(keys.contains(key)) << item.toStdString();
        keys.insert(key);
    }
}

} // namespace

// Closing a window leaves the one used before it maximised, as all were:
// the product window, the knowledge window, the document window; the
// customer window stays (its close is refused).
TEST_F(FrameRun, WindowsKeepTheirStateWhenASiblingCloses)
{
    const QStringList lines = run(freshFolder(),
                                  {
                                      QStringLiteral("login-press"),
                                      QStringLiteral("command 7"),
                                      QStringLiteral("command 35"),
                                      QStringLiteral("windows"),
                                      QStringLiteral("close"),
                                      QStringLiteral("windows"),
                                      QStringLiteral("command 9"),
                                      QStringLiteral("close"),
                                      QStringLiteral("windows"),
                                      QStringLiteral("close"),
                                      QStringLiteral("windows"),
                                      QStringLiteral("close"),
                                      QStringLiteral("windows"),
                                      QStringLiteral("quit"),
                                  });
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[3], QStringLiteral("script: windows -> 客户管理, 文档管理, 商品管理*; current maximized"));
    EXPECT_EQ(lines[4], QStringLiteral("script: close ok"));
    EXPECT_EQ(lines[5], QStringLiteral("script: windows -> 客户管理, 文档管理*; current maximized"));
    EXPECT_EQ(lines[8], QStringLiteral("script: windows -> 客户管理, 文档管理*; current maximized"));
    EXPECT_EQ(lines[10], QStringLiteral("script: windows -> 客户管理*; current maximized"));
    EXPECT_EQ(lines[11], QStringLiteral("script: close failed: the window stayed open"));
    EXPECT_EQ(lines[12], QStringLiteral("script: windows -> 客户管理*; current maximized"));
}

// A new user follows the README: the department 管理部 and the user admin
// are there, 确定 with the empty password logs in. A wrong password first:
// during the wait the boxes are disabled and say how long.
TEST_F(FrameRun, AFreshFolderOffersTheOnlyUserAndTheWaitShows)
{
    const QStringList lines = run(
        freshFolder(), {QStringLiteral("login-press wrong"), QStringLiteral("login-press"), QStringLiteral("quit")});
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0],
              QStringLiteral("script: login-press 管理部 admin failed: 登陆失败，请重试！ "
                             "(while waiting: 请等待 3 秒后重试, boxes disabled)"));
    EXPECT_EQ(lines[1], QStringLiteral("script: login-press 管理部 admin ok"));
}

// Where more than one department has users nothing is guessed: 确定 says
// which box is empty, at once and without counting a try.
TEST_F(FrameRun, OKSaysWhatIsMissing)
{
    ProgramPlaceFolder folder;
    ASSERT_TRUE(folder.open(ProgramPlace::EmbeddedDefault));
    const QString sales = QStringLiteral("6A1B2C3D-0000-4000-8000-000000000001");
    folder.db().exec(
        QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values (?1, 'Department', '销售部')"),
        {sales});
    const QString li = QStringLiteral("7B000000-0000-4000-8000-000000000001");
    folder.db().exec(QStringLiteral("insert into Users (User_ID, User_Name, Department, User_Sex) values (?1, '李四', "
                                    "?2, '女')"),
                     {li, sales});
    folder.db().exec(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                                    "Right_UserRight_IsForbid) values ('9C000000-0000-4000-8000-000000000001', ?1, "
                                    "'DA6FBB87-0026-407D-AA4F-D591D00E3162', 0)"),
                     {li});
    const QStringList lines = run(folder.path(), {QStringLiteral("login-press"), QStringLiteral("quit")});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("script: login-press - - failed: 请选择部门！"));
}

// The keys follow one rule in the running program: the items of 我的办公室
// and 通讯中心 and the buttons of the import wizard.
TEST_F(FrameRun, MenusAndDialogsCarryKeysOfTheirOwn)
{
    const QStringList lines =
        run(freshFolder(),
            {QStringLiteral("login-press"), QStringLiteral("menu 我的办公室"), QStringLiteral("menu 通讯中心"),
             QStringLiteral("dialog-keys 15"), QStringLiteral("quit")});
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("script: menu 我的办公室 -> 工作安排(&"))) << lines[1].toStdString();
    expectEveryItemAKeyOfItsOwn(lines[1]);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("script: menu 通讯中心 -> 公告栏(&"))) << lines[2].toStdString();
    expectEveryItemAKeyOfItsOwn(lines[2]);
    EXPECT_EQ(lines[3], QStringLiteral("script: dialog-keys 15 -> TDataInForm: 上一步(&P) 下一步(&N) 取消(&C)"));
}

// On a real display, a wrong password typed and sent with Enter, and the
// failure box closed with Enter: one try, not two, and the dialog stays. Needs Xvfb and xdotool
// (scripts/install-deps.sh installs them).
TEST_F(FrameRun, TheEnterThatClosesTheFailureBoxIsNoSecondTry)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfbRun.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const QString folder = freshFolder();
    const QString log = data.filePath(QStringLiteral("client.log"));
    // Key repeat off: one press is one key. The box is waited for by its
    // window, the dialog's wait outlasted before the count.
    const QString script = QStringLiteral(R"sh(
"$1" --data-dir "$2" >"$3" 2>&1 &
pid=$!
xset r off 2>/dev/null
win=$(xdotool search --sync --name '用户登陆' | head -1)
xdotool windowfocus --sync "$win"
xdotool type --delay 20 wrong
xdotool key Return
for i in $(seq 50); do
  [ "$(xdotool search --name '用户登陆' | wc -l)" -ge 2 ] && break
  [ "$(xdotool search --onlyvisible --class KzClient | wc -l)" -ge 2 ] && break
  sleep 0.1
done
sleep 0.5
xdotool key Return
sleep 5
echo "login dialogs open: $(xdotool search --onlyvisible --name '用户登陆' | wc -l)"
kill $pid
wait $pid 2>/dev/null
exit 0
)sh");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), data.path());
    env.remove(QStringLiteral("KZ_DATA_DIR"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(xvfbRun,
                  {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
                   QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), kzClientPath(), folder,
                   log});
    ASSERT_TRUE(process.waitForFinished(60000)) << process.readAll().toStdString();
    QFile out(log);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    EXPECT_EQ(text.count(QStringLiteral("登陆失败，请重试！")), 1) << text.toStdString();
    // no second try with the emptied password: admin (no password on a
    // fresh folder) is not logged in behind the user's back
    const QString shown = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(shown.contains(QRegularExpression(QStringLiteral("login dialogs open: [1-9]")))) << shown.toStdString();
}
