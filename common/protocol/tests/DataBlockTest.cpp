/*
 * Pins down the byte encoding of TDataBlock from both sides. Values are written into one block and
 * read from another that was given the same payload, or the payload is compared with bytes put
 * together by hand from little-endian words. Damaged and unsupported input is checked by the text
 * of the error it raises. The last tests compare the calls that take or adopt a buffer with plain
 * reading and writing, and use buffer addresses to tell adoption from copying.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QtEndian>

#include "ProtocolTestSupport.h"
#include "common/protocol/DataBlock.h"
#include "common/protocol/tests/ProtocolTestBytes.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

// Gives the text as 16-bit code units, low byte first, without a count or terminator; a caller
// puts the count in front itself. A character outside the basic plane takes two units, so four
// bytes.
QByteArray utf16(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const quint16 u = qToLittleEndian(c.unicode());
        out.append(reinterpret_cast<const char *>(&u), 2);
    }
    return out;
}

// Writes the value into one block and reads it from a second, so no read position or state of the
// writer can help the reader. The check on bytesLeft catches a reader that gives the right value
// but stops short of its end, which would put the next value out of step. cameByRef receives what
// readVariant reports about the by-reference flag.
QVariant roundTrip(const QVariant &value, bool byRef = false, bool variantRef = false, bool *cameByRef = nullptr)
{
    TDataBlock block(0xDA02);
    block.writeVariant(value, byRef, variantRef);
    TDataBlock received(0xDA02);
    received.setPayload(block.payload());
    const QVariant back = received.readVariant(cameByRef);
    EXPECT_EQ(received.bytesLeft(), 0);
    return back;
}

// Decodes hand-made bytes as one value. Errors pass through to the caller, which is what the tests
// for refused and damaged input look at.
QVariant readPayload(const QByteArray &payload)
{
    TDataBlock block(0xDA02);
    block.setPayload(payload);
    return block.readVariant();
}

} // namespace

TEST(DataBlock, EveryCarriedTypeRoundTripsWithItsTypeAndValue)
{
    // The bounds are inclusive: 1..2 and 0..2 make 2 * 3 = 6 elements. Low bounds other than zero,
    // here and in the text array with 5..6, show that the bounds themselves travel and not just
    // the lengths.
    KzVariantArray matrix;
    matrix.elementType = OleType::I4;
    matrix.lowBounds = {1, 0};
    matrix.highBounds = {2, 2};
    matrix.elements = {1, 2, 3, 4, 5, 6};
    KzVariantArray texts;
    texts.elementType = OleType::BStr;
    texts.lowBounds = {5};
    texts.highBounds = {6};
    texts.elements = {QStringLiteral("a"), QStringLiteral("乙")};

    // The unsigned values lie above the range of the signed type of the same width (250, 65000,
    // 4000000000), so a mix-up of the two would show. The date in 1899 falls before day zero of
    // the wire format, 1899-12-30. The byte array is given its length of 9 because its leading
    // zero byte would otherwise end it.
    const QList<QVariant> values = {
        QVariant(),
        kzNull(),
        QVariant(QStringLiteral("客户 Customers")),
        QVariant::fromValue<short>(-1234),
        QVariant(int(-2000000000)),
        QVariant(1.5f),
        QVariant(-123456.789012),
        QVariant::fromValue(KzMoney::fromUnits(-1234567890123LL)),
        QVariant(kzWallClock(QDate(2010, 8, 25), QTime(13, 14, 15))),
        QVariant(kzWallClock(QDate(1899, 12, 29), QTime(6, 0))),
        QVariant(true),
        QVariant(false),
        QVariant::fromValue<signed char>(-7),
        QVariant::fromValue<uchar>(250),
        QVariant::fromValue<ushort>(65000),
        QVariant::fromValue<uint>(4000000000u),
        QVariant::fromValue(KzObjectRef{3}),
        QVariant::fromValue(KzVariantError{int(0x80020004)}),
        QVariant(QByteArray("\x00\x01packet\xff", 9)),
        QVariant(QVariantList{1, QStringLiteral("x"), kzNull(), QVariantList{QByteArray("in"), QVariant()}}),
        QVariant(QVariantList{}),
        QVariant::fromValue(matrix),
        QVariant::fromValue(texts),
    };
    for (const QVariant &value : values) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        const QVariant back = roundTrip(value);
        // Compared apart from the value, since QVariant can find two numbers of different types
        // equal: a short that came back as an int would pass the next check.
        EXPECT_EQ(back.typeId(), value.typeId());
        EXPECT_EQ(back, value);
    }
}

// Three states must stay apart: text without characters, null and unassigned. A null QString is
// written as text and comes back empty but not null, so it cannot be mistaken for kzNull().
TEST(DataBlock, NullAndEmptyTextStayDifferent)
{
    const QVariant empty = roundTrip(QVariant(QString()));
    EXPECT_EQ(empty.typeId(), QMetaType::QString);
    EXPECT_FALSE(empty.toString().isNull());
    EXPECT_TRUE(empty.toString().isEmpty());
    EXPECT_TRUE(kzIsNull(roundTrip(kzNull())));
    EXPECT_FALSE(kzIsUnassigned(roundTrip(kzNull())));
    EXPECT_TRUE(kzIsUnassigned(roundTrip(QVariant())));
    EXPECT_EQ(roundTrip(QVariant(QByteArray())).toByteArray(), QByteArray());
}

TEST(DataBlock, CreateCallBytesAreExact)
{
    const QString guid = QStringLiteral("{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}");
    TDataBlock block(0xDA04);
    block.writeVariant(guid);
    // Type word 8, then the length in code units, not bytes: the 38 characters take 76 bytes,
    // which makes a payload of 4 + 4 + 76 = 84. The frame puts the signature and that 84 in front,
    // so 92 bytes go out.
    const QByteArray payload = le32(8) + le32(38) + utf16(guid);
    EXPECT_EQ(payload.size(), 4 + 4 + 76);
    EXPECT_EQ(block.payload(), payload);
    EXPECT_EQ(block.frame(), le32(0x0000DA04) + le32(quint32(payload.size())) + payload);
}

TEST(DataBlock, WireFormsOfScalarsAndArrays)
{
    struct Case
    {
        const char *name;
        QVariant value;
        QByteArray bytes;
    };
    // Money is a 64-bit count of ten-thousandths: 1.5 is 15000, or 0x3A98, stored as 98 3a and six
    // zero bytes. A byte array has five words before its data: type, number of dimensions, low
    // bound, high bound and byte count. A variant list has the first four and no count; its
    // elements follow, each with its own type word.
    const QList<Case> cases = {
        {"empty", QVariant(), le32(0)},
        {"null", kzNull(), le32(1)},
        {"int", QVariant(int(-2)), le32(3) + le32(0xFFFFFFFE)},
        {"bool true", QVariant(true), le32(11) + QByteArray("\xff\xff", 2)},
        {"bool false", QVariant(false), le32(11) + QByteArray("\x00\x00", 2)},
        {"money 1.5", QVariant::fromValue(KzMoney::fromUnits(15000)),
         le32(6) + QByteArray("\x98\x3a\x00\x00\x00\x00\x00\x00", 8)},
        {"object", QVariant::fromValue(KzObjectRef{0}), le32(9) + le32(0)},
        {"bytes", QVariant(QByteArray("AB")), le32(0x2011) + le32(1) + le32(0) + le32(1) + le32(2) + "AB"},
        {"variant list", QVariant(QVariantList{7}), le32(0x200C) + le32(1) + le32(0) + le32(0) + le32(3) + le32(7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDataBlock block;
        block.writeVariant(c.value);
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(block.payload().toHex(), c.bytes.toHex());
    }
    // A date is 64-bit float days since 1899-12-30.
    TDataBlock date;
    // January 1, 1900 is two days after 1899-12-30, and noon adds half a day: 2.5.
    date.writeVariant(kzWallClock(QDate(1900, 1, 1), QTime(12, 0)));
    double days;
    // The number starts behind the 4-byte type word; memcpy reads it whatever its alignment.
    std::memcpy(&days, date.payload().constData() + 4, 8);
    EXPECT_EQ(date.payload().left(4), le32(7));
    EXPECT_DOUBLE_EQ(qFromLittleEndian(days), 2.5);
}

TEST(DataBlock, ByReferenceForms)
{
    // Text by reference keeps the flag in its own type word.
    TDataBlock text;
    text.writeVariant(QStringLiteral("Log"), true);
    EXPECT_EQ(text.payload(), le32(0x4008) + le32(3) + utf16(QStringLiteral("Log")));
    // A variant variable by reference is 0x4000 and the whole value after it.
    TDataBlock variant;
    variant.writeVariant(QVariant(int(5)), true, true);
    EXPECT_EQ(variant.payload(), le32(0x4000) + le32(3) + le32(5));

    // Written by reference in both forms, the flag in the type word and the variant wrapper, a
    // value must come back equal and with the flag reported.
    const QList<QVariant> values = {QStringLiteral("Log"), 5, QVariant(), kzNull(), QByteArray("xy"),
                                    QVariantList{1, 2}};
    for (const QVariant &value : values) {
        for (bool variantRef : {false, true}) {
            bool cameByRef = false;
            const QVariant back = roundTrip(value, true, variantRef, &cameByRef);
            EXPECT_TRUE(cameByRef);
            EXPECT_EQ(back, value);
        }
    }
    // Starts as true, so the check fails if the reader leaves the flag alone instead of clearing
    // it for a plain value.
    bool byRef = true;
    roundTrip(QStringLiteral("v"), false, false, &byRef);
    EXPECT_FALSE(byRef);
}

TEST(DataBlock, WhatTheEncodingCannotCarryIsRefused)
{
    TDataBlock block;
    EXPECT_EQ(errorOf([&] { block.writeVariant(QVariant(QTime(1, 2))); }),
              QStringLiteral("Unsupported variant type: 000D"));
    // An object reference can be written by value, as type 9, but not by reference: the flag
    // 0x4000 makes it 4009 in the message.
    EXPECT_EQ(errorOf([&] { block.writeVariant(QVariant::fromValue(KzObjectRef{1}), true); }),
              QStringLiteral("Unsupported variant type: 4009"));

    // The message shows the type word as four hex digits, so 20 reads 0014. Type 12 is refused as
    // the type of a single value although 0x200C, the array of it, is accepted elsewhere in these
    // tests.
    const QList<QPair<QByteArray, QString>> incoming = {
        {le32(13), QStringLiteral("Unsupported variant type: 000D")},
        {le32(12), QStringLiteral("Unsupported variant type: 000C")},
        {le32(20) + le32(1) + le32(0), QStringLiteral("Unsupported variant type: 0014")},
        {le32(0x4009) + le32(1), QStringLiteral("Unsupported variant type: 4009")},
        {le32(0x200D) + le32(1), QStringLiteral("Unsupported variant type: 200D")},
        {le32(0x1003) + le32(1), QStringLiteral("Unsupported variant type: 1003")},
    };
    for (const auto &[payload, message] : incoming) {
        SCOPED_TRACE(payload.toHex().constData());
        EXPECT_EQ(errorOf([&] { readPayload(payload); }), message);
    }
}

// The engine gives count(*) and integer arithmetic as 64-bit integers; a
// client that sends such a value back as a parameter gets it there as a
// 32-bit integer when it fits, and a clear refusal when it does not.
TEST(DataBlock, WideIntegersTravelNarrowedOrAreRefused)
{
    // Both ends of the 32-bit range are included. The lowest is written as -2147483647 - 1 because
    // 2147483648 does not fit an int, and negating it would give a wider type.
    const QList<QPair<QVariant, int>> fitting = {
        {QVariant(qint64(0)), 0},
        {QVariant(qint64(12345)), 12345},
        {QVariant(qint64(-2147483647 - 1)), -2147483647 - 1},
        {QVariant(qint64(2147483647)), 2147483647},
        {QVariant(quint64(7)), 7},
        {QVariant::fromValue<long>(-9), -9},
    };
    for (const auto &[value, expected] : fitting) {
        SCOPED_TRACE(value.toString().toStdString());
        const QVariant back = roundTrip(value);
        EXPECT_EQ(back.typeId(), QMetaType::Int);
        EXPECT_EQ(back.toInt(), expected);
        bool byRef = false;
        EXPECT_EQ(roundTrip(value, true, false, &byRef).toInt(), expected);
        EXPECT_TRUE(byRef);
    }
    // Inside a parameter list as well.
    const QVariant list = roundTrip(QVariantList{QVariant(qint64(3)), QStringLiteral("x")});
    EXPECT_EQ(list.toList().value(0).typeId(), QMetaType::Int);
    EXPECT_EQ(list.toList().value(0).toInt(), 3);

    // The first two lie one step beyond either end of the range. The third has all 64 bits set, so
    // cutting it to 32 bits would pass it off as -1; the refusal has to come from comparing the
    // value.
    const QList<QPair<QVariant, QString>> tooWide = {
        {QVariant(qint64(2147483648LL)), QStringLiteral("2147483648")},
        {QVariant(qint64(-2147483649LL)), QStringLiteral("-2147483649")},
        {QVariant(quint64(18446744073709551615ULL)), QStringLiteral("18446744073709551615")},
    };
    for (const auto &[value, digits] : tooWide) {
        TDataBlock block;
        EXPECT_EQ(errorOf([&] { block.writeVariant(value); }),
                  QStringLiteral("整数 %1 超出 32 位整数的范围，无法通过 TCP 传送！").arg(digits));
        // A number inside a list must be refused with the same message, not dropped or replaced by
        // null.
        EXPECT_EQ(errorOf([&] { block.writeVariant(QVariantList{value}); }),
                  QStringLiteral("整数 %1 超出 32 位整数的范围，无法通过 TCP 传送！").arg(digits));
    }
}

TEST(DataBlock, DamagedPayloadsFailBeforeAllocating)
{
    const QString invalid = QStringLiteral("Invalid data packet");
    // Counts and bounds come from the peer and must be checked against each other and against the
    // bytes that remain. In the mismatch case 0..3 means 4 bytes while the count says 2. In the
    // case after it, 0..0x7FFFFFFE agrees with the count 0x7FFFFFFF, so only the missing data
    // gives it away. The two dates are complete 8-byte floats, NaN and infinity, and have to be
    // rejected by value.
    const QList<QPair<const char *, QByteArray>> cases = {
        {"truncated type word", QByteArray("\x03\x00", 2)},
        {"truncated int", le32(3) + QByteArray("\x01", 1)},
        {"negative text count", le32(8) + le32(0xFFFFFFFF)},
        {"text count beyond payload", le32(8) + le32(0x7FFFFFFF) + "ab"},
        {"no dimensions", le32(0x200C) + le32(0)},
        {"too many dimensions", le32(0x200C) + le32(1000000)},
        {"bounds beyond payload", le32(0x200C) + le32(2) + le32(0)},
        {"high below low", le32(0x200C) + le32(1) + le32(5) + le32(2)},
        {"element count beyond payload", le32(0x200C) + le32(1) + le32(0) + le32(0x7FFFFFF0)},
        {"huge product of bounds", le32(0x2011) + le32(2) + le32(0) + le32(0) + le32(0x7FFFFFFF) + le32(0x7FFFFFFF)},
        {"byte count mismatch", le32(0x2011) + le32(1) + le32(0) + le32(3) + le32(2) + "ab"},
        {"byte count beyond payload", le32(0x2011) + le32(1) + le32(0) + le32(0x7FFFFFFE) + le32(0x7FFFFFFF)},
        {"date not a number", le32(7) + QByteArray("\x00\x00\x00\x00\x00\x00\xf8\x7f", 8)},
        {"date out of range", le32(7) + QByteArray("\x00\x00\x00\x00\x00\x00\xf0\x7f", 8)},
    };
    for (const auto &[name, payload] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(errorOf([&] { readPayload(payload); }), invalid);
    }
    // Nesting without end (a by-reference variant of a by-reference variant ...).
    QByteArray deep;
    // Each word announces another whole value behind it, so 400000 bytes describe 100000 levels. A
    // reader that calls itself for every level needs a depth limit, or it would run out of stack
    // before reaching the end of the data.
    for (int i = 0; i < 100000; ++i)
        deep += le32(0x4000);
    EXPECT_EQ(errorOf([&] { readPayload(deep); }), invalid);
}

TEST(DataBlock, ClearKeepsSignatureAndEmptiesPayload)
{
    // A cleared block is still a valid frame: the signature and a length of zero, 8 bytes in all.
    TDataBlock block(0xDA02);
    block.writeInteger(1);
    block.clear();
    EXPECT_EQ(block.signature(), 0xDA02u);
    EXPECT_EQ(block.size(), 0);
    EXPECT_EQ(block.frame(), le32(0xDA02) + le32(0));
}

// The last value of an answer: a byte array that ends the block comes out
// as readVariant gives it; anything else is read as readVariant reads it.
TEST(DataBlock, TakingTheLastValueGivesWhatReadingGives)
{
    // The factor 7 is odd, so the bytes run through all 256 values before they repeat; a copy that
    // starts a few bytes off cannot compare equal.
    QByteArray packet(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < packet.size(); ++i)
        packet[i] = char(i * 7);
    const QList<QList<QVariant>> cases = {
        {7, packet},       // an answer: status, then the packet
        {QByteArray("x")}, // one byte
        {QByteArray()},    // empty bytes: read, not taken
        {packet, 7},       // not the last value: read
        {QVariantList{1, QStringLiteral("a")}},
        {QStringLiteral("文本")},
    };
    for (const QList<QVariant> &values : cases) {
        TDataBlock sent(0xDB02);
        for (const QVariant &v : values)
            sent.writeVariant(v);
        TDataBlock read(0xDB02);
        read.setPayload(sent.payload());
        TDataBlock taken(0xDB02);
        QByteArray payload = sent.payload();
        taken.setPayload(std::move(payload));
        // Stops before the last value, which is then read from one block and taken from the other.
        // Both blocks must have moved past the same values first.
        for (qsizetype i = 0; i + 1 < values.size(); ++i) {
            read.readVariant();
            taken.readVariant();
        }
        const QVariant expected = read.readVariant();
        const QVariant got = taken.takeLastVariant();
        EXPECT_EQ(got.typeId(), expected.typeId());
        EXPECT_EQ(got, expected);
        // A null and an empty QByteArray compare equal, so the difference needs its own check.
        EXPECT_EQ(got.toByteArray().isNull(), expected.toByteArray().isNull());
        EXPECT_EQ(taken.bytesLeft(), 0);
    }
    // A shared block's bytes are copied, not taken: the other holder keeps them.
    TDataBlock sent(0xDB02);
    sent.writeVariant(packet);
    const QByteArray payload = sent.payload();
    TDataBlock shared(0xDB02);
    shared.setPayload(payload);
    // The copy is made before the value is taken and still stands at the start, so it can read the
    // whole packet afterwards.
    TDataBlock alias = shared;
    EXPECT_EQ(shared.takeLastVariant().toByteArray(), packet);
    EXPECT_EQ(alias.readVariant().toByteArray(), packet);
}

// The last value of an answer written by move: the same bytes as writing it,
// and a large packet with room in front becomes the block's buffer in place.
TEST(DataBlock, WritingTheLastValueGivesWhatWritingGives)
{
    constexpr qsizetype room = 256;
    // Removing bytes from the front of an unshared QByteArray moves its start and leaves the space
    // free before it. That space is the room in which a block can put its earlier values and the
    // array header without moving the packet.
    const auto bytesOf = [](qsizetype size, qsizetype frontRoom) {
        QByteArray bytes(size + frontRoom, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 13);
        bytes.remove(0, frontRoom);
        return bytes;
    };
    // More than the 256 bytes of room: a text of 5 or 6 code units takes 18 or 20 bytes with its
    // type and count, so the 40 texts need 10 * 18 + 30 * 20 = 780. A single integer needs 8, and
    // with the 20 bytes of the array header that fits easily.
    QList<QVariant> manyValues;
    for (int i = 0; i < 40; ++i)
        manyValues.append(QStringLiteral("前面的值%1").arg(i));
    struct Case
    {
        const char *name;
        QList<QVariant> before;
        QVariant last;
        bool adopted;
    };
    QList<Case> cases = {
        {"packet with room", {7}, bytesOf(300000, room), true},
        {"packet without room", {7}, bytesOf(300000, 0), false},
        {"more in front than the room", manyValues, bytesOf(300000, room), false},
        {"small bytes", {7}, bytesOf(100, room), false},
        {"empty bytes", {7}, QByteArray(), false},
        {"not bytes", {7}, QStringLiteral("文本"), false},
        {"a list", {}, QVariantList{1, QStringLiteral("a")}, false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDataBlock expected(0xDB02);
        for (const QVariant &v : c.before)
            expected.writeVariant(v);
        expected.writeVariant(c.last);
        TDataBlock written(0xDB02);
        for (const QVariant &v : c.before)
            written.writeVariant(v);
        const int frontSize = written.size();
        // The address is noted before the value is moved away, and through constData, which does
        // not detach the bytes into a copy.
        const char *lastBytes = c.last.typeId() == QMetaType::QByteArray
            ? static_cast<const QByteArray *>(c.last.constData())->constData()
            : nullptr;
        // Only the moved value holds its bytes, as an answer holds its result.
        written.writeLastVariant(std::move(c.last));
        EXPECT_EQ(written.frame(), expected.frame());
        // The packet's data begins 20 bytes behind the earlier values, after the five words of the
        // array header. If it still has its old address there, the buffer was adopted; equal
        // frames alone would not tell that from a copy.
        EXPECT_EQ(lastBytes && written.payloadData() + frontSize + 20 == lastBytes, c.adopted);
    }
    // Bytes another holder still has are copied: the holder keeps them whole.
    const QByteArray kept = bytesOf(300000, room);
    TDataBlock block(0xDB02);
    block.writeInteger(7);
    block.writeLastVariant(QVariant(kept));
    // The offset is 8 bytes for the integer and 20 for the array header. A different address shows
    // that the block did not write into the buffer it shares with kept.
    EXPECT_NE(block.payloadData() + 8 + 20, kept.constData());
    EXPECT_EQ(block.payload().mid(8 + 20), kept);
    // Compared with freshly made bytes, since a change made through the shared buffer would alter
    // kept and the block alike.
    EXPECT_EQ(kept, bytesOf(300000, room));
}

// A list taken by the block (the changes of a save): the same bytes as
// writing it, values written behind it; a large packet with room in front
// (and some behind, as an encoded packet's buffer has) that only the list
// holds becomes the block's buffer in place, one another holder keeps is
// copied and stays whole.
TEST(DataBlock, TakingAListGivesWhatWritingGives)
{
    constexpr qsizetype room = 256;
    // Leaves room at both ends: 300512 bytes are cut to 300256, which keeps the capacity behind,
    // and then to 300000 by removing the front. The seed gives each packet its own content, so two
    // packets in the wrong order would not compare equal.
    const auto bytesOf = [](qsizetype size, qsizetype frontRoom, int seed) {
        QByteArray bytes(size + frontRoom + room, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 13 + seed);
        bytes.truncate(size + frontRoom);
        bytes.remove(0, frontRoom);
        return bytes;
    };
    struct Case
    {
        const char *name;
        QVariant value;
        bool adopted; // the first element's bytes become the buffer
    };
    QList<Case> cases = {
        {"one packet with room", QVariantList{bytesOf(300000, room, 1)}, true},
        {"a null and a packet", QVariantList{kzNull(), bytesOf(300000, room, 2)}, false},
        // The second is appended behind the first, which then moves.
        {"two packets", QVariantList{bytesOf(300000, room, 3), bytesOf(200000, room, 4)}, false},
        {"packet without room", QVariantList{bytesOf(300000, 0, 5)}, false},
        {"small packet", QVariantList{bytesOf(100, room, 6)}, false},
        {"empty list", QVariantList{}, false},
        {"not a list", QStringLiteral("文本"), false},
        {"bytes alone", bytesOf(300000, room, 7), false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the value between others, as in a call. In front stand 8 + 12 bytes, and the
        // headers of the list and the packet add 16 + 20, together 56 of the 256 bytes of room.
        // The two texts behind take 40 + 34 = 74, so they too fit without the buffer having to
        // grow and move.
        const auto writeAround = [](TDataBlock &block, auto &&writeValue) {
            block.writeInteger(7);
            block.writeVariant(QStringLiteral("日志"), true);
            writeValue(block);
            block.writeVariant(QStringLiteral("Document_File_ID"));
            block.writeVariant(QStringLiteral("Document_File"));
        };
        TDataBlock expected(0xDA02);
        writeAround(expected, [&](TDataBlock &b) { b.writeVariant(c.value); });
        // Stays null when the value is not a list or its first element is not a byte array; such a
        // case counts as not adopted.
        const char *firstBytes = nullptr;
        if (c.value.typeId() == QMetaType::QVariantList) {
            const auto &list = *static_cast<const QVariantList *>(c.value.constData());
            if (!list.isEmpty() && list.first().typeId() == QMetaType::QByteArray)
                firstBytes = static_cast<const QByteArray *>(list.first().constData())->constData();
        }
        QVariant taken = c.value;
        // Drops the case's own hold on the list, so that taken is the only holder. With two
        // holders the packet would have to be copied, and the first case would fail.
        c.value = QVariant();
        TDataBlock written(0xDA02);
        writeAround(written, [&](TDataBlock &b) { b.writeVariantTaking(std::move(taken)); });
        EXPECT_EQ(written.frame(), expected.frame());
        const char *front = written.payloadData();
        // Looks for the old address anywhere inside the payload rather than at a fixed offset.
        // With two packets the first is no longer there: 200000 more bytes do not fit in the room
        // behind it, so the buffer is allocated anew.
        EXPECT_EQ(firstBytes && firstBytes > front && firstBytes < front + written.size(), c.adopted);
    }
    // Bytes another holder still has are copied: the holder keeps them whole.
    const QByteArray kept = bytesOf(300000, room, 8);
    TDataBlock block(0xDA02);
    block.writeVariantTaking(QVariant(QVariantList{kept}));
    // The packet's data follows 16 bytes of list header (type, dimensions, low and high bound) and
    // 20 bytes of its own array header.
    EXPECT_EQ(block.payload().mid(16 + 20), kept);
    EXPECT_EQ(kept, bytesOf(300000, room, 8));
}
