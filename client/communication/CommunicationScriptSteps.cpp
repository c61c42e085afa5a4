// The communication verbs. The mail ones act in the mail window (command 3)
// as a user would: an account added through its new-account item and
// dialog, every account received through its receive buttons, waiting until
// each pass has ended.
#include "client/communication/CommunicationScriptSteps.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>

#include "client/communication/IMForm.h"
#include "client/communication/IncomingForm.h"
#include "client/communication/MailEdit.h"
#include "client/communication/MailManager.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/NoteManager.h"
#include "client/communication/TelephoneBox.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/core/UDPConnection.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "common/types/KzError.h"

namespace {

// Shared by the steps below, so that they are all registered under the same module name.
const QString kModule = QStringLiteral("communication");

// HOST:PORT → host and port; false when the port is not a number.
bool hostAndPort(const QString &text, QString *host, int *port)
{
    // The last colon splits, so a host with colons of its own keeps them: "::1:110" gives host
    // "::1" and port 110. Without a colon the index is -1, left() returns the whole text, the port
    // is 0 and the result is false. A text that starts with its only colon has no host and is
    // refused as well.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    *host = text.left(colon);
    *port = colon > 0 ? text.mid(colon + 1).toInt(&ok) : 0;
    // Ports run from 1 to 65535: "mail:65535" passes, while "mail:0", "mail:65536" and "mail:pop"
    // do not.
    return ok && *port > 0 && *port < 65536;
}

// The counts of the passes since the step began; kept while the step waits.
struct ReceiveWatch
{
    // A QPointer turns null when the data module is destroyed, so a step that comes back after a
    // wait can test it before use.
    QPointer<TMailManagerDMForm> dm;
    int total = 0;
    QStringList failures;
    QMetaObject::Connection connection;
    // Tells the first call of the handler from the repeated ones: false means connect and press
    // the buttons, true means just look whether the passes have ended. It is reset at the end,
    // because the same watch serves the next mail-receive of the script.
    bool started = false;
};

// A send started by mail-send, kept while the step waits for it.
struct SendWatch
{
    QPointer<TMailManagerDMForm> dm;
    // Summed from the sendFinished signals that arrive while the step waits.
    int sent = 0, failed = 0;
    bool started = false;
    QMetaObject::Connection connection;
    // The failure list, answered with Cancel while the send runs.
    std::optional<KzRequestPlay<KzMailFailedLinesAsking>> failedLines;
};

// A window as its command opens it: the open one named `name`, or a new one
// made through the form registry.
template <typename Form>
Form *openedOrNewWindow(KzScriptRun &run, const QString &name)
{
    // The cast also turns away a window that has the name but is of another class; a new one is
    // then made.
    if (auto *open = qobject_cast<Form *>(run.findWindow(name)))
        return open;
    // The registry hands out plain widgets, so the result is cast back to Form. A form that is not
    // registered and a maker that returns something else both end as null, which the callers
    // report.
    const KzFormEntry *entry = kzFormRegistry().find(KzFormRegistry::classNameOf<Form>());
    auto *window = entry ? qobject_cast<Form *>(entry->create(nullptr)) : nullptr;
    if (!window)
        return nullptr;
    // Created() keeps AfterConstruction from running a second time on a window whose maker has
    // already called it. It comes before show(), so the window appears fully set up.
    if (!window->Created())
        window->AfterConstruction();
    window->show();
    return window;
}

// A composer the run opened asks its closing question where the run's other
// questions go (recorded, answered No: its content is dropped), never in a
// box of its own that nobody would answer.
void askComposerQuestionsAsTheRun()
{
    // The question is set on the class, not on one composer, so it can be in place before the
    // composer exists. The composer expects a QMessageBox button as an int, hence the translation:
    // Yes stays Yes, and whatever else the run answers becomes No.
    TMailEditForm::setCloseQuestion([](const QString &text, bool) {
        return KzClientMessages::ask(text, QString()) == KzClientMessages::Yes ? int(QMessageBox::Yes)
                                                                               : int(QMessageBox::No);
    });
}

// The mail window as command 3 opens it.
TMailManagerForm *mailWindow(KzScriptRun &run)
{
    return openedOrNewWindow<TMailManagerForm>(run, QStringLiteral("MailManagerForm"));
}

// A call that rang and waits for its pop-up.
struct CallWatch
{
    // The pop-ups visible before the ring. The new call's pop-up is recognised by not being in
    // this list.
    QList<QPointer<TIncomingForm>> before;
    // Keeps a repeated handler call from ringing again while the pop-up of the first ring is still
    // awaited.
    bool rang = false;
};

TCallCenterForm *callCenter()
{
    // topLevelWidgets lists hidden widgets too, so the call centre is found although it is not on
    // the screen.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *center = qobject_cast<TCallCenterForm *>(w))
            return center;
    return nullptr;
}

QList<QPointer<TIncomingForm>> popUps()
{
    // Hidden pop-ups are left out, so one that was closed but not yet deleted does not count. The
    // entries are QPointers because the list is kept across retries, during which a pop-up may be
    // destroyed.
    QList<QPointer<TIncomingForm>> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TIncomingForm *>(w); f && f->isVisible())
            found << f;
    return found;
}

// The short-message window as command 41 opens it (its rights checked by
// the main window); null when it did not open.
TNoteManagerForm *noteWindow()
{
    // The command runs only while there is no window, so a second call returns the one already
    // open. instance() is asked again afterwards, since the command may have opened nothing.
    if (!TNoteManagerForm::instance())
        KzMainWindowServices::ClickCommand(KzMainWindowServices::NoteWindowCommand);
    return TNoteManagerForm::instance();
}

// A button of the window as a command for runInDialog.
QString clickIntoDialog(KzScriptRun &run, QPushButton *button, const QString &dialogName,
                        const std::function<QString(QDialog &)> &act)
{
    // click() does nothing on a disabled button, and no dialog would follow; the refusal is
    // therefore reported before runInDialog is entered.
    if (!button->isVisible() || !button->isEnabled())
        return QStringLiteral("the button %1 is not offered").arg(button->objectName());
    // runInDialog takes an action, so a local one passes its trigger on to the button. It lives on
    // the stack: it must not be used after runInDialog returns, and its connection goes with it.
    QAction click;
    QObject::connect(&click, &QAction::triggered, button, &QPushButton::click);
    return KzScriptActions::runInDialog(run, &click, dialogName, act);
}

// The rows of the recipient list marked sent.
int sentRows(TNoteManagerForm &window)
{
    KzDataSet &list = window.NoteDataSet;
    if (!list.Active())
        return 0;
    // A negative index means that the set has no such field; the loop then does not run and the
    // result is 0. Otherwise rows marked true, false, true give 2.
    const int column = list.fieldIndex(QStringLiteral("Cust_Demand1"));
    int sent = 0;
    for (int r = 0; column >= 0 && r < list.RecordCount(); ++r)
        sent += list.valueAt(r, column).toBool() ? 1 : 0;
    return sent;
}

void stepSmsAccount(KzScriptRun &run, const QStringList &args, const QString &)
{
    // Up to this point nothing has been touched, so returning early leaves no half-done work
    // behind.
    if (!run.waitForMainWindow())
        return;
    const QString verb = QStringLiteral("sms-account");
    TNoteManagerForm *window = noteWindow();
    if (!window) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("no short-message window")));
        return;
    }
    const QString why =
        clickIntoDialog(run, window->Button_Account, QStringLiteral("SetNoteAccountForm"), [&args](QDialog &dialog) {
            // Each line depends on the one before: the password is typed only if the name went in,
            // and OK is pressed only if both did. The first problem is thus the one reported, and
            // a half-filled dialog is never confirmed.
            QString problem = KzScriptActions::typeInto(dialog, QStringLiteral("Note_Config_AccountName"), args.at(0));
            if (problem.isEmpty())
                problem = KzScriptActions::typeInto(dialog, QStringLiteral("Note_Config_Password"), args.at(1));
            return problem.isEmpty() ? KzScriptActions::press(dialog, QStringLiteral("Button_OK")) : problem;
        });
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepSmsCustomer(KzScriptRun &run, const QStringList &, const QString &)
{
    if (!run.waitForMainWindow())
        return;
    const QString verb = QStringLiteral("sms-customer");
    // The customer window's own command, on its current customer.
    QObject *customers =
        DM_ClientForm ? DM_ClientForm->GetDataModule(QString::fromLatin1(ICustomerManagerDM::RegistryName)) : nullptr;
    // The action is looked up by its object name under the customer data module. A missing module,
    // a missing action and a disabled one share the same outcome below.
    auto *command = customers ? customers->findChild<QAction *>(QStringLiteral("SendNote")) : nullptr;
    if (!command || !command->isEnabled()) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("no short-message command")));
        return;
    }
    // Emptied before the trigger, so that whatever is found afterwards was said by this command.
    run.messages().clear();
    command->trigger();
    TNoteManagerForm *window = TNoteManagerForm::instance();
    // A message counts as failure even when the window exists, because the window may have been
    // open since an earlier step.
    if (!window || !run.messages().isEmpty()) {
        run.finishStep(KzScriptActions::outcome(
            verb, KzScriptActions::messagesOr(run, QStringLiteral("no short-message window"))));
        return;
    }
    // RecordCount is asked only of an open set; a closed one is reported as 0 recipients.
    run.finishStep(QStringLiteral("script: sms-customer -> %1 recipients")
                       .arg(window->NoteDataSet.Active() ? window->NoteDataSet.RecordCount() : 0));
}

// sms-account, sms-customer: the short-message account and its recipients.
void addNoteRecipientSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("sms-account"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("sms-account NAME PASSWORD"), .module = kModule, .handler = stepSmsAccount});
    // fewest and most bound the number of arguments; 0 and 0 make a verb that takes none.
    steps.add({.verb = QStringLiteral("sms-customer"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("sms-customer"), .module = kModule, .handler = stepSmsCustomer});
    // clang-format on
}

void stepSmsSend(KzScriptRun &run, const QStringList &, const QString &rest)
{
    if (!run.waitForMainWindow())
        return;
    const QString verb = QStringLiteral("sms-send");
    // Unlike sms-account, this step does not open the window: the recipients must already be
    // listed in it, for instance by sms-customer.
    TNoteManagerForm *window = TNoteManagerForm::instance();
    if (!window) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("no short-message window")));
        return;
    }
    QString why =
        clickIntoDialog(run, window->Button_Edit, QStringLiteral("SetNoteContentForm"), [&rest](QDialog &dialog) {
            auto *memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
            if (!memo)
                return QStringLiteral("the dialog has no box Memo");
            // The rest of the line is taken as one text, so a message of several words needs no
            // joining of arguments.
            memo->setPlainText(rest);
            return KzScriptActions::press(dialog, QStringLiteral("Button_OK"));
        });
    // Send is pressed only once the content dialog has been confirmed; otherwise the window would
    // send with whatever text it had before.
    if (!why.isEmpty()) {
        run.finishStep(KzScriptActions::outcome(verb, why));
        return;
    }
    // Cleared after the dialog, not before it, so that only messages from the sending itself are
    // judged below.
    run.messages().clear();
    window->Button_Send->click();
    // Invalid and repeated numbers were cleaned away before sending:
    // the rows left are the ones sent or not.
    const int listed = window->NoteDataSet.Active() ? window->NoteDataSet.RecordCount() : 0;
    // The window's own closing notice is not a failure.
    QStringList failures = run.messages();
    // removeAll compares whole texts, so the notice must be built from the same UI key that the
    // window uses.
    failures.removeAll(kzUiText(QStringLiteral("NoteManagerForm_SendCompleted")));
    const int sent = sentRows(*window);
    // Messages decide the outcome only if no row was sent. After a partial success the counts are
    // reported instead, and the messages are dropped.
    if (!failures.isEmpty() && sent == 0) {
        run.finishStep(KzScriptActions::outcome(verb, failures.join(u' ')));
        return;
    }
    // Unsent rows count as failed: with five rows listed and three marked sent, the line reads "3
    // sent, 2 failed".
    run.finishStep(QStringLiteral("script: sms-send -> %1 sent, %2 failed").arg(sent).arg(listed - sent));
}

void stepSmsActivity(KzScriptRun &run, const QStringList &, const QString &)
{
    if (!run.waitForMainWindow())
        return;
    const QString verb = QStringLiteral("sms-activity");
    TNoteManagerForm *window = TNoteManagerForm::instance();
    // A missing window, a hidden button and a disabled one are treated alike, since none of them
    // offers the command to a user.
    if (!window || !window->Button_AddActive->isVisible() || !window->Button_AddActive->isEnabled()) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("activities are not offered")));
        return;
    }
    run.messages().clear();
    window->Button_AddActive->click();
    QStringList failures = run.messages();
    const QString done = kzUiText(QStringLiteral("NoteManagerForm_SaveActiveCompleted"));
    // removeAll returns how many entries it took out, so one call both proves that the success
    // notice came and strips it from the failures.
    const bool saved = failures.removeAll(done) > 0;
    // There are three results. The notice alone gives an empty reason, which is success; no
    // message at all gives "nothing saved"; and remaining messages are reported as the reason,
    // even when the notice was among them.
    run.finishStep(KzScriptActions::outcome(verb,
                                            saved && failures.isEmpty() ? QString()
                                                : failures.isEmpty()    ? QStringLiteral("nothing saved")
                                                                        : failures.join(u' ')));
}

// sms-send, sms-activity: sending the message and what it records.
void addNoteSendSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("sms-send"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("sms-send TEXT"), .module = kModule, .handler = stepSmsSend});
    steps.add({.verb = QStringLiteral("sms-activity"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("sms-activity"), .module = kModule, .handler = stepSmsActivity});
    // clang-format on
}

void addNoteSteps(KzScriptSteps &steps)
{
    addNoteRecipientSteps(steps);
    addNoteSendSteps(steps);
}

// The events run until `done` holds or the time is up; whether it held.
bool waitUntil(const std::function<bool()> &done, int ms)
{
    // The condition is tested before the clock, so it is evaluated at least once, and one that
    // already holds returns true without waiting.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The time is looked at between rounds only, so the wait can run past the limit by about
        // one round plus the time that the condition itself takes.
        if (clock.elapsed() > ms)
            return false;
        // A nested loop of about 100 ms lets timers, sockets and windows work between two tests.
        // Sleeping instead would block the very events that the condition waits for.
        QEventLoop loop;
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The message window as command 66 makes it.
TIMForm *imWindow(KzScriptRun &run)
{
    return openedOrNewWindow<TIMForm>(run, QStringLiteral("IMForm"));
}

QList<TChatRoomForm *> chatRooms(const QString &partner)
{
    // allWidgets is searched rather than the top-level ones, so a room placed inside another
    // widget is found too.
    QList<TChatRoomForm *> rooms;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *room = qobject_cast<TChatRoomForm *>(w); room && room->ReceiveUserName() == partner)
            rooms << room;
    return rooms;
}

// The last message from the partner a chat room with the partner shows.
QString lastMessageFrom(const QString &partner)
{
    for (TChatRoomForm *room : chatRooms(partner)) {
        KzDataSet &ds = room->Messages;
        const int from = ds.fieldIndex(QStringLiteral("SendUserName"));
        const int msg = ds.fieldIndex(QStringLiteral("IM_Msg"));
        // Walks from the last row upwards and stops at the first one sent by the partner, so one's
        // own later messages are passed over: with rows partner, partner, own, the middle one is
        // returned. A closed set starts at -1 and a missing field fails the condition; either way
        // the next room is tried.
        for (int r = ds.Active() ? ds.RecordCount() - 1 : -1; r >= 0 && from >= 0 && msg >= 0; --r)
            if (ds.valueAt(r, from).toString() == partner)
                return ds.valueAt(r, msg).toString();
    }
    return QString();
}

void stepImSend(KzScriptRun &run, const QStringList &args, const QString &rest)
{
    if (!run.waitForMainWindow())
        return;
    const QString verb = QStringLiteral("im-send");
    const QString user = args.at(0);
    // rest still contains the user, so the first field is cut off: "USER hello there" gives "hello
    // there". Taking it from rest keeps the message in one piece.
    const QString text = rest.section(QLatin1Char(' '), 1).trimmed();
    TIMForm *window = imWindow(run);
    if (!window) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("no message window")));
        return;
    }
    // The user's node once it shows the user on line.
    const bool online = waitUntil(
        [window, &user] {
            // Runs in every round for up to a minute, asking for a fresh user list before the tree
            // is updated, so that a user who comes on line meanwhile is noticed. Without a
            // connection or its UDP client, just the tree is refreshed.
            TDM_ConnectionForm *c = DM_DataAccessForm ? DM_DataAccessForm->ConnectionForm() : nullptr;
            if (c && c->UDPClient)
                c->UDPClient->RefreshUserList();
            window->RefreshOnlineState();
            // The node is looked up anew after each refresh, so no node pointer is kept from one
            // round to the next.
            return window->isOnlineNode(window->userNode(user));
        },
        60000);
    if (!online) {
        run.finishStep(KzScriptActions::outcome(verb, user + QStringLiteral(" is not on line")));
        return;
    }
    // The send command works on the selection, so the user's node must be current before the
    // command is triggered.
    window->KzTreeView1->setCurrentItem(window->userNode(user));
    // Noted before the trigger, so that the room it opens can be told from rooms with the same
    // user that were already there.
    const QList<TChatRoomForm *> before = chatRooms(user);
    run.messages().clear();
    window->Menu_SendBySelected->trigger();
    TChatRoomForm *room = nullptr;
    // A room counts only if it was not in the earlier list; if none is new, the step ends with the
    // messages or "no chat room".
    for (TChatRoomForm *r : chatRooms(user))
        if (!before.contains(r))
            room = r;
    if (!room) {
        run.finishStep(
            KzScriptActions::outcome(verb, KzScriptActions::messagesOr(run, QStringLiteral("no chat room"))));
        return;
    }
    room->Memo->setPlainText(text);
    room->Button_Send->click();
    // An empty reason stands for success here, so a send that raised no message is reported as
    // done.
    run.finishStep(KzScriptActions::outcome(verb, run.messages().join(u' ')));
}

void stepImWait(KzScriptRun &run, const QStringList &args, const QString &)
{
    if (!run.waitForMainWindow())
        return;
    const QString user = args.at(0);
    bool ok = false;
    // toInt returns 0 and clears ok for text that is no number; zero and negative values are
    // refused with it.
    const int seconds = args.at(1).toInt(&ok);
    if (!ok || seconds <= 0) {
        run.finishStep(KzScriptActions::outcome(QStringLiteral("im-wait"), QStringLiteral("SECONDS expected")));
        return;
    }
    QString text;
    // The return value is not needed, because text itself tells whether a message was found. A
    // message that a room already shows when the step starts counts too, and the wait then ends at
    // once. SECONDS becomes milliseconds: 30 waits up to 30000.
    waitUntil(
        [&] {
            // The rooms are searched afresh each time, so a room that opens during the wait is
            // included.
            text = lastMessageFrom(user);
            return !text.isEmpty();
        },
        seconds * 1000);
    if (text.isEmpty())
        run.finishStep(KzScriptActions::outcome(QStringLiteral("im-wait"), QStringLiteral("no message from ") + user));
    else
        run.finishStep(QStringLiteral("script: im-wait -> ") + text);
}

void addIMSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("im-send"), .fewest = 2, .most = -1,
               .usage = QStringLiteral("im-send USER TEXT"), .module = kModule, .handler = stepImSend});
    steps.add({.verb = QStringLiteral("im-wait"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("im-wait USER SECONDS"), .module = kModule, .handler = stepImWait});
    // clang-format on
}

void stepMailAccount(KzScriptRun &run, const QStringList &args, const QString &)
{
    if (!run.waitForMainWindow())
        return;
    QString popHost, smtpHost;
    int popPort = 0, smtpPort = 0;
    // Both addresses are split before the window is touched, so a wrong argument leaves no dialog
    // open.
    if (!hostAndPort(args.at(2), &popHost, &popPort) || !hostAndPort(args.at(3), &smtpHost, &smtpPort)) {
        run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-account"), QStringLiteral("HOST:PORT expected")));
        return;
    }
    TMailManagerForm *window = mailWindow(run);
    if (!window || !window->MenuConfig_New) {
        run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-account"), QStringLiteral("no mail window")));
        return;
    }
    // The window's new-account item; its dialog filled as a
    // user would, then OK.
    const QString why = KzScriptActions::runInDialog(
        run, window->MenuConfig_New, QStringLiteral("MailConfigForm"), [&](QDialog &dialog) {
            using KzScriptActions::typeInto;
            // Pairs the object name of an input box with its text. The arguments come as NAME
            // ADDRESS POP3 SMTP USER PASSWORD, so 2 and 3 appear here as the hosts split from
            // them, and their ports follow separately below.
            const QList<QPair<QString, QString>> boxes{
                {QStringLiteral("AccountName"), args.at(0)}, {QStringLiteral("MailAddress"), args.at(1)},
                {QStringLiteral("POPServer"), popHost},      {QStringLiteral("SMTPServer"), smtpHost},
                {QStringLiteral("POPAccount"), args.at(4)},  {QStringLiteral("POPPassword"), args.at(5)},
            };
            // Stops at the first box that cannot be filled, and its problem becomes the step's
            // outcome; the dialog is then not confirmed.
            for (const auto &[box, text] : boxes)
                if (QString problem = typeInto(dialog, box, text); !problem.isEmpty())
                    return problem;
            for (const auto &[box, port] :
                 {qMakePair(QStringLiteral("POPPort"), popPort), qMakePair(QStringLiteral("SMTPPort"), smtpPort)}) {
                // The ports are spin boxes, which take a number instead of typed text.
                auto *spin = dialog.findChild<QSpinBox *>(box);
                if (!spin)
                    return QStringLiteral("the dialog has no box ") + box;
                // QSpinBox limits a value to its own range without a word, so a port outside the
                // range of the box would be stored as the nearest bound.
                spin->setValue(port);
            }
            return KzScriptActions::press(dialog, QStringLiteral("KzButton1"));
        });
    run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-account"), why));
}

// mail-account, mail-receive: the mail window's account and its receiving.
void addMailReceiveSteps(KzScriptSteps &steps)
{
    steps.add({.verb = QStringLiteral("mail-account"),
               .fewest = 6,
               .most = 6,
               .usage = QStringLiteral("mail-account NAME ADDRESS POP3HOST:PORT SMTPHOST:PORT USER PASSWORD"),
               .module = kModule,
               .handler = stepMailAccount});
    // The handler is called repeatedly for one step. The first call connects and presses the
    // receive buttons, later calls look whether passes are still running and ask for another
    // retry, and the last one reports and resets. The shared watch carries the state between these
    // calls, since a handler's local variables do not survive them.
    steps.add(
        {.verb = QStringLiteral("mail-receive"),
         .fewest = 0,
         .most = 0,
         .usage = QStringLiteral("mail-receive"),
         .module = kModule,
         .handler = [watch = std::make_shared<ReceiveWatch>()](KzScriptRun &run, const QStringList &, const QString &) {
             if (!run.waitForMainWindow())
                 return;
             if (!watch->started) {
                 TMailManagerForm *window = mailWindow(run);
                 if (!window) {
                     run.finishStep(
                         KzScriptActions::outcome(QStringLiteral("mail-receive"), QStringLiteral("no mail window")));
                     return;
                 }
                 watch->dm = TMailManagerDMForm::instance();
                 watch->total = 0;
                 watch->failures.clear();
                 // Connected before the buttons are pressed, so that a pass which ends at once is
                 // still counted. The data module is the context object, which ends the connection
                 // with it. The lambda holds a plain pointer to the watch, which the handler keeps
                 // alive.
                 watch->connection =
                     QObject::connect(watch->dm, &TMailManagerDMForm::receiveFinished, watch->dm,
                                      [w = watch.get()](const QString &, int count, bool, const QStringList &failures) {
                                          // A negative count must not lower the total: passes of
                                          // 3, -1 and 2 give 5.
                                          w->total += qMax(count, 0);
                                          w->failures << failures;
                                      });
                 // From here on a repeated call skips the pressing, so no account is triggered
                 // twice by one step.
                 watch->started = true;
                 // Each account's receive button of the window, as a
                 // user presses them one after another.
                 for (QAction *account : std::as_const(window->MenuAccounts))
                     if (account->isVisible() && account->isEnabled())
                         account->trigger();
             }
             // If the data module is gone there is nothing left to wait for, and the step ends
             // with what was counted so far.
             if (watch->dm && watch->dm->ReceivingCount() > 0) {
                 run.retryLater(QStringLiteral("mail-receive: the receive did not end"));
                 return;
             }
             // Left connected, this lambda would still be there at the next mail-receive, and each
             // pass would then be added twice.
             QObject::disconnect(watch->connection);
             watch->started = false;
             // One failure is enough to make the outcome a failure with the texts joined; the
             // number of new mails is then left out.
             run.finishStep(watch->failures.isEmpty()
                                ? QStringLiteral("script: mail-receive -> %1 new").arg(watch->total)
                                : KzScriptActions::outcome(QStringLiteral("mail-receive"),
                                                           watch->failures.join(QLatin1Char(' '))));
         }});
}

void stepMailCompose(KzScriptRun &run, const QStringList &args, const QString &)
{
    if (!run.waitForMainWindow())
        return;
    run.messages().clear();
    // The composer as command 27 and the other modules open
    // it, on the addresses ("," between several).
    if (TMailEditForm *open = TMailEditForm::instance())
        delete open;
    // Comes before the composer is made, so that a question it asks is already led to the run.
    askComposerQuestionsAsTheRun();
    // Empty parts are skipped, so "A,,B" opens the composer on two addresses and a lone "," on
    // none.
    TMailEditForm::CreateByMailAddress(args.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts));
    // The composer is fetched through instance(), which is also how the later steps mail-attach
    // and mail-send find it. It therefore stays open after this step.
    TMailEditForm *composer = TMailEditForm::instance();
    if (!composer) {
        run.finishStep(
            KzScriptActions::outcome(QStringLiteral("mail-compose"),
                                     run.messages().isEmpty() ? QStringLiteral("no composer") : run.messages().last()));
        return;
    }
    composer->SelectAccountByName(args.at(0));
    composer->SubjectEdit->setText(args.at(2));
    // The text is the optional fourth argument. It goes in at the start of the body, so content
    // that the composer has already put there stays below it.
    if (args.size() > 3) {
        QTextCursor cursor = composer->KzDHTMLEdit1->Editor()->textCursor();
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(args.at(3));
    }
    run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-compose"), QString()));
}

void stepMailAttach(KzScriptRun &run, const QStringList &args, const QString &)
{
    // There is no wait for the main window, because the step needs a composer that an earlier step
    // has opened.
    TMailEditForm *composer = TMailEditForm::instance();
    QString why;
    if (!composer)
        why = QStringLiteral("no composer");
    else if (!QFileInfo(args.at(0)).isFile())
        why = QStringLiteral("no file ") + args.at(0);
    else
        composer->AddAttachment(args.at(0));
    // why is still empty if the file was handed over, and that reports success.
    run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-attach"), why));
}

// mail-compose, mail-attach, mail-send: writing a mail in the composer and sending it.
void addMailComposeSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("mail-compose"), .fewest = 3, .most = -1,
               .usage = QStringLiteral("mail-compose ACCOUNT TO SUBJECT [TEXT]"), .module = kModule,
               .handler = stepMailCompose});
    steps.add({.verb = QStringLiteral("mail-attach"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("mail-attach FILE"), .module = kModule, .handler = stepMailAttach});
    // clang-format on
    steps.add(
        {.verb = QStringLiteral("mail-send"),
         .fewest = 0,
         .most = 0,
         .usage = QStringLiteral("mail-send"),
         .module = kModule,
         .handler = [watch = std::make_shared<SendWatch>()](KzScriptRun &run, const QStringList &, const QString &) {
             // Only the first call triggers the send; calls repeated after retryLater go straight
             // to the waiting test below.
             if (!watch->started) {
                 TMailEditForm *composer = TMailEditForm::instance();
                 if (!composer) {
                     run.finishStep(
                         KzScriptActions::outcome(QStringLiteral("mail-send"), QStringLiteral("no composer")));
                     return;
                 }
                 run.messages().clear();
                 // The module, the counts and the failure-list answer are set up before the
                 // trigger, since a send may already ask or report while it runs.
                 watch->dm = TMailManagerDMForm::instance();
                 watch->sent = watch->failed = 0;
                 // Emptying the list of lines to try again means no second attempt, so a failed
                 // recipient cannot hold the script at a dialog. The optional keeps this answer in
                 // force for the length of the send, and reset() withdraws it on both ways out.
                 watch->failedLines.emplace([](KzMailFailedLinesAsking &asking) { asking.again.clear(); });
                 watch->connection = QObject::connect(watch->dm, &TMailManagerDMForm::sendFinished, watch->dm,
                                                      [w = watch.get()](const QString &, int sent, int failed, bool) {
                                                          w->sent += sent;
                                                          w->failed += failed;
                                                      });
                 // Other sends may be running already, so the count is compared with its value
                 // before the trigger rather than with zero: 1 before and 1 after means refused, 1
                 // and 2 means started.
                 const int before = watch->dm->SendingCount();
                 composer->SendMenu->trigger();
                 if (watch->dm->SendingCount() == before) {
                     // The save refused the mail: its message.
                     QObject::disconnect(watch->connection);
                     // The refused way out undoes what was set up above; started is still false,
                     // so the next mail-send begins anew.
                     watch->failedLines.reset();
                     run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-send"),
                                                             run.messages().isEmpty() ? QStringLiteral("not sent")
                                                                                      : run.messages().last()));
                     return;
                 }
                 watch->started = true;
             }
             // Waits until no send is running at all, so a send begun earlier is waited for as
             // well, and its result enters the counts if it ends meanwhile.
             if (watch->dm && watch->dm->SendingCount() > 0) {
                 run.retryLater(QStringLiteral("mail-send: the send did not end"));
                 return;
             }
             // Connection, failure-list answer and flag are all cleared before the report, so that
             // the shared watch is ready for the next mail-send.
             QObject::disconnect(watch->connection);
             watch->failedLines.reset();
             watch->started = false;
             run.finishStep(
                 QStringLiteral("script: mail-send -> %1 sent, %2 failed").arg(watch->sent).arg(watch->failed));
         }});
}

void stepMailFolder(KzScriptRun &run, const QStringList &args, const QString &)
{
    if (!run.waitForMainWindow())
        return;
    TMailManagerForm *window = mailWindow(run);
    // A window that did not open and a folder that was not found share one outcome, which names
    // the account and folder asked for.
    if (!window || !window->SelectFolder(args.at(0), args.at(1))) {
        run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-folder"),
                                                QStringLiteral("no folder ") + args.join(QLatin1Char(' '))));
        return;
    }
    // Counts the top-level items that the mail list holds once the folder is selected.
    run.finishStep(QStringLiteral("script: mail-folder -> %1 rows").arg(window->KzListView1->topLevelItemCount()));
}

void stepMailFolderAdd(KzScriptRun &run, const QStringList &, const QString &name)
{
    if (!run.waitForMainWindow())
        return;
    const QString verb = QStringLiteral("mail-folder-add");
    TMailManagerForm *window = mailWindow(run);
    // The tree's menu works on the current folder, so a script selects one first, for instance
    // with mail-folder.
    if (!window || !window->KzTreeView1->currentItem()) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("no folder is selected")));
        return;
    }
    // The tree's menu sets the states of its items as a right click opens it.
    Q_EMIT window->dxBarPopupMenu3->aboutToShow();
    // Stands as the answer unless the command turns out to be enabled. The state is read after
    // aboutToShow, whose handlers have just set it.
    QString why = QStringLiteral("the command PopupMenuNewFolder is disabled");
    if (window->PopupMenuNewFolder->isEnabled())
        why = KzScriptActions::runInDialog(
            run, window->PopupMenuNewFolder, QStringLiteral("SetMailFolderForm"), [name](QDialog &dialog) {
                // Holds the problem, not the name: empty means the text went in, and only then is
                // the button pressed.
                const QString typed = KzScriptActions::typeInto(dialog, QStringLiteral("ed_Name"), name);
                return typed.isEmpty() ? KzScriptActions::press(dialog, QStringLiteral("bn_OK")) : typed;
            });
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepMailOpen(KzScriptRun &run, const QStringList &args, const QString &)
{
    // Looks for an open window and makes none, because the mail is searched in the folder that an
    // earlier step has selected.
    auto *window = qobject_cast<TMailManagerForm *>(run.findWindow(QStringLiteral("MailManagerForm")));
    if (!window || !window->SelectMail(args.at(0))) {
        run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-open"), QStringLiteral("no mail ") + args.at(0)));
        return;
    }
    // The second list of the window holds the attachments of the mail just selected, so its count
    // is read after SelectMail.
    run.finishStep(QStringLiteral("script: mail-open -> %1 attachments").arg(window->kzListView2->count()));
}

void stepMailReply(KzScriptRun &run, const QStringList &, const QString &)
{
    auto *window = qobject_cast<TMailManagerForm *>(run.findWindow(QStringLiteral("MailManagerForm")));
    if (TMailEditForm *open = TMailEditForm::instance())
        delete open;
    askComposerQuestionsAsTheRun();
    // Without a window nothing is triggered, and the step ends as "no composer" below.
    if (window)
        window->MenuReply->trigger();
    // The earlier composer was deleted above, so an instance found now can only be the one that
    // the reply opened.
    run.finishStep(KzScriptActions::outcome(QStringLiteral("mail-reply"),
                                            TMailEditForm::instance() ? QString() : QStringLiteral("no composer")));
}

// mail-folder, mail-folder-add, mail-open, mail-reply: the mail window's folders.
void addMailReadSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("mail-folder"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("mail-folder ACCOUNT FOLDER"), .module = kModule, .handler = stepMailFolder});
    // With most at -1 there is no upper limit, so a name of several words is accepted; the handler
    // takes it from the rest of the line instead of the separate arguments.
    steps.add({.verb = QStringLiteral("mail-folder-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("mail-folder-add NAME"), .module = kModule, .handler = stepMailFolderAdd});
    steps.add({.verb = QStringLiteral("mail-open"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("mail-open SUBJECT"), .module = kModule, .handler = stepMailOpen});
    steps.add({.verb = QStringLiteral("mail-reply"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("mail-reply"), .module = kModule, .handler = stepMailReply});
    // clang-format on
}

// call-in: a call coming in, as the call centre's pop-up shows it.
void addCallSteps(KzScriptSteps &steps)
{
    // One step may pass through this handler many times: first until the telephone box is there,
    // then until the pop-up shows. The two options are looked up by their text, so they may come
    // in either order.
    steps.add({.verb = QStringLiteral("call-in"),
               .fewest = 1,
               .most = 3,
               .usage = QStringLiteral("call-in NUMBER [record] [activity]"),
               .module = kModule,
               .handler = [watch = std::make_shared<CallWatch>()](KzScriptRun &run, const QStringList &args,
                                                                  const QString &) {
                   if (!run.waitForMainWindow())
                       return;
                   const QString verb = QStringLiteral("call-in");
                   TCallCenterForm *center = callCenter();
                   // ring() is used through the simulated box, so the cast must succeed. Another
                   // kind of box gives null, and the step is retried just as if there were none.
                   auto *box = center ? dynamic_cast<SimulatedTelephoneBox *>(center->box()) : nullptr;
                   if (!box) {
                       // The call centre comes 2 s after the main window shows.
                       run.retryLater(QStringLiteral("call-in: no simulated telephone box"));
                       return;
                   }
                   if (!watch->rang) {
                       // Taken before the ring; afterwards the new pop-up could already be in the
                       // list and would never be recognised.
                       watch->before = popUps();
                       watch->rang = true;
                       box->ring(args.at(0));
                   }
                   TIncomingForm *pop = nullptr;
                   for (const QPointer<TIncomingForm> &f : popUps())
                       if (!watch->before.contains(f))
                           pop = f;
                   if (!pop) {
                       run.retryLater(QStringLiteral("call-in: no pop-up"));
                       return;
                   }
                   // Reset as soon as the pop-up is found, so that the next call-in rings again.
                   watch->rang = false;
                   const bool record = args.contains(QStringLiteral("record"));
                   const bool activity = args.contains(QStringLiteral("activity"));
                   // Copied before the buttons are pressed, so the report does not depend on the
                   // pop-up still being there afterwards.
                   const QString party = pop->Edit_Cust_Name->text();
                   run.messages().clear();
                   // The order matters: Button_Offhand first, then the recording if asked for, and
                   // last the button that saves with or without an activity, so that a recording
                   // has begun before the pop-up is finished.
                   pop->Button_Offhand->click();
                   if (record)
                       pop->Button_StartRecord->click();
                   (activity ? pop->Button_AddCustomer : pop->Button_OK)->click();
                   // The pop-up's own notice ("添加成功！") is not a failure.
                   QStringList failures = run.messages();
                   failures.removeAll(kzUiText(QStringLiteral("IncomingManager_AddSuccess")));
                   // On success the line ends with the name shown in the pop-up; if that is empty,
                   // trimmed() removes the space left over, giving "script: call-in ok".
                   if (!failures.isEmpty())
                       run.finishStep(KzScriptActions::outcome(verb, failures.join(u' ')));
                   else
                       run.finishStep(QStringLiteral("script: call-in ok %1").arg(party).trimmed());
               }});
}

} // namespace

// A new group of verbs becomes known to the script runner by a call added here.
void kzAddCommunicationScriptSteps(KzScriptSteps &steps)
{
    addIMSteps(steps);
    addNoteSteps(steps);
    addMailReceiveSteps(steps);
    addMailComposeSteps(steps);
    addMailReadSteps(steps);
    addCallSteps(steps);
}
