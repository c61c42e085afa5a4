#pragma once

#include <QObject>
#include <QString>

class KzDataSet;

// The installation's options, read once per login from the Lookup rows of
// FieldName "SystemOptions". A flag is on only for the exact text "yes"; an
// absent row leaves the default below.
class TSystemOptions : public QObject
{
    Q_OBJECT
public:
    explicit TSystemOptions(QObject *owner = nullptr);

    // Fills the fields from the option rows (FieldName, FieldValue, Entry,
    // U_Entry). KzError naming the option and its text when a number is not an
    // integer (the options read before it keep their values), or when the
    // money-type packet cannot be read while UseMoneyType is "yes". Sets the
    // process-wide decimals and currency string.
    void load(KzDataSet &lookupRows);

    // The prefix and tail length of a numbered kind by its option key
    // ("CustomerNO"...); false for another key.
    bool serialSettings(const QString &optionKey, QString *prefix, int *length) const;

    bool UseIntegral() const { return FUseIntegral; }
    void setUseIntegral(bool on) { FUseIntegral = on; }

    bool FUseIntegral = false;
    QString CustomerNOPrefix;
    QString ProvideNOPrefix;
    QString Sale_OrderNOPrefix;
    QString Saleback_OrderNOPrefix;
    QString ContractNOPrefix;
    QString QuoteNOPrefix;
    QString StockbackNOPrefix;
    QString RedressalNOPrefix;
    QString StockNOPrefix;
    QString ProductPrefix;
    QString ChannelPrefix;
    bool CanReceiveAffiche = false;
    bool CanBatchDeleteCustomerInfo = false;
    bool CanGridEdit = false;
    bool FindLikeCustomer = false;
    bool CanCopy = true;
    bool AutoCreateCust_SerialNO = false;
    bool AutoCreateContract_SerialNO = false;
    bool AutoCreateSales_SerialNO = false;
    bool AutoCreateQuote_SerialNO = false;
    bool AutoCreateStock_SerialNO = false;
    bool AutoCreateProduct_SerialNO = false;
    bool AutoCreateProvide_SerialNO = false;
    bool AutoCreateChannel_SerialNO = false;
    bool AutoCreateSaleback_SerialNO = false;
    bool AutoCreateStockback_SerialNO = false;
    bool AutoCreateRedressal_SerialNO = false;
    bool Country_City_Touch = false;
    bool SystemLog = false;
    bool Field_Order = false;
    bool CanModifyRegDate = false;
    bool ActiveInScheduler = false;
    int CustomerNOLength = 8;
    int ProvideNOLength = 8;
    int Sale_OrderNOLength = 8;
    int Saleback_OrderNOLength = 8;
    int QuoteNOLength = 8;
    int StockbackNOLength = 8;
    int RedressalNOLength = 8;
    int StockNOLength = 8;
    int ContractNOLength = 8;
    int ProductLength = 8;
    // The channel number length, under this name.
    int ChannelNOPrefix = 8;
    int SelectNum = 20;
    int CurrencyDecimals = 2;
    QString IntegralConfig;
    bool UseMoneyType = false;
    QString MoneyTypeConfigStr;
    // Codes (MoneyTypeName_EN) of the currencies in use, joined by "\r".
    QString MoneyTypeList;
    QString CurrencyFormat = QStringLiteral("￥");
    bool ShowUser = false;
    bool AutoRec = false;
    bool RecSaveto = false;
    int ActiveStrategy = 0;
    bool ActiveStrategyEnabled = false;
    int SaleStrategy = 0;
    bool SaleStrategyEnabled = false;
    int SalesForecastStrategy = 0;
    bool SalesForecastStrategyEnabled = false;
};

// Whether the option of several currencies (UseMoneyType) is on for the
// logged-in client; false before a login and without its options.
bool kzUseMoneyType();
