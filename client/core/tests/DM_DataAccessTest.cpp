/*
 * Runs the client's data access module against real databases, in process, over TCP and over UDP,
 * each with SQLite and PostgreSQL, and expects the same results on each road. The fixture starts
 * the database, and a server where the road needs one, before it creates the module that connects
 * to it. A typical test logs in, loads a packet into a KzDataSet, changes rows, saves them with
 * UpdateData and then counts rows directly in the database, past the client. Further suites cut
 * the connection or stop the server to see what is raised, asked and kept. The plain tests at the
 * end use a local SQLite folder for the log writer, the text index and the user options.
 */
#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzBesidePasswordCheck.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/UDPConnection.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TSystemLog.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"
#include "common/util/KzUtils.h"

namespace {

// Marks the rows these tests own: reads, counts and deletions filter by it, so the Lookup rows the
// database already holds do not disturb the numbers.
const QString kField = QStringLiteral("ClientTest");

// A client started on one road, with its database.
class RoadTest : public ::testing::TestWithParam<TestRoad>
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running, but TearDown() still runs; it
        // finds dm empty, and resetting that does nothing.
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        switch (GetParam()) {
        case TestRoad::LocalSqlite: folder.makeJet(); break;
        case TestRoad::LocalPostgres: folder.makePostgres(); break;
        case TestRoad::TcpSqlite:
        case TestRoad::TcpPostgres:
            // The server has to run before the client's settings are written, because they need
            // its port. On the local roads server stays null, and db() relies on that.
            server =
                std::make_unique<TestAppServer>(GetParam() == TestRoad::TcpSqlite ? TKzDBType::Jet : TKzDBType::ADO);
            folder.makeNetwork(server->port());
            break;
        case TestRoad::UdpSqlite:
        case TestRoad::UdpPostgres:
            server = std::make_unique<TestAppServer>(
                GetParam() == TestRoad::UdpSqlite ? TKzDBType::Jet : TKzDBType::ADO, TestAppServer::Transport::Udp);
            folder.makeUserConfig({{QStringLiteral("Protocol"), QStringLiteral("UDP")},
                                   {QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")},
                                   {QStringLiteral("UDPPort"), QString::number(server->port())}});
            break;
        }
        // The constructor reads the settings in the folder and opens the road, so everything above
        // must be in place by now.
        dm = std::make_unique<TDM_DataAccessForm>(folder.path());
        // A fatal failure here keeps the test body from using a module without a connection, and
        // prints the errors the client would have shown.
        ASSERT_TRUE(dm->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
    }
    // Closes the client while its server and its folder still exist.
    void TearDown() override { dm.reset(); }

    // What the login dialog does before the user works: prove the password.
    bool logIn() { return dm->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)); }
    // Asks for a network road, so it holds for UDP as well as TCP; udp() tells the two apart.
    bool tcp() const { return roadIsNetwork(GetParam()); }
    bool udp() const { return roadIsUdp(GetParam()); }
    // The connection goes away under the client (the socket closed, the UDP
    // session ended).
    void loseConnection()
    {
        if (udp())
            dm->ConnectionForm()->UDPClient->setActive(false);
        else
            dm->ConnectionForm()->SocketConnection1->Close();
    }
    // On a network road the rows live in the server's database, otherwise in the folder's. Going
    // through it checks what was stored without trusting the client's own view.
    TestMainDb &db() { return server ? server->db() : *folder.db; }
    qint64 testRows()
    {
        // p(1) writes the parameter in the form the current engine expects, so the same statement
        // serves SQLite and PostgreSQL.
        return db().count(QStringLiteral("select count(*) from Lookup where FieldName = %1").arg(db().p(1)), {kField});
    }
    KzDataPacket readTestRows()
    {
        // Names and values are matched by position. With no rows stored yet the packet still
        // carries its fields, which is how the tests tell an answered read from a refused one.
        return dm->GetData(QStringLiteral("LookupForm_GetData"), {QStringLiteral("fieldname")}, {kField});
    }
    // Leaves the cursor on the new row, and several tests call Edit() right afterwards to change
    // that row. The entry is a QVariant so that a null and an empty text can both be passed.
    // Nothing reaches the database until UpdateData.
    void appendRow(KzDataSet &ds, const QString &value, const QVariant &entry)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
        ds.FieldByName(QStringLiteral("FieldName")).setValue(kField);
        ds.FieldByName(QStringLiteral("FieldValue")).setValue(value);
        ds.FieldByName(QStringLiteral("Entry")).setValue(entry);
        ds.Post();
    }

    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TestAppServer> server;
    std::unique_ptr<TDM_DataAccessForm> dm;
};

TEST_P(RoadTest, OpensTheRoadOfItsModeWithTheUiTexts)
{
    const TDM_ConnectionForm *c = dm->ConnectionForm();
    switch (GetParam()) {
    case TestRoad::LocalSqlite: EXPECT_EQ(c->Version, JetSingle); break;
    case TestRoad::LocalPostgres: EXPECT_EQ(c->Version, SQLSingle); break;
    default:
        EXPECT_EQ(c->Version, SQLInternet);
        EXPECT_TRUE(IsGUIDText(c->ClientID));
        // The usual text form of a GUID without braces: 32 hexadecimal digits and 4 hyphens.
        EXPECT_EQ(c->ClientID.size(), 36);
    }
    // The in-process server object exists just on the local roads; over a network its place is
    // taken by the connection.
    EXPECT_EQ(dm->FLocalServer != nullptr, !tcp());
    EXPECT_EQ(dm->ECustomFieldNotFound, QStringLiteral("自定义字段%s在自定义信息中没有找到！"));
    EXPECT_EQ(dm->GetCustomFieldValue(QStringLiteral("RootForm_QueryMessageCaption")), QStringLiteral("询问"));
    EXPECT_TRUE(messages.errors.isEmpty());

    // The server lends its data only once the password is proven; the UI
    // texts above came before that.
    if (tcp()) {
        EXPECT_THROW(readTestRows(), KzError);
        ASSERT_TRUE(logIn());
        EXPECT_FALSE(readTestRows().fields.isEmpty());
    }
}

TEST_P(RoadTest, GetDataUpdateDataAndExecSqlGiveTheSameRowsAndEffects)
{
    ASSERT_TRUE(logIn());
    KzDataSet ds;
    ds.setData(readTestRows());
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);

    // The three entries are a text with a line break, a null and an empty text, which a packet or
    // an engine could easily confuse on the way there and back.
    appendRow(ds, QStringLiteral("a"), QStringLiteral("第一行\n第二行"));
    appendRow(ds, QStringLiteral("b"), kzNull());
    appendRow(ds, QStringLiteral("c"), QStringLiteral(""));
    // A pending edit is posted by the save itself.
    ds.Edit();
    // The cursor is still on row "c", so this is the row expected below with 改 in U_Entry. Without
    // the implicit post the text would be missing there.
    ds.FieldByName(QStringLiteral("U_Entry")).setValue(QStringLiteral("改"));
    dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(testRows(), 3);

    KzDataSet back;
    back.setData(readTestRows());
    // Sorting by FieldValue gives the order a, b, c that the table below expects, whatever order
    // the database returns.
    back.setIndexFieldNames(QStringLiteral("FieldValue"));
    struct Expect
    {
        const char *value;
        QVariant entry;
        QVariant uEntry;
    };
    const Expect expected[] = {
        {"a", QStringLiteral("第一行\n第二行"), kzNull()},
        {"b", kzNull(), kzNull()},
        {"c", QStringLiteral(""), QStringLiteral("改")},
    };
    back.First();
    for (const Expect &e : expected) {
        ASSERT_FALSE(back.Eof());
        SCOPED_TRACE(e.value);
        EXPECT_EQ(back.FieldByName(QStringLiteral("FieldValue")).AsString(), QString::fromUtf8(e.value));
        const QVariant entry = back.FieldByName(QStringLiteral("Entry")).Value();
        // Null is compared on its own, because toString() gives an empty text for a null too and
        // would hide the difference between rows "b" and "c".
        EXPECT_EQ(kzIsNull(entry), kzIsNull(e.entry));
        if (!kzIsNull(e.entry)) {
            EXPECT_EQ(entry.toString(), e.entry.toString());
        }
        const QVariant uEntry = back.FieldByName(QStringLiteral("U_Entry")).Value();
        EXPECT_EQ(kzIsNull(uEntry), kzIsNull(e.uEntry));
        back.Next();
    }

    // A modification and a deletion in one save.
    back.First();
    back.Edit();
    back.FieldByName(QStringLiteral("Entry")).setValue(QStringLiteral("新"));
    back.Post();
    // In the order of the index the last row is "c". One save thus changes "a" and removes "c",
    // and 3 rows become 2.
    back.Last();
    back.Delete();
    dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&back}, QString());
    EXPECT_EQ(testRows(), 2);
    EXPECT_EQ(
        db().count(
            QStringLiteral("select count(*) from Lookup where FieldName = %1 and Entry = %2").arg(db().p(1), db().p(2)),
            {kField, QStringLiteral("新")}),
        1);

    dm->ExecSQL(QStringLiteral("ClientTest_DeleteLookup"), {QStringLiteral("FieldName"), QStringLiteral("FieldValue")},
                {kField, QStringLiteral("a")}, QString());
    // Both parameters were applied: "a" is gone and "b" remains. Filtering by FieldName alone
    // would have left 0.
    EXPECT_EQ(testRows(), 1);

    // No parameter names: every row of the query.
    const KzDataPacket all = dm->GetData(QStringLiteral("DM_DataAccess_GetCustomField"), {}, {});
    EXPECT_EQ(all.rows.size(), db().count(QStringLiteral("select count(*) from Lookup")));
}

TEST_P(RoadTest, ARefusedSaveKeepsTheChangeLogAndTheDatabase)
{
    ASSERT_TRUE(logIn());
    KzDataSet ds;
    ds.setData(readTestRows());
    appendRow(ds, QStringLiteral("a"), QStringLiteral("x"));
    dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());

    // The same key again: the database refuses the insert.
    const QString key = ds.FieldByName(QStringLiteral("Lookup_ID")).AsString();
    // Row "b" is valid and comes before the bad one, so it shows whether a save is all or nothing:
    // had it been stored on its own, the count below would be 2 instead of 1.
    appendRow(ds, QStringLiteral("b"), QStringLiteral("y"));
    appendRow(ds, QStringLiteral("c"), QStringLiteral("z"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("Lookup_ID")).setValue(key);
    ds.Post();
    EXPECT_THROW(dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString()), KzError);
    // The two insertions. Editing the key of a row that is itself still unsaved adds no third
    // change.
    EXPECT_EQ(ds.ChangeCount(), 2);
    EXPECT_EQ(testRows(), 1);
}

// The network roads, which can be lost.
class NetworkRoadTest : public RoadTest
{
};

TEST_P(NetworkRoadTest, WithTheSocketLostASaveRaisesAndKeepsItsChanges)
{
    ASSERT_TRUE(logIn());
    KzDataSet ds;
    ds.setData(readTestRows());
    // The change exists before the connection goes, so the save has something it could lose.
    appendRow(ds, QStringLiteral("a"), QStringLiteral("x"));
    loseConnection();

    try {
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
        FAIL() << "the save reported success without a road";
    } catch (const KzError &e) {
        // The text is available without a connection, because the client loaded it at the start.
        EXPECT_EQ(e.message(), dm->GetCustomFieldValue(QStringLiteral("DM_DataAccessForm_NotConnected")));
    }
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_THROW(dm->ExecSQL(QStringLiteral("ClientTest_DeleteLookup"), {}, {}, QString()), KzError);
    // Saves never ask to reconnect.
    EXPECT_TRUE(messages.questions.isEmpty());
    // Reads the server's database directly, which works although the client has no connection.
    EXPECT_EQ(testRows(), 0);
}

// A connection lost while the server still answers (a dropped line, a server
// restarted) is opened again by the next read without a question, and the
// new session is the user's: a save goes through.
TEST_P(NetworkRoadTest, AReadReconnectsWithoutAskingWhileTheServerAnswers)
{
    ASSERT_TRUE(logIn());
    loseConnection();

    // The read itself reopens the connection. A result with fields also means that the new session
    // has been logged in, since a session without a proven password is refused.
    EXPECT_FALSE(readTestRows().fields.isEmpty());
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_TRUE(dm->roadOpen());
    if (!udp()) {
        EXPECT_NE(dm->FAppServer(), nullptr);
    }
    KzDataSet ds;
    ds.setData(readTestRows());
    appendRow(ds, QStringLiteral("a"), QStringLiteral("x"));
    dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
    EXPECT_EQ(testRows(), 1);
    EXPECT_TRUE(messages.errors.isEmpty());
}

// A server that is gone: the reconnect question comes once, whatever keeps
// reading, and the failures speak the UI's words, never the socket's.
TEST_P(NetworkRoadTest, AServerThatIsGoneIsAskedAboutOnce)
{
    // Shortens the UDP waits so that a silent server is given up after about 600 ms. The session
    // is reopened because it takes its settings when it opens, and that has to happen before the
    // login, which belongs to the session.
    if (udp()) {
        TUDPConnection &client = *dm->ConnectionForm()->UDPClient;
        client.Timing.waitMs = 50;
        client.Timing.initialRtoMs = 50;
        client.Timing.firstAckLimitMs = 600;
        client.Timing.progressLimitMs = 600;
        dm->ConnectionForm()->road()->reopen();
    }
    ASSERT_TRUE(logIn());
    server->stop();

    messages.answer = KzClientMessages::No;
    const QString notConnected = dm->GetCustomFieldValue(QStringLiteral("DM_DataAccessForm_NotConnected"));
    // A read without a connection may give an empty packet or raise, and both are accepted. Fixed
    // are the wording of the error and that three failing reads lead to one question.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        try {
            EXPECT_TRUE(readTestRows().fields.isEmpty());
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), notConnected);
        }
    }
    ASSERT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(messages.questions.first(), QStringLiteral("已经与服务器断开连接，是否重新连接？"));
    EXPECT_FALSE(dm->roadOpen());
    // The clock of the status bar says so instead of asking the server.
    EXPECT_FALSE(dm->knownServerTime().isValid());
}

// A unit of work whose connection was lost is over: the reconnect says so
// instead of letting the rest of the work be saved on its own.
TEST_P(NetworkRoadTest, AUnitLostWithTheSocketIsReportedAndNothingOfItIsSaved)
{
    ASSERT_TRUE(logIn());
    // If the client does ask, it is told to reconnect; the test is about the lost unit and not
    // about a refused connection.
    messages.answer = KzClientMessages::Yes;
    try {
        // Lives inside the try block, so its destructor has run before the catch block and the
        // checks after it.
        KzUnitOfWork work(*dm);
        KzDataSet ds;
        ds.setData(readTestRows());
        appendRow(ds, QStringLiteral("a"), QStringLiteral("x"));
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
        loseConnection();
        // The read reconnects, and that is where the loss should be raised. If it came back
        // quietly, row "b" would be saved outside the unit while row "a" was lost with the old
        // connection.
        readTestRows();
        appendRow(ds, QStringLiteral("b"), QStringLiteral("y"));
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
        work.commit();
        FAIL() << "the work went on after its unit was lost";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("与服务器的连接已经断开，事务中的全部修改都没有保存！"));
    }
    EXPECT_FALSE(dm->InWork());
    // The error concerns the unit alone: the connection is open again and the next read succeeds
    // with no rows.
    EXPECT_TRUE(dm->roadOpen());
    EXPECT_EQ(testRows(), 0);
    EXPECT_EQ(readTestRows().rows.size(), 0);
}

TEST_P(RoadTest, AUnitOfWorkRollsBackOrCommitsEveryCallInIt)
{
    ASSERT_TRUE(logIn());
    KzDataSet seed;
    seed.setData(readTestRows());
    appendRow(seed, QStringLiteral("keep"), QStringLiteral("x"));
    dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&seed}, QString());

    // The rollback has to come first: it leaves "keep" in place for the commit round to delete.
    // Both rounds add "new" and delete "keep", so 1 row is seen inside the unit either way, and
    // the value afterwards tells which end took effect.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        dm->BeginWork();
        KzDataSet ds;
        ds.setData(readTestRows());
        appendRow(ds, QStringLiteral("new"), QStringLiteral("y"));
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
        dm->ExecSQL(QStringLiteral("ClientTest_DeleteLookup"), {QStringLiteral("FieldValue")}, {QStringLiteral("keep")},
                    QString());
        // Inside the unit the caller sees its own work.
        EXPECT_EQ(readTestRows().rows.size(), 1);
        if (commit)
            dm->CommitWork();
        else
            dm->RollbackWork();
        const KzDataPacket after = readTestRows();
        ASSERT_EQ(after.rows.size(), 1);
        EXPECT_EQ(after.rows.first().value(after.fieldIndex(QStringLiteral("FieldValue"))).toString(),
                  commit ? QStringLiteral("new") : QStringLiteral("keep"));
    }
}

// The scope of a unit of work: rolled back unless committed, joining a unit
// that is already open, on every road.
TEST_P(RoadTest, AUnitOfWorkScopeRollsBackUnlessCommittedAndJoinsAnOpenUnit)
{
    ASSERT_TRUE(logIn());
    // Reads a fresh dataset for each call, so that each save carries exactly one insertion.
    const auto addRow = [&](const QString &value) {
        KzDataSet ds;
        ds.setData(readTestRows());
        appendRow(ds, value, QStringLiteral("x"));
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
    };
    // Expects the work to end in a KzError. Other exceptions pass through and fail the test, and
    // ADD_FAILURE does not return, so the checks after the call still run.
    const auto interrupted = [](const std::function<void()> &work) {
        try {
            work();
            ADD_FAILURE() << "the work was not interrupted";
        } catch (const KzError &) {
        }
    };

    // Left by an exception: the scope rolls back what it opened.
    interrupted([&] {
        KzUnitOfWork work(*dm);
        EXPECT_TRUE(work.ownsUnit());
        EXPECT_TRUE(dm->InWork());
        addRow(QStringLiteral("a"));
        throw KzError(QStringLiteral("中断"));
    });
    EXPECT_FALSE(dm->InWork());
    EXPECT_EQ(testRows(), 0);

    // A call that fails inside the unit undoes the calls before it.
    interrupted([&] {
        KzUnitOfWork work(*dm);
        addRow(QStringLiteral("b"));
        // An unknown query name raises, so the commit below is not reached and the scope's
        // destructor rolls "b" back.
        dm->ExecSQL(QStringLiteral("NoSuchQuery"), {}, {}, QString());
        work.commit();
    });
    EXPECT_FALSE(dm->InWork());
    EXPECT_EQ(testRows(), 0);

    // An inner scope joins the open unit; its commit leaves the decision to
    // the outer scope.
    interrupted([&] {
        KzUnitOfWork outer(*dm);
        {
            KzUnitOfWork inner(*dm);
            EXPECT_FALSE(inner.ownsUnit());
            addRow(QStringLiteral("c"));
            inner.commit();
        }
        // The inner scope has committed and ended, yet the unit is still open. Ending it there
        // would have made "c" permanent before the outer scope failed.
        EXPECT_TRUE(dm->InWork());
        throw KzError(QStringLiteral("中断"));
    });
    EXPECT_EQ(testRows(), 0);

    // Committed by the scope that opened it: kept.
    {
        KzUnitOfWork outer(*dm);
        {
            KzUnitOfWork inner(*dm);
            addRow(QStringLiteral("d"));
            inner.commit();
        }
        addRow(QStringLiteral("e"));
        outer.commit();
        EXPECT_FALSE(dm->InWork());
    }
    // Rows "d" and "e". The rows "a", "b" and "c" of the interrupted units left nothing behind, or
    // the count would be higher.
    EXPECT_EQ(testRows(), 2);
}

// What a unit saved shows as saved only once the unit committed: a unit
// that rolls back (left without commit, or after a failed call) leaves every
// dataset it saved with its changes pending as before, the same delta, and
// a later save stores them.
TEST_P(RoadTest, DatasetsSavedInAUnitShowAsSavedOnlyWhenItCommits)
{
    ASSERT_TRUE(logIn());
    KzDataSet seed;
    seed.setData(readTestRows());
    appendRow(seed, QStringLiteral("keep"), QStringLiteral("10"));
    appendRow(seed, QStringLiteral("gone"), QStringLiteral("x"));
    dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&seed}, QString());

    enum class End { LeftWithoutCommit, FailedCall, Commit };
    // The committed case has to stay last: it leaves its changes in the database and skips the
    // reset at the end of the loop, on which the other cases depend.
    const struct
    {
        const char *what;
        End end;
    } cases[] = {
        {"left without commit", End::LeftWithoutCommit},
        {"a later call failed", End::FailedCall},
        {"committed", End::Commit},
    };
    // Gives the stored rows as sorted texts such as "keep=10", so that a comparison covers value
    // and entry without depending on the order of the rows.
    const auto entries = [&] {
        QStringList out;
        const KzDataPacket rows = readTestRows();
        for (const KzRow &row : rows.rows)
            out << row.value(rows.fieldIndex(QStringLiteral("FieldValue"))).toString() + u'='
                    + row.value(rows.fieldIndex(QStringLiteral("Entry"))).toString();
        out.sort();
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KzDataSet ds;
        ds.setData(readTestRows());
        ASSERT_TRUE(ds.Locate(QStringLiteral("FieldValue"), QStringLiteral("keep")));
        ds.Edit();
        ds.FieldByName(QStringLiteral("Entry")).setValue(QStringLiteral("7"));
        ds.Post();
        appendRow(ds, QStringLiteral("new"), QStringLiteral("y"));
        // Taken before the first save: the edit of "keep" and the new row. The deletion inside the
        // unit adds one more, hence changes + 1 after a rollback.
        const int changes = ds.ChangeCount();
        try {
            KzUnitOfWork work(*dm);
            dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
            // Inside the unit the dataset already counts as saved, which lets the second save send
            // just the deletion. A rollback has to put the earlier changes back.
            EXPECT_EQ(ds.ChangeCount(), 0);
            // Saved a second time in the unit: only what changed since goes.
            ASSERT_TRUE(ds.Locate(QStringLiteral("FieldValue"), QStringLiteral("gone")));
            ds.Delete();
            dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
            // A dataset that goes before the unit ends is let alone.
            {
                // The dataset is destroyed while the unit is still open, so the end of the unit
                // must not reach for it. Its row still belongs to the unit: it is stored as
                // "brief=z" on commit and vanishes on rollback.
                KzDataSet brief;
                brief.setData(readTestRows());
                appendRow(brief, QStringLiteral("brief"), QStringLiteral("z"));
                dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&brief}, QString());
            }
            if (c.end == End::FailedCall)
                dm->ExecSQL(QStringLiteral("NoSuchQuery"), {}, {}, QString());
            if (c.end == End::Commit)
                work.commit();
        } catch (const KzError &) {
            // The two other cases must get through the block without an error. The scope has
            // already rolled back when control arrives here.
            EXPECT_EQ(c.end, End::FailedCall);
        }
        EXPECT_FALSE(dm->InWork());
        if (c.end == End::Commit) {
            EXPECT_EQ(ds.ChangeCount(), 0);
            EXPECT_EQ(entries(),
                      (QStringList{QStringLiteral("brief=z"), QStringLiteral("keep=7"), QStringLiteral("new=y")}));
            // Nothing is left pending, so the checks of a rolled-back dataset do not apply.
            continue;
        }
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("gone=x"), QStringLiteral("keep=10")}));
        EXPECT_EQ(ds.ChangeCount(), changes + 1) << "the edit, the new row and the deletion wait";
        ASSERT_TRUE(ds.Locate(QStringLiteral("FieldValue"), QStringLiteral("keep")));
        EXPECT_EQ(ds.UpdateStatus(), KzUpdateStatus::Modified);
        // The old value must still be the 10 that is stored, not the 7 the unit sent and lost.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Entry")).OldValue().toString(), QStringLiteral("10"));
        // Given up, the dataset is as stored.
        KzDataSet undone;
        // The cancelling is done on a copy that takes the pending changes along, because ds still
        // needs its own for the save below. Undone, "keep" and "gone" are back and "new" is
        // dropped, which makes 2 rows.
        undone.CopyFrom(ds, true);
        undone.CancelUpdates();
        EXPECT_EQ(undone.RecordCount(), 2);
        // Saved later, it stores exactly what the unit did not.
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
        // The edit, the insertion and the deletion arrive together. "brief" is absent because its
        // dataset was gone before the rollback and could not be saved again.
        EXPECT_EQ(entries(), (QStringList{QStringLiteral("keep=7"), QStringLiteral("new=y")}));
        // Back to the seed for the next case.
        dm->ExecSQL(QStringLiteral("ClientTest_DeleteLookup"), {QStringLiteral("FieldName")}, {kField}, QString());
        // The next case looks up "keep" and "gone" and compares with "keep=10" and "gone=x", so
        // exactly these two rows are stored anew.
        KzDataSet again;
        again.setData(readTestRows());
        appendRow(again, QStringLiteral("keep"), QStringLiteral("10"));
        appendRow(again, QStringLiteral("gone"), QStringLiteral("x"));
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&again}, QString());
    }
}

// The database's words never reach the user: a duplicate key is a
// KzDatabaseFailure with the system's text, on every road.
TEST_P(RoadTest, ADuplicateKeyIsReportedInTheSystemsWords)
{
    ASSERT_TRUE(logIn());
    KzDataSet ds;
    ds.setData(readTestRows());
    appendRow(ds, QStringLiteral("a"), QStringLiteral("x"));
    dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
    // After the save the cursor is still on row "a", so this is a key the database already holds.
    // Giving it to the new row "b" provokes the refusal.
    const QString key = ds.FieldByName(QStringLiteral("Lookup_ID")).AsString();
    appendRow(ds, QStringLiteral("b"), QStringLiteral("y"));
    ds.Edit();
    ds.FieldByName(QStringLiteral("Lookup_ID")).setValue(key);
    ds.Post();
    try {
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
        FAIL() << "the duplicate key was stored";
    } catch (const KzDatabaseFailure &e) {
        EXPECT_EQ(e.kind(), KzDatabaseFailure::Kind::DuplicateKey);
        EXPECT_EQ(e.message(), dm->GetCustomFieldValue(QStringLiteral("DM_DataAccessForm_SaveFailed")));
        EXPECT_FALSE(e.engineText().isEmpty());
    }
    // Row "a" was saved before; "b" is still waiting and can be corrected and saved again.
    EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_P(RoadTest, ThePasswordProofChecksTheStoredHash)
{
    EXPECT_TRUE(dm->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
    EXPECT_FALSE(dm->VerifyUserPassword(QString(kzSystemUserId), QStringLiteral("wrong")));
    EXPECT_FALSE(dm->VerifyUserPassword(QString(kzSystemUserId), QString()));
    // A fresh GUID belongs to no user. The answer is a plain false, the same as for a wrong
    // password, and not an exception.
    EXPECT_FALSE(dm->VerifyUserPassword(NewGUIDText(), QString::fromLatin1(kTestSystemPassword)));
}

// The start's work beside a check in process changes no outcome; a road
// that checks in process does it beside each stored hash's check.
TEST_P(RoadTest, ThePasswordProofIsTheSameWithWorkBesideIt)
{
    int worked = 0;
    kzSetWorkBesidePasswordCheck([&worked] { ++worked; });
    // Removes the callback however the test ends. It refers to the local variable worked, and
    // since the guard is declared after that variable it runs before the variable goes out of
    // scope.
    const KzRestoreOnExit uninstall([] { kzSetWorkBesidePasswordCheck({}); });
    EXPECT_TRUE(dm->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
    EXPECT_FALSE(dm->VerifyUserPassword(QString(kzSystemUserId), QStringLiteral("wrong")));
    EXPECT_FALSE(dm->VerifyUserPassword(NewGUIDText(), QString::fromLatin1(kTestSystemPassword)));
    const bool inProcess = GetParam() == TestRoad::LocalSqlite || GetParam() == TestRoad::LocalPostgres;
    // The right and the wrong password each meet a stored hash, which makes 2. The unknown user
    // has none to check and adds nothing, and on a network road the check runs on the server, so
    // the count stays 0.
    EXPECT_EQ(worked, inProcess ? 2 : 0);
}

TEST_P(RoadTest, ShowUserOptionIsOnUnlessTheOptionSaysOtherwise)
{
    EXPECT_TRUE(dm->GetShowUserbySystemOption());
    // Clears an existing row first, so that the inserted one is the single answer to the query.
    db().exec(QStringLiteral("delete from Lookup where FieldName = 'SystemOptions' and FieldValue = 'ShowUser'"));
    const QString insert = QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values (%1, "
                                          "'SystemOptions', 'ShowUser', %2)")
                               .arg(db().p(1), db().p(2));
    const QString id = NewGUIDText();
    db().exec(insert, {id, QStringLiteral("no")});
    EXPECT_FALSE(dm->GetShowUserbySystemOption());
    db().exec(QStringLiteral("update Lookup set Entry = 'yes' where Lookup_ID = %1").arg(db().p(1)), {id});
    // The same module gives a new answer after each change in the database, so the option is read
    // again on each call and not kept from the start.
    EXPECT_TRUE(dm->GetShowUserbySystemOption());
}

TEST_P(RoadTest, TheClockFollowsTheServer)
{
    // Known from the start, without a call: the status bar reads it.
    const QDateTime known = dm->knownServerTime();
    // An invalid time would make the difference below meaningless, so the test stops here.
    ASSERT_TRUE(known.isValid());
    EXPECT_LE(qAbs(known.secsTo(kzWallClockNow())), 5);
    // The local wall clock (KzWallClock.h), on every road.
    const QDateTime before = kzWallClockNow().addSecs(-5);
    // The result must lie between five seconds before the call and five seconds after it, which
    // leaves room for the way to the server and for rounding.
    const QDateTime now = dm->GetDateTime();
    // The value carries local wall time but is labelled UTC, so that Qt applies no zone or
    // daylight saving shift to it. Converting it to local time would move it a second time.
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_GE(now, before);
    EXPECT_LE(now, kzWallClockNow().addSecs(5));
}

// A UDP server that stops answering: the request fails after the reconnect
// question instead of passing for an empty answer, and a save keeps its
// changes.
class UdpSilenceTest : public RoadTest
{
};

TEST_P(UdpSilenceTest, ARequestTheServerNeverAnsweredRaisesAfterTheQuestion)
{
    // Give up on a silent server soon (the settings of the exchange are read
    // when the session opens).
    TUDPConnection &client = *dm->ConnectionForm()->UDPClient;
    client.Timing.waitMs = 150;
    client.Timing.initialRtoMs = 50;
    client.Timing.firstAckLimitMs = 800;
    client.Timing.progressLimitMs = 800;
    // Opens a new session with the short limits, and the login follows because it has to be made
    // in that session.
    dm->ConnectionForm()->road()->reopen();
    ASSERT_TRUE(logIn());
    KzDataSet ds;
    ds.setData(readTestRows());
    appendRow(ds, QStringLiteral("a"), QStringLiteral("x"));
    // Stopped after the login and the read, so the save is the first request to go unanswered. The
    // server's database stays usable, as the row count at the end shows.
    server->stop();

    messages.answer = KzClientMessages::No;
    try {
        dm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ds}, QString());
        FAIL() << "the save reported success without an answer";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), dm->GetCustomFieldValue(QStringLiteral("DM_DataAccessForm_NotConnected")));
    }
    // A save on a connection known to be closed raises without asking. Here the client still
    // believed in its session and noticed the loss during the request, so the question comes once.
    ASSERT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(messages.questions.first(), QStringLiteral("已经与服务器断开连接，是否重新连接？"));
    // The client cannot save the row and keeps it pending; the database holds no copy of it
    // either, so a later save would not store it twice.
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_FALSE(dm->roadOpen());
    EXPECT_EQ(testRows(), 0);
}

// A reconnection proves the user again: the new session lends its data.
TEST_P(UdpSilenceTest, AReconnectedSessionIsProvedAgain)
{
    ASSERT_TRUE(logIn());
    loseConnection();
    messages.answer = KzClientMessages::Yes;
    EXPECT_FALSE(readTestRows().fields.isEmpty());
    EXPECT_TRUE(dm->ConnectionForm()->udpActive());
}

// The name function gives each instance the name of its road, which makes a failing combination
// visible in the test's name.
INSTANTIATE_TEST_SUITE_P(Roads, RoadTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres, TestRoad::TcpSqlite,
                                           TestRoad::TcpPostgres, TestRoad::UdpSqlite, TestRoad::UdpPostgres),
                         testRoadName);
// A derived fixture is a suite of its own and needs its own list. It does not repeat the tests
// written for RoadTest, just those declared with its name, and it leaves out the local roads,
// which have no connection to lose.
INSTANTIATE_TEST_SUITE_P(Roads, NetworkRoadTest,
                         ::testing::Values(TestRoad::TcpSqlite, TestRoad::TcpPostgres, TestRoad::UdpSqlite,
                                           TestRoad::UdpPostgres),
                         testRoadName);
INSTANTIATE_TEST_SUITE_P(Roads, UdpSilenceTest, ::testing::Values(TestRoad::UdpSqlite, TestRoad::UdpPostgres),
                         testRoadName);

TEST(DataAccessLocal, SettingTheUserNameOnlyChangesTheLogWriter)
{
    MessageRecorder messages;
    ClientFolder folder;
    folder.makeJet();
    TDM_DataAccessForm dm(folder.path());
    const QString logRows = QStringLiteral("select count(*) from SystemLog");
    const qint64 before = folder.db->count(logRows);
    // Here the first argument is no table but a special name, and the key argument carries the
    // user's name. No dataset is passed, and no log row may appear, only the writer's UserName
    // changes.
    dm.UpdateData(QStringLiteral("InsertLog_SetUserName"), QStringLiteral("张三"), {}, QString());
    EXPECT_EQ(folder.db->count(logRows), before);
    // The log writer is reached through a pointer, so the test stops here if the local road has
    // none.
    ASSERT_NE(dm.ConnectionForm()->localSystemLog(), nullptr);
    EXPECT_EQ(dm.ConnectionForm()->localSystemLog()->UserName, QStringLiteral("张三"));
    EXPECT_EQ(dm.ConnectionForm()->localSystemLog()->SourceIP, QStringLiteral("local"));
}

// The UI-text index: keys ignore case, the first row of a key wins, and a
// text is the whole cell of its own column.
TEST(DataAccessLocal, TheUiTextIndexTakesTheFirstRowOfAKeyWhateverItsCase)
{
    MessageRecorder messages;
    ClientFolder folder;
    folder.makeJet();
    TDM_DataAccessForm dm(folder.path());
    KzDataPacket p;
    // "Other" moves U_Entry from the third place to the fourth. An index that took the text by
    // position instead of by name would return "x" where 第一 is expected.
    p.fields = {{"fieldname", KzFieldType::String},
                {"fieldvalue", KzFieldType::String},
                {"Other", KzFieldType::String},
                {"U_Entry", KzFieldType::String}};
    p.rows = {
        {QStringLiteral("CustomField"), QStringLiteral("Test_Caption"), QStringLiteral("x"), QStringLiteral("第一")},
        {QStringLiteral("CustomField"), QStringLiteral("TEST_caption"), QStringLiteral("y"), QStringLiteral("第二")},
        {QStringLiteral("CustomField"), QStringLiteral("Test_Lines"), QStringLiteral("z"),
         QStringLiteral("一行\r\n二行")},
        {QStringLiteral("CustomField"), QStringLiteral("Ärger_Caption"), QStringLiteral("w"), QStringLiteral("第三")}};
    // The packet replaces the rows loaded at the start, and CreateCustomList() rebuilds the index
    // from it. These rows exist in memory alone and not in the database.
    dm.FCustomField.setData(p);
    dm.CreateCustomList();
    const struct
    {
        const char *key;
        QString text;
    } cases[] = {
        {"Test_Caption", QStringLiteral("第一")},
        {"test_caption", QStringLiteral("第一")},
        {"TEST_CAPTION", QStringLiteral("第一")},
        {"test_lines", QStringLiteral("一行\r\n二行")},
        // Not only ASCII: the whole key ignores case.
        {"ärger_caption", QStringLiteral("第三")},
        {"ÄRGER_CAPTION", QStringLiteral("第三")},
    };
    // The keys are decoded as UTF-8, because Ä and ä take more than one byte there and fromLatin1
    // would give a different key.
    for (const auto &c : cases)
        EXPECT_EQ(dm.GetCustomFieldValue(QString::fromUtf8(c.key)), c.text) << c.key;
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST(DataAccessOptions, OptionsReadTheirDefaultsAndSaveAtOnce)
{
    MessageRecorder messages;
    ClientFolder folder;
    folder.makeJet();
    {
        // The block ends this module before the next one opens the same folder, so the values
        // checked afterwards come from the file and not from memory.
        TDM_DataAccessForm dm(folder.path());
        EXPECT_EQ(dm.SysFontSize(), 8);
        EXPECT_FALSE(dm.HideCustomerList());
        EXPECT_FALSE(dm.Showbbs());
        dm.setSysFontSize(12);
        dm.setHideCustomerList(true);
        dm.setShowWorktable(true);
        // Switching on and off again makes sure that a value for "off" is really written, instead
        // of the option staying at its default without a row.
        dm.setShowWorktable(false);
        // No save was called, so an empty change log means that each setter stored its value
        // itself.
        EXPECT_EQ(dm.UserConfig.ChangeCount(), 0);
    }
    TDM_DataAccessForm dm(folder.path());
    EXPECT_EQ(dm.SysFontSize(), 12);
    EXPECT_TRUE(dm.HideCustomerList());
    EXPECT_FALSE(dm.ShowWorktable());
    QString worktable;
    // The return value tells whether the option has a row at all, which an empty text alone could
    // not.
    ASSERT_TRUE(dm.userConfigValue(QStringLiteral("Worktable"), &worktable));
    // Off is stored as an empty text, not as "no" and not as null.
    EXPECT_EQ(worktable, QStringLiteral(""));
    // Needed next to the comparison above, because Qt treats a null QString and an empty one as
    // equal.
    EXPECT_FALSE(worktable.isNull());

    // Looks into the file itself, since the module could turn a stored null into an empty text
    // while reading.
    TKzDataBase file(KzDialect::SQLite);
    file.ConnectDB(folder.file(QStringLiteral("UserConfig.kz")));
    const KzDataPacket rows =
        file.query(QStringLiteral("select configvalue from userconfig where configname = 'Worktable'"));
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_FALSE(kzIsNull(rows.rows.first().value(0)));
    EXPECT_EQ(rows.rows.first().value(0).toString(), QStringLiteral(""));
    // A size that is no number must raise, not fall back to the default of 8. It is written
    // directly because the setter takes a number, and the connection is closed before another
    // module opens the file.
    file.exec(QStringLiteral("update userconfig set configvalue = 'big' where configname = 'sysfontsize'"));
    file.DisConnectDB();

    // A third module is needed because dm read its options before the file was changed.
    TDM_DataAccessForm reread(folder.path());
    EXPECT_THROW(reread.SysFontSize(), KzError);
}

} // namespace
