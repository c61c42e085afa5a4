/*
 * Fetches the earlier sale or purchase lines of one product and one party through a named query
 * chosen by the kind of line, with the filter passed as a list of names and a list of values.
 */
#include "client/products/ProductLineHistory.h"

#include "client/core/DM_DataAccess.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzDataSet.h"

bool kzShowsSaleHistory(TSelect_ProductType kind)
{
    // A customer quotation counts as a sale here, yet kzReadLineHistory() reads nothing for it.
    return kind == SPTSale || kind == SPTCustomerQuote || kind == SPTSaleback;
}

bool kzReadLineHistory(TSelect_ProductType kind, const QString &Cust_ID, const QString &Provide_ID,
                       const QString &Product_ID, KzDataSet &History)
{
    KzWhereParams where;
    QString query;
    if (kind == SPTSale || kind == SPTSaleback) {
        query = QStringLiteral("Product_AddForm_GetProductByCust_ID");
        where.add(QStringLiteral("Cust_ID"), Cust_ID);
        where.add(QStringLiteral("Product_ID"), Product_ID);
        where.add(QStringLiteral("Sale_Order_Review"), true);
    } else if (kind == SPTStock || kind == SPTStockback) {
        query = QStringLiteral("Product_AddForm_GetProductByProvide_ID");
        where.add(QStringLiteral("Provide_ID"), Provide_ID);
        where.add(QStringLiteral("Product_ID"), Product_ID);
        where.add(QStringLiteral("Stock_Review"), true);
    } else {
        // Nothing is requested, so rows of an earlier call stay in History.
        return false;
    }
    History.setData(DM_DataAccessForm->GetData(query, where.Params, where.ParamValues));
    return true;
}
