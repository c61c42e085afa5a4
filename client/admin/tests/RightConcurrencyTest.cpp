/*
 * Plays out a race between two saves of the same key over TCP to PostgreSQL, once for a group name
 * and once for an operator's user. The test's own connection holds a transaction open while the
 * data module saves, and a helper thread commits it during the wait. The late save must then
 * report the duplicate, and the table must hold a single row.
 */
#include <QCryptographicHash>
#include <QThread>

#include <memory>
#include <thread>

#include "RightDMFixture.h"
#include "client/admin/RightDM.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// Two administrators over TCP: the other one's unit has taken the lock row
// and stored its row, and commits a moment later; this one's save waits for
// the lock and then finds what the other stored.
class RightConcurrencyTest : public RightDMClientTest
{
protected:
    // Only the user is created here, without an operator row, so the one row counted in the second
    // test comes from the race.
    void addPeople() override
    {
        kzInsertLookup(base(), kSales, QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertUser(base(), kZhang, QStringLiteral("张三"), kSales);
    }
    // The other administrator's open unit: the lock row of KIND and VALUE
    // and the row `store` writes; committed after 400 ms by the returned thread.
    std::thread otherAdministrator(const QString &kind, const QString &value, const std::function<void()> &store)
    {
        // The lock name is the kind, a colon and 40 hex digits of SHA-1 over the trimmed,
        // lower-cased value. It must equal the name the module's save locks, or that save would
        // not wait.
        const QByteArray digest =
            QCryptographicHash::hash(value.trimmed().toLower().toUtf8(), QCryptographicHash::Sha1).toHex();
        base().exec(QStringLiteral("begin"));
        base().exec(QStringLiteral("insert into SerialLock (SerialLock_Name, SerialLock_Count) values (%1, 1)")
                        .arg(base().p(1)),
                    {kind + QLatin1Char(':') + QString::fromLatin1(digest)});
        // The row is written on the calling thread, so lock and row are both in place before the
        // caller starts its own save. Until the commit no other connection can see them.
        store();
        // From here the thread uses base()'s connection, so the caller must leave base() alone
        // until it has joined. A std::thread destroyed without a join would end the program.
        return std::thread([this] {
            QThread::msleep(400);
            base().exec(QStringLiteral("commit"));
        });
    }
};

TEST_P(RightConcurrencyTest, TwoAdministratorsSavingOneGroupNameStoreItOnce)
{
    std::thread other = otherAdministrator(QStringLiteral("Right_Module_Name"), QStringLiteral("销售组"), [this] {
        kzInsertRow(base(), QStringLiteral("Right_Module"),
                    {{QStringLiteral("Right_Module_ID"), QStringLiteral("G-OTHER")},
                     {QStringLiteral("Right_Module_Name"), QStringLiteral("销售组")}});
    });
    dm->AppendRightGroup();
    dm->RightModuleDataSet.FieldByName(QStringLiteral("Right_Module_Name")).setAsString(QStringLiteral("销售组"));
    const QString message = errorOf([&] { dm->UpdateRightGroup(); });
    // The join comes before the counts because they run on the same connection as the commit.
    other.join();
    dm->CancelRightGroup();
    EXPECT_EQ(message, QStringLiteral("该权限组已经存在！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Module where Right_Module_Name='销售组'")), 1);
    // The refused save must not leave rights rows behind for a group that was never stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_Group where Right_Module_ID not in "
                                   "(select Right_Module_ID from Right_Module)")),
              0);
}

TEST_P(RightConcurrencyTest, TwoAdministratorsSavingAnOperatorForOneUserStoreOneRow)
{
    std::thread other = otherAdministrator(QStringLiteral("Right_UserRight"), kZhang, [this] {
        kzInsertRow(base(), QStringLiteral("Right_UserRight"),
                    {{QStringLiteral("Right_UserRight_ID"), QStringLiteral("OP-OTHER")},
                     {QStringLiteral("User_ID"), kZhang},
                     {QStringLiteral("Right_Module_ID"), kNormal}});
    });
    dm->AppendRightUser();
    KzDataSet &row = dm->UserDataSet;
    row.FieldByName(QStringLiteral("User_ID")).setAsString(kZhang);
    row.FieldByName(QStringLiteral("DepartmentName")).setAsString(QStringLiteral("销售部"));
    row.FieldByName(QStringLiteral("Right_Module_ID")).setAsString(kNormal);
    // The user has no committed operator row when this save starts. The duplicate shows up once
    // the other unit has committed.
    const QString message = errorOf([&] { dm->UpdateRightUser(); });
    other.join();
    dm->CancelRightUser();
    EXPECT_EQ(message, QStringLiteral("该操作员已经存在，请检查！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Right_UserRight where User_ID=%1").arg(base().p(1)), {kZhang}),
              1);
}

INSTANTIATE_TEST_SUITE_P(Roads, RightConcurrencyTest, ::testing::Values(TestRoad::TcpPostgres), testRoadName);

} // namespace
