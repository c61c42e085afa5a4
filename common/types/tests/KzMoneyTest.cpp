#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

#include <gtest/gtest.h>

#include <limits>

TEST(KzMoney, ParsesAndPrintsExactly)
{
    struct Case { const char *text; qint64 units; const char *printed; };
    const Case cases[] = {
        {"0", 0, "0"},
        {"12.5", 125000, "12.5"},
        {"-0.0001", -1, "-0.0001"},
        {"922337203685477.5807", 9223372036854775807LL, "922337203685477.5807"},
        {"+3.10", 31000, "3.1"},
    };
    for (const Case &c : cases) {
        KzMoney m;
        ASSERT_TRUE(KzMoney::fromString(QString::fromLatin1(c.text), &m)) << c.text;
        EXPECT_EQ(m.units(), c.units) << c.text;
        EXPECT_EQ(m.toString(), QString::fromLatin1(c.printed)) << c.text;
    }
}

TEST(KzMoney, RefusesMalformedText)
{
    for (const char *bad : {"", "-", ".", "1.23456", "1,5", "1.2.3", "abc", "9223372036854775808"}) {
        KzMoney m = KzMoney::fromUnits(7);
        EXPECT_FALSE(KzMoney::fromString(QString::fromLatin1(bad), &m)) << bad;
        EXPECT_EQ(m.units(), 7) << bad;
    }
}

TEST(KzMoney, FromDoubleRoundsHalfAwayFromZero)
{
    EXPECT_EQ(KzMoney::fromDouble(0.00005).units(), 1);
    EXPECT_EQ(KzMoney::fromDouble(-0.00005).units(), -1);
    EXPECT_EQ(KzMoney::fromDouble(19.99).units(), 199900);
}

TEST(KzVariant, NullIsDistinctFromEmptyText)
{
    EXPECT_TRUE(kzIsNull(QVariant()));
    EXPECT_TRUE(kzIsNull(kzNull()));
    EXPECT_FALSE(kzIsNull(QVariant(QString())));
    EXPECT_FALSE(kzIsNull(QVariant(QString(""))));
    EXPECT_TRUE(kzIsUnassigned(QVariant()));
    EXPECT_FALSE(kzIsUnassigned(kzNull()));
}

TEST(KzVariant, OleTypeCodes)
{
    EXPECT_EQ(kzOleTypeOf(QVariant()), OleType::Empty);
    EXPECT_EQ(kzOleTypeOf(kzNull()), OleType::Null);
    EXPECT_EQ(kzOleTypeOf(QVariant(QStringLiteral("x"))), OleType::BStr);
    EXPECT_EQ(kzOleTypeOf(QVariant(3)), OleType::I4);
    EXPECT_EQ(kzOleTypeOf(QVariant(2.5)), OleType::R8);
    EXPECT_EQ(kzOleTypeOf(QVariant(true)), OleType::Bool);
    EXPECT_EQ(kzOleTypeOf(QVariant::fromValue(KzMoney::fromUnits(1))), OleType::Currency);
    EXPECT_EQ(kzOleTypeOf(QVariant(QByteArray("ab"))), OleType::Array | OleType::UI1);
    EXPECT_EQ(kzOleTypeOf(QVariant(QVariantList{1, 2})), OleType::Array | OleType::Variant);
    EXPECT_EQ(kzOleTypeOf(QVariant(QDateTime::currentDateTime())), OleType::Date);
}

TEST(KzVariant, OleDateRoundTrip)
{
    EXPECT_DOUBLE_EQ(kzToOleDate(kzWallClock(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(kzToOleDate(kzWallClock(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_DOUBLE_EQ(kzToOleDate(kzWallClock(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    for (const QDateTime &dt : {kzWallClock(QDate(2010, 8, 25), QTime(13, 45, 12, 345)),
                                kzWallClock(QDate(1899, 12, 29), QTime(6, 0)),
                                kzWallClock(QDate(1800, 1, 1), QTime(23, 59, 59, 999))})
        EXPECT_EQ(kzFromOleDate(kzToOleDate(dt)), dt) << dt.toString().toStdString();
}

TEST(KzVariant, OleDatesOutsideTheCalendarGiveNoDate)
{
    for (const double outside : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1e300, -1e300, 2958466.0, -693594.0,
                                 9.3e18, -9.3e18})
        EXPECT_FALSE(kzFromOleDate(outside).isValid()) << outside;
    const struct { double ole; QDateTime expected; } edges[] = {
        {-693593.5, kzWallClock(QDate(1, 1, 1), QTime(12, 0))},
        {-693593.0, kzWallClock(QDate(1, 1, 1), QTime(0, 0))},
        {2958465.5, kzWallClock(QDate(9999, 12, 31), QTime(12, 0))},
    };
    for (const auto &edge : edges)
        EXPECT_EQ(kzFromOleDate(edge.ole), edge.expected) << edge.ole;
}
