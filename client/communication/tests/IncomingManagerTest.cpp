// The call-log window and its recording operations over real databases: it
// opens on the user's calls of this month, the note without a box, deleting
// every listed recording after one question, and exporting recordings kept
// in the database or as files under names that never collide.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/communication/CommunicationCommandNames.h"
#include "client/communication/IncomingForm.h"
#include "client/communication/IncomingManager.h"
#include "client/communication/IncomingManagerDM.h"
#include "client/communication/TelephoneBox.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzRights.h"
#include "client/faces/KzCustomersServices.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

// Calls are written straight to the tables by call() and then read through the data module, which
// the form and the test share by way of kzDataModule. A search made on the module by a test
// therefore changes what an open form works on.
class IncomingManager : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        ready = true;
    }
    // A call of the user, with a recording in the database (body) or as a
    // file in the workstation's folder (path), or none.
    QString call(const QDateTime &at, const QString &party, const QByteArray &body = {}, const QString &file = {})
    {
        // Made before either row is written, because the two point to each other: the recording
        // holds the call's id and the call holds the recording's.
        const QString id = NewGUIDText();
        QString recordId;
        // With neither a body nor a file there is no recording row and the call's
        // Shorthand_Record_ID stays null, which is how a call without a recording is told.
        if (!body.isEmpty() || !file.isEmpty()) {
            recordId = NewGUIDText();
            kzInsertRow(db(), QStringLiteral("Shorthand_Record"),
                        {{QStringLiteral("Shorthand_Record_ID"), recordId},
                         {QStringLiteral("Shorthand_ID"), id},
                         {QStringLiteral("Shorthand_Record_Body"), body.isEmpty() ? QVariant() : QVariant(body)},
                         {QStringLiteral("Shorthand_Record_Path"), file.isEmpty() ? QVariant() : QVariant(file)}});
        }
        // Contact and phone are the same for all calls. Calls of one party therefore differ in an
        // exported file name by the counter alone.
        kzInsertRow(db(), QStringLiteral("Shorthand"),
                    {{QStringLiteral("Shorthand_ID"), id},
                     {QStringLiteral("User_ID"), DM_ClientForm->User_ID()},
                     {QStringLiteral("User_Name"), DM_ClientForm->User_Name()},
                     {QStringLiteral("Shorthand_Date"), at},
                     {QStringLiteral("Shorthand_CustName"), party},
                     {QStringLiteral("Shorthand_Contact"), QStringLiteral("张三")},
                     {QStringLiteral("Shorthand_Phone"), QStringLiteral("13800138000")},
                     {QStringLiteral("Shorthand_Record_ID"), recordId.isEmpty() ? QVariant() : QVariant(recordId)}});
        return id;
    }
    qint64 rows(const QString &sql) { return db().count(sql); }
    bool ready = false;
};

TEST_P(IncomingManager, OpensOnThisMonthsCallsWithTheNoteOnlyWithoutABox)
{
    const QDateTime now = DM_ClientForm->GetDateTime();
    call(now, QStringLiteral("本月客户"));
    // addMonths moves a day that the month lacks back to its last one, 30 April going to 28
    // February, so this call lies in an earlier month whatever today is.
    call(now.addMonths(-2), QStringLiteral("以前的客户"));
    // The round without a box has to come first: the TelephoneBox setting made in the other round
    // is not taken back.
    for (const bool withBox : {false, true}) {
        std::unique_ptr<TCallCenterForm> center;
        if (withBox) {
            access->setUserConfigValue(QStringLiteral("TelephoneBox"), QStringLiteral("simulated"));
            // Built after the setting and before the window. It is declared outside the block so
            // that it lives until the window is gone; locals go in reverse order.
            center = std::make_unique<TCallCenterForm>();
        }
        auto form = std::make_unique<TIncomingManagerForm>();
        form->AfterConstruction();
        form->resize(1000, 500);
        // A label counts as visible only while its window is shown, so the window must be shown
        // before Label_Info is checked.
        form->show();
        TIncomingManagerDMForm *dm = kzDataModule<TIncomingManagerDMForm>();
        ASSERT_TRUE(dm);
        // One of the two calls: AfterConstruction has already searched, and the call of two months
        // ago is left out.
        EXPECT_EQ(dm->ClientDataSet1.RecordCount(), 1);
        EXPECT_EQ(form->Label_Info->isVisible(), !withBox);
        QCoreApplication::processEvents();
        EXPECT_EQ(form->KzGrid1->model()->rowCount(), 1);
        if (!withBox)
            kzGrabWidget(form.get(), QStringLiteral("kz-incoming-manager"));
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

// Play and stop are offered only on a call with a recording, and play asks
// the customers module for exactly that recording.
TEST_P(IncomingManager, PlaysOnlyTheCurrentCallsRecording)
{
    const QDateTime at(QDate(2026, 4, 2), QTime(9, 0));
    call(at, QStringLiteral("有录音"), QByteArray("RIFFa"));
    call(at.addSecs(60), QStringLiteral("无录音"));
    auto form = std::make_unique<TIncomingManagerForm>();
    form->AfterConstruction();
    TIncomingManagerDMForm *dm = kzDataModule<TIncomingManagerDMForm>();
    // Replaces the list of this month that the form opened with. The same day at both ends covers
    // that day whole.
    dm->Search(at.date(), at.date(), QString());
    ASSERT_EQ(dm->ClientDataSet1.RecordCount(), 2);
    KzCustomersFace::standIn().calls.clear();
    QStringList expected;
    // Record numbers start at 1, not 0.
    for (int row = 1; row <= 2; ++row) {
        dm->ClientDataSet1.setRecNo(row);
        const QString recordId = kzFieldText(dm->ClientDataSet1, QStringLiteral("Shorthand_Record_ID"));
        // The commands are enabled or disabled for the current call when the menu opens. Without
        // this they would still show the state of the row before.
        form->MenuPopup();
        SCOPED_TRACE(kzFieldText(dm->ClientDataSet1, QStringLiteral("Shorthand_CustName")).toStdString());
        EXPECT_EQ(form->Command(QLatin1String(KzCommunicationCommand::Button_Play))->isEnabled(), !recordId.isEmpty());
        EXPECT_EQ(form->Command(QLatin1String(KzCommunicationCommand::Button_Stop))->isEnabled(), !recordId.isEmpty());
        // Called on the call without a recording as well, past the disabled command, so PlayRecord
        // has to hold back by itself.
        dm->PlayRecord();
        if (!recordId.isEmpty())
            expected << QStringLiteral("RecordPlayEx ") + recordId;
    }
    EXPECT_EQ(KzCustomersFace::standIn().calls, expected);
}

TEST_P(IncomingManager, DeletingRemovesEveryListedRecordingAfterOneQuestion)
{
    const QDateTime at(QDate(2026, 4, 1), QTime(9, 0));
    call(at, QStringLiteral("甲"), QByteArray("RIFFa"));
    call(at.addSecs(60), QStringLiteral("乙"));
    call(at.addSecs(120), QStringLiteral("丙"), QByteArray("RIFFc"));
    // No window is built: DeleteRecFile is static and works on the data set it is given, with the
    // table and key named by the caller.
    TIncomingManagerDMForm *dm = kzDataModule<TIncomingManagerDMForm>();
    dm->Search(at.date(), at.date(), QString());
    ASSERT_EQ(dm->ClientDataSet1.RecordCount(), 3);
    // The answer has to be set before the call, since the question is answered during it.
    messages.answer = KzClientMessages::No;
    TIncomingManagerForm::DeleteRecFile(dm->ClientDataSet1, QStringLiteral("Shorthand"),
                                        QStringLiteral("Shorthand_ID"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand_Record")), 2) << "No keeps them";
    messages.answer = KzClientMessages::Yes;
    TIncomingManagerForm::DeleteRecFile(dm->ClientDataSet1, QStringLiteral("Shorthand"),
                                        QStringLiteral("Shorthand_ID"));
    // Two runs, two questions. A question per recording would have made more, as two of the three
    // calls have one.
    EXPECT_EQ(messages.questions.size(), 2);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand_Record")), 0);
    // The references must go along with the recordings, or a call would still point to a deleted
    // row. The calls themselves stay.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand where Shorthand_Record_ID is not null")), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Shorthand")), 3);
}

TEST_P(IncomingManager, ExportWritesEachRecordingUnderItsCallAndCounter)
{
    // A recording kept as a file in the workstation's folder.
    const QString recordDir = QDir(folder.path()).filePath(QStringLiteral("RecordFile"));
    ASSERT_TRUE(QDir().mkpath(recordDir));
    const QString kept = QDir(recordDir).filePath(QStringLiteral("kept.wav"));
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF-file");
    // Closed before the export, so that the bytes are in the file when it is copied.
    f.close();
    const QDateTime at(QDate(2026, 4, 2), QTime(9, 0));
    // Without a recording and first in time. The counter starts at 1 with the next call, so it
    // counts the recordings written and not the rows passed.
    call(at, QStringLiteral("甲"));
    call(at.addSecs(60), QStringLiteral("甲"), QByteArray("RIFF-body"));
    call(at.addSecs(120), QStringLiteral("甲"), {}, kept);
    TIncomingManagerDMForm *dm = kzDataModule<TIncomingManagerDMForm>();
    dm->Search(at.date(), at.date(), QString());
    ASSERT_EQ(dm->ClientDataSet1.RecordCount(), 3);
    QTemporaryDir out;
    // Returns the number of files written, here two for three calls.
    EXPECT_EQ(TIncomingManagerForm::OutputRecFileTo(dm->ClientDataSet1, out.path()), 2);
    const QString user = DM_ClientForm->User_Name();
    // The name is party, contact, phone, user and counter. A file that cannot be opened gives
    // "missing", which keeps it apart from one that exists but is empty.
    const auto content = [&](int counter) {
        QFile file(QDir(out.path()).filePath(QStringLiteral("甲_张三_13800138000_%1_%2.wav").arg(user).arg(counter)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
    };
    EXPECT_EQ(content(1), QByteArray("RIFF-body"));
    EXPECT_EQ(content(2), QByteArray("RIFF-file")) << "a copy of the kept file, not an empty one";
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);
}

// 添加客户信息 follows the insert right of the current call's kind, not any
// customer class's.
TEST_P(IncomingManager, AddCustomerNeedsTheInsertRightOfTheCallsKind)
{
    const QDateTime now = DM_ClientForm->GetDateTime();
    // Dated now because the form opens on this month's calls and the test makes no search of its
    // own.
    call(now, QStringLiteral("甲客户"));
    const QString channelCall = call(now.addSecs(-60), QStringLiteral("乙渠道"));
    // call() leaves the kind unset and such a call follows the customer rights. Setting the text
    // 渠道 makes the second one a channel's.
    db().exec(QStringLiteral("update Shorthand set Shorthand_Type='渠道' where Shorthand_ID=%1").arg(db().p(1)),
              {channelCall});
    const int noNew = KzRightBits::ReadOnly | KzRightBits::Edit | KzRightBits::Delete | KzRightBits::System;
    QList<QPair<QString, int>> noCustomer, oneCustomerClass;
    for (const char *rightClass :
         {"rcCustomersBase", "rcCustomersDetail", "rcCustomersFinance", "rcCustomersDemand", "rcCustomersCustom"}) {
        noCustomer << qMakePair(QString::fromLatin1(rightClass), noNew);
        // qstrcmp gives 0 for equal texts, so the demand class is left out of this list and keeps
        // its insert right. That one class is enough to enable the command.
        if (qstrcmp(rightClass, "rcCustomersDemand") != 0)
            oneCustomerClass << qMakePair(QString::fromLatin1(rightClass), noNew);
    }
    const struct
    {
        const char *what;
        // The classes whose rights are cut down. A class not named here keeps its rights, so an
        // empty list means a group that may do everything asked for.
        QList<QPair<QString, int>> bits;
        bool onCustomer, onChannel;
    } cases[] = {
        {"every right", {}, true, true},
        {"no customer class may insert", noCustomer, false, true},
        {"one customer class may insert", oneCustomerClass, true, true},
        {"channels may not be made", {{QStringLiteral("rcChannel"), noNew}}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the form is built, so the window opens under the rights of this case.
        kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LOG"), c.bits);
        auto form = std::make_unique<TIncomingManagerForm>();
        form->AfterConstruction();
        TIncomingManagerDMForm *dm = kzDataModule<TIncomingManagerDMForm>();
        ASSERT_TRUE(dm);
        ASSERT_EQ(dm->ClientDataSet1.RecordCount(), 2);
        for (const auto &[party, expected] :
             {std::pair{QStringLiteral("甲客户"), c.onCustomer}, std::pair{QStringLiteral("乙渠道"), c.onChannel}}) {
            // Makes the party's call the current one. MenuPopup then decides the command anew for
            // it, so one list gives a different answer from row to row.
            ASSERT_TRUE(dm->ClientDataSet1.Locate(QStringLiteral("Shorthand_CustName"), party));
            form->MenuPopup();
            EXPECT_EQ(form->Command(QLatin1String(KzCommunicationCommand::AddCustomer))->isEnabled(), expected)
                << party.toStdString();
        }
    }
}

// Every case above runs on both databases, the texts of the SQL statements included.
INSTANTIATE_TEST_SUITE_P(Roads, IncomingManager, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
