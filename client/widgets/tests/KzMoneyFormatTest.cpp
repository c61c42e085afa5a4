/*
 * Checks how KzMoneyFormat builds its display and edit formats from the currency settings, and how
 * it turns a value into text under a given format. The first test goes through settings shared by
 * the whole class and has to restore them; the second passes each format in and does not depend on
 * them.
 */
#include <gtest/gtest.h>

#include "client/widgets/KzMoneyFormat.h"
#include "common/types/KzMoney.h"

TEST(KzMoneyFormat, FormatsFollowDecimalsAndCurrency)
{
    struct Case
    {
        int decimals;
        QString currency;
        QString display;
        QString edit;
    };
    // The currency sign goes into both sections of the display format and never into the edit
    // format. Decimals from 0 to 9 give a format; 10 and -1 give empty ones.
    const Case cases[] = {
        {2, "￥", "￥,0.00;￥,-0.00", ",0.00;,-0.00"},
        {0, "￥", "￥,0;￥,-0", ",0;,-0"},
        {0, "", ",0;,-0", ",0;,-0"},
        {9, "$", "$,0.000000000;$,-0.000000000", ",0.000000000;,-0.000000000"},
        {10, "￥", "", ""},
        {-1, "￥", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.decimals);
        KzMoneyFormat::setCurrencyDecimals(c.decimals);
        KzMoneyFormat::setCurrencyString(c.currency);
        EXPECT_EQ(KzMoneyFormat::CurrentDisplayFormat(), c.display);
        EXPECT_EQ(KzMoneyFormat::CurrentEditFormat(), c.edit);
    }
    // The settings are static and outlast this test, so they are put back to two decimals and ￥
    // for whatever runs next.
    KzMoneyFormat::setCurrencyDecimals(2);
    KzMoneyFormat::setCurrencyString(QStringLiteral("￥"));
}

TEST(KzMoneyFormat, FormatsValuesExactly)
{
    // One unit is a ten-thousandth: 15000 units are 1.5, and 125 are 0.0125.
    auto m = [](qint64 units) { return QVariant::fromValue(KzMoney::fromUnits(units)); };
    struct Case
    {
        QString format;
        QVariant value;
        QString text;
    };
    // The section after the semicolon serves negative values. The percent format only appends its
    // sign and does not multiply by 100, so 0.0125 becomes "0.0125%". An empty format gives the
    // plain number, and an empty value gives empty text.
    const Case cases[] = {
        {"￥,0.00;￥,-0.00", m(12345678900), "￥1,234,567.89"},
        {"￥,0.00;￥,-0.00", m(-12345678900), "￥-1,234,567.89"},
        {"￥,0.00;￥,-0.00", m(125), "￥0.01"}, // 0.0125 rounds half away from zero
        {"￥,0.00;￥,-0.00", m(-125), "￥-0.01"},
        {"￥,0.00;￥,-0.00", m(-49), "￥0.00"}, // rounds to zero: no sign
        {"￥,0;￥,-0", m(15000), "￥2"},
        {",0.000000;,-0.000000", m(10001), "1.000100"},
        {"0.0000%", m(125), "0.0125%"},
        {",0", 1234567, "1,234,567"},
        {"0.00", 2.345, "2.35"},
        {"", m(15000), "1.5"},
        {"￥,0.00;￥,-0.00", QVariant(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString() + " " + c.text.toStdString());
        EXPECT_EQ(KzMoneyFormat::formatValue(c.format, c.value), c.text);
    }
}
