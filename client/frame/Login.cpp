/*
 * Runs the login dialog: it offers the departments and users held by DM, has the typed password
 * proved row by row, and hands the proven user to the installed target. The constructor builds the
 * widgets first, because setting their texts and loading the data both write into them. A press of
 * Button1 enters DoAction, which ends in succeeded (log entry, target, stored names, accept) or in
 * failed (message, wait, cleared password). While the built-in wait runs, m_waiting makes
 * DoAction, key presses and close requests do nothing. The four hooks are variables of this file,
 * shared by all dialogs of the process.
 */
#include "client/frame/Login.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/frame/KzFrameSupport.h"
#include "client/frame/LoginDM.h"
#include "client/widgets/KzFormHost.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"

namespace {

// One key for the opening and the closing log entry, so that the two stay a pair.
const QString kOpenSoft = QStringLiteral("InsertLog_OpenSoft");

// Not owned: the pointer is only stored and called, so a target must outlive its use here or be
// reset to null. With null a proven login is still stored and accepted, but handed to nobody.
IKzLoginTarget *g_target = nullptr;
TLoginForm::Verifier g_verifier;
TLoginForm::Waiter g_waiter;
std::function<void(TLoginForm *)> g_shownListener;

QString text(const char *key)
{
    return kzUiText(key);
}

QString applicationName()
{
    return kzApplicationName();
}

} // namespace

TLoginForm::TLoginForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("LoginForm"));
    // A task-bar button of its own: a top-level window, not a child of the owner.
    setWindowFlag(Qt::Window, true);
    buildLayout();
    // Must be settled before InitData, whose call of DepartmentChange offers user names only when
    // ShowUser is true. Without the data-access module the default, true, stays.
    if (DM_DataAccessForm)
        ShowUser = DM_DataAccessForm->GetShowUserbySystemOption();
    InitUI();
    // Must exist before InitData, which uses it at once.
    DM = new TLoginDMForm(this);
    InitData();
    FailCount = 0;
    QApplication::setApplicationDisplayName(applicationName());
}

TLoginForm::~TLoginForm() = default;

void TLoginForm::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    LabelWelcome = new QLabel(this);
    QFont bold = LabelWelcome->font();
    bold.setBold(true);
    // The host's font size is an optional hook; where it is not set, the label keeps its own size
    // and only turns bold.
    if (kzFormHost().sysFontSize)
        bold.setPointSize(kzFormHost().sysFontSize());
    LabelWelcome->setFont(bold);
    // A stored welcome text of any length keeps the dialog on the screen.
    LabelWelcome->setWordWrap(true);
    // Sixty average characters: at 8 pixels each, the text wraps at 480 pixels.
    LabelWelcome->setMaximumWidth(QFontMetrics(bold).averageCharWidth() * 60);
    LabelLogin = new QLabel(this);
    outer->addWidget(LabelWelcome);
    outer->addWidget(LabelLogin);

    auto *form = new QFormLayout;
    LabelDepartment = new QLabel(this);
    LabelUserName = new QLabel(this);
    LabelPassword = new QLabel(this);
    Department = new QComboBox(this);
    Department->setObjectName(QStringLiteral("Department"));
    Department->setEditable(false);
    Department->setMinimumWidth(200);
    UserName = new QComboBox(this);
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setEditable(true);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    form->addRow(LabelDepartment, Department);
    form->addRow(LabelUserName, UserName);
    form->addRow(LabelPassword, Password);
    outer->addLayout(form);
    LabelWait = new QLabel(this);
    LabelWait->setObjectName(QStringLiteral("LabelWait"));
    LabelWait->setAlignment(Qt::AlignCenter);
    LabelWait->hide();
    outer->addWidget(LabelWait);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter in any box reaches the dialog and presses this button: one try
    // per key press, never a second one with the password already cleared.
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    outer->addLayout(buttons);
    // The window follows the layout's size hint, so it grows when LabelWait appears for a wait and
    // shrinks again afterwards.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
    connect(Department, &QComboBox::currentTextChanged, this, [this] { DepartmentChange(); });
}

void TLoginForm::InitUI()
{
    setWindowTitle(text("LoginForm_Caption"));
    LabelWelcome->setText(text("LoginForm_Welcome") + applicationName());
    LabelLogin->setText(text("LoginForm_Login"));
    LabelDepartment->setText(text("LoginForm_Department"));
    LabelUserName->setText(text("LoginForm_UserName"));
    LabelPassword->setText(text("LoginForm_Password"));
    Button1->setText(text("LoginForm_Button1"));
    Button2->setText(text("LoginForm_Button2"));
}

// Fills the boxes from the department to the user name, since each change of department empties
// the name box where names are offered.
void TLoginForm::InitData()
{
    DM->InitData();
    // The departments in name order, then the change handler once.
    DM->DepartmentList.setIndexFieldNames(QStringLiteral("DepartmentName"));
    {
        // The first item added to an empty combo box becomes current and signals it; unblocked,
        // that would run DepartmentChange while the box is still being filled.
        const QSignalBlocker block(Department);
        Department->clear();
        for (DM->DepartmentList.First(); !DM->DepartmentList.Eof(); DM->DepartmentList.Next())
            Department->addItem(DM->DepartmentList.FieldByName(QStringLiteral("DepartmentName")).AsString());
        Department->setCurrentIndex(-1);
    }
    DepartmentChange();

    // The last login's department and user from userconfig; missing rows are
    // added empty so that a successful login can fill them.
    QString department;
    QString userName;
    if (DM_DataAccessForm) {
        KzDataSet &config = DM_DataAccessForm->UserConfig;
        for (const char *name : {"DepartmentName", "UserName"}) {
            const QString key = QLatin1String(name);
            if (config.Locate(QStringLiteral("configname"), key)) {
                (key == QLatin1String("DepartmentName") ? department : userName) =
                    config.FieldByName(QStringLiteral("configvalue")).AsString();
            } else if (config.Active()) {
                config.Append();
                config.FieldByName(QStringLiteral("configname")).setValue(key);
                config.Post();
            }
        }
        QString kind;
        if (DM_DataAccessForm->userConfigValue(QStringLiteral("UISetting"), &kind)) {
            bool ok = false;
            // A stored text that is no number leaves the current style alone.
            const int value = kind.trimmed().toInt(&ok);
            if (ok) {
                DM_DataAccessForm->FUISetting = value;
                SetUIStyle(value);
            }
        }
    }
    // A stored department wins, even one that is no longer in the list; the guess is only for a
    // start without any.
    if (department.isEmpty())
        preselectOnlyChoice(&department, &userName);
    const int index = Department->findText(department);
    Department->setCurrentIndex(index);
    // An index of -1 is no change from the reset above, so no signal comes and the handler is
    // called directly.
    if (index < 0)
        DepartmentChange();
    // Comes last: set any earlier, the name would be wiped by DepartmentChange.
    UserName->setEditText(userName);
}

// Leaves both strings untouched unless it is sure. Users in A, A and B give two departments and no
// choice; users in A and A choose A but no name; a single user in A gives both.
void TLoginForm::preselectOnlyChoice(QString *department, QString *userName) const
{
    // A first start: where only one department has users (a new database:
    // 管理部 with admin), it is chosen, and its user when it is the only one
    // and names are offered.
    QStringList departments;
    QStringList users;
    KzDataSet &list = DM->UserList;
    list.setIndexFieldNames(QString());
    for (list.First(); !list.Eof(); list.Next()) {
        const QString name = list.FieldByName(QStringLiteral("departmentname")).AsString();
        // A department that the box doesn't offer could not be selected, so its users don't count.
        if (Department->findText(name) < 0)
            continue;
        if (!departments.contains(name))
            departments << name;
        users << list.FieldByName(QStringLiteral("user_name")).AsString();
    }
    if (departments.size() != 1)
        return;
    *department = departments.first();
    if (ShowUser && users.size() == 1)
        *userName = users.first();
}

void TLoginForm::DepartmentChange()
{
    // Without offered names the box is plain typing, and what was typed survives a change of
    // department.
    if (!ShowUser)
        return;
    UserName->clear();
    UserName->setEditText(QString());
    const QString department = Department->currentText();
    KzDataSet &users = DM->UserList;
    users.setIndexFieldNames(QStringLiteral("DepartmentName"));
    for (users.First(); !users.Eof(); users.Next())
        if (users.FieldByName(QStringLiteral("departmentname")).AsString() == department)
            UserName->addItem(users.FieldByName(QStringLiteral("user_name")).AsString());
    // Takes back the selection that the first added item brought, so that nobody is chosen
    // unasked.
    UserName->setCurrentIndex(-1);
}

void TLoginForm::showEvent(QShowEvent *event)
{
    TSetForm::showEvent(event);
    Password->setFocus();
    // Called last, when the base class has handled the event and the focus is set, so the listener
    // finds the dialog ready.
    if (g_shownListener)
        g_shownListener(this);
}

void TLoginForm::DoAction()
{
    // The disabled button alone is not enough, since DoAction is public and can be called directly
    // during the wait.
    if (m_waiting)
        return;
    const QString department = Department->currentText();
    const QString userName = UserName->currentText();
    const QString password = Password->text();
    // A box left empty is no wrong try: say which one.
    if (department.isEmpty() || userName.trimmed().isEmpty()) {
        QWidget *missing = department.isEmpty() ? static_cast<QWidget *>(Department) : UserName;
        KzClientMessages::showInformation(
            text(department.isEmpty() ? "LoginForm_NoDepartment" : "LoginForm_NoUserName"));
        missing->setFocus();
        return;
    }
    // Picked anew for each try, so a replaced verifier counts from the next press. Without the
    // data-access module the default refuses every password.
    const Verifier verify = g_verifier ? g_verifier : Verifier([](const QString &id, const QString &pw) {
        return DM_DataAccessForm && DM_DataAccessForm->VerifyUserPassword(id, pw);
    });

    // The rows of exactly this department and user, in list order; the first
    // whose password proof succeeds logs in.
    KzDataSet &users = DM->UserList;
    users.setIndexFieldNames(QString());
    for (users.First(); !users.Eof(); users.Next()) {
        // Compared as typed: only the check for an empty box trims, so "admin " doesn't find
        // "admin" and ends as a failure.
        if (users.FieldByName(QStringLiteral("departmentname")).AsString() != department
            || users.FieldByName(QStringLiteral("user_name")).AsString() != userName)
            continue;
        const QString userId = users.FieldByName(QStringLiteral("User_ID")).AsString();
        // A refused row doesn't end the search: two rows with the same department and name but
        // different IDs each get their proof.
        if (!verify(userId, password))
            continue;
        KzLoginUser user;
        user.groupId = users.FieldByName(QStringLiteral("Right_Module_ID")).AsString();
        user.userId = userId;
        user.userName = users.FieldByName(QStringLiteral("User_Name")).AsString();
        user.userSex = users.FieldByName(QStringLiteral("User_Sex")).AsString();
        user.department = department;
        succeeded(user);
        return;
    }
    // Asked only once no row has logged in. The answer picks the message alone; either way the try
    // counts as a failure and brings the wait.
    failed(DM->WithoutGroup(department, userName) ? "LoginForm_NoGroup" : "LoginForm_LoginFail");
}

void TLoginForm::failed(const char *messageKey)
{
    KzClientMessages::showInformation(text(messageKey));
    ++FailCount;
    // The count is raised first, so the first failure already waits for waitAfter(1), 3000 ms.
    const int wait = waitAfter(FailCount);
    if (g_waiter)
        g_waiter(this, wait);
    else
        waitRefusingInput(wait);
    // After the wait, when the boxes are enabled again: a disabled box could not take the focus.
    Password->clear();
    Password->setFocus();
}

void TLoginForm::succeeded(const KzLoginUser &user)
{
    FailCount = 0;
    // The server refuses writes before the first proof: the opening entry
    // follows it.
    if (!m_openLogged) {
        SetSystemLogByOpen(kOpenSoft);
        // Set only after the entry is written; if that throws, the flag stays false and
        // FormDestroy writes no closing entry.
        m_openLogged = true;
    }
    if (g_target) {
        if (g_target->hasSession()) {
            // The same user again: the running session is kept as it is, and neither logIn nor the
            // storing of the names follows.
            if (g_target->sessionUserId() == user.userId) {
                accept();
                return;
            }
            // Before logIn, so that the previous user's session is dropped before the new user is
            // set.
            g_target->reLogin();
        }
        g_target->logIn(user);
    }
    storeUserConfig(user.department, UserName->currentText());
    accept();
}

void TLoginForm::storeUserConfig(const QString &department, const QString &userName)
{
    if (!DM_DataAccessForm || !DM_DataAccessForm->FUserConfigConnection)
        return;
    KzDataSet &config = DM_DataAccessForm->UserConfig;
    for (const auto &[key, value] :
         {std::pair{QStringLiteral("DepartmentName"), department}, std::pair{QStringLiteral("UserName"), userName}}) {
        if (config.Locate(QStringLiteral("configname"), key)) {
            // Equal text alone is not enough to skip the row: a null value is still written, even
            // where the new value is empty.
            if (config.FieldByName(QStringLiteral("configvalue")).AsString() == value
                && !config.FieldByName(QStringLiteral("configvalue")).IsNull())
                continue;
            config.Edit();
        } else {
            config.Append();
            config.FieldByName(QStringLiteral("configname")).setValue(key);
        }
        config.FieldByName(QStringLiteral("configvalue")).setValue(value);
        config.Post();
    }
    // A login with the names already stored changes nothing and sends no update.
    if (config.ChangeCount() > 0) {
        DM_DataAccessForm->FUserConfigConnection->UpdateData(QStringLiteral("userconfig"), QStringLiteral("configname"),
                                                             QList<KzDeltaPacket>{config.Delta()}, QString());
        // Only after the update has returned; if it throws, the changes stay in the log.
        config.MergeChangeLog();
    }
}

void TLoginForm::FormDestroy(QObject *Sender)
{
    if (m_openLogged) {
        // A closing entry that fails with KzError is only reported, so that the base class still
        // gets its turn below.
        try {
            SetSystemLogByClose(kOpenSoft);
        } catch (const KzError &e) {
            qWarning("KzClient: the closing log entry was not written: %s", qUtf8Printable(e.message()));
        }
    }
    TSetForm::FormDestroy(Sender);
}

// Failures 1 to 3 wait 3 seconds each; the fourth jumps to 4 * 5000 = 20 seconds, the fifth to 25.
int TLoginForm::waitAfter(int failures)
{
    return failures < 4 ? 3000 : failures * 5000;
}

void TLoginForm::waitRefusingInput(int ms)
{
    // The boxes are disabled and say how long: keys and clicks meanwhile go
    // nowhere (held back, they would arrive after the wait as a new try, the
    // key that closed the failure box among them).
    setWaiting(true);
    QElapsedTimer elapsed;
    elapsed.start();
    // A nested loop: painting and timers go on while this call, and with it DoAction, doesn't
    // return until the time is up.
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(200);
    // Captures locals by reference, which holds because the timer that calls it ends with this
    // function.
    const auto show = [&] { showWaitLeft(ms - int(elapsed.elapsed())); };
    connect(&tick, &QTimer::timeout, &loop, show);
    // The first tick comes only after 200 ms, so the first number is shown by hand.
    show();
    tick.start();
    // Precise: a coarse timer may end early, and the server, which keeps the
    // same wait, would then refuse the next proof unchecked.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    setWaiting(false);
}

void TLoginForm::setWaiting(bool waiting)
{
    // The one place where the flag changes, together with the boxes, so the two can't disagree.
    m_waiting = waiting;
    for (QWidget *w : std::initializer_list<QWidget *>{Department, UserName, Password, Button1, Button2})
        w->setEnabled(!waiting);
    LabelWait->setVisible(waiting);
    if (!waiting)
        LabelWait->clear();
}

// 2001 ms left show 3, 2000 show 2, and a late tick with nothing left still shows 1.
void TLoginForm::showWaitLeft(int ms)
{
    // Whole seconds, rounded up: "1" until the boxes open again.
    const int seconds = qMax(1, (ms + 999) / 1000);
    LabelWait->setText(text("LoginForm_WaitSeconds").arg(seconds));
}

void TLoginForm::keyPressEvent(QKeyEvent *event)
{
    // Esc does not end the wait either.
    if (m_waiting) {
        // Accepted but not passed on: the base class never sees the key, and it doesn't travel to
        // a parent widget.
        event->accept();
        return;
    }
    TSetForm::keyPressEvent(event);
}

void TLoginForm::closeEvent(QCloseEvent *event)
{
    if (m_waiting) {
        // Ignoring the event keeps the window open while the nested loop still runs on this
        // object.
        event->ignore();
        return;
    }
    TSetForm::closeEvent(event);
}

void TLoginForm::setTarget(IKzLoginTarget *target)
{
    g_target = target;
}

IKzLoginTarget *TLoginForm::target()
{
    return g_target;
}

// An empty function brings back the default proof, as DoAction tests for it.
void TLoginForm::setVerifier(Verifier verifier)
{
    g_verifier = std::move(verifier);
}

// A waiter replaces the whole wait: the boxes then stay enabled and waiting() stays false unless
// it sees to that itself.
void TLoginForm::setWaiter(Waiter waiter)
{
    g_waiter = std::move(waiter);
}

void TLoginForm::setShownListener(std::function<void(TLoginForm *)> listener)
{
    g_shownListener = std::move(listener);
}
