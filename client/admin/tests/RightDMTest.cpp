/*
 * Drives the rights data module as its dialogs would: append or locate a row, fill the fields,
 * then save, delete or cancel. Results are judged from three sides: the error message, the
 * questions asked, and counts read straight from the base instead of from the module's datasets.
 * The tests cover groups, operators and a session with limited rights. They run on SQLite, on
 * local PostgreSQL and over TCP, where the last test also checks the server's own refusal.
 */
#include "client/admin/RightDM.h"
#include "RightDMFixture.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/engine/PasswordHash.h"

namespace {

class RightDMTest : public RightDMClientTest
{
protected:
    // Both people are plain users without an operator row, so each test decides who becomes an
    // operator.
    void addPeople() override
    {
        kzInsertLookup(base(), kSales, QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertUser(base(), kZhang, QStringLiteral("张三"), kSales);
        kzInsertUser(base(), kLi, QStringLiteral("李四"), kSales);
    }
    // The table name is put into the SQL text, so it must be a literal from the test, while the
    // group is bound. The two-argument arg() fills %1 and %2 in one pass.
    qint64 rowsOf(const QString &table, const QString &group)
    {
        return count(QStringLiteral("select count(*) from %1 where Right_Module_ID=%2").arg(table, base().p(1)),
                     {group});
    }
    // A new group as the dialog leaves it; the save's message, empty when saved.
    QString addGroup(const QString &name)
    {
        dm->AppendRightGroup();
        dm->RightModuleDataSet.FieldByName(QStringLiteral("Right_Module_Name")).setAsString(name);
        const QString message = errorOf([&] { dm->UpdateRightGroup(); });
        // Runs after a success as well as after a refusal, so that a refused row is not still
        // pending when the next case appends its own.
        dm->CancelRightGroup();
        return message;
    }
    // A new operator as the dialog's three lists leave him.
    QString addOperator(const QString &userId, const QString &department, const QString &groupId)
    {
        dm->AppendRightUser();
        KzDataSet &row = dm->UserDataSet;
        // An empty argument leaves its field untouched, which stands for a list where nothing was
        // chosen.
        if (!userId.isEmpty())
            row.FieldByName(QStringLiteral("User_ID")).setAsString(userId);
        if (!department.isEmpty())
            row.FieldByName(QStringLiteral("DepartmentName")).setAsString(department);
        if (!groupId.isEmpty())
            row.FieldByName(QStringLiteral("Right_Module_ID")).setAsString(groupId);
        const QString message = errorOf([&] { dm->UpdateRightUser(); });
        dm->CancelRightUser();
        return message;
    }
    QString groupIdNamed(const QString &name)
    {
        // The match is exact, so a name stored with its surrounding blanks would not be found and
        // the result would be empty.
        return base()
            .value(
                QStringLiteral("select Right_Module_ID from Right_Module where Right_Module_Name=%1").arg(base().p(1)),
                {name})
            .toString();
    }
};

TEST_P(RightDMTest, ANewGroupGetsOneZeroRowPerClassAndItsNameIsChecked)
{
    struct Case
    {
        const char *what;
        QString name, message;
    };
    const QList<Case> cases = {
        {"empty", QString(), QStringLiteral("权限组名称不能为空！")},
        {"blanks only, full-width too", QStringLiteral(" \u3000 "), QStringLiteral("权限组名称不能为空！")},
        {"another group's name with a blank", QStringLiteral("普通\u3000"), QStringLiteral("该权限组已经存在！")},
        {"a new name", QStringLiteral(" 销售组 "), QString()},
    };
    const qint64 groups = count(QStringLiteral("select count(*) from Right_Module"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(addGroup(c.name), c.message);
    }
    // Four attempts, three of them refused, so the table grows by exactly one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Module")), groups + 1);
    const QString id = groupIdNamed(QStringLiteral("销售组"));
    ASSERT_FALSE(id.isEmpty()) << "stored trimmed";
    // The new group needs a rights row for each class, and the next check requires all of them to
    // be zero: it starts with no rights.
    EXPECT_EQ(rowsOf(QStringLiteral("Right_Group"), id), count(QStringLiteral("select count(*) from Right_Class")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Group where Right_Module_ID=%1 and "
                                   "Right_Group_RightType<>0")
                        .arg(base().p(1)),
                    {id}),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Module where Right_Module_ID=%1 and "
                                   "Right_Module_IsSystem=0")
                        .arg(base().p(1)),
                    {id}),
              1);

    // Its own unchanged name is no clash; another group's name is.
    ASSERT_TRUE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), kNormal));
    // The first save changes only the memo, so the duplicate check has to leave out the row being
    // edited. The second takes the name stored above and is refused.
    dm->RightModuleDataSet.Edit();
    dm->RightModuleDataSet.FieldByName(QStringLiteral("Right_Module_Memo")).setAsString(QStringLiteral("备注"));
    EXPECT_EQ(errorOf([&] { dm->UpdateRightGroup(); }), QString());
    dm->RightModuleDataSet.Edit();
    dm->RightModuleDataSet.FieldByName(QStringLiteral("Right_Module_Name")).setAsString(QStringLiteral("销售组"));
    EXPECT_EQ(errorOf([&] { dm->UpdateRightGroup(); }), QStringLiteral("该权限组已经存在！"));
    dm->CancelRightGroup();
    // Cancelling the refused rename must not undo the memo that the earlier save stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Module where Right_Module_Memo='备注'")), 1);
}

TEST_P(RightDMTest, TheOwnGroupAndAGroupInUseStayEvenAnOperatorAddedAfterOpening)
{
    // With Yes prepared, a delete that got as far as asking would go through. The empty question
    // list below shows that the refusal comes first.
    messages.answer = KzClientMessages::Yes;
    // An operator stored by another administrator after this module loaded.
    kzInsertLogin(base(), kZhang, kNormal, QStringLiteral("pw"));
    ASSERT_TRUE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), kNormal));
    // The module's datasets were loaded before this operator existed, so the refusal can only come
    // from looking at the base at the moment of deleting.
    EXPECT_EQ(errorOf([&] { dm->DeleteRightGroup(); }), QStringLiteral("该权限组已经在使用，不能删除！"));
    EXPECT_EQ(errorOf([&] { dm->DeleteCurrentGroup(); }), QStringLiteral("该权限组已经在使用，不能删除！"));
    EXPECT_EQ(rowsOf(QStringLiteral("Right_Module"), kNormal), 1);
    EXPECT_TRUE(messages.questions.isEmpty());

    // The logged-in user's own group, even without another operator in it.
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-LIMITED"));
    // The limited group was stored after the module loaded, so it must be read again before Locate
    // can find it.
    dm->InitData();
    ASSERT_TRUE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), QStringLiteral("G-LIMITED")));
    EXPECT_EQ(errorOf([&] { dm->DeleteRightGroup(); }), QStringLiteral("该权限组为当前用户所在的权限组，不能删除！"));
    EXPECT_EQ(rowsOf(QStringLiteral("Right_Module"), QStringLiteral("G-LIMITED")), 1);
}

TEST_P(RightDMTest, ADeletedGroupLeavesNoRightsAndNoScopeRows)
{
    for (const QString &user : {kZhang, kLi})
        kzInsertRow(base(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + user},
                     {QStringLiteral("User_ID"), user},
                     {QStringLiteral("Right_Module_ID"), kNormal}});
    // The two rows just inserted belong to the group being deleted. Without them this is the
    // number that must remain afterwards, and otherRights is worked out in the same way.
    const qint64 otherScopes = count(QStringLiteral("select count(*) from Right_QueryRight")) - 2;
    const qint64 otherRights =
        count(QStringLiteral("select count(*) from Right_Group")) - rowsOf("Right_Group", kNormal);
    ASSERT_TRUE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), kNormal));
    // Answering No is not an error: the message stays empty and the group stays stored. The second
    // call asks the same question again, which makes two in the list.
    messages.answer = KzClientMessages::No;
    EXPECT_EQ(errorOf([&] { dm->DeleteRightGroup(); }), QString());
    EXPECT_EQ(rowsOf(QStringLiteral("Right_Module"), kNormal), 1);
    messages.answer = KzClientMessages::Yes;
    EXPECT_EQ(errorOf([&] { dm->DeleteRightGroup(); }), QString());
    EXPECT_EQ(messages.questions,
              (QStringList{QStringLiteral("确实要删除该权限组吗？"), QStringLiteral("确实要删除该权限组吗？")}));
    for (const char *table : {"Right_Module", "Right_Group", "Right_QueryRight"})
        EXPECT_EQ(rowsOf(QString::fromLatin1(table), kNormal), 0) << table;
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_QueryRight")), otherScopes);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Group")), otherRights);
    // The group must leave the loaded dataset too, and no change may stay pending in the rights
    // rows, where a later save could pick it up.
    EXPECT_FALSE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), kNormal));
    EXPECT_EQ(dm->RightGroupDataSet.ChangeCount(), 0);
}

TEST_P(RightDMTest, AnOperatorIsCheckedInOrderAndStartsWithTheEmptyPasswordHashed)
{
    struct Case
    {
        const char *what;
        QString user, department, group, message;
    };
    const QString dept = QStringLiteral("销售部");
    // The order matters. With nothing chosen the user is asked for first, then the department,
    // then the group. The last case is a duplicate only because the one before it was stored.
    const QList<Case> cases = {
        {"nothing chosen", QString(), QString(), QString(), QStringLiteral("请选择用户名！")},
        {"no department", kZhang, QString(), kNormal, QStringLiteral("请选择部门！")},
        {"no group", kZhang, dept, QString(), QStringLiteral("请选择权限组！")},
        {"a user who already is an operator", QString(kzSystemUserId), dept, kNormal,
         QStringLiteral("该操作员已经存在，请检查！")},
        {"a group deleted meanwhile", kZhang, dept, QStringLiteral("G-GONE"), QStringLiteral("请选择权限组！")},
        {"a new operator", kZhang, dept, kNormal, QString()},
        {"the same user again", kZhang, dept, kNormal, QStringLiteral("该操作员已经存在，请检查！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(addOperator(c.user, c.department, c.group), c.message);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_UserRight where User_ID=%1").arg(base().p(1)), {kZhang}),
              1);
    ASSERT_TRUE(storedAsHash(kZhang));
    const QString stored =
        base()
            .value(QStringLiteral("select Right_UserRight_PassWord from Right_UserRight where User_ID=%1")
                       .arg(base().p(1)),
                   {kZhang})
            .toString();
    // A new operator's empty password is stored as a hash that the empty string verifies, not as
    // an empty field. Another password must fail against it.
    EXPECT_TRUE(kzVerifyPassword(QString(), stored));
    EXPECT_FALSE(kzVerifyPassword(QStringLiteral("x"), stored));

    // The operator's own row is no clash when he is edited; the built-in
    // user's row is neither edited nor deleted.
    dm->GetUserData();
    // The module is read again first, because the user and group names checked here belong to
    // other tables than the operator's row.
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
    EXPECT_EQ(kzFieldText(dm->UserDataSet, QStringLiteral("User_Name")), QStringLiteral("张三"));
    EXPECT_EQ(kzFieldText(dm->UserDataSet, QStringLiteral("Right_Module_Name")), QStringLiteral("普通"));
    dm->UserDataSet.Edit();
    // Only the forbid flag changes. The save must accept the operator's own User_ID as no
    // duplicate and leave the password hash as it was.
    dm->UserDataSet.FieldByName(QStringLiteral("Right_UserRight_IsForbid")).setValue(1);
    EXPECT_EQ(errorOf([&] { dm->UpdateRightUser(); }), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_UserRight where User_ID=%1 and "
                                   "Right_UserRight_IsForbid<>0")
                        .arg(base().p(1)),
                    {kZhang}),
              1);
    EXPECT_TRUE(storedAsHash(kZhang)) << "the password stays";
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), QString(kzSystemUserId)));
    EXPECT_FALSE(dm->CurrentOperatorEditable());
    messages.answer = KzClientMessages::Yes;
    // For the built-in user the call ends without asking, although Yes is prepared. For the
    // ordinary operator below it deletes.
    dm->DeleteUser();
    EXPECT_TRUE(messages.questions.isEmpty());
    ASSERT_TRUE(dm->UserDataSet.Locate(QStringLiteral("User_ID"), kZhang));
    EXPECT_EQ(errorOf([&] { dm->DeleteUser(); }), QString());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_UserRight where User_ID=%1").arg(base().p(1)), {kZhang}),
              0);
    // Deleting an operator removes his rights row, while the person stays in users.
    EXPECT_EQ(count(QStringLiteral("select count(*) from users where User_ID=%1").arg(base().p(1)), {kZhang}), 1);
}

TEST_P(RightDMTest, ALimitedSessionIsRefusedByTheModuleAndByTheServer)
{
    const QString refused = QStringLiteral("你没有使用该功能的权限！");
    // Counted before the limited login, which stores one group of its own. That is why the check
    // after the refusals expects one more.
    const qint64 groups = count(QStringLiteral("select count(*) from Right_Module"));
    // Even rcRight at 15 does not open the module to this group: each call below must give the
    // refusal.
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-LIMITED"), {{QStringLiteral("rcRight"), 15}});
    // The rows loaded before the login are still there, so the refused calls have a current group
    // that they could have changed.
    ASSERT_TRUE(dm->RightModuleDataSet.Locate(QStringLiteral("Right_Module_ID"), kNormal));
    EXPECT_EQ(errorOf([&] { dm->InitData(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->AppendRightGroup(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->UpdateRightGroup(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->DeleteCurrentGroup(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->UpdateRight(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->UpdateRightUser(); }), refused);
    EXPECT_EQ(errorOf([&] { dm->UpdateQueryGroup(); }), refused);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Module")), groups + 1); // the limited group only
    EXPECT_EQ(rowsOf(QStringLiteral("Right_Module"), kNormal), 1);

    // The local roads have no server object, so they end here.
    if (!server)
        return;
    // Over TCP the server decides by the proven user, whatever the client
    // claims: a limited operator's own save of a rights row is refused.
    kzInsertLogin(base(), kLi, QStringLiteral("G-LIMITED"), QStringLiteral("pw"));
    // Verifying the password over the connection is what makes this user the proven one for the
    // server.
    ASSERT_TRUE(access->VerifyUserPassword(kLi, QStringLiteral("pw")));
    KzDataSet &rows = dm->RightGroupDataSet;
    ASSERT_TRUE(rows.Locate(QStringLiteral("Right_Module_ID"), kNormal));
    rows.Edit();
    rows.FieldByName(QStringLiteral("Right_Group_RightType")).setValue(0);
    rows.Post();
    const QString message = errorOf([&] {
        // Calling the access object directly goes round the module's own check, so the refusal has
        // to come from the server.
        access->UpdateData(QStringLiteral("Right_Group"), QStringLiteral("Right_Group_ID"), {&rows}, QString());
    });
    EXPECT_TRUE(message.contains(QStringLiteral("没有修改"))) << message.toStdString();
    // The group was made like the system group and has no rights row at 0, so a single 0 here
    // would mean that the refused save was stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Group where Right_Module_ID=%1 and "
                                   "Right_Group_RightType=0")
                        .arg(base().p(1)),
                    {kNormal}),
              0);
}

// The same expectations hold on all three roads, so a change to the SQL must work on SQLite and on
// PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Roads, RightDMTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres, TestRoad::TcpPostgres),
                         testRoadName);

} // namespace
