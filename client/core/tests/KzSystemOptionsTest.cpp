/*
 * Checks how the system options are read from lookup rows, and the currency settings and number
 * formats that follow from them. Each test fills an in-memory data set with rows, loads it into a
 * fresh options object and compares the members. Loading also sets the decimals and symbol of
 * KzCurrency, which the whole process shares, so the fixture puts them back after each test. The
 * last test covers the format strings alone and passes decimals and symbol in directly.
 */
#include <gtest/gtest.h>

#include "client/core/KzCurrency.h"
#include "client/core/KzMoneyTypes.h"
#include "client/core/KzSystemOptions.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

// Lookup rows of FieldName "SystemOptions": key, Entry, U_Entry.
struct OptionRows
{
    KzDataSet rows;
    OptionRows()
    {
        rows.CreateDataSet({{QStringLiteral("Lookup_ID"), KzFieldType::String, 36},
                            {QStringLiteral("FieldName"), KzFieldType::String, 100},
                            {QStringLiteral("FieldValue"), KzFieldType::String, 250},
                            {QStringLiteral("Entry"), KzFieldType::Memo, 0},
                            {QStringLiteral("U_Entry"), KzFieldType::Memo, 0}});
    }
    // Returns the object itself so that rows can be chained. An entry left out is stored as a null
    // value, and rows keep the order in which they were added.
    OptionRows &add(const QString &key, const QVariant &entry, const QVariant &uEntry = QVariant())
    {
        rows.AppendUnlogged({{QStringLiteral("FieldName"), QStringLiteral("SystemOptions")},
                             {QStringLiteral("FieldValue"), key},
                             {QStringLiteral("Entry"), entry},
                             {QStringLiteral("U_Entry"), uEntry}});
        return *this;
    }
};

class SystemOptionsTest : public ::testing::Test
{
protected:
    // load() changes KzCurrency for the whole process; without this reset a test that ends with
    // three decimals or no symbol would pass them on to the next.
    void TearDown() override
    {
        KzCurrency::setDecimals(2);
        KzCurrency::setCurrencyString(QStringLiteral("￥"));
    }
};

} // namespace

TEST_F(SystemOptionsTest, WithoutRowsEveryOptionTakesItsDefault)
{
    // Values other than the defaults are set first, so that 2 and ￥ at the end prove that load()
    // wrote them and did not just leave them alone.
    KzCurrency::setDecimals(5);
    KzCurrency::setCurrencyString(QStringLiteral("$"));
    OptionRows o;
    TSystemOptions options;
    options.load(o.rows);
    EXPECT_FALSE(options.UseIntegral());
    EXPECT_FALSE(options.CanGridEdit);
    EXPECT_FALSE(options.CanReceiveAffiche);
    EXPECT_FALSE(options.AutoCreateCust_SerialNO);
    EXPECT_TRUE(options.CanCopy);
    // ChannelNOPrefix belongs among the lengths: it holds the number of digits for channel
    // numbers, while their prefix text is in ChannelPrefix.
    for (int len :
         {options.CustomerNOLength, options.ProvideNOLength, options.Sale_OrderNOLength, options.Saleback_OrderNOLength,
          options.QuoteNOLength, options.StockbackNOLength, options.RedressalNOLength, options.StockNOLength,
          options.ContractNOLength, options.ProductLength, options.ChannelNOPrefix})
        EXPECT_EQ(len, 8);
    EXPECT_EQ(options.SelectNum, 20);
    EXPECT_EQ(options.CurrencyDecimals, 2);
    EXPECT_EQ(options.CustomerNOPrefix, QString());
    EXPECT_EQ(options.CurrencyFormat, QStringLiteral("￥"));
    EXPECT_EQ(options.ActiveStrategy, 0);
    EXPECT_FALSE(options.ActiveStrategyEnabled);
    EXPECT_EQ(KzCurrency::decimals(), 2);
    EXPECT_EQ(KzCurrency::currencyString(), QStringLiteral("￥"));
}

// The entry must equal "yes" exactly; other case, a trailing blank or "1" leaves the flag off.
TEST_F(SystemOptionsTest, OnlyLowerCaseYesSwitchesAFlagOn)
{
    struct Case
    {
        QVariant entry;
        bool on;
    };
    const Case cases[] = {{"yes", true}, {"Yes", false},      {"YES", false}, {"yes ", false},
                          {"", false},   {QVariant(), false}, {"1", false}};
    for (const Case &c : cases) {
        OptionRows o;
        // The same entry goes to one flag that defaults to off and one that defaults to on. A null
        // entry therefore turns CanCopy off, although a missing row would leave it on.
        o.add(QStringLiteral("CanGridEdit"), c.entry).add(QStringLiteral("CanCopy"), c.entry);
        TSystemOptions options;
        options.load(o.rows);
        EXPECT_EQ(options.CanGridEdit, c.on) << c.entry.toString().toStdString();
        EXPECT_EQ(options.CanCopy, c.on) << "a present row decides even for a flag that defaults on";
    }
}

// Prefixes and yes/no flags come from Entry; lengths, SelectNum and the strategy number come from
// U_Entry. CurrencyDecimals is the number that is read from Entry.
TEST_F(SystemOptionsTest, ReadsPrefixesLengthsAndStrategiesFromTheirColumns)
{
    OptionRows o;
    o.add(QStringLiteral("CustomerNO"), QStringLiteral("KH"), QStringLiteral("6"))
        .add(QStringLiteral("ChannelNO"), QStringLiteral("QD"), QStringLiteral("5"))
        .add(QStringLiteral("SelectNum"), QVariant(), QStringLiteral("50"))
        .add(QStringLiteral("CurrencyDecimals"), QStringLiteral("3"))
        .add(QStringLiteral("SaleStrategyEnabled"), QStringLiteral("yes"), QStringLiteral("60"))
        .add(QStringLiteral("CustomerNO"), QStringLiteral("SECOND"), QStringLiteral("9"));
    TSystemOptions options;
    options.load(o.rows);
    // CustomerNO has two rows and the first one counts: KH with 6, not SECOND with 9.
    EXPECT_EQ(options.CustomerNOPrefix, QStringLiteral("KH"));
    EXPECT_EQ(options.CustomerNOLength, 6);
    EXPECT_EQ(options.ChannelPrefix, QStringLiteral("QD"));
    EXPECT_EQ(options.ChannelNOPrefix, 5);
    EXPECT_EQ(options.SelectNum, 50);
    EXPECT_EQ(options.CurrencyDecimals, 3);
    EXPECT_EQ(KzCurrency::decimals(), 3);
    EXPECT_TRUE(options.SaleStrategyEnabled);
    EXPECT_EQ(options.SaleStrategy, 60);
    QString prefix;
    int length = 0;
    // The lookup by series name must give the same pair as the members, here QD and 5.
    ASSERT_TRUE(options.serialSettings(QStringLiteral("ChannelNO"), &prefix, &length));
    EXPECT_EQ(prefix, QStringLiteral("QD"));
    EXPECT_EQ(length, 5);
}

// Loading is not all or nothing: options are assigned one by one until a bad number throws.
// SelectNum stays at its default of 20 although its row says 50, because loading stopped before
// reaching it. A caller that catches the error is left with a mix of loaded values and defaults.
TEST_F(SystemOptionsTest, ANumberThatIsNoIntegerFailsNamingTheOptionAndKeepsEarlierOptions)
{
    OptionRows o;
    o.add(QStringLiteral("CanGridEdit"), QStringLiteral("yes"))
        .add(QStringLiteral("CustomerNO"), QStringLiteral("KH"), QStringLiteral("6"))
        .add(QStringLiteral("QuoteNO"), QStringLiteral("BJ"), QStringLiteral("eight"))
        .add(QStringLiteral("SelectNum"), QVariant(), QStringLiteral("50"));
    TSystemOptions options;
    try {
        options.load(o.rows);
        FAIL() << "no error";
    } catch (const KzError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("QuoteNO"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("eight"))) << e.message().toStdString();
    }
    EXPECT_TRUE(options.CanGridEdit);
    EXPECT_EQ(options.CustomerNOLength, 6);
    EXPECT_EQ(options.SelectNum, 20);
}

TEST_F(SystemOptionsTest, SeveralCurrenciesListTheUsedCodesAndDropTheSymbol)
{
    KzDataSet types;
    KzMoneyTypes::createDataSet(types);
    const auto add = [&](const char *cn, const char *en, bool used) {
        types.AppendUnlogged({{QStringLiteral("MoneyTypeName_CN"), QString::fromUtf8(cn)},
                              {QStringLiteral("MoneyTypeName_EN"), QString::fromLatin1(en)},
                              {QStringLiteral("MoneyType_Used"), used}});
    };
    add("人民币", "RMB", true);
    add("日元", "JPY", false);
    add("美元", "USD", true);
    // The currency table travels as one upper-case text, so that it fits into the Entry of a
    // single option row.
    const QString packet = KzMoneyTypes::encode(types);
    EXPECT_EQ(packet, packet.toUpper());

    OptionRows o;
    o.add(QStringLiteral("UseMoneyType"), QStringLiteral("yes")).add(QStringLiteral("MoneyTypeConfig"), packet);
    TSystemOptions options;
    options.load(o.rows);
    EXPECT_TRUE(options.UseMoneyType);
    // Codes keep the order of the table and are joined by a carriage return; JPY is missing
    // because it is not marked as used.
    EXPECT_EQ(options.MoneyTypeList, QStringLiteral("RMB\rUSD"));
    // With several currencies one symbol would be wrong for some amounts, so it is emptied both in
    // the options and in KzCurrency, and the format below begins with the comma.
    EXPECT_EQ(options.CurrencyFormat, QString());
    EXPECT_EQ(KzCurrency::currencyString(), QString());
    EXPECT_EQ(KzCurrency::displayFormat(KzCurrency::decimals(), KzCurrency::currencyString()),
              QStringLiteral(",0.00;,-0.00"));
}

TEST_F(SystemOptionsTest, ADamagedMoneyTypePacketFailsOnlyWhileSeveralCurrenciesAreOn)
{
    // "nothex" cannot be decoded as hexadecimal at all, whereas "ABCD" is valid hexadecimal that
    // holds no currency table.
    for (const QString &bad : {QString(), QStringLiteral("nothex"), QStringLiteral("ABCD")}) {
        OptionRows on;
        on.add(QStringLiteral("UseMoneyType"), QStringLiteral("yes")).add(QStringLiteral("MoneyTypeConfig"), bad);
        TSystemOptions options;
        EXPECT_THROW(options.load(on.rows), KzError) << bad.toStdString();

        OptionRows off;
        off.add(QStringLiteral("UseMoneyType"), QStringLiteral("no")).add(QStringLiteral("MoneyTypeConfig"), bad);
        TSystemOptions single;
        // With the switch at "no" the same packet must not stop the other options from loading,
        // and the single currency keeps its symbol.
        EXPECT_NO_THROW(single.load(off.rows));
        EXPECT_EQ(single.CurrencyFormat, QStringLiteral("￥"));
    }
}

TEST(MoneyFormats, FollowTheDecimalsFromZeroToNine)
{
    // The loop runs one step past the largest supported count: 10 decimals, like -1 below, give an
    // empty format.
    for (int n = 0; n <= 10; ++n) {
        // Two decimals give ".00"; zero decimals give no point either, so the format ends at the
        // 0.
        const QString frac = n > 0 ? QStringLiteral(".") + QString(n, u'0') : QString();
        const QString display = KzCurrency::displayFormat(n, QStringLiteral("￥"));
        const QString edit = KzCurrency::editFormat(n);
        if (n == 10) {
            EXPECT_EQ(display, QString());
            EXPECT_EQ(edit, QString());
            continue;
        }
        // The part after the semicolon is for negative amounts, and the symbol stands before the
        // minus sign.
        EXPECT_EQ(display, QStringLiteral("￥,0%1;￥,-0%1").arg(frac)) << n;
        EXPECT_EQ(edit, QStringLiteral(",0%1;,-0%1").arg(frac)) << n;
    }
    EXPECT_EQ(KzCurrency::displayFormat(2, QStringLiteral("￥")), QStringLiteral("￥,0.00;￥,-0.00"));
    EXPECT_EQ(KzCurrency::displayFormat(0, QString()), QStringLiteral(",0;,-0"));
    EXPECT_EQ(KzCurrency::displayFormat(-1, QString()), QString());
}
