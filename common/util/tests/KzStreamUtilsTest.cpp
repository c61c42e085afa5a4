/*
 * Checks the conversions between raw bytes, hex text and variants, in both directions. Hex reading
 * is lenient and fills a caller's array, whereas variant reading throws KzError on a value that is
 * not a byte. Null and empty inputs are tried separately because each conversion has its own
 * answer for them.
 */
#include "common/util/KzStreamUtils.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

#include <gtest/gtest.h>

TEST(KzStreamUtils, StreamToHexWritesUpperCasePairs)
{
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end.
    EXPECT_EQ(StreamToHex(QByteArray("\x00\x0a\xff\x7f", 4)), QStringLiteral("000AFF7F"));
    EXPECT_EQ(StreamToHex(QByteArray()), QString());
}

TEST(KzStreamUtils, HexToStreamConvertsPairsAndStopsAtTheFirstBadOne)
{
    // The size follows from the number of whole pairs before any digit is read: "41ZZ42" has three
    // pairs, giving three bytes of which only the first is filled.
    const struct
    {
        const char *text;
        QByteArray expected;
    } cases[] = {
        {"000AFF7F", QByteArray("\x00\x0a\xff\x7f", 4)},
        {"0aff", QByteArray("\x0a\xff", 2)},
        {"ABC", QByteArray("\xab", 1)}, // odd last digit ignored
        {"A", QByteArray()},
        {"41ZZ42", QByteArray("\x41\x00\x00", 3)}, // stops at "ZZ"; the rest stays zero
        {"4 4142", QByteArray("\x00\x00\x00", 3)},
    };
    for (const auto &c : cases) {
        // Old content must be replaced entirely, even when the result is empty.
        QByteArray stream("previous content");
        EXPECT_TRUE(HexToStream(QString::fromLatin1(c.text), &stream)) << c.text;
        EXPECT_EQ(stream, c.expected) << c.text;
    }
    // Empty text is a failure that leaves the target alone, unlike "A", which succeeds and empties
    // it.
    QByteArray untouched("keep");
    EXPECT_FALSE(HexToStream(QString(), &untouched));
    EXPECT_EQ(untouched, QByteArray("keep"));
    EXPECT_FALSE(HexToStream(QStringLiteral("41"), nullptr));
}

TEST(KzStreamUtils, HexRoundTripOfEveryByte)
{
    QByteArray all;
    // Covers bytes above 127, which are negative where char is signed.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    QByteArray back;
    ASSERT_TRUE(HexToStream(StreamToHex(all), &back));
    EXPECT_EQ(back, all);
}

TEST(KzStreamUtils, BytesAndVariants)
{
    const QByteArray bytes("\x01\x00\xfe", 3);
    const QVariant variant = BytesToVariant(bytes);
    EXPECT_EQ(kzOleTypeOf(variant), quint16(OleType::Array | OleType::UI1));
    EXPECT_EQ(VariantToBytes(variant), bytes);
    EXPECT_EQ(VariantToBytes(QVariantList{1, 0, 254}), bytes);
    EXPECT_TRUE(VariantToBytes(QVariant()).isEmpty());
    EXPECT_TRUE(VariantToBytes(kzNull()).isEmpty());
    // 256 does not fit a byte and must raise, not wrap to 0.
    EXPECT_THROW(VariantToBytes(QVariantList{1, 256}), KzError);
    EXPECT_THROW(VariantToBytes(QVariantList{QStringLiteral("x")}), KzError);
    EXPECT_THROW(VariantToBytes(QVariant(42)), KzError);
}
