#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class KzDataSource;
class TCostManagerForm;

// What the summary is asked for: the period's days (both included), a part
// of the product name, the currency (empty: every currency) and the
// warehouse.
struct KzCostSummaryFilter
{
    QDate From;
    QDate To;
    QString ProductName;
    QString CurrencyFormat;
    // With a warehouse the products with lines in it and its stock row;
    // without, every product once with the stock of all its rows.
    bool ByStorage = false;
    QString StorageID;
};

// The catalogue request of the summary: the query and its parameters as
// GetData takes them.
struct KzCostSummaryQuery
{
    QString QueryName;
    KzWhereParams Where;
    QString CustomParams;
    QVariantList CustomParamValues;
};
KzCostSummaryQuery kzCostSummaryQuery(const KzCostSummaryFilter &filter);

// The rows the summary shows, made from the query's result: every sum as
// money on both databases (SQLite reports a computed sum as a float), and the
// computed columns: the average price of each kind (money / quantity, null
// without a quantity), the balance of the period (purchased − sold − returned
// to suppliers + returned by customers) and the gross profit (sales −
// purchases + purchase returns − sales returns), absent sums counted as 0.
KzDataPacket kzCostSummaryRows(const KzDataPacket &result);

// The purchase and sales summary's data module (registry name
// "CostManagerDMForm"): one query, its rows in ClientDataSet1.
class TCostManagerDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "CostManagerDMForm";

    explicit TCostManagerDMForm(QObject *owner = nullptr);
    ~TCostManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TCostManagerDMForm *instance() { return kzDataModule<TCostManagerDMForm>(); }

    KzDataSet ClientDataSet1;
    KzDataSource *DataSource1 = nullptr;

    // Loads the summary of the days AStart to AEnd. An empty warehouse name
    // sums over every warehouse; a name no warehouse has lists nothing.
    void Search(const QDate &AStart, const QDate &AEnd, const QString &Product_Name, const QString &CurrencyFormat,
                const QString &Product_Storage_Name);
};
