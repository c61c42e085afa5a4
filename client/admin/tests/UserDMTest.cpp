/*
 * Tests the module that keeps users and departments: the checks before saving, what a delete
 * refuses or takes along, the effect of missing rights, mailing, and the edit dialogs.
 * prepareSuite stores one department with one user and leaves the module's data sets loaded on
 * them. The commands work on the current row, so a test loads with GetUser and positions with
 * Locate before it calls one. Refusals come back as text through errorOf, questions and their
 * preset answers go through messages, and the outcome is verified by counting rows in the
 * database.
 */
#include <QCryptographicHash>
#include <QThread>

#include <memory>
#include <thread>

#include "AdminFixture.h"
#include "client/admin/UserDM.h"
#include "client/admin/UserEdit.h"
#include "client/faces/KzMessagingServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

class UserDMTest : public AdminClientTest
{
protected:
    // The rows are inserted before the module loads them. The department is located because
    // department commands act on the current row: the department delete test relies on this
    // position and does not locate again.
    void prepareSuite() override
    {
        kzInsertLookup(base(), kSales, QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertUser(base(), kZhang, QStringLiteral("张三"), kSales);
        dm = std::make_unique<TUser_DM>();
        dm->GetDepartMent();
        ASSERT_TRUE(dm->DepartmentDataSet.Locate(QStringLiteral("lookup_id"), kSales));
        dm->GetUser(kSales);
    }
    void TearDown() override
    {
        // The module goes first, while the client and database of the base class still stand.
        dm.reset();
        AdminClientTest::TearDown();
    }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return base().count(sql, binds); }
    qint64 usersNamed(const QString &name)
    {
        // Compares the name exactly, so a name stored with a blank around it would not be counted.
        // This is what lets the tests prove that names are trimmed.
        return count(QStringLiteral("select count(*) from users where User_Name=%1").arg(base().p(1)), {name});
    }
    // A new user as the dialog leaves him: the name typed, the department
    // chosen; the save's message, empty when saved.
    QString addUser(const QString &name, const QString &department)
    {
        // AppendUser prepares the row without opening the dialog, which lets the test type into
        // the data set directly.
        dm->AppendUser(department);
        dm->UserDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(name);
        const QString message = errorOf([&] { dm->UpdateUser(); });
        // Runs after a refused save as well as after a good one. After a refusal it drops the
        // pending row, which would otherwise still be in the data set at the next call.
        dm->CancelUser();
        return message;
    }

    std::unique_ptr<TUser_DM> dm;
};

TEST_P(UserDMTest, AUsersChecksRunInOrderOnTheTrimmedName)
{
    struct Case
    {
        const char *name;
        QString user, department, message;
    };
    const QList<Case> cases = {
        {"empty name before empty department", QString(), QString(), QStringLiteral("用户名不能为空！")},
        {"blanks only, full-width too", QStringLiteral(" \u3000 "), kSales, QStringLiteral("用户名不能为空！")},
        {"no department", QStringLiteral("李四"), QString(), QStringLiteral("部门不能为空！")},
        {"another user's name with a blank", QStringLiteral("张三 "), kSales,
         QStringLiteral("该用户已经存在，请检查！")},
        {"another user's name, full-width blank before", QStringLiteral("\u3000张三"), kSales,
         QStringLiteral("该用户已经存在，请检查！")},
        {"a new name", QStringLiteral(" 李四\u3000"), kSales, QString()},
    };
    const qint64 before = count(QStringLiteral("select count(*) from users"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(addUser(c.user, c.department), c.message);
    }
    EXPECT_EQ(usersNamed(QStringLiteral("张三")), 1);
    EXPECT_EQ(usersNamed(QStringLiteral("李四")), 1); // stored trimmed
    // Of the six cases five are refused, so exactly one row may have been added.
    EXPECT_EQ(count(QStringLiteral("select count(*) from users")), before + 1);

    // His own unchanged name is no clash.
    dm->GetUser(kSales);
    // GetUser has reloaded the list, so the user has to be found again before he can be edited.
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
    // Only the duty changes, but the save still checks the name. The search for duplicates must
    // leave out the row being saved, or no existing user could be edited.
    dm->UserDataSet.Edit();
    dm->UserDataSet.FieldByName(QStringLiteral("Duty")).setAsString(QStringLiteral("经理"));
    EXPECT_EQ(errorOf([&] { dm->UpdateUser(); }), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from users where Duty='经理'")), 1);
}

TEST_P(UserDMTest, ADepartmentsChecksAndItsOwnNameOnEdit)
{
    // Same pattern as addUser: append, type, save, then cancel whatever a refusal left behind, and
    // return the message.
    const auto addDepartment = [&](const QString &name) {
        dm->AppendDepartment();
        dm->DepartmentDataSet.FieldByName(QStringLiteral("fieldvalue")).setAsString(name);
        const QString message = errorOf([&] { dm->UpdateDepartment(); });
        dm->CancelDepartment();
        return message;
    };
    EXPECT_EQ(addDepartment(QString()), QStringLiteral("部门不能为空！"));
    EXPECT_EQ(addDepartment(QStringLiteral("\u3000")), QStringLiteral("部门不能为空！"));
    EXPECT_EQ(addDepartment(QStringLiteral("销售部 ")), QStringLiteral("该部门已经存在，请检查！"));
    EXPECT_EQ(addDepartment(QStringLiteral(" 技术部")), QString());
    // The name was typed with a leading blank; finding it by its exact text shows that it was
    // stored trimmed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from lookup where FieldName='Department' and FieldValue=%1")
                        .arg(base().p(1)),
                    {QStringLiteral("技术部")}),
              1);
    dm->GetDepartMent();
    ASSERT_TRUE(dm->DepartmentDataSet.Locate(QStringLiteral("lookup_id"), kSales));
    // Saves the department with nothing changed: its own name must not count as a duplicate.
    dm->DepartmentDataSet.Edit();
    EXPECT_EQ(errorOf([&] { dm->UpdateDepartment(); }), QString());
}

TEST_P(UserDMTest, ANewUserJoinsTheScopeOfEverySystemGroupAlsoOneWithoutRowsYet)
{
    // Emptied so that the counts below can be plain totals: two system groups give 2 rows after
    // the first new user and 4 after the second.
    base().exec(QStringLiteral("delete from Right_QueryRight"));
    // A system group that has no scope row for anyone. The groups must therefore be taken from
    // Right_Module; looking for them in Right_QueryRight would miss this one.
    kzInsertRow(base(), QStringLiteral("Right_Module"),
                {{QStringLiteral("Right_Module_ID"), QStringLiteral("G-SYS2")},
                 {QStringLiteral("Right_Module_Name"), QStringLiteral("二组")},
                 {QStringLiteral("Right_Module_IsSystem"), 1}});
    // An ordinary group, there to show that it gets no row; otherwise the total below would be 3.
    kzInsertGroupLikeSystem(base(), QStringLiteral("G-PLAIN"), QStringLiteral("普通"));
    ASSERT_EQ(addUser(QStringLiteral("李四"), kSales), QString());
    const QVariant id = base().value(QStringLiteral("select User_ID from users where User_Name=%1").arg(base().p(1)),
                                     {QStringLiteral("李四")});
    for (const QString &group : {QString(kzSystemGroupId), QStringLiteral("G-SYS2")})
        EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight where User_ID=%1 and Right_Module_ID=%2")
                            .arg(base().p(1), base().p(2)),
                        {id, group}),
                  1)
            << group.toStdString();
    // The loop found one row for each system group, so a total of 2 leaves none for the ordinary
    // group.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight")), 2);

    // A cancelled new user leaves neither his row nor a scope row.
    dm->AppendUser(kSales);
    dm->UserDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(QStringLiteral("王五"));
    // The next user is saved through the same module. If the cancelled row were still pending,
    // that save would store it too and the total would come to 6 instead of 4.
    dm->CancelUser();
    ASSERT_EQ(addUser(QStringLiteral("赵六"), kSales), QString());
    EXPECT_EQ(usersNamed(QStringLiteral("王五")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight")), 4);
}

TEST_P(UserDMTest, AnOwnerOfACustomerChannelOrSupplierStays)
{
    struct Owned
    {
        QString table, key;
    };
    // Any one of these three tables is enough to keep the user, so each is tried alone with a
    // single row.
    const QList<Owned> owned = {{QStringLiteral("Customers"), QStringLiteral("Cust_ID")},
                                {QStringLiteral("Channel"), QStringLiteral("Channel_ID")},
                                {QStringLiteral("Provide"), QStringLiteral("Provide_ID")}};
    for (const Owned &o : owned) {
        SCOPED_TRACE(o.table.toStdString());
        kzInsertRow(base(), o.table, {{o.key, QStringLiteral("OWNED-1")}, {QStringLiteral("User_ID"), kZhang}});
        // Loaded and located anew in each round, so the command again has this user as its current
        // row.
        dm->GetUser(kSales);
        ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
        EXPECT_EQ(errorOf([&] { dm->DeleteCurrentUser(); }),
                  QStringLiteral("该用户还有客户、渠道或者供应商资料，不能删除！"));
        EXPECT_EQ(usersNamed(QStringLiteral("张三")), 1);
        // Clears the table before the next round; a row left here would cause the refusal by
        // itself and hide a missing check on the next table.
        base().exec(QStringLiteral("delete from %1").arg(o.table));
    }
}

TEST_P(UserDMTest, TheDeleteRemovesExactlyTheUsersOwnRows)
{
    const QString other = QStringLiteral("U-OTHER");
    kzInsertUser(base(), other, QStringLiteral("其他"), kSales);
    // The same rows for him and for another user.
    for (const QString &user : {kZhang, other}) {
        // The last three characters mark whose row it is: U-OTHER gives HER and thus ids such as
        // F-HER and DF-HER. The suffix keeps the keys of the two users apart and is used again in
        // the search at the end.
        const QString s = user.right(3);
        kzInsertRow(
            base(), QStringLiteral("Document_Folder"),
            {{QStringLiteral("Folder_ID"), QStringLiteral("F-") + s}, {QStringLiteral("Folder_Owner_User_ID"), user}});
        // Carries no user id and belongs to him only through the folder, so the delete has to find
        // the files by way of his folders, and the attachments in turn by way of the files.
        kzInsertRow(base(), QStringLiteral("Document_File"),
                    {{QStringLiteral("Document_File_ID"), QStringLiteral("DF-") + s},
                     {QStringLiteral("Folder_ID"), QStringLiteral("F-") + s}});
        kzInsertRow(base(), QStringLiteral("Document_Attachment"),
                    {{QStringLiteral("Document_Attachment_ID"), QStringLiteral("DA-") + s},
                     {QStringLiteral("Document_ID"), QStringLiteral("DF-") + s}});
        kzInsertRow(
            base(), QStringLiteral("Document_ShareInfo"),
            {{QStringLiteral("Document_ShareInfo_ID"), QStringLiteral("DS-") + s}, {QStringLiteral("User_ID"), user}});
        kzInsertRow(
            base(), QStringLiteral("Address_List"),
            {{QStringLiteral("Address_List_ID"), QStringLiteral("AL-") + s}, {QStringLiteral("User_ID"), user}});
        kzInsertRow(
            base(), QStringLiteral("Market_Active"),
            {{QStringLiteral("Market_Active_ID"), QStringLiteral("MA-") + s}, {QStringLiteral("User_ID"), user}});
        // Contacts and list entries hang on the activity, not on the user, so they must be found
        // through Market_Active.
        kzInsertRow(base(), QStringLiteral("Market_Active_Contact"),
                    {{QStringLiteral("Market_Active_Contact_ID"), QStringLiteral("MC-") + s},
                     {QStringLiteral("Market_Active_ID"), QStringLiteral("MA-") + s}});
        kzInsertRow(base(), QStringLiteral("Market_Active_List"),
                    {{QStringLiteral("Market_Active_List_ID"), QStringLiteral("ML-") + s},
                     {QStringLiteral("Market_Active_ID"), QStringLiteral("MA-") + s}});
        kzInsertRow(
            base(), QStringLiteral("Mail_ProxyConfig"),
            {{QStringLiteral("Mail_ProxyConfig_ID"), QStringLiteral("MP-") + s}, {QStringLiteral("User_ID"), user}});
        kzInsertRow(base(), QStringLiteral("Mail_Config"),
                    {{QStringLiteral("Mail_Config_ID"), QStringLiteral("MK-") + s}, {QStringLiteral("User_ID"), user}});
        // Reached through the mail account: user, Mail_Config, Mail_Info, and from there the
        // attachment below.
        kzInsertRow(base(), QStringLiteral("Mail_Info"),
                    {{QStringLiteral("Mail_Info_ID"), QStringLiteral("MI-") + s},
                     {QStringLiteral("Mail_Config_ID"), QStringLiteral("MK-") + s}});
        // Mail attachments share a table with those of files; here Document_ID holds the id of a
        // mail. Each user therefore has two rows in Document_Attachment.
        kzInsertRow(base(), QStringLiteral("Document_Attachment"),
                    {{QStringLiteral("Document_Attachment_ID"), QStringLiteral("MAT-") + s},
                     {QStringLiteral("Document_ID"), QStringLiteral("MI-") + s}});
        kzInsertRow(base(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + s},
                     {QStringLiteral("User_ID"), user},
                     {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        kzInsertLogin(base(), user, QString(kzSystemGroupId), QStringLiteral("pw"));
    }
    // A record of another module that carries his key stays.
    kzInsertRow(base(), QStringLiteral("Cust_Active"),
                {{QStringLiteral("Cust_Active_ID"), QStringLiteral("CA-1")}, {QStringLiteral("User_ID"), kZhang}});
    const QStringList tables = {QStringLiteral("users"),
                                QStringLiteral("Document_Folder"),
                                QStringLiteral("Document_File"),
                                QStringLiteral("Document_Attachment"),
                                QStringLiteral("Document_ShareInfo"),
                                QStringLiteral("Address_List"),
                                QStringLiteral("Market_Active"),
                                QStringLiteral("Market_Active_Contact"),
                                QStringLiteral("Market_Active_List"),
                                QStringLiteral("Mail_ProxyConfig"),
                                QStringLiteral("Mail_Config"),
                                QStringLiteral("Mail_Info"),
                                QStringLiteral("Right_QueryRight"),
                                QStringLiteral("Right_UserRight")};
    QHash<QString, qint64> before;
    // Read after all inserts and compared as differences, since a table such as users also holds
    // rows that this test did not make.
    for (const QString &table : tables)
        before[table] = count(QStringLiteral("select count(*) from %1").arg(table));

    dm->GetUser(kSales);
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
    messages.answer = KzClientMessages::Yes;
    // This call has to ask for confirmation first; with the answer set to Yes it goes on to
    // delete.
    ASSERT_EQ(errorOf([&] { dm->DeleteUser(); }), QString());
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("确实要删除该用户吗？")});

    // Each table lost his rows (two attachments: a file's and a mail's), the other user's stay.
    for (const QString &table : tables) {
        // Exact differences catch both errors: a row of his left behind makes the count too high,
        // a row of the other user taken along makes it too low.
        const qint64 gone = table == QLatin1String("Document_Attachment") ? 2 : 1;
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(table)), before[table] - gone)
            << table.toStdString();
    }
    // Ids ending in HER are DA-HER and MAT-HER, the other user's file and mail attachments. This
    // confirms whose rows were left, which the totals alone cannot tell.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Document_Attachment where Document_Attachment_ID like "
                                   "'%HER'")),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active")), 1);
    // Read without another GetUser: the module's own list must already have dropped the deleted
    // user and kept the other one.
    EXPECT_EQ(dm->UserDataSet.RecordCount(), 1);
}

TEST_P(UserDMTest, ADepartmentWithUsersStaysAnEmptyOneGoesAfterTheQuestion)
{
    messages.answer = KzClientMessages::Yes;
    // Refused although the answer is set to Yes: confirmation does not override the rule.
    EXPECT_EQ(errorOf([&] { dm->DeleteDepartment(); }), QStringLiteral("该部门还有用户，不能删除！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from lookup where lookup_id=%1").arg(base().p(1)), {kSales}), 1);
    // Removes the users directly in the database, behind the module's back, so the list is
    // reloaded before the second attempt.
    base().exec(QStringLiteral("delete from users where Department=%1").arg(base().p(1)), {kSales});
    dm->GetUser(kSales);
    EXPECT_EQ(errorOf([&] { dm->DeleteDepartment(); }), QString());
    // One question after two attempts: the check for users comes first, and the refused attempt
    // did not ask at all.
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("确实要删除该部门吗？")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from lookup where lookup_id=%1").arg(base().p(1)), {kSales}), 0);
}

TEST_P(UserDMTest, AMailGoesToTheUsersAddressOnlyWhenHeHasOne)
{
    KzMessagingFace::standIn().calls.clear();
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
    EXPECT_EQ(errorOf([&] { dm->SendMail(); }), QStringLiteral("请先添加邮件地址！"));
    base().exec(QStringLiteral("update users set User_Mail='zhang@example.com' where User_ID=%1").arg(base().p(1)),
                {kZhang});
    // The address was written straight to the database; the data set has to be reloaded and
    // positioned again before SendMail can see it.
    dm->GetUser(kSales);
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
    EXPECT_EQ(errorOf([&] { dm->SendMail(); }), QString());
    // Exactly one call, so the earlier refused attempt did not reach the messaging side.
    ASSERT_EQ(KzMessagingFace::standIn().calls.size(), 1);
    EXPECT_EQ(KzMessagingFace::standIn().calls.first().recipients, QStringList{QStringLiteral("zhang@example.com")});
}

TEST_P(UserDMTest, BuiltInUsersAreNeitherEditedNorDeleted)
{
    // Marks the user as built in directly in the table; the reload below brings the flag into the
    // data set.
    base().exec(QStringLiteral("update users set User_IsSystem=1 where User_ID=%1").arg(base().p(1)), {kZhang});
    dm->GetUser(kSales);
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
    EXPECT_FALSE(dm->CurrentUserEditable());
    // With Yes preset, a question would not hold the deletion back, so the user's survival comes
    // from the check on the flag.
    messages.answer = KzClientMessages::Yes;
    dm->DeleteUser();
    dm->EditUser();
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(usersNamed(QStringLiteral("张三")), 1);
}

TEST_P(UserDMTest, WithoutTheUserRightEveryCommandIsRefused)
{
    // The login changes while the module from prepareSuite lives on, so the right has to be
    // checked at each call and not once when the module is created.
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-LIMITED"), {{QStringLiteral("rcUser"), 15}});
    const QString refused = QStringLiteral("你没有使用该功能的权限！");
    // Loading the departments is refused as well, so the right covers reading and not just
    // changes.
    EXPECT_EQ(errorOf([&] { dm->GetDepartMent(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->NewUser(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->DeleteCurrentUser(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->UpdateDepartment(); }), refused);
    EXPECT_EQ(usersNamed(QStringLiteral("张三")), 1);
}

TEST_P(UserDMTest, TwoAdministratorsSavingOneNameAtOnceStoreItOnce)
{
    // The test needs two transactions open at the same time, which only the PostgreSQL roads
    // allow.
    if (base().type() != TKzDBType::ADO)
        GTEST_SKIP() << "a SQLite unit holds the file's write lock: saves never overlap";
    // The other administrator's unit has taken the name's lock row and
    // stored the user, and commits a moment later.
    const QByteArray digest =
        QCryptographicHash::hash(QStringLiteral("李四").toUtf8(), QCryptographicHash::Sha1).toHex();
    // Opens a transaction on the fixture's connection. It stays open until the thread below
    // commits, and until then the module's connection cannot see the user stored in it.
    base().exec(QStringLiteral("begin"));
    // The lock name must be built just as the module builds it, "User_Name:" followed by the SHA-1
    // of the UTF-8 name in hex. With any other spelling the module's save would not meet this row
    // and would not wait.
    base().exec(
        QStringLiteral("insert into SerialLock (SerialLock_Name, SerialLock_Count) values (%1, 1)").arg(base().p(1)),
        {QStringLiteral("User_Name:") + QString::fromLatin1(digest)});
    kzInsertUser(base(), QStringLiteral("U-OTHER"), QStringLiteral("李四"), kSales);
    // The commit has to come from a second thread, because the save below blocks this one. Until
    // join only that thread uses base(); addUser works through the module alone.
    std::thread other([this] {
        // Leaves the save time to reach the lock row while the transaction is still open.
        QThread::msleep(400);
        base().exec(QStringLiteral("commit"));
    });
    // This save waits for the lock row, then finds the name taken.
    const QString message = addUser(QStringLiteral("李四"), kSales);
    // Must come before usersNamed, which uses base() again.
    other.join();
    EXPECT_EQ(message, QStringLiteral("该用户已经存在，请检查！"));
    EXPECT_EQ(usersNamed(QStringLiteral("李四")), 1);
}

// Runs each test on three roads; the test of two overlapping saves skips the SQLite one.
INSTANTIATE_TEST_SUITE_P(Roads, UserDMTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres, TestRoad::TcpPostgres),
                         testRoadName);

} // namespace

// Each edit command opens its dialog on the row it made or chose, and what
// the dialog left unsaved goes.
TEST_P(UserDMTest, EachEditCommandOpensItsDialogOnItsRowAndKeepsNothingUnsaved)
{
    // This test stands after the instantiation but still runs on all three roads, since gtest
    // expands the parameters when the program starts.
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
    const QString departments = QStringLiteral("select count(*) from lookup where FieldName='Department'");
    const QString users = QStringLiteral("select count(*) from users");
    const qint64 departmentsBefore = count(departments);
    const qint64 usersBefore = count(users);
    QStringList opened;
    // Notes which row the dialog stands on and whether it is being edited, then leaves without
    // saving. That is what makes the checks for leftovers below meaningful.
    KzDialogPlay<TDepartmentEditFom, TUser_DM> department([&](TDepartmentEditFom &) {
        opened << QStringLiteral("department %1 %2")
                      .arg(kzFieldText(dm->DepartmentDataSet, QStringLiteral("fieldvalue")))
                      .arg(kzEditing(dm->DepartmentDataSet) ? QStringLiteral("editing") : QStringLiteral("browsing"));
    });
    KzDialogPlay<TUserEditForm, TUser_DM> user([&](TUserEditForm &) {
        opened << QStringLiteral("user %1 %2")
                      .arg(kzFieldText(dm->UserDataSet, QStringLiteral("User_Name")))
                      .arg(kzEditing(dm->UserDataSet) ? QStringLiteral("editing") : QStringLiteral("browsing"));
    });
    // Member pointers let one loop run all four commands. A new row has no name yet, so its
    // expected text has two blanks in a row, as in "user  editing".
    const struct
    {
        void (TUser_DM::*command)();
        const char *dialog;
    } cases[] = {
        {&TUser_DM::EditDepartment, "department 销售部 editing"},
        {&TUser_DM::NewDepartment, "department  editing"},
        {&TUser_DM::EditUser, "user 张三 editing"},
        {&TUser_DM::NewUser, "user  editing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        // Each round starts from the same two rows, because the commands for new rows move the
        // data sets away from them.
        ASSERT_TRUE(dm->DepartmentDataSet.Locate(QStringLiteral("lookup_id"), kSales));
        dm->GetUser(kSales);
        ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
        opened.clear();
        (dm.get()->*c.command)();
        // One entry exactly: the right dialog opened, once, and on the expected row.
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.dialog)});
        // Both data sets must have left edit mode, or the row dropped by the dialog would still be
        // pending for the next command.
        EXPECT_FALSE(kzEditing(dm->DepartmentDataSet));
        EXPECT_FALSE(kzEditing(dm->UserDataSet));
    }
    // The new rows were only appended in the data sets, so the database must hold as many
    // departments and users as before.
    EXPECT_EQ(count(departments), departmentsBefore);
    EXPECT_EQ(count(users), usersBefore);
}
