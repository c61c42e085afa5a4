#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "FakeFrameSession.h"
#include "client/core/KzClientMessages.h"
#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzModuleForms.h"
#include "client/faces/KzSearchServices.h"
#include "client/frame/About.h"
#include "client/frame/KzCommandTable.h"
#include "client/frame/KzFormOpener.h"
#include "client/frame/KzPlaceholderForms.h"
#include "client/frame/Main.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzAccelerators.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzNavBar.h"
#include "client/widgets/KzStatusBar.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "client/widgets/TMDIForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/util/KzFileUtils.h"

namespace {

// A main window over a fake session, shown and through its first windows.
struct ShownMain
{
    FakeFrameSession session;
    QStringList messages;
    QStringList questions;
    KzClientMessages::Answer answer = KzClientMessages::No;
    qint64 now = 1000;
    TMainForm *form = nullptr;

    explicit ShownMain(const QSet<QString> &rights, int version = 3, int width = 1280)
    {
        session.rights = rights;
        session.version = version;
        session.width = width;
        KzClientMessages::setErrorHook([this](const QString &t, const QString &) { messages.append(t); });
        KzClientMessages::setQuestionHook([this](const QString &t, const QString &) {
            questions.append(t);
            return answer;
        });
        form = CreateForm<TMainForm>(&session);
        form->setClock([this] { return now; });
        form->openUrl = [this](const QString &url) { messages.append(QStringLiteral("open ") + url); };
        form->resize(1280, 800);
        form->show();
        QTRY_VERIFY(form->firstWindowsOpened);
    }
    ~ShownMain()
    {
        form->Exited = true;
        answer = KzClientMessages::Yes;
        form->close();
        kzFreeForm(form);
        KzClientMessages::setErrorHook({});
        KzClientMessages::setQuestionHook({});
    }
    QMenu *menu(const char *name) const { return form->Frame->menuBar()->findChild<QMenu *>(QLatin1String(name)); }
    int navGroup(const char *name) const { return form->NavBar->groupIndex(QLatin1String(name)); }
};

} // namespace

// A group without any of a navigation group's rights sees neither the group
// nor the matching menu; the help and file menus always show.
TEST(MainForm, VisibilityFollowsTheGroupsRights)
{
    ShownMain main({QStringLiteral("R rcCustomers"), QStringLiteral("S rcBackup")}, /*network*/ 2);
    EXPECT_TRUE(main.form->commandVisible(29));
    EXPECT_FALSE(main.form->commandVisible(2));
    EXPECT_FALSE(main.form->commandVisible(18)); // backup hidden in network mode
    EXPECT_TRUE(main.menu("MenuCustomer")->menuAction()->isVisible());
    EXPECT_FALSE(main.menu("MenuProduct")->menuAction()->isVisible());
    EXPECT_FALSE(main.menu("MenuMyOffice")->menuAction()->isVisible());
    EXPECT_TRUE(main.menu("MenuHelpSub")->menuAction()->isVisible());
    EXPECT_TRUE(main.menu("MenuFile")->menuAction()->isVisible());
    EXPECT_TRUE(main.menu("MenuWindow")->menuAction()->isVisible());
    EXPECT_TRUE(main.form->NavBar->groupVisible(main.navGroup("NavCustomer")));
    EXPECT_FALSE(main.form->NavBar->groupVisible(main.navGroup("NavProduct")));
    EXPECT_FALSE(main.form->NavBar->groupVisible(main.navGroup("NavSysConfig")));
    // The status bar: the user and the company line.
    EXPECT_EQ(main.form->StatusBar->panelText(0), QStringLiteral("当前用户:张三"));
    EXPECT_EQ(main.form->StatusBar->panelImage(), 0);
    EXPECT_EQ(kzChartControllerCaptions().ZoomCaption, QStringLiteral("缩放"));
    kzGrabWidget(main.form, QStringLiteral("frame-main-customers-only"));
}

TEST(MainForm, BackupShowsInALocalModeWithTheRight)
{
    ShownMain main({QStringLiteral("S rcBackup")}, /*single-user Jet*/ 3);
    EXPECT_TRUE(main.form->commandVisible(18));
}

// Clicking twice brings the window forward instead of opening a second one;
// a missing right tells the no-right text, a silent command says nothing.
TEST(MainForm, WindowsAreSingleAndRightsAreTested)
{
    ShownMain main({QStringLiteral("R rcCustomers"), QStringLiteral("S rcCalendar")});
    const int before = int(main.form->moduleWindows().size());
    main.form->ItemClick(2);
    main.form->ItemClick(2);
    EXPECT_EQ(main.form->moduleWindows().size(), before + 1);
    QWidget *scheduler = KzFormOpener::findWindow(QStringLiteral("SchedulerForm"));
    ASSERT_NE(scheduler, nullptr);
    EXPECT_NE(qobject_cast<KzPlaceholderWindow *>(scheduler), nullptr);
    EXPECT_TRUE(main.messages.isEmpty());

    main.form->ItemClick(3); // S rcMail missing
    EXPECT_EQ(main.messages, QStringList{QStringLiteral("你没有使用该功能的权限！")});
    main.messages.clear();
    main.form->ItemClick(1); // silent
    main.form->ItemClick(30);
    EXPECT_TRUE(main.messages.isEmpty());
    EXPECT_EQ(KzFormOpener::findWindow(QStringLiteral("SearchCenterForm")), nullptr);
    main.form->ItemClick(999); // no such command: nothing
    EXPECT_TRUE(main.messages.isEmpty());
}

// A placeholder speaks of what the user clicked, by the command's caption,
// never of a class; the windows of one module are told apart in their tabs.
TEST(MainForm, PlaceholdersCarryTheirCommandsCaption)
{
    const struct
    {
        const char *className;
        const char *caption;
    } cases[] = {
        {"TChangePasswordForm", "修改密码"},
        {"TSchedulerForm", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        const QString caption = kzPlaceholderCaption(QLatin1String(c.className));
        if (c.caption) {
            EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        }
        EXPECT_FALSE(caption.isEmpty());
        EXPECT_FALSE(caption.contains(u'&'));
        EXPECT_EQ(kzPlaceholderText(QLatin1String(c.className)),
                  QStringLiteral("“%1”将在以后的版本中提供。").arg(caption));
    }
    // Every placeholder a command opens: no class name anywhere, and no two
    // windows of one module under the same caption.
    QHash<QString, QStringList> byModule;
    for (const KzModuleForm &form : kzModuleForms()) {
        const QString className = QLatin1String(form.className);
        bool opened = false;
        for (const KzCommandDef &c : KzCommandTable::commands())
            opened = opened || c.target == className;
        if (!opened)
            continue;
        const QString text = kzPlaceholderText(className);
        EXPECT_FALSE(text.contains(className)) << form.className;
        EXPECT_FALSE(text.contains(kzComponentName(className))) << form.className;
        const QString caption = kzPlaceholderCaption(className);
        EXPECT_FALSE(byModule[QLatin1String(form.moduleKey)].contains(caption)) << form.className;
        byModule[QLatin1String(form.moduleKey)] << caption;
    }
    EXPECT_GT(byModule.size(), 3);
    ShownMain main({QStringLiteral("S rcCalendar")});
    main.form->ItemClick(2);
    QWidget *scheduler = KzFormOpener::findWindow(QStringLiteral("SchedulerForm"));
    ASSERT_NE(scheduler, nullptr);
    EXPECT_EQ(scheduler->windowTitle(), kzPlaceholderCaption(QStringLiteral("TSchedulerForm")));
    kzGrabWidget(main.form, QStringLiteral("frame-placeholder-window"));
}

// A registered form opens instead of its placeholder.
TEST(MainForm, RegisteredFormsReplaceTheirPlaceholders)
{
    class Scheduler : public TMDIForm
    {
    public:
        Scheduler() { setObjectName(QStringLiteral("SchedulerForm")); }
    };
    kzFormRegistry().registerForm(QStringLiteral("TSchedulerForm"), KzFormKind::Window,
                                  [](QWidget *) { return new Scheduler; });
    {
        ShownMain main({QStringLiteral("S rcCalendar")});
        main.form->ItemClick(2);
        QWidget *w = KzFormOpener::findWindow(QStringLiteral("SchedulerForm"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(qobject_cast<KzPlaceholderWindow *>(w), nullptr);
    }
    kzFormRegistry().clear();
}

// Without the customer read right the customer window exists hidden, without a tab.
TEST(MainForm, CustomerWindowHiddenWithoutTheReadRight)
{
    {
        ShownMain main({});
        ASSERT_TRUE(main.form->HideCustomerForm);
        EXPECT_FALSE(main.form->HideCustomerForm->isVisible());
        EXPECT_EQ(main.form->TabStrip->indexOfWindow(main.form->HideCustomerForm), -1);
    }
    ShownMain reader({QStringLiteral("R rcCustomers")});
    EXPECT_FALSE(reader.form->HideCustomerForm);
    EXPECT_GE(reader.form->TabStrip->indexOfWindow(KzFormOpener::findWindow(QStringLiteral("CustomerManagerForm"))), 0);
}

TEST(MainForm, ClockStopsAfterThirtyMinutesWithoutInput)
{
    ShownMain main({});
    main.form->Timer1Timer();
    EXPECT_EQ(main.form->StatusBar->panelText(1), QStringLiteral("当前时间:10:20:30"));
    main.form->StatusBar->setPanelText(1, QString());
    main.now += 1800000;
    main.form->Timer1Timer();
    EXPECT_EQ(main.form->StatusBar->panelText(1),
              QStringLiteral("当前时间:10:20:30")); // exactly 30 minutes: still runs
    main.form->StatusBar->setPanelText(1, QString());
    main.now += 1;
    main.form->Timer1Timer();
    EXPECT_EQ(main.form->StatusBar->panelText(1), QString());
    QTest::mouseMove(main.form->MdiArea, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(main.form->MdiArea, &move);
    main.form->Timer1Timer();
    EXPECT_EQ(main.form->StatusBar->panelText(1), QStringLiteral("当前时间:10:20:30"));
}

// The stored receive interval: minutes the timer can hold, else no timer
// (a larger value would wrap the milliseconds to a wrong interval).
TEST(MainForm, MailTimerTakesOnlyIntervalsTheTimerHolds)
{
    const struct
    {
        const char *stored;
        int ms;
    } cases[] = {
        {"5", 300000}, {" 10 ", 600000},   {"35791", 35791 * 60000},
        {"35792", 0},  {"99999999999", 0}, {"0", 0},
        {"-3", 0},     {"x", 0},           {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TMainForm::MailTimerMs(QString::fromLatin1(c.stored)), c.ms) << c.stored;
}

// The clock never waits for the server: with the connection lost it says so
// instead of asking the server every second.
TEST(MainForm, ClockSaysNotConnectedWhileTheConnectionIsLost)
{
    ShownMain main({});
    main.session.time = QDateTime();
    main.form->Timer1Timer();
    EXPECT_EQ(main.form->StatusBar->panelText(1), QStringLiteral("当前时间:未连接"));
    main.session.time = QDateTime(QDate(2026, 1, 2), QTime(11, 0, 0));
    main.form->Timer1Timer();
    EXPECT_EQ(main.form->StatusBar->panelText(1), QStringLiteral("当前时间:11:00:00"));
}

TEST(MainForm, NavigationBarHiddenOnNarrowScreens)
{
    const std::pair<int, bool> cases[] = {{800, false}, {820, false}, {821, true}, {1280, true}};
    for (const auto &[width, shown] : cases) {
        ShownMain main({}, 3, width);
        EXPECT_EQ(main.form->navBarShown(), shown) << width;
    }
}

TEST(MainForm, ExitAsksAndNoKeepsTheWindow)
{
    ShownMain main({QStringLiteral("R rcCustomers")});
    main.answer = KzClientMessages::No;
    main.form->ItemClick(19);
    EXPECT_EQ(main.questions.value(0), QStringLiteral("确实要退出%1吗?").arg(QCoreApplication::applicationName()));
    EXPECT_TRUE(main.form->isVisible());
    EXPECT_EQ(main.session.backupChecks, 0);
    main.answer = KzClientMessages::Yes;
    main.form->ItemClick(19);
    EXPECT_FALSE(main.form->isVisible());
    EXPECT_EQ(main.session.backupChecks, 1);
    EXPECT_TRUE(main.form->moduleWindows().isEmpty());
}

// Links open only from http(s) settings; without one the user is told.
TEST(MainForm, HelpMenuLinks)
{
    ShownMain main({});
    main.form->ItemClick(20);
    ASSERT_EQ(main.messages.size(), 1);
    // What is missing, in words; never the setting's own name.
    EXPECT_EQ(main.messages.first(), QStringLiteral("没有设置公司主页的网址，请联系系统管理员。"));
    main.messages.clear();
    main.form->ItemClick(22);
    ASSERT_EQ(main.messages.size(), 1);
    EXPECT_TRUE(main.messages.first().startsWith(QStringLiteral("open file://")))
        << main.messages.first().toStdString();
    EXPECT_TRUE(main.messages.first().endsWith(QStringLiteral("help/index.html")));
}

// The About dialog and a placeholder dialog as a user sees them.
TEST(MainForm, AboutAndPlaceholderDialogs)
{
    TAboutForm *about = CreateForm<TAboutForm>(3);
    EXPECT_EQ(about->Version->text(),
              QStringLiteral("版本：单机Access (%1)").arg(GetFileVersionText(QCoreApplication::applicationFilePath())));
    EXPECT_EQ(TAboutForm::versionLine(2, QStringLiteral("2.69.0.0")), QStringLiteral("版本：远程网络版 (2.69.0.0)"));
    EXPECT_EQ(TAboutForm::versionLine(5, QStringLiteral("1")), QStringLiteral("版本： (1)"));
    kzGrabWidget(about, QStringLiteral("frame-about"));
    kzFreeForm(about);
    KzPlaceholderDialog *dialog = CreateForm<KzPlaceholderDialog>(QStringLiteral("TSystemOptionsForm"));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("SystemOptionsForm"));
    kzGrabWidget(dialog, QStringLiteral("frame-placeholder-dialog"));
    kzFreeForm(dialog);
}

// A module window opened in the frame gets keys as it shows, and only
// letters the frame's menu bar leaves free: a key its text brings that a
// menu holds ("发送(&O)" beside 我的办公室(O)) moves to a free letter.
TEST(MainForm, AModuleWindowTakesKeysTheMenuBarDoesNotUse)
{
    kzInstallAccelerators();
    class Scheduler : public TMDIForm
    {
    public:
        Scheduler()
        {
            setObjectName(QStringLiteral("SchedulerForm"));
            auto *layout = new QVBoxLayout(this);
            for (const char *text : {"发送(&O)", "关闭(&C)", "日视图", "周视图"})
                layout->addWidget(new QPushButton(QString::fromUtf8(text), this));
        }
    };
    kzFormRegistry().registerForm(QStringLiteral("TSchedulerForm"), KzFormKind::Window,
                                  [](QWidget *) { return new Scheduler; });
    {
        ShownMain main({QStringLiteral("R rcCustomers"), QStringLiteral("S rcCalendar")});
        main.form->ItemClick(2);
        QWidget *w = KzFormOpener::findWindow(QStringLiteral("SchedulerForm"));
        ASSERT_NE(w, nullptr);
        QSet<QChar> menuKeys;
        for (const QAction *a : main.form->Frame->menuBar()->actions())
            if (a->isVisible() && !kzAcceleratorOf(a->text()).isNull())
                menuKeys.insert(kzAcceleratorOf(a->text()));
        QStringList shown;
        for (const QAction *a : main.form->Frame->menuBar()->actions())
            shown << a->text() + (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
        ASSERT_TRUE(menuKeys.contains(u'O') && menuKeys.contains(u'C')) << shown.join(u' ').toStdString();
        const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 4);
        // The keys are given right after the window shows.
        for (int i = 0; i < 50 && kzAcceleratorOf(buttons.last()->text()).isNull(); ++i)
            QTest::qWait(20);
        ASSERT_FALSE(kzAcceleratorOf(buttons.last()->text()).isNull()) << "no keys given";
        QSet<QChar> windowKeys;
        for (const QPushButton *b : buttons) {
            const QChar key = kzAcceleratorOf(b->text());
            EXPECT_FALSE(menuKeys.contains(key)) << b->text().toStdString();
            EXPECT_FALSE(windowKeys.contains(key)) << b->text().toStdString();
            windowKeys.insert(key);
        }
        EXPECT_EQ(windowKeys.size(), 4);
    }
    kzFormRegistry().clear();
}
