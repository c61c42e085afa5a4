/*
 * Checks with plain values, without a database, how the next serial number follows from the
 * highest one in use, where its length stops it, and which series names are known.
 */
#include <gtest/gtest.h>

#include "client/core/KzSerialNumbers.h"
#include "common/types/KzError.h"

// The highest number is raised by one and padded with zeros: "12" with length 8 gives "00000013".
// A text that is no number, such as "ABC", counts as no number in use, and length 0 still yields
// "1".
TEST(SerialNumbers, TheNextTailFollowsTheHighestInUse)
{
    struct Case
    {
        QString highest;
        int len;
        QString next;
    };
    const Case cases[] = {
        {"", 8, "00000001"},
        {"00000009", 8, "00000010"},
        {"00000005", 8, "00000006"},
        {"12", 8, "00000013"},
        {"ABC", 8, "00000001"},
        {"", 1, "1"},
        {"", 0, "1"},
        {"8", 1, "9"},
        {"99999998", 8, "99999999"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KzSerialNumbers::GetSerialNO(c.highest, c.len), c.next) << c.highest.toStdString() << " " << c.len;
}

TEST(SerialNumbers, ANumberThatOutgrowsItsLengthIsRefused)
{
    // The third pair is the largest signed 64-bit value: thirty digits would have room for its
    // successor, but the integer does not.
    for (const auto &[highest, len] : {std::pair{"99999999", 8}, {"9", 1}, {"9223372036854775807", 30}}) {
        try {
            KzSerialNumbers::GetSerialNO(QString::fromLatin1(highest), len);
            ADD_FAILURE() << highest;
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("超出最大编号范围！"));
        }
    }
}

TEST(SerialNumbers, MaxStrIsLenNines)
{
    EXPECT_EQ(KzSerialNumbers::GetMaxStr(8), QStringLiteral("99999999"));
    EXPECT_EQ(KzSerialNumbers::GetMaxStr(1), QStringLiteral("9"));
    EXPECT_EQ(KzSerialNumbers::GetMaxStr(0), QString());
    EXPECT_EQ(KzSerialNumbers::GetMaxStr(-3), QString());
}

TEST(SerialNumbers, KnowsTheElevenKinds)
{
    const char *keys[] = {"CustomerNO",       "ProvideNO", "ChannelNO",   "ContractNO",  "QuoteNO",  "Sale_OrderNO",
                          "Saleback_OrderNO", "StockNO",   "StockbackNO", "RedressalNO", "ProductNO"};
    for (const char *key : keys)
        EXPECT_NE(kzSerialKind(QString::fromLatin1(key)), nullptr) << key;
    // The lookup is case-sensitive and gives a null pointer for an unknown key.
    EXPECT_EQ(kzSerialKind(QStringLiteral("customerno")), nullptr);
}
