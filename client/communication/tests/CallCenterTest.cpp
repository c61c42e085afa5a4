// The call centre over the simulated box and real databases: the box opened
// from the workstation setting, a pop-up per ring naming the caller, the
// call saved with its recording (a file or the database), one recording at
// a time, the kind chosen in the pop-up, hanging up on every close, and the
// message without a box.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtEndian>

#include "client/widgets/tests/KzWidgetGrab.h"
#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/communication/IncomingForm.h"
#include "client/communication/IncomingManagerDM.h"
#include "client/communication/TelephoneBox.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzRights.h"
#include "client/core/KzSystemOptions.h"
#include "common/util/KzUtils.h"

namespace {

// Counts visible windows only, so a pop-up that has closed drops out even if its object still
// exists.
QList<TIncomingForm *> popUps()
{
    QList<TIncomingForm *> found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TIncomingForm *>(w); f && f->isVisible())
            found << f;
    return found;
}

// Keeps the event loop turning until done() holds. It returns without a word when the time is up,
// so the caller has to check the result itself.
void waitFor(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Checks a plain 44-byte WAVE header: the marks at 0 and 8, and at offset 40 the little-endian
// length of the sound, which must equal the rest. A file of 1044 bytes has to say 1000. A header
// without sound fails, and the size test comes first so that the read at 40 stays inside the
// bytes.
bool isWave(const QByteArray &bytes)
{
    return bytes.size() > 44 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE"
        && qFromLittleEndian<quint32>(bytes.constData() + 40) == quint32(bytes.size() - 44);
}

// Gives each test a logged-in system user, the simulated box in the settings, and one customer
// with one contact whose mobile number is known. The tests make the call centre themselves, after
// any settings of their own.
class CallCenter : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        // Has to be set before a test makes its TCallCenterForm, which opens the box from this
        // setting.
        access->setUserConfigValue(QStringLiteral("TelephoneBox"), QStringLiteral("simulated"));
        cust = NewGUIDText();
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), cust},
                     {QStringLiteral("Cust_Name"), QStringLiteral("华北客户")},
                     {QStringLiteral("User_ID"), DM_ClientForm->User_ID()}});
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), NewGUIDText()},
                     {QStringLiteral("Cust_ID"), cust},
                     {QStringLiteral("Contact_Name"), QStringLiteral("张经理")},
                     {QStringLiteral("Contact_Mobile"), QStringLiteral("13800138000")}});
        ready = true;
    }
    void TearDown() override
    {
        // Pop-ups a test left open go first, while the call centre and its box still exist.
        // popUps() returns a list of its own, so deleting from it is no problem for the loop.
        for (TIncomingForm *f : popUps())
            delete f;
        center.reset();
    }
    // The cast holds only while the setting says "simulated"; the test without a box asks
    // center->box() directly.
    SimulatedTelephoneBox *box() { return static_cast<SimulatedTelephoneBox *>(center->box()); }
    // Rings the box and returns the pop-up that this ring opened, or null when none appears within
    // the three seconds of waitFor. Callers assert on the result before using it.
    TIncomingForm *ring(const QString &number)
    {
        // The application's top-level list has no order: the new one is the
        // pop-up that was not there before.
        const QList<TIncomingForm *> before = popUps();
        box()->ring(number);
        waitFor([&] { return popUps().size() > before.size(); });
        for (TIncomingForm *f : popUps())
            if (!before.contains(f))
                return f;
        return nullptr;
    }
    qint64 rows(const QString &sql, const QVariantList &binds = {}) { return db().count(sql, binds); }

    bool ready = false;
    QString cust;
    std::unique_ptr<TCallCenterForm> center;
};

// Follows one call from ring to saved row, first with the recording kept as a file, then in the
// database.
TEST_P(CallCenter, ARingPopsUpTheCallerAndARecordedCallIsLoggedWithItsRecording)
{
    for (const bool inDatabase : {false, true}) {
        DM_ClientForm->SystemOptions()->RecSaveto = inDatabase;
        center = std::make_unique<TCallCenterForm>();
        ASSERT_TRUE(box());
        // The open box is announced through the shared data module: its handle and the permission
        // to record.
        EXPECT_EQ(DM_ClientForm->CPE_ID, SimulatedTelephoneBox::Handle);
        EXPECT_TRUE(DM_ClientForm->RecordEnabled);

        // The contact is stored as 13800138000; the extra leading 0 must not keep the caller from
        // being found.
        TIncomingForm *pop = ring(QStringLiteral("013800138000"));
        ASSERT_TRUE(pop);
        EXPECT_EQ(pop->Edit_Cust_Name->text(), QStringLiteral("华北客户"));
        EXPECT_EQ(pop->Edit_Contact_Name->text(), QStringLiteral("张经理"));
        // The window title marks callers who are not on file, and this one is.
        EXPECT_FALSE(pop->windowTitle().contains(QStringLiteral("新客户")));
        pop->Button_Offhand->click();
        pop->Button_StartRecord->click();
        ASSERT_TRUE(box()->recording());
        pop->Edit_Msg->setPlainText(QStringLiteral("询问交货期"));
        // The buttons look the same in both passes, so they are checked and the picture is taken
        // only once.
        if (!inDatabase) {
            EXPECT_FALSE(pop->Button_StartRecord->isEnabled());
            EXPECT_TRUE(pop->Button_EndRecord->isEnabled());
            kzGrabWidget(pop, QStringLiteral("kz-incoming-call"));
        }
        // Pressed while the recording is still running, so saving has to end it first, which the
        // check on recording() below confirms.
        pop->Button_OK->click();
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
        EXPECT_FALSE(box()->recording());
        EXPECT_TRUE(box()->log().contains(QStringLiteral("offhook 1")));
        EXPECT_EQ(box()->log().last(), QStringLiteral("onhook 1")) << "closing hangs up";

        // Finds the call by the note typed above. Shorthand_IsNew is 0 for a known caller's call
        // saved with OK, and 1 in the test that adds a new party.
        const QString recordId = db().value(QStringLiteral("select Shorthand_Record_ID from Shorthand where "
                                                           "Shorthand_Content = %1 and Shorthand_IsNew = 0")
                                                .arg(db().p(1)),
                                            {QStringLiteral("询问交货期")})
                                     .toString();
        ASSERT_FALSE(recordId.isEmpty()) << "inDatabase " << inDatabase;
        const QByteArray body =
            db().value(
                    QStringLiteral("select Shorthand_Record_Body from Shorthand_Record where Shorthand_Record_ID = %1")
                        .arg(db().p(1)),
                    {recordId})
                .toByteArray();
        const QString path =
            db().value(
                    QStringLiteral("select Shorthand_Record_Path from Shorthand_Record where Shorthand_Record_ID = %1")
                        .arg(db().p(1)),
                    {recordId})
                .toString();
        // Only the place named by RecSaveto is checked: the body column, or the file the path
        // column points to.
        if (inDatabase) {
            EXPECT_TRUE(isWave(body));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_TRUE(isWave(f.readAll()));
            EXPECT_TRUE(path.contains(QStringLiteral("RecordFile")));
        }
        // The second pass types the same note, so the first row has to go or the query could find
        // the wrong recording.
        db().exec(QStringLiteral("delete from Shorthand"));
        // Destroying the call centre closes the box and resets the shared handle; the next pass
        // then starts with a new one.
        center.reset();
        EXPECT_EQ(DM_ClientForm->CPE_ID, kzNoTelephoneBox);
    }
}

// Two pop-ups compete for the one box: the second may record only after the first has stopped, and
// cancelling both leaves the database untouched.
TEST_P(CallCenter, OneRecordingAtATimeAndCancelWritesNothingButHangsUp)
{
    center = std::make_unique<TCallCenterForm>();
    TIncomingForm *first = ring(QStringLiteral("13800138000"));
    TIncomingForm *second = ring(QStringLiteral("88886666"));
    ASSERT_TRUE(first && second);
    // No contact has this number, so the title ends with the mark for a new customer.
    EXPECT_TRUE(second->windowTitle().endsWith(QStringLiteral("(新客户)")));
    first->Button_StartRecord->click();
    second->Button_StartRecord->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("已有一个录音正在进行，请先结束该录音！")});
    // The refused start must leave no file name behind, or the pop-up would appear to have a
    // recording.
    EXPECT_TRUE(second->RecordFile.isEmpty());
    first->Button_EndRecord->click();
    second->Button_StartRecord->click();
    EXPECT_FALSE(second->RecordFile.isEmpty()) << "free once the first ended";
    // Cancelled in the middle of its recording, which has to stop with the pop-up.
    second->Button_Cancel->click();
    EXPECT_FALSE(box()->recording()) << "the closed pop-up's recording ended with it";
    EXPECT_EQ(box()->log().last(), QStringLiteral("onhook 1"));
    first->Button_Cancel->click();
    // Counts after both were cancelled, including the first, which had a finished recording.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand")), 0);
}

// Makes the copy fail once, then clears the way and saves again from the same pop-up.
TEST_P(CallCenter, AFailedCopyOfTheRecordingWritesNoRowAndKeepsTheTemporaryFile)
{
    // Only in file mode is the recording copied into the RecordFile folder that is blocked below.
    DM_ClientForm->SystemOptions()->RecSaveto = false;
    center = std::make_unique<TCallCenterForm>();
    TIncomingForm *pop = ring(QStringLiteral("13800138000"));
    ASSERT_TRUE(pop);
    pop->Button_StartRecord->click();
    pop->Button_EndRecord->click();
    // "RecordFile" cannot be made: a plain file stands in its place.
    QFile blocker(QDir(folder.path()).filePath(QStringLiteral("RecordFile")));
    // Opening for writing creates the empty file, and a folder of the same name can then not be
    // made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pop->Button_OK->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("录音文件保存失败，请检查录音目录后重试！")});
    // Neither the call nor its recording row may be written, or the log would point to a file that
    // does not exist.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand")), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand_Record")), 0);
    // The temporary file is the only copy of the sound at this point, and the second try below
    // needs it.
    EXPECT_TRUE(QFile::exists(pop->RecordFile));
    EXPECT_TRUE(pop->isVisible()) << "the pop-up stays for another try";
    // With the blocker gone the folder can be made, and the same button succeeds without recording
    // again.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    pop->Button_OK->click();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand_Record")), 1);
}

// A call from an unknown number is added as a supplier, so the new party must land in Provide and
// not in Customers.
TEST_P(CallCenter, AddingTheCallUsesTheKindChosenInThePopUp)
{
    center = std::make_unique<TCallCenterForm>();
    TIncomingForm *pop = ring(QStringLiteral("075588886666"));
    ASSERT_TRUE(pop);
    // The list starts at its first entry; the test moves it to index 2, which the rows below show
    // to be the supplier.
    EXPECT_EQ(pop->Edit_Type->currentIndex(), 0);
    pop->Edit_Cust_Name->setText(QStringLiteral("深圳新供应商"));
    pop->Edit_Contact_Name->setText(QStringLiteral("刘工"));
    pop->Edit_Type->setCurrentIndex(2);
    pop->Button_AddCustomer->click();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Provide where Provide_Name = %1").arg(db().p(1)),
                   {QStringLiteral("深圳新供应商")}),
              1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Customers where Cust_Name = %1").arg(db().p(1)),
                   {QStringLiteral("深圳新供应商")}),
              0);
    // The logged call carries the chosen kind as text and is marked as coming from a new party.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand where Shorthand_Type = %1 and Shorthand_IsNew = 1")
                       .arg(db().p(1)),
                   {QStringLiteral("供应商")}),
              1);
    // The messages collected here include the success notice, so comparing the whole list also
    // shows that no error came with it.
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("添加成功！")});
}

// Without the supplier insert right a new supplier from the pop-up is
// refused before anything is written (the call is not logged, the pop-up
// stays); a supplier that exists takes the call.
TEST_P(CallCenter, ThePopUpMakesANewPartyOnlyOfAKindTheUserMayCreate)
{
    // Every right named here except creating new records, so a refusal can only come from the
    // missing insert right.
    const int noNew = KzRightBits::ReadOnly | KzRightBits::Edit | KzRightBits::Delete | KzRightBits::System;
    // Replaces the system user from SetUp. It has to happen before the call centre is made, so
    // that the pop-up works under the limited rights.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-CALLS"), {{QStringLiteral("rcProvide"), noNew}});
    center = std::make_unique<TCallCenterForm>();
    TIncomingForm *pop = ring(QStringLiteral("075588886666"));
    ASSERT_TRUE(pop);
    pop->Edit_Cust_Name->setText(QStringLiteral("深圳新供应商"));
    pop->Edit_Contact_Name->setText(QStringLiteral("刘工"));
    pop->Edit_Type->setCurrentIndex(2);
    pop->Button_AddCustomer->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("您没有新建供应商的权限，不能添加！")});
    // The supplier, the contact and the call are each counted, because a refusal that came too
    // late could leave one of them behind.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Provide")), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Contact where Contact_Name = %1").arg(db().p(1)),
                   {QStringLiteral("刘工")}),
              0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand")), 0);
    EXPECT_TRUE(pop->isVisible());

    // The next comparison is with the whole list, so the refusal has to be cleared first.
    messages.errors.clear();
    // The supplier belongs to the limited user. With its name typed in, the same button needs to
    // create no party and goes through.
    kzInsertRow(db(), QStringLiteral("Provide"),
                {{QStringLiteral("Provide_ID"), QStringLiteral("P-OLD")},
                 {QStringLiteral("Provide_Name"), QStringLiteral("深圳老供应商")},
                 {QStringLiteral("User_ID"), DM_ClientForm->User_ID()}});
    pop->Edit_Cust_Name->setText(QStringLiteral("深圳老供应商"));
    pop->Button_AddCustomer->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("添加成功！")});
    // The activity is tied to the existing supplier's id, and one call is now logged.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Cust_Active_List where Cust_ID = 'P-OLD'")), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand")), 1);
}

// An empty setting means no box: the form is still made, box() is null and the shared handle says
// there is none.
TEST_P(CallCenter, WithoutABoxTheUserIsToldOnceAndNoBoxIsOpen)
{
    // Overwrites the value from SetUp before the call centre reads it.
    access->setUserConfigValue(QStringLiteral("TelephoneBox"), QString());
    center = std::make_unique<TCallCenterForm>();
    EXPECT_EQ(center->box(), nullptr);
    EXPECT_EQ(DM_ClientForm->CPE_ID, kzNoTelephoneBox);
    // Comparing with a list of one also proves that the message came only once.
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("没有可以使用的来电显示设备！")});
}

// Each test runs on SQLite and on PostgreSQL, which is why the queries take their placeholders
// from db().p().
INSTANTIATE_TEST_SUITE_P(Roads, CallCenter, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
