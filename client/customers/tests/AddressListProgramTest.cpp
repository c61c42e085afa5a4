// The address book as a user meets it across runs: a category and an entry
// added in the window survive a restart of the client, on the single-user
// file and through a real application server on PostgreSQL over TCP; and the
// built KzClient opens the window with its command 8 only for a group that
// holds the right.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include "AddressListTest.h"
#include "ScriptedClientRun.h"
#include "client/customers/Address_List.h"
#include "client/customers/Address_ListEdit.h"
#include "client/customers/Address_List_TypeEdit.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"

namespace {

// Runs a whole client twice over one stored database and, apart from that, drives the built
// program by a script of steps. The folder opened in SetUp lives as long as the test, while start
// and stop build and take down the data access, the client and the window over it, so what a
// second start shows can only come from storage. The access must exist before the client, and the
// client before the window; stop goes the other way. The last test has no fixture and judges the
// program by its exit code, its log and the picture it leaves.
class AddressListRestartTest : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    void SetUp() override
    {
        // A skip here returns from SetUp and the test body is not run, but gtest still calls
        // TearDown, so stop has to cope with nothing having been built.
        if (!folder.open(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        // With the system log on (in place of the fresh database's row).
        db().exec(QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue='SystemLog'"));
        // The delete above clears the way for this row, so the option has one value, yes. The
        // counts of SystemLog rows after the first run rest on it.
        db().exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values "
                                 "('O-LOG', 'SystemOptions', 'SystemLog', 'yes')"));
    }
    TestMainDb &db() { return folder.db(); }
    void TearDown() override { stop(); }

    // A client start and login as the system user.
    void start()
    {
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        // An ASSERT leaves only this helper, not the test that called it. That is why the test
        // asks HasFatalFailure after each start, before it touches the window.
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
        client = std::make_unique<TDM_ClientForm>(access.get());
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
        window = CreateForm<TAddress_ListForm>();
        window->show();
    }
    void stop()
    {
        // On a second call, or after a skipped SetUp, the QPointer is null and the resets below do
        // nothing.
        if (window)
            window->close();
        // No event loop runs here, so deletions put off with deleteLater are carried out by hand,
        // while the client and the data access still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The client was built with a raw pointer to the access, so it goes first.
        client.reset();
        access.reset();
    }

    MessageRecorder messages;
    ProgramPlaceFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    QPointer<TAddress_ListForm> window;
};

TEST_P(AddressListRestartTest, ACategoryAndAnEntryOutliveARestart)
{
    start();
    ASSERT_FALSE(HasFatalFailure());
    // One script serves both edit dialogs and tells them apart by type. It stays in force for the
    // two triggers below.
    AddressListDialogs dialogs([](TSetForm &dialog) {
        dialog.show();
        if (auto *type = dynamic_cast<TAddress_List_TypeEditForm *>(&dialog)) {
            typeInto(type->Edit1, QStringLiteral("老朋友"));
            clickButton(type->KzButton1);
        } else if (auto *entry = dynamic_cast<TAddress_ListEditFom *>(&dialog)) {
            typeInto(entry->Address_List_Name, QStringLiteral("老王"));
            typeInto(entry->Address_List_Mail, QStringLiteral("wang@example.cn"));
            clickButton(entry->KzButton1);
        }
        // A save that was refused leaves the dialog open with its result still Rejected, and fails
        // here.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    window->UpdateTypeMenu();
    window->DM->Action(QString::fromLatin1(KzCustomerCommand::Type_Add))->trigger();
    // The entry action's state is worked out anew now that a category exists; a user without one
    // finds it disabled.
    window->UpdateDetailMenu();
    ASSERT_TRUE(window->DM->Action(QString::fromLatin1(KzCustomerCommand::Address_List_Add))->isEnabled());
    window->DM->Action(QString::fromLatin1(KzCustomerCommand::Address_List_Add))->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    // The close row is looked for below, so the window has to be closed first. The queries still
    // work, as the database connection belongs to the folder and not to the client.
    stop();
    // The window's opening and closing are in the system log.
    for (const char *operation : {"open", "close"})
        EXPECT_EQ(db().count(QStringLiteral("select count(*) from SystemLog where SystemLog_Module = %1 and "
                                            "SystemLog_Operation = %2")
                                 .arg(db().p(1), db().p(2)),
                             {QStringLiteral("通讯录"), QString::fromLatin1(operation)}),
                  1)
            << operation;

    start();
    ASSERT_FALSE(HasFatalFailure());
    QStringList tree;
    for (QTreeWidgetItemIterator it(window->TreeView1); *it; ++it)
        tree << (*it)->text(0);
    // The iterator goes depth first, so the root comes before its one category.
    EXPECT_EQ(tree, (QStringList{QStringLiteral("通讯录"), QStringLiteral("老朋友")}));
    ASSERT_EQ(window->KzGrid1->visibleRowCount(), 1);
    KzDataSet &list = window->DM->Address_List;
    list.First();
    EXPECT_EQ(list.FieldByName(QStringLiteral("Address_List_Name")).AsString(), QStringLiteral("老王"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Address_List_Mail")).AsString(), QStringLiteral("wang@example.cn"));
    // The script never touched the sex, so this is the dialog's preset, stored with the entry.
    EXPECT_EQ(list.FieldByName(QStringLiteral("Address_List_Sex")).AsString(), QStringLiteral("男"));
}

INSTANTIATE_TEST_SUITE_P(Places, AddressListRestartTest,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

// The built client: command 8 opens the real window for the system group,
// and nothing once the group loses the System right of rcAddressList.
TEST(AddressListProgram, CommandEightOpensTheWindowOnlyWithTheRight)
{
    ClientFolder folder;
    folder.makeJet();
    ScriptedClientRun client;
    const QString picture = client.file(QStringLiteral("address-book.png"));
    // Command 8 is given twice, and the run must still reach quit and end with exit code 0.
    const QStringList steps{QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                            QStringLiteral("command 8"), QStringLiteral("command 8"), QStringLiteral("grab ") + picture,
                            QStringLiteral("quit")};

    ProgramRun run = client.run(folder.path(), steps);
    EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
    EXPECT_TRUE(
        ScriptedClientRun::scriptLines(run).contains(QStringLiteral("script: command 8 -> window TAddress_ListForm")))
        << run.log.toStdString();
    EXPECT_TRUE(QFile::exists(picture));

    // 15 is 1+2+4+8, so the four lower bits stay and only 16, the System right, is missing. The
    // next run uses the same folder and therefore meets the changed row.
    folder.db->exec(QStringLiteral("update Right_Group set Right_Group_RightType = 15 where Right_Class_ID = '3'"));
    run = client.run(folder.path(), steps);
    // A command that is not available does not fail the run: the later steps still go through and
    // the exit code stays 0.
    EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
    EXPECT_FALSE(run.log.contains(QStringLiteral("TAddress_ListForm"))) << run.log.toStdString();
    EXPECT_TRUE(run.log.contains(QStringLiteral("script: command 8 -> hidden"))) << run.log.toStdString();
}

} // namespace
