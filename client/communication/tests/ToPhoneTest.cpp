// The dial dialog over the simulated box and real databases: the numbers it
// offers, dialling, a recorded call logged with its recording and handed
// back as an activity, automatic recording, and nothing left by a call that
// was never recorded.
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/widgets/tests/KzWidgetGrab.h"
#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "client/communication/CallRecording.h"
#include "client/communication/IncomingForm.h"
#include "client/communication/MessagingServices.h"
#include "client/communication/TelephoneBox.h"
#include "client/communication/ToPhoneForm.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSystemOptions.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

namespace {

// One call as the dialog hands it back, in the order of the callback's arguments, so that a test
// can count the calls as well as read them.
struct ActiveCall
{
    QString subject, content, recordId;
};

// Logs in and opens the call centre with a simulated box before each test. Returning from SetUp
// does not skip the test body, so each test looks at ready first and ends early when there was no
// login or no box.
class ToPhone : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        // The setting is stored before the call centre form is built, because ready is decided
        // from the form's box straight after construction.
        access->setUserConfigValue(QStringLiteral("TelephoneBox"), QStringLiteral("simulated"));
        center = std::make_unique<TCallCenterForm>();
        ready = center->box() != nullptr;
    }
    // A test may have released the form already; resetting an empty pointer does nothing.
    void TearDown() override { center.reset(); }
    // The cast holds because SetUp chose the simulated setting, and the call needs center, so it
    // cannot be used once a test has reset it.
    SimulatedTelephoneBox *box() { return static_cast<SimulatedTelephoneBox *>(center->box()); }
    static QStringList listed(const TToPhoneForm &form)
    {
        QStringList out;
        for (int i = 0; i < form.KzListView1->count(); ++i)
            out << form.KzListView1->item(i)->text();
        return out;
    }
    // The callback keeps the pointer to the list, not a copy, so the caller's list has to outlive
    // the dialog; the tests declare it first.
    std::unique_ptr<TToPhoneForm> dialog(QList<ActiveCall> *calls)
    {
        auto form = std::make_unique<TToPhoneForm>();
        form->AfterConstruction();
        form->SetPhone(QStringLiteral("13800138000"), [calls](const QString &s, const QString &c, const QString &r) {
            calls->append({s, c, r});
        });
        form->Cust_Name = QStringLiteral("华北客户");
        form->Cust_Type = QStringLiteral("客户");
        form->Contact_Name = QStringLiteral("张经理");
        return form;
    }
    // A table name cannot be a bound parameter, so it goes into the statement as text; callers
    // pass literals.
    qint64 rows(const QString &table) { return db().count(QStringLiteral("select count(*) from %1").arg(table)); }

    bool ready = false;
    std::unique_ptr<TCallCenterForm> center;
};

TEST(ToPhoneNumbers, TheContactsNumbersComeTrimmedOneALineWorkFirstThenFurtherFields)
{
    KzDataSet contact;
    contact.CreateDataSet({{QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                           {QStringLiteral("Contact_PhoneWork"), KzFieldType::String, 100},
                           {QStringLiteral("Contact_Fax"), KzFieldType::String, 100},
                           {QStringLiteral("Contact_Mobile"), KzFieldType::String, 100},
                           {QStringLiteral("Contact_PhoneHome"), KzFieldType::String, 100}});
    contact.Append();
    contact.FieldByName(QStringLiteral("Cust_ID")).setValue(QStringLiteral("C1"));
    contact.FieldByName(QStringLiteral("Contact_PhoneWork")).setValue(QStringLiteral("010-88886666"));
    contact.FieldByName(QStringLiteral("Contact_Fax")).setValue(QStringLiteral("010-88886667"));
    // A padded number, a blank line and a second number under mixed line breaks: two items are
    // expected from this field. Contact_PhoneHome is left unset and must add no item.
    contact.FieldByName(QStringLiteral("Contact_Mobile")).setValue(QStringLiteral(" 13800138000 \r\n\n13900139000"));
    contact.Post();
    TToPhoneForm form;
    form.SetDataSource(QStringLiteral("客户"), QStringLiteral("张三"), QStringLiteral("华北"), &contact, {});
    // SetPhone adds to the numbers of the contact instead of replacing them, and the trailing line
    // break must not leave an empty item.
    form.SetPhone(QStringLiteral("13700137000\n"), {});
    form.SetPhone(QStringLiteral("021-1"), {});
    QStringList numbers;
    for (int i = 0; i < form.KzListView1->count(); ++i)
        numbers << form.KzListView1->item(i)->text();
    EXPECT_EQ(
        numbers,
        QStringList({QStringLiteral("010-88886666"), QStringLiteral("010-88886667"), QStringLiteral("13800138000"),
                     QStringLiteral("13900139000"), QStringLiteral("13700137000"), QStringLiteral("021-1")}));
    EXPECT_EQ(form.Cust_ID, QStringLiteral("C1"));
}

TEST_P(ToPhone, ARecordedCallIsLoggedWithItsRecordingAndHandedBackAsAnActivity)
{
    if (!ready)
        return;
    QList<ActiveCall> calls;
    auto form = dialog(&calls);
    form->show();
    form->KzListView1->setCurrentRow(0);
    form->Button_To->click();
    EXPECT_TRUE(box()->log().contains(QStringLiteral("dial 1 13800138000")));
    // Dialling alone is not enough to log a call: Button_Add becomes available once a recording
    // has been started and ended.
    EXPECT_FALSE(form->Button_Add->isEnabled());
    form->Button_Start->click();
    form->Button_End->click();
    ASSERT_TRUE(form->Button_Add->isEnabled());
    form->ed_MSG->setPlainText(QStringLiteral("约好周五送货"));
    // The selection has to survive dialling and recording, as the row is later looked up by this
    // same number.
    EXPECT_EQ(form->KzListView1->currentItem()->text(), QStringLiteral("13800138000"));
    kzGrabWidget(form.get(), QStringLiteral("kz-to-phone"));
    form->Button_Add->click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].subject, QStringLiteral("去电"));
    EXPECT_EQ(calls[0].content, QStringLiteral("约好周五送货"));
    // Shorthand_Content holds the subject 去电, not the typed note, which is checked through the
    // callback. The ID handed back must be the one stored with the row, so the activity and the
    // log entry share a recording.
    EXPECT_EQ(
        db().count(QStringLiteral("select count(*) from Shorthand where Shorthand_Record_ID = %1 and "
                                  "Shorthand_Phone = %2 and Shorthand_Content = %3 and Shorthand_Type = %4")
                       .arg(db().p(1), db().p(2), db().p(3), db().p(4)),
                   {calls[0].recordId, QStringLiteral("13800138000"), QStringLiteral("去电"), QStringLiteral("客户")}),
        1);
    EXPECT_EQ(rows(QStringLiteral("Shorthand_Record")), 1);
    // The success text lands in messages.errors too, so that list is not limited to failures.
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("添加完毕！")});
    form->Button_Add->click();
    EXPECT_EQ(rows(QStringLiteral("Shorthand")), 1) << "logged once";
    form->Button_Cancel->click();
    // Closing the dialog hangs up, and nothing is asked of the box after that.
    EXPECT_EQ(box()->log().last(), QStringLiteral("onhook 1"));
}

TEST_P(ToPhone, ACallNeverRecordedLeavesNothingAndAutomaticRecordingSavesSilently)
{
    if (!ready)
        return;
    QList<ActiveCall> calls;
    {
        // The inner block destroys the dialog before the counts below, so anything written on
        // closing or destruction would be noticed.
        auto form = dialog(&calls);
        form->show();
        form->KzListView1->setCurrentRow(0);
        form->Button_To->click();
        form->Button_Cancel->click();
    }
    EXPECT_EQ(rows(QStringLiteral("Shorthand")), 0);
    EXPECT_TRUE(calls.isEmpty());

    // Set before the dialog is built, since the start button has to be hidden even before the
    // dialog is shown.
    DM_ClientForm->SystemOptions()->AutoRec = true;
    {
        auto form = dialog(&calls);
        // isVisibleTo asks whether the button would show if the form did; isVisible would be false
        // for each button of a form not yet shown and prove nothing.
        EXPECT_FALSE(form->Button_Start->isVisibleTo(form.get()));
        form->show();
        EXPECT_TRUE(box()->recording()) << "showing starts the recording";
        // With automatic recording this one click ends the recording, writes the row and hands
        // back the activity, which the checks below take one by one.
        form->Button_Cancel->click();
    }
    EXPECT_FALSE(box()->recording());
    // The first dialog left no row, so this count belongs to the second alone.
    EXPECT_EQ(rows(QStringLiteral("Shorthand")), 1);
    EXPECT_EQ(calls.size(), 1);
    EXPECT_TRUE(messages.errors.isEmpty()) << "no message with automatic recording";
    DM_ClientForm->SystemOptions()->AutoRec = false;
}

TEST_P(ToPhone, WithoutRecordingTheDialogOnlyDialsAndHangsUp)
{
    if (!ready)
        return;
    // Switched off before the dialog is built, because the buttons are checked without showing it.
    DM_ClientForm->RecordEnabled = false;
    QList<ActiveCall> calls;
    auto form = dialog(&calls);
    for (QPushButton *b : {form->Button_Start, form->Button_End, form->Button_Add})
        EXPECT_FALSE(b->isVisibleTo(form.get())) << b->objectName().toStdString();
    EXPECT_TRUE(form->Button_To->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Button_Reset->isVisibleTo(form.get()));
}

// Without a telephone box 拨号 and 挂断电话 say so, and a typed note is not
// lost on close unless the user says so.
TEST_P(ToPhone, WithoutABoxTheButtonsSaySoAndTheNoteIsKept)
{
    if (!ready)
        return;
    // Destroying the call centre form closes the box. The next check is an ASSERT because the rest
    // of the test means nothing while a box is open.
    center.reset();
    ASSERT_FALSE(kzTelephoneBoxOpen());
    QList<ActiveCall> calls;
    auto form = dialog(&calls);
    form->show();
    form->KzListView1->setCurrentRow(0);
    for (QPushButton *b : {form->Button_To, form->Button_Reset}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // Cleared before each click, so the comparison with a one-element list speaks for this
        // button alone.
        messages.errors.clear();
        b->click();
        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("没有可以使用的来电显示设备！")});
    }
    form->ed_MSG->setPlainText(QStringLiteral("客户约下周二再谈"));
    // The answer is set beforehand because the question is asked and answered inside the click.
    // The questions add up: one after No, two after Yes.
    messages.answer = KzClientMessages::No;
    form->Button_Cancel->click();
    EXPECT_EQ(messages.questions.size(), 1);
    EXPECT_TRUE(form->isVisible()) << "No keeps the dialog";
    EXPECT_EQ(form->ed_MSG->toPlainText(), QStringLiteral("客户约下周二再谈"));
    messages.answer = KzClientMessages::Yes;
    form->Button_Cancel->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(messages.questions.size(), 2);
    // Closing with Yes discards the note; it must not come back as an activity.
    EXPECT_TRUE(calls.isEmpty());
}

TEST_P(ToPhone, TheFaceShowsTheDialogWithTheRequestsNumbers)
{
    if (!ready)
        return;
    IKzMessagingServices::PhoneRequest seen;
    // The replacement hook refers to a local variable and is static, so it is emptied again below
    // before that variable goes out of scope.
    KzMessagingServices::showToPhone = [&](const IKzMessagingServices::PhoneRequest &r) { seen = r; };
    KzMessagingServices services;
    IKzMessagingServices::PhoneRequest request;
    request.Cust_Name = QStringLiteral("华北客户");
    request.Numbers = {QStringLiteral("13800138000")};
    services.ToPhone(request);
    KzMessagingServices::showToPhone = {};
    EXPECT_EQ(seen.Cust_Name, QStringLiteral("华北客户"));
    EXPECT_EQ(seen.Numbers, QStringList{QStringLiteral("13800138000")});
}

// Each TEST_P above runs twice, once per database; the plain ToPhoneNumbers test needs no database
// and runs once.
INSTANTIATE_TEST_SUITE_P(Roads, ToPhone, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
