/*
 * Carries remote calls between a client and the server's session objects, with both ends in one
 * class. On the server, InterpretData picks a handler by action code; the handler reads the
 * request out of the block, empties it and writes the answer into the same block. On the client,
 * each Call method builds a block, passes it through sendCall and decodes the answer, so its reads
 * and writes must mirror the order in the matching handler. Created sessions live in m_objects,
 * and their slot index is what travels as the object's identity. The factory and client address
 * must be set before a create arrives, as both are used then.
 */
#include "common/protocol/DataBlockInterpreter.h"
#include "common/protocol/KzSessionProof.h"

#include <exception>

#include "common/protocol/DataBlock.h"
#include "common/protocol/KzServerDispatch.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

const char *const kzServerClassGuid = "{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}";
const char *const kzServerClassName = "KzAppServer.KzServer";

namespace {

// The table stays empty until the first create. It then grows in steps of 11, and with at most 16
// live objects it goes from 11 to 22 slots and no further.
constexpr int kInitialSlots = 11;
// Sessions one connection may hold at once; a client needs one.
constexpr int kMaxLiveObjects = 16;

// The action sits in the low byte under the result bits: an Invoke (0x02) is answered with 0xDB02,
// while its call carries 0xDA02.
quint32 resultSignature(int action)
{
    return KzBlock::ResultSignature | quint32(action);
}

quint32 callSignature(int action)
{
    return KzBlock::CallSignature | quint32(action);
}

void raiseStatus(quint32 status)
{
    throw KzError(kzDispStatusText(status));
}

} // namespace

TDataBlockInterpreter::TDataBlockInterpreter(ISendDataBlock *sender, const QString &checkRegValue)
    : m_sender(sender), m_checkRegValue(checkRegValue)
{
}

TDataBlockInterpreter::~TDataBlockInterpreter()
{
    // Destroy in slot order; a session's destructor must not take others down.
    for (auto &object : m_objects)
        object.reset();
}

void TDataBlockInterpreter::setSessionFactory(KzSessionFactory factory)
{
    m_factory = std::move(factory);
}

void TDataBlockInterpreter::SetIPAddress(const QString &address)
{
    m_ipAddress = address;
}

// Returns nullptr both for an index outside the table and for a slot that was freed; objectAt
// turns either case into an error.
IKzServer *TDataBlockInterpreter::object(int index) const
{
    if (index < 0 || index >= int(m_objects.size()))
        return nullptr;
    return m_objects[size_t(index)].get();
}

IKzServer &TDataBlockInterpreter::objectAt(int index) const
{
    IKzServer *o = object(index);
    if (!o)
        throw KzError(QStringLiteral("Invalid object index: %1").arg(index));
    return *o;
}

// Takes the first empty slot, so a freed index is handed out again: with 0, 1 and 2 in use and 1
// freed, the next object gets 1. When the limit is reached the throw leaves the table unchanged,
// and the refused object is destroyed with the parameter.
int TDataBlockInterpreter::storeObject(std::unique_ptr<IKzServer> object)
{
    int live = 0;
    for (const auto &o : m_objects)
        live += o ? 1 : 0;
    if (live >= kMaxLiveObjects)
        throw KzError(QStringLiteral("Too many server objects on one connection"));
    if (m_objects.empty())
        m_objects.resize(kInitialSlots);
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (!m_objects[i]) {
            m_objects[i] = std::move(object);
            return int(i);
        }
    }
    // No slot is empty, so the old size is the first new index: 11 full slots give index 11.
    const size_t index = m_objects.size();
    m_objects.resize(index + 11);
    m_objects[index] = std::move(object);
    return int(index);
}

// ---------------------------------------------------------------- server side

void TDataBlockInterpreter::InterpretData(TDataBlock &data)
{
    const int action = data.action();
    bool answer = true;
    try {
        switch (action) {
        case KzBlock::Invoke: doInvoke(data); break;
        case KzBlock::GetIDsOfNames: doGetIDsOfNames(data); break;
        case KzBlock::CreateObject: doCreateObject(data); break;
        case KzBlock::FreeObject:
            doFreeObject(data);
            answer = false;
            break;
        case KzBlock::GetServerList:
        case KzBlock::GetAppServerList: doGetServerList(data); break;
        case KzBlock::Error:
            // An error report where a call was expected: answering it would
            // only bounce errors between the two ends.
            answer = false;
            break;
        default: throw KzError(QStringLiteral("Invalid action received: %1").arg(action));
        }
    } catch (const KzError &e) {
        // The block may hold a half-read request or a partly written answer. Clearing it first
        // leaves the message as the only value, which is what checkResult reads.
        data.clear();
        data.writeVariant(e.message());
        data.setSignature(resultSignature(KzBlock::Error));
        answer = true;
    } catch (const std::exception &e) {
        data.clear();
        data.writeVariant(QString::fromLocal8Bit(e.what()));
        data.setSignature(resultSignature(KzBlock::Error));
        answer = true;
    }
    // Sending stands outside the try, so a failed send reaches the caller and is not answered with
    // another send.
    if (answer)
        m_sender->Send(data, false);
}

void TDataBlockInterpreter::doCreateObject(TDataBlock &data)
{
    const QString name = data.readText();
    // A name in braces is compared with the class GUID, any other with the class name, both
    // ignoring case. The form also decides which error text a mismatch gives.
    const bool isGuid = name.startsWith(QLatin1Char('{')) && name.endsWith(QLatin1Char('}'));
    if (isGuid) {
        if (name.compare(QLatin1String(kzServerClassGuid), Qt::CaseInsensitive) != 0)
            throw KzError(QStringLiteral("Class not registered"));
    } else if (name.compare(QLatin1String(kzServerClassName), Qt::CaseInsensitive) != 0) {
        throw KzError(QStringLiteral("Invalid class string"));
    }
    if (!m_factory)
        throw KzError(QStringLiteral("Class not registered"));
    std::unique_ptr<IKzServer> created = m_factory(m_ipAddress);
    if (!created)
        throw KzError(QStringLiteral("Class not registered"));
    // Ownership moves into the table on the next line, so this plain pointer is what still reaches
    // the object. It stays valid until the slot is reset.
    IKzServer *server = created.get();
    const int index = storeObject(std::move(created));

    // The new object learns its client's address through its own interface,
    // as any late-bound caller would reach it.
    QList<KzDispArg> args{KzDispArg{m_ipAddress}};
    const int dispId = kzServerDispId(QStringLiteral("SetIPAddress"));
    const KzInvokeResult r = kzInvokeServer(*server, dispId, KzDispFlags::Method, args);
    if (r.status != KzDispStatus::Ok) {
        // The object is already in the table, but the client will never learn its index. Emptying
        // the slot here keeps it from counting against the limit.
        m_objects[size_t(index)].reset();
        throw KzError(r.status == KzDispStatus::Exception ? r.description : kzDispStatusText(r.status));
    }

    data.clear();
    data.writeVariant(QVariant::fromValue(KzObjectRef{index}));
    data.setSignature(resultSignature(KzBlock::CreateObject));
}

void TDataBlockInterpreter::doGetIDsOfNames(TDataBlock &data)
{
    const int index = data.readInteger();
    const QString name = data.readText();
    // Called for its check alone: a missing object throws before the name is looked up.
    objectAt(index);
    const int id = kzServerDispId(name);
    data.clear();
    // An unknown name is answered with the status alone, a known one with 0 and then the
    // identifier. The client therefore reads the second value only after a good status.
    if (id < 0) {
        data.writeInteger(qint32(KzDispStatus::UnknownName));
    } else {
        data.writeInteger(0);
        data.writeInteger(id);
    }
    data.setSignature(resultSignature(KzBlock::GetIDsOfNames));
}

void TDataBlockInterpreter::doInvoke(TDataBlock &data)
{
    const int index = data.readInteger();
    const int dispId = data.readInteger();
    const int flags = data.readInteger();
    const bool resultWanted = data.readVariant().toBool();
    // Both counts come from the sender and are checked together before reserve uses one. The sum
    // is made in 64 bits so it cannot overflow; with 40 bytes left, at most 10 values pass.
    const int argCount = data.readInteger();
    const int namedCount = data.readInteger();
    // Each encoded value takes at least its 4-byte type word.
    if (argCount < 0 || namedCount < 0 || qint64(argCount) + namedCount > data.bytesLeft() / 4)
        kzThrowInvalidDataPacket();
    // The values are dropped, but they must be read so that the read position reaches the first
    // argument. A call with named arguments is then refused with NoNamedArgs.
    for (int i = 0; i < namedCount; ++i)
        data.readInteger();
    // The wire holds the arguments last first.
    QList<KzDispArg> wireArgs;
    wireArgs.reserve(argCount);
    for (int i = 0; i < argCount; ++i) {
        KzDispArg arg;
        arg.value = data.readVariant(&arg.byRef, &arg.variantRef);
        wireArgs.append(arg);
    }
    IKzServer &server = objectAt(index);

    // Reversing restores parameter order: c, b, a on the wire becomes a, b, c.
    QList<KzDispArg> args(wireArgs.rbegin(), wireArgs.rend());
    KzInvokeResult r;
    if (namedCount > 0)
        r.status = KzDispStatus::NoNamedArgs;
    else
        r = kzInvokeServer(server, dispId, flags, args);

    // Everything needed from the request is now held in args, so the block can be reused for the
    // answer.
    data.clear();
    data.writeInteger(qint32(r.status));
    if (r.status == KzDispStatus::Exception) {
        data.writeInteger(qint32(KzDispStatus::ErrorCode));
        data.writeVariant(r.description);
    }
    // By-reference arguments go back in the form they came in.
    for (int i = argCount - 1; i >= 0; --i) {
        if (args[i].byRef)
            data.writeVariant(args[i].value, true, args[i].variantRef);
    }
    // The result must be the last value: writeLastVariant relies on that here, and takeLastVariant
    // does on the client.
    if (resultWanted)
        data.writeLastVariant(std::move(r.result));
    data.setSignature(resultSignature(KzBlock::Invoke));
}

void TDataBlockInterpreter::doFreeObject(TDataBlock &data)
{
    try {
        const int index = data.readInteger();
        // An index outside the table is ignored. Resetting empties the slot without shrinking the
        // table, so the indexes of other objects stay valid.
        if (index >= 0 && index < int(m_objects.size()))
            m_objects[size_t(index)].reset();
    } catch (...) {
        // Freeing is fire-and-forget; the client expects no answer.
    }
}

void TDataBlockInterpreter::doGetServerList(TDataBlock &data)
{
    // Two actions share this handler, and the answer must carry the one that was asked.
    const int action = data.action();
    data.clear();
    if (m_factory && m_checkRegValue == QLatin1String("Sockets")) {
        // Bounds are inclusive, so 0 to 0 describes one element. The explicit array type fixes the
        // element type as BStr.
        KzVariantArray list;
        list.elementType = OleType::BStr;
        list.lowBounds = {0};
        list.highBounds = {0};
        list.elements = {QString::fromLatin1(kzServerClassName)};
        data.writeVariant(QVariant::fromValue(list));
    } else {
        data.writeVariant(kzNull());
    }
    data.setSignature(resultSignature(action));
}

// ---------------------------------------------------------------- client side

void TDataBlockInterpreter::checkResult(TDataBlock &result)
{
    if (result.action() == KzBlock::Error)
        throw KzError(result.readText());
}

// Every client call goes through here. With wait set, the caller gets a block that is neither null
// nor an error report, and can start decoding at once.
std::unique_ptr<TDataBlock> TDataBlockInterpreter::sendCall(TDataBlock &call, bool wait)
{
    std::unique_ptr<TDataBlock> result = m_sender->Send(call, wait);
    if (!wait)
        return result;
    if (!result)
        throw KzError(QStringLiteral("Expected return value not received"));
    checkResult(*result);
    return result;
}

int TDataBlockInterpreter::CallCreateObject(const QString &name)
{
    TDataBlock call(callSignature(KzBlock::CreateObject));
    call.writeVariant(name);
    std::unique_ptr<TDataBlock> result = sendCall(call, true);
    const QVariant ref = result->readVariant();
    // The index is accepted as an object reference or as a plain integer; any other type counts as
    // an invalid packet.
    if (ref.typeId() == qMetaTypeId<KzObjectRef>())
        return ref.value<KzObjectRef>().index;
    if (ref.typeId() == QMetaType::Int)
        return ref.toInt();
    kzThrowInvalidDataPacket();
}

int TDataBlockInterpreter::CallGetIDsOfNames(int objectIndex, const QString &name)
{
    TDataBlock call(callSignature(KzBlock::GetIDsOfNames));
    call.writeInteger(objectIndex);
    call.writeVariant(name);
    std::unique_ptr<TDataBlock> result = sendCall(call, true);
    const quint32 status = quint32(result->readInteger());
    if (status != KzDispStatus::Ok)
        raiseStatus(status);
    return result->readInteger();
}

QVariant TDataBlockInterpreter::CallInvoke(int objectIndex, int dispId, int flags, QList<KzDispArg> &args,
                                           bool resultWanted)
{
    TDataBlock call(callSignature(KzBlock::Invoke));
    call.writeInteger(objectIndex);
    call.writeInteger(dispId);
    call.writeInteger(flags);
    call.writeVariant(resultWanted);
    call.writeInteger(qint32(args.size()));
    // No named arguments are sent, so the argument values follow this zero directly.
    call.writeInteger(0);
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        if (args[i].byRef)
            call.writeVariant(args[i].value, true, args[i].variantRef);
        else
            call.writeVariantTaking(std::move(args[i].value));
    }

    std::unique_ptr<TDataBlock> result = sendCall(call, true);
    const quint32 status = quint32(result->readInteger());
    if (status == KzDispStatus::Exception) {
        // The error code stands before the description and is read only to get past it.
        result->readInteger();
        throw KzError(result->readText());
    }
    if (status != KzDispStatus::Ok)
        raiseStatus(status);
    // By-reference values return last first, as doInvoke writes them: with arguments 0 and 2 by
    // reference, 2 arrives before 0. All must be read before the result behind them.
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        if (args[i].byRef)
            args[i].value = result->readVariant();
    }
    return resultWanted ? result->takeLastVariant() : QVariant();
}

void TDataBlockInterpreter::CallFreeObject(int objectIndex)
{
    TDataBlock call(callSignature(KzBlock::FreeObject));
    call.writeInteger(objectIndex);
    // InterpretData sends no answer to FreeObject, so this call must not wait for one.
    sendCall(call, false);
}

QVariant TDataBlockInterpreter::CallGetServerList()
{
    TDataBlock call(callSignature(KzBlock::GetAppServerList));
    std::unique_ptr<TDataBlock> result = sendCall(call, true);
    return result->readVariant();
}

QString TDataBlockInterpreter::provedUser() const
{
    for (const auto &object : m_objects) {
        // The cast gives null for an empty slot as well as for a session without the proof
        // interface, so both are skipped.
        const auto *proof = dynamic_cast<const IKzSessionProof *>(object.get());
        if (!proof)
            continue;
        if (QString user = proof->provedUser(); !user.isEmpty())
            return user;
    }
    return QString();
}

bool TDataBlockInterpreter::userProved() const
{
    for (const auto &object : m_objects) {
        // Empty slots must be skipped before the cast. It would give null for them too, and below
        // null means a session that does not check users, which counts as proved.
        if (!object)
            continue;
        const auto *proof = dynamic_cast<const IKzSessionProof *>(object.get());
        if (!proof || proof->userProved())
            return true;
    }
    return false;
}
