#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzMoney.h"

class KzRoad;
class TDM_DataAccessForm;

// What the stock services need of the client services module: the logged-in
// user, the group and option facts they branch on, the server's date and the
// Lookup rows of one FieldName.
class IKzStockClient
{
public:
    virtual ~IKzStockClient() = default;
    virtual QString UserID() const = 0;
    virtual QString UserName() const = 0;
    virtual bool IsSystemAccount() const = 0;
    virtual bool UseIntegral() const = 0;
    // The server's date, without the time of day.
    virtual QDate GetDate() = 0;
    virtual KzDataPacket GetLookupdata(const QString &FieldName) = 0;
};

// The data calls the stock services make. The client's own go through the
// data-access module; a second session (parallel work, benchmarks) takes a
// road of its own.
class IKzStockData
{
public:
    virtual ~IKzStockData() = default;
    virtual KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                                 const QString &CustomParams, const QVariantList &CustomParamValues) = 0;
    virtual void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDataSet *> &DataSets,
                            const QString &LogTableName) = 0;
    virtual void ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                         const QString &CustomParams, const QVariantList &CustomParamValues,
                         const QString &LogTableName) = 0;
    virtual bool InWork() const = 0;
    // Which unit of work is open (KzRoad::workNumber); 0 outside a unit.
    virtual quint64 WorkNumber() const = 0;
    // Runs `work` in the open unit of work, or in a unit of its own that is
    // committed when `work` returns and rolled back when it throws.
    virtual void RunInWork(const std::function<void()> &work) = 0;
};

// The data-access module's calls.
class KzDataAccessStockData : public IKzStockData
{
public:
    explicit KzDataAccessStockData(TDM_DataAccessForm &dataAccess) : m_dataAccess(dataAccess) {}
    KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                         const QString &CustomParams, const QVariantList &CustomParamValues) override;
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDataSet *> &DataSets,
                    const QString &LogTableName) override;
    void ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                 const QString &CustomParams, const QVariantList &CustomParamValues,
                 const QString &LogTableName) override;
    bool InWork() const override;
    quint64 WorkNumber() const override;
    void RunInWork(const std::function<void()> &work) override;

private:
    TDM_DataAccessForm &m_dataAccess;
};

// The calls of one road, for a session of its own (a worker thread's).
class KzRoadStockData : public IKzStockData
{
public:
    explicit KzRoadStockData(KzRoad &road) : m_road(road) {}
    KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                         const QString &CustomParams, const QVariantList &CustomParamValues) override;
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDataSet *> &DataSets,
                    const QString &LogTableName) override;
    void ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                 const QString &CustomParams, const QVariantList &CustomParamValues,
                 const QString &LogTableName) override;
    bool InWork() const override;
    quint64 WorkNumber() const override;
    void RunInWork(const std::function<void()> &work) override;

private:
    KzRoad &m_road;
};

// The new average cost of a product when `q` units at `price` come in while
// `num` units at `cost` are in stock: (cost × num + q × price) / (num + q),
// computed exactly and rounded once, half away from zero at the fourth decimal
// (as the money column rounds what it is given). With no stock (num <= 0)
// there is nothing to average with, and the cost is the in-price. num + q
// must not be 0 when num > 0.
KzMoney kzAverageCost(KzMoney cost, KzMoney num, KzMoney q, KzMoney price);

// The services of the client that touch stock: the refusal to change a
// reviewed document, the checks and bookkeeping of serial numbers, the stock
// journal, the average cost, stock rows, the customer's rating by points, the
// batch delete of product lines and the warehouse look-ups of the pickers.
//
// Every service that writes runs in the caller's unit of work, or in one of
// its own when none is open; every service that reads or writes a product's
// stock, serials or cost inside a unit first locks the product's row for the
// rest of that unit (LockProducts).
class KzStockServices
{
public:
    // Which in-price UpdateCost averages with.
    enum class InPrice {
        LineCost,   // the line's Product_Cost, or its Product_Price when the lines have no such field
        CurrentCost // the product's current cost: the average stays as it is
    };

    KzStockServices(IKzStockClient &client, IKzStockData &data);

    // Raises DM_ClientForm_CheckOrderStateError when the stored document is
    // reviewed. Inside a unit of work the document's row stays locked until
    // the unit ends, so that a second user's check waits for the first one's
    // review and then sees it.
    void CheckOrderReviewState(const QString &ReviewField, const QString &ReviewTable, const QString &PrimaryName,
                               const QString &PrimaryValue);
    // Serial counts of the serial-tracked lines against their quantities.
    void CheckProduct_Serial(const KzDataSet &DataSet);
    // The same, and every serial number of those lines in stock for the
    // line's product in the warehouse (presence only).
    void CheckProduct_SerialA(const KzDataSet &DataSet, const QString &StorageID);
    // Adds (NumberAdd) or subtracts the lines' serial units in the serial
    // rows of the warehouse, loaded into UpdateDateSet; appended rows link to
    // the product's stock row (from Product_NumDataSet when given, else the
    // stored one). Nothing is saved. Without serial numbers UpdateDateSet is
    // left closed.
    void ReviewProduct_Serial(const KzDataSet &DataSet, KzDataSet &UpdateDateSet, const KzDataSet *Product_NumDataSet,
                              bool NumberAdd, const QString &StorageID);
    // The stock journal of a movement: one row per stock-kept line; for
    // incoming goods the costs are averaged first, in the same unit.
    void SaveChangeStorage(const QString &Storage_ID, const KzDataSet &AProductDataSet, bool AddStorage,
                           InPrice price = InPrice::LineCost);
    // Re-averages the cost of every line's product, against the stock stored
    // now plus the earlier lines of the same product in this call.
    void UpdateCost(const KzDataSet &DataSet, InPrice price = InPrice::LineCost);
    // The key of the product's stock row in the warehouse, created when
    // missing. Empty keys are refused.
    QString GetProduct_Num_ID(const QString &AProduct_ID, const QString &AProduct_Storage_ID);
    // Sets the customer's rating from its points (only with UseIntegral).
    void UpdateCust_Rate(const QString &ACust_ID);
    // Deletes the given rows (0-based, in the dataset's order) of the lines;
    // nothing is saved.
    void ProductBatchDelete(KzDataSet &DataSet, QList<int> SelectedRows);

    // Locks the product rows for the rest of the open unit of work (key
    // order, one statement). Outside a unit it does nothing, and so it does
    // for products the unit holds already. Locks are taken in key order over
    // the whole unit, so that two units can never wait for each other: a
    // product that sorts before one the unit holds already is refused
    // (DM_ClientForm_ProductLockOrder) — the caller must lock all its products
    // in one call first.
    void LockProducts(const QStringList &ProductIDs);

    // Warehouse names the user may use: all for the system group.
    void FillMuti_Storage(QStringList &AList);
    QString GetStorageIDByName(const QString &AName);
    QString GetStorageNameByID(const QString &AID);

    // The module's work datasets, overwritten by each call.
    KzDataSet TempDataSet;
    KzDataSet ProductCostDataSet;
    KzDataSet LookupDataSet;

private:
    void checkSerialCount(const KzDataSet &lines, int row) const;
    void lockProductsOf(const KzDataSet &lines);
    QString storedStockRowID(const QString &productID, const QString &storageID);
    QString storageColumnBy(const QString &keyField, const QString &value, const QString &otherField);

    IKzStockClient &m_client;
    IKzStockData &m_data;
    // The products the unit m_lockedUnit has locked, in key order.
    quint64 m_lockedUnit = 0;
    QStringList m_lockedProducts;
};
