// The texts a mail starts from (new mail, reply, forward, templates and
// placeholders), and the composer over a real database: opened for
// addresses, one at a time, saved to the outbox with a group list, an empty
// attachment refused, replies and templates.
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "CommunicationFixture.h"
#include "ModalDialogs.h"
#include "client/communication/MailEdit.h"
#include "client/communication/MailManager.h"
#include "client/core/KzSystemOptions.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "client/widgets/KzWebBrowser.h"
#include "client/widgets/KzWidgetServices.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include <QLabel>
#include <QTreeWidget>

namespace {

// U+3000 is the full-width space. HTML collapses runs of ordinary spaces but not these, so they
// work as an indent in the closing block.
const QString IS8 = QString(8, QChar(0x3000));
const QString IS10 = QString(10, QChar(0x3000));

// Runs the composer against the mail module of the registry, which is the one the static
// TMailEditForm calls reach. A test first calls accountOf() or useStore() so that store is set,
// then opens the composer and compares its widgets, the recorded messages and the table rows.
class MailCompose : public CommunicationFixture
{
protected:
    // No mail in these tests has the ID "none", so the dataset gets its columns but no rows.
    void prepareSuite() override
    {
        dm->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("MailManagerDM_MailInfo"), {QStringLiteral("Mail_Info_ID")}, {QStringLiteral("none")}));
    }
    // Only one composer exists at a time, so one left open would be picked up by the next test. It
    // is deleted rather than closed, because close() may ask whether to save, and it goes before
    // the base fixture takes down its own part.
    void TearDown() override
    {
        if (TMailEditForm *open = TMailEditForm::instance())
            delete open;
        CommunicationFixture::TearDown();
    }
    // The module's registry hands out this test's store.
    void useStore()
    {
        // The registered module is a shared object: the fixture only borrows it and must not
        // delete it. InitData() and the empty mail list give each test a fresh start on it.
        TMailManagerDMForm *registered = TMailManagerDMForm::instance();
        ASSERT_TRUE(registered);
        registered->InitData();
        registered->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("MailManagerDM_MailInfo"), {QStringLiteral("Mail_Info_ID")}, {QStringLiteral("none")}));
        store = registered;
    }
    QString accountOf(const QString &name, const QString &address)
    {
        // The account is inserted before useStore(), so that it is already in the database when
        // InitData() runs.
        const QString id = insertAccount(name, address, 110, name, QStringLiteral("pw"));
        useStore();
        return id;
    }
    // Null until useStore() has run; a test that goes through store without that call would crash.
    TMailManagerDMForm *store = nullptr;
    // Collects the error texts the program shows. The tests compare the last one, so earlier
    // messages do not disturb them.
    MessageRecorder messages;
};

// Each TEST_P runs once on SQLite and once on PostgreSQL. The plain MailTexts tests stand outside
// the fixture and run once.
INSTANTIATE_TEST_SUITE_P(Roads, MailCompose, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

TEST(MailTexts, ANewMailStartsFromTheGreetingAndTheClosingBlock)
{
    const QString html = TMailEditForm::NewHtmlText(QStringLiteral("销售部 张三"), QStringLiteral("zhang@x.com"));
    // The lines are parted by a bare CR. With CR LF each part would begin with a line feed and the
    // exact comparisons below would fail. Part 6 is empty because the BODY line's own CR is
    // followed at once by the one that starts the first body line.
    const QStringList parts = html.split(QLatin1Char('\r'));
    EXPECT_EQ(parts.at(0), QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;charset=gb2312\">"));
    EXPECT_EQ(parts.at(5), QStringLiteral("<BODY><FONT face=宋体 size=2>"));
    EXPECT_EQ(parts.at(6), QString()) << "the body's lines each begin with their own CR";
    EXPECT_EQ(parts.at(7), QStringLiteral("<DIV>@Contact，您好！</DIV>"));
    EXPECT_EQ(parts.at(9), QStringLiteral("<DIV>@Content</DIV>"));
    // The usual close of a Chinese letter: the first word is indented and the second starts at the
    // margin. Name and address take the eight-space indent, the date ten.
    EXPECT_EQ(parts.at(11), QStringLiteral("<DIV>") + IS8 + QStringLiteral("致</DIV>"));
    EXPECT_EQ(parts.at(12), QStringLiteral("<DIV>礼！</DIV>"));
    EXPECT_EQ(parts.at(15), QStringLiteral("<DIV>") + IS8 + QStringLiteral("销售部 张三</DIV>"));
    EXPECT_EQ(parts.at(16), QStringLiteral("<DIV>") + IS8 + QStringLiteral("zhang@x.com</DIV>"));
    EXPECT_EQ(parts.at(17), QStringLiteral("<DIV>") + IS10 + QStringLiteral("@Date</DIV>"));
    EXPECT_EQ(parts.constLast(), QStringLiteral("</FONT></BODY></HTML>"));
}

// The charset meta is always added to the head, directly before the opening BODY tag, or before
// the HTML tag when there is no BODY. Joining head, body and tail gives the source text plus that
// meta, as long as the enclosing tag is closed.
TEST(MailTexts, HtmlSplitsIntoHeadBodyAndTail)
{
    const QString meta = QStringLiteral("<meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">");
    struct Case
    {
        // The last two cases mark the edges. Text without tags becomes the body whole, under a
        // head that is only the meta. A BODY that is never closed gives an empty body and an empty
        // tail, so "no end" appears in none of the three parts.
        QString html, head, body, tail;
    } cases[] = {
        {QStringLiteral("<html><head><title>报价</title></head><body bgcolor=white>正文</body></html>"),
         QStringLiteral("<html><head><title>报价</title></head>") + meta + QStringLiteral("<body bgcolor=white>"),
         QStringLiteral("正文"), QStringLiteral("</body></html>")},
        {QStringLiteral("<HTML>甲</HTML>"), meta + QStringLiteral("<HTML>"), QStringLiteral("甲"),
         QStringLiteral("</HTML>")},
        {QStringLiteral("just text"), meta, QStringLiteral("just text"), QString()},
        {QStringLiteral("<BODY>no end"), meta + QStringLiteral("<BODY>"), QString(), QString()},
    };
    for (const Case &c : cases) {
        QString head, body, tail;
        TMailEditForm::SplitHtml(c.html, head, body, tail);
        EXPECT_EQ(head, c.head) << c.html.toStdString();
        EXPECT_EQ(body, c.body) << c.html.toStdString();
        EXPECT_EQ(tail, c.tail) << c.html.toStdString();
    }
}

TEST(MailTexts, TheAddressHelpers)
{
    struct Case
    {
        // With angle brackets the address is what stands between them and the name is all before
        // them, its trailing space included. Without brackets both name helpers return the whole
        // text, quotes and all, while GetMail drops just the first pair of quotes: "a"b"@x.com
        // becomes ab"@x.com.
        QString text, mail, name, unquoted;
    } cases[] = {
        {QStringLiteral("\"李四\" <li@x.com>"), QStringLiteral("li@x.com"), QStringLiteral("\"李四\" "),
         QStringLiteral("李四 ")},
        {QStringLiteral("li@x.com"), QStringLiteral("li@x.com"), QStringLiteral("li@x.com"),
         QStringLiteral("li@x.com")},
        {QStringLiteral("\"a\"b\"@x.com"), QStringLiteral("ab\"@x.com"), QStringLiteral("\"a\"b\"@x.com"),
         QStringLiteral("\"a\"b\"@x.com")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TMailEditForm::GetMail(c.text), c.mail) << c.text.toStdString();
        EXPECT_EQ(TMailEditForm::GetMailName(c.text), c.name) << c.text.toStdString();
        EXPECT_EQ(TMailEditForm::GetMailNameUnquoted(c.text), c.unquoted) << c.text.toStdString();
    }
}

TEST(MailTexts, RepliesAndForwardsQuoteTheBodyWithOrWithoutATemplate)
{
    TMail_Info quoted;
    // For a reply Mail_Info_To already holds the person being answered, and the greeting is taken
    // from it. The Build functions rewrite the content in place, so each case below starts from a
    // new copy of this record.
    quoted.Mail_Info_To = QStringLiteral("li@x.com");
    quoted.Mail_Info_Form = QStringLiteral("me@x.com");
    quoted.Mail_Info_Date = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    quoted.Mail_Info_Content = QStringLiteral("<html><body>原文</body></html>");
    const QString note = QStringLiteral("<DIV>======= 您在2026-05-06 07:08:09你在来信中写道=======</DIV>");

    TMail_Info reply = quoted;
    TMailEditForm::BuildReplyText(reply, QString());
    EXPECT_TRUE(reply.Mail_Info_Content.contains(QStringLiteral("<DIV>li，您好！</DIV>")))
        << "a bare address greets its part before @";
    // The quote is laid out as note, old body, then a rule of 49 equal signs. Only the inside of
    // the old BODY is taken, so no second html or body tag ends up in the reply.
    EXPECT_TRUE(reply.Mail_Info_Content.contains(note + QStringLiteral("\r\n<DIV>原文</DIV>\r\n<DIV>")
                                                 + QString(49, QLatin1Char('='))));
    // As the composer lays it out, the note is a line of its own, above the
    // first quoted line.
    {
        TMail_Info plainText = quoted;
        plainText.Mail_Info_Content = QStringLiteral("<html><body>第一行<br>第二行</body></html>");
        TMailEditForm::BuildReplyText(plainText, QString());
        QTextDocument laidOut;
        laidOut.setHtml(plainText.Mail_Info_Content);
        QStringList blocks;
        // contains() on a string list compares whole entries, so the note is found only when it
        // forms a block of its own; run together with the first quoted line it would be missed.
        for (QTextBlock b = laidOut.begin(); b.isValid(); b = b.next())
            blocks << b.text().trimmed();
        EXPECT_TRUE(blocks.contains(QStringLiteral("======= 您在2026-05-06 07:08:09你在来信中写道=======")))
            << blocks.join(u'|').toStdString();
    }
    EXPECT_TRUE(reply.Mail_Info_Content.endsWith(QStringLiteral("@Date</DIV>\r\n</body></html>")));

    reply = quoted;
    // The same address with a display name in front. The part before the @ serves as a greeting
    // only for a bare address, so li is not used here.
    reply.Mail_Info_To = QStringLiteral("李四 <li@x.com>");
    TMailEditForm::BuildReplyText(reply, QString());
    EXPECT_TRUE(reply.Mail_Info_Content.contains(QStringLiteral("<DIV>您好！</DIV>")))
        << "a display name that is no contact greets nobody, with no stray comma";

    reply = quoted;
    // With a template the greeting and closing come from the template alone, and the whole quote,
    // note and rule included, takes the place of @Content.
    TMailEditForm::BuildReplyText(reply, QStringLiteral("<p>模板</p>@Content<p>尾</p>"));
    EXPECT_TRUE(reply.Mail_Info_Content.startsWith(QStringLiteral("<p>模板</p>") + note));
    EXPECT_TRUE(reply.Mail_Info_Content.endsWith(QString(49, QLatin1Char('=')) + QStringLiteral("</DIV><p>尾</p>")));
    reply = quoted;
    TMailEditForm::BuildReplyText(reply, QStringLiteral("<p>模板</p>"));
    EXPECT_EQ(reply.Mail_Info_Content, QStringLiteral("<p>模板</p>")) << "a template without @Content loses the quote";

    TMail_Info forward = quoted;
    // A forwarded mail has no recipient yet, so there is nobody to greet. The original sender is
    // passed in as a separate text instead.
    forward.Mail_Info_To.clear();
    TMailEditForm::BuildForwardText(forward, QString(), QStringLiteral("王五 <wang@x.com>"),
                                    QStringLiteral("me@x.com"));
    EXPECT_TRUE(forward.Mail_Info_Content.contains(QStringLiteral("<DIV>您好！</DIV>"))) << "no stray comma";
    EXPECT_TRUE(
        forward.Mail_Info_Content.contains(QStringLiteral("<DIV>= = = = = = 下面是转发邮件 = = = = = = =</DIV>")));
    // The sender's text is split as in the address helpers: the name keeps the space that stood
    // before the bracket, so 王五 is followed by a blank.
    EXPECT_TRUE(forward.Mail_Info_Content.contains(
        QStringLiteral("<DIV>原邮件发件人名字：王五 </DIV>\r\n<DIV>原邮件发件人地址：wang@x.com</DIV>")));
    EXPECT_TRUE(forward.Mail_Info_Content.contains(
        QStringLiteral("原文\r\n<DIV>= = = = = = = = = = = = = = = = = = = =</DIV>")));
}

// @Contact becomes the name stored for the contact whose address matches the recipient, @Date
// becomes today, and @Content becomes nothing. When no single contact matches, @Contact goes
// together with the comma behind it.
TEST_P(MailCompose, PlaceholdersTakeTheDateAndTheContactOfTheRecipient)
{
    // Nothing below may touch the database unless the fixture is ready; every TEST_P here starts
    // with this check.
    if (!ready)
        return;
    insertContact(QStringLiteral("K-1"), QStringLiteral("C-1"), QStringLiteral("李雷"),
                  QStringLiteral("lilei@example.com"));
    // Blanks around the address and a display name must not prevent the match, and the stored name
    // wins over the display name: 某人 still gives 李雷. An empty recipient, two addresses or an
    // unknown one match nobody. The last text has quotes in it and must be compared as plain data,
    // or it would select the contact and greet by name.
    const QString text = QStringLiteral("@Contact，您好！@Content|@Date");
    // Taken from the client module's GetDateTime() instead of the test machine's clock, in the
    // form in which @Date is written.
    const QString today = DM_ClientForm->GetDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    // The contact of the one address, also written with a display name (a
    // reply's recipient is the received sender's whole text).
    for (const char *to : {" lilei@example.com ", "\"Li Lei\" <lilei@example.com>", "某人 <lilei@example.com>"})
        EXPECT_EQ(TMailEditForm::ReplacePlaceholders(text, QString::fromUtf8(to)),
                  QStringLiteral("李雷，您好！|") + today)
            << to;
    // Nobody to greet: no stray comma.
    for (const char *to : {"", "lilei@example.com,han@example.com", "nobody@example.com", "x' or '1'='1"})
        EXPECT_EQ(TMailEditForm::ReplacePlaceholders(text, QString::fromUtf8(to)), QStringLiteral("您好！|") + today)
            << to;
    // The comma is dropped in its ASCII form too, not only in the full-width form used above.
    EXPECT_EQ(TMailEditForm::ReplacePlaceholders(QStringLiteral("@Contact,您好！"), QString()),
              QStringLiteral("您好！"));

    // A reply written without a template greets the contact by name too.
    TMail_Info reply;
    // BuildReplyText looks the recipient up among the contacts as well, so the same display name
    // that greeted nobody in the plain text test now gives the stored name.
    reply.Mail_Info_To = QStringLiteral("某人 <lilei@example.com>");
    reply.Mail_Info_Form = QStringLiteral("me@example.com");
    reply.Mail_Info_Content = QStringLiteral("<html><body>原文</body></html>");
    TMailEditForm::BuildReplyText(reply, QString());
    EXPECT_TRUE(reply.Mail_Info_Content.contains(QStringLiteral("<DIV>李雷，您好！</DIV>")))
        << reply.Mail_Info_Content.toStdString();
}

TEST_P(MailCompose, WithoutAnAccountNothingOpens)
{
    if (!ready)
        return;
    // No account has been inserted, so the module is loaded without one and the composer must be
    // refused before it is created.
    useStore();
    TMailEditForm::CreateByMailAddress(QStringList{QStringLiteral("li@example.com")});
    EXPECT_FALSE(TMailEditForm::instance());
    // constLast() on an empty list is undefined, so the test has to stop here if no message came.
    ASSERT_FALSE(messages.errors.isEmpty());
    EXPECT_EQ(messages.errors.constLast(), QStringLiteral("请先建立邮件账户！"));
}

TEST_P(MailCompose, AddressesOpenOneComposerAndItsGroupMailIsSavedWhole)
{
    if (!ready)
        return;
    accountOf(QStringLiteral("主帐户"), QStringLiteral("me@example.com"));
    // This form of the call takes one address per line and drops lines that hold none. Two of the
    // three remain, which makes a group mail: the addresses go to the memo and the recipient field
    // is locked. A single address goes into the recipient field instead.
    TMailEditForm::CreateByMailAddress(QStringLiteral("a@example.com\n not an address \nb@example.com"));
    TMailEditForm *composer = TMailEditForm::instance();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->SenderEdit->text(), QStringLiteral("me@example.com"));
    EXPECT_FALSE(composer->RecipientsEdit->isEnabled()) << "two addresses make a group mail";
    EXPECT_EQ(composer->GroupSendMemo->toPlainText(), QStringLiteral("a@example.com\nb@example.com"));
    composer->SubjectEdit->setText(QStringLiteral("群发通知"));
    composer->resize(1000, 640);
    composer->show();
    // Lets the show and layout events run, so that the picture is taken of a laid-out window.
    QApplication::processEvents();
    kzGrabWidget(composer, QStringLiteral("mail-composer"));

    // A second request brings the open one forward and keeps its mail.
    TMailEditForm::CreateByMailAddress(QStringList{QStringLiteral("c@example.com")});
    EXPECT_EQ(TMailEditForm::instance(), composer);
    EXPECT_EQ(composer->SubjectEdit->text(), QStringLiteral("群发通知"));

    QString account;
    // Saves what the open composer holds. A group mail is one row of type 2, the outbox, with the
    // whole address list in Mail_Info_MailList, not one row per recipient.
    ASSERT_TRUE(store->SaveEditMail(&account)) << messages.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Type = '2'")), 1);
    EXPECT_EQ(
        db().value(QStringLiteral("select Mail_Info_MailList from Mail_Info where Mail_Info_Type = '2'")).toString(),
        QStringLiteral("a@example.com\nb@example.com"));
    // The priority a mail gets when nobody has chosen one.
    EXPECT_EQ(store->FMail_Info.Mail_Info_Priority, 3);
}

TEST_P(MailCompose, ActivatingTheComposerGivesTheEditorTheKeysUnderTheCopyingOptionOfNow)
{
    if (!ready)
        return;
    accountOf(QStringLiteral("主帐户"), QStringLiteral("me@example.com"));
    TMailEditForm::CreateByMailAddress(QStringList{QStringLiteral("a@example.com")});
    TMailEditForm *composer = TMailEditForm::instance();
    ASSERT_TRUE(composer);
    TSystemOptions *options = DM_ClientForm->SystemOptions();
    // The options belong to the client, not to this test, so the old value is put back at the end.
    const bool before = options->CanCopy;
    // Both values go through the same open composer. A setting read only once, when the composer
    // was created, would fail one of the two rounds.
    for (const bool canCopy : {false, true}) {
        options->CanCopy = canCopy;
        // Called directly, so the test does not depend on the window system really activating the
        // window.
        composer->FormActivate(composer);
        EXPECT_EQ(composer->KzDHTMLEdit1->IsCanCopy(), canCopy);
    }
    options->CanCopy = before;
}

TEST_P(MailCompose, AnEmptyAttachmentOrNoRecipientIsRefusedAndNothingSaved)
{
    if (!ready)
        return;
    accountOf(QStringLiteral("主帐户"), QStringLiteral("me@example.com"));
    TMailEditForm::CreateByMailAddress(QStringList{QStringLiteral("a@example.com")});
    TMailEditForm *composer = TMailEditForm::instance();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->RecipientsEdit->text(), QStringLiteral("a@example.com"));
    QTemporaryDir dir;
    QFile empty(dir.filePath(QStringLiteral("空.txt")));
    empty.open(QIODevice::WriteOnly);
    empty.close();
    // The empty file is accepted into the list at this point; the refusal comes only when the mail
    // is saved.
    composer->AddAttachment(empty.fileName());
    EXPECT_FALSE(store->SaveEditMail());
    // value() gives an empty text for an index outside the list, so a missing message fails the
    // comparison instead of crashing.
    EXPECT_EQ(messages.errors.value(messages.errors.size() - 1), QStringLiteral("附件不能为空!"));
    // Deleting a QListWidgetItem also takes it out of its list. Without this the second save would
    // stop at the attachment again and never reach the recipient check.
    delete composer->ListView1->item(0);
    composer->RecipientsEdit->clear();
    EXPECT_FALSE(store->SaveEditMail());
    EXPECT_EQ(messages.errors.constLast(), QStringLiteral("收件人不能为空！"));
    // Counts mails of every type, so neither refused save may leave a partly written one behind.
    EXPECT_EQ(rows(QStringLiteral("Mail_Info")), 0);
}

TEST_P(MailCompose, AReplyQuotesTheListedMailAndATemplateIsMadeAtOnce)
{
    if (!ready)
        return;
    const QString account = accountOf(QStringLiteral("主帐户"), QStringLiteral("me@example.com"));
    TMail_Info received;
    received.Mail_Config_ID = account;
    // A received mail's ID is its own uid, an @ and the account's ID, which keeps equal uids of
    // two accounts apart.
    received.Mail_Info_ID = QStringLiteral("uid-1@") + account;
    received.Mail_Info_Type = QStringLiteral("1");
    received.Mail_Info_Subject = QStringLiteral("询价");
    received.Mail_Info_Form = QStringLiteral("buyer@example.com");
    received.Mail_Info_To = QStringLiteral("me@example.com");
    received.Mail_Info_Date = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    received.Mail_Info_Content = QStringLiteral("<html><body>请报价</body></html>");
    store->SaveMailInfo(received);
    // Until now the dataset holds the empty result for "none". The reply is built from the listed
    // mails, so the list is loaded again after the save.
    store->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                               {QStringLiteral("Mail_Config_ID")}, {account}));
    // A reply turns the mail round: the old sender in Mail_Info_Form becomes the recipient. No
    // contact is stored here, so the greeting falls back to buyer, the part before the @.
    store->EditMail(account, received.Mail_Info_ID, QString(), etReply);
    TMailEditForm *composer = TMailEditForm::instance();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->SubjectEdit->text(), QStringLiteral("Re:询价"));
    EXPECT_EQ(composer->RecipientsEdit->text(), QStringLiteral("buyer@example.com"));
    QStringList files;
    const QString body = composer->KzDHTMLEdit1->GetHtml(files);
    EXPECT_TRUE(body.contains(QStringLiteral("请报价"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("buyer，您好！"))) << body.toStdString();
    // Makes room for the template, since only one composer can be open, and skips the question
    // that close() could ask.
    delete composer;

    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Type = '5'")), 0);
    // With etTemplate the account's template is stored as a row of type 5 as soon as it is opened,
    // before anything is typed. The counts before and after show this.
    store->EditMail(account, QString(), QString(), etTemplate);
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Type = '5'")), 1);
    ASSERT_TRUE(TMailEditForm::instance());
    EXPECT_FALSE(TMailEditForm::instance()->SendMenu->isVisible());
    // In a new mail the placeholders are filled in; in a template they must stay as written, or
    // every later mail would carry the day on which the template was made.
    QStringList none;
    EXPECT_TRUE(TMailEditForm::instance()->KzDHTMLEdit1->GetHtml(none).contains(QStringLiteral("@Date")))
        << "a template shows its placeholders";
}

TEST_P(MailCompose, TheWindowListsAnAccountsFoldersAndPreviewsAMailWithItsSender)
{
    if (!ready)
        return;
    const QString account = accountOf(QStringLiteral("主帐户"), QStringLiteral("me@example.com"));
    // The preview goes from the sender's address to the contact and from there by Cust_ID to the
    // customer, so both rows are needed for the two labels.
    kzInsertRow(
        db(), QStringLiteral("Customers"),
        {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")}, {QStringLiteral("Cust_Name"), QStringLiteral("甲公司")}});
    insertContact(QStringLiteral("K-1"), QStringLiteral("C-1"), QStringLiteral("李雷"),
                  QStringLiteral("li@example.com"));
    for (int i = 1; i <= 2; ++i) {
        TMail_Info in;
        in.Mail_Config_ID = account;
        // The loop number goes into ID, subject, date, body and attachment, so a preview that
        // mixed up the two mails would show the wrong number.
        in.Mail_Info_ID = QStringLiteral("uid-%1@").arg(i) + account;
        in.Mail_Info_Type = QStringLiteral("1");
        in.Mail_Info_Subject = QStringLiteral("询价 %1").arg(i);
        in.Mail_Info_Form = QStringLiteral("李雷 <li@example.com>");
        in.Mail_Info_To = QStringLiteral("me@example.com");
        in.Mail_Info_Date = QDateTime(QDate(2026, 3, i), QTime(9, 0));
        in.Mail_Info_Content = QStringLiteral("<html><body><p>第%1封：请报价。</p></body></html>").arg(i);
        TMail_AttachmentInfo file;
        file.AttachmentInfo_Name = QStringLiteral("清单%1.xls").arg(i);
        file.Mail_AttachmentInfo_Content = "xls";
        in.Mail_AttachmentInfoList = {file};
        store->SaveMailInfo(in);
    }
    // Created after the mails are saved. The test owns this window and deletes it at the end.
    auto *window = CreateForm<TMailManagerForm>();
    window->resize(1280, 760);
    window->show();
    // Folder 1 is the inbox, the same value as the type of the received mails. The status is read
    // before a mail is selected, so both still count as unread.
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("主帐户"), QStringLiteral("1")));
    EXPECT_EQ(window->KzListView1->topLevelItemCount(), 2);
    EXPECT_EQ(window->lb_Status->text(), QStringLiteral("共：2，未读2"));
    ASSERT_TRUE(window->SelectMail(QStringLiteral("询价 1")));
    EXPECT_EQ(window->lb_Customer->text(), QStringLiteral("客户名称: 甲公司"));
    EXPECT_EQ(window->lb_Contact->text(), QStringLiteral("联系人: 李雷"));
    EXPECT_EQ(window->kzListView2->count(), 1);
    EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("第1封：请报价。")))
        << window->KzWebBrowser1->toPlainText().toStdString();
    QApplication::processEvents();
    kzGrabWidget(window, QStringLiteral("mail-window"));
    delete window;
}

// Closing the composer with something typed (or attached) asks whether to
// keep it: Yes saves it to the outbox and closes, No drops it, Cancel keeps
// the composer as it was. With nothing typed, or all of it saved, it closes
// without a question; a program that is ending offers no Cancel.
TEST_P(MailCompose, ClosingWithTypedContentAsksWhetherToSaveIt)
{
    if (!ready)
        return;
    const QString account = accountOf(QStringLiteral("主帐户"), QStringLiteral("me@example.com"));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("报价单.txt")));
    file.open(QIODevice::WriteOnly);
    file.write("price\n");
    file.close();
    // SavedAfterTyping types the same as Body and then saves from the menu, so closing has nothing
    // left to ask about.
    enum Typed { Nothing, Subject, Body, Attachment, SavedAfterTyping };
    const struct
    {
        // Each row gives what is typed, the prepared answer and whether the program is ending,
        // then what must follow: a question or none, an open composer or not, and the number of
        // outbox mails. In the last row Cancel is answered while the program ends; it cannot keep
        // the composer, so the mail is dropped as with No.
        Typed typed;
        int answer;
        bool exiting;
        bool asked, staysOpen;
        int saved;
    } cases[] = {
        {Nothing, QMessageBox::Yes, false, false, false, 0},
        {Subject, QMessageBox::Cancel, false, true, true, 0},
        {Subject, QMessageBox::No, false, true, false, 0},
        {Body, QMessageBox::Yes, false, true, false, 1},
        {Attachment, QMessageBox::Yes, false, true, false, 1},
        {SavedAfterTyping, QMessageBox::Yes, false, false, false, 1},
        {Body, QMessageBox::Cancel, true, true, false, 0},
    };
    for (const auto &c : cases) {
        const std::string row = "typed " + std::to_string(c.typed) + ", answer " + std::to_string(c.answer)
            + (c.exiting ? ", exiting" : "");
        // Empties the table so that the count at the end of a round covers that round alone.
        db().exec(QStringLiteral("delete from Mail_Info"));
        KzMainWindowServices::setExitedSource([exiting = c.exiting] { return exiting; });
        TMailEditForm::CreateByMailAddress(QStringList{QStringLiteral("a@example.com")});
        // Turns null when the composer is destroyed, so the check after closing can tell closed
        // from kept without touching freed memory.
        QPointer<TMailEditForm> composer = TMailEditForm::instance();
        ASSERT_TRUE(composer) << row;
        composer->show();
        QApplication::processEvents();
        switch (c.typed) {
        case Nothing: break;
        // Real key events, so the change is noticed in the way it is when a user types.
        case Subject: QTest::keyClicks(composer->SubjectEdit, QStringLiteral("offer")); break;
        case Body:
        case SavedAfterTyping:
            composer->KzDHTMLEdit1->Editor()->setFocus();
            QTest::keyClicks(composer->KzDHTMLEdit1->Editor(), QStringLiteral("hello"));
            break;
        case Attachment: composer->AddAttachment(file.fileName()); break;
        }
        if (c.typed == SavedAfterTyping)
            composer->SaveMenu->trigger();
        QStringList asked;
        bool couldCancel = false;
        // Stands in for the message box, which would otherwise block the test. It refers to locals
        // of this round, so it has to be removed again before they go out of scope.
        TMailEditForm::setCloseQuestion([&](const QString &text, bool canCancel) {
            asked << text;
            couldCancel = canCancel;
            return c.answer;
        });
        composer->close();
        TMailEditForm::setCloseQuestion({});
        // Deferred deletions are not carried out by a plain processEvents() at this level, so they
        // are delivered explicitly; otherwise a closed composer would still seem to exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(!asked.isEmpty(), c.asked) << row;
        if (c.asked) {
            // Comparing the whole list also proves that the question came only once.
            EXPECT_EQ(asked, QStringList{QStringLiteral("邮件尚未保存，要保存到发件箱吗？")}) << row;
            EXPECT_EQ(couldCancel, !c.exiting) << row;
        }
        EXPECT_EQ(bool(composer), c.staysOpen) << row;
        EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Type = '2'")), c.saved) << row;
        if (composer) {
            if (c.staysOpen) {
                // The only row that stays open is the one where the subject was typed, so offer is
                // the right text here.
                EXPECT_EQ(composer->SubjectEdit->text(), QStringLiteral("offer")) << row << ": kept as it was";
            }
            // Otherwise the next round would be handed this composer instead of a new one.
            delete composer;
        }
    }
    // Takes the test's source away again, so that later tests do not see an ending program.
    KzMainWindowServices::setExitedSource({});

    // The account's template asks in its own words; Yes keeps the change.
    store->EditMail(account, QString(), QString(), etTemplate);
    QPointer<TMailEditForm> editor = TMailEditForm::instance();
    ASSERT_TRUE(editor);
    QTest::keyClicks(editor->KzDHTMLEdit1->Editor(), QStringLiteral("sign"));
    QStringList asked;
    TMailEditForm::setCloseQuestion([&](const QString &text, bool) {
        asked << text;
        return int(QMessageBox::Yes);
    });
    editor->close();
    TMailEditForm::setCloseQuestion({});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, QStringList{QStringLiteral("模板已修改，要保存吗？")});
    EXPECT_FALSE(editor);
    // p(1) writes the first parameter in the form the current database expects, so one condition
    // serves both roads. The count must stay at 1: Yes updates the existing template and adds no
    // second one.
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"),
                   QStringLiteral("Mail_Info_Type = '5' and Mail_Config_ID = %1").arg(db().p(1)), {account}),
              1);
    TMail_Info saved;
    // Reads the template back from the database, narrowed to this account and type 5, so the check
    // does not rest on what the closed editor held.
    store->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("MailManagerDM_MailInfo"), {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
        {account, QStringLiteral("5")}));
    store->Mail_InfoDataSet.First();
    ASSERT_TRUE(store->LoadMailInfo(store->Mail_InfoDataSet,
                                    kzFieldText(store->Mail_InfoDataSet, QStringLiteral("Mail_Info_ID")), saved));
    EXPECT_TRUE(saved.Mail_Info_Content.contains(QStringLiteral("sign")));

    // The question as a user meets it (no answer set by the test, Qt's
    // buttons in Chinese as the program has them): Cancel.
    kzInstallChineseLocale();
    // No close question is set now, so closing goes through the real message box.
    TMailEditForm::CreateByMailAddress(QStringList{QStringLiteral("a@example.com")});
    QPointer<TMailEditForm> composer = TMailEditForm::instance();
    ASSERT_TRUE(composer);
    composer->resize(1000, 640);
    composer->show();
    QTest::keyClicks(composer->SubjectEdit, QStringLiteral("offer"));
    QString shown;
    // Must be prepared before close(), which does not return until the modal box is answered. The
    // handler runs while the box is open and presses Cancel. If no box appears, shown stays empty
    // and the comparison below fails.
    auto watch = whenModalShows<QMessageBox>([&](QMessageBox *box) {
        shown = box->text();
        EXPECT_TRUE(box->button(QMessageBox::Cancel));
        kzGrabWidget(box, QStringLiteral("mail-composer-close-question"));
        box->button(QMessageBox::Cancel)->click();
    });
    composer->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown, QStringLiteral("邮件尚未保存，要保存到发件箱吗？"));
    // The composer is still open at this point; TearDown deletes it without asking again.
    EXPECT_TRUE(composer) << "Cancel keeps the composer";
}
