/*
 * Tests the user window over a small database: one department with an ordinary and a built-in
 * user, and one department with no users. The fixture fills the tables before it creates the
 * window, so the tree and the lists start from known rows. The tests drive the window through its
 * own methods and handlers and read the results mostly from its data module, which the user and
 * department dialogs share.
 */
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidgetItem>

#include <memory>

#include "AdminFixture.h"
#include "client/admin/AdminCommandNames.h"
#include "client/admin/ChangePassword.h"
#include "client/admin/User.h"
#include "client/admin/UserDM.h"
#include "client/admin/UserEdit.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

const QString kTech = QStringLiteral("D-TECH");

class UserFormTest : public AdminClientTest
{
protected:
    void prepareSuite() override
    {
        // A department is a lookup row: its key goes into the user's Department field, while the
        // tree and the dialog show its text.
        kzInsertLookup(base(), kSales, QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertLookup(base(), kTech, QStringLiteral("Department"), QStringLiteral("技术部"));
        kzInsertUser(base(), QStringLiteral("U-ZHANG"), QStringLiteral("张三"), kSales);
        kzInsertUser(base(), QStringLiteral("U-SYS"), QStringLiteral("内置"), kSales);
        // The row must exist before it is marked as built-in; an update run earlier would match
        // nothing.
        base().exec(QStringLiteral("update users set User_IsSystem=1 where User_ID='U-SYS'"));
        window.reset(CreateForm<TUserForm>());
    }
    void TearDown() override
    {
        // The window goes first: left to the member's destructor, it would outlive the base
        // class's TearDown.
        window.reset();
        AdminClientTest::TearDown();
    }

    std::unique_ptr<TUserForm> window;
};

TEST_P(UserFormTest, TheTreeListsTheDepartmentsAndItsNodesTheirUsers)
{
    QTreeWidgetItem *root = window->KzTreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("部门"));
    QStringList names;
    for (int i = 0; i < root->childCount(); ++i)
        names << root->child(i)->text(0);
    EXPECT_TRUE(names.contains(QStringLiteral("销售部")) && names.contains(QStringLiteral("技术部")))
        << names.join(u',').toStdString();
    // No node at first: the list is empty; a node lists its users, the root keeps them.
    EXPECT_EQ(window->DM->UserDataSet.RecordCount(), 0);
    ASSERT_TRUE(window->selectDepartment(QStringLiteral("销售部")));
    EXPECT_EQ(window->DM->UserDataSet.RecordCount(), 2);
    window->KzTreeView1SelectItem(root);
    EXPECT_EQ(window->DM->UserDataSet.RecordCount(), 2);
    // The count falls from 2 to 0, which tells a real refill from the root's keeping of the old
    // list.
    ASSERT_TRUE(window->selectDepartment(QStringLiteral("技术部")));
    EXPECT_EQ(window->DM->UserDataSet.RecordCount(), 0);
    window->selectDepartment(QStringLiteral("销售部"));
    keepPicture(*window, QStringLiteral("UserForm.png"));
}

TEST_P(UserFormTest, EditAndDeleteAreOfferedOnlyForAUserWhoIsNotBuiltIn)
{
    ASSERT_TRUE(window->selectDepartment(QStringLiteral("销售部")));
    for (const auto &[name, offered] :
         {std::pair{QStringLiteral("张三"), true}, std::pair{QStringLiteral("内置"), false}}) {
        // Locate makes this user the current record, and the popup handler is run by hand before
        // the actions are read, because both users share the same actions.
        ASSERT_TRUE(window->DM->UserDataSet.Locate(QStringLiteral("User_Name"), name));
        window->dxBarPopupMenu2Popup();
        EXPECT_EQ(window->DM->Action(QLatin1String(KzAdminCommand::EditUser))->isEnabled(), offered)
            << name.toStdString();
        EXPECT_EQ(window->DM->Action(QLatin1String(KzAdminCommand::DeleteUser))->isEnabled(), offered)
            << name.toStdString();
        EXPECT_TRUE(window->DM->Action(QLatin1String(KzAdminCommand::NewUser))->isEnabled());
    }
}

TEST_P(UserFormTest, TheUserDialogStartsInTheSelectedDepartmentAndWritesTheChosenOne)
{
    ASSERT_TRUE(window->selectDepartment(QStringLiteral("技术部")));
    // The new record takes the key of the selected department, so the dialog created next must
    // already show that department.
    window->DM->AppendUser(window->DM->CurrentDepartmentId());
    std::unique_ptr<TUserEditForm> dialog(CreateForm<TUserEditForm>(window->DM));
    dialog->show();
    EXPECT_EQ(dialog->Edit_Department->currentText(), QStringLiteral("技术部"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("用户信息"));
    dialog->Edit_Department->setCurrentIndex(dialog->Edit_Department->findText(QStringLiteral("销售部")));
    // Choosing a caption writes the department's key into the record at once, before anything is
    // posted.
    EXPECT_EQ(kzFieldText(window->DM->UserDataSet, QStringLiteral("Department")), kSales);
    dialog->DBEdit_User_Name->setText(QStringLiteral("李四"));
    keepPicture(*dialog, QStringLiteral("UserEditForm.png"));
    dialog->hide();
    // Pairs with AppendUser above: the test leaves no half-made user behind when the department
    // dialog takes over the data module.
    window->DM->CancelUser();

    std::unique_ptr<TDepartmentEditFom> department(CreateForm<TDepartmentEditFom>(window->DM));
    window->DM->AppendDepartment();
    department->show();
    keepPicture(*department, QStringLiteral("DepartmentEditFom.png"));
    department->hide();
    window->DM->CancelDepartment();

    std::unique_ptr<TChangePasswordForm> password(CreateForm<TChangePasswordForm>());
    password->show();
    keepPicture(*password, QStringLiteral("ChangePasswordForm.png"));
}

INSTANTIATE_TEST_SUITE_P(Roads, UserFormTest, ::testing::Values(TestRoad::LocalSqlite), testRoadName);

} // namespace
