#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TRootForm.h"

class KzBarManager;
class KzNavBar;
class KzStatusBar;
class KzWindowTabStrip;
class IKzFrameSession;
class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QToolButton;
struct KzCommandContext;

// The client's main window: menus, tool bar, navigation bar, the strip of
// open windows over the document area, and the status bar with the user, the
// clock and the company line. Every item carries the tag of its command
// (KzCommandTable); ItemClick runs it.
class TMainForm : public TRootForm
{
    Q_OBJECT

public:
    explicit TMainForm(IKzFrameSession *session, QWidget *AOwner = nullptr);
    ~TMainForm() override;

    // ---- hooks of the window base
    void InitUI() override;
    void ApplyRight() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void FormDestroy(QObject *Sender) override;
    void SetUIStyle(int AKind) override;

    void ApplyVisible();
    void ApplyNavBarStyle();
    void CheckMailTimer();
    // The stored receive interval (minutes) as the timer's milliseconds; 0,
    // no timer, unless it is a whole number from 1 to the most the timer
    // holds (35,791 minutes), the range the interval dialog allows.
    static int MailTimerMs(const QString &storedMinutes);
    // Reads the navigation icons' theme ahead of the first window (the
    // index of a theme is read at its first look); shows nothing.
    static void PrepareNavIcons();
    // Drops the previous user's windows before a switch of users.
    void ReLogin();
    // The shared click handler of every item.
    void ItemClick(int tag);

    void setNavBarShown(bool shown);
    bool navBarShown() const;
    void showMaximized();

    // Whether any item of the command is shown.
    bool commandVisible(int tag) const;
    // The module windows in creation order.
    QList<QWidget *> moduleWindows() const;

    // The clock of user input (monotonic milliseconds); tests step their own.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);
    // One tick of the clock timer (Timer1).
    void Timer1Timer();
    // Input anywhere in the application: the clock resumes.
    void noteUserInput();

    // Runs after the first windows opened at every show (the scripted runs
    // wait for it).
    std::function<void()> onFirstWindowsOpened;
    // Opens the login dialog for a switch of users (main.cpp installs it).
    std::function<void()> showLoginDialog;
    // Opens an http(s) address; tests record instead.
    std::function<void(const QString &url)> openUrl;
    // Restarts the program after the layout was restored.
    std::function<void()> restartProgram;

    // ---- fields
    QPointer<QWidget> HideCustomerForm;
    qint64 TickCount = 0;
    QString CurrentTimeText;
    bool Minimized = false;
    bool Exited = false;
    bool firstWindowsOpened = false;

    // ---- controls
    QMainWindow *Frame = nullptr;
    KzBarManager *BarManager = nullptr;
    KzNavBar *NavBar = nullptr;
    QWidget *NavBarHolder = nullptr;
    QMdiArea *MdiArea = nullptr;
    KzWindowTabStrip *TabStrip = nullptr;
    KzStatusBar *StatusBar = nullptr;
    QToolBar *MainToolBar = nullptr;
    QToolBar *WindowBar = nullptr;
    QToolBar *TabBarHolder = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *MainFormTimer = nullptr;
    QTimer *MailTimer = nullptr;
    QTimer *UITimer = nullptr;
    QTimer *RereVezeTimer = nullptr;
    QSystemTrayIcon *MyTrayIcon = nullptr;

Q_SIGNALS:
    // The window closed for good (the program ends).
    void closedForGood();

public:
    IKzFrameSession *session() const { return m_session; }
    // The login dialog; when another user logged in, the window shows his work.
    void switchUsers();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBars();
    void buildNavBar();
    KzCommandContext commandContext() const;
    void runCommand(int tag);
    void runSpecial(int tag);
    bool testRight(int tag, bool silent);
    void openLink(const QString &settingName, const QString &addressName);
    void openHelp();
    void MainFormTimerTimer();
    void MailTimerTimer();
    void UITimerTimer();
    void RereVezeTimerTimer();
    void closeModuleWindows(bool showErrors);
    void restoreLayout();
    void toTray();
    void restoreFromTray();
    void showAbout();
    bool trayAvailable() const;

    IKzFrameSession *m_session;
    Clock m_clock;
    QHash<int, QList<QAction *>> m_menuItems;
    QHash<int, QAction *> m_toolItems;
    QHash<int, QToolButton *> m_navItems;
    QHash<QString, QMenu *> m_menus;
    KzModuleCommands m_windowCommands; // the window menu's
    KzModuleCommands m_trayCommands;   // the tray icon menu's
    QPointer<QWidget> m_worktable;
    QPointer<QWidget> m_callCenter;
    int m_mailIntervalMinutes = 0;
};

// The main window while it exists.
extern TMainForm *MainForm;
