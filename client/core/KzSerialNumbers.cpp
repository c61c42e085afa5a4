/*
 * Does the arithmetic on the numeric tail of a serial number and holds the fixed table that ties
 * each option key to its query, table and column. KzSerialClaim looks up its kind here, strips the
 * prefix and passes in only the tail.
 */
#include "client/core/KzSerialNumbers.h"

#include <QList>

#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

namespace KzSerialNumbers {

QString GetMaxStr(int Len)
{
    return Len > 0 ? QString(Len, u'9') : QString();
}

QString GetSerialNO(const QString &InitializeStr, int Len)
{
    bool ok = false;
    const qint64 current = InitializeStr.toLongLong(&ok);
    // An empty tail with Len 4 gives "0001"; qMax keeps the number of zeros from going negative.
    if (!ok)
        return QString(qMax(Len - 1, 0), u'0') + u'1';
    // The highest tail in use is below all nines, so current + 1 fits.
    const QString next = current == std::numeric_limits<qint64>::max() ? QString() : QString::number(current + 1);
    // With Len 4, "0041" becomes "42" and is padded to "0042", while "9999" becomes "10000", five
    // characters, and is refused.
    if (next.isEmpty() || next.size() > Len)
        throw KzError(kzUiText(QStringLiteral("DM_ClientForm_GetSerialNOError")));
    return next.rightJustified(Len, u'0');
}

} // namespace KzSerialNumbers

const KzSerialKind *kzSerialKind(const QString &optionKey)
{
    // The list is static and const, so returned pointers stay valid after the call; KzSerialClaim
    // keeps one as a member.
    static const QList<KzSerialKind> kinds = {
        {"CustomerNO", "CustomerManagerDM_GetCust_SerialNO", "Customers", "Cust_SerialNO"},
        {"ProvideNO", "CustomerManagerDM_GetProvideSerialNO", "Provide", "Provide_SerialNO"},
        {"ChannelNO", "CustomerManagerDM_GetChannelSerialNO", "Channel", "Channel_SerialNO"},
        {"ContractNO", "ContractManager_GetContract_SerialNO", "Contract", "Contract_SerialNO"},
        {"QuoteNO", "QuoteManager_GetSerialNO", "Quote", "Quote_SerialNO"},
        {"Sale_OrderNO", "CustomerManagerDM_GetSaleSerialNO", "Sale_Order", "Sale_Order_SerialNO"},
        {"Saleback_OrderNO", "CustomerManagerDM_GetSalebackSerialNO", "Saleback_Order", "Saleback_Order_SerialNO"},
        {"StockNO", "CustomerManagerDM_GetStockSerialNO", "Stock", "Stock_SerialNO"},
        {"StockbackNO", "CustomerManagerDM_GetStockbackSerialNO", "Stockback", "Stockback_SerialNO"},
        {"RedressalNO", "Product_RedressalManagerDM_GetRedressalNO", "Product_Redressal", "Product_Redressal_NO"},
        {"ProductNO", "ProductManagerDMForm_GetProductSerialNO", "Product", "Product_SerialNO"},
    };
    for (const KzSerialKind &kind : kinds)
        if (kind.optionKey == optionKey)
            return &kind;
    return nullptr;
}
