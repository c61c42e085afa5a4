#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "common/types/KzMoney.h"

class IKzStockData;
class KzDataSet;
class KzStockServices;

// One manual movement of a product on one of its stock rows.
struct KzManualMovementRequest
{
    QString productID;
    QString numID; // the stock row
    QString storageID;
    QString storageName;
    QString memo;
    KzMoney price;
    KzMoney num; // positive in, negative out
    // The product's fields the journal keeps a copy of (Product_SerialNO,
    // Product_Name, …, Product_Type_Name) and its Product_Price.
    QVariantMap product;
    QDate date; // the server's
    // Serial rows entered (Product_Serial_Name, Product_Serial_Num); null or
    // empty: none.
    const KzDataSet *serials = nullptr;
};

// Records a manual movement all or nothing, in the caller's unit of work or
// one of its own: the product locked, the stock row read again under the
// lock, the average cost for stock coming in, then the journal row, the new
// amount (guarded) and the serials saved together. Any failure leaves
// nothing of it in the database.
class KzManualMovement
{
public:
    KzManualMovement(IKzStockData &data, KzStockServices &stock) : m_data(data), m_stock(stock) {}

    // The journal row as stored. Raises the message of
    // "ProductManagerForm_ProductStorageNotExisted" when the stock row or the
    // product is gone.
    // `afterLock` runs once the product is locked (the order in which
    // parallel movements got the product).
    QVariantMap record(const KzManualMovementRequest &request, const std::function<void()> &afterLock = {});

private:
    void mergeSerials(KzDataSet &stored, const KzDataSet &entered, bool add, const QString &numID) const;

    IKzStockData &m_data;
    KzStockServices &m_stock;
};
