#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include "client/core/DM_Root.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
struct KzDataPacket;

// One named choice of the analysis window's classification lists: the
// caption shown and the column it stands for.
class TAnalyseSelectItem : public QObject
{
    Q_OBJECT
public:
    explicit TAnalyseSelectItem(QObject *owner = nullptr) : QObject(owner) {}
    QString SelectName;
    QString SelectValue;
};

// The list the window fills its classification choosers from; owns its
// items, in the order they were added.
class TAnalyseSelectList : public QObject
{
    Q_OBJECT
public:
    explicit TAnalyseSelectList(QObject *owner = nullptr) : QObject(owner) {}
    TAnalyseSelectItem *AddItem(const QString &ItemName, const QString &ItemValue);
    // The first item whose SelectValue is exactly ItemValue (case counts).
    TAnalyseSelectItem *GetItem(const QString &ItemValue) const;
    const QList<TAnalyseSelectItem *> &Items() const { return m_items; }

private:
    QList<TAnalyseSelectItem *> m_items;
};

// The analysis routines: each runs one catalogued query with the window's
// conditions and the user's data scope, and replaces its dataset's fields and
// rows with the result. Everything is counted and summed in the database;
// the module reads only. Registered as "AnalyseDM_Form".
class TAnalyseDM_Form : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "AnalyseDM_Form";

    explicit TAnalyseDM_Form(QObject *owner = nullptr);
    ~TAnalyseDM_Form() override;

    using P = const QVariantList &;

    // ---- customers
    void Analyse_Class(P Params, const QString &class_name, P ParamValues);
    void Analyse_Trend(P Params, P ParamValues);
    void Analyse_Keep(P Params, P ParamValues);
    void Analyse_Contribute(P Params, const QString &class_name, P ParamValues);
    void Analyse_ProjectType(KzDataSet &DataSet, P Params, const QString &class_name, P ParamValues, int Project_Type);
    void Analyse_ProjectDetail(KzDataSet &DataSet, P Params, P ParamValues, int Project_Type, int Active_Type);
    // ---- completed sales forecasts
    void SaleAnalyse_List(P Params, P ParamValues);
    void SaleAnalyse_Gather(P Params, P ParamValues);
    void Analyse_SaleAnalyse_Class(P Params, const QString &class_name, P ParamValues);
    void Analyse_SaleAnalyse_Trend_Month(P Params, P ParamValues);
    void Analyse_SaleAnalyse_Trend_Quarter(P Params, P ParamValues);
    void Analyse_SaleAnalyse_Trend_Year(P Params, P ParamValues);
    void Analyse_SaleAnalyse_Sort(const QString &class_name, P Params, P ParamValues);
    // ---- reviewed sale orders
    void SaleAnalyse_List_1(P Params, P ParamValues);
    void SaleAnalyse_Gather_1(P Params, P ParamValues);
    void Analyse_SaleAnalyse_Class_1(P Params, const QString &class_name, P ParamValues);
    void Analyse_SaleAnalyse_Trend_Month_1(P Params, P ParamValues);
    void Analyse_SaleAnalyse_Trend_Quarter_1(P Params, P ParamValues);
    void Analyse_SaleAnalyse_Trend_Year_1(P Params, P ParamValues);
    void Analyse_SaleAnalyse_Sort_1(const QString &class_name, P Params, P ParamValues);
    // ---- channels, suppliers, stock-in
    void AnalyseForm_ChannelType(const QString &Item, P Params, P ParamValues);
    void AnalyseForm_ChannelTrend(P Params, P ParamValues);
    void AnalyseForm_ChannelKeep(P Params, P ParamValues);
    void AnalyseForm_ChannelSale(P Params, P ParamValues);
    void AnalyseForm_ProvideType(const QString &Item, P Params, P ParamValues);
    void AnalyseForm_ProvideTrend(P Params, P ParamValues);
    void AnalyseForm_ProvideKeep(P Params, P ParamValues);
    void AnalyseForm_ProvideSale(P Params, P ParamValues);
    void AnalyseForm_StockDetail(P Params, P ParamValues);
    void AnalyseForm_StockGather(P Params, P ParamValues);
    void AnalyseForm_StockType(const QString &Item, P Params, P ParamValues);
    void AnalyseForm_StockTrend_Month(P Params, P ParamValues);
    void AnalyseForm_StockTrend_Quarter(P Params, P ParamValues);
    void AnalyseForm_StockTrend_Year(P Params, P ParamValues);
    // ---- profit
    void AnalyseForm_ProfitCustomer(P Params, P ParamValues);
    void AnalyseForm_ProfitProduct(P Params, P ParamValues);
    void AnalyseForm_ProfitUser(P Params, P ParamValues);
    void AnalyseForm_ProfitOrder(P Params, P ParamValues);
    void AnalyseForm_ProfitDetail(P Params, P ParamValues);

    // SQLite reports no type for a computed column, so its sums come as
    // floating point and its earliest/latest dates as text; the result
    // columns of these queries that are money or dates are given their
    // type, as PostgreSQL reports them, before a dataset takes the rows.
    static void SettleResultTypes(KzDataPacket &packet);

    KzDataSet Analyse_ClassDataSet, Analyse_TrendDataSet, Analyse_KeepDataSet, Analyse_ContributeDataSet,
        Analyse_ChanceDataSet, Analyse_ProjectDataSet, Analyse_SaleAfterDataSet, Analyse_ChanceTypeDataSet,
        Analyse_ProjectTypeDataSet, Analyse_SaleAfterTypeDataSet, Analyse_SaleDetailDataSet, Analyse_SaleGatherDataSet,
        Analyse_SaleAnalyse_ClassDataSet, Analyse_SaleAnalyse_TrendDataSet, Analyse_SaleAnalyse_SortDataSet,
        Analyse_SaleDetailDataSet_1, Analyse_SaleGatherDataSet_1, Analyse_SaleAnalyse_ClassDataSet_1,
        Analyse_SaleAnalyse_TrendDataSet_1, Analyse_SaleAnalyse_SortDataSet_1, ChannelTypeDataSet, ChannelTrendDataSet,
        ChannelKeepDataSet, ChannelSaleDataSet, ProvideTypeDataSet, ProvideTrendDataSet, ProvideKeepDataSet,
        ProvideSaleDataSet, StockDetailDataSet, StockGatherDataSet, StockTypeDataSet, StockTrendDataSet,
        ProfitCustDataSet, ProfitProductDataSet, ProfitUserDataSet, ProfitOrderDataSet, ProfitDetailDataSet;

    KzDataSource *Analyse_ClassDataSource, *Analyse_TrendDataSource, *Analyse_KeepDataSource,
        *Analyse_ContributeDataSource, *Analyse_ChanceDataSource, *Analyse_ProjectDataSource,
        *Analyse_SaleAfterDataSource, *Analyse_ChanceTypeDataSource, *Analyse_ProjectTypeDataSource,
        *Analyse_SaleAfterTypeDataSource, *Analyse_SaleDetailDataSource, *Analyse_SaleGatherDataSource,
        *Analyse_SaleAnalyse_ClassDataSource, *Analyse_SaleAnalyse_TrendDataSource, *Analyse_SaleAnalyse_SortDataSource,
        *Analyse_SaleDetailDataSource_1, *Analyse_SaleGatherDataSource_1, *Analyse_SaleAnalyse_ClassDataSource_1,
        *Analyse_SaleAnalyse_TrendDataSource_1, *Analyse_SaleAnalyse_SortDataSource_1, *ChannelTypeDataSource,
        *ChannelTrendDataSource, *ChannelKeepDataSource, *ChannelSaleDataSource, *ProvideTypeDataSource,
        *ProvideTrendDataSource, *ProvideKeepDataSource, *ProvideSaleDataSource, *StockDetailDataSource,
        *StockGatherDataSource, *StockTypeDataSource, *StockTrendDataSource, *ProfitCustDataSource,
        *ProfitProductDataSource, *ProfitUserDataSource, *ProfitOrderDataSource, *ProfitDetaiDataSource;

private:
    // Runs the query (the first name when UseMoneyType is on, the second
    // otherwise) with the conditions unchanged, the custom names before the
    // data scope and their values, and gives the dataset the result.
    void run(KzDataSet &target, const char *withMoneyType, const char *without, P Params, P ParamValues,
             const QString &customNames = QString(), const QVariantList &customValues = {});
};
