/*
 * Tests the parts that frame the main window: the strip of window tabs, the navigation bar, menus
 * and bars, the status bar, a check list and the progress hint. Smaller tests drive one widget at
 * a time, and a larger one puts the widgets together in a main window. There the global form host
 * links new module windows to the MDI area and the strip, so it is filled before those windows are
 * made and put back at the end.
 */
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "client/widgets/KzBarManager.h"
#include "client/widgets/KzCheckListBox.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzLookAndFeel.h"
#include "client/widgets/KzNavBar.h"
#include "client/widgets/KzProgressPopup.h"
#include "client/widgets/KzStatusBar.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "client/widgets/TMDIForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzError.h"

namespace {

// A window that counts how often it is asked to close and may refuse.
class ClosingWindow : public QWidget
{
public:
    int closes = 0;
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        // Counted before the answer, so a refused close counts as well: the number tells how often
        // the window was asked, not whether it went.
        ++closes;
        refuse ? e->ignore() : e->accept();
    }
};

// A strip with three window tabs and a clock the test sets by hand, so that time between two
// releases is exact and needs no waiting.
struct StripFixture
{
    StripFixture()
    {
        // The lambda holds this, so a fixture must stay where it was made and not be copied or
        // moved.
        strip.setClock([this] { return clock; });
        // Puts the previous release 10000 ms before the clock's start at 0, so a first release
        // does not count as the second of a pair.
        strip.TabTickCount = -10000;
        for (int i = 0; i < 3; ++i) {
            windows[i] = std::make_unique<ClosingWindow>();
            strip.addWindowTab(windows[i].get(), QStringLiteral("窗口%1").arg(i));
        }
        strip.resize(500, 30);
        strip.show();
    }
    // Press and release both go to the middle of the tab: the press makes it the current one, and
    // the release is what the strip judges by time and modifiers.
    void releaseOnTab(int index, Qt::KeyboardModifiers modifiers)
    {
        const QPoint at = strip.tabBar()->tabRect(index).center();
        QTest::mousePress(strip.tabBar(), Qt::LeftButton, modifiers, at);
        QTest::mouseRelease(strip.tabBar(), Qt::LeftButton, modifiers, at);
    }
    qint64 clock = 0;
    KzWindowTabStrip strip;
    // Declared after the strip and so destroyed before it: the windows go while the strip that
    // holds their tabs is still there.
    std::unique_ptr<ClosingWindow> windows[3];
};

// Builds six groups of three items. Names count from 1 and indexes from 0, and the tag is group
// index times 10 plus item index, so Item3_2 carries 2 * 10 + 1 = 21.
KzNavBar *makeNavBar(QWidget *parent)
{
    auto *nav = new KzNavBar(parent);
    const QStringList groups = {"客户管理", "商品管理", "业务管理", "办公管理", "沟通交流", "系统设置"};
    for (int g = 0; g < groups.size(); ++g) {
        nav->addGroup(QStringLiteral("NavBarGroup%1").arg(g + 1), groups.at(g));
        for (int i = 0; i < 3; ++i)
            nav->addItem(g, QStringLiteral("Item%1_%2").arg(g + 1).arg(i + 1),
                         QStringLiteral("%1功能%2").arg(groups.at(g).left(2)).arg(i + 1), g * 10 + i,
                         QApplication::style()->standardIcon(QStyle::StandardPixmap(QStyle::SP_DirIcon + i)));
    }
    // Gives the tests a known start with the first group open.
    nav->expandGroup(0);
    return nav;
}

} // namespace

TEST(KzWindowTabStrip, ReleasesWithCtrlOrWithin250msCloseTheCurrentWindow)
{
    struct Case
    {
        const char *what;
        // Milliseconds between the release before and the one the test makes.
        qint64 sincePrevious;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    // The table holds both sides of the limit: 249 ms closes and 250 ms does not. Ctrl has to be
    // the sole modifier, as Ctrl+Shift closes nothing.
    const Case cases[] = {
        {"plain release long after the last", 5000, Qt::NoModifier, false},
        {"Ctrl release", 5000, Qt::ControlModifier, true},
        {"Ctrl+Shift release", 5000, Qt::ControlModifier | Qt::ShiftModifier, false},
        {"second release after 249 ms", 249, Qt::NoModifier, true},
        {"second release after 250 ms", 250, Qt::NoModifier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StripFixture f;
        f.clock = 100000;
        // For the 249 ms case this is 100000 - 249 = 99751, as if a release had come at that time.
        f.strip.TabTickCount = f.clock - c.sincePrevious;
        f.releaseOnTab(1, c.modifiers);
        EXPECT_EQ(f.strip.currentIndex(), 1);
        EXPECT_EQ(f.windows[1]->closes, c.closes ? 1 : 0);
        // One sum is enough, as neither count can go below zero.
        EXPECT_EQ(f.windows[0]->closes + f.windows[2]->closes, 0);
        EXPECT_EQ(f.strip.TabTickCount, f.clock); // kept either way
    }
}

TEST(KzWindowTabStrip, CloseButtonChoosingAndRemovingTabs)
{
    StripFixture f;
    f.strip.chooseTab(2);
    EXPECT_EQ(f.strip.currentIndex(), 2);
    f.strip.closeButton()->click();
    EXPECT_EQ(f.windows[2]->closes, 1);

    // The strip asks this function at the click, so the answer can change without touching the
    // button. While it says true, the click does not reach the window and its count stays at 1.
    bool blocked = true;
    f.strip.closeButtonBlocked = [&] { return blocked; };
    f.strip.closeButton()->click();
    EXPECT_EQ(f.windows[2]->closes, 1);

    // A window that refuses keeps its tab; one that goes loses it.
    f.windows[2]->refuse = true;
    f.strip.closeCurrent();
    EXPECT_EQ(f.strip.count(), 3);
    // Takes the tab away while the window itself lives on; looking the window up then gives -1.
    f.strip.removeWindowTab(f.windows[0].get());
    EXPECT_EQ(f.strip.count(), 2);
    EXPECT_EQ(f.strip.indexOfWindow(f.windows[0].get()), -1);
    // Destroying a window is enough for its tab to go, with no call to the strip. The last window
    // left moves down to index 0.
    f.windows[1].reset();
    EXPECT_EQ(f.strip.count(), 1);
    EXPECT_EQ(f.strip.windowAt(0), f.windows[2].get());
    EXPECT_FALSE(f.strip.toolTip().isEmpty());

    // The strip follows the main window's width less 191 pixels.
    QWidget main;
    main.resize(1000, 600);
    main.show();
    // One call covers later changes too: 1000 - 191 = 809 now, and 800 - 191 = 609 after the
    // second resize.
    f.strip.followWidth(&main);
    EXPECT_EQ(f.strip.width(), 809);
    main.resize(800, 600);
    EXPECT_EQ(f.strip.width(), 609);
}

TEST(KzWindowTabStrip, ChoosingATabMaximisesAMinimisedModuleWindowAndRaisesIt)
{
    QMdiArea area;
    KzWindowTabStrip strip;
    area.resize(600, 400);
    area.show();
    auto *a = new QWidget;
    auto *b = new QWidget;
    QMdiSubWindow *subA = area.addSubWindow(a);
    QMdiSubWindow *subB = area.addSubWindow(b);
    subA->show();
    subB->show();
    strip.addWindowTab(a, QStringLiteral("客户管理"));
    strip.addWindowTab(b, QStringLiteral("产品管理"));
    // The first window is minimised and the other one made active, so choosing its tab has to do
    // both jobs, maximise and activate.
    subA->showMinimized();
    area.setActiveSubWindow(subB);
    // Made after the tabs were added, so signals from setting up are not counted.
    QSignalSpy chosen(&strip, &KzWindowTabStrip::windowChosen);
    strip.tabBar()->setCurrentIndex(0); // as a click on the tab does
    EXPECT_TRUE(subA->isMaximized());
    EXPECT_EQ(area.activeSubWindow(), subA);
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the module's own widget, not the MDI subwindow around it.
    EXPECT_EQ(chosen.at(0).at(0).value<QWidget *>(), a);
}

TEST(KzNavBar, OneGroupOpenAtATimeItemsCarryTagsAndWidthFollowsTheKind)
{
    QWidget window;
    KzNavBar *nav = makeNavBar(&window);
    EXPECT_EQ(nav->expandedGroup(), 0);
    nav->expandGroup(3);
    EXPECT_EQ(nav->expandedGroup(), 3);
    for (int g = 0; g < nav->groupCount(); ++g)
        EXPECT_EQ(nav->groupExpanded(g), g == 3);
    // A click on an open group's header closes it; a click on another opens it alone.
    QToolButton *header = window.findChild<QToolButton *>(QStringLiteral("NavBarGroup2"));
    // The header is a tool button named after its group, and NavBarGroup2 has index 1. The first
    // click closes group 3 and opens this one; the second leaves no group open, which reads as -1.
    header->click();
    EXPECT_EQ(nav->expandedGroup(), 1);
    header->click();
    EXPECT_EQ(nav->expandedGroup(), -1);

    QSignalSpy clicked(nav, &KzNavBar::itemClicked);
    // The groups are closed at this point, yet click() still works, as it needs an enabled button
    // and not a visible one.
    nav->item(QStringLiteral("Item3_2"))->click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 21);
    EXPECT_FALSE(nav->item(QStringLiteral("Item3_2"))->icon().isNull());

    nav->item(QStringLiteral("Item5_1"))->hide();
    nav->item(QStringLiteral("Item5_2"))->hide();
    nav->item(QStringLiteral("Item5_3"))->hide();
    // A closed group does not count as empty: group 3 is closed too but still has visible items,
    // while group 4 had its three hidden one by one.
    EXPECT_FALSE(nav->hasVisibleItem(4));
    EXPECT_TRUE(nav->hasVisibleItem(3));

    struct Case
    {
        int kind;
        int view;
        int width;
    };
    // Each look brings its own view number and fixed width, and two looks may share a width: both
    // lfFlat and lfStandard give 100.
    for (const Case &c :
         {Case{lfFlat, 1, 100}, Case{lfStandard, 0, 100}, Case{lfUltraFlat, 9, 132}, Case{lfOffice11, 12, 136}}) {
        nav->setLookAndFeel(c.kind);
        EXPECT_EQ(nav->View(), c.view);
        EXPECT_EQ(nav->width(), c.width);
    }
}

TEST(KzNavBar, ArrangementRoundTripsAndDamagedBytesLeaveTheBarAlone)
{
    QWidget window;
    KzNavBar *nav = makeNavBar(&window);
    nav->expandGroup(2);
    // Rearranged by a restore: group 3 first, its items reversed.
    KzNavBar *other = makeNavBar(&window);
    other->expandGroup(2);
    // Both bars have the same groups and the same one open, so restoring and saving again must
    // give the very same bytes.
    const QByteArray original = nav->saveLayout();
    other->restoreLayout(original);
    EXPECT_EQ(other->saveLayout(), original);

    // Declared outside the block because the bytes have to outlive the scratch bar they come from.
    QByteArray moved;
    {
        // The arrangement of a bar whose last group moved to the top.
        QWidget scratch;
        // Saves an arrangement that fits the real bar only in part: one known group with two of
        // its three items in another order, and one group the real bar does not have.
        KzNavBar *source = new KzNavBar(&scratch);
        source->addGroup(QStringLiteral("NavBarGroup6"), QStringLiteral("系统设置"));
        source->addItem(0, QStringLiteral("Item6_3"), QStringLiteral("c"), 52);
        source->addItem(0, QStringLiteral("Item6_1"), QStringLiteral("a"), 50);
        source->addGroup(QStringLiteral("NoSuchGroup"), QStringLiteral("旧分组"));
        source->expandGroup(0);
        moved = source->saveLayout();
    }
    nav->restoreLayout(moved);
    EXPECT_EQ(nav->groupName(0), QStringLiteral("NavBarGroup6"));
    // The saved items come first in their saved order, and Item6_2, which the bytes do not
    // mention, follows them. Groups work the same way: NavBarGroup1 moves to index 1, and the
    // unknown group is dropped, so the count stays 6.
    EXPECT_EQ(nav->itemNames(0), QStringList({"Item6_3", "Item6_1", "Item6_2"}));
    EXPECT_EQ(nav->groupName(1), QStringLiteral("NavBarGroup1"));
    EXPECT_EQ(nav->groupCount(), 6);
    EXPECT_EQ(nav->expandedGroup(), 0);

    const QByteArray before = nav->saveLayout();
    // Among these are no bytes, foreign bytes, an arrangement cut 3 bytes short and one with a
    // byte too many. A restore has to notice leftovers at the end as well as missing data.
    const QByteArray damaged[] = {QByteArray(), QByteArray("garbage"), before.left(before.size() - 3),
                                  before + QByteArray(1, '\0'), QByteArray(before).replace(4, 2, "\x00\x09")};
    for (const QByteArray &bytes : damaged) {
        try {
            nav->restoreLayout(bytes);
            // Reached when restoreLayout returns without throwing, which must not happen here.
            ADD_FAILURE() << "accepted damaged bytes of size " << bytes.size();
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("导航栏的布局数据已损坏，无法恢复！"));
        }
        // Compared after every attempt: a refused restore may not leave the bar half rearranged,
        // and the next attempt starts from the same state.
        EXPECT_EQ(nav->saveLayout(), before);
    }
}

TEST(FrameWidgets, StatusBarBarsCheckListAndProgressPopup)
{
    QMainWindow window;
    window.setFont(kzClientFont(9));
    auto *bars = new KzBarManager(&window);
    QSignalSpy tags(bars, &KzBarManager::itemClicked);
    QMenu *file = bars->addMenu(QStringLiteral("FileMenu"), QStringLiteral("文件(&F)"));
    QMenu *office = bars->addMenu(QStringLiteral("OfficeMenu"), QStringLiteral("办公管理"));
    bars->addItem(file, QStringLiteral("ChangeUser"), QStringLiteral("切换用户"), 16);
    QAction *calendar = bars->addItem(office, QStringLiteral("Calendar"), QStringLiteral("日程安排"), 2);
    QToolBar *main = bars->addBar(QStringLiteral("MainToolBar"), QStringLiteral("工具栏"));
    bars->addItem(main, QStringLiteral("SearchButton"), QStringLiteral("检索中心"), 1,
                  QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    bars->addBar(QStringLiteral("WindowBar"), QStringLiteral("窗口"));
    auto *strip = new KzWindowTabStrip;
    bars->addWidgetBar(QStringLiteral("TabBar"), QStringLiteral("打开的窗口"), strip);
    // Counts the two tool bars and the widget bar; the menus added before are not among them.
    EXPECT_EQ(bars->bars().size(), 3);
    EXPECT_EQ(bars->bar(QStringLiteral("TabBar"))->windowTitle(), QStringLiteral("打开的窗口"));
    bars->item(QStringLiteral("SearchButton"))->trigger();
    calendar->trigger();
    // One signal serves both tool bar buttons and menu entries, and tells them apart by the tag
    // given to addItem.
    ASSERT_EQ(tags.count(), 2);
    EXPECT_EQ(tags.at(0).at(0).toInt(), 1);
    EXPECT_EQ(tags.at(1).at(0).toInt(), 2);
    calendar->setVisible(false);
    // Hiding an entry is followed by this call, which hides a menu with no visible entry left. The
    // office menu has the calendar alone and goes; the file menu keeps its entry and stays.
    bars->updateMenuVisibility();
    EXPECT_FALSE(office->menuAction()->isVisible());
    EXPECT_TRUE(file->menuAction()->isVisible());
    calendar->setVisible(true);
    bars->updateMenuVisibility();

    auto *status = new KzStatusBar(&window);
    window.setStatusBar(status);
    status->setPanelText(0, QStringLiteral("当前用户:张三"));
    status->setPanelText(1, QStringLiteral("当前时间:09:30:15"));
    status->setPanelText(2, QStringLiteral("澄岚科技 电话：010-88886666"));
    status->setPanelImage(1);
    EXPECT_EQ(status->panelImage(), 1);
    // There is no panel 5, so the image is taken off and panelImage gives -1.
    status->setPanelImage(5);
    EXPECT_EQ(status->panelImage(), -1);
    status->setPanelImage(0);

    auto *center = new QWidget;
    auto *layout = new QHBoxLayout(center);
    layout->setContentsMargins(0, 0, 0, 0);
    KzNavBar *nav = makeNavBar(center);
    layout->addWidget(nav);
    auto *area = new QMdiArea(center);
    area->setViewMode(QMdiArea::SubWindowView);
    layout->addWidget(area, 1);
    window.setCentralWidget(center);
    window.resize(1000, 640);
    strip->followWidth(&window);

    // A copy of the global host, put back at the end so that later tests do not find pointers to
    // this window's widgets.
    const KzFormHost saved = kzFormHost();
    kzFormHost().mdiArea = area;
    kzFormHost().tabStrip = strip;
    // Made after the host is filled, because the new window gets its subwindow and tab through it;
    // the test adds no tab itself, yet the strip counts 2 below.
    auto *customers = CreateForm<TMDIForm>();
    customers->setWindowTitle(QStringLiteral("客户管理"));
    auto *list = new TKzListView(customers);
    list->setHeaderLabels({QStringLiteral("客户名称"), QStringLiteral("所在城市"), QStringLiteral("客户等级")});
    list->addTopLevelItem(new QTreeWidgetItem(
        {QStringLiteral("北京澄岚科技有限公司"), QStringLiteral("北京"), QStringLiteral("A 重要")}));
    list->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("上海明远贸易公司"), QStringLiteral("上海"), QStringLiteral("B 普通")}));
    (new QVBoxLayout(customers))->addWidget(list);
    list->resizeColumnToContents(0);
    auto *products = CreateForm<TMDIForm>();
    products->setWindowTitle(QStringLiteral("产品管理"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The other window is made active first, so activating the customer window is a real change.
    area->setActiveSubWindow(products->SubWindow());
    area->setActiveSubWindow(customers->SubWindow());
    EXPECT_EQ(strip->count(), 2);
    EXPECT_TRUE(customers->SubWindow()->isMaximized());
    // Lets pending events such as repaints run before the picture is taken.
    QTest::qWait(20);
    kzGrabWidget(&window, QStringLiteral("MainWindowFrame_NavBar_TabStrip_StatusBar"));
    kzGrabWidget(nav, QStringLiteral("KzNavBar"));

    auto *checks = new KzCheckListBox;
    QSignalSpy clickCheck(checks, &KzCheckListBox::ClickCheck);
    checks->addCheckItem(QStringLiteral("客户名称"), true, QStringLiteral("Cust_Name"));
    checks->addCheckItem(QStringLiteral("所在城市"), false, QStringLiteral("Cust_City"));
    checks->addCheckItem(QStringLiteral("客户等级"), true, QStringLiteral("Cust_Rate"));
    // Filling the list raises no signal, even for items added as checked; a later change of a
    // check mark does, with the row as its argument.
    EXPECT_TRUE(clickCheck.isEmpty());
    checks->item(1)->setCheckState(Qt::Checked);
    ASSERT_EQ(clickCheck.count(), 1);
    EXPECT_EQ(clickCheck.at(0).at(0).toInt(), 1);
    // Two items were added as checked and the third was checked just now.
    EXPECT_EQ(checks->checkedTexts().size(), 3);
    EXPECT_EQ(checks->itemData(2).toString(), QStringLiteral("Cust_Rate"));
    checks->resize(200, 120);
    checks->show();
    kzGrabWidget(checks, QStringLiteral("KzCheckListBox"));
    delete checks;

    KzProgressPopup popup(QStringLiteral("正在初始化数据，请稍等..."), &window);
    popup.popup();
    EXPECT_TRUE(popup.isVisible());
    popup.setRange(10);
    popup.setPosition(4);
    EXPECT_EQ(popup.position(), 4);
    kzGrabWidget(&popup, QStringLiteral("KzProgressPopup"));

    // The module windows go while the area and the strip still exist and before the host is put
    // back.
    delete customers;
    delete products;
    kzFormHost() = saved;
}

// A message box or modal dialog never opens under the hint that stays on top
// (the reconnect question's buttons were hidden by the search hint); other
// windows leave it up.
TEST(KzProgressPopup, StepsAsideForEveryModalWindow)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    const struct
    {
        const char *name;
        // Gives a new window without a parent. Both modal kinds derive from QDialog, which is how
        // the loop below knows to use exec.
        std::function<QWidget *()> make;
        bool modal;
    } cases[] = {
        {"message box",
         [] {
             return new QMessageBox(QMessageBox::Question, QStringLiteral("询问"), QStringLiteral("是否重新连接？"),
                                    QMessageBox::Yes | QMessageBox::No);
         },
         true},
        {"modal dialog", [] { return new QDialog; }, true},
        {"plain window", [] { return new QWidget; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new popup for each case, so one that stepped aside before does not affect the next.
        KzProgressPopup popup(QStringLiteral("正在搜索，请稍等..."), &window);
        popup.popup();
        ASSERT_TRUE(popup.isVisible());
        std::unique_ptr<QWidget> other(c.make());
        // Starts as true so that a modal case fails if the timer's function never runs.
        bool popupSeenWhileOtherShows = true;
        if (auto *dialog = qobject_cast<QDialog *>(other.get())) {
            // As the program shows them: exec, with the event loop inside.
            QTimer::singleShot(0, dialog, [&] {
                popupSeenWhileOtherShows = popup.isVisible();
                dialog->reject();
            });
            // Blocks until reject() is called. The timer was set before it and fires inside the
            // dialog's own event loop, the moment when the popup has to be hidden.
            dialog->exec();
        } else {
            other->show();
            popupSeenWhileOtherShows = popup.isVisible();
        }
        // Modal windows expect the popup hidden and the plain one expects it still up, hence the
        // negation.
        EXPECT_EQ(popupSeenWhileOtherShows, !c.modal);
    }
}
