// The server interpreter's object table, driven in process.
#include <gtest/gtest.h>

#include "ProtocolTestSupport.h"
#include "common/protocol/DataBlockInterpreter.h"
#include "common/protocol/KzServerDispatch.h"
#include "common/types/KzVariant.h"

namespace {

// Keeps the last answer instead of writing it to a socket.
class KeepLastSender : public ISendDataBlock
{
public:
    // Keeps a copy of the answer and returns null, so no reply block ever goes back to the
    // interpreter. The flag is ignored.
    std::unique_ptr<TDataBlock> Send(TDataBlock &data, bool) override
    {
        // A fresh block is filled because the argument is only a reference, while the tests read
        // the answer after InterpretData has returned.
        last = std::make_unique<TDataBlock>(data.signature());
        last->setPayload(data.payload());
        return nullptr;
    }
    std::unique_ptr<TDataBlock> last;
};

} // namespace

// The table grows only when no slot is free, and the new index plus ten becomes its highest index.
// Index 0 gives slots 0 to 10, so 11 in all; index 11 gives slots 0 to 21, so 22.
TEST(DataBlockInterpreter, ObjectTableStartsWithElevenSlotsAndGrowsToNewIndexPlusTen)
{
    // Declared before the interpreter so that it is destroyed after it: the sessions hold a
    // pointer to this record.
    SessionRecord record;
    KeepLastSender sender;
    TDataBlockInterpreter interpreter(&sender);
    interpreter.setSessionFactory([&](const QString &) { return std::make_unique<FakeSession>(&record); });
    // Sends one create call and returns the index from the answer. The signature is checked first,
    // because an error answer carries text and not an object reference.
    auto create = [&] {
        TDataBlock call(0xDA04);
        call.writeVariant(QStringLiteral("KzAppServer.KzServer"));
        interpreter.InterpretData(call);
        EXPECT_EQ(sender.last->signature(), 0xDB04u);
        return sender.last->readVariant().value<KzObjectRef>().index;
    };
    EXPECT_EQ(interpreter.objectSlotCount(), 0);
    EXPECT_EQ(create(), 0);
    EXPECT_EQ(interpreter.objectSlotCount(), 11);
    // Fills the remaining slots 1 to 10, which must not make the table grow.
    for (int i = 1; i <= 10; ++i)
        create();
    EXPECT_EQ(interpreter.objectSlotCount(), 11);
    EXPECT_EQ(create(), 11);
    EXPECT_EQ(interpreter.objectSlotCount(), 22);

    // Freeing index 10 empties it (the session is destroyed) and it is reused.
    TDataBlock free(0xDA05);
    free.writeInteger(10);
    // Clears the answer of the last create, so that a block found here afterwards could only come
    // from the free call, which must send none.
    sender.last.reset();
    interpreter.InterpretData(free);
    EXPECT_FALSE(sender.last);
    EXPECT_EQ(interpreter.object(10), nullptr);
    EXPECT_EQ(record.destroyed.load(), 1);
    // Slots 12 to 21 are empty too, yet the freed slot 10 is taken first.
    EXPECT_EQ(create(), 10);
    // One create, ten in the loop, one that grew the table and one that reused slot 10 make 13.
    EXPECT_EQ(record.created.load(), 13);
}

// No session factory is set here, so even the class id that the socket server accepts is refused
// with an error block.
TEST(DataBlockInterpreter, WithoutAFactoryEveryCreateIsRefused)
{
    KeepLastSender sender;
    TDataBlockInterpreter interpreter(&sender);
    TDataBlock call(0xDA04);
    call.writeVariant(QStringLiteral("{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}"));
    interpreter.InterpretData(call);
    EXPECT_EQ(sender.last->signature(), 0xDB01u);
    EXPECT_EQ(sender.last->readText(), QStringLiteral("Class not registered"));
    // And the class list is Null.
    TDataBlock list(0xDA10);
    interpreter.InterpretData(list);
    EXPECT_EQ(sender.last->signature(), 0xDB10u);
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    EXPECT_EQ(sender.last->payload(), QByteArray("\x01\x00\x00\x00", 4));
}

// Text and number parameters take what a late-bound caller may pass: numbers
// of any carried type become their decimal text (bytes included, never a
// character), numeric text becomes a number, anything else is a type mismatch.
TEST(DataBlockInterpreter, ArgumentsAreCoercedToTheParameterTypes)
{
    struct Case
    {
        const char *what;
        int dispId;
        QVariant argument;
        quint32 status;
        QString seen; // the call the session recorded, or the version answered
    };
    // The two version rows that succeed expect different answers, 2 for the text 2.69 and -1 for
    // the byte 2, so a dispatcher that passed on a fixed number would fail one of them.
    const Case cases[] = {
        {"text", IKzServer::DispLogin, QStringLiteral("C1"), KzDispStatus::Ok, QStringLiteral("Login:C1")},
        {"empty", IKzServer::DispLogin, QVariant(), KzDispStatus::Ok, QStringLiteral("Login:")},
        {"signed byte", IKzServer::DispLogin, QVariant::fromValue<signed char>(-5), KzDispStatus::Ok,
         QStringLiteral("Login:-5")},
        {"byte", IKzServer::DispLogin, QVariant::fromValue<uchar>(200), KzDispStatus::Ok, QStringLiteral("Login:200")},
        {"16-bit", IKzServer::DispLogin, QVariant::fromValue<short>(-7), KzDispStatus::Ok, QStringLiteral("Login:-7")},
        {"32-bit unsigned", IKzServer::DispLogin, QVariant::fromValue<uint>(4000000000u), KzDispStatus::Ok,
         QStringLiteral("Login:4000000000")},
        {"double", IKzServer::DispLogin, QVariant(2.5), KzDispStatus::Ok, QStringLiteral("Login:2.5")},
        {"null", IKzServer::DispLogin, kzNull(), KzDispStatus::TypeMismatch, QString()},
        {"list", IKzServer::DispLogin, QVariantList{1}, KzDispStatus::TypeMismatch, QString()},
        {"version as text", IKzServer::DispGetVersion, QStringLiteral("2.69"), KzDispStatus::Ok, QStringLiteral("2")},
        {"version as byte", IKzServer::DispGetVersion, QVariant::fromValue<uchar>(2), KzDispStatus::Ok,
         QStringLiteral("-1")},
        {"version as words", IKzServer::DispGetVersion, QStringLiteral("two"), KzDispStatus::TypeMismatch, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, so that the snapshot holds exactly the one call made below.
        SessionRecord record;
        FakeSession session(&record);
        QList<KzDispArg> args{KzDispArg{c.argument}};
        const KzInvokeResult r = kzInvokeServer(session, c.dispId, KzDispFlags::Method, args);
        EXPECT_EQ(r.status, c.status);
        // A refused call has no result to compare, which is why those rows leave the expected text
        // empty.
        if (c.status != KzDispStatus::Ok)
            continue;
        // Login is checked by what the session recorded, GetVersion by the number it returned.
        if (c.dispId == IKzServer::DispLogin)
            EXPECT_EQ(record.snapshot(), QStringList{c.seen});
        else
            EXPECT_EQ(QString::number(r.result.toInt()), c.seen);
    }
}
