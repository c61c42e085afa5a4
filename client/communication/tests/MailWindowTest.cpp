// The mail window over a real database: user folders made, renamed and
// deleted (with the mails and attachments filed there), mails moved between
// folders and accounts, read marks, deleting in place, the menus' entries,
// the preview's charset, another user's mailbox, the search for senders'
// mails, and the automatic receive interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "CommunicationFixture.h"
#include "ModalDialogs.h"
#include "client/communication/MailConfig.h"
#include "client/communication/MailManager.h"
#include "client/communication/MailSmallDialogs.h"
#include "client/communication/MessagingServices.h"
#include "client/core/DM_CustomField.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/KzWebBrowser.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// Fixture of the mail window's tests. Before a test body runs, prepareSuite has filed two accounts
// and loaded them into the mail manager. A test then stores its mails with mail(), opens the
// window with open(), drives it through its actions and checks both the widgets and the database
// rows.
class MailWindow : public CommunicationFixture
{
protected:
    void prepareSuite() override
    {
        // The accounts go in before InitData, which is the step that makes them known to the mail
        // manager. A test that inserts a further account itself has to call InitData again
        // afterwards, and before it opens the window.
        account = insertAccount(QStringLiteral("主帐户"), QStringLiteral("me@example.com"), 110, QStringLiteral("me"),
                                QStringLiteral("pw"));
        second = insertAccount(QStringLiteral("备用帐户"), QStringLiteral("me2@example.com"), 110,
                               QStringLiteral("me2"), QStringLiteral("pw"));
        TMailManagerDMForm::instance()->InitData();
    }
    void TearDown() override
    {
        // The window goes first, while the services and the base fixture's set-up are still there.
        // A test that opened none, or deleted its own and set the pointer to null, is covered
        // because deleting null does nothing.
        delete window;
        // Tests install callbacks that capture the fixture or a local variable by reference.
        // Emptying both hooks here keeps a later test from calling into an object that is gone.
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCheckMailTimer({});
        CommunicationFixture::TearDown();
    }
    // A received mail of the account in the folder, with one attachment.
    QString mail(const QString &config, const QString &folder, const QString &subject, const QString &from, int day = 1)
    {
        TMail_Info in;
        in.Mail_Config_ID = config;
        // The serial is raised here first, so the minute and the attachment name below use the
        // same new number. The first mail of a test gets "uid-1@" followed by the account's id,
        // which keeps ids distinct across accounts as well.
        in.Mail_Info_ID = QStringLiteral("uid-%1@").arg(++serial) + config;
        // The type holds either the code of a built-in folder or the id of a user folder. The
        // codes used in these tests are "1" for the inbox, "2" for the outbox, "3" for the sent
        // folder and "4" for the deleted one.
        in.Mail_Info_Type = folder;
        in.Mail_Info_Subject = subject;
        in.Mail_Info_Form = from;
        in.Mail_Info_To = QStringLiteral("me@example.com");
        // The day sets the order between mails and the serial gives the minute, so the second mail
        // made with day 3 is dated 2026-03-03 09:02. A test has room for 59 mails: with minute 60
        // the time would be invalid and Qt would put midnight instead.
        in.Mail_Info_Date = QDateTime(QDate(2026, 3, day), QTime(9, serial));
        in.Mail_Info_Content = QStringLiteral("<html><body><p>%1</p></body></html>").arg(subject);
        TMail_AttachmentInfo file;
        file.AttachmentInfo_Name = QStringLiteral("附件%1.txt").arg(serial);
        file.Mail_AttachmentInfo_Content = "data";
        in.Mail_AttachmentInfoList = {file};
        TMailManagerDMForm::instance()->SaveMailInfo(in);
        return in.Mail_Info_ID;
    }
    TMailManagerForm *open()
    {
        // The pointer is simply overwritten. A test that opens the window a second time therefore
        // deletes the first one and sets the member to null beforehand; the last one is left to
        // TearDown.
        window = CreateForm<TMailManagerForm>();
        window->resize(1280, 760);
        window->show();
        return window;
    }
    QTreeWidgetItem *node(const QString &accountName, const QString &folderName)
    {
        // Walks the whole tree and climbs from each item to its root to learn the account. Names
        // are compared through the Name role because the shown text can carry an unread count, as
        // in "收件箱(2)". The first match in tree order wins, and null means there is none.
        for (QTreeWidgetItemIterator it(window->KzTreeView1); *it; ++it) {
            QTreeWidgetItem *root = *it;
            while (root->parent())
                root = root->parent();
            if (root->data(0, KzMailTree::Name).toString() == accountName
                && (*it)->data(0, KzMailTree::Name).toString() == folderName)
                return *it;
        }
        return nullptr;
    }
    // Runs the window's folder dialog with the name typed and OK pressed.
    void nameFolder(const std::function<void()> &command, const QString &name)
    {
        // Stays false when the command opens no dialog, so that a command which silently does
        // nothing fails the test and does not pass for a success.
        bool shown = false;
        // The watcher has to be in place before the command runs, because the command does not
        // return until its modal dialog is closed, and closing it is the watcher's work.
        auto watch = whenModalShows<TSetMailFolderForm>([&](TSetMailFolderForm *dialog) {
            shown = true;
            dialog->ed_Name->setText(name);
            dialog->bn_OK->click();
        });
        command();
        EXPECT_TRUE(shown);
    }
    QString folderId(const QString &name)
    {
        // Without a matching row the result is an empty string, so callers assert that it is not
        // empty before they use it as a parent or as a mail's type. Folder names must be unique
        // within a test for the answer to be definite.
        return db().value(q("select Mail_Folder_ID from Mail_Folder where Mail_Folder_Name = ?"), {name}).toString();
    }
    QString typeOf(const QString &id)
    {
        return db().value(q("select Mail_Info_Type from Mail_Info where Mail_Info_ID = ?"), {id}).toString();
    }

    // The statement with its "?" as the database's numbered placeholders.
    QString q(const char *sql)
    {
        // Replaces the question marks from left to right with placeholders numbered from 1: "in
        // (?, ?)" gets p(1) and p(2). A question mark inside a quoted literal would be replaced
        // too, so values are passed as parameters and not written into the statement.
        QString text = QString::fromUtf8(sql);
        QString out;
        int n = 0;
        for (const QChar c : text)
            out += c == QLatin1Char('?') ? db().p(++n) : QString(c);
        return out;
    }

    // The ids of the two accounts, 主帐户 and 备用帐户, as insertAccount returned them. Mails are filed
    // under these ids, not under the names shown in the tree.
    QString account, second;
    // Counts the mails made by mail() within one test. Mails that a test fills in by itself do not
    // raise it.
    int serial = 0;
    // Owned by the fixture and null until open() is called. A test that deletes the window early
    // must set this back to null, or TearDown would delete it a second time.
    TMailManagerForm *window = nullptr;
    // Stands in for the message boxes: it answers questions with its answer member and keeps the
    // texts asked and the errors shown, so tests run without a user and can check the wording.
    MessageRecorder messages;
};

// Runs each test of the fixture once against a local SQLite database and once against a local
// PostgreSQL one. This is why the statements go through q(), since the two need not write
// placeholders the same way.
INSTANTIATE_TEST_SUITE_P(Roads, MailWindow, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

TEST_P(MailWindow, FoldersAreMadeUnderTheirParentsRenamedAndDeletedWithWhatIsFiledThere)
{
    // With ready false the test ends here without checking anything. No window has been opened by
    // then, and TearDown copes with that.
    if (!ready)
        return;
    open();
    QTreeWidgetItem *root = window->KzTreeView1->topLevelItem(0);
    ASSERT_TRUE(root);
    // NewFolder takes the tree's current item as the parent, so choosing the item is part of the
    // input. With a root chosen the stored parent is "-1"; with a user folder chosen, as further
    // down, it is that folder's id.
    window->KzTreeView1->setCurrentItem(root);
    nameFolder([&] { window->NewFolder(); }, QStringLiteral("报价"));
    const QString quotes = folderId(QStringLiteral("报价"));
    ASSERT_FALSE(quotes.isEmpty());
    EXPECT_EQ(
        db().value(q("select Mail_Folder_ParentID from Mail_Folder where Mail_Folder_ID = ?"), {quotes}).toString(),
        QStringLiteral("-1"))
        << "directly under the account";
    // Looked up without reloading, so the new folder must have been put in the tree by NewFolder
    // itself. The pointer is used until the folder is deleted, which means that adding a
    // sub-folder and renaming must keep this item and not rebuild the tree.
    QTreeWidgetItem *quotesNode = node(QStringLiteral("主帐户"), QStringLiteral("报价"));
    ASSERT_TRUE(quotesNode);
    EXPECT_EQ(quotesNode->parent(), root);
    window->KzTreeView1->setCurrentItem(quotesNode);
    nameFolder([&] { window->NewFolder(); }, QStringLiteral("旧报价"));
    const QString old = folderId(QStringLiteral("旧报价"));
    EXPECT_EQ(db().value(q("select Mail_Folder_ParentID from Mail_Folder where Mail_Folder_ID = ?"), {old}).toString(),
              quotes)
        << "under the other folder";

    // The tree's menu offers renaming and deleting for a user folder only.
    window->KzTreeView1->setCurrentItem(root->child(0));
    // The handler is called directly, in place of opening the menu, because it is what enables and
    // disables the entries for the current item. It has to be called again after each change of
    // the selection.
    window->dxBarPopupMenu3Popup();
    EXPECT_FALSE(window->PopupMenuEditFolder->isEnabled());
    EXPECT_FALSE(window->PopupMenuDeleteFolder->isEnabled());
    EXPECT_TRUE(window->PopupMenuNewFolder->isEnabled());
    window->KzTreeView1->setCurrentItem(quotesNode);
    window->dxBarPopupMenu3Popup();
    EXPECT_TRUE(window->PopupMenuEditFolder->isEnabled());
    EXPECT_TRUE(window->PopupMenuDeleteFolder->isEnabled());

    nameFolder([&] { window->EditFolder(); }, QStringLiteral("客户报价"));
    EXPECT_EQ(rows(QStringLiteral("Mail_Folder"), q("Mail_Folder_Name = ?"), {QStringLiteral("客户报价")}), 1);
    EXPECT_EQ(rows(QStringLiteral("Mail_Folder")), 2) << "a new name adds no row";
    EXPECT_EQ(quotesNode->data(0, KzMailTree::Name).toString(), QStringLiteral("客户报价"));

    // These mails carry the folders' ids as their type, which is what ties them to the user
    // folders. The third one, in the inbox, is the control: it must outlive the deletion with its
    // attachment.
    const QString inQuotes = mail(account, quotes, QStringLiteral("报价单"), QStringLiteral("a@example.com"));
    const QString inOld = mail(account, old, QStringLiteral("旧报价单"), QStringLiteral("b@example.com"));
    const QString inInbox = mail(account, QStringLiteral("1"), QStringLiteral("收件"), QStringLiteral("c@example.com"));
    window->KzTreeView1->setCurrentItem(quotesNode);
    // The answer stays in force until it is changed. The same command is thus run twice on the
    // same folder, first refused and then confirmed, and the refusal has to leave the selection as
    // it was.
    messages.answer = KzClientMessages::No;
    window->DeleteFolder();
    EXPECT_EQ(rows(QStringLiteral("Mail_Folder")), 2) << "No keeps the folder";
    messages.answer = KzClientMessages::Yes;
    window->DeleteFolder();
    // Index 1 is the second question, the one answered with Yes. value() gives an empty string
    // when there were fewer questions, so a missing one fails the comparison instead of reading
    // past the end of the list.
    EXPECT_EQ(messages.questions.value(1), QStringLiteral("确实要删除该文件夹吗？"));
    EXPECT_EQ(rows(QStringLiteral("Mail_Folder")), 0) << "with its sub-folder";
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), q("Mail_Info_ID in (?, ?)"), {inQuotes, inOld}), 0);
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo"), q("Mail_Info_ID in (?, ?)"), {inQuotes, inOld}), 0)
        << "no attachment is left behind";
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo"), q("Mail_Info_ID = ?"), {inInbox}), 1);
    EXPECT_FALSE(node(QStringLiteral("主帐户"), QStringLiteral("客户报价")));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(MailWindow, MarkedMailsMoveToTheChosenFolderOfAnyAccountAndARootMeansItsInbox)
{
    if (!ready)
        return;
    const QString a = mail(account, QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("a@example.com"), 1);
    const QString b = mail(account, QStringLiteral("1"), QStringLiteral("乙"), QStringLiteral("b@example.com"), 2);
    const QString c = mail(account, QStringLiteral("1"), QStringLiteral("丙"), QStringLiteral("c@example.com"), 3);
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    ASSERT_EQ(window->KzListView1->topLevelItemCount(), 3);
    // Selects the listed mails with these subjects, dropping any earlier selection first. Column 2
    // of the list holds the subject; a subject that is not listed is passed over without notice,
    // so the counts checked afterwards matter.
    auto select = [&](const QStringList &subjects) {
        window->KzListView1->clearSelection();
        for (int i = 0; i < window->KzListView1->topLevelItemCount(); ++i)
            if (subjects.contains(window->KzListView1->topLevelItem(i)->text(2)))
                window->KzListView1->topLevelItem(i)->setSelected(true);
    };
    // The cases build on each other: the cancelled one must leave 甲 in the inbox, because the next
    // one moves it together with 乙. Both the folder's type and the account's id are checked, since
    // a move across accounts changes the two of them.
    struct Case
    {
        const char *what;
        QStringList subjects;
        QString accountName, folderName; // empty: cancel
        QString wantType, wantConfig;
    } cases[] = {
        {"cancel moves nothing", {QStringLiteral("甲")}, {}, {}, QStringLiteral("1"), account},
        {"the sent folder of the other account",
         {QStringLiteral("甲"), QStringLiteral("乙")},
         QStringLiteral("备用帐户"),
         QStringLiteral("已发送邮箱"),
         QStringLiteral("3"),
         second},
    };
    for (const Case &k : cases) {
        select(k.subjects);
        auto watch = whenModalShows<TMail_MoveForm>([&](TMail_MoveForm *dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("转移邮件"));
            if (k.accountName.isEmpty()) {
                dialog->bn_Cancel->click();
                return;
            }
            // The folder's name alone would be ambiguous, as both accounts have a sent folder. The
            // parent's text picks the account, and the folder is then matched by its Name role.
            for (QTreeWidgetItemIterator it(dialog->KzTreeView1); *it; ++it)
                if ((*it)->parent() && (*it)->parent()->text(0) == k.accountName
                    && (*it)->data(0, KzMailTree::Name).toString() == k.folderName)
                    dialog->KzTreeView1->setCurrentItem(*it);
            kzGrabWidget(dialog, QStringLiteral("mail-move-dialog"));
            dialog->bn_OK->click();
        });
        window->MoveSelected();
        for (const QString &id : {a, b})
            if (k.subjects.contains(id == a ? QStringLiteral("甲") : QStringLiteral("乙"))) {
                EXPECT_EQ(typeOf(id), k.wantType) << k.what;
                EXPECT_EQ(db().value(q("select Mail_Config_ID from Mail_Info where Mail_Info_ID = ?"), {id}).toString(),
                          k.wantConfig)
                    << k.what;
            }
    }
    // Three mails were listed and two have been moved, which leaves 丙 for the next step.
    EXPECT_EQ(window->KzListView1->topLevelItemCount(), 1) << "the moved mails leave the list";
    // A root chosen: the mail goes to that account's inbox, never nowhere.
    select({QStringLiteral("丙")});
    auto watch = whenModalShows<TMail_MoveForm>([&](TMail_MoveForm *dialog) {
        // The second root is 备用帐户. The mail comes from an inbox and goes to an inbox, so its type
        // is "1" before and after; the changed account id is what proves the move.
        dialog->KzTreeView1->setCurrentItem(dialog->KzTreeView1->topLevelItem(1));
        dialog->bn_OK->click();
    });
    window->MoveSelected();
    EXPECT_EQ(typeOf(c), QStringLiteral("1"));
    EXPECT_EQ(db().value(q("select Mail_Config_ID from Mail_Info where Mail_Info_ID = ?"), {c}).toString(), second);
    // OK without a choice is Cancel.
    const QString d = mail(account, QStringLiteral("1"), QStringLiteral("丁"), QStringLiteral("d@example.com"), 4);
    // The mail was stored behind the open window's back, so the folder has to be selected again
    // for it to be listed. It is then the single row, because the other three have moved away.
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    select({QStringLiteral("丁")});
    auto none = whenModalShows<TMail_MoveForm>([&](TMail_MoveForm *dialog) {
        // Clears whatever choice the dialog starts with, so that OK is pressed with no current
        // item at all.
        dialog->KzTreeView1->setCurrentItem(nullptr);
        dialog->bn_OK->click();
    });
    window->MoveSelected();
    EXPECT_EQ(typeOf(d), QStringLiteral("1"));
    EXPECT_EQ(window->KzListView1->topLevelItemCount(), 1);
}

TEST_P(MailWindow, DeletingKeepsTheListPositionAndTheMenusFollowTheSelection)
{
    if (!ready)
        return;
    QStringList ids;
    // The loop's number is also the day, so the list, newest first, shows 第4封, 第3封, 第2封 and 第1封
    // from top to bottom.
    for (int i = 1; i <= 4; ++i)
        ids << mail(account, QStringLiteral("1"), QStringLiteral("第%1封").arg(i), QStringLiteral("x@example.com"), i);
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    ASSERT_EQ(window->KzListView1->topLevelItemCount(), 4);
    window->KzListView1->clearSelection();
    window->dxBarPopupMenu2Popup();
    EXPECT_FALSE(window->PopupMenuReply->isEnabled()) << "nothing selected";
    EXPECT_FALSE(window->PopupMenuTransfer->isEnabled());
    // This local item hides the fixture's member of the same name, which is an account id. Row 1
    // is 第3封, a row with neighbours on both sides, so that keeping the position can be told from
    // jumping to the top or the end.
    QTreeWidgetItem *second = window->KzListView1->topLevelItem(1);
    // Copied now because the item leaves the list when the mail is deleted, while the subject is
    // still needed to recognise the mail in the deleted folder.
    const QString secondSubject = second->text(2);
    window->KzListView1->setCurrentItem(second);
    window->dxBarPopupMenu2Popup();
    EXPECT_TRUE(window->PopupMenuReply->isEnabled());
    EXPECT_TRUE(window->PopupMenuSendAgain->isEnabled());

    // Read and unread marks, and the folder's count.
    window->KzListView1->selectAll();
    window->PopupMenuReaded->trigger();
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), q("Mail_Info_Readed = ?"), {true}), 4);
    EXPECT_EQ(window->lb_Status->text(), QStringLiteral("共：4，未读0"));
    window->KzListView1->clearSelection();
    // The item is used again after all four mails were marked, so marking must update the rows in
    // place. Clearing the selection first limits the next mark to this one mail: one unread out of
    // four.
    window->KzListView1->setCurrentItem(second);
    window->PopupMenuNotReaded->trigger();
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), q("Mail_Info_Readed = ?"), {false}), 1);
    EXPECT_EQ(window->lb_Status->text(), QStringLiteral("共：4，未读1"));

    window->MenuDelete->trigger();
    ASSERT_EQ(window->KzListView1->topLevelItemCount(), 3);
    // Row 1 was deleted and 第2封 has moved up into its place, so index 1 is current again and a
    // user can go on deleting without choosing anew.
    EXPECT_EQ(window->KzListView1->indexOfTopLevelItem(window->KzListView1->currentItem()), 1)
        << "the selection stays at its place";
    // Deleting outside the deleted folder merely changes the type to "4"; the row itself is still
    // stored. The purge below is what takes the total from four mails to three, and the
    // attachments, one for each mail, likewise.
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), q("Mail_Info_Type = ?"), {QStringLiteral("4")}), 1);
    // In the deleted folder deleting purges, attachments and all.
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("4")));
    ASSERT_EQ(window->KzListView1->topLevelItemCount(), 1);
    EXPECT_EQ(window->KzListView1->topLevelItem(0)->text(2), secondSubject);
    window->KzListView1->selectAll();
    window->MenuDelete->trigger();
    EXPECT_EQ(rows(QStringLiteral("Mail_Info")), 3);
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo")), 3);
}

TEST_P(MailWindow, ThePreviewKeepsTheChosenCharsetAndCopyingFollowsTheOption)
{
    if (!ready)
        return;
    mail(account, QStringLiteral("1"), QStringLiteral("第一封"), QStringLiteral("x@example.com"), 1);
    mail(account, QStringLiteral("1"), QStringLiteral("第二封"), QStringLiteral("x@example.com"), 2);
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    // Guards the fixed indexes used below: 1 is the automatic choice and 3 is 繁体中文. A charset
    // added or moved in the menu would shift them.
    ASSERT_EQ(window->Charsets.size(), 17);
    EXPECT_EQ(window->Charsets.at(1)->text(), QStringLiteral("自动选择"));
    EXPECT_TRUE(window->Charsets.at(1)->isChecked());
    ASSERT_TRUE(window->SelectMail(QStringLiteral("第一封")));
    EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("第一封")))
        << "the automatic choice shows the mail as stored";
    window->Charsets.at(3)->trigger(); // 繁体中文
    EXPECT_EQ(window->KzWebBrowser1->usedCharset().toUpper(), QStringLiteral("BIG5"));
    ASSERT_TRUE(window->SelectMail(QStringLiteral("第二封")));
    EXPECT_EQ(window->KzWebBrowser1->usedCharset().toUpper(), QStringLiteral("BIG5")) << "kept for the next mail";
    EXPECT_TRUE(window->Charsets.at(3)->isChecked());
    EXPECT_FALSE(window->Charsets.at(1)->isChecked());
    window->Charsets.at(1)->trigger();
    EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("第二封")));
    // popup() returns at once, unlike exec(), so the test can go on. Handling the pending events
    // lets the menu paint itself before it is grabbed.
    window->CharsetMenu->popup(window->bn_Charset->mapToGlobal(QPoint(0, window->bn_Charset->height())));
    QApplication::processEvents();
    kzGrabWidget(window->CharsetMenu, QStringLiteral("mail-charset-menu"));
    window->CharsetMenu->hide();

    // Ctrl+C in the list copies nothing while copying is off.
    TSystemOptions *options = DM_ClientForm->SystemOptions();
    // The options object is shared with whatever runs after this test in the same process, so the
    // old value is kept and put back at the end.
    const bool before = options->CanCopy;
    options->CanCopy = false;
    // Seeding the clipboard makes the check meaningful: the expected result is an empty clipboard,
    // not the old text. Merely ignoring the key would leave "before" there and fail.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QApplication::sendEvent(window->KzListView1, &press);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    options->CanCopy = before;
}

TEST_P(MailWindow, AnotherUsersMailboxOffersNothingThatChangesMail)
{
    if (!ready)
        return;
    const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces);
    kzInsertRow(db(), QStringLiteral("Users"),
                {{QStringLiteral("User_ID"), other}, {QStringLiteral("User_Name"), QStringLiteral("王五")}});
    // Gives the query right for the client's module over the other user, which puts 王五 into the
    // window's choice of users. The search test leaves such a row out on purpose, and there the
    // other user's mails stay unlisted.
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                 {QStringLiteral("Right_Module_ID"), DM_ClientForm->Right_Module_ID()},
                 {QStringLiteral("User_ID"), other}});
    const QString theirs = insertAccount(QStringLiteral("王五邮箱"), QStringLiteral("wang@example.com"), 110,
                                         QStringLiteral("wang"), QStringLiteral("pw"), true, false, other);
    TMailManagerDMForm::instance()->InitData();
    mail(theirs, QStringLiteral("1"), QStringLiteral("王五的信"), QStringLiteral("k@example.com"));
    open();
    EXPECT_TRUE(window->UserAction->isVisible()) << "two users to choose from";
    EXPECT_GE(window->cb_User->findText(QStringLiteral("王五")), 0);
    window->ChooseUser(QStringLiteral("王五"));
    EXPECT_EQ(window->cb_User->currentText(), QStringLiteral("王五"));
    // The tree holds the chosen user's accounts in place of one's own: one root here, although
    // three accounts are stored.
    ASSERT_EQ(window->KzTreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(window->KzTreeView1->topLevelItem(0)->text(0), QStringLiteral("王五邮箱"));
    // The actions are expected to be hidden, not just disabled, and the list loses its context
    // menu as well, so its entries cannot be reached by a right click. Going back to one's own
    // mailbox must undo both.
    for (QAction *a : {window->MenuSend, window->WriteMenuAction, window->ConfigMenuAction, window->MenuReply,
                       window->MenuTransmit, window->MenuDelete, window->MailTimerMenu, window->ReceiveMenuAction})
        EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
    EXPECT_EQ(window->KzListView1->contextMenuPolicy(), Qt::NoContextMenu);
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("王五邮箱"), QStringLiteral("1")));
    ASSERT_TRUE(window->SelectMail(QStringLiteral("王五的信")));
    QApplication::processEvents();
    kzGrabWidget(window, QStringLiteral("mail-window-other-user"));
    // Back to one's own mailbox.
    window->ChooseUser(DM_ClientForm->GetUser_NameByID(me));
    EXPECT_EQ(window->KzTreeView1->topLevelItemCount(), 2);
    EXPECT_TRUE(window->ConfigMenuAction->isVisible());
    EXPECT_EQ(window->KzListView1->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_P(MailWindow, TheSearchListsTheMailsOfTheSendersWhateverTheFolder)
{
    if (!ready)
        return;
    const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces);
    kzInsertRow(db(), QStringLiteral("Users"),
                {{QStringLiteral("User_ID"), other}, {QStringLiteral("User_Name"), QStringLiteral("赵六")}});
    // Not in the data scope: the mails of this account are never listed.
    const QString foreign = insertAccount(QStringLiteral("赵六邮箱"), QStringLiteral("zhao@example.com"), 110,
                                          QStringLiteral("zhao"), QStringLiteral("pw"), true, false, other);
    TMailManagerDMForm::instance()->InitData();
    mail(account, QStringLiteral("1"), QStringLiteral("李一"), QStringLiteral("李雷 <li@example.com>"), 1);
    mail(second, QStringLiteral("4"), QStringLiteral("李二"), QStringLiteral("li@example.com"), 3);
    mail(account, QStringLiteral("3"), QStringLiteral("韩一"), QStringLiteral("han@example.com"), 2);
    mail(account, QStringLiteral("1"), QStringLiteral("别人"), QStringLiteral("wang@example.com"), 4);
    mail(account, QStringLiteral("1"), QStringLiteral("通配"), QStringLiteral("l_@example.com"), 5);
    mail(foreign, QStringLiteral("1"), QStringLiteral("赵六的"), QStringLiteral("li@example.com"), 6);
    // The main window's mail command opens the window; the face reaches it.
    KzMessagingServices services;
    KzMessagingFace::install(&services);
    // Clears the face however the test ends, also when an ASSERT returns early. It is declared
    // after the services and therefore destroyed before them, so the face never points at a dead
    // object.
    struct Uninstall
    {
        ~Uninstall() { KzMessagingFace::install(nullptr); }
    } uninstall;
    // Plays the main window's part. It opens a window only when there is none, so the first case
    // makes it and the second searches in the one already open.
    KzMainWindowServices::setCommandClick([this](int tag) {
        if (tag == KzMainWindowServices::MailWindowCommand && !TMailManagerForm::instance())
            open();
    });
    struct Case
    {
        const char *what;
        QStringList lines;
        // Dates of the first case: 李二 is from day 3, 韩一 from day 2 and 李一 from day 1. The line
        // that is no address is left out and does not spoil the other two.
        QStringList subjects; // newest first
    } cases[] = {
        {"two senders, any folder and account",
         {QStringLiteral("li@example.com"), QStringLiteral("not an address"), QStringLiteral("han@example.com")},
         {QStringLiteral("李二"), QStringLiteral("韩一"), QStringLiteral("李一")}},
        {"a wildcard of the address is itself", {QStringLiteral("l_@example.com")}, {QStringLiteral("通配")}},
    };
    for (const Case &k : cases) {
        QList<IKzMessagingServices::MailSearchCondition> conditions;
        for (const QString &line : k.lines)
            conditions.append({QStringLiteral("Mail_Info_Form"), line});
        KzMessagingFace::get().SearchMail(conditions);
        ASSERT_TRUE(window) << k.what;
        QStringList listed;
        for (int i = 0; i < window->KzListView1->topLevelItemCount(); ++i)
            listed << window->KzListView1->topLevelItem(i)->text(2);
        EXPECT_EQ(listed, k.subjects) << k.what;
    }
    // No line is an address: no window, nothing listed.
    delete window;
    // Needed for the check below as well as for TearDown: a search that opened a window would go
    // through the command callback, and that would set this member again.
    window = nullptr;
    EXPECT_FALSE(TMailManagerForm::SearchMail({QStringLiteral("nobody")}));
    EXPECT_FALSE(window);

    // The window's own search box: the shown user's mails by subject or
    // sender, whatever folder is selected.
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("3")));
    // The spaces around the character must be trimmed, or nothing would match. 李一 and 李二 are in
    // two accounts and two folders, neither of them the selected sent folder, so the search covers
    // the user's whole mailbox.
    window->KzButtonEdit1->setText(QStringLiteral(" 李 "));
    QTest::keyClick(window->KzButtonEdit1, Qt::Key_Return);
    QStringList listed;
    for (int i = 0; i < window->KzListView1->topLevelItemCount(); ++i)
        listed << window->KzListView1->topLevelItem(i)->text(2);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("李二"), QStringLiteral("李一")}));
}

TEST_P(MailWindow, TheReceiveIntervalIsANonNegativeNumberOfMinutesAndRestartsTheTimer)
{
    if (!ready)
        return;
    int restarts = 0;
    KzMainWindowServices::setCheckMailTimer([&restarts] { ++restarts; });
    // Reads the user's entry straight from the table, past the dialog. No row reads as an empty
    // string, which is what the first three cases expect.
    auto stored = [&] {
        return db()
            .value(q("select Entry from Lookup where FieldName = ? and FieldValue = ?"),
                   {QStringLiteral("MailTimerValue"), me})
            .toString();
    };
    {
        // A scope of its own, so that this dialog is gone before the cases make theirs.
        TMailTimerEditForm form;
        EXPECT_EQ(form.ed_Value->text(), QStringLiteral("0")) << "no row yet";
        form.show();
        kzGrabWidget(&form, QStringLiteral("mail-interval-dialog"));
    }
    // The order of the cases matters, because a refused input must leave the entry stored before
    // it. " 015 " is trimmed and read as a number, so "15" is stored and not "015"; "2.5" is
    // refused afterwards and the entry is still "15".
    struct Case
    {
        const char *typed;
        bool accepted;
        const char *entry;
    } cases[] = {
        {"-1", false, ""}, {"abc", false, ""},    {"99999999", false, ""},
        {"0", true, "0"},  {" 015 ", true, "15"}, {"2.5", false, "15"},
    };
    int accepted = 0;
    for (const Case &k : cases) {
        messages.errors.clear();
        TMailTimerEditForm form;
        form.ed_Value->setText(QString::fromLatin1(k.typed));
        EXPECT_EQ(form.bn_OKClick(), k.accepted) << k.typed;
        EXPECT_EQ(form.result() == QDialog::Accepted, k.accepted) << k.typed;
        if (!k.accepted) {
            EXPECT_EQ(messages.errors, QStringList{QStringLiteral("接收间隔设置有误，请检查！")}) << k.typed;
        }
        accepted += k.accepted ? 1 : 0;
        EXPECT_EQ(stored(), QString::fromLatin1(k.entry)) << k.typed;
    }
    // Two inputs are accepted, "0" and " 015 ", so two restarts are expected; a refused input must
    // not touch the timer. The second accepted value updates the row of the first, which is why
    // one row remains.
    EXPECT_EQ(restarts, accepted) << "each stored interval restarts the timer";
    EXPECT_EQ(rows(QStringLiteral("Lookup"), q("FieldName = ?"), {QStringLiteral("MailTimerValue")}), 1)
        << "one row per user";
    TMailTimerEditForm again;
    EXPECT_EQ(again.ed_Value->text(), QStringLiteral("15"));
}

TEST_P(MailWindow, TheWindowWithItsMenusAndTheFolderDialog)
{
    if (!ready)
        return;
    mail(account, QStringLiteral("1"), QStringLiteral("询价"), QStringLiteral("li@example.com"));
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    ASSERT_TRUE(window->SelectMail(QStringLiteral("询价")));
    QApplication::processEvents();
    kzGrabWidget(window, QStringLiteral("mail-window"));
    window->dxBarPopupMenu3->popup(window->KzTreeView1->mapToGlobal(QPoint(20, 20)));
    QApplication::processEvents();
    kzGrabWidget(window->dxBarPopupMenu3, QStringLiteral("mail-tree-menu"));
    window->dxBarPopupMenu3->hide();
    window->dxBarPopupMenu2->popup(window->KzListView1->mapToGlobal(QPoint(20, 20)));
    QApplication::processEvents();
    kzGrabWidget(window->dxBarPopupMenu2, QStringLiteral("mail-list-menu"));
    window->dxBarPopupMenu2->hide();
    // Each mail made by mail() has one attachment, so the selected mail shows one entry.
    ASSERT_EQ(window->kzListView2->count(), 1);
    EXPECT_EQ(window->AttachmentMenu->actions().size(), 3);
    auto watch = whenModalShows<TSetMailFolderForm>([&](TSetMailFolderForm *dialog) {
        // A valid name is typed before Cancel is pressed. Finding no folder row afterwards then
        // shows that Cancel discards the input, not that an empty name was refused.
        dialog->ed_Name->setText(QStringLiteral("重要客户"));
        kzGrabWidget(dialog, QStringLiteral("mail-folder-dialog"));
        dialog->bn_Cancel->click();
    });
    window->NewFolder();
    EXPECT_EQ(rows(QStringLiteral("Mail_Folder")), 0) << "cancel stores nothing";
}

} // namespace

// A folder lists its mails newest first from their list columns alone (no
// bodies read), unread ones bold, its counts from the same rows; another
// column sorts by its text; a listed mail shows and opens with its body.
TEST_P(MailWindow, AFolderListsItsMailsNewestFirstAndOpensEachWithItsBody)
{
    if (!ready)
        return;
    const QString older =
        mail(account, QStringLiteral("1"), QStringLiteral("乙 询价"), QStringLiteral("b@example.com"), 1);
    const QString newest =
        mail(account, QStringLiteral("1"), QStringLiteral("甲 报价"), QStringLiteral("a@example.com"), 3);
    mail(account, QStringLiteral("1"), QStringLiteral("丙 订单"), QStringLiteral("c@example.com"), 2);
    mail(account, QStringLiteral("2"), QStringLiteral("不在收件箱"), QStringLiteral("d@example.com"), 4);
    // Stored before the window opens, so the list reads the mark with the rows: one read and two
    // unread mails in the inbox. The mail filed in the outbox must enter neither number.
    db().exec(q("update Mail_Info set Mail_Info_Readed = ? where Mail_Info_ID = ?"), {true, older});
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    QTreeWidget *list = window->KzListView1;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QStringList subjects = {list->topLevelItem(0)->text(2), list->topLevelItem(1)->text(2),
                                  list->topLevelItem(2)->text(2)};
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("甲 报价"), QStringLiteral("丙 订单"), QStringLiteral("乙 询价")}));
    QTreeWidgetItem *top = list->topLevelItem(0);
    EXPECT_EQ(top->text(0), QStringLiteral("a@example.com"));
    EXPECT_EQ(top->text(1), QStringLiteral("me@example.com"));
    // Day 3 with the serial 2, as this was the second mail made: the time is 09:02. The column
    // shows minutes and no seconds.
    EXPECT_EQ(top->text(3), QStringLiteral("2026-03-03 09:02"));
    // Column 0 carries the mail's id under the user role. It identifies a row wherever sorting has
    // put it.
    EXPECT_EQ(top->data(0, Qt::UserRole).toString(), newest);
    for (int c = 0; c < 5; ++c) {
        EXPECT_TRUE(list->topLevelItem(0)->font(c).bold()) << c;
        EXPECT_FALSE(list->topLevelItem(2)->font(c).bold()) << c;
    }
    EXPECT_EQ(window->lb_Status->text(), QStringLiteral("共：3，未读2"));
    EXPECT_EQ(node(QStringLiteral("主帐户"), QStringLiteral("收件箱"))->text(0), QStringLiteral("收件箱(2)"));

    list->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("a@example.com"));
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("c@example.com"));
    list->sortByColumn(3, Qt::DescendingOrder);
    EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toString(), newest);

    TMailManagerDMForm *dm = TMailManagerDMForm::instance();
    // FindField gives null for a column the query did not fetch. The content therefore has to be
    // fetched for the one mail being opened, which the load by id below checks together with the
    // attachment.
    EXPECT_FALSE(dm->Mail_InfoDataSet.FindField(QStringLiteral("Mail_Info_Content"))) << "the list reads no bodies";
    ASSERT_TRUE(window->SelectMail(QStringLiteral("乙 询价")));
    EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("乙 询价")));
    TMail_Info opened;
    ASSERT_TRUE(dm->LoadMailInfo(dm->Mail_InfoDataSet, older, opened));
    EXPECT_EQ(opened.Mail_Info_Content, QStringLiteral("<html><body><p>乙 询价</p></body></html>"));
    EXPECT_EQ(opened.Mail_Info_Subject, QStringLiteral("乙 询价"));
    ASSERT_EQ(opened.Mail_AttachmentInfoList.size(), 1);
}

// Sorting by any column orders the rows exactly as their texts would, ties
// keeping their order: the date column too (compared by the minute it
// shows), with a mail without a date, several in one minute and the turn
// of a year; a text set on a row afterwards is shown and sorted by.
TEST_P(MailWindow, SortingByAnyColumnOrdersTheRowsAsTheirTextsWould)
{
    if (!ready)
        return;
    // The local table hides the fixture's rows() function here. 一 and 二 differ in seconds but both
    // show 09:05, and 六 has the very time of 一, so the three tie in the date column. 三 is from the
    // last second of the year before, and 四 has no date.
    const struct
    {
        const char *subject;
        const char *from;
        QDateTime at;
    } rows[] = {
        {"一 询价", "b@example.com", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 10))},
        {"二 询价", "a@example.com", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 50))},
        {"三 报价", "b@example.com", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))},
        {"四 订单", "c@example.com", QDateTime()},
        {"五 订单", "a@example.com", QDateTime(QDate(2026, 3, 1), QTime(9, 6))},
        {"六 报价", "c@example.com", QDateTime(QDate(2026, 3, 1), QTime(9, 5, 10))},
    };
    for (const auto &row : rows) {
        const QString id =
            mail(account, QStringLiteral("1"), QString::fromUtf8(row.subject), QString::fromLatin1(row.from));
        // mail() gives each mail a date, so the wanted one is written over it here. An invalid
        // QDateTime in the table stands for no date and is stored as an explicit null.
        if (row.at.isValid())
            db().exec(q("update Mail_Info set Mail_Info_Date = ? where Mail_Info_ID = ?"), {row.at, id});
        else
            db().exec(q("update Mail_Info set Mail_Info_Date = null where Mail_Info_ID = ?"), {id});
    }
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    QTreeWidget *list = window->KzListView1;
    ASSERT_EQ(list->topLevelItemCount(), 6);
    auto bySubject = [&](const char *subject) -> QTreeWidgetItem * {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(2) == QString::fromUtf8(subject))
                return list->topLevelItem(i);
        return nullptr;
    };
    // The next lines use these items directly, so a missing one must end the test here.
    ASSERT_TRUE(bySubject("二 询价") && bySubject("四 订单"));
    EXPECT_EQ(bySubject("二 询价")->text(3), QStringLiteral("2026-03-01 09:05"));
    EXPECT_EQ(bySubject("四 订单")->text(3), QString());
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("五 订单")) << "newest first";

    // The list sorted by the column, against a stable sort of its texts in
    // the order the rows stood before.
    auto expectSortedAsTexts = [&](int column, Qt::SortOrder order) {
        QList<QPair<QString, QTreeWidgetItem *>> before;
        // Notes each text with its item before the list is sorted. Sorting a QTreeWidget reorders
        // its items without making new ones, so the pointers can be compared afterwards.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            before.append({list->topLevelItem(i)->text(column), list->topLevelItem(i)});
        std::stable_sort(before.begin(), before.end(), [order](const auto &a, const auto &b) {
            // Descending swaps the operands and does not negate the comparison. Equal texts thus
            // compare false both ways, which std::stable_sort requires, and ties keep their order
            // in this direction too.
            return order == Qt::AscendingOrder ? a.first < b.first : b.first < a.first;
        });
        list->sortByColumn(column, order);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            EXPECT_EQ(list->topLevelItem(i), before.at(i).second)
                << "column " << column << (order == Qt::AscendingOrder ? " ascending" : " descending") << ", row " << i
                << ": " << list->topLevelItem(i)->text(column).toStdString();
    };
    // Each sort starts from the order the one before left behind, so the ties are met in changing
    // arrangements and not just in the first one.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
        for (int column = 0; column < 5; ++column)
            expectSortedAsTexts(column, order);
    expectSortedAsTexts(3, Qt::AscendingOrder);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("四 订单")) << "no date first";

    // The set text is later than the other dates, so the mail that stood first in ascending order
    // as the one without a date now comes first in descending order. A sort still using the stored
    // date would put it last.
    bySubject("四 订单")->setText(3, QStringLiteral("2027-01-01 00:00"));
    bySubject("一 询价")->setText(2, QStringLiteral("零 询价"));
    EXPECT_EQ(bySubject("零 询价")->data(2, Qt::DisplayRole).toString(), QStringLiteral("零 询价"));
    expectSortedAsTexts(3, Qt::DescendingOrder);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("四 订单"));
    expectSortedAsTexts(2, Qt::AscendingOrder);
    QApplication::processEvents();
    kzGrabWidget(window, QStringLiteral("mail-window-sorted"));
}

// A receive started from the window's receive button shows its mails in the
// open folder at once (no other folder clicked), with the counts, and the
// mail the user looks at stays selected.
TEST_P(MailWindow, AReceiveShowsItsMailsInTheOpenFolderAtOnce)
{
    if (!ready)
        return;
    // The test needs a real mail server; where it is not installed the test is reported as
    // skipped, not as passed.
    if (!KzDovecot::available())
        GTEST_SKIP() << "dovecot is not installed";
    KzDovecot server({QStringLiteral("carl")});
    ASSERT_TRUE(server.running()) << server.log().toStdString();
    // Both messages have the same Date header, so their order among themselves is not defined by
    // it. The subjects are sorted before they are compared for this reason.
    for (const char *subject : {"arrival", "payment"})
        server.deliver(QStringLiteral("carl"),
                       QByteArray("From: li@example.com\r\nSubject: ") + subject
                           + "\r\nDate: Tue, 3 Mar 2026 10:20:30 +0800\r\n\r\nbody\r\n");
    const QString carl = insertAccount(QStringLiteral("收信帐户"), QStringLiteral("carl@example.com"), server.plainPort,
                                       QStringLiteral("carl"), KzDovecot::password(QStringLiteral("carl")));
    TMailManagerDMForm *store = TMailManagerDMForm::instance();
    store->InitData();
    // A mail already in the folder before the receive. It is selected while the new ones arrive,
    // which lets the test notice a refresh that loses the selection.
    const QString old = mail(carl, QStringLiteral("1"), QStringLiteral("旧邮件"), QStringLiteral("wang@example.com"));
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("收信帐户"), QStringLiteral("1")));
    ASSERT_TRUE(window->SelectMail(QStringLiteral("旧邮件")));
    ASSERT_EQ(window->KzListView1->topLevelItemCount(), 1);
    // The receive menu is searched by the account's name among its visible actions; hidden ones
    // are not offered to the user and are passed over.
    QAction *receive = nullptr;
    for (QAction *a : std::as_const(window->MenuAccounts))
        if (a->isVisible() && a->text() == QStringLiteral("收信帐户"))
            receive = a;
    ASSERT_TRUE(receive);
    receive->trigger();
    // The receive goes on after the trigger returns, so the test waits until no account is being
    // received. The checks that follow click nothing, so the window must have refreshed itself.
    ASSERT_TRUE(waitUntil([&] { return store->ReceivingCount() == 0; }, 60000));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join('\n').toStdString();
    QStringList subjects;
    for (int i = 0; i < window->KzListView1->topLevelItemCount(); ++i)
        subjects << window->KzListView1->topLevelItem(i)->text(2);
    subjects.sort();
    EXPECT_EQ(subjects, (QStringList{QStringLiteral("arrival"), QStringLiteral("payment"), QStringLiteral("旧邮件")}));
    EXPECT_EQ(window->SelectedMailID(), old) << "the mail looked at stays selected";
    // One mail was there and two have arrived. All three count as unread, the selected one
    // included.
    EXPECT_EQ(node(QStringLiteral("收信帐户"), QStringLiteral("收件箱"))->text(0), QStringLiteral("收件箱(3)"));
    EXPECT_EQ(window->lb_Status->text(), QStringLiteral("共：3，未读3"));
    kzGrabWidget(window, QStringLiteral("mail-window-after-receive"));
}

// The outbox and the sent folder hold the user's own mails: none of them
// counts or shows as unread, whatever its stored read mark; the inbox does.
TEST_P(MailWindow, OwnMailsAreNeverUnread)
{
    if (!ready)
        return;
    // None of the four mails is marked as read here, so the stored marks are alike and the folder
    // alone makes the difference. The sent folder has two, to show that the total still counts
    // them.
    mail(account, QStringLiteral("1"), QStringLiteral("来信"), QStringLiteral("li@example.com"));
    mail(account, QStringLiteral("2"), QStringLiteral("待发"), QStringLiteral("me@example.com"));
    mail(account, QStringLiteral("3"), QStringLiteral("已发一"), QStringLiteral("me@example.com"));
    mail(account, QStringLiteral("3"), QStringLiteral("已发二"), QStringLiteral("me@example.com"));
    open();
    // One row for each folder: its type code, its name, the node's expected text, the status line
    // and whether the first row is bold. A folder with nothing unread shows its bare name, without
    // "(0)".
    struct Case
    {
        const char *folder;
        const char *name;
        const char *nodeText;
        const char *status;
        bool bold;
    } cases[] = {
        {"1", "收件箱", "收件箱(1)", "共：1，未读1", true},
        {"2", "发件箱", "发件箱", "共：1，未读0", false},
        {"3", "已发送邮箱", "已发送邮箱", "共：2，未读0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QString::fromLatin1(c.folder)));
        EXPECT_EQ(window->lb_Status->text(), QString::fromUtf8(c.status));
        QTreeWidgetItem *n = node(QStringLiteral("主帐户"), QString::fromUtf8(c.name));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->text(0), QString::fromUtf8(c.nodeText));
        ASSERT_GT(window->KzListView1->topLevelItemCount(), 0);
        EXPECT_EQ(window->KzListView1->topLevelItem(0)->font(2).bold(), c.bold);
    }
    // The counts every folder gets again after a change agree.
    window->GetHint();
    EXPECT_EQ(node(QStringLiteral("主帐户"), QStringLiteral("已发送邮箱"))->text(0), QStringLiteral("已发送邮箱"));
    EXPECT_EQ(node(QStringLiteral("主帐户"), QStringLiteral("收件箱"))->text(0), QStringLiteral("收件箱(1)"));
}

// After 编辑帐户 the open folder stays open, and the status line counts the
// rows the list shows; an account's root lists its inbox with its counts.
TEST_P(MailWindow, EditingAnAccountKeepsTheFolderAndItsCounts)
{
    if (!ready)
        return;
    for (int i = 1; i <= 6; ++i)
        mail(account, QStringLiteral("1"), QStringLiteral("来信%1").arg(i), QStringLiteral("li@example.com"), i);
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    {
        // Answers the account dialog, which would otherwise block the trigger, by rejecting it.
        // Even a cancelled edit must leave the folder selected and its counts in step with the
        // list.
        KzDialogPlay<TMailConfigForm, TMailManagerDMForm> accountDialog(
            [](TMailConfigForm &dialog) { dialog.reject(); });
        window->MenuConfig_Edit->trigger();
    }
    // The folder is listed again once the window's timer comes round.
    EXPECT_TRUE(waitUntil([&] { return window->lb_Status->text() == QStringLiteral("共：6，未读6"); }, 3000))
        << window->lb_Status->text().toStdString();
    EXPECT_EQ(window->KzListView1->topLevelItemCount(), 6);
    ASSERT_NE(window->KzTreeView1->currentItem(), nullptr);
    // The node is looked up afresh and not kept from before the edit, because the tree may have
    // been built anew and an old pointer would then be dangling.
    EXPECT_EQ(window->KzTreeView1->currentItem(), node(QStringLiteral("主帐户"), QStringLiteral("收件箱")));

    // The account's root: the inbox's rows and counts, its own name as it is.
    QTreeWidgetItem *root = node(QStringLiteral("主帐户"), QStringLiteral("收件箱"))->parent();
    // Goes through the empty sent folder first. Otherwise the status line would already read six
    // mails and the wait for the root's listing would succeed before anything had happened.
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("3")));
    EXPECT_EQ(window->lb_Status->text(), QStringLiteral("共：0，未读0"));
    window->KzTreeView1->setCurrentItem(root);
    ASSERT_TRUE(waitUntil([&] { return window->lb_Status->text() == QStringLiteral("共：6，未读6"); }, 5000))
        << window->lb_Status->text().toStdString();
    EXPECT_EQ(root->text(0), QStringLiteral("主帐户"));
}

// The attachment list beside the preview shows the names whole: as wide as a
// name needs (within bounds); a longer one wraps onto more lines.
TEST_P(MailWindow, ThePreviewListsAttachmentNamesWhole)
{
    if (!ready)
        return;
    const QString name = QStringLiteral("华东区第一季度报价单（含税）.xlsx");
    const QString longer = QStringLiteral("二〇二六年华东区与华南区第一季度全部客户报价单汇总（含税，终版）.xlsx");
    // Filled in by hand because mail() gives a single attachment with a short fixed name. The id
    // follows another pattern, so it cannot collide with the numbered ones.
    TMail_Info in;
    in.Mail_Config_ID = account;
    in.Mail_Info_ID = QStringLiteral("uid-att@") + account;
    in.Mail_Info_Type = QStringLiteral("1");
    in.Mail_Info_Subject = QStringLiteral("报价");
    in.Mail_Info_Form = QStringLiteral("li@example.com");
    in.Mail_Info_Date = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    in.Mail_Info_Content = QStringLiteral("<html><body><p>请查收。</p></body></html>");
    // The order gives the rows checked below: 0 is the name that must fit on one line, 1 the one
    // that must wrap, and 2 a short name whose height serves as the measure of a single line.
    for (const QString &n : {name, longer, QStringLiteral("a.txt")}) {
        TMail_AttachmentInfo file;
        file.AttachmentInfo_Name = n;
        file.Mail_AttachmentInfo_Content = "data";
        in.Mail_AttachmentInfoList << file;
    }
    TMailManagerDMForm::instance()->SaveMailInfo(in);
    open();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    ASSERT_TRUE(window->SelectMail(QStringLiteral("报价")));
    QApplication::processEvents();
    QListWidget *list = window->kzListView2;
    ASSERT_EQ(list->count(), 3);
    const QFontMetrics metrics(list->font());
    const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    // The text needs its advance in the list's own font plus the icon in front of it, so both are
    // taken from the widget. Fixed pixel numbers would depend on the machine's font and style.
    EXPECT_GE(list->viewport()->width(), metrics.horizontalAdvance(name) + icon) << "the name on one line";
    const QRect one = list->visualItemRect(list->item(0));
    const QRect wrapped = list->visualItemRect(list->item(1));
    const QRect shortest = list->visualItemRect(list->item(2));
    EXPECT_EQ(one.height(), shortest.height());
    EXPECT_GE(wrapped.height(), 2 * metrics.lineSpacing()) << "the longer name on more lines";
    // The wrapped entry must stay within the visible width, otherwise the end of a line would be
    // reachable by scrolling alone.
    EXPECT_LE(wrapped.right(), list->viewport()->width());
    EXPECT_TRUE(list->item(1)->toolTip().contains(longer));
    kzGrabWidget(window, QStringLiteral("mail-window-attachments"));
}

namespace {

// While it lives, the UI texts raise at one key a failure no code expects
// (no KzError), as a fault deep in a timer's work would.
class UnexpectedFailureAt
{
public:
    explicit UnexpectedFailureAt(const QString &key)
    {
        // The text source is one for the whole program, so other texts are still looked up as
        // usual while this is in place. The key is captured by value, because the function
        // outlives the constructor's argument.
        kzSetUiTextSource([key](const QString &asked) {
            if (asked == key)
                throw std::runtime_error("unexpected failure");
            return DM_CustomFieldForm->GetCustomValue(asked);
        });
    }
    ~UnexpectedFailureAt()
    {
        // Puts the ordinary lookup in place, not whatever source was set before. Two of these
        // objects must therefore not overlap: the first to go would end the failure of the other.
        kzSetUiTextSource([](const QString &asked) { return DM_CustomFieldForm->GetCustomValue(asked); });
    }
    // A copy would put the ordinary lookup back when it is destroyed, while the original was still
    // meant to raise its failure.
    UnexpectedFailureAt(const UnexpectedFailureAt &) = delete;
    UnexpectedFailureAt &operator=(const UnexpectedFailureAt &) = delete;
};

} // namespace

// Each of the window's timer works (the folder's list, the preview, the read
// mark) waits while another is under way. One that fails unexpectedly shows
// the failure and leaves nothing under way: another folder and another
// mail still open.
TEST_P(MailWindow, AnUnexpectedFailureOfATimersWorkIsShownAndTheWindowGoesOnWorking)
{
    if (!ready)
        return;
    const QString receipt =
        mail(account, QStringLiteral("1"), QStringLiteral("请回执"), QStringLiteral("a@example.com"), 2);
    // Marks the mail as asking for a receipt, so that showing it needs the receipt text, the key
    // at which the preview case fails.
    db().exec(q("update Mail_Info set Mail_Info_Receipted = ? where Mail_Info_ID = ?"), {true, receipt});
    mail(account, QStringLiteral("1"), QStringLiteral("普通"), QStringLiteral("b@example.com"), 1);
    mail(account, QStringLiteral("2"), QStringLiteral("待发"), QStringLiteral("me@example.com"), 1);
    // Each case pairs a piece of work with a text key it asks for on its way. The failure thus
    // arises in the middle of that work, after it has begun and before it could finish normally.
    const struct
    {
        const char *name;
        const char *failingKey;
        std::function<void()> work;
    } cases[] = {
        {"the folder's list", "MailManagerForm_Hint", [this] { window->RefreshData(); }},
        {"the preview", "MailManagerForm_Receipt", [this] { window->SelectMail(QStringLiteral("请回执")); }},
        {"the read mark", "MailManagerForm_Hint",
         [this] {
             // Starts the timer with no delay and handles events until it has fired. The loop is
             // bounded to 100 rounds, so a timer that never fires ends in a failed check and not
             // in a hanging test.
             window->ReadedTimer->start(0);
             for (int i = 0; i < 100 && window->ReadedTimer->isActive(); ++i)
                 QApplication::processEvents(QEventLoop::AllEvents, 10);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The mails are set back to unread because the work of an earlier case may have marked
        // some of them, and a mail already read would leave the read mark nothing to do.
        db().exec(q("update Mail_Info set Mail_Info_Readed = ?"), {false});
        open();
        ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
        messages.errors.clear();
        {
            // Lives for this block alone: the folder and the mail opened afterwards need the same
            // texts, and these must work again by then.
            const UnexpectedFailureAt failing(QString::fromLatin1(c.failingKey));
            EXPECT_NO_THROW(c.work());
        }
        // Exactly one message, with the exception's own text: the failure is neither swallowed nor
        // reported twice. The work itself must not let the exception out, as the check above
        // shows.
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("unexpected failure")});

        ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("2")));
        ASSERT_EQ(window->KzListView1->topLevelItemCount(), 1) << "the outbox is listed";
        EXPECT_EQ(window->KzListView1->topLevelItem(0)->text(2), QStringLiteral("待发"));
        ASSERT_TRUE(window->SelectMail(QStringLiteral("待发")));
        EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("待发"))) << "the preview shows it";
        if (&c == &cases[0])
            kzGrabWidget(window, QStringLiteral("mail-window-after-an-unexpected-failure"));
        // Each case gets a fresh window, so a state left behind by one piece of work cannot hide
        // or cause the failure of the next.
        delete window;
        window = nullptr;
    }
}

// A new or renamed account takes the place the next session gives it: the
// roots and the receive menu keep one order from one session to the next.
TEST_P(MailWindow, TheAccountsKeepOneOrderFromOneSessionToTheNext)
{
    if (!ready)
        return;
    open();
    auto &dm = *TMailManagerDMForm::instance();
    dm.MailConfigDataSet.Append();
    // Writes into the record that Append has just opened. The calls must therefore stand between
    // Append and SaveMailConfig, which stores the record.
    const auto set = [&](const char *field, const QVariant &value) {
        dm.MailConfigDataSet.FieldByName(QString::fromLatin1(field)).setValue(value);
    };
    set("Mail_Config_ID", QStringLiteral("new-account"));
    set("User_ID", me);
    set("Mail_Config_Name", QStringLiteral("一号帐户"));
    set("Mail_Config_Address", QStringLiteral("one@example.com"));
    set("Mail_Config_SMTPServer", QStringLiteral("127.0.0.1"));
    set("Mail_Config_SMTPPort", 25);
    set("Mail_Config_POPServer", QStringLiteral("127.0.0.1"));
    set("Mail_Config_POPPort", 110);
    set("Mail_Config_POPAccount", QStringLiteral("one"));
    set("Mail_Config_POPPassword", QStringLiteral("pw"));
    ASSERT_TRUE(dm.SaveMailConfig());
    // Builds the window's tree and receive menu again from the manager's data, still within the
    // session in which the account was added.
    window->InitData();
    const auto roots = [&] {
        QStringList names;
        for (int i = 0; i < window->KzTreeView1->topLevelItemCount(); ++i)
            names << window->KzTreeView1->topLevelItem(i)->text(0);
        return names;
    };
    const QStringList thisSession = roots();
    // The account was added last and yet comes first. The three names stand in code point order: 一
    // is U+4E00, 主 is U+4E3B and 备 is U+5907.
    EXPECT_EQ(thisSession,
              (QStringList{QStringLiteral("一号帐户"), QStringLiteral("主帐户"), QStringLiteral("备用帐户")}));
    QStringList menu;
    // Hidden actions are left out, so the comparison covers the accounts a user sees in the menu,
    // in their order.
    for (QAction *a : std::as_const(window->MenuAccounts))
        if (a->isVisible())
            menu << a->text();
    EXPECT_EQ(menu, thisSession);

    delete window;
    window = nullptr;
    // Loading the accounts anew and opening a new window plays the next session. The order then
    // comes from the database and has to equal the one the running session had given.
    dm.InitData();
    open();
    EXPECT_EQ(roots(), thisSession);
}
