/*
 * Builds the application's main window, turns clicks on its menus, tool bar and navigation bar
 * into commands, and runs start-up, user switching, the tray and shutdown. The constructor creates
 * the widgets without captions; FormShow then sets texts, applies rights and starts the timers,
 * and a short timer opens the first windows once the event loop runs. Clicks arrive as a number,
 * the tag, which ItemClick hands to runCommand and, for special commands, to runSpecial. Exited
 * and Minimized are shared by the closing paths and decide in FormClose between the tray and a
 * real close.
 */
#include "client/frame/Main.h"
#include "client/core/KzUiText.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzCommand.h"
#include "client/faces/KzCommunicationServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSearchServices.h"
#include "client/frame/About.h"
#include "client/frame/KzCommandTable.h"
#include "client/frame/KzFormOpener.h"
#include "client/frame/KzFrameSession.h"
#include "client/frame/KzFrameSupport.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/DocumentProgress.h"
#include "client/widgets/KzBarManager.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzNavBar.h"
#include "client/widgets/KzStandardIcons.h"
#include "client/widgets/KzStatusBar.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "common/types/KzError.h"

// Set by the constructor and cleared by the destructor, so it is null before the first main form
// exists and after the last one is gone.
TMainForm *MainForm = nullptr;

namespace {

// Thirty minutes (1800000 / 60000). Timer1Timer stops refreshing the clock panel once the last
// input is longer ago than this.
constexpr qint64 kClockIdleMs = 1800000;
// The screen must be wider than this for FormShow to show the navigation bar: at 820 it starts
// hidden, at 821 shown.
constexpr int kNavBarMinScreen = 820;
constexpr int kTabStripLess = 191;
// The fixed caption of the forum item.
const QString kForumCaption = QStringLiteral("澄岚启明论坛");
// userconfig rows with the maker's addresses.
const QString kHomePageSetting = QStringLiteral("MakerHomePage");
const QString kForumSetting = QStringLiteral("MakerForumPage");
// Only the text put into the "help missing" message. The page that is opened comes from
// kzHelpPagePath, so changing this constant alone does not move the help.
const QString kHelpFile = QStringLiteral("help/index.html");

// One tag can have an item in the menus, the navigation bar and the tool bar. The three helpers
// keep their names apart: tag 16 gives MenuItem16, NavItem16 and ToolItem16.
QString menuName(int tag)
{
    return QStringLiteral("MenuItem%1").arg(tag);
}

QString navName(int tag)
{
    return QStringLiteral("NavItem%1").arg(tag);
}

QString toolName(int tag)
{
    return QStringLiteral("ToolItem%1").arg(tag);
}

// A tag without a case of its own gets the plain file icon, so a button newly added to the tool
// bar table still has a picture.
QIcon toolIcon(int tag)
{
    switch (tag) {
    case 16: return kzStandardIcon(QStyle::SP_BrowserReload);
    case 19: return kzStandardIcon(QStyle::SP_DialogCloseButton);
    case 25: return kzStandardIcon(QStyle::SP_FileDialogContentsView);
    case 26: return kzStandardIcon(QStyle::SP_BrowserReload);
    case 24: return kzStandardIcon(QStyle::SP_FileDialogListView);
    case 22: return kzStandardIcon(QStyle::SP_DialogHelpButton);
    case 71: return kzStandardIcon(QStyle::SP_DesktopIcon);
    case 33: return kzStandardIcon(QStyle::SP_FileDialogDetailedView);
    default: return kzStandardIcon(QStyle::SP_FileIcon);
    }
}

// The navigation items' icons come with Adwaita, which is asked when the
// desktop names no theme of its own; once.
void useNavIconTheme()
{
    // The initialiser of a static local runs on the first call only, so later calls cost nothing
    // and a theme set afterwards is not overwritten. The name hicolor counts as no theme.
    static const bool themed = [] {
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(themed);
}

// The desktop theme's icon of a navigation item.
QIcon navIcon(int tag)
{
    useNavIconTheme();
    // Serves two cases: a tag with no icon name, and a name the theme does not have, where
    // fromTheme returns this fallback.
    const QIcon generic = kzStandardIcon(QStyle::SP_FileIcon);
    const QString name = KzCommandTable::navIconName(tag);
    return name.isEmpty() ? generic : QIcon::fromTheme(name, generic);
}

// Accepts only a complete http or https address with a host. Text without a scheme is refused, and
// so is a file address. QUrl lower-cases the scheme, so capitals in it do no harm; blanks around
// the text are ignored.
bool isHttpLink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

} // namespace

// Loads the icon theme ahead of the first navIcon call. It needs no main form data and stops after
// the first tag that has an icon name, as one lookup is enough.
void TMainForm::PrepareNavIcons()
{
    useNavIconTheme();
    // The first look into a theme reads its index, the same for every icon.
    for (const KzCommandTable::Group &group : KzCommandTable::navGroups())
        for (int tag : group.tags)
            if (const QString name = KzCommandTable::navIconName(tag); !name.isEmpty()) {
                // The icon is dropped on purpose; only the lookup's side effect of loading the
                // theme index is wanted.
                QIcon::fromTheme(name);
                return;
            }
}

// Creates widgets and timers but starts no timer and sets no captions; that is left to FormCreate
// and FormShow. The session is kept as a plain pointer, is not deleted here and may be null, which
// is why its uses are guarded.
TMainForm::TMainForm(IKzFrameSession *session, QWidget *AOwner) : TRootForm(AOwner), m_session(session)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlag(Qt::Window, true);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setSizeGripEnabled(false);
    QElapsedTimer *timer = new QElapsedTimer;
    timer->start();
    // Time is read through this replaceable function, in milliseconds since construction, so that
    // setClock can put another source in its place.
    m_clock = [timer] { return timer->elapsed(); };
    // Kept as a replaceable function too. openLink and openHelp check it before the call, so an
    // empty one opens nothing.
    openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Frame = new QMainWindow(this);
    // A QMainWindow is a top-level window by default even when it has a parent. Plain widget flags
    // make it sit inside this form's layout instead of opening as a window of its own.
    Frame->setWindowFlags(Qt::Widget);
    outer->addWidget(Frame);

    BarManager = new KzBarManager(Frame);
    TabStrip = new KzWindowTabStrip(this);
    TabStrip->setObjectName(QStringLiteral("TabStrip"));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    MdiArea->setViewMode(QMdiArea::SubWindowView);
    NavBar = new KzNavBar(this);
    NavBar->setObjectName(QStringLiteral("NavBar"));
    auto *centre = new QWidget(Frame);
    auto *row = new QHBoxLayout(centre);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The navigation bar scrolls when its open group is taller than the window.
    auto *navScroll = new QScrollArea(centre);
    navScroll->setObjectName(QStringLiteral("NavBarScroll"));
    navScroll->setWidget(NavBar);
    navScroll->setWidgetResizable(true);
    navScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    navScroll->setFrameShape(QFrame::NoFrame);
    // Showing, hiding and sizing the navigation bar is done on this scroll area, not on NavBar
    // itself; otherwise an empty strip would stay behind.
    NavBarHolder = navScroll;
    row->addWidget(navScroll);
    row->addWidget(MdiArea, 1);
    Frame->setCentralWidget(centre);
    StatusBar = new KzStatusBar(Frame);
    Frame->setStatusBar(StatusBar);

    buildBars();
    buildNavBar();
    // The customer window cannot be closed from the strip's close button.
    TabStrip->closeButtonBlocked = [this] {
        QMdiSubWindow *sub = MdiArea->activeSubWindow();
        return sub && sub->widget() && sub->widget()->objectName() == QLatin1String("CustomerManagerForm");
    };
    TabStrip->followWidth(this, kTabStripLess);

    // Publishes the tab strip and the MDI area to the shared form host. MainFormTimerTimer takes
    // both out for a moment to create a window outside them.
    kzFormHost().tabStrip = TabStrip;
    kzFormHost().mdiArea = MdiArea;

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // This timer, UITimer and RereVezeTimer are used as one-shot timers: each handler stops its
    // timer first, so one start gives one run.
    MainFormTimer = new QTimer(this);
    MainFormTimer->setInterval(10);
    connect(MainFormTimer, &QTimer::timeout, this, [this] { MainFormTimerTimer(); });
    MailTimer = new QTimer(this);
    connect(MailTimer, &QTimer::timeout, this, [this] { MailTimerTimer(); });
    UITimer = new QTimer(this);
    UITimer->setInterval(10);
    connect(UITimer, &QTimer::timeout, this, [this] { UITimerTimer(); });
    RereVezeTimer = new QTimer(this);
    RereVezeTimer->setInterval(2000);
    connect(RereVezeTimer, &QTimer::timeout, this, [this] { RereVezeTimerTimer(); });

    // Input anywhere in the application restarts the clock.
    qApp->installEventFilter(this);
    MainForm = this;
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    // Another main form may have registered itself since; its entry must not be wiped.
    if (MainForm == this)
        MainForm = nullptr;
    if (MyTrayIcon)
        MyTrayIcon->hide();
}

// Fills the menu bar and the tool bars from KzCommandTable and files each item under its tag, so
// that InitUI and ApplyRight can find it later. Texts stay empty here because InitUI sets them,
// also again after a change of user.
void TMainForm::buildBars()
{
    BarManager->mainMenu()->setObjectName(QStringLiteral("MainMenu"));
    for (const KzCommandTable::Group &group : KzCommandTable::mainMenus()) {
        QMenu *menu = BarManager->addMenu(QStringLiteral("Menu") + group.name, QString());
        m_menus.insert(group.captionKey, menu);
        for (int tag : group.tags) {
            // A negative tag stands for no command. Its item is filed under -1, where InitUI finds
            // it to set the caption, and it is not connected to ItemClick here.
            if (tag < 0) {
                // The base-data item, never shown.
                QAction *base = menu->addAction(QString());
                base->setObjectName(QStringLiteral("MenuBase"));
                base->setVisible(false);
                m_menuItems[-1].append(base);
                continue;
            }
            QAction *item = BarManager->addItem(menu, menuName(tag), QString(), tag);
            m_menuItems[tag].append(item);
        }
        // The window menu is added right after this group, so its place follows from the order of
        // mainMenus(). Without a group of this name there would be no window menu.
        if (group.name == QLatin1String("SysConfig")) {
            // The window menu stands between the system and help menus.
            QMenu *windows = BarManager->addMenu(QStringLiteral("MenuWindow"), QString());
            m_menus.insert(QStringLiteral("MainForm_MenuWindow"), windows);
            const QStringList keys = KzCommandTable::windowMenuKeys();
            // Matched by position with windowMenuKeys(): the first key closes the active window,
            // the second cascades, and so on. The order of both lists must be kept in step, and
            // more than six keys would read past the end of this one.
            const QList<std::function<void()>> actions{
                [this] {
                    if (QMdiSubWindow *s = MdiArea->activeSubWindow())
                        s->close();
                },
                [this] { MdiArea->cascadeSubWindows(); },
                [this] { MdiArea->tileSubWindows(); },
                [this] { MdiArea->tileSubWindows(); },
                [this] {
                    for (QMdiSubWindow *s : MdiArea->subWindowList())
                        s->showMinimized();
                },
                [this] { MdiArea->tileSubWindows(); },
            };
            // Each item is named by its caption key.
            for (int i = 0; i < keys.size(); ++i)
                windows->addAction(m_windowCommands.make(this, keys.at(i), actions.at(i), keys.at(i)));
        }
    }
    MainToolBar = BarManager->addBar(QStringLiteral("MainToolBar"), QString());
    for (int tag : KzCommandTable::toolBar())
        m_toolItems.insert(tag, BarManager->addItem(MainToolBar, toolName(tag), QString(), tag, toolIcon(tag)));
    WindowBar = BarManager->addBar(QStringLiteral("WindowBar"), QString());
    WindowBar->hide();
    TabBarHolder = BarManager->addWidgetBar(QStringLiteral("TabBarHolder"), QString(), TabStrip);
    // The one entry for clicks from both menus and tool bar. The navigation bar is connected to
    // the same ItemClick in buildNavBar.
    connect(BarManager, &KzBarManager::itemClicked, this, [this](int tag) { ItemClick(tag); });
}

// Unlike m_menuItems, m_navItems keeps a single button for a tag. A tag listed in two groups would
// leave only the later button under the control of InitUI and ApplyRight.
void TMainForm::buildNavBar()
{
    for (const KzCommandTable::Group &group : KzCommandTable::navGroups()) {
        const int index = NavBar->addGroup(QStringLiteral("Nav") + group.name, QString());
        for (int tag : group.tags)
            m_navItems.insert(tag, NavBar->addItem(index, navName(tag), QString(), tag, navIcon(tag)));
    }
    NavBar->expandGroup(0);
    connect(NavBar, &KzNavBar::itemClicked, this, [this](int tag) { ItemClick(tag); });
}

// Sets every caption from the current UI texts and fills the user and company panels. It creates
// nothing, so FormShow can run it again when another user has logged in.
void TMainForm::InitUI()
{
    setWindowTitle(kzApplicationName());
    Frame->menuBar()->setWindowTitle(kzUiText("MainForm_MainMenuConst"));
    MainToolBar->setWindowTitle(kzUiText("MainForm_MainToolBarConst"));
    WindowBar->setWindowTitle(kzUiText("MainForm_ToolBarWindowConst"));
    TabBarHolder->setWindowTitle(kzUiText("MainForm_ToolBarSearchInternet"));
    for (auto it = m_menus.cbegin(); it != m_menus.cend(); ++it)
        it.value()->setTitle(kzUiText(it.key()));
    m_windowCommands.setCaptions();
    for (const KzCommandDef &c : KzCommandTable::commands()) {
        // Menu and navigation captions stand in for each other: a command with only a navKey uses
        // it in the menu as well, and one with only a menuKey uses that on the navigation button.
        // The tool bar has no such fallback.
        const QString menuKey = c.menuKey.isEmpty() ? c.navKey : c.menuKey;
        for (QAction *a : m_menuItems.value(c.tag))
            a->setText(kzUiText(menuKey));
        if (QToolButton *nav = m_navItems.value(c.tag))
            nav->setText(c.tag == 67 ? kForumCaption : kzUiText(c.navKey.isEmpty() ? menuKey : c.navKey));
        if (QAction *tool = m_toolItems.value(c.tag)) {
            tool->setText(kzUiText(c.toolKey));
            tool->setToolTip(kzUiText(c.toolKey));
        }
    }
    for (QAction *a : m_menuItems.value(-1))
        a->setText(kzUiText("MainForm_MenuBaseConst"));
    for (const KzCommandTable::Group &group : KzCommandTable::navGroups())
        NavBar->setGroupCaption(NavBar->groupIndex(QStringLiteral("Nav") + group.name), kzUiText(group.captionKey));
    TabStrip->setToolTip(kzUiText("MainForm_TabHint"));
    KzChartControllerCaptions &chart = kzChartControllerCaptions();
    chart.ViewKind = kzUiText("KzDBChartController_ViewKind");
    chart.View3DCaption = kzUiText("KzDBChartController_View3DCaption");
    chart.ZoomCaption = kzUiText("KzDBChartController_ZoomCaption");
    chart.RotationCaption = kzUiText("KzDBChartController_RotationCaption");
    chart.ElevationCaption = kzUiText("KzDBChartController_ElevationCaption");

    // The status bar: the user with the image of the sex, the company line.
    if (m_session) {
        StatusBar->setPanelText(0, kzUiText("MainForm_CurrentUser") + m_session->userName());
        // The sex is compared as display text, not as a code: image 1 when it equals the UI text
        // of that key, image 0 for anything else.
        StatusBar->setPanelImage(m_session->userSex() == kzUiText("Address_ListEditFom_Sex2") ? 1 : 0);
    }
    StatusBar->setPanelText(2, kzUiText("MainForm_ShowCompanyInfo"));
}

// Collects what the visibility and right tests depend on. It is built anew for each call, so a
// change of user or option takes effect at the next ApplyRight or testRight.
KzCommandContext TMainForm::commandContext() const
{
    KzCommandContext context;
    if (m_session) {
        IKzFrameSession *session = m_session;
        context.hasRight = [session](const QString &c, KzRightTest::Kind k) { return session->hasRight(c, k); };
        context.localMode = m_session->localMode();
        context.systemLogOption = m_session->systemLogOption();
    }
    context.showbbs = DM_DataAccessForm && DM_DataAccessForm->Showbbs();
    return context;
}

// Shows or hides the items of each command. Menu and navigation items follow itemShown, while the
// tool bar button has a rule of its own, buttonShown. ApplyVisible has to follow, as it works on
// the result.
void TMainForm::ApplyRight()
{
    const KzCommandContext context = commandContext();
    for (const KzCommandDef &c : KzCommandTable::commands()) {
        const bool shown = KzCommandTable::itemShown(c, context);
        for (QAction *a : m_menuItems.value(c.tag))
            a->setVisible(shown);
        if (QToolButton *nav = m_navItems.value(c.tag))
            nav->setVisible(shown);
        if (QAction *tool = m_toolItems.value(c.tag))
            tool->setVisible(KzCommandTable::buttonShown(c, context));
    }
}

// Second step after ApplyRight: adjusts menus and navigation groups to the items that are left, so
// that a group without a visible item is not shown.
void TMainForm::ApplyVisible()
{
    BarManager->updateMenuVisibility();
    for (int g = 0; g < NavBar->groupCount(); ++g)
        NavBar->setGroupVisible(g, NavBar->hasVisibleItem(g));
    // Item 0 stays hidden whatever the rights say. ApplyRight may have shown it again, so this
    // must run after it.
    if (QToolButton *newCustomer = m_navItems.value(0))
        newCustomer->setVisible(false);
}

// True when at least one item of the command is shown. A command that has no item anywhere counts
// as visible if the table knows it; an unknown tag does not.
bool TMainForm::commandVisible(int tag) const
{
    for (QAction *a : m_menuItems.value(tag))
        if (a->isVisible())
            return true;
    // Tested with isHidden, because isVisible is also false when only a parent is hidden. A button
    // the user may use would otherwise count as missing while the navigation bar is switched off.
    if (QToolButton *nav = m_navItems.value(tag); nav && !nav->isHidden())
        return true;
    if (QAction *tool = m_toolItems.value(tag); tool && tool->isVisible())
        return true;
    // A command without any item (the forum link of the About dialog).
    return !m_menuItems.contains(tag) && !m_navItems.contains(tag) && !m_toolItems.contains(tag)
        && KzCommandTable::find(tag) != nullptr;
}

void TMainForm::FormCreate(QObject *Sender)
{
    TRootForm::FormCreate(Sender);
    Beginupdate();
    TabStrip->TabTickCount = m_clock();
    HideCustomerForm = nullptr;
    Minimized = false;
    CheckMailTimer();
}

// Runs at the first show and again from switchUsers, so its steps must bear repeating. The order
// matters: captions, then rights per item, then the menus and groups that depend on them.
void TMainForm::FormShow(QObject *Sender)
{
    TRootForm::FormShow(Sender);
    ApplyNavBarStyle();
    TickCount = m_clock();
    InitUI();
    Exited = false;
    ApplyRight();
    ApplyVisible();
    CurrentTimeText = kzUiText("MainForm_CurrentTime");
    firstWindowsOpened = false;
    // The first windows open from this timer's handler, after control is back in the event loop,
    // not inside the show itself.
    MainFormTimer->start();
    Timer1->start();
    // Called directly so the time appears at once instead of after the first second. TickCount and
    // CurrentTimeText must be set before this, as the handler reads both.
    Timer1Timer();
    setNavBarShown(!m_session || m_session->screenWidth() > kNavBarMinScreen);
    QFont barFont = font();
    SetFont(barFont);
    BarManager->setBarsFont(barFont);
    TabStrip->setFont(barFont);
    NavBar->setFont(barFont);
    if (DM_DataAccessForm && DM_DataAccessForm->InComing())
        RereVezeTimer->start();
    Endupdate();
}

void TMainForm::SetUIStyle(int AKind)
{
    TRootForm::SetUIStyle(AKind);
    ApplyNavBarStyle();
}

void TMainForm::ApplyNavBarStyle()
{
    // Look 3 is used as long as nobody has installed a function that tells the kind.
    NavBar->setLookAndFeel(kzFormHost().lookAndFeelKind ? kzFormHost().lookAndFeelKind() : 3);
    // Room for the vertical scroll bar is always included, so the items are not covered when it
    // appears. The width is read after the look has been set.
    NavBarHolder->setFixedWidth(NavBar->maximumWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
}

// The tab strip gets the same clock, so that tick counts taken here and there can be compared.
void TMainForm::setClock(Clock clock)
{
    m_clock = std::move(clock);
    TabStrip->setClock(m_clock);
}

void TMainForm::noteUserInput()
{
    TickCount = m_clock();
}

void TMainForm::Timer1Timer()
{
    // The timer itself keeps running while idle. The server is not asked for the time until
    // noteUserInput moves TickCount, and then the next tick refreshes the panel, within about a
    // second.
    if (m_clock() - TickCount > kClockIdleMs)
        return;
    const QDateTime now = m_session ? m_session->serverTime() : QDateTime::currentDateTime();
    // An invalid time from the session is shown as "not connected", which makes this panel the
    // visible sign of a lost connection.
    StatusBar->setPanelText(
        1,
        CurrentTimeText
            + (now.isValid() ? now.toString(QStringLiteral("HH:mm:ss")) : kzUiText("MainForm_NotConnected")));
}

// Installed on the application, so it sees the events of its other objects as well. It only notes
// the time of input and passes the event on to the base class. Of the mouse buttons, only
// releasing the left one counts.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::Wheel: noteUserInput(); break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            noteUserInput();
        break;
    default: break;
    }
    return TRootForm::eventFilter(watched, event);
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    TRootForm::resizeEvent(event);
}

// Opens the windows that belong to the start: customers, the worktable if the option is on, and
// the product state check if the right allows. It runs again after a change of user, hence the
// test for a customer window that already exists, open or hidden.
void TMainForm::MainFormTimerTimer()
{
    MainFormTimer->stop();
    {
        // Lives until the end of this block, so the progress display is gone before the worktable
        // opens.
        TDocumentProgressForm progress(kzUiText("MainForm_InitCustomer"), this);
        progress.popup();
        const bool canRead = !m_session || m_session->hasRight(QStringLiteral("rcCustomers"), KzRightTest::ReadOnly);
        if (!KzFormOpener::findWindow(QStringLiteral("CustomerManagerForm")) && !HideCustomerForm) {
            if (canRead) {
                KzFormOpener::openWindow(QStringLiteral("TCustomerManagerForm"), this);
            } else {
                // Kept, but as a hidden normal window without a tab.
                const QPointer<QMdiArea> area = kzFormHost().mdiArea;
                const QPointer<KzWindowTabStrip> strip = kzFormHost().tabStrip;
                // With both host pointers empty the form is created outside the MDI area and
                // without a tab. They must be put back directly afterwards, because later windows
                // need them.
                kzFormHost().mdiArea = nullptr;
                kzFormHost().tabStrip = nullptr;
                KzFormOpener::Opened hidden = KzFormOpener::createWindow(QStringLiteral("TCustomerManagerForm"));
                kzFormHost().mdiArea = area;
                kzFormHost().tabStrip = strip;
                if (hidden.form)
                    hidden.form->hide();
                HideCustomerForm = hidden.form;
            }
        }
    }
    TabStrip->update();
    if (DM_DataAccessForm && DM_DataAccessForm->ShowWorktable())
        m_worktable = KzFormOpener::openWindow(QStringLiteral("TWorktableForm"), this).form;
    if (m_session && m_session->hasRight(QStringLiteral("rcStorageWarning"), KzRightTest::System))
        KzProductsFace::get().CheckProductStateEx(false);
    firstWindowsOpened = true;
    if (onFirstWindowsOpened)
        onFirstWindowsOpened();
}

// Reads the user's mail interval and starts the timer with it. The timer is stopped and the
// minutes are zeroed first, so each early return leaves automatic fetching off: no data module, no
// session, no stored row or an unusable value.
void TMainForm::CheckMailTimer()
{
    MailTimer->stop();
    m_mailIntervalMinutes = 0;
    if (!DM_DataAccessForm || !m_session)
        return;
    // The two lists belong together by position: FieldName is MailTimerValue and FieldValue is the
    // user's id.
    const KzDataPacket rows = DM_DataAccessForm->GetData(QStringLiteral("MailTimerEdit_GetData"),
                                                         {QStringLiteral("FieldName"), QStringLiteral("FieldValue")},
                                                         {QStringLiteral("MailTimerValue"), m_session->userId()});
    if (rows.rows.isEmpty())
        return;
    const int entry = rows.fieldIndex(QStringLiteral("Entry"));
    const int ms = MailTimerMs(entry >= 0 ? rows.rows.first().value(entry).toString() : QString());
    if (ms == 0)
        return;
    m_mailIntervalMinutes = ms / 60000;
    MailTimer->setInterval(ms);
    MailTimer->start();
}

// Turns stored minutes into milliseconds, or 0 for "no timer" when the text is empty, not a
// number, zero, negative or too large. "15" gives 900000. The largest accepted value is 35791,
// which gives 2147460000; 35792 would no longer fit into an int.
int TMainForm::MailTimerMs(const QString &storedMinutes)
{
    // A value stored by other means than the dialog may be larger than the
    // timer's milliseconds hold: it would wrap to a wrong, even negative,
    // interval.
    constexpr int kMaxMinutes = std::numeric_limits<int>::max() / 60000;
    bool ok = false;
    const int minutes = storedMinutes.trimmed().toInt(&ok);
    if (!ok || minutes <= 0 || minutes > kMaxMinutes)
        return 0;
    return minutes * 60000;
}

void TMainForm::MailTimerTimer()
{
    // Stopped while mail is fetched and started again afterwards, so a slow fetch cannot be
    // overtaken by the next tick. The interval thus counts from the end of a fetch.
    MailTimer->stop();
    if (m_session && m_session->hasRight(QStringLiteral("rcMail"), KzRightTest::System))
        KzCommunicationFace::get().ReceiveAll(m_session->userId(), true);
    MailTimer->start();
}

// Runs shortly after command 13, which only starts the timer, so the dialog opens outside that
// command's call. The right is tested here because runSpecial does not test it for this command.
void TMainForm::UITimerTimer()
{
    UITimer->stop();
    if (m_session && m_session->hasRight(QStringLiteral("rcUI"), KzRightTest::System))
        KzFormOpener::runDialog(QStringLiteral("TUISettingForm"), this);
    else
        KzClientMessages::showInformation(kzUiText("MainForm_NotRight"));
}

void TMainForm::RereVezeTimerTimer()
{
    RereVezeTimer->stop();
    // Created only when the user can see command 56, and only if there is no call centre form yet,
    // since FormShow may start this timer again.
    if (commandVisible(56) && !m_callCenter)
        m_callCenter = KzFormOpener::createWindow(QStringLiteral("TCallCenterForm")).form;
}

void TMainForm::ItemClick(int tag)
{
    kzRunCommand([this, tag] { runCommand(tag); });
}

// Tells whether the command may run and, unless silent, informs the user when not. An unknown tag
// passes, so callers must look the command up themselves, as runCommand does.
bool TMainForm::testRight(int tag, bool silent)
{
    const KzCommandDef *c = KzCommandTable::find(tag);
    if (!c || KzCommandTable::passes(c->right, commandContext()))
        return true;
    if (!silent)
        KzClientMessages::showInformation(kzUiText("MainForm_NotRight"));
    return false;
}

// Looks the command up in the table and acts by its kind; an unknown tag does nothing. Windows and
// dialogs are tested for the right here, whereas special commands go on untested and runSpecial
// checks the ones that need it.
void TMainForm::runCommand(int tag)
{
    const KzCommandDef *c = KzCommandTable::find(tag);
    if (!c)
        return;
    switch (c->action) {
    case KzCommandAction::Nothing: return;
    case KzCommandAction::Window:
        if (testRight(tag, c->silent))
            KzFormOpener::openWindow(c->target, this);
        return;
    case KzCommandAction::Dialog:
        if (testRight(tag, c->silent))
            KzFormOpener::runDialog(c->target, this);
        return;
    case KzCommandAction::ProjectWindow:
        if (!testRight(tag, true))
            return;
        // With the pipeline module installed the window is created there with its manager type;
        // without it the same target opens as an ordinary window. A missing right is passed over
        // without a message.
        if (KzPipelineFace::installed())
            KzPipelineFace::get().CreateByID(c->target, QString(), TManagerType(c->managerType));
        else
            KzFormOpener::openWindow(c->target, this);
        return;
    case KzCommandAction::Special: runSpecial(tag); return;
    }
}

// Carries out the commands that are more than opening a form. The links of the About dialog come
// straight here, past ItemClick and runCommand.
void TMainForm::runSpecial(int tag)
{
    switch (tag) {
    // Only brings an existing customer window forward. It creates none, and a hidden one stays
    // hidden.
    case 0:
        if (QWidget *customers = KzFormOpener::findWindow(QStringLiteral("CustomerManagerForm")))
            if (customers->isVisible())
                KzFormOpener::bringForward(customers);
        return;
    case 13: UITimer->start(); return;
    case 16: switchUsers(); return;
    case 17:
        KzFormOpener::runDialog(QStringLiteral("TChangePasswordForm"), this, [this](QWidget *dialog) {
            if (m_session)
                dialog->setProperty("UserID", m_session->userId());
        });
        return;
    case 18:
        // Backup needs a session in local mode and the right; otherwise the command silently does
        // nothing.
        if (!m_session || !m_session->localMode() || !testRight(tag, true))
            return;
        KzFormOpener::runDialog(QStringLiteral("TBackupForm"), nullptr);
        return;
    case 19:
        // Must be set before close(), or FormClose could send the window to the tray instead of
        // asking whether to quit.
        Exited = true;
        close();
        return;
    case 20: openLink(kHomePageSetting, kzUiText("MainForm_HomePageAddress")); return;
    case 21:
    case 47:
    case 67: openLink(kForumSetting, kzUiText("MainForm_ForumAddress")); return;
    case 22: openHelp(); return;
    case 23: showAbout(); return;
    case 24: setNavBarShown(!navBarShown()); return;
    case 25:
    case 26:
        // Find and refresh go to the form in the active sub-window. With no active window, or a
        // widget that is no TRootForm, nothing happens.
        if (QMdiSubWindow *sub = MdiArea->activeSubWindow())
            if (auto *form = qobject_cast<TRootForm *>(sub->widget()))
                tag == 25 ? form->FindData() : form->RefreshData();
        return;
    case 28:
        if (testRight(tag, true) && m_session)
            KzCommunicationFace::get().ReceiveAll(m_session->userId(), false);
        return;
    case 33: TabBarHolder->setVisible(!TabBarHolder->isVisible()); return;
    case 34:
        if (QueryMessage(kzUiText("MainForm_ClearUISettingQuestion")) == KzClientMessages::Yes)
            restoreLayout();
        return;
    default: return;
    }
}

// Opens an address kept in the user configuration. A missing or blank value and one that is not a
// web link each end in a message, and nothing is opened. addressName is the wording shown to the
// user for the missing address.
void TMainForm::openLink(const QString &settingName, const QString &addressName)
{
    QString address;
    if (!DM_DataAccessForm || !DM_DataAccessForm->userConfigValue(settingName, &address)
        || address.trimmed().isEmpty()) {
        // The user is told what is missing, never the setting's own name.
        KzClientMessages::showInformation(
            kzUiText("MainForm_LinkAddressNotSet").replace(QLatin1String("%s"), addressName));
        return;
    }
    if (!isHttpLink(address)) {
        KzClientMessages::showInformation(kzUiText("MainForm_LinkRefused").replace(QLatin1String("%s"), address));
        return;
    }
    // Trimmed here because isHttpLink trims only its own copy; this way the text opened is the
    // text that was checked.
    if (openUrl)
        openUrl(address.trimmed());
}

void TMainForm::openHelp()
{
    const QString path = kzHelpPagePath();
    if (path.isEmpty()) {
        KzClientMessages::showInformation(kzUiText("MainForm_HelpMissing").replace(QLatin1String("%s"), kHelpFile));
        return;
    }
    if (openUrl)
        openUrl(QUrl::fromLocalFile(path).toString());
}

void TMainForm::showAbout()
{
    TAboutForm *about = CreateForm<TAboutForm>(m_session ? m_session->kzVersion() : -1, this);
    connect(about, &TAboutForm::linkUsed, this, [this](int tag) { runSpecial(tag); });
    KzFormOpener::Opened opened;
    opened.form = about;
    // Sent before exec(), which does not return until the dialog is closed; afterwards there would
    // be no open dialog to report.
    KzFormOpener::notify(QStringLiteral("TAboutForm"), opened, true);
    about->exec();
    kzFreeForm(about);
}

// The forms inside the MDI area, oldest first, including hidden ones. Sub-windows without a form
// are left out.
QList<QWidget *> TMainForm::moduleWindows() const
{
    QList<QWidget *> windows;
    for (QMdiSubWindow *sub : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (sub->widget())
            windows.append(sub->widget());
    return windows;
}

// Works in two passes, newest window first. The first asks each form to close, so its own closing
// code runs; the second frees what is still there, even a form that refused. A KzError from one
// form does not keep the others from closing.
void TMainForm::closeModuleWindows(bool showErrors)
{
    // Guarded pointers, because closing one form may delete it or another one in the list; such
    // entries turn null and are skipped.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : moduleWindows())
        windows.append(w);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        try {
            if (*it)
                (*it)->close();
        } catch (const KzError &e) {
            if (showErrors)
                KzClientMessages::showError(e.message());
        }
    }
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it)
            kzFreeForm(*it);
    // Sub-windows whose forms went.
    for (QMdiSubWindow *sub : MdiArea->subWindowList())
        if (!sub->widget())
            delete sub;
}

// Clears the window for a new login: saves the navigation layout while the bar is still as the
// user left it, then closes the module windows and frees the hidden customer form and the
// worktable. Exited stays set until the next FormShow.
void TMainForm::ReLogin()
{
    Exited = true;
    if (m_session)
        kzRunCommand([this] { m_session->saveNavBarLayout(NavBar->saveLayout()); });
    closeModuleWindows(true);
    if (HideCustomerForm)
        kzFreeForm(HideCustomerForm);
    if (m_worktable)
        kzFreeForm(m_worktable);
}

void TMainForm::switchUsers()
{
    const QString before = m_session ? m_session->userId() : QString();
    if (showLoginDialog)
        showLoginDialog();
    // Only a different user id counts as a switch. After a cancelled login, or one by the same
    // user, the window stays as it is; otherwise FormShow redoes captions, rights and first
    // windows.
    if (m_session && m_session->userId() != before) {
        FormShow(this);
        TabStrip->update();
    }
}

// The module windows are closed before the layouts are cleared, so anything they might store on
// closing is cleared too. Exited is set so that a close during the restart does not end in the
// tray.
void TMainForm::restoreLayout()
{
    Exited = true;
    closeModuleWindows(true);
    if (m_session)
        m_session->clearLayouts();
    KzClientMessages::showInformation(kzUiText("MainForm_ClearUISettingSuccess"));
    if (restartProgram)
        restartProgram();
}

bool TMainForm::trayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TMainForm::toTray()
{
    for (QWidget *w : moduleWindows())
        w->hide();
    hide();
    Minimized = true;
    // Icon and menu are made on the first trip to the tray and reused later; afterwards only the
    // tooltip is renewed and the icon shown again.
    if (!MyTrayIcon) {
        MyTrayIcon = new QSystemTrayIcon(QApplication::windowIcon(), this);
        m_trayCommands.create<TMainForm>(this,
                                         {
                                             {.name = "TrayMainForm",
                                              .operation = &TMainForm::restoreFromTray,
                                              .captionKey = "MainForm_TrayMainForm"},
                                             {.name = "TrayExitApplication",
                                              .captionKey = "MainForm_TrayExitApplication",
                                              .run =
                                                  [this] {
                                                      // Restoring first gives the closing question a
                                                      // visible window behind it. restoreFromTray resets
                                                      // Minimized, so it is Exited that keeps FormClose
                                                      // from going straight back to the tray.
                                                      Exited = true;
                                                      restoreFromTray();
                                                      close();
                                                  }},
                                         });
        m_trayCommands.setCaptions();
        auto *menu = new QMenu(this);
        menu->addActions(m_trayCommands.actions());
        MyTrayIcon->setContextMenu(menu);
        connect(MyTrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                restoreFromTray();
        });
    }
    MyTrayIcon->setToolTip(QApplication::applicationDisplayName().left(127));
    MyTrayIcon->show();
}

void TMainForm::restoreFromTray()
{
    for (QWidget *w : moduleWindows())
        w->show();
    showMaximized();
    if (MyTrayIcon)
        MyTrayIcon->hide();
    Minimized = false;
}

// Decides between three ends: to the tray (caNone), stay open after a "no" (caNone), or a real
// close (caHide and closedForGood). The tray is chosen only when neither Minimized nor Exited is
// set.
void TMainForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    // To the tray when asked for and a tray exists; without one the window
    // never vanishes.
    if (DM_DataAccessForm && DM_DataAccessForm->TrayIcon() && trayAvailable() && !Minimized && !Exited) {
        toTray();
        Action = caNone;
        return;
    }
    if (QueryMessage(kzUiText("MainForm_CloseQuery").replace(QLatin1String("%s"), kzApplicationName()))
        != KzClientMessages::Yes) {
        // Takes back the wish to quit, so that the next ordinary close can go to the tray again.
        Exited = false;
        Action = caNone;
        return;
    }
    TRootForm::FormClose(Sender, Action);
    Exited = true;
    // Both timers stop before the windows are taken down, so no clock or mail tick falls into the
    // shutdown.
    Timer1->stop();
    MailTimer->stop();
    if (m_session)
        kzRunCommand([this] { m_session->checkBackup(); });
    closeModuleWindows(true);
    if (HideCustomerForm)
        kzFreeForm(HideCustomerForm);
    // The form is only hidden here, not deleted. The signal after it tells listeners that the
    // close was real and not a move to the tray.
    Action = caHide;
    Q_EMIT closedForGood();
}

void TMainForm::FormDestroy(QObject *Sender)
{
    if (MyTrayIcon)
        MyTrayIcon->hide();
    TRootForm::FormDestroy(Sender);
}

void TMainForm::setNavBarShown(bool shown)
{
    NavBarHolder->setVisible(shown);
}

bool TMainForm::navBarShown() const
{
    // isHidden tells whether the bar itself was switched off. isVisible would also be false while
    // the main window is hidden, and command 24 would then toggle the wrong way.
    return !NavBarHolder->isHidden();
}

void TMainForm::showMaximized()
{
    // Without a window manager a maximise request is not honoured: fill the
    // screen's free area then.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    TRootForm::showMaximized();
}
