// The mail store over real databases: a saved mail is its row, its index row
// and its attachments in one unit; the template is saved in place; the
// filter of new ids per account; account checks and sealed passwords;
// moving to the deleted folder and read marks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "CommunicationFixture.h"
#include "client/communication/MailConfig.h"
#include "client/communication/Mail_ProxyConfig.h"
#include "client/faces/KzCustomersServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/settings/KzSecretBox.h"

namespace {

// Drives the mail store `dm` over a real database and then checks the tables with plain SQL, so a
// test sees what was written and not only what the store reports. `mail()` and `file()` build the
// input, `rows()` and `text()` read back the outcome, and the messages the store shows are
// recorded and compared. Rows are mostly put in place directly or through one store call, and the
// next call is judged by the rows it adds, changes or leaves alone. Tests that fill the store's
// sets must do so before acting on a current row.
class MailStore : public CommunicationFixture
{
protected:
    // Ids are written as the server's id, an @ and the account, as in u1@A-1. The account is read
    // when this is called, so a test that changes `account` must do it first. The tick and the
    // euro sign make a lossy text conversion show up.
    TMail_Info mail(const QString &id, const QString &type = QStringLiteral("1"))
    {
        TMail_Info m;
        m.Mail_Info_ID = id;
        m.Mail_Config_ID = account;
        m.Mail_Info_Type = type;
        m.Mail_Info_Subject = QStringLiteral("报价单 ✓");
        m.Mail_Info_Content = QStringLiteral("<p>正文 €</p>");
        m.Mail_Info_Date = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        return m;
    }
    // Type 2, the default, is an ordinary attached file; the tests pass 1 for pictures such as
    // logo.png.
    static TMail_AttachmentInfo file(const QString &name, const QByteArray &bytes, int type = 2)
    {
        TMail_AttachmentInfo a;
        a.AttachmentInfo_Name = name;
        a.Mail_AttachmentInfo_Content = bytes;
        a.AttachmentInfo_Type = type;
        return a;
    }
    // Yields a single value, so a query without a where clause is only meaningful while its table
    // holds one row.
    QString text(const QString &sql) { return db().value(sql).toString(); }
    // A password sealed under another workstation's key.
    QString foreignSealed()
    {
        // The key file lies in this test's own scratch folder, so the store, which works with a
        // different key, cannot open the result.
        return KzSecretBox::openOrCreate(scratch.filePath(QStringLiteral("other.key"))).seal(QStringLiteral("x"));
    }
    QTemporaryDir scratch;
    // Mails can be saved under this id without an account row behind it; the test that deletes an
    // account replaces it with the id of a real one.
    QString account = QStringLiteral("A-1");
    // The account dialog an action opens does nothing: a test prepares the
    // row through the action and works in a dialog of its own.
    KzDialogPlay<TMailConfigForm, TMailManagerDMForm> accountDialog{[](TMailConfigForm &) {}};
};

// Each parameterised test runs once on SQLite and once on PostgreSQL, so the SQL behind the store
// has to hold on both.
INSTANTIATE_TEST_SUITE_P(Roads, MailStore, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// A receive's batch goes in with one commit; a mail the store refuses (here
// an id stored twice) is reported alone and keeps no other out, and nothing
// is stored twice.
TEST_P(MailStore, ReceivedMailsAreStoredTogetherAndARefusedOneKeepsNoOtherOut)
{
    if (!ready)
        return;
    // The third mail repeats the first one's id, and u3 stands after it to show that the refusal
    // does not end the batch.
    QList<TMail_Info> batch{mail(QStringLiteral("u1@A-1")), mail(QStringLiteral("u2@A-1")),
                            mail(QStringLiteral("u1@A-1")), mail(QStringLiteral("u3@A-1"))};
    // An attachment on a neighbour of the refused mail shows that undoing the refused one does not
    // take other mails' child rows with it.
    batch[1].Mail_AttachmentInfoList << file(QStringLiteral("a.bin"), "AB");
    QHash<QString, QVariantMap> lookedUp;
    // The answer holds one text per mail in the order of the batch; an empty text means stored, so
    // position 2 must be the only one filled.
    const QStringList errors = dm->MailsReceived(batch, lookedUp);
    ASSERT_EQ(errors.size(), 4);
    EXPECT_TRUE(errors.at(0).isEmpty());
    EXPECT_TRUE(errors.at(1).isEmpty());
    EXPECT_FALSE(errors.at(2).isEmpty());
    EXPECT_TRUE(errors.at(3).isEmpty());
    // Four mails less the refused one leave three, and the index must agree: a second row for u1
    // would make it four.
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Type = '1'")), 3);
    EXPECT_EQ(rows(QStringLiteral("Mail_Index")), 3);
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("Mail_Info_ID = 'u2@A-1'")), 1);

    // A whole batch of new mails: one unit, every row.
    QList<TMail_Info> more{mail(QStringLiteral("u4@A-1")), mail(QStringLiteral("u5@A-1"))};
    // Two empty texts mean both were stored, which brings the totals from 3 to 5.
    EXPECT_EQ(dm->MailsReceived(more, lookedUp), (QStringList{QString(), QString()}));
    EXPECT_EQ(rows(QStringLiteral("Mail_Info")), 5);
    EXPECT_EQ(rows(QStringLiteral("Mail_Index")), 5);
}

// First a save that succeeds is checked table by table, then one is made to fail at its last part
// to show that the earlier parts are undone.
TEST_P(MailStore, AMailIsSavedWholeWithItsIndexAndAttachmentsOrNotAtAll)
{
    if (!ready)
        return;
    TMail_Info m = mail(QStringLiteral("uid1@A-1"));
    m.Mail_Info_To = QString(1500, QLatin1Char('t'));
    m.Mail_Info_Subject = QString(300, QLatin1Char('s'));
    // The folders in the first name must be dropped on saving: the row is looked for as a.txt, so
    // a stored name cannot point outside the folder it is later written to.
    m.Mail_AttachmentInfoList << file(QStringLiteral("../../a.txt"), "AB") << file(QStringLiteral("logo.png"), "P", 1);
    dm->SaveMailInfo(m);
    // The size counts the body's characters plus the attachments' bytes: the body has 11, "AB"
    // adds 2 and "P" adds 1, which gives 14.
    EXPECT_EQ(
        rows(QStringLiteral("Mail_Info"),
             QStringLiteral("Mail_Info_ID = 'uid1@A-1' and Mail_Info_Size = %1").arg(m.Mail_Info_Content.size() + 3)),
        1);
    // Recipients are kept whole (a text column); a subject is cut to its column.
    EXPECT_EQ(text(QStringLiteral("select Mail_Info_To from Mail_Info")).size(), 1500);
    // 300 characters go in and 255 come out: an overlong subject is shortened and does not make
    // the save fail.
    EXPECT_EQ(text(QStringLiteral("select Mail_Info_Subject from Mail_Info")).size(), 255);
    EXPECT_EQ(rows(QStringLiteral("Mail_Index"), QStringLiteral("Mail_Index_Text = 'uid1@A-1'")), 1);
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo"),
                   QStringLiteral("Mail_AttachmentInfo_Name = 'a.txt' and Mail_AttachmentInfo_Type = 2")),
              1);
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("Mail_AttachmentInfo_Type = 1")), 1);

    // The body comes back as it went in, every character.
    KzDataSet stored;
    // Reads through the store's own named query and not through plain SQL, so the way back that
    // the client uses is checked too.
    stored.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                              {QStringLiteral("Mail_Info_ID")}, {QStringLiteral("uid1@A-1")}));
    // The body column arrives as bytes and has to be read as UTF-8; another decoding would garble
    // the Chinese text and the euro sign.
    EXPECT_EQ(QString::fromUtf8(stored.FieldByName(QStringLiteral("Mail_Info_Content")).Value().toByteArray()),
              QStringLiteral("<p>正文 €</p>"));

    // A failing attachment insert leaves neither the mail nor its index row,
    // so the next receive fetches it again.
    failOn(QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("insert"));
    TMail_Info second = mail(QStringLiteral("uid2@A-1"));
    // Without an attachment the prepared failure would not be reached and the save would succeed.
    second.Mail_AttachmentInfoList << file(QStringLiteral("b.txt"), "B");
    EXPECT_FALSE(errorOf([&] { dm->SaveMailInfo(second); }).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID = 'uid2@A-1'")), 0);
    // An index row left behind would be the worse leftover: `FilterNewMail` would take the id as
    // known, and the mail would be passed over although it was not stored.
    EXPECT_EQ(rows(QStringLiteral("Mail_Index"), QStringLiteral("Mail_Index_Text = 'uid2@A-1'")), 0);
}

// Type 5 is the template. Saving the same id again updates it, whereas a received mail with an id
// already stored is refused.
TEST_P(MailStore, TheTemplateIsSavedInPlaceWithItsAttachmentsReplaced)
{
    if (!ready)
        return;
    TMail_Info t = mail(QStringLiteral("T-1"), QStringLiteral("5"));
    t.Mail_AttachmentInfoList << file(QStringLiteral("one.txt"), "1") << file(QStringLiteral("pic.png"), "2", 1);
    dm->SaveMailInfo(t);
    t.Mail_Info_Subject = QStringLiteral("新模板");
    // The new list replaces the old one and is not added to it: two attachments before, one after,
    // where adding would leave three.
    t.Mail_AttachmentInfoList = {file(QStringLiteral("two.txt"), "22")};
    dm->SaveMailInfo(t);
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Type = '5'")), 1);
    EXPECT_EQ(text(QStringLiteral("select Mail_Info_Subject from Mail_Info")), QStringLiteral("新模板"));
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo")), 1);
    // The index serves to recognise mails already fetched from a server, so a template gets no row
    // there.
    EXPECT_EQ(rows(QStringLiteral("Mail_Index")), 0);
}

TEST_P(MailStore, NewIdsAreThoseNoIndexRowKnowsForTheAccount)
{
    if (!ready)
        return;
    // The index ties an id to its account: u1 is known to A-1 only and u2 to A-2 only, because two
    // servers may hand out the same id.
    kzInsertRow(db(), QStringLiteral("Mail_Index"), {{QStringLiteral("Mail_Index_Text"), QStringLiteral("u1@A-1")}});
    kzInsertRow(db(), QStringLiteral("Mail_Index"), {{QStringLiteral("Mail_Index_Text"), QStringLiteral("u2@A-2")}});
    // A bare id of an older store is known for every account.
    kzInsertRow(db(), QStringLiteral("Mail_Index"), {{QStringLiteral("Mail_Index_Text"), QStringLiteral("u3")}});
    // The quote in the last id would end an SQL string early if the id were pasted into the
    // statement as it is.
    const QStringList all{QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3"), QStringLiteral("u'4")};
    // For A-1, u1 is known by its own row and u3 by the bare one; u2 belongs to A-2 and so counts
    // as new, and the order of the list is kept.
    EXPECT_EQ(dm->FilterNewMail(QStringLiteral("A-1"), all),
              (QStringList{QStringLiteral("u2"), QStringLiteral("u'4")}));
    EXPECT_EQ(dm->FilterNewMail(QStringLiteral("A-2"), all),
              (QStringList{QStringLiteral("u1"), QStringLiteral("u'4")}));
    // An empty mailbox is a normal case and must give an empty list, not an error from a condition
    // without values.
    EXPECT_TRUE(dm->FilterNewMail(QStringLiteral("A-1"), {}).isEmpty());
}

TEST_P(MailStore, AnAccountNeedsEveryFieldAndAnAddressOfItsOwn)
{
    if (!ready)
        return;
    insertAccount(QStringLiteral("工作"), QStringLiteral("work@example.com"), 110, QStringLiteral("work"),
                  QStringLiteral("pw"));
    struct Case
    {
        const char *field;
        QVariant value;
        const char *message;
    };
    // Each case spoils one field of an otherwise complete account; the last sets the address to
    // the value it already has, so it is the one that saves.
    const Case cases[] = {
        {"Mail_Config_Name", QString(), "信息尚未填写完整！"},
        {"Mail_Config_POPPassword", QString(), "信息尚未填写完整！"},
        // A password sealed under another key counts as empty.
        {"Mail_Config_POPPassword", foreignSealed(), "信息尚未填写完整！"},
        {"Mail_Config_Address", QStringLiteral("work@example.com"), "该帐户已存在，请检查！"},
        {"Mail_Config_Address", QStringLiteral("home@example.com"), ""},
    };
    for (const Case &c : cases) {
        // The recorder keeps adding up, so the messages of the case before have to go first.
        messages.errors.clear();
        dm->MailConfig_New();
        const QVariantMap filled{{QStringLiteral("Mail_Config_Name"), QStringLiteral(" 家里 ")},
                                 {QStringLiteral("Mail_Config_Address"), QStringLiteral("home@example.com")},
                                 {QStringLiteral("Mail_Config_SMTPServer"), QStringLiteral("smtp.example.com")},
                                 {QStringLiteral("Mail_Config_POPServer"), QStringLiteral("pop.example.com")},
                                 {QStringLiteral("Mail_Config_POPAccount"), QStringLiteral("home")},
                                 {QStringLiteral("Mail_Config_POPPassword"), QStringLiteral("s3cret")}};
        for (auto it = filled.cbegin(); it != filled.cend(); ++it)
            dm->MailConfigDataSet.FieldByName(it.key()).setValue(it.value());
        // Must follow the loop above, which would otherwise overwrite the value under test with
        // the good one.
        dm->MailConfigDataSet.FieldByName(QString::fromLatin1(c.field)).setValue(c.value);
        dm->MailConfig_Save();
        // Joining the messages also catches a second one: two errors would give a text with a bar
        // in it, and an unexpected error on the good case would differ from the empty text.
        EXPECT_EQ(messages.errors.join(QLatin1Char('|')), QString::fromUtf8(c.message)) << c.field;
        // A refused save leaves the new row open in the set; it is dropped here so that the next
        // case starts from a fresh one. The good case has nothing left to cancel.
        if (*c.message)
            dm->MailConfig_Cancel();
    }
    // Saved trimmed, with the password sealed, never in clear.
    EXPECT_EQ(rows(QStringLiteral("Mail_Config"), QStringLiteral("Mail_Config_Name = '家里'")), 1);
    const QString stored =
        text(QStringLiteral("select Mail_Config_POPPassword from Mail_Config where Mail_Config_Name = '家里'"));
    // Two checks are needed: the stored text is sealed, and unsealing it gives back what was
    // typed. Either alone would pass for a password that was mangled or kept in clear.
    EXPECT_TRUE(KzSecretBox::isSealed(stored)) << stored.toStdString();
    EXPECT_EQ(TMailManagerDMForm::UnsealPassword(stored), QStringLiteral("s3cret"));
}

TEST_P(MailStore, OtherUsersAccountsComeWithoutTheirPasswords)
{
    if (!ready)
        return;
    kzInsertUser(db(), QStringLiteral("U-B"), QStringLiteral("李四"), QString());
    insertAccount(QStringLiteral("mine"), QStringLiteral("a@example.com"), 110, QStringLiteral("a"),
                  QStringLiteral("pa"));
    const QString theirs = insertAccount(QStringLiteral("theirs"), QStringLiteral("b@example.com"), 110,
                                         QStringLiteral("b"), QStringLiteral("pb"), true, false, QStringLiteral("U-B"));
    // The system group sees every user's accounts.
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("RQ-1")},
                 {QStringLiteral("Right_Module_ID"), DM_ClientForm->Right_Module_ID()},
                 {QStringLiteral("User_ID"), QStringLiteral("U-B")}});
    // Comes after the inserts, so that the accounts are loaded with the right and the second
    // user's account in place.
    dm->InitData();
    // The account has to be listed first, or the empty password below would prove nothing.
    ASSERT_TRUE(dm->MailConfigDataSet.ContainsKey(QStringLiteral("Mail_Config_ID"), theirs));
    EXPECT_TRUE(dm->GetReceiveConfig(theirs).Password.isEmpty());
    dm->MailConfigDataSet.Locate(QStringLiteral("Mail_Config_Name"), QStringLiteral("mine"));
    // The counterpart: the user's own account still yields its password, so the emptiness above is
    // not just a password lost for everyone.
    EXPECT_EQ(dm->GetReceiveConfig(kzFieldText(dm->MailConfigDataSet, QStringLiteral("Mail_Config_ID"))).Password,
              QStringLiteral("pa"));
}

TEST_P(MailStore, DeletingMovesToTheDeletedFolderThenPurgesWithAttachments)
{
    if (!ready)
        return;
    TMail_Info m = mail(QStringLiteral("m1"));
    m.Mail_AttachmentInfoList << file(QStringLiteral("a.txt"), "A");
    dm->SaveMailInfo(m);
    // Lists the account's mails in the store's set, as the mail window would have them, before
    // marking and deleting.
    dm->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                            {QStringLiteral("Mail_Config_ID")}, {account}));
    EXPECT_TRUE(dm->SetMailReaded({QStringLiteral("m1")}, true));
    // The second call changes nothing and says so with false, which lets a caller tell a real
    // change from a repeat.
    EXPECT_FALSE(dm->SetMailReaded({QStringLiteral("m1")}, true));
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Readed = 1")), 1);
    // The same call does both steps: a mail in another folder moves to type 4 and keeps its
    // attachments, and one already there is removed for good.
    dm->DoMail({QStringLiteral("m1")});
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Type = '4'")), 1);
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo")), 1);
    // The unknown id must neither raise an error nor keep m1 from being removed.
    dm->DoMail({QStringLiteral("m1"), QStringLiteral("nothere")});
    EXPECT_EQ(rows(QStringLiteral("Mail_Info")), 0);
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo")), 0);
    // The index keeps the id: the server's copy is not fetched again.
    EXPECT_EQ(rows(QStringLiteral("Mail_Index")), 1);
}

// A received mail of a contact's address becomes one activity of the first
// party that has it (customers before channels before suppliers) and stamps
// that party's last contact; an address nobody has writes nothing.
TEST_P(MailStore, AReceivedMailOfAContactBecomesAnActivityOfItsParty)
{
    if (!ready)
        return;
    kzInsertRow(
        db(), QStringLiteral("Customers"),
        {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")}, {QStringLiteral("Cust_Name"), QStringLiteral("甲公司")}});
    kzInsertRow(db(), QStringLiteral("Provide"),
                {{QStringLiteral("Provide_ID"), QStringLiteral("P-1")},
                 {QStringLiteral("Provide_Name"), QStringLiteral("乙公司")}});
    // The supplier's contact is inserted before the customer's with the same address, so a search
    // that took the first row found would pick the wrong party.
    insertContact(QStringLiteral("K-1"), QStringLiteral("P-1"), QStringLiteral("王五"),
                  QStringLiteral("li@example.com"));
    // The blank in front and the second entry after the semicolon check that the address is found
    // inside a longer contact field.
    insertContact(QStringLiteral("K-2"), QStringLiteral("C-1"), QStringLiteral("李雷"),
                  QStringLiteral(" li@example.com; other"));
    KzCustomersFace::standIn().calls.clear();
    TMail_Info m = mail(QStringLiteral("u9@A-1"));
    m.Mail_Info_Form = QStringLiteral("李雷 <li@example.com>");
    dm->MailToActivity(m);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"),
                   QStringLiteral("Cust_ID = 'C-1' and Cust_Active_Name = '接收邮件' and Contact_Name = '李雷'")),
              1);
    EXPECT_EQ(text(QStringLiteral("select Cust_Active_Msg from Cust_Active")), m.Mail_Info_Subject);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_ID = 'C-1' and Active_Type = 0")), 1);
    // One mail makes one call to the customers module, even though two contacts share the address.
    EXPECT_EQ(KzCustomersFace::standIn().calls.size(), 1);
    // Quotes and wildcards of a sender are data; a text without an address
    // writes nothing.
    for (const char *from : {"x'or'1'='1@example.com", "%@example.com", "no address"}) {
        m.Mail_Info_Form = QString::fromLatin1(from);
        dm->MailToActivity(m);
    }
    EXPECT_EQ(rows(QStringLiteral("Cust_Active")), 1);
}

// The part between angle brackets wins, blanks around a bare address go, and a name without an
// address gives an empty text, which callers can test for.
TEST(MailAddress, TheAddressInsideAnAddressText)
{
    EXPECT_EQ(TMailManagerDMForm::GetEMail(QStringLiteral("李雷 <li@example.com>")), QStringLiteral("li@example.com"));
    EXPECT_EQ(TMailManagerDMForm::GetEMail(QStringLiteral(" li@example.com ")), QStringLiteral("li@example.com"));
    EXPECT_EQ(TMailManagerDMForm::GetEMail(QStringLiteral("李雷")), QString());
}

// The account dialog: OK saves through the store and closes only then; a
// new account left by Cancel leaves no row; the password is masked.
TEST_P(MailStore, TheAccountDialogSavesOrLeavesNothing)
{
    if (!ready)
        return;
    insertAccount(QStringLiteral("工作"), QStringLiteral("work@example.com"), 110, QStringLiteral("work"),
                  QStringLiteral("pw"));
    // Taken before the new row is opened, so that it is the count Cancel has to return to.
    const int before = dm->MailConfigDataSet.RecordCount();
    // The dialog works on the row opened here. The one this action opens itself is answered by
    // `accountDialog`, which leaves the row open for the form below.
    dm->MailConfig_New();
    {
        TMailConfigForm form(*dm);
        // A new account starts with the usual POP3 and SMTP ports, 110 and 25, and with deletion
        // from the server ticked.
        EXPECT_EQ(form.POPPort->value(), 110);
        EXPECT_EQ(form.SMTPPort->value(), 25);
        EXPECT_TRUE(form.POPDelete->isChecked());
        EXPECT_EQ(form.POPPassword->echoMode(), QLineEdit::Password);
        form.AccountName->setText(QStringLiteral(" 家里 "));
        form.MailAddress->setText(QStringLiteral("work@example.com"));
        form.SMTPServer->setText(QStringLiteral("smtp"));
        form.POPServer->setText(QStringLiteral("pop"));
        form.POPAccount->setText(QStringLiteral("home"));
        form.POPPassword->setText(QStringLiteral("pw2"));
        // Shown on purpose: the check that a refused save keeps the dialog open relies on its
        // being visible.
        form.show();
        form.KzButton1Click();
        EXPECT_TRUE(form.isVisible()) << "the taken address keeps the dialog open";
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("该帐户已存在，请检查！")});
        kzGrabWidget(&form, QStringLiteral("kz-mail-account"));
        form.reject();
    }
    // The set and the table are checked apart, since a row could be left in the client's set
    // without having reached the database.
    EXPECT_EQ(dm->MailConfigDataSet.RecordCount(), before);
    EXPECT_EQ(rows(QStringLiteral("Mail_Config")), 1);

    dm->MailConfig_New();
    TMailConfigForm form(*dm);
    form.AccountName->setText(QStringLiteral(" 家里 "));
    form.MailAddress->setText(QStringLiteral("home@example.com"));
    form.SMTPServer->setText(QStringLiteral("smtp"));
    form.POPServer->setText(QStringLiteral("pop"));
    form.POPAccount->setText(QStringLiteral("home"));
    form.POPPassword->setText(QStringLiteral("pw2"));
    form.KzButton1Click();
    // This form was not shown, so its result and not its visibility tells that it closed by OK.
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(rows(QStringLiteral("Mail_Config"), QStringLiteral("Mail_Config_Name = '家里'")), 1);
}

// Deleting an account after Yes takes its mails, their attachments and its
// folders along; No keeps everything.
TEST_P(MailStore, DeletingAnAccountTakesItsMailsAndFoldersAlong)
{
    if (!ready)
        return;
    // Has to come before `mail()`, which copies the id; otherwise the mail would belong to A-1 and
    // would not go with this account.
    account = insertAccount(QStringLiteral("工作"), QStringLiteral("work@example.com"), 110, QStringLiteral("work"),
                            QStringLiteral("pw"));
    TMail_Info m = mail(QStringLiteral("d1"));
    m.Mail_AttachmentInfoList << file(QStringLiteral("a.txt"), "A");
    dm->SaveMailInfo(m);
    kzInsertRow(db(), QStringLiteral("Mail_Folder"),
                {{QStringLiteral("Mail_Folder_ID"), QStringLiteral("F-1")},
                 {QStringLiteral("Mail_Config_ID"), account},
                 {QStringLiteral("Mail_Folder_Name"), QStringLiteral("客户")},
                 {QStringLiteral("Mail_Folder_ParentID"), QStringLiteral("-1")}});
    // The deletion acts on the set's current row, so the account is looked up first.
    dm->MailConfigDataSet.Locate(QStringLiteral("Mail_Config_ID"), account);
    // No is tried before Yes because it must leave the account in place for the second attempt.
    messages.answer = KzClientMessages::No;
    dm->MailConfig_Delete();
    EXPECT_EQ(rows(QStringLiteral("Mail_Config")), 1);
    messages.answer = KzClientMessages::Yes;
    dm->MailConfig_Delete();
    // Both attempts ask; the last question is compared, and it has to name the account that is
    // about to go.
    EXPECT_EQ(messages.questions.constLast(),
              QStringLiteral("删除该帐户会将该帐户下的所有信息都删除，确实要删除帐户工作吗？"));
    for (const char *table : {"Mail_Config", "Mail_Info", "Mail_AttachmentInfo", "Mail_Folder"})
        EXPECT_EQ(rows(QString::fromLatin1(table)), 0) << table;
    EXPECT_TRUE(dm->MailConfigDataSet.IsEmpty());
}

// The proxy dialog: a saved proxy shows ticked; a new one needs its fields
// and is saved with its password sealed; unticking and cancelling keeps it,
// unticking and saving removes it.
TEST_P(MailStore, TheProxyDialogKeepsOrRemovesTheUsersProxyRow)
{
    if (!ready)
        return;
    {
        // Without a stored row the box is unticked and the fields are locked; ticking it opens
        // them.
        TMail_ProxyConfigForm form(*dm);
        EXPECT_FALSE(form.UsedProxy->isChecked());
        EXPECT_FALSE(form.Server->isEnabled());
        form.UsedProxy->setChecked(true);
        EXPECT_TRUE(form.Server->isEnabled());
        EXPECT_EQ(form.ProxyType->currentText(), QStringLiteral("Socket5"));
        form.show();
        // Pressed with the fields still blank: the save is refused with a message and the dialog
        // stays open for them to be filled in.
        form.KzButton1Click();
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("信息尚未填写完整！")});
        EXPECT_TRUE(form.isVisible());
        // The blanks around the host must be gone in the stored row, which is looked up by the
        // bare name.
        form.Server->setText(QStringLiteral(" proxy.example.com "));
        form.Port->setValue(1080);
        form.Account->setText(QStringLiteral("me"));
        form.Password->setText(QStringLiteral("proxy-pw"));
        kzGrabWidget(&form, QStringLiteral("kz-mail-proxy"));
        form.KzButton1Click();
        EXPECT_EQ(form.result(), int(QDialog::Accepted));
    }
    EXPECT_EQ(rows(QStringLiteral("Mail_ProxyConfig"), QStringLiteral("Mail_ProxyConfig_Host = 'proxy.example.com'")),
              1);
    EXPECT_TRUE(KzSecretBox::isSealed(text(QStringLiteral("select Mail_ProxyConfig_Password from Mail_ProxyConfig"))));
    // Cancel has to run before save: each round expects to find the row, and saving without the
    // tick removes it.
    for (const bool save : {false, true}) {
        TMail_ProxyConfigForm form(*dm);
        EXPECT_TRUE(form.UsedProxy->isChecked());
        // A fresh dialog reads the row again, so this also shows that the sealed password is
        // opened for its field.
        EXPECT_EQ(form.Password->text(), QStringLiteral("proxy-pw"));
        form.UsedProxy->setChecked(false);
        if (save)
            form.KzButton1Click();
        else
            form.reject();
        EXPECT_EQ(rows(QStringLiteral("Mail_ProxyConfig")), save ? 0 : 1);
    }
}
