#include "common/engine/PasswordHash.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzVariant.h"
#include "server/KzProofCheck.h"
#include "server/KzServerRuntime.h"
#include "server/tests/LoopbackServer.h"
#include "server/tests/ServerTestDb.h"

#include <QThread>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// Open sessions over TCP on a real database keep their password proof only
// while the operator row it was made on stays as it was: a user forbidden,
// deleted, moved to another group or given a new password loses it, whether
// an administrator's session changed the row or someone changed it past the
// server. Everybody else goes on working.
namespace {

const QString kProofLost = QStringLiteral("当前用户已被停用、删除、调整权限组或修改了密码，请重新登录！");
const QString kOtherGroup = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B0F1");

struct Operator
{
    QString userId;
    QString operatorId;
    QString password;
};

// One changed field of the Right_UserRight row `operatorId`, as the rights
// window sends it.
QVariant operatorRowChange(const QString &operatorId, const QString &field, const QVariant &value,
                           KzFieldType type = KzFieldType::String)
{
    KzDeltaPacket d;
    for (const QString &name : {QStringLiteral("Right_UserRight_ID"), field}) {
        KzFieldDef f;
        f.name = name;
        f.type = name == field ? type : KzFieldType::String;
        f.size = f.type == KzFieldType::String ? 255 : 0;
        d.fields.append(f);
    }
    KzDeltaRow old;
    old.status = KzUpdateStatus::Unmodified;
    old.values = {operatorId, QVariant()};
    KzDeltaRow row;
    row.status = KzUpdateStatus::Modified;
    row.values = {QVariant(), value};
    row.assigned = QBitArray(2);
    row.assigned.setBit(1);
    d.rows = {old, row};
    return QVariantList{QVariant(kzEncodeDelta(d))};
}

// How the user's operator row is changed under his open session.
struct Change
{
    const char *name;
    // Through an administrator's session.
    std::function<void(TSocketConnection &admin, const Operator &who)> overTheWire;
    // Past the server: straight into the database.
    std::function<void(ServerTestDb &db, const Operator &who)> outside;
};

class ProofCheck : public ServerKindTest
{
protected:
    void SetUp() override
    {
        ServerKindTest::SetUp();
        if (IsSkipped())
            return;
        // A short re-read interval: a change past the server is seen within
        // it, and waiting out the program's own three seconds proves nothing more.
        KzProofCheck::setRecheckMs(300);
        db = std::make_unique<ServerTestDb>(GetParam(), 3);
        db->exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                                "values (%1, %2, 0)")
                     .arg(db->p(1), db->p(2)),
                 {kOtherGroup, QStringLiteral("售后组")});
        runtime = std::make_unique<KzServerRuntime>(db->config(), db->dataFolder(), kzLoopbackRuntimeOptions(5000));
        runtime->start();
        admin = connect(QString(kzSystemUserId), QString::fromLatin1(ServerTestDb::kSystemPassword));
    }

    void TearDown() override
    {
        KzProofCheck::setRecheckMs(KzProofCheck::kRecheckMs);
        ServerKindTest::TearDown();
    }

    Operator addOperator(const QString &name)
    {
        const Operator who{newId(), newId(), name + QStringLiteral("-pass")};
        db->exec(QStringLiteral("insert into Users (User_ID, User_Name) values (%1, %2)").arg(db->p(1), db->p(2)),
                 {who.userId, name});
        db->exec(
            QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                           "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (%1, %2, %3, %4, 0)")
                .arg(db->p(1), db->p(2), db->p(3), db->p(4)),
            {who.operatorId, who.userId, QString::fromLatin1(ServerTestDb::kGroup2), kzHashPassword(who.password)});
        return who;
    }

    std::unique_ptr<TSocketConnection> connect(const QString &user, const QString &password)
    {
        auto c = kzLoopbackConnection(runtime->listeningPort());
        c->Login(newId());
        EXPECT_TRUE(c->VerifyUser(user, password));
        return c;
    }

    // The message of a read the session makes, empty when it is answered.
    static QString readRefusal(TSocketConnection &c)
    {
        return messageOf([&] {
            c.GetData(QStringLiteral("LookupForm_GetData"), QVariantList{kzNull()}, QVariantList{kzNull()}, QString(),
                      QVariantList{kzNull()});
        });
    }

    static QString writeRefusal(TSocketConnection &c)
    {
        QString log;
        return messageOf([&] {
            c.UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"),
                         kzLookupInsertDelta(newId(), QStringLiteral("ProofTest"), QStringLiteral("x")), log);
        });
    }

    static const std::vector<Change> &changes()
    {
        static const std::vector<Change> list{
            {"forbidden",
             [](TSocketConnection &admin, const Operator &who) {
                 QString log;
                 admin.UpdateData(QStringLiteral("Right_UserRight"), QStringLiteral("Right_UserRight_ID"),
                                  operatorRowChange(who.operatorId, QStringLiteral("Right_UserRight_IsForbid"), true,
                                                    KzFieldType::Boolean),
                                  log);
             },
             [](ServerTestDb &db, const Operator &who) {
                 db.exec(QStringLiteral("update Right_UserRight set Right_UserRight_IsForbid = 1 where User_ID = %1")
                             .arg(db.p(1)),
                         {who.userId});
             }},
            {"deleted",
             [](TSocketConnection &admin, const Operator &who) {
                 // As the users window does it: inside a unit of work.
                 QString log = QStringLiteral("users");
                 admin.BeginWork();
                 admin.ExecSQL(QStringLiteral("UserDM_DeleteUser"), QVariantList{kzNull()}, QVariantList{kzNull()},
                               QStringLiteral("&user_id"), QVariantList{QStringLiteral("'%1'").arg(who.userId)}, log);
                 admin.CommitWork();
             },
             [](ServerTestDb &db, const Operator &who) {
                 db.exec(QStringLiteral("delete from Users where User_ID = %1").arg(db.p(1)), {who.userId});
             }},
            {"moved to another group",
             [](TSocketConnection &admin, const Operator &who) {
                 QString log;
                 admin.UpdateData(QStringLiteral("Right_UserRight"), QStringLiteral("Right_UserRight_ID"),
                                  operatorRowChange(who.operatorId, QStringLiteral("Right_Module_ID"), kOtherGroup),
                                  log);
             },
             [](ServerTestDb &db, const Operator &who) {
                 db.exec(QStringLiteral("update Right_UserRight set Right_Module_ID = %1 where User_ID = %2")
                             .arg(db.p(1), db.p(2)),
                         {kOtherGroup, who.userId});
             }},
            {"given a new password",
             [](TSocketConnection &admin, const Operator &who) {
                 QString log;
                 admin.UpdateData(QStringLiteral("Right_UserRight"), QStringLiteral("Right_UserRight_ID"),
                                  operatorRowChange(who.operatorId, QStringLiteral("Right_UserRight_PassWord"),
                                                    QStringLiteral("new-pass")),
                                  log);
             },
             [](ServerTestDb &db, const Operator &who) {
                 db.exec(QStringLiteral("update Right_UserRight set Right_UserRight_PassWord = %1 where User_ID = %2")
                             .arg(db.p(1), db.p(2)),
                         {kzHashPassword(QStringLiteral("new-pass")), who.userId});
             }},
        };
        return list;
    }

    // Every change on a user of its own with an open session, made by
    // `apply`; after `settle` (empty: at once after each change, before the
    // next) each of those sessions is refused once with the reason and then
    // as never proved, on reads and writes alike, while a bystander keeps
    // working.
    void expectEverySessionDropped(const std::function<void(const Change &, const Operator &)> &apply,
                                   const std::function<void()> &settle = {})
    {
        const Operator bystanderUser = addOperator(QStringLiteral("旁观者"));
        auto bystander = connect(bystanderUser.userId, bystanderUser.password);
        std::vector<std::pair<Operator, std::unique_ptr<TSocketConnection>>> victims;
        for (const Change &change : changes()) {
            const Operator who = addOperator(QString::fromLatin1(change.name));
            victims.emplace_back(who, connect(who.userId, who.password));
        }
        // Each session has just checked its proof: only the change can end it.
        for (auto &victim : victims)
            ASSERT_EQ(readRefusal(*victim.second), QString());
        const auto expectDropped = [&](size_t i) {
            TSocketConnection &c = *victims[i].second;
            SCOPED_TRACE(changes()[i].name);
            EXPECT_EQ(writeRefusal(c), kProofLost);
            EXPECT_EQ(readRefusal(c), kzNotLoggedInRefusal);
            EXPECT_EQ(writeRefusal(c), kzNotLoggedInRefusal);
        };
        for (size_t i = 0; i < victims.size(); ++i) {
            apply(changes()[i], victims[i].first);
            if (!settle)
                expectDropped(i);
        }
        if (settle) {
            settle();
            for (size_t i = 0; i < victims.size(); ++i)
                expectDropped(i);
        }
        EXPECT_EQ(db->count(QStringLiteral("select count(*) from Lookup where FieldName = 'ProofTest'")), 0);
        EXPECT_EQ(readRefusal(*bystander), QString());
        EXPECT_EQ(writeRefusal(*bystander), QString());
        EXPECT_EQ(readRefusal(*admin), QString());
    }

    std::unique_ptr<ServerTestDb> db;
    std::unique_ptr<KzServerRuntime> runtime;
    std::unique_ptr<TSocketConnection> admin;
};

// Changed through the server: the very next call of the user's session is refused.
TEST_P(ProofCheck, ChangesThroughTheServerEndTheProofAtTheNextCall)
{
    expectEverySessionDropped([&](const Change &change, const Operator &who) { change.overTheWire(*admin, who); });
}

// Changed past the server: within the re-read interval.
TEST_P(ProofCheck, ChangesPastTheServerEndTheProofWithinSeconds)
{
    expectEverySessionDropped([&](const Change &change, const Operator &who) { change.outside(*db, who); },
                              [] { QThread::msleep(KzProofCheck::recheckMs() + 300); });
}

// A change inside an administrator's unit of work counts once it is committed;
// one rolled back leaves the user working.
TEST_P(ProofCheck, AChangeInsideAUnitCountsWhenCommitted)
{
    const Operator who = addOperator(QStringLiteral("张五"));
    auto session = connect(who.userId, who.password);
    const QVariant forbid =
        operatorRowChange(who.operatorId, QStringLiteral("Right_UserRight_IsForbid"), true, KzFieldType::Boolean);
    QString log;
    admin->BeginWork();
    admin->UpdateData(QStringLiteral("Right_UserRight"), QStringLiteral("Right_UserRight_ID"), forbid, log);
    admin->RollbackWork();
    EXPECT_EQ(readRefusal(*session), QString());

    admin->BeginWork();
    admin->UpdateData(QStringLiteral("Right_UserRight"), QStringLiteral("Right_UserRight_ID"), forbid, log);
    // Not yet committed: still his. (A read on SQLite waits for an open
    // unit of another session, so only PostgreSQL can read meanwhile.)
    if (GetParam() == TKzDBType::ADO) {
        EXPECT_EQ(readRefusal(*session), QString());
    }
    admin->CommitWork();
    EXPECT_EQ(readRefusal(*session), kProofLost);
}

// A user who changes his own password keeps the session he changed it in;
// his other sessions must prove the new one. A change to someone else leaves
// a session alone.
TEST_P(ProofCheck, OwnPasswordChangeKeepsTheChangingSession)
{
    const Operator who = addOperator(QStringLiteral("张六"));
    const Operator other = addOperator(QStringLiteral("张七"));
    auto changing = connect(who.userId, who.password);
    auto elsewhere = connect(who.userId, who.password);
    auto otherSession = connect(other.userId, other.password);

    QString log;
    changing->UpdateData(
        QStringLiteral("Right_UserRight"), QStringLiteral("Right_UserRight_ID"),
        operatorRowChange(who.operatorId, QStringLiteral("Right_UserRight_PassWord"), QStringLiteral("mine-new")), log);
    EXPECT_EQ(readRefusal(*changing), QString());
    EXPECT_EQ(writeRefusal(*changing), QString());
    EXPECT_EQ(readRefusal(*elsewhere), kProofLost);
    EXPECT_EQ(readRefusal(*otherSession), QString());
    // The re-read past the interval agrees with what the session adopted.
    QThread::msleep(KzProofCheck::recheckMs() + 300);
    EXPECT_EQ(readRefusal(*changing), QString());

    // The new password proves the user again.
    EXPECT_TRUE(elsewhere->VerifyUser(who.userId, QStringLiteral("mine-new")));
    EXPECT_EQ(readRefusal(*elsewhere), QString());
}

KZ_SERVER_KINDS(ProofCheck);

} // namespace
