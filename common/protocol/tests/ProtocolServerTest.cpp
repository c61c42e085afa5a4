// The block protocol spoken by hand over real sockets to the socket server.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>

#include <sys/socket.h>

#include <cstring>

#include "ProtocolTestSupport.h"
#include "common/compress/KzCompress.h"
#include "common/protocol/KzServerDispatch.h"
#include "common/protocol/tests/ProtocolTestBytes.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

// Asks for the identifier of a method name on the object at the given index. On success the answer
// holds a status of 0 followed by the identifier; for an unknown name it holds the status alone.
std::unique_ptr<TDataBlock> resolve(RawClient &client, int index, const QString &name)
{
    TDataBlock block(0xDA03);
    block.writeInteger(index);
    block.writeVariant(name);
    return client.call(block);
}

// Builds a method call in the order the server reads it: object index, method identifier, flags,
// whether a result is wanted, the two argument counts, then the arguments. The caller must pass
// the arguments last first, and byRef follows that same order.
std::unique_ptr<TDataBlock> invoke(RawClient &client, int index, int dispId, const QVariantList &argsLastFirst,
                                   bool resultWanted, const QList<bool> &byRef = {}, bool variantRef = false)
{
    TDataBlock block(0xDA02);
    block.writeInteger(index);
    block.writeInteger(dispId);
    block.writeInteger(1);
    block.writeVariant(resultWanted);
    block.writeInteger(int(argsLastFirst.size()));
    block.writeInteger(0);
    // byRef may be shorter than the argument list; arguments past its end go by value, so the
    // default empty list sends them all by value.
    for (int i = 0; i < argsLastFirst.size(); ++i)
        block.writeVariant(argsLastFirst[i], i < byRef.size() && byRef[i], variantRef);
    return client.call(block);
}

} // namespace

// Each test gets its own server and record, so object indexes, connection counts and creation
// counts start from zero in every test.
class ProtocolServer : public ::testing::Test
{
protected:
    void SetUp() override { server.open(); }
    TestServer server;
};

TEST_F(ProtocolServer, CreateAnswersObjectIndexZeroAndHandsOverTheAddress)
{
    RawClient client(server.port());
    TDataBlock block(0xDA04);
    block.writeVariant(QStringLiteral("{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}"));
    auto answer = client.call(block);
    // Stops the test here if no answer came, as the following lines dereference it.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->signature(), 0xDB04u);
    // The object reference is eight bytes: the type number 9, then the slot index 0.
    EXPECT_EQ(answer->payload(), le32(9) + le32(0));
    EXPECT_EQ(server.record.created.load(), 1);
    // The address strings are guarded by the record's mutex, unlike the atomic counters, which are
    // read without it. The lock is held until the test ends.
    QMutexLocker lock(&server.record.mutex);
    EXPECT_EQ(server.record.ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(server.record.factoryAddress, QStringLiteral("127.0.0.1"));
}

// The hosted class is accepted by name or by class id, in any case. A well-formed id that is not
// hosted and a text that names no known class get different errors, and an empty name counts as
// the latter.
TEST_F(ProtocolServer, OnlyTheHostedClassCanBeCreated)
{
    struct Case
    {
        QString name;
        QString error; // empty: created
    };
    const QList<Case> cases = {
        {QStringLiteral("KzAppServer.KzServer"), {}},
        {QStringLiteral("kzappserver.kzserver"), {}},
        {QStringLiteral("{c7e3ec18-f1c2-426c-bf6a-d73d3303d999}"), {}},
        {QStringLiteral("{00000000-0000-0000-0000-000000000000}"), QStringLiteral("Class not registered")},
        {QStringLiteral("Scripting.FileSystemObject"), QStringLiteral("Invalid class string")},
        {QString(), QStringLiteral("Invalid class string")},
    };
    // All cases share one connection, so this also shows that a refused create leaves it usable.
    RawClient client(server.port());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TDataBlock block(0xDA04);
        block.writeVariant(c.name);
        auto answer = client.call(block);
        if (c.error.isEmpty()) {
            EXPECT_EQ(answer->signature(), 0xDB04u);
        } else {
            EXPECT_EQ(answer->signature(), 0xDB01u);
            EXPECT_EQ(answer->readText(), c.error);
        }
    }
    // Only the first three cases reach the session factory; a refusal must not create a session.
    EXPECT_EQ(server.record.created.load(), 3);
}

TEST_F(ProtocolServer, GetDateTimeByNameThenInvoke)
{
    RawClient client(server.port());
    const int index = client.create();
    auto resolved = resolve(client, index, QStringLiteral("GetDateTime"));
    EXPECT_EQ(resolved->signature(), 0xDB03u);
    EXPECT_EQ(resolved->readInteger(), 0);
    EXPECT_EQ(resolved->readInteger(), 305);

    auto answer = invoke(client, index, 305, {}, true);
    EXPECT_EQ(answer->signature(), 0xDB02u);
    EXPECT_EQ(answer->readInteger(), 0);
    // Looks at the unread bytes without moving the read position, so that readVariant below still
    // starts at the type number.
    const QByteArray rest = answer->payload().mid(answer->readPosition());
    EXPECT_EQ(rest.left(4), le32(7));
    EXPECT_EQ(answer->readVariant().toDateTime(), kzWallClock(QDate(2024, 5, 6), QTime(7, 8, 9)));

    // Every method of the interface resolves to its identifier, ignoring case.
    const QList<QPair<QString, int>> ids = {
        {"Login", 301},      {"GetData", 302},      {"UpdateData", 303},       {"ExecSQL", 304}, {"getdatetime", 305},
        {"GetVersion", 306}, {"SetIPAddress", 307}, {"ReSetCustomField", 308}, {"Logout", 309},  {"VerifyUser", 310},
        {"BeginWork", 311},  {"CommitWork", 312},   {"RollbackWork", 313},     {"SendMsg", 314}, {"receivemsg", 315}};
    for (const auto &[name, id] : ids) {
        auto r = resolve(client, index, name);
        EXPECT_EQ(r->readInteger(), 0) << name.toStdString();
        EXPECT_EQ(r->readInteger(), id) << name.toStdString();
    }
    // An unknown name is answered with the status alone, with no identifier after it.
    auto unknown = resolve(client, index, QStringLiteral("DropDatabase"));
    EXPECT_EQ(quint32(unknown->readInteger()), quint32(KzDispStatus::UnknownName));
    EXPECT_EQ(unknown->bytesLeft(), 0);
}

TEST_F(ProtocolServer, GetDataReturnsPacketAsByteArrayWithoutByRefArguments)
{
    RawClient client(server.port());
    const int index = client.create();
    // Arguments last first: CustomParamValues, CustomParams, ParamValues, Params, QueryName.
    auto answer =
        invoke(client, index, 302,
               {kzNull(), QString(), QVariantList{kzNull()}, QVariantList{kzNull()}, QStringLiteral("Q")}, true);
    EXPECT_EQ(answer->readInteger(), 0);
    EXPECT_EQ(answer->payload().mid(answer->readPosition()).left(4), le32(0x2011));
    EXPECT_EQ(answer->readVariant(), QVariant(QByteArray("packet")));
    // Values of by-reference arguments would follow the result. None was passed, so the packet
    // must be the last thing in the answer.
    EXPECT_EQ(answer->bytesLeft(), 0);
}

TEST_F(ProtocolServer, ServerErrorArrivesAsExceptionStatusWithItsText)
{
    RawClient client(server.port());
    const int index = client.create();
    // Puts at least 50 ms between connecting and the failing call. The create came before the
    // pause, so only the failed call can move the last activity that far.
    QThread::msleep(50);
    auto answer =
        invoke(client, index, 302, {QVariant(), QString(), QVariant(), QVariant(), QStringLiteral("Fail")}, true);
    EXPECT_EQ(answer->signature(), 0xDB02u);
    // The status is read as a signed integer, and this one has its top bit set, so it is cast
    // before being compared with the unsigned constant.
    EXPECT_EQ(quint32(answer->readInteger()), 0x80020009u);
    // Read only to move past it, as the text comes next; its value is not checked.
    answer->readInteger(); // the error's code
    EXPECT_EQ(answer->readText(), QStringLiteral("查询 Fail Not Find!"));
    // The failed call still counts as activity and the connection goes on.
    const QList<KzConnectionInfo> rows = server.dispatcher->connections();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GE(rows[0].connectTime.msecsTo(rows[0].lastActivity), 50);
    auto again = invoke(client, index, 305, {}, true);
    EXPECT_EQ(again->readInteger(), 0);
}

TEST_F(ProtocolServer, LogTableNameByReferenceComesBack)
{
    RawClient client(server.port());
    const int index = client.create();
    // UpdateData(TableNames, PrimaryKeys, DataTables, LogTableName) with LogTableName by reference,
    // as a text variable (0x4008) and as a variant variable (0x4000 and the value): the new value
    // comes back in the same form.
    for (bool variantRef : {false, true}) {
        SCOPED_TRACE(variantRef ? "variant variable" : "text variable");
        // The arguments go last first, so the leading true marks LogTableName. No result is
        // wanted, so the new value follows the status directly.
        auto answer = invoke(client, index, 303,
                             {QStringLiteral("InsertLog_Customer"), QVariantList{QByteArray("d1")},
                              QStringLiteral("Cust_ID"), QStringLiteral("Customers")},
                             false, {true, false, false, false}, variantRef);
        EXPECT_EQ(answer->readInteger(), 0);
        // The expected bytes are built with the same writer and the same reference form, so a
        // value sent back in the other form fails even though it would decode to the same text.
        TDataBlock expected;
        expected.writeVariant(QStringLiteral("Logged:InsertLog_Customer"), true, variantRef);
        EXPECT_EQ(answer->payload().mid(answer->readPosition()), expected.payload());
        bool byRef = false;
        EXPECT_EQ(answer->readVariant(&byRef).toString(), QStringLiteral("Logged:InsertLog_Customer"));
        EXPECT_TRUE(byRef);
        EXPECT_EQ(answer->bytesLeft(), 0);
    }
    // The record holds the calls of both passes, so the entry is looked for and not compared with
    // the whole list.
    EXPECT_TRUE(server.record.snapshot().contains(QStringLiteral("UpdateData:Customers:1")));
}

TEST_F(ProtocolServer, DispatchFailuresGiveTheirStatus)
{
    RawClient client(server.port());
    const int index = client.create();
    struct Case
    {
        const char *name;
        int dispId;
        QVariantList args;
        quint32 status;
    };
    // Login (301) takes one argument and GetDateTime (305) none, so an empty list is too short for
    // the first and a single value too long for the second. Each failure is a status inside an
    // ordinary answer, not an error block.
    const QList<Case> cases = {
        {"unknown id", 399, {}, KzDispStatus::MemberNotFound},
        {"too few arguments", 301, {}, KzDispStatus::BadParamCount},
        {"too many arguments", 305, {1}, KzDispStatus::BadParamCount},
        {"null where text is expected", 301, {kzNull()}, KzDispStatus::TypeMismatch},
        {"text where a number is expected", 306, {QStringLiteral("abc")}, KzDispStatus::TypeMismatch},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = invoke(client, index, c.dispId, c.args, true);
        EXPECT_EQ(quint32(answer->readInteger()), c.status);
    }
    // After five failed calls the connection still works, and the fraction 2.69 is accepted where
    // a number is expected; the answer is 2.
    auto version = invoke(client, index, 306, {2.69}, true);
    EXPECT_EQ(version->readInteger(), 0);
    EXPECT_EQ(version->readVariant(), QVariant(2));
}

TEST_F(ProtocolServer, ObjectTableReusesFreedSlotsAndGrowsByTen)
{
    RawClient client(server.port());
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(client.create(), i);
    // A free call has no answer to wait for. The create that follows on the same connection shows
    // that it has been carried out, by returning the freed index.
    client.free(10);
    EXPECT_EQ(client.create(), 10);
    EXPECT_EQ(client.create(), 11); // the table grows to 22 slots
    client.free(3);
    client.free(99); // outside the table: ignored, no answer
    client.free(-1);
    EXPECT_EQ(client.create(), 3);
    // Four frees were sent, but only those of slots 10 and 3 met an object; 99 and -1 destroy
    // nothing. This has to be checked before slot 5 is freed below, which raises the count again.
    EXPECT_TRUE(waitFor([&] { return server.record.destroyed.load() == 2; }));

    // A call on a freed or never used slot is answered with an error.
    client.free(5);
    auto answer = invoke(client, 5, 305, {}, true);
    EXPECT_EQ(answer->signature(), 0xDB01u);
    // Index 21 is the last of the 22 slots, so it lies inside the table but has never held an
    // object.
    auto beyond = invoke(client, 21, 305, {}, true);
    EXPECT_EQ(beyond->signature(), 0xDB01u);
}

TEST_F(ProtocolServer, UnknownActionAndErrorsInThePayloadAreAnswered)
{
    RawClient client(server.port());
    TDataBlock unknown(0xDA07);
    auto answer = client.call(unknown);
    EXPECT_EQ(answer->signature(), 0xDB01u);
    // The number in the text is the signature less 0xDA00, here 7 for 0xDA07.
    EXPECT_EQ(answer->readText(), QStringLiteral("Invalid action received: 7"));

    // A well-framed block whose values are damaged: answered, connection kept.
    TDataBlock damaged(0xDA02);
    damaged.setPayload(le32(3) + le32(0) + le32(0x200C) + le32(1) + le32(0) + le32(0x7FFFFFF0));
    answer = client.call(damaged);
    EXPECT_EQ(answer->signature(), 0xDB01u);
    EXPECT_EQ(answer->readText(), QStringLiteral("Invalid data packet"));

    TDataBlock list(0xDA12);
    answer = client.call(list);
    EXPECT_EQ(answer->signature(), 0xDB12u);
    EXPECT_EQ(answer->payload().left(4), le32(0x2008));
    EXPECT_EQ(answer->readVariant(), QVariant(QVariantList{QStringLiteral("KzAppServer.KzServer")}));
    // Still the same connection: neither error closed it, and neither used up a slot, so the first
    // object gets index 0.
    EXPECT_EQ(client.create(), 0);
}

// Each bad frame goes over a connection of its own, which the server must close, while a
// connection opened earlier keeps its object and goes on working.
TEST_F(ProtocolServer, BadFramesCostOnlyTheirConnection)
{
    RawClient good(server.port());
    const int index = good.create();

    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The first four bytes of a non-empty payload state its inflated length. Here 36 bytes claim
    // to inflate to 0x7FFFFFF0, which must be refused from that number.
    QByteArray inflateBomb = le32(0x7FFFFFF0) + QByteArray(32, 'x');
    // The stated length of 100 is modest, so this frame gets past the length check and fails on
    // the stream itself.
    QByteArray corruptZlib = le32(100) + QByteArray::fromHex("78da0000ffff0000");
    const QList<Case> cases = {
        {"bad signature", le32(0xDC02) + le32(0)},
        {"negative size", le32(0xDA02) + le32(0xFFFFFFFF)},
        {"size above the cap", le32(0xDA02) + le32(0x7FFFFFFF)},
        {"inflated length above the cap", le32(0xDA02) + le32(quint32(inflateBomb.size())) + inflateBomb},
        {"damaged zlib stream", le32(0xDA02) + le32(quint32(corruptZlib.size())) + corruptZlib},
        {"closed inside the payload", le32(0xDA02) + le32(1000) + QByteArray(10, 'y')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient bad(server.port());
        bad.sendRaw(c.bytes);
        // The frame promises 1000 bytes and sends 10, so the server would go on waiting for the
        // other 990. Shutting down only the sending side ends the stream and still lets the client
        // see the server close.
        if (QByteArray(c.name) == "closed inside the payload")
            ::shutdown(bad.transport.socket(), SHUT_WR);
        EXPECT_TRUE(bad.closedByPeer());
    }
    // The server drops the closed connections in its own time, so the count is polled until only
    // the good one is left.
    EXPECT_TRUE(waitFor([&] { return server.dispatcher->connectionCount() == 1; }));
    auto answer = invoke(good, index, 305, {}, true);
    EXPECT_EQ(answer->readInteger(), 0);
}

TEST_F(ProtocolServer, ABlockArrivingInPiecesIsReadWhole)
{
    RawClient client(server.port());
    const int index = client.create();
    // Random bytes do not compress: the block stays about 100,000 bytes.
    QByteArray bytes(100000, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run.
    QRandomGenerator generator(42);
    for (char &b : bytes)
        b = char(generator.bounded(256));
    TDataBlock block(0xDA02);
    block.writeInteger(index);
    block.writeInteger(302);
    block.writeInteger(1);
    block.writeVariant(true);
    block.writeInteger(5);
    block.writeInteger(0);
    // Last first again, so the byte array stands in the place of ParamValues, and the EchoValues
    // query is expected to send it back.
    for (const QVariant &arg : QVariantList{QVariant(), QString(), bytes, QVariant(), QStringLiteral("EchoValues")})
        block.writeVariant(arg);
    QByteArray payload = block.payload();
    CompressDataBlock(payload);
    // Makes sure that the block is still large after compression; a small one would go out in a
    // single piece and prove nothing.
    ASSERT_GT(payload.size(), 100000);
    block.setPayload(payload);
    const QByteArray frame = block.frame();
    // At 7000 bytes a piece, more than 100,000 bytes take at least 15 sends; the last piece is
    // just what remains. Neither the pieces nor the pauses line up with the fields of the frame.
    for (qsizetype at = 0; at < frame.size(); at += 7000) {
        client.sendRaw(frame.mid(at, 7000));
        QThread::msleep(5);
    }
    // The request went out raw, so the answer is read straight from the transport; client.call
    // would send a block of its own.
    auto answer = client.transport.Receive(true, 10000);
    EXPECT_EQ(answer->readInteger(), 0);
    EXPECT_EQ(answer->readVariant().toByteArray(), bytes);
}

// The frame is only its eight header bytes. With size zero there is no inflated length either, so
// the server must answer at once and not wait for more bytes.
TEST_F(ProtocolServer, EmptyPayloadTravelsWithSizeZero)
{
    RawClient client(server.port());
    client.sendRaw(le32(0xDA12) + le32(0));
    auto answer = client.transport.Receive(true, 5000);
    EXPECT_EQ(answer->signature(), 0xDB12u);
}
