/*
 * Turns QVariant values into little-endian wire bytes and back, inside one buffer that starts with
 * room for a frame header. A value is a four-byte type word with any data behind it; arrays add
 * their bounds and, for raw elements, a byte count. Writers append to the buffer and frame() fills
 * in signature and size, so it is called after the last write. Readers move one read position
 * forward through take(), which refuses to go past the end, so values are read in the order they
 * were written. Large byte arrays can be moved in and out without a copy.
 */
#include "common/protocol/DataBlock.h"

#include <QDateTime>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

// Size in bytes of a value carried raw, 0 for types that are not.
int rawSize(quint16 baseType)
{
    // readScalar and readArray use these sizes to check the input before decodeRaw reads it, so
    // each must equal the bytes appendRaw writes and decodeRaw takes for that type.
    switch (baseType) {
    case OleType::I2: return 2;
    case OleType::I4: return 4;
    case OleType::R4: return 4;
    case OleType::R8: return 8;
    case OleType::Currency: return 8;
    case OleType::Date: return 8;
    case OleType::Error: return 4;
    case OleType::Bool: return 2;
    case OleType::I1: return 1;
    case OleType::UI1: return 1;
    case OleType::UI2: return 2;
    case OleType::UI4: return 4;
    default: return 0;
    }
}

// Element types whose arrays carry the elements' raw bytes (error codes are
// raw as scalars but travel as complete values inside arrays).
bool isRawArrayElement(quint16 baseType)
{
    return baseType != OleType::Error && rawSize(baseType) > 0;
}

// Elements of these types are written by writeValue, each with its own type word. An element type
// in neither group is refused in both directions.
bool isValueArrayElement(quint16 baseType)
{
    return baseType == OleType::BStr || baseType == OleType::Variant || baseType == OleType::Error;
}

// OLE dates we accept: years 100 to 9999, as the OLE date type allows.
constexpr double kMinOleDate = -657434.0;
constexpr double kMaxOleDate = 2958466.0;

template <typename T>
T fromLE(const char *p)
{
    T value;
    // A payload position need not be aligned for T, so the bytes are copied instead of being read
    // through a cast pointer. The caller has to make sure that sizeof(T) bytes are there.
    std::memcpy(&value, p, sizeof(T));
    return qFromLittleEndian(value);
}

template <typename T>
void appendLE(QByteArray &out, T value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

// The raw little-endian bytes of a scalar value of the given base type.
void appendRaw(QByteArray &out, quint16 baseType, const QVariant &value)
{
    switch (baseType) {
    case OleType::I2: appendLE<qint16>(out, qint16(value.toInt())); break;
    case OleType::I4: appendLE<qint32>(out, qint32(value.toInt())); break;
    case OleType::R4: {
        const float f = value.toFloat();
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        appendLE<quint32>(out, bits);
        break;
    }
    case OleType::R8: {
        const double d = value.toDouble();
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        appendLE<quint64>(out, bits);
        break;
    }
    case OleType::Currency: appendLE<qint64>(out, kzToMoney(value).units()); break;
    case OleType::Date: {
        const QDateTime dt =
            value.typeId() == QMetaType::QDate ? kzWallClock(value.toDate()) : kzWallClock(value.toDateTime());
        const double d = kzToOleDate(dt);
        quint64 bits;
        std::memcpy(&bits, &d, 8);
        appendLE<quint64>(out, bits);
        break;
    }
    case OleType::Error:
        appendLE<qint32>(out,
                         value.typeId() == qMetaTypeId<KzVariantError>() ? value.value<KzVariantError>().code
                                                                         : qint32(value.toInt()));
        break;
    case OleType::Bool: appendLE<quint16>(out, value.toBool() ? 0xFFFF : 0); break;
    case OleType::I1: appendLE<qint8>(out, qint8(value.toInt())); break;
    case OleType::UI1: appendLE<quint8>(out, quint8(value.toUInt())); break;
    case OleType::UI2: appendLE<quint16>(out, quint16(value.toUInt())); break;
    case OleType::UI4: appendLE<quint32>(out, quint32(value.toUInt())); break;
    default: kzThrowUnsupportedVariant(baseType);
    }
}

// The inverse of appendRaw. It does no bounds check itself: p must point to rawSize(baseType)
// bytes, which both callers obtain from take().
QVariant decodeRaw(quint16 baseType, const char *p)
{
    switch (baseType) {
    case OleType::I2: return QVariant::fromValue<short>(fromLE<qint16>(p));
    case OleType::I4: return QVariant(int(fromLE<qint32>(p)));
    case OleType::R4: {
        const quint32 bits = fromLE<quint32>(p);
        float f;
        std::memcpy(&f, &bits, 4);
        return QVariant(f);
    }
    case OleType::R8: {
        const quint64 bits = fromLE<quint64>(p);
        double d;
        std::memcpy(&d, &bits, 8);
        return QVariant(d);
    }
    case OleType::Currency: return QVariant::fromValue(KzMoney::fromUnits(fromLE<qint64>(p)));
    case OleType::Date: {
        const quint64 bits = fromLE<quint64>(p);
        double d;
        std::memcpy(&d, &bits, 8);
        // NaN makes both comparisons false and would slip through them, so it needs the separate
        // isfinite test.
        if (!std::isfinite(d) || d < kMinOleDate || d > kMaxOleDate)
            kzThrowInvalidDataPacket();
        return QVariant(kzFromOleDate(d));
    }
    case OleType::Error: return QVariant::fromValue(KzVariantError{fromLE<qint32>(p)});
    case OleType::Bool: return QVariant(fromLE<quint16>(p) != 0);
    case OleType::I1: return QVariant::fromValue<signed char>(fromLE<qint8>(p));
    case OleType::UI1: return QVariant::fromValue<uchar>(fromLE<quint8>(p));
    case OleType::UI2: return QVariant::fromValue<ushort>(fromLE<quint16>(p));
    case OleType::UI4: return QVariant::fromValue<uint>(fromLE<quint32>(p));
    default: kzThrowUnsupportedVariant(baseType);
    }
}

// 64-bit integers have no type on the wire, yet the engine hands them out
// (count(*), integer arithmetic of a query) and clients pass them back as
// parameters; the in-process road binds them as they are. A value that fits
// 32 bits travels as a 32-bit integer; a larger one is refused by name rather
// than cut.
QVariant narrowedWideInteger(const QVariant &value)
{
    const int id = value.typeId();
    if (id == QMetaType::LongLong || id == QMetaType::Long) {
        const qint64 v = value.toLongLong();
        if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            throw KzError(QStringLiteral("整数 %1 超出 32 位整数的范围，无法通过 TCP 传送！").arg(v));
        return QVariant(int(v));
    }
    if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
        const quint64 v = value.toULongLong();
        // An unsigned value has no lower limit to check. The result is a signed int, so 3000000000
        // is refused although it fits 32 unsigned bits.
        if (v > quint64(std::numeric_limits<qint32>::max()))
            throw KzError(QStringLiteral("整数 %1 超出 32 位整数的范围，无法通过 TCP 传送！").arg(v));
        return QVariant(int(v));
    }
    return value;
}

// The type word a value travels under, without by-reference flag.
quint16 wireTypeOf(const QVariant &value)
{
    const int id = value.typeId();
    // The program's own types are recognised here and the rest is left to kzOleTypeOf. An invalid
    // date goes out as null, so the reader gets kzNull() for it.
    if (id == qMetaTypeId<KzObjectRef>())
        return OleType::Dispatch;
    if (id == qMetaTypeId<KzVariantError>())
        return OleType::Error;
    if (id == qMetaTypeId<KzVariantArray>())
        return quint16(OleType::Array | value.value<KzVariantArray>().elementType);
    // A local date-time in a clock gap is invalid to Qt, yet names a wall clock.
    if (id == QMetaType::QDateTime && !kzWallClock(value.toDateTime()).isValid())
        return OleType::Null;
    if (id == QMetaType::QDate && !value.toDate().isValid())
        return OleType::Null;
    return kzOleTypeOf(value);
}

} // namespace

void kzThrowUnsupportedVariant(quint16 typeWord)
{
    // The word is shown as at least four upper-case hex digits, so 0x1a reads 001A. Callers such
    // as decodeRaw have no return after this call and rely on the throw.
    throw KzError(QStringLiteral("Unsupported variant type: %1")
                      .arg(QString::number(typeWord, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
}

void kzThrowInvalidDataPacket()
{
    throw KzError(QStringLiteral("Invalid data packet"));
}

// The buffer starts with the header's bytes as zeros; frame() overwrites signature and size in
// place, so payload offsets do not shift.
TDataBlock::TDataBlock(quint32 signature) : m_signature(signature), m_buffer(KzBlock::HeaderSize, '\0')
{
}

void TDataBlock::setPayload(const QByteArray &payload)
{
    m_buffer.resize(KzBlock::HeaderSize);
    m_buffer.append(payload);
    m_readPos = KzBlock::HeaderSize;
}

void TDataBlock::setPayload(QByteArray &&payload)
{
    static const char header[KzBlock::HeaderSize] = {};
    m_buffer = std::move(payload);
    // Prepending can use spare room in front of the moved bytes; without it the array is
    // reallocated. The zeros hold the place until frame() fills it.
    m_buffer.prepend(header, KzBlock::HeaderSize);
    m_readPos = KzBlock::HeaderSize;
}

void TDataBlock::clear()
{
    m_buffer.resize(KzBlock::HeaderSize);
    m_readPos = KzBlock::HeaderSize;
}

const QByteArray &TDataBlock::frame()
{
    // data() detaches first, so an earlier copy of the frame that shares the storage keeps its own
    // header. The returned reference is the live buffer: later writes show through it.
    char *p = m_buffer.data();
    const quint32 sig = qToLittleEndian(m_signature);
    const qint32 size = qToLittleEndian(qint32(this->size()));
    std::memcpy(p, &sig, 4);
    std::memcpy(p + 4, &size, 4);
    return m_buffer;
}

void TDataBlock::writeRaw(const void *data, int length)
{
    m_buffer.append(static_cast<const char *>(data), length);
}

const char *TDataBlock::take(qint64 length)
{
    // The length is 64 bits wide so that products such as count * 2 arrive without overflow. The
    // returned pointer goes into m_buffer and is valid only until the buffer changes.
    if (length < 0 || length > bytesLeft())
        kzThrowInvalidDataPacket();
    const char *p = m_buffer.constData() + m_readPos;
    m_readPos += int(length);
    return p;
}

void TDataBlock::writeVariant(const QVariant &value, bool byRef, bool variantRef)
{
    if (byRef) {
        const quint16 type = wireTypeOf(value);
        // Empty and null have no data of their own to flag, so they (and any
        // variant held by reference) go as a by-reference variant.
        if (variantRef || type == OleType::Empty || type == OleType::Null) {
            // A bare ByRef word stands in front of a complete value with its own type word;
            // readValue recognises it and reads on one level deeper, hence depth 1.
            appendLE<quint32>(m_buffer, OleType::ByRef);
            writeValue(value, 0, 1);
            return;
        }
        writeValue(value, OleType::ByRef, 0);
        return;
    }
    writeValue(value, 0, 0);
}

void TDataBlock::writeLastVariant(QVariant &&value)
{
    if (value.typeId() != QMetaType::QByteArray) {
        writeVariant(value);
        return;
    }
    // Moving the array out of the variant avoids holding a second reference to it. If something
    // else still shares the bytes, writeByteArray finds them not detached and copies.
    QByteArray bytes = std::move(*static_cast<QByteArray *>(value.data()));
    value = QVariant();
    writeByteArray(std::move(bytes));
}

void TDataBlock::writeVariantTaking(QVariant &&value)
{
    if (value.typeId() != QMetaType::QVariantList) {
        writeVariant(value);
        return;
    }
    // The same words writeArray writes for a list: variants, one dimension
    // from 0; then each element as writeValue writes it.
    QVariantList list = std::move(*static_cast<QVariantList *>(value.data()));
    value = QVariant();
    appendLE<quint32>(m_buffer, quint32(OleType::Array | OleType::Variant));
    appendLE<qint32>(m_buffer, 1);
    appendLE<qint32>(m_buffer, 0);
    appendLE<qint32>(m_buffer, qint32(list.size()) - 1);
    for (QVariant &element : list) {
        if (element.typeId() == QMetaType::QByteArray) {
            QByteArray bytes = std::move(*static_cast<QByteArray *>(element.data()));
            element = QVariant();
            writeByteArray(std::move(bytes));
        } else {
            writeValue(element, 0, 1);
        }
    }
}

void TDataBlock::writeByteArray(QByteArray &&bytes)
{
    // Below this a copy costs less than reshaping the buffer.
    constexpr qsizetype adoptFrom = 64 * 1024;
    // The value's own words and what the block holds go into the room in
    // front of the bytes; without that room putting them there would copy
    // the bytes anyway, and appending copies them once.
    constexpr qsizetype valueHeader = 4 + 4 + 4 + 4 + 4;
    // Adopting needs bytes that nobody else shares and room in front for everything the block
    // holds plus the 20 bytes of value words. A buffer of 100 bytes needs 120 free bytes at the
    // start of the array.
    if (bytes.size() < adoptFrom || !bytes.isDetached() || bytes.size() > KzBlock::MaxPayloadSize
        || bytes.data_ptr().freeSpaceAtBegin() < m_buffer.size() + valueHeader) {
        writeVariant(bytes);
        return;
    }
    // front carries all of m_buffer, header included, so offsets stay the same and m_readPos still
    // points to the same byte after the swap. For 65536 bytes the last two words are 65535, the
    // high bound, and 65536, the byte count.
    QByteArray front = m_buffer;
    appendLE<quint32>(front, quint32(OleType::Array | OleType::UI1));
    appendLE<qint32>(front, 1);
    appendLE<qint32>(front, 0);
    appendLE<qint32>(front, qint32(bytes.size()) - 1);
    appendLE<qint32>(front, qint32(bytes.size()));
    bytes.prepend(front);
    m_buffer = std::move(bytes);
}

void TDataBlock::writeValue(const QVariant &given, quint16 byRefFlag, int depth)
{
    // readValue enforces the same limit, so deeper nesting is refused here and not first by the
    // receiver.
    if (depth > KzBlock::MaxNesting)
        kzThrowUnsupportedVariant(OleType::Variant);
    const QVariant value = narrowedWideInteger(given);
    const quint16 type = wireTypeOf(value);
    if (type & OleType::Array) {
        writeArray(value, byRefFlag, depth);
        return;
    }
    switch (type) {
    case OleType::Empty:
    case OleType::Null: appendLE<quint32>(m_buffer, type); return;
    case OleType::BStr: {
        const QString text = value.toString();
        appendLE<quint32>(m_buffer, quint32(type | byRefFlag));
        // The count is in UTF-16 units, not bytes: "ab" is 2 followed by 61 00 62 00.
        appendLE<qint32>(m_buffer, qint32(text.size()));
        for (QChar c : text)
            appendLE<quint16>(m_buffer, c.unicode());
        return;
    }
    case OleType::Dispatch:
        if (byRefFlag)
            kzThrowUnsupportedVariant(quint16(type | byRefFlag));
        appendLE<quint32>(m_buffer, type);
        appendLE<qint32>(m_buffer, value.value<KzObjectRef>().index);
        return;
    default: break;
    }
    if (rawSize(type) == 0)
        kzThrowUnsupportedVariant(quint16(type | byRefFlag));
    appendLE<quint32>(m_buffer, quint32(type | byRefFlag));
    appendRaw(m_buffer, type, value);
}

void TDataBlock::writeArray(const QVariant &value, quint16 byRefFlag, int depth)
{
    const int id = value.typeId();
    if (id == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        appendLE<quint32>(m_buffer, quint32(OleType::Array | OleType::UI1 | byRefFlag));
        appendLE<qint32>(m_buffer, 1);
        appendLE<qint32>(m_buffer, 0);
        appendLE<qint32>(m_buffer, qint32(bytes.size()) - 1);
        appendLE<qint32>(m_buffer, qint32(bytes.size()));
        m_buffer.append(bytes);
        return;
    }
    KzVariantArray array;
    if (id == qMetaTypeId<KzVariantArray>()) {
        array = value.value<KzVariantArray>();
    } else {
        array.elements = value.toList();
        array.lowBounds = {0};
        array.highBounds = {qint32(array.elements.size()) - 1};
    }
    const quint16 elementType = array.elementType & OleType::TypeMask;
    const quint16 typeWord = quint16(OleType::Array | elementType | byRefFlag);
    if (!isRawArrayElement(elementType) && !isValueArrayElement(elementType))
        kzThrowUnsupportedVariant(typeWord);
    const int dims = int(array.lowBounds.size());
    qint64 count = dims > 0 ? 1 : 0;
    if (dims != array.highBounds.size())
        kzThrowUnsupportedVariant(typeWord);
    for (int i = 0; i < dims; ++i) {
        // Bounds are inclusive and subtracted in 64 bits: 1 to 3 and 0 to 1 give 3 * 2 = 6
        // elements. A high bound one below the low one is an empty dimension and is allowed.
        const qint64 extent = qint64(array.highBounds[i]) - array.lowBounds[i] + 1;
        if (extent < 0)
            kzThrowUnsupportedVariant(typeWord);
        count *= extent;
    }
    if (count != array.elements.size())
        kzThrowUnsupportedVariant(typeWord);

    // Shape and element type are checked before this first append, so an array refused for them
    // adds no words of its own.
    appendLE<quint32>(m_buffer, typeWord);
    appendLE<qint32>(m_buffer, dims);
    for (qint32 low : array.lowBounds)
        appendLE<qint32>(m_buffer, low);
    for (qint32 high : array.highBounds)
        appendLE<qint32>(m_buffer, high);
    if (isRawArrayElement(elementType)) {
        appendLE<qint32>(m_buffer, qint32(count * rawSize(elementType)));
        // Elements go out in the array's type, whatever type each variant has, so appendRaw
        // converts them.
        for (const QVariant &element : std::as_const(array.elements))
            appendRaw(m_buffer, elementType, element);
        return;
    }
    for (const QVariant &element : std::as_const(array.elements))
        writeValue(element, 0, depth + 1);
}

QVariant TDataBlock::readVariant(bool *byRef, bool *variantRef)
{
    // This only peeks at the type word, and has to do so before readValue moves the read position.
    // With fewer than four bytes left it gives false, and readValue then throws.
    if (variantRef)
        *variantRef =
            bytesLeft() >= 4 && (fromLE<quint32>(m_buffer.constData() + m_readPos) & 0xFFFF) == OleType::ByRef;
    bool ref = false;
    QVariant value = readValue(&ref, 0);
    if (byRef)
        *byRef = ref;
    return value;
}

QVariant TDataBlock::takeLastVariant()
{
    // Type word, one dimension, its bounds, the byte count.
    constexpr int arrayHeader = 4 + 4 + 8 + 4;
    // An unshared buffer can be handed over as the value itself. The strict comparison sends an
    // empty array down the ordinary path and makes sure the 20 header bytes are there to peek at.
    if (bytesLeft() > arrayHeader && m_buffer.isDetached()) {
        const char *p = m_buffer.constData() + m_readPos;
        const qint32 count = fromLE<qint32>(p + 16);
        // The shortcut needs a one-dimensional byte array from 0 that fills the rest of the
        // payload exactly: 100 bytes mean high bound 99, count 100 and 120 bytes left. Anything
        // else, damaged input included, falls through to readVariant.
        if ((fromLE<quint32>(p) & 0xFFFF) == quint32(OleType::Array | OleType::UI1) && fromLE<qint32>(p + 4) == 1
            && fromLE<qint32>(p + 8) == 0 && qint64(fromLE<qint32>(p + 12)) + 1 == count
            && qint64(count) == bytesLeft() - arrayHeader) {
            QByteArray bytes = std::move(m_buffer);
            bytes.remove(0, m_readPos + arrayHeader);
            // The move took the header room with it; clear() restores it and resets the read
            // position. Nothing unread is lost, as the value reached the end of the payload.
            clear();
            return bytes;
        }
    }
    return readVariant();
}

QVariant TDataBlock::readValue(bool *byRef, int depth)
{
    // Nested arrays and bare ByRef words each add a level, so damaged input can't recurse without
    // end.
    if (depth > KzBlock::MaxNesting)
        kzThrowInvalidDataPacket();
    const quint32 word = fromLE<quint32>(take(4));
    const quint16 type = quint16(word & 0xFFFF);
    if (type == OleType::ByRef) {
        *byRef = true;
        bool inner = false;
        return readValue(&inner, depth + 1);
    }
    if (type & OleType::ByRef)
        *byRef = true;
    // What is left after removing base type and ByRef may only be Array or nothing; any other flag
    // is refused.
    const quint16 flags = type & ~quint16(OleType::TypeMask | OleType::ByRef);
    const quint16 base = type & OleType::TypeMask;
    if (flags == OleType::Array)
        return readArray(base, depth);
    if (flags != 0)
        kzThrowUnsupportedVariant(type);
    switch (base) {
    case OleType::Empty: return QVariant();
    case OleType::Null: return kzNull();
    case OleType::BStr: {
        const qint32 count = fromLE<qint32>(take(4));
        // Checked in 64 bits before the string is allocated: a count of 1073741824 would need 2^31
        // bytes, which a signed 32-bit product can't hold.
        if (count < 0 || qint64(count) * 2 > bytesLeft())
            kzThrowInvalidDataPacket();
        const char *p = take(qint64(count) * 2);
        QString text(count, Qt::Uninitialized);
        for (qint32 i = 0; i < count; ++i)
            text[i] = QChar(fromLE<quint16>(p + 2 * i));
        if (count == 0)
            text = QLatin1String(""); // empty, never null
        return text;
    }
    case OleType::Dispatch:
        if (type & OleType::ByRef)
            kzThrowUnsupportedVariant(type);
        return QVariant::fromValue(KzObjectRef{fromLE<qint32>(take(4))});
    default: break;
    }
    return readScalar(type);
}

QVariant TDataBlock::readScalar(quint16 type)
{
    // type may still carry ByRef; it is kept for the error message, while the base type alone
    // picks size and decoding.
    const quint16 base = type & OleType::TypeMask;
    const int size = rawSize(base);
    if (size == 0)
        kzThrowUnsupportedVariant(type);
    return decodeRaw(base, take(size));
}

QVariant TDataBlock::readArray(quint16 elementType, int depth)
{
    const quint16 typeWord = quint16(OleType::Array | elementType);
    const bool raw = isRawArrayElement(elementType);
    if (!raw && !isValueArrayElement(elementType))
        kzThrowUnsupportedVariant(typeWord);
    const qint32 dims = fromLE<qint32>(take(4));
    if (dims < 1 || dims > 64 || qint64(dims) * 8 > bytesLeft())
        kzThrowInvalidDataPacket();
    KzVariantArray array;
    array.elementType = elementType;
    const char *bounds = take(qint64(dims) * 8);
    qint64 count = 1;
    for (qint32 i = 0; i < dims; ++i) {
        const qint32 low = fromLE<qint32>(bounds + 4 * i);
        const qint32 high = fromLE<qint32>(bounds + 4 * (dims + i));
        const qint64 extent = qint64(high) - low + 1;
        if (extent < 0)
            kzThrowInvalidDataPacket();
        // count is held to bytesLeft() after each dimension, so the next product, with an extent
        // of at most 2^32, stays within 64 bits.
        count *= extent;
        // Every element needs at least one byte (raw) or a type word: a count
        // beyond what the payload can hold is damage, caught before allocating.
        if (count > bytesLeft())
            kzThrowInvalidDataPacket();
        array.lowBounds.append(low);
        array.highBounds.append(high);
    }
    // These come back as an ordinary QByteArray or QVariantList, without their element type. Other
    // shapes, such as bounds 1 to 3, need KzVariantArray to keep their bounds.
    const bool plain = dims == 1 && array.lowBounds[0] == 0;
    if (raw) {
        const int size = rawSize(elementType);
        const qint32 byteCount = fromLE<qint32>(take(4));
        if (qint64(byteCount) != count * size)
            kzThrowInvalidDataPacket();
        const char *p = take(byteCount);
        if (plain && elementType == OleType::UI1)
            return QByteArray(p, byteCount);
        array.elements.reserve(count);
        for (qint64 i = 0; i < count; ++i)
            array.elements.append(decodeRaw(elementType, p + i * size));
    } else {
        // Each element has at least a four-byte type word, so a count that can't fit is refused
        // before reserve().
        if (count * 4 > bytesLeft())
            kzThrowInvalidDataPacket();
        array.elements.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            bool ignored = false;
            array.elements.append(readValue(&ignored, depth + 1));
        }
    }
    if (plain)
        return array.elements;
    return QVariant::fromValue(array);
}

// These are the type ids decodeRaw gives for the six integer types; booleans and 64-bit integers
// do not count.
bool kzIsWireInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::SChar:
    case QMetaType::UChar: return true;
    default: return false;
    }
}

qint32 TDataBlock::readInteger()
{
    const QVariant value = readVariant();
    if (!kzIsWireInteger(value))
        kzThrowInvalidDataPacket();
    // A UI4 value above 2147483647 keeps its bits and changes sign: 4294967295 becomes -1.
    return qint32(value.toLongLong());
}

QString TDataBlock::readText()
{
    // An empty string is accepted, an empty or null variant is not. The value has been consumed
    // even when the type check throws.
    const QVariant value = readVariant();
    if (value.typeId() != QMetaType::QString)
        kzThrowInvalidDataPacket();
    return value.toString();
}
