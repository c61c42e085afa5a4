/*
 * Drives TKzServer sessions by direct calls, without a socket, against a test database. A test
 * builds the database first, then a pooler on it, then the sessions, which borrow engines from
 * that pooler; being locals, they are destroyed in the reverse order. Most behaviour is checked
 * twice, by the message a call throws and by counting rows past the session. Proof of a password,
 * the idle count and an open unit of work are state of a session, while the engine pool and the
 * login throttle are shared through the pooler. The last tests cover the ticker thread and the
 * parser that finds the tables a statement writes.
 */
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "server/KzSessionTicker.h"
#include "server/KzWriteGuard.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/tests/LoopbackServer.h"
#include "server/tests/ServerTestDb.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Text column of a packet. The default size serves the id columns; wider columns pass their own.
KzFieldDef field(const QString &name, int size = 36)
{
    KzFieldDef f;
    f.name = name;
    f.type = KzFieldType::String;
    f.size = size;
    return f;
}

// One inserted row as the delta list UpdateData receives.
QVariant insertRow(const QList<KzFieldDef> &fields, const KzRow &values)
{
    KzDeltaPacket delta;
    delta.fields = fields;
    KzDeltaRow row;
    row.status = KzUpdateStatus::Inserted;
    row.values = values;
    delta.rows.append(row);
    return QVariantList{QVariant(kzEncodeDelta(delta))};
}

// FieldName is fixed to 'ServerTest', so a test can count or delete its own rows without touching
// other Lookup entries.
QVariant sessionLookupInsert(const QString &id, const QString &value)
{
    return insertRow({field("Lookup_ID"), field("FieldName", 100), field("FieldValue", 250)},
                     {id, QStringLiteral("ServerTest"), value});
}

QVariant usersInsert(const QString &id, const QString &name)
{
    return insertRow({field("User_ID"), field("User_Name", 50)}, {id, name});
}

// A password change of one operator row, as the password dialog saves it.
QVariant passwordChange(const QString &operatorRowId, const QString &newPassword)
{
    // A modification travels as two rows: the original one, which carries the key, and the changed
    // one. Bit 1 of `assigned` marks the password as set; column 0 has no bit, so its null there
    // means untouched and not a key set to null.
    KzDeltaPacket delta;
    delta.fields = {field("Right_UserRight_ID"), field("Right_UserRight_PassWord", 200)};
    KzDeltaRow old;
    old.status = KzUpdateStatus::Unmodified;
    old.values = {operatorRowId, QVariant()};
    KzDeltaRow changed;
    changed.status = KzUpdateStatus::Modified;
    changed.values = {QVariant(), newPassword};
    changed.assigned = QBitArray(2);
    changed.assigned.setBit(1);
    delta.rows = {old, changed};
    return QVariantList{QVariant(kzEncodeDelta(delta))};
}

} // namespace

// Adds nothing to the base; it gives the tests a suite name under which they run for each database
// kind, read with GetParam().
class ServerSession : public ServerKindTest
{
};

// Walks one session from unproved to proved and back. Reads that must be let through are tested as
// "not the login refusal", since they may fail for other reasons on this database, while blocked
// calls must give exactly that refusal.
TEST_P(ServerSession, BeforeTheProofOnlyTheLoginCallsAreAnswered)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(2000);
    // The throttle reads its time from `now`, so the wait after a wrong password is passed by
    // adding to the variable instead of sleeping.
    qint64 now = 0;
    pooler->loginThrottle().setClock([&] { return now; });
    TKzServer session(*pooler);
    session.SetIPAddress("127.0.0.1");
    QString log;

    EXPECT_NO_THROW(session.Login(newId()));
    // 2.69 is the lowest version accepted of the two tried; a client at 2.68 gets -1 as an answer,
    // not an exception.
    EXPECT_EQ(session.GetVersion(2.69), 2);
    EXPECT_EQ(session.GetVersion(2.68), -1);
    EXPECT_TRUE(session.GetDateTime().isValid());
    // The login dialog's lists are not refused (whatever the catalogue holds).
    for (const QString &name : TKzServer::loginQueries())
        EXPECT_NE(messageOf([&] { session.GetData(name, QVariant(), QVariant(), QString(), QVariant()); }),
                  kzNotLoggedInRefusal);

    // The UI texts and the ShowUser option are readable, with exactly their own parameters.
    const auto lookupRead = [&](const char *query, QStringList names, QStringList values) {
        // The parameters are captured by value because the returned function runs after lookupRead
        // has returned; references to them would dangle. The session outlives the call and is
        // captured by reference.
        return std::function<void()>([&session, query, names, values] {
            session.GetData(query, QVariant(names), QVariant(values), QString(), QVariant());
        });
    };
    EXPECT_NE(messageOf(lookupRead("DM_DataAccess_GetCustomField", {"fieldname"}, {"CustomField"})),
              kzNotLoggedInRefusal);
    // This is the exact filter that is open before the proof. Below, the same query with
    // 'SystemLog' in place of 'ShowUser' is refused, so the values count and not just the
    // parameter names.
    EXPECT_NE(messageOf(lookupRead("LookupForm_GetData", {"fieldname", "fieldname<>", "fieldvalue"},
                                   {"SystemOptions", "CustomField", "ShowUser"})),
              kzNotLoggedInRefusal);

    // Several entries are near misses of the permitted reads: the same query with another value,
    // or with no filter at all. Letting a query through by its name alone would fail here.
    const std::vector<std::pair<const char *, std::function<void()>>> refused = {
        {"GetData", [&] { session.GetData("RightDM_UserRight", QVariant(), QVariant(), QString(), QVariant()); }},
        {"other Lookup rows", lookupRead("DM_DataAccess_GetCustomField", {"fieldname"}, {"SearchTemplate"})},
        {"Lookup rows unfiltered", lookupRead("LookupForm_GetData", {}, {})},
        {"another option",
         lookupRead("LookupForm_GetData", {"fieldname", "fieldname<>", "fieldvalue"},
                    {"SystemOptions", "CustomField", "SystemLog"})},
        {"UpdateData", [&] { session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "x"), log); }},
        {"InsertLog_SetUserName", [&] { session.UpdateData("InsertLog_SetUserName", "admin", QVariant(), log); }},
        {"ExecSQL", [&] { session.ExecSQL("Any_Statement", QVariant(), QVariant(), QString(), QVariant(), log); }},
        {"ReSetCustomField", [&] { session.ReSetCustomField(); }},
        {"BeginWork", [&] { session.BeginWork(); }},
    };
    for (const auto &[what, call] : refused) {
        SCOPED_TRACE(what);
        EXPECT_EQ(messageOf(call), kzNotLoggedInRefusal);
    }
    // The refused UpdateData must also have left no row: a refusal thrown after the write would
    // pass the message check above.
    EXPECT_EQ(db.count("select count(*) from Lookup where FieldName = 'ServerTest'"), 0);

    // Wrong password, unknown user, forbidden user: still refused.
    EXPECT_FALSE(session.VerifyUser(ServerTestDb::kUser2, "wrong"));
    EXPECT_FALSE(session.VerifyUser(newId(), ServerTestDb::kUser2Password));
    EXPECT_FALSE(session.VerifyUser(ServerTestDb::kUser3, ServerTestDb::kUser3Password));
    // An empty password is an ordinary wrong answer: it returns false and does not throw.
    EXPECT_FALSE(session.VerifyUser(ServerTestDb::kUser2, ""));
    EXPECT_EQ(messageOf([&] { session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "x"), log); }),
              kzNotLoggedInRefusal);

    now += 3000; // past the wait after the wrong password
    // Failed attempts do not spoil the session; the same object can still prove the user. The
    // assertion stops the test here because the identity read next has no meaning without a proof.
    ASSERT_TRUE(session.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    EXPECT_EQ(session.identity().groupId, ServerTestDb::kGroup2);
    EXPECT_EQ(session.identity().userName, QStringLiteral("张三"));
    session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "after proof"), log);
    EXPECT_EQ(db.count("select count(*) from Lookup where FieldName = 'ServerTest'"), 1);

    // An explicit logout drops the proof.
    session.Logout(session.clientId());
    // The client id passed to Logout is the session's own. Afterwards the proof is gone although
    // the session object lives on, so a new VerifyUser would be needed before writing.
    EXPECT_EQ(messageOf([&] { session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "x"), log); }),
              kzNotLoggedInRefusal);
}

// Two ways to a stored hash are closed: reading the column, which is taken out of the result, and
// filtering on it, which is refused.
TEST_P(ServerSession, NoStoredPasswordLeavesTheServer)
{
    ServerTestDb db(GetParam());
    db.addQuery("ServerTest_Operators",
                "select Right_UserRight_ID, Right_UserRight_PassWord, User_ID from Right_UserRight");
    auto pooler = db.pooler(2000);
    TKzServer session(*pooler);
    // The system user is used on purpose: even the session with the widest rights gets no password
    // column.
    ASSERT_TRUE(session.VerifyUser(QString(kzSystemUserId), ServerTestDb::kSystemPassword));
    const QVariant result = session.GetData("ServerTest_Operators", QVariant(), QVariant(), QString(), QVariant());
    const KzDataPacket packet = kzDecodeDataPacket(result.toByteArray());
    EXPECT_EQ(packet.fieldIndex("Right_UserRight_PassWord"), -1);
    // The query selects three columns and two arrive. The rows must shrink with the field list, as
    // values are matched to fields by position and a leftover value would shift the ones after it.
    ASSERT_EQ(packet.fields.size(), 2);
    EXPECT_EQ(packet.rows.size(), 3);
    for (const KzRow &row : packet.rows)
        EXPECT_EQ(row.size(), 2);

    // Nor can a filter reach the hash: that would read it out one guess at a time.
    const QString raw = QString::fromLatin1(RawValueMarker);
    // One GetData call that tries to filter by the password: `names` and `values` are its ordinary
    // parameters, `custom` and `customValues` the placeholder and what is put in its place.
    struct Probe
    {
        const char *what;
        QVariant names;
        QVariant values;
        QString custom;
        QVariant customValues;
    };
    // The column is hidden in different places: in a name, with a table name or alias before it,
    // in other letter case, behind the raw marker inside a value, and nested in where values.
    // Checking just the parameter names would miss the raw values, where the name is User_ID.
    const Probe probes[] = {
        {"parameter name", QStringList{"Right_UserRight_PassWord like"}, QStringList{"a%"}, {}, {}},
        {"qualified name", QStringList{"Right_UserRight.right_userright_password="}, QStringList{"x"}, {}, {}},
        {"raw value",
         QStringList{"User_ID="},
         QStringList{raw + "User_ID and Right_UserRight_PassWord like 'a%'"},
         {},
         {}},
        {"custom value", QVariant(), QVariant(), "&Where",
         QVariantList{QVariantList{"Right_UserRight_PassWord", "a%"}}},
        {"field name of a where value", QVariant(), QVariant(), "&Where",
         QVariantList{QVariantList{QVariantList{"Right_UserRight_PassWord like"}, QVariantList{"a%"}}}},
        {"raw value of a where value", QVariant(), QVariant(), "&Where",
         QVariantList{QVariantList{QVariantList{"User_ID="},
                                   QVariantList{raw + "User_ID and Right_UserRight_PassWord like 'a%'"}}}},
        {"where value joined with or", QVariant(), QVariant(), "&Where",
         QVariantList{
             QVariantList{QVariantList{"User_ID=", "r.right_userright_password>="}, QVariantList{"x", "m"}, "or"}}},
    };
    for (const Probe &p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(
            messageOf([&] { session.GetData("ServerTest_Operators", p.names, p.values, p.custom, p.customValues); }),
            QStringLiteral("不允许按密码字段查询！"));
    }
}

// Sets a user without the right beside one of the system group on the same tables. The only write
// the first one gets through is the change of his own password.
TEST_P(ServerSession, WritesToUsersAndRightsNeedTheRight)
{
    ServerTestDb db(GetParam());
    db.addQuery("ServerTest_DeleteNobody", "delete from Users where User_ID = 'nobody'\ngo\n");
    auto pooler = db.pooler(2000);
    qint64 now = 0;
    pooler->loginThrottle().setClock([&] { return now; });
    QString log;

    TKzServer clerk(*pooler);
    ASSERT_TRUE(clerk.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    const QString newUser = newId();
    EXPECT_EQ(messageOf([&] { clerk.UpdateData("Users", "User_ID", usersInsert(newUser, "X"), log); }),
              QStringLiteral("当前用户没有修改Users的权限！"));
    // The statement matches no row and is still refused: what counts is the table it names, not
    // how many rows it would change.
    EXPECT_EQ(messageOf([&] {
                  clerk.ExecSQL("ServerTest_DeleteNobody", QVariant(), QVariant(), QString(), QVariant(), log);
              }),
              QStringLiteral("当前用户没有修改Users的权限！"));
    // Another operator's password: refused; his own: allowed, and stored hashed.
    const QString systemOperator =
        db.text(QStringLiteral("select Right_UserRight_ID from Right_UserRight where User_ID = %1").arg(db.p(1)),
                {QString(kzSystemUserId)});
    // The same delta shape is allowed for the user's own row just below, so the decision depends
    // on the operator row and not on the table alone.
    EXPECT_EQ(messageOf([&] {
                  clerk.UpdateData("Right_UserRight", "Right_UserRight_ID", passwordChange(systemOperator, "p0wned"),
                                   log);
              }),
              QStringLiteral("当前用户没有修改Right_UserRight的权限！"));
    EXPECT_NO_THROW(clerk.UpdateData("Right_UserRight", "Right_UserRight_ID",
                                     passwordChange(ServerTestDb::kOperator2, "new-pass"), log));
    const QString stored =
        db.text(QStringLiteral("select Right_UserRight_PassWord from Right_UserRight where User_ID = %1").arg(db.p(1)),
                {QString(ServerTestDb::kUser2)});
    // The client sends plain text and the server has to hash it before storing; the successful
    // login further down shows that the stored form still matches the new password.
    EXPECT_NE(stored, "new-pass");
    TKzServer again(*pooler);
    // Proves that the old password is dead, and as a failed attempt it starts the throttle's wait.
    // Without the step of `now` the correct password on the next lines could be turned away too.
    EXPECT_FALSE(again.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    now += 3000;
    EXPECT_TRUE(again.VerifyUser(ServerTestDb::kUser2, "new-pass"));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Users where User_ID = %1").arg(db.p(1)), {newUser}), 0);

    // The system group may do all of it.
    TKzServer admin(*pooler);
    ASSERT_TRUE(admin.VerifyUser(QString(kzSystemUserId), ServerTestDb::kSystemPassword));
    EXPECT_NO_THROW(admin.UpdateData("Users", "User_ID", usersInsert(newUser, "X"), log));
    EXPECT_NO_THROW(admin.ExecSQL("ServerTest_DeleteNobody", QVariant(), QVariant(), QString(), QVariant(), log));
    // The system group can set another operator's password without knowing the old one; the last
    // login of the test uses the value set here.
    EXPECT_NO_THROW(admin.UpdateData("Right_UserRight", "Right_UserRight_ID",
                                     passwordChange(ServerTestDb::kOperator2, "reset"), log));
    // The earlier count for the same id was 0 after the refused insert, so this row can only come
    // from the system user's session.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Users where User_ID = %1").arg(db.p(1)), {newUser}), 1);
    TKzServer third(*pooler);
    EXPECT_TRUE(third.VerifyUser(ServerTestDb::kUser2, "reset"));
}

// The own-password exception holds only for the user's own operator row: a
// delta that names that row but is keyed on another column would change the
// passwords of every row sharing that column's value.
TEST_P(ServerSession, OwnPasswordChangeReachesOnlyTheOwnRow)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(2000);
    const QString systemUser = QString(kzSystemUserId);
    const QString passwordOf =
        QStringLiteral("select Right_UserRight_PassWord from Right_UserRight where User_ID = %1").arg(db.p(1));
    // The hashes of the two other operators are kept from before the attempts and compared after
    // each case, which catches a write that went through in spite of a refusal message.
    const QString user3Hash = db.text(passwordOf, {QString(ServerTestDb::kUser3)});
    const QString systemHash = db.text(passwordOf, {systemUser});

    struct Case
    {
        // The column UpdateData uses to find the row to change, given by the client along with the
        // delta.
        const char *primaryKey;
        QString userId;  // of the original row sent
        QString groupId; // of the original row sent
        bool allowed;
    };
    // clang-format off
    const Case cases[] = {
        {"User_ID", systemUser, ServerTestDb::kGroup2, false},
        {"right_module_id", ServerTestDb::kUser2, ServerTestDb::kGroup2, false},
        {" Right_UserRight_ID ", systemUser, ServerTestDb::kGroup2, true},
    };
    // clang-format on
    for (const Case &c : cases) {
        // The original row names the user's own operator id in all three cases, so only the key
        // column decides. With User_ID as key and the system user's id as its value, the update
        // would land on the system user's row. The third case keeps that foreign id but is keyed
        // on the operator row, blanks around the name included, and so reaches nothing but the own
        // row.
        SCOPED_TRACE(c.primaryKey);
        KzDeltaPacket delta;
        delta.fields = {field("Right_UserRight_ID"), field("User_ID"), field("Right_Module_ID"),
                        field("Right_UserRight_PassWord", 200)};
        KzDeltaRow old;
        old.status = KzUpdateStatus::Unmodified;
        old.values = {QString(ServerTestDb::kOperator2), c.userId, c.groupId, QVariant()};
        KzDeltaRow changed;
        changed.status = KzUpdateStatus::Modified;
        changed.values = {QVariant(), QVariant(), QVariant(), QStringLiteral("taken-over")};
        changed.assigned = QBitArray(4);
        changed.assigned.setBit(3);
        delta.rows = {old, changed};

        // A new session per case logs in with the original password. This works because the two
        // refused cases change nothing and the allowed one comes last; a case added after it would
        // fail to log in.
        TKzServer clerk(*pooler);
        ASSERT_TRUE(clerk.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
        QString log;
        const QString message = messageOf([&] {
            clerk.UpdateData("Right_UserRight", QString::fromLatin1(c.primaryKey),
                             QVariantList{QVariant(kzEncodeDelta(delta))}, log);
        });
        EXPECT_EQ(message, c.allowed ? QString() : QStringLiteral("当前用户没有修改Right_UserRight的权限！"));
        EXPECT_EQ(db.text(passwordOf, {systemUser}), systemHash);
        EXPECT_EQ(db.text(passwordOf, {QString(ServerTestDb::kUser3)}), user3Hash);
    }
    TKzServer clerk(*pooler);
    // The allowed case really took effect, so its empty message was not merely a write that
    // matched no row.
    EXPECT_TRUE(clerk.VerifyUser(ServerTestDb::kUser2, "taken-over"));
}

// The catalogue decides what ExecSQL runs: a session that could write it could
// run any statement, the guarded tables included.
TEST_P(ServerSession, TheCatalogueIsWrittenOnlyWithTheRightsRight)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(2000);
    // The table name is quoted and in lower case, a spelling that would have to be recognised as
    // Users if the statement were judged when run. The test stops it earlier, when it is stored.
    const QString statement = QStringLiteral("update \"users\" set User_Name = 'x'\ngo\n");
    const QVariant deltas = insertRow({field("QueryName", 50), field("SQLText", 1000), field("AccessText", 1000)},
                                      {QStringLiteral("ServerTest_Sneak"), statement, statement});
    const QString stored = "select count(*) from SQLText where QueryName = 'ServerTest_Sneak'";

    struct Case
    {
        const char *who;
        QString userId;
        QString password;
        bool allowed;
    };
    const Case cases[] = {
        {"clerk", ServerTestDb::kUser2, ServerTestDb::kUser2Password, false},
        {"system group", QString(kzSystemUserId), ServerTestDb::kSystemPassword, true},
    };
    // The user without the right goes first, while no such row exists: his count of 0 shows that
    // nothing was stored. In the other order the row of the system group would hide it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        TKzServer session(*pooler);
        ASSERT_TRUE(session.VerifyUser(c.userId, c.password));
        QString log;
        EXPECT_EQ(messageOf([&] { session.UpdateData("SQLText", "QueryName", deltas, log); }),
                  c.allowed ? QString() : QStringLiteral("当前用户没有修改SQLText的权限！"));
        EXPECT_EQ(db.count(stored), c.allowed ? 1 : 0);
    }
}

// Calls tick() by hand in place of the ticker thread, so the exact tick at which the session ends
// can be checked.
TEST_P(ServerSession, IdleLogoutAfterTwelveTicksWithoutADataCall)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(2000);
    TKzServer session(*pooler);
    session.tick(); // not logged in: nothing counts
    EXPECT_EQ(session.loopCount(), 0);

    session.Login("C1");
    // Twelve ticks are still within the limit. The session ends when the count passes the limit,
    // not when it reaches it.
    for (int i = 0; i < 12; ++i)
        session.tick();
    EXPECT_TRUE(session.logined());
    session.tick(); // the 13th
    EXPECT_FALSE(session.logined());

    // A data call on the 12th tick starts the count again; GetVersion does not.
    TKzServer other(*pooler);
    other.Login("C2");
    for (int i = 0; i < 12; ++i)
        other.tick();
    other.GetDateTime();
    // After this reset twelve more ticks are bearable, 24 since the login, which shows that the
    // count began again and was not just extended.
    EXPECT_EQ(other.loopCount(), 0);
    for (int i = 0; i < 12; ++i)
        other.tick();
    EXPECT_TRUE(other.logined());
    // If GetVersion counted as a data call, the next tick would be the first of a new count and
    // the session would stay logged in.
    other.GetVersion(2.69);
    other.tick();
    EXPECT_FALSE(other.logined());
}

// Runs the same two inserts with four different endings and checks that a commit is the one way to
// keep them.
TEST_P(ServerSession, UnitOfWorkCommitsOrRollsBack)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(2000);
    QString log;
    const QString count = "select count(*) from Lookup where FieldName = 'ServerTest'";

    struct Case
    {
        const char *what;
        // Ends the unit. It is given the session as an argument, since a new session is made for
        // each case.
        std::function<void(TKzServer &)> end;
        int kept;
    };
    // clang-format off
    const Case cases[] = {
        {"commit", [](TKzServer &s) { s.CommitWork(); }, 2},
        {"rollback", [](TKzServer &s) { s.RollbackWork(); }, 0},
        {"logout", [](TKzServer &s) { s.Logout("C"); }, 0},
        {"idle logout", [](TKzServer &s) {
             // Runs kIdleTicks + 1 times, because the logout comes with the first tick past the
             // limit.
             for (int i = 0; i <= TKzServer::kIdleTicks; ++i)
                 s.tick();
         }, 0},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rows of the commit case would otherwise still be there and be counted in the cases
        // that expect 0.
        db.exec("delete from Lookup where FieldName = 'ServerTest'");
        TKzServer session(*pooler);
        session.Login("C");
        ASSERT_TRUE(session.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
        session.BeginWork();
        // The refused second BeginWork leaves the first unit open: the inserts that follow still
        // belong to it and are kept or dropped together.
        EXPECT_EQ(messageOf([&] { session.BeginWork(); }), QStringLiteral("事务已经开始，不能重复开始！"));
        session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "a"), log);
        session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "b"), log);
        c.end(session);
        EXPECT_FALSE(session.inWork());
        EXPECT_EQ(db.count(count), c.kept);
        // An open unit holds one engine for itself. Whatever the ending, the engine has to be
        // back, or the pool would shrink with each abandoned unit.
        EXPECT_EQ(pooler->pool().lentOut(), 0);
    }
}

// A client that proves a password and opens a unit of work without ever
// logging in must not keep its engine from the pool for good.
TEST_P(ServerSession, AUnitOfWorkWithoutLoginIdlesOutToo)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(2000);
    TKzServer session(*pooler);
    ASSERT_TRUE(session.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    session.BeginWork();
    ASSERT_TRUE(session.inWork());
    // There is no Login here, so the ticks have to count for an open unit as well. In the idle
    // test a session with neither stays at 0.
    for (int i = 0; i <= TKzServer::kIdleTicks; ++i)
        session.tick();
    EXPECT_FALSE(session.inWork());
    EXPECT_EQ(pooler->pool().lentOut(), 0);
}

// Covers the endings the client did not ask for: the session destroyed with its unit open, and a
// call failing inside the unit.
TEST_P(ServerSession, UnitOfWorkEndsWithTheSessionOrAFailure)
{
    ServerTestDb db(GetParam());
    auto pooler = db.pooler(2000);
    QString log;
    const QString count = "select count(*) from Lookup where FieldName = 'ServerTest'";
    {
        // The inner block destroys the session without a commit or a rollback. Its destruction
        // must undo the insert and give back the engine before the checks that follow.
        TKzServer session(*pooler);
        ASSERT_TRUE(session.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
        session.BeginWork();
        session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "a"), log);
    } // the client went away
    EXPECT_EQ(db.count(count), 0);
    EXPECT_EQ(pooler->pool().lentOut(), 0);

    TKzServer session(*pooler);
    ASSERT_TRUE(session.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    session.BeginWork();
    // The id is kept so that the second insert repeats the primary key and the database rejects
    // it.
    const QString id = newId();
    session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(id, "a"), log);
    // The same key again fails, and takes the whole unit with it.
    EXPECT_FALSE(
        messageOf([&] { session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(id, "b"), log); }).isEmpty());
    // The unit is gone on the server at once, yet the session remembers the failure. Running the
    // next insert outside a unit would keep it for good, although the client believes it can still
    // roll it back.
    EXPECT_FALSE(session.inWork());
    // Until the client ends the unit it still counts itself inside: its
    // further data calls are refused, never run on their own.
    const QString failed = QStringLiteral("事务中的操作失败，全部更改已撤销！");
    EXPECT_EQ(messageOf([&] { session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "c"), log); }),
              failed);
    EXPECT_EQ(messageOf([&] { session.GetData("LookupForm_GetData", QVariant(), QVariant(), QString(), QVariant()); }),
              failed);
    // A commit cannot succeed, since nothing is left to commit, and it has to say so: silence
    // would make the client take its changes as stored. The rollback is accepted and clears the
    // failed state.
    EXPECT_EQ(messageOf([&] { session.CommitWork(); }), QStringLiteral("没有正在进行的事务，无法提交！"));
    EXPECT_NO_THROW(session.RollbackWork());
    EXPECT_EQ(db.count(count), 0);
    EXPECT_EQ(pooler->pool().lentOut(), 0);
    // Ended: the session works on, outside any unit.
    session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "d"), log);
    EXPECT_EQ(db.count(count), 1);

    // The engine a failed unit gave back serves the next caller.
    session.BeginWork();
    // The failure is provoked again with a new key, this time so that another session has to work
    // right after the engine came back.
    const QString again = newId();
    session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(again, "e"), log);
    EXPECT_FALSE(
        messageOf([&] { session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(again, "f"), log); }).isEmpty());
    session.RollbackWork();
    TKzServer other(*pooler);
    ASSERT_TRUE(other.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    other.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "g"), log);
    // The two rows are "d" and "g". "e" went with its unit when "f" failed, so a third row would
    // mean that the returned engine had carried work over.
    EXPECT_EQ(db.count(count), 2);
}

// PoolSize 2 with two long calls holding both engines: a third call waits and
// fails as too busy, or gets the engine given back in time.
TEST_P(ServerSession, PoolOfTwoAndAThirdCall)
{
    // Two engines at most, and a wait of 400 ms for a free one. The engines are taken straight
    // from the pooler, which stands in for two long calls.
    ServerTestDb db(GetParam(), 2);
    auto pooler = db.pooler(400);
    TKzServer session(*pooler);
    TKzRemoteObject *first = pooler->LockRDM();
    TKzRemoteObject *second = pooler->LockRDM();
    EXPECT_NE(first, second);
    EXPECT_EQ(pooler->pool().created(), 2);
    EXPECT_EQ(messageOf([&] { session.GetDateTime(); }), QStringLiteral("服务器太繁忙!"));
    // Login needs an engine as well, so a full pool keeps new clients out with the same message.
    EXPECT_EQ(messageOf([&] { session.Login("C3"); }), QStringLiteral("服务器太繁忙!"));

    auto third = std::async(std::launch::async, [&] { return session.GetDateTime(); });
    // Gives the other thread time to start waiting. The engine is freed after about 100 ms, well
    // inside the 400 ms, so the waiting call is served instead of giving up.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pooler->UnLockRDM(second);
    // get() also rethrows what the call threw in the other thread, so a "too busy" there fails the
    // test.
    EXPECT_TRUE(third.get().isValid());
    EXPECT_EQ(pooler->pool().created(), 2); // the freed engine was reused
    pooler->UnLockRDM(first);
    EXPECT_EQ(pooler->pool().lentOut(), 0);
}

// Log entries must carry the user who proved his password and the address set first, whatever name
// or address the client sends later.
TEST_P(ServerSession, SetUserNameTakesTheSessionsUser)
{
    ServerTestDb db(GetParam());
    // An entry for this option may exist already, so it is removed before the one that turns the
    // log on is put in; both happen before the pooler is made.
    db.exec(QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue='SystemLog'"));
    db.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values (%1, 'SystemOptions', "
                           "'SystemLog', 'yes')")
                .arg(db.p(1)),
            {newId()});
    auto pooler = db.pooler(2000);
    TKzServer session(*pooler);
    session.SetIPAddress("10.1.2.3");
    session.SetIPAddress("192.0.2.66"); // the client's own call cannot move its source
    EXPECT_EQ(session.remoteAddress(), QStringLiteral("10.1.2.3"));
    ASSERT_TRUE(session.VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    QString log;
    // The name sent here is ignored, as the comparison at the end shows: entries under "someone
    // else" would make the two counts differ.
    session.UpdateData("InsertLog_SetUserName", "someone else", QVariant(), log);
    EXPECT_EQ(db.count("select count(*) from Lookup where FieldName = 'ServerTest'"), 0);
    // The assignment inside the call sets the log text and passes the same variable on, since an
    // assignment yields the variable itself.
    session.UpdateData("Lookup", "Lookup_ID", sessionLookupInsert(newId(), "logged"), log = QStringLiteral("Lookup"));
    session.UpdateData("InsertLog_Login", "open", QVariant(), log = QString());
    const qint64 entries = db.count("select count(*) from SystemLog");
    const qint64 mine = db.count(QStringLiteral("select count(*) from SystemLog where SystemLog_User = %1 and "
                                                "SystemLog_Source = '10.1.2.3'")
                                     .arg(db.p(1)),
                                 {QStringLiteral("张三")});
    // Without this check the comparison below would also hold for an empty log, as 0 equals 0.
    EXPECT_GT(entries, 0);
    EXPECT_EQ(mine, entries);
}

// Runs the tests above for the database kinds; parameterised tests need such an instantiation. The
// suites below are plain tests and run once.
KZ_SERVER_KINDS(ServerSession);

// The ticker thread drives the idle clock of every live session; sessions
// may come and go while it ticks.
TEST(SessionTicker, LogsIdleSessionsOutAndLetsSessionsEnd)
{
    ServerTestDb db(TKzDBType::Jet);
    auto pooler = db.pooler(2000);
    // Ticks every 10 ms. It is declared before the sessions that hold a pointer to it, so it is
    // destroyed after them.
    KzSessionTicker ticker(10);
    TKzServer idle(*pooler, &ticker);
    QElapsedTimer timer;
    timer.start();
    idle.Login("C1");
    for (int i = 0; i < 50; ++i) {
        // Each of these sessions is destroyed at the end of its pass, while the ticker thread may
        // be going through the sessions. Leaving has to be synchronised with a tick, or the thread
        // could touch a dead session.
        auto passing = std::make_unique<TKzServer>(*pooler, &ticker);
        passing->Login("C2");
    }
    // A generous bound for a busy machine: the loop ends as soon as it happened.
    while (idle.logined() && timer.elapsed() < 30000)
        QThread::msleep(5);
    EXPECT_FALSE(idle.logined());
    // The logout comes with the 13th tick and at least twelve full intervals lie between the first
    // and the 13th, so it cannot happen before 120 ms. An earlier end would mean that ticks were
    // counted too fast.
    EXPECT_GE(timer.elapsed(), 12 * 10);
}

// Checks which tables a statement text writes, and how, without running it on a database.
TEST(WriteGuard, TablesWrittenByAStatement)
{
    struct Case
    {
        const char *sql;
        // Table name in lower case, mapped to the kinds of write as bits. Two statements on one
        // table are combined: a delete followed by an insert into Lookup gives both bits under
        // "lookup".
        QHash<QString, int> tables;
    };
    // clang-format off
    const Case cases[] = {
        {"select * from Users", {}},
        {"delete from Users where User_ID=&user_id\ngo\n", {{"users", KzWriteGuard::Delete}}},
        {"DELETE Right_UserRight WHERE x=1", {{"right_userright", KzWriteGuard::Delete}}},
        {"update Right_Group set Right_Group_RightType = 63", {{"right_group", KzWriteGuard::Update}}},
        {"insert into dbo.Right_Module (a) values (1)", {{"right_module", KzWriteGuard::Insert}}},
        {"insert or replace into Right_Class values (1)", {{"right_class", KzWriteGuard::Insert}}},
        {"update Customers set Last_Update = 1 where User_ID in (select User_ID from Users)", {{"customers", KzWriteGuard::Update}}},
        {"delete from Lookup\ngo\ninsert into Lookup select * from Users", {{"lookup", KzWriteGuard::Delete | KzWriteGuard::Insert}}},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        // The whole map is compared, so a table too many fails as well. Tables that are merely
        // read, as Users in a subquery or after "insert ... select", must not appear, and the
        // column Last_Update must not be taken for the word update.
        EXPECT_EQ(KzWriteGuard::writtenTables(QString::fromLatin1(c.sql)), c.tables);
    }
}
