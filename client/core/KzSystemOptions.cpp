/*
 * Turns the option rows of a dataset into the typed fields of TSystemOptions. The rows are first
 * copied into a hash by key; a reader over that hash then converts one column at a time into a
 * field and leaves the field alone when its key is absent. Loading also sets the process-wide
 * currency decimals and symbol, so these follow the last load. The numbering settings and the
 * money-type question are answered from the loaded fields, without going back to the rows.
 */
#include "client/core/KzSystemOptions.h"

#include <QHash>

#include "client/core/DM_Client.h"
#include "client/core/KzCurrency.h"
#include "client/core/KzMoneyTypes.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

struct OptionRow
{
    QString entry;
    QString uEntry;
};

// The first row of each key, as a locate by FieldValue would find it.
QHash<QString, OptionRow> optionRows(KzDataSet &rows)
{
    QHash<QString, OptionRow> out;
    // A dataset that is not open counts as one without rows: load then keeps the fields it would
    // read from them.
    if (!rows.Active())
        return out;
    // Looked up once before the loop; each reads the row the dataset stands on, so Next() changes
    // what they return.
    KzField &value = rows.FieldByName(QStringLiteral("FieldValue"));
    KzField &entry = rows.FieldByName(QStringLiteral("Entry"));
    KzField &uEntry = rows.FieldByName(QStringLiteral("U_Entry"));
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString key = value.AsString();
        // A later duplicate is ignored: with "yes" and then "no" under one key, "yes" stays.
        if (!out.contains(key))
            out.insert(key, {entry.AsString(), uEntry.AsString()});
    }
    return out;
}

enum class Column { Entry, UEntry };

class OptionReader
{
public:
    explicit OptionReader(QHash<QString, OptionRow> rows) : m_rows(std::move(rows)) {}

    // A row that is present always decides, so a default of true is turned off by every text but
    // "yes", "Yes" included.
    void flag(const char *key, bool &target) const
    {
        if (const OptionRow *row = find(key))
            target = row->entry == QLatin1String("yes");
    }
    // An empty Entry in a present row still replaces the default.
    void text(const char *key, QString &target) const
    {
        if (const OptionRow *row = find(key))
            target = row->entry;
    }
    // Spaces around the number are allowed: " 12 " gives 12. A present row with an empty or other
    // non-integer text throws before the target is written, and the error shows the text
    // untrimmed.
    void number(const char *key, Column column, int &target) const
    {
        const OptionRow *row = find(key);
        if (!row)
            return;
        const QString &raw = column == Column::Entry ? row->entry : row->uEntry;
        bool ok = false;
        const int value = raw.trimmed().toInt(&ok);
        if (!ok)
            throw KzError(kzUiText(QStringLiteral("KzSystemOptions_NotInteger")).arg(QString::fromLatin1(key), raw));
        target = value;
    }
    bool has(const char *key) const { return find(key) != nullptr; }

private:
    // The pointer leads into m_rows, which does not change after construction, so it holds as long
    // as the reader lives.
    const OptionRow *find(const char *key) const
    {
        const auto it = m_rows.constFind(QString::fromLatin1(key));
        return it == m_rows.constEnd() ? nullptr : &it.value();
    }
    QHash<QString, OptionRow> m_rows;
};

} // namespace

TSystemOptions::TSystemOptions(QObject *owner) : QObject(owner)
{
}

void TSystemOptions::load(KzDataSet &lookupRows)
{
    // Reading from a copy lets the calls below come in any order and use one row twice:
    // "CustomerNO" gives the prefix from Entry here and the length from U_Entry further down.
    const OptionReader r(optionRows(lookupRows));
    r.flag("UseIntegral", FUseIntegral);
    r.text("CustomerNO", CustomerNOPrefix);
    r.text("ProvideNO", ProvideNOPrefix);
    r.text("Sale_OrderNO", Sale_OrderNOPrefix);
    r.text("Saleback_OrderNO", Saleback_OrderNOPrefix);
    r.text("ContractNO", ContractNOPrefix);
    r.text("QuoteNO", QuoteNOPrefix);
    r.text("StockbackNO", StockbackNOPrefix);
    r.text("RedressalNO", RedressalNOPrefix);
    r.text("StockNO", StockNOPrefix);
    r.text("ProductNO", ProductPrefix);
    r.text("ChannelNO", ChannelPrefix);
    r.flag("CanReceiveAffiche", CanReceiveAffiche);
    r.flag("CanBatchDeleteCustomerInfo", CanBatchDeleteCustomerInfo);
    r.flag("CanGridEdit", CanGridEdit);
    r.flag("FindLikeCustomer", FindLikeCustomer);
    r.flag("CanCopy", CanCopy);
    r.flag("AutoCreateCust_SerialNO", AutoCreateCust_SerialNO);
    r.flag("AutoCreateContract_SerialNO", AutoCreateContract_SerialNO);
    r.flag("AutoCreateSales_SerialNO", AutoCreateSales_SerialNO);
    r.flag("AutoCreateQuote_SerialNO", AutoCreateQuote_SerialNO);
    r.flag("AutoCreateStock_SerialNO", AutoCreateStock_SerialNO);
    r.flag("AutoCreateProduct_SerialNO", AutoCreateProduct_SerialNO);
    r.flag("AutoCreateProvide_SerialNO", AutoCreateProvide_SerialNO);
    r.flag("AutoCreateChannel_SerialNO", AutoCreateChannel_SerialNO);
    r.flag("AutoCreateSaleback_SerialNO", AutoCreateSaleback_SerialNO);
    r.flag("AutoCreateStockback_SerialNO", AutoCreateStockback_SerialNO);
    r.flag("AutoCreateRedressal_SerialNO", AutoCreateRedressal_SerialNO);
    r.flag("Country_City_Touch", Country_City_Touch);
    r.flag("SystemLog", SystemLog);
    r.flag("Field_Order", Field_Order);
    r.flag("CanModifyRegDate", CanModifyRegDate);
    r.flag("ActiveInScheduler", ActiveInScheduler);
    // From here on a bad number ends the load, and what follows it keeps its earlier state. A bad
    // "SelectNum", for example, leaves the currency settings and the strategies unread.
    r.number("CustomerNO", Column::UEntry, CustomerNOLength);
    r.number("ProvideNO", Column::UEntry, ProvideNOLength);
    r.number("Sale_OrderNO", Column::UEntry, Sale_OrderNOLength);
    r.number("Saleback_OrderNO", Column::UEntry, Saleback_OrderNOLength);
    r.number("QuoteNO", Column::UEntry, QuoteNOLength);
    r.number("StockbackNO", Column::UEntry, StockbackNOLength);
    r.number("RedressalNO", Column::UEntry, RedressalNOLength);
    r.number("StockNO", Column::UEntry, StockNOLength);
    r.number("ContractNO", Column::UEntry, ContractNOLength);
    r.number("ProductNO", Column::UEntry, ProductLength);
    r.number("ChannelNO", Column::UEntry, ChannelNOPrefix);
    r.number("SelectNum", Column::UEntry, SelectNum);
    // Back to 2 first, in the field and process-wide, so that a second load without the row does
    // not keep the old value, and a row that is no integer leaves both agreeing on 2.
    CurrencyDecimals = 2;
    KzCurrency::setDecimals(2);
    r.number("CurrencyDecimals", Column::Entry, CurrencyDecimals);
    KzCurrency::setDecimals(CurrencyDecimals);
    r.text("IntegralConfig", IntegralConfig);

    // The money-type packet is read before the switch that uses it.
    r.text("MoneyTypeConfig", MoneyTypeConfigStr);
    r.flag("UseMoneyType", UseMoneyType);
    // With several currencies no single symbol fits, so it is emptied. This happens before the
    // codes are read: if that read throws, the symbol is already gone and the options below are
    // not loaded.
    if (UseMoneyType) {
        CurrencyFormat.clear();
        KzCurrency::setCurrencyString(QString());
        MoneyTypeList = KzMoneyTypes::usedCodes(MoneyTypeConfigStr);
    } else {
        CurrencyFormat = QStringLiteral("￥");
        KzCurrency::setCurrencyString(CurrencyFormat);
    }

    r.flag("ShowUser", ShowUser);
    r.flag("AutoRec", AutoRec);
    r.flag("RecSaveto", RecSaveto);
    // One row carries both the number (U_Entry) and the switch (Entry). The number is checked even
    // when the switch is off, and a bad one throws before the switch is read. The two strategies
    // below work the same way.
    r.number("ActiveStrategyEnabled", Column::UEntry, ActiveStrategy);
    r.flag("ActiveStrategyEnabled", ActiveStrategyEnabled);
    r.number("SaleStrategyEnabled", Column::UEntry, SaleStrategy);
    r.flag("SaleStrategyEnabled", SaleStrategyEnabled);
    r.number("SalesForecastStrategyEnabled", Column::UEntry, SalesForecastStrategy);
    r.flag("SalesForecastStrategyEnabled", SalesForecastStrategyEnabled);
}

// Both pointers must be valid, as they are written without a check. The key is compared with case,
// and for an unknown key the outputs stay as the caller set them.
bool TSystemOptions::serialSettings(const QString &optionKey, QString *prefix, int *length) const
{
    struct Series
    {
        const char *key;
        const QString TSystemOptions::*prefix;
        int TSystemOptions::*length;
    };
    // Pointers to members name the fields, not one object's values, so this table is built once
    // and serves every instance; the values are taken from `this` at each call and follow a new
    // load.
    static const Series series[] = {
        {"CustomerNO", &TSystemOptions::CustomerNOPrefix, &TSystemOptions::CustomerNOLength},
        {"ProvideNO", &TSystemOptions::ProvideNOPrefix, &TSystemOptions::ProvideNOLength},
        {"ChannelNO", &TSystemOptions::ChannelPrefix, &TSystemOptions::ChannelNOPrefix},
        {"ContractNO", &TSystemOptions::ContractNOPrefix, &TSystemOptions::ContractNOLength},
        {"QuoteNO", &TSystemOptions::QuoteNOPrefix, &TSystemOptions::QuoteNOLength},
        {"Sale_OrderNO", &TSystemOptions::Sale_OrderNOPrefix, &TSystemOptions::Sale_OrderNOLength},
        {"Saleback_OrderNO", &TSystemOptions::Saleback_OrderNOPrefix, &TSystemOptions::Saleback_OrderNOLength},
        {"StockNO", &TSystemOptions::StockNOPrefix, &TSystemOptions::StockNOLength},
        {"StockbackNO", &TSystemOptions::StockbackNOPrefix, &TSystemOptions::StockbackNOLength},
        {"RedressalNO", &TSystemOptions::RedressalNOPrefix, &TSystemOptions::RedressalNOLength},
        {"ProductNO", &TSystemOptions::ProductPrefix, &TSystemOptions::ProductLength},
    };
    for (const Series &s : series) {
        if (optionKey == QLatin1String(s.key)) {
            *prefix = this->*s.prefix;
            *length = this->*s.length;
            return true;
        }
    }
    return false;
}

// The form and its options are tested for null in that order before the flag is read. Nothing is
// cached, so the answer changes with the next load.
bool kzUseMoneyType()
{
    return DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
}
