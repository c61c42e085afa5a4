#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>
#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_DataAccess.h"
#include "client/frame/KzFormOpener.h"
#include "client/frame/Login.h"
#include "client/frame/LoginDM.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/engine/PasswordHash.h"
#include "common/schema/KzSchema.h"

namespace {

const QString kSales = QStringLiteral("6A1B2C3D-0000-4000-8000-000000000001");
const QString kMarket = QStringLiteral("6A1B2C3D-0000-4000-8000-000000000002");
const QString kLiSales = QStringLiteral("7B000000-0000-4000-8000-000000000001");
const QString kLiMarket = QStringLiteral("7B000000-0000-4000-8000-000000000002");
const QString kWang = QStringLiteral("7B000000-0000-4000-8000-000000000003");

// Records what the dialog hands over.
struct RecordingTarget : IKzLoginTarget
{
    bool session = false;
    QString sessionUser;
    QList<KzLoginUser> logins;
    int reLogins = 0;
    bool hasSession() const override { return session; }
    QString sessionUserId() const override { return sessionUser; }
    void reLogin() override { ++reLogins; }
    void logIn(const KzLoginUser &user) override
    {
        logins.append(user);
        session = true;
        sessionUser = user.userId;
    }
};

// A single-user folder with two departments, a 李四 in each with the same
// password, and a forbidden 王五.
class LoginFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.makeJet();
        TestMainDb &db = *folder.db;
        const auto department = [&](const QString &id, const QString &name) {
            db.exec(
                QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values (?1, 'Department', ?2)"),
                {id, name});
        };
        department(kSales, QStringLiteral("销售部"));
        department(kMarket, QStringLiteral("市场部"));
        const auto user = [&](const QString &id, const QString &name, const QString &dept, const QString &password,
                              int forbidden) {
            db.exec(QStringLiteral(
                        "insert into Users (User_ID, User_Name, Department, User_Sex) values (?1, ?2, ?3, '女')"),
                    {id, name, dept});
            db.exec(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                                   "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (?1, ?2, ?3, ?4, ?5)"),
                    {QString(id).replace(0, 2, QStringLiteral("9C")), id, QString(kzSystemGroupId),
                     kzHashPassword(password), forbidden});
        };
        user(kLiSales, QStringLiteral("李四"), kSales, QStringLiteral("same"), 0);
        user(kLiMarket, QStringLiteral("李四"), kMarket, QStringLiteral("same"), 0);
        user(kWang, QStringLiteral("王五"), kSales, QStringLiteral("wang"), 1);
        dataAccess = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(dataAccess->roadOpen());
        TLoginForm::setTarget(&target);
        TLoginForm::setWaiter([this](TLoginForm *, int ms) { waits.append(ms); });
    }
    void TearDown() override
    {
        TLoginForm::setTarget(nullptr);
        TLoginForm::setWaiter({});
        dataAccess.reset();
    }

    TLoginForm *open()
    {
        TLoginForm *form = CreateForm<TLoginForm>(nullptr);
        form->show();
        return form;
    }
    static void fill(TLoginForm *form, const QString &department, const QString &user, const QString &password)
    {
        form->Department->setCurrentIndex(form->Department->findText(department));
        form->UserName->setEditText(user);
        form->Password->setText(password);
    }
    QString configValue(const QString &name) const
    {
        QString value;
        return dataAccess->userConfigValue(name, &value) ? value : QStringLiteral("<missing>");
    }

    ClientFolder folder;
    MessageRecorder messages;
    std::unique_ptr<TDM_DataAccessForm> dataAccess;
    RecordingTarget target;
    QList<int> waits;
};

} // namespace

TEST(LoginWait, ThreeSecondsBelowFourFailuresThenFiveSecondsPerFailure)
{
    const std::pair<int, int> cases[] = {{1, 3000}, {3, 3000}, {4, 20000}, {5, 25000}, {6, 30000}};
    for (const auto &[failures, ms] : cases)
        EXPECT_EQ(TLoginForm::waitAfter(failures), ms) << failures;
}

// First start: empty fields; a success fills the rows DepartmentName and
// UserName of userconfig; the department decides which 李四 logs in.
TEST_F(LoginFormTest, FirstStartAndTheDepartmentDecides)
{
    TLoginForm *form = open();
    EXPECT_EQ(form->Department->currentText(), QString());
    EXPECT_EQ(form->UserName->currentText(), QString());
    EXPECT_TRUE(form->Password->hasFocus() || !form->isActiveWindow());
    EXPECT_EQ(form->Department->count(), 3); // 管理部, 市场部, 销售部
    fill(form, QStringLiteral("市场部"), QStringLiteral("李四"), QStringLiteral("same"));
    EXPECT_EQ(form->UserName->count(), 1); // ShowUser: the department's users are offered
    kzGrabWidget(form, QStringLiteral("frame-login"));
    form->DoAction();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    ASSERT_EQ(target.logins.size(), 1);
    EXPECT_EQ(target.logins[0].userId, kLiMarket);
    EXPECT_EQ(target.logins[0].department, QStringLiteral("市场部"));
    EXPECT_EQ(target.logins[0].userSex, QStringLiteral("女"));
    EXPECT_EQ(target.logins[0].groupId, QString(kzSystemGroupId));
    kzFreeForm(form);
    EXPECT_EQ(configValue(QStringLiteral("DepartmentName")), QStringLiteral("市场部"));
    EXPECT_EQ(configValue(QStringLiteral("UserName")), QStringLiteral("李四"));

    // The next dialog starts with them.
    TLoginForm *again = open();
    EXPECT_EQ(again->Department->currentText(), QStringLiteral("市场部"));
    EXPECT_EQ(again->UserName->currentText(), QStringLiteral("李四"));
    kzFreeForm(again);
}

// Wrong passwords wait 3000 ms three times, then 20,000 and 25,000 ms; a
// success in between starts the count again. The password is emptied.
TEST_F(LoginFormTest, WaitScheduleAndReset)
{
    TLoginForm *form = open();
    for (int i = 0; i < 5; ++i) {
        fill(form, QStringLiteral("销售部"), QStringLiteral("李四"), QStringLiteral("wrong"));
        form->DoAction();
        EXPECT_EQ(form->Password->text(), QString());
    }
    EXPECT_EQ(waits, (QList<int>{3000, 3000, 3000, 20000, 25000}));
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("登陆失败，请重试！"));
    EXPECT_TRUE(target.logins.isEmpty());
    // Same department, another user's name with the right password: no match.
    fill(form, QStringLiteral("市场部"), QStringLiteral("王五"), QStringLiteral("wang"));
    form->DoAction();
    EXPECT_EQ(waits.last(), 30000);

    fill(form, QStringLiteral("销售部"), QStringLiteral("李四"), QStringLiteral("same"));
    form->DoAction();
    EXPECT_EQ(form->FailCount, 0);
    ASSERT_EQ(target.logins.size(), 1);
    EXPECT_EQ(target.logins[0].userId, kLiSales);
    kzFreeForm(form);

    // Switching users: a later failure waits 3000 ms again; the same user
    // closes the dialog without a new login.
    waits.clear();
    TLoginForm *second = open();
    fill(second, QStringLiteral("销售部"), QStringLiteral("李四"), QStringLiteral("nope"));
    second->DoAction();
    EXPECT_EQ(waits, QList<int>{3000});
    fill(second, QStringLiteral("销售部"), QStringLiteral("李四"), QStringLiteral("same"));
    second->DoAction();
    EXPECT_EQ(second->result(), QDialog::Accepted);
    EXPECT_EQ(target.logins.size(), 1);
    EXPECT_EQ(target.reLogins, 0);
    kzFreeForm(second);

    // Another user: the main window drops the previous user's windows first.
    TLoginForm *third = open();
    fill(third, QStringLiteral("市场部"), QStringLiteral("李四"), QStringLiteral("same"));
    third->DoAction();
    EXPECT_EQ(target.reLogins, 1);
    EXPECT_EQ(target.logins.size(), 2);
    kzFreeForm(third);
}

// Enter in the password box is one try: a wrong password waits once and
// says so once; no second try follows with the emptied password (which
// logged a fresh installation's admin in).
TEST_F(LoginFormTest, EnterInThePasswordBoxIsOneTry)
{
    TLoginForm *form = open();
    form->activateWindow();
    fill(form, QStringLiteral("管理部"), QStringLiteral("admin"), QStringLiteral("wrong"));
    QTest::keyClick(form->Password, Qt::Key_Return);
    EXPECT_EQ(waits, QList<int>{3000});
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(form->FailCount, 1);
    EXPECT_TRUE(target.logins.isEmpty());
    EXPECT_NE(form->result(), QDialog::Accepted);
    // the right password with Enter logs in, once
    fill(form, QStringLiteral("管理部"), QStringLiteral("admin"), QString::fromLatin1(kTestSystemPassword));
    QTest::keyClick(form->Password, Qt::Key_Enter);
    ASSERT_EQ(target.logins.size(), 1);
    EXPECT_EQ(target.logins[0].userId, QString(kzSystemUserId));
    EXPECT_EQ(waits.size(), 1);
    kzFreeForm(form);
}

// A forbidden user is not even listed: the right password does not help.
TEST_F(LoginFormTest, ForbiddenUserCannotLogIn)
{
    TLoginForm *form = open();
    fill(form, QStringLiteral("销售部"), QStringLiteral("王五"), QStringLiteral("wang"));
    for (int i = 0; i < form->UserName->count(); ++i)
        EXPECT_NE(form->UserName->itemText(i), QStringLiteral("王五"));
    form->DoAction();
    EXPECT_TRUE(target.logins.isEmpty());
    EXPECT_EQ(waits, QList<int>{3000});
    kzFreeForm(form);
    // Nothing was stored: the row the dialog added stays empty.
    EXPECT_EQ(configValue(QStringLiteral("UserName")), QString());
}

// The dialog's list carries no password column at all.
TEST_F(LoginFormTest, TheUserListHasNoPasswords)
{
    TLoginDMForm dm;
    dm.InitData();
    EXPECT_EQ(dm.UserList.FindField(QStringLiteral("Right_UserRight_PassWord")), nullptr);
    EXPECT_EQ(dm.UserList.RecordCount(), 3); // admin and the two 李四
}

// A user no group holds yet is not offered, and told why the login fails; a
// wrong password and an unknown name still get the plain failure.
TEST_F(LoginFormTest, AUserWithoutAGroupIsToldSo)
{
    folder.db->exec(QStringLiteral("insert into Users (User_ID, User_Name, Department, User_Sex) "
                                   "values ('7B000000-0000-4000-8000-0000000000D6', '赵六', ?1, '男')"),
                    {kSales});
    struct Case
    {
        const char *user;
        const char *password;
        const char *message;
    };
    const Case cases[] = {
        {"赵六", "", "该用户还没有分配权限组，不能登陆，请与系统管理员联系！"},
        {"赵六", "anything", "该用户还没有分配权限组，不能登陆，请与系统管理员联系！"},
        {"李四", "wrong", "登陆失败，请重试！"},
        {"无名氏", "same", "登陆失败，请重试！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        messages.errors.clear();
        TLoginForm *form = open();
        fill(form, QStringLiteral("销售部"), QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        form->DoAction();
        EXPECT_TRUE(target.logins.isEmpty());
        EXPECT_EQ(messages.errors, QStringList{QString::fromUtf8(c.message)});
        kzFreeForm(form);
    }
    TLoginForm *form = open();
    form->Department->setCurrentIndex(form->Department->findText(QStringLiteral("销售部")));
    EXPECT_EQ(form->UserName->findText(QStringLiteral("赵六")), -1) << "only users who can log in are offered";
    EXPECT_GE(form->UserName->findText(QStringLiteral("李四")), 0);
    kzFreeForm(form);
}
