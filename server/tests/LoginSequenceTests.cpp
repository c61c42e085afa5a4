/*
 * Runs one scripted login conversation against a server session for two database kinds, each
 * reached by direct calls on a session object and through a socket to a loopback runtime. The test
 * parameter picks the database and the road; after the setup the body works through one IKzServer
 * pointer, so both roads must meet the same expectations. Replies to reads arrive as encoded
 * packets and are decoded before rows and fields are checked. The steps build on each other: the
 * refusals have to be checked before VerifyUser succeeds, because the session keeps its state from
 * call to call.
 */
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "server/KzServerRuntime.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/tests/LoopbackServer.h"
#include "server/tests/ServerTestDb.h"

#include <gtest/gtest.h>

// The login dialog's calls, in its order, before and after the password
// proof, on both roads: the reads it needs are answered, its opening log
// entry (a write) is refused until the proof, and the session is usable
// afterwards.
namespace {

enum class Road { InProcess, Tcp };

struct SequenceCase
{
    // ADO stands for PostgreSQL here and Jet for SQLite, as caseName spells out.
    TKzDBType kind;
    Road road;
};

// GoogleTest wants unique suffixes without spaces or punctuation, so the two parts are simply
// joined: Jet with Tcp gives "SQLiteOverTcp".
std::string caseName(const ::testing::TestParamInfo<SequenceCase> &info)
{
    return std::string(info.param.kind == TKzDBType::ADO ? "PostgreSQL" : "SQLite")
        + (info.param.road == Road::Tcp ? "OverTcp" : "InProcess");
}

KzDataPacket read(IKzServer &server, const QString &query, const QStringList &names = {},
                  const QStringList &values = {})
{
    // Without names the server gets a list holding one null variant, not an empty list. Names and
    // values are tested separately, so names given alone would still go out with a single null
    // value.
    const QVariant params = names.isEmpty() ? QVariant(QVariantList{QVariant()}) : QVariant(names);
    const QVariant paramValues = values.isEmpty() ? QVariant(QVariantList{QVariant()}) : QVariant(values);
    return kzDecodeDataPacket(server.GetData(query, params, paramValues, QString(), QVariant()).toByteArray());
}

// The dialog's two lists, where the catalogue does not hold them yet.
void addLoginQueries(const ServerTestDb &db)
{
    // Each query is looked up by itself, so one may come from the catalogue and the other from
    // here.
    if (!KzCatalogue::builtIn().find(QStringLiteral("LoginDM_DepartmentList")))
        db.addQuery("LoginDM_DepartmentList",
                    "select Lookup_ID as DepartmentID, FieldValue as DepartmentName from Lookup "
                    "where FieldName = 'Department'");
    // This text selects the password column on purpose or not, the reply must lack it: where it is
    // used, the field check in the test covers what the server strips, not what the query leaves
    // out.
    if (!KzCatalogue::builtIn().find(QStringLiteral("LoginDM_UserList")))
        db.addQuery("LoginDM_UserList",
                    "select r.Right_Module_ID, r.Right_UserRight_PassWord, u.User_Name, u.User_ID "
                    "from Right_UserRight r inner join Users u on u.User_ID = r.User_ID "
                    "where r.Right_UserRight_IsForbid = 0");
}

} // namespace

class LoginSequence : public ::testing::TestWithParam<SequenceCase>
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running; the SQLite cases need no cluster and
        // go on.
        if (GetParam().kind == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    }
};

TEST_P(LoginSequence, ReadsBeforeTheProofWritesAfterIt)
{
    ServerTestDb db(GetParam().kind);
    addLoginQueries(db);
    const QString logRows = QStringLiteral("select count(*) from SystemLog");

    // Destruction runs in reverse order: the connection goes before the runtime, the session
    // before the pooler it refers to, and db last. Keep this order when adding objects.
    std::unique_ptr<TKzPoolerManager> pooler;
    std::unique_ptr<TKzServer> session;
    std::unique_ptr<KzServerRuntime> runtime;
    std::unique_ptr<TSocketConnection> connection;
    IKzServer *server = nullptr;
    if (GetParam().road == Road::InProcess) {
        pooler = db.pooler(2000);
        session = std::make_unique<TKzServer>(*pooler);
        // No socket supplies a peer address on this road, and failed proofs are counted per user
        // and address.
        session->SetIPAddress(QStringLiteral("127.0.0.1"));
        server = session.get();
    } else {
        runtime = std::make_unique<KzServerRuntime>(db.config(), db.dataFolder(), kzLoopbackRuntimeOptions(2000));
        runtime->start();
        connection = std::make_unique<TSocketConnection>();
        connection->setAddress(QStringLiteral("127.0.0.1"));
        // The port is read back from the started runtime, so start() comes first.
        connection->setPort(runtime->listeningPort());
        connection->setServerName(QStringLiteral("KzAppServer.KzServer"));
        connection->Open();
        server = connection.get();
    }

    // Login alone proves nobody: the write below is still refused after it.
    server->Login(newId());
    EXPECT_EQ(server->GetVersion(2.69), 2);
    const qint64 logBefore = db.count(logRows);
    QString log;
    // The dialog opens with its log entry: refused, nothing written.
    EXPECT_EQ(messageOf([&] { server->UpdateData("InsertLog_OpenSoft", "open", QVariant(), log); }),
              kzNotLoggedInRefusal);
    // The message alone would not show that the table stayed untouched.
    EXPECT_EQ(db.count(logRows), logBefore);

    const KzDataPacket departments = read(*server, "LoginDM_DepartmentList");
    EXPECT_GE(departments.rows.size(), 1);
    const KzDataPacket users = read(*server, "LoginDM_UserList");
    EXPECT_EQ(users.rows.size(), 2); // the system user and u2; the forbidden u3 is not listed
    EXPECT_EQ(users.fieldIndex("Right_UserRight_PassWord"), -1);
    EXPECT_GE(users.fieldIndex("User_Name"), 0);
    // Who has no group yet, for the dialog's message: names only.
    const KzDataPacket withoutGroup = read(*server, "LoginDM_UserWithoutGroup");
    EXPECT_GE(withoutGroup.fieldIndex("User_Name"), 0);
    EXPECT_EQ(withoutGroup.fieldIndex("Right_UserRight_PassWord"), -1);
    // The exact count also catches an extra column under another name.
    EXPECT_EQ(withoutGroup.fields.size(), 2);
    const KzDataPacket texts = read(*server, "DM_DataAccess_GetCustomField", {"fieldname"}, {"CustomField"});
    EXPECT_GT(texts.rows.size(), 10);
    read(*server, "LookupForm_GetData", {"fieldname", "fieldname<>", "fieldvalue"},
         {"SystemOptions", "CustomField", "ShowUser"});

    // Proof of a wrong password changes nothing.
    // (Another user's: after a wrong password the server makes that user wait.)
    EXPECT_FALSE(server->VerifyUser(QString(kzSystemUserId), "wrong"));
    EXPECT_EQ(messageOf([&] { server->UpdateData("InsertLog_OpenSoft", "open", QVariant(), log); }),
              kzNotLoggedInRefusal);

    // Everything below needs the proof, so a failure here ends the test.
    ASSERT_TRUE(server->VerifyUser(ServerTestDb::kUser2, ServerTestDb::kUser2Password));
    server->UpdateData("InsertLog_SetUserName", "whoever", QVariant(), log);
    EXPECT_EQ(messageOf([&] { server->UpdateData("InsertLog_OpenSoft", "open", QVariant(), log); }), QString());
    EXPECT_EQ(messageOf([&] { read(*server, "DM_DataAccess_GetCustomField", {"fieldname"}, {"SearchTemplate"}); }),
              QString());
    EXPECT_TRUE(server->GetDateTime().isValid());
    // Null on the in-process road.
    if (connection)
        connection->Close();
}

INSTANTIATE_TEST_SUITE_P(Roads, LoginSequence,
                         ::testing::Values(SequenceCase{TKzDBType::ADO, Road::InProcess},
                                           SequenceCase{TKzDBType::ADO, Road::Tcp},
                                           SequenceCase{TKzDBType::Jet, Road::InProcess},
                                           SequenceCase{TKzDBType::Jet, Road::Tcp}),
                         caseName);
