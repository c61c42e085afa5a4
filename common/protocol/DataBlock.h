#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QVariant>

// Values of the block encoding that QVariant has no type for.

// A reference to an object in the server's object table (type word 9).
struct KzObjectRef
{
    qint32 index = 0;
    friend bool operator==(const KzObjectRef &, const KzObjectRef &) = default;
};

// An OLE error code value (type word 10).
struct KzVariantError
{
    qint32 code = 0;
    friend bool operator==(const KzVariantError &, const KzVariantError &) = default;
};

// An array of any shape. One-dimensional arrays with low bound 0 decode to the
// natural Qt types instead (QByteArray for bytes, QVariantList otherwise); this
// type carries the rest (several dimensions, other low bounds) unchanged, and
// lets a sender pick the element type. Elements are in row-major order.
struct KzVariantArray
{
    quint16 elementType = 12; // OLE base type of the elements
    QList<qint32> lowBounds;
    QList<qint32> highBounds;
    QVariantList elements;
    friend bool operator==(const KzVariantArray &, const KzVariantArray &) = default;
};

Q_DECLARE_METATYPE(KzObjectRef)
Q_DECLARE_METATYPE(KzVariantError)
Q_DECLARE_METATYPE(KzVariantArray)

// Signature bits and action codes of a data block.
namespace KzBlock {
enum : quint32 {
    CallSignature = 0xDA00,
    ResultSignature = 0xDB00,
    SignatureMask = 0xFF00,
    ActionMask = 0xFF,
};
enum Action : int {
    Error = 0x01,
    Invoke = 0x02,
    GetIDsOfNames = 0x03,
    CreateObject = 0x04,
    FreeObject = 0x05,
    GetServerList = 0x10,
    GetAppServerList = 0x12,
};
constexpr int HeaderSize = 8;
// Largest payload accepted on the wire and after inflating. Generous for big
// data packets, small enough that a hostile Size cannot exhaust memory.
constexpr qint32 MaxPayloadSize = 256 * 1024 * 1024;
// Deepest nesting of by-reference values and arrays in one value.
constexpr int MaxNesting = 32;
} // namespace KzBlock

// A data block: an 8-byte header (signature, size) reserved in front of the
// payload in one buffer, so the whole block goes out in one write. Values are
// appended at the end and consumed from a read position. Reading anything the
// payload does not hold fails with "Invalid data packet" before allocating.
class TDataBlock
{
public:
    explicit TDataBlock(quint32 signature = 0);

    quint32 signature() const { return m_signature; }
    void setSignature(quint32 signature) { m_signature = signature; }
    int action() const { return int(m_signature & KzBlock::ActionMask); }

    int size() const { return int(m_buffer.size()) - KzBlock::HeaderSize; }
    QByteArray payload() const { return m_buffer.mid(KzBlock::HeaderSize); }
    void setPayload(const QByteArray &payload);
    // The same, taking the bytes: a payload with free room in front (as the
    // block compression makes them) is not copied.
    void setPayload(QByteArray &&payload);
    const char *payloadData() const { return m_buffer.constData() + KzBlock::HeaderSize; }
    // Empties the payload, keeps the signature.
    void clear();
    // The bytes to send: header (with Size = payload length) and payload.
    const QByteArray &frame();

    int readPosition() const { return m_readPos - KzBlock::HeaderSize; }
    int bytesLeft() const { return int(m_buffer.size()) - m_readPos; }

    // One encoded value. byRef writes the by-reference form: a by-reference
    // variant (type word 0x4000 and the value) when variantRef, else the value
    // with the 0x4000 flag in its own type word. Throws KzError "Unsupported
    // variant type: %s" for what the encoding cannot carry.
    void writeVariant(const QVariant &value, bool byRef = false, bool variantRef = false);
    // The same for the block's last value, taken by move: a large byte array
    // (a data packet) that only this value holds becomes the block's buffer,
    // with what the block holds so far put in front of it, instead of being
    // copied in. Free room in front of the bytes (encoded packets keep some)
    // makes that a move without copying.
    void writeLastVariant(QVariant &&value);
    // The same bytes as writeVariant, taking the value: the large byte
    // arrays of a list (the encoded changes of a save) that only this value
    // holds become the block's buffer as writeLastVariant makes them, and
    // what follows is appended behind them, so the list's bytes are not
    // copied once more into the block.
    void writeVariantTaking(QVariant &&value);
    // Reads one encoded value; *byRef tells whether it came by reference,
    // *variantRef whether in the by-reference variant form.
    QVariant readVariant(bool *byRef = nullptr, bool *variantRef = nullptr);
    // Reads the block's last value. A byte array that ends the block (a data
    // packet) takes the block's buffer instead of a copy of its bytes, and
    // the block is left empty.
    QVariant takeLastVariant();

    void writeInteger(qint32 value) { writeVariant(QVariant(int(value))); }
    // An encoded integer value (any integer type word is accepted).
    qint32 readInteger();
    QString readText(); // an encoded text value

private:
    void writeRaw(const void *data, int length);
    // A byte array value, adopted as the buffer when large and held only here.
    void writeByteArray(QByteArray &&bytes);
    void writeValue(const QVariant &value, quint16 byRefFlag, int depth);
    void writeArray(const QVariant &value, quint16 byRefFlag, int depth);
    QVariant readValue(bool *byRef, int depth);
    QVariant readArray(quint16 elementType, int depth);
    QVariant readScalar(quint16 type);
    const char *take(qint64 length);

    quint32 m_signature = 0;
    QByteArray m_buffer;
    int m_readPos = KzBlock::HeaderSize;
};

// Whether a value is one of the integer types the encoding carries (16- and
// 32-bit, signed and unsigned, and the two byte types).
bool kzIsWireInteger(const QVariant &value);

// "Unsupported variant type: %s" with the type word as four hex digits.
[[noreturn]] void kzThrowUnsupportedVariant(quint16 typeWord);
[[noreturn]] void kzThrowInvalidDataPacket();
