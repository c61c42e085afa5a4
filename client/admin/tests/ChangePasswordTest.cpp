/*
 * Exercises the change-password dialog in its two modes: a user changing his own password, who
 * must prove the old one, and an administrator setting that of someone else. Each change fills a
 * new dialog and calls its action directly, and the message that comes back, or an empty one, is
 * compared with the expected one. The stored hash is then read from the database and checked on
 * its own. The same tests run on local databases and through a server, where a wrong proof also
 * makes the next one wait.
 */
#include <QLineEdit>

#include <atomic>
#include <memory>

#include "AdminFixture.h"
#include "client/admin/ChangePassword.h"
#include "client/core/KzUiText.h"
#include "common/engine/PasswordHash.h"
#include "server/KzLoginThrottle.h"

namespace {

const QString kOther = QStringLiteral("U-WANG");
const QString kOldError = QStringLiteral("原密码不正确，请重新输入！");
const QString kNewError = QStringLiteral("两次输入的密码不一致，请检查！");

class ChangePasswordTest : public AdminClientTest
{
protected:
    // Adds a second operator beside the built-in user, with a known password, so that a test can
    // change one row and look at the other.
    void prepareSuite() override
    {
        kzInsertLookup(base(), kAdminDepartment, QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertUser(base(), kOther, QStringLiteral("王五"), kAdminDepartment);
        kzInsertLogin(base(), kOther, QString(kzSystemGroupId), QStringLiteral("wang-Pass1"));
    }

    // The dialog as the user fills it; the message of DoAction, empty when
    // it saved.
    QString change(const QString &userId, bool admin, const QString &old, const QString &fresh, const QString &again)
    {
        std::unique_ptr<TChangePasswordForm> form(CreateForm<TChangePasswordForm>());
        form->setProperty("UserID", userId);
        // Decides whether the old password entered below is checked or ignored.
        form->setIsAdmin(admin);
        form->Edit_OldPassword->setText(old);
        form->Edit_NewPassword->setText(fresh);
        form->Edit_Validate->setText(again);
        return errorOf([&] { form->DoAction(); });
    }
    // Whether the stored text proves the password, as every login checks it.
    bool storedProves(const QString &userId, const QString &password)
    {
        // Read straight from the database and verified here, so this check does not pass through
        // the server and its wait after a wrong proof.
        const QString stored =
            base()
                .value(QStringLiteral("select Right_UserRight_PassWord from Right_UserRight where User_ID=%1")
                           .arg(base().p(1)),
                       {userId})
                .toString();
        return kzVerifyPassword(password, stored);
    }
};

struct OwnCase
{
    const char *name;
    QString old, fresh, again;
    QString message; // empty: saved
};

// The cases form a chain and cannot be reordered. The refused first one leaves the initial
// password, the second sets Neu-Pass2, the third proves that and sets an empty one, and the fourth
// proves the empty one and sets Drei-3.
TEST_P(ChangePasswordTest, OwnChangeChecksInOrderAndStoresAHashTheNextProofTakes)
{
    const QString system(kzSystemUserId);
    const QString first = QString::fromLatin1(kTestSystemPassword);
    // Each case proves the password the one before left (a proof through
    // the road, as the login makes it).
    const QList<OwnCase> cases = {
        {"new ones differ", first, QStringLiteral("Neu-Pass2"), QStringLiteral("neu-Pass2"), kNewError},
        {"right", first, QStringLiteral("Neu-Pass2"), QStringLiteral("Neu-Pass2"), QString()},
        {"empty new one", QStringLiteral("Neu-Pass2"), QString(), QString(), QString()},
        {"back from empty", QString(), QStringLiteral("Drei-3"), QStringLiteral("Drei-3"), QString()},
    };
    // The password the row should prove at this point. It moves on only when a case is expected to
    // save.
    QString holds = first;
    for (const OwnCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = holds;
        EXPECT_EQ(change(system, false, c.old, c.fresh, c.again), c.message);
        if (c.message.isEmpty())
            holds = c.fresh;
        // Holds after the empty password too: even that is stored as a salted hash and not as
        // empty text.
        EXPECT_TRUE(storedAsHash(system));
        EXPECT_TRUE(storedProves(system, holds));
        // After the refused case both are the same password, which must still be valid, so there
        // is no old one to rule out.
        if (holds != before) {
            EXPECT_FALSE(storedProves(system, before));
        }
    }
    // The last password is also proved the way a login does it, through the road.
    EXPECT_TRUE(access->VerifyUserPassword(system, QStringLiteral("Drei-3")));
}

TEST_P(ChangePasswordTest, AWrongOldPasswordChangesNothingAndCaseCounts)
{
    const QString system(kzSystemUserId);
    const QString current = QString::fromLatin1(kTestSystemPassword);
    // The server lets the next proof of this user wait after a wrong one:
    // its throttle's clock is stepped past that wait instead of slept through.
    auto now = std::make_shared<std::atomic<qint64>>(0);
    // Local roads have no server and so no throttle to step.
    if (server)
        server->loginThrottle().setClock([now] { return now->load(); });
    for (const QString &old : {QStringLiteral("wrong"), current.toUpper()}) {
        SCOPED_TRACE(old.toStdString());
        // The two new entries agree, so the old password is the only thing left to refuse. The
        // second round differs from the right one in case alone.
        EXPECT_EQ(change(system, false, old, QStringLiteral("Neu-Pass2"), QStringLiteral("Neu-Pass2")), kOldError);
        EXPECT_TRUE(storedProves(system, current));
        *now += KzLoginThrottle::waitAfter(1) + 1;
    }
}

TEST_P(ChangePasswordTest, AdministratorSetsAnotherOperatorsAndTheBuiltInUsersPasswordWithoutTheOld)
{
    for (const QString &user : {kOther, QString(kzSystemUserId)}) {
        SCOPED_TRACE(user.toStdString());
        // The text given as the old password is wrong on purpose; in own mode it would be refused.
        EXPECT_EQ(change(user, true, QStringLiteral("ignored"), QStringLiteral("Set-By-Admin3"),
                         QStringLiteral("Set-By-Admin3")),
                  QString());
        EXPECT_TRUE(storedAsHash(user));
        EXPECT_TRUE(storedProves(user, QStringLiteral("Set-By-Admin3")));
    }
    EXPECT_FALSE(storedProves(kOther, QStringLiteral("wang-Pass1")));
    // The operator's next login takes the new password.
    EXPECT_TRUE(access->VerifyUserPassword(kOther, QStringLiteral("Set-By-Admin3")));
    // The other operator's row alone changed: each row holds its own hash.
    EXPECT_EQ(base().count(QStringLiteral("select count(distinct Right_UserRight_PassWord) from Right_UserRight")),
              base().count(QStringLiteral("select count(*) from Right_UserRight")));
}

// A user can exist without a login. Changing the password must then say so and must not create an
// operator row, which the second count confirms.
TEST_P(ChangePasswordTest, AUserWithoutAnOperatorRowHasNoPasswordToChange)
{
    kzInsertUser(base(), QStringLiteral("U-NOLOGIN"), QStringLiteral("赵六"), kAdminDepartment);
    const qint64 before = base().count(QStringLiteral("select count(*) from Right_UserRight"));
    EXPECT_EQ(change(QStringLiteral("U-NOLOGIN"), true, QString(), QStringLiteral("x1"), QStringLiteral("x1")),
              QStringLiteral("该用户没有登录帐号，不能修改密码！"));
    EXPECT_EQ(base().count(QStringLiteral("select count(*) from Right_UserRight")), before);
}

TEST_P(ChangePasswordTest, TheDialogOffersTheOldPasswordOnlyInOwnMode)
{
    std::unique_ptr<TChangePasswordForm> form(CreateForm<TChangePasswordForm>());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("修改密码"));
    EXPECT_TRUE(form->Edit_OldPassword->isEnabled());
    EXPECT_EQ(form->Edit_NewPassword->echoMode(), QLineEdit::Password);
    // Set by property name here, where the other tests call the setter; switching the mode must
    // disable the field at once.
    form->setProperty("IsAdmin", true);
    EXPECT_FALSE(form->Edit_OldPassword->isEnabled());
}

// The two TCP roads send the proof through a server; the one on PostgreSQL is skipped in SetUp
// when no cluster is available.
INSTANTIATE_TEST_SUITE_P(Roads, ChangePasswordTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres, TestRoad::TcpSqlite,
                                           TestRoad::TcpPostgres),
                         testRoadName);

} // namespace
