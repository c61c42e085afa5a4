/*
 * Runs the analysis window's catalogued queries and hands the results to datasets that grids and
 * charts can bind to. A routine, mostly generated by one of three macros, passes its target
 * dataset, two query names and optional custom parameters to run. There one query name is chosen,
 * the user's data scope is appended, the packet is fetched, SettleResultTypes retypes its money
 * and date columns, and the target takes it. Routines that share a target replace each other's
 * result. DM_ClientForm and DM_DataAccessForm are used without a null test, so both must exist
 * before a routine is called.
 */
#include "client/search/AnalyseDM.h"

#include <QDateTime>
#include <QSet>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

// The item is parented to the list, so Qt deletes it together with the list and the returned
// pointer is good for that long. Nothing checks whether ItemValue is already there: a second item
// with the same value is appended, but GetItem keeps finding the earlier one.
TAnalyseSelectItem *TAnalyseSelectList::AddItem(const QString &ItemName, const QString &ItemValue)
{
    auto *item = new TAnalyseSelectItem(this);
    item->SelectName = ItemName;
    item->SelectValue = ItemValue;
    m_items.append(item);
    return item;
}

TAnalyseSelectItem *TAnalyseSelectList::GetItem(const QString &ItemValue) const
{
    for (TAnalyseSelectItem *item : m_items)
        if (item->SelectValue == ItemValue)
            return item;
    // Reached for an empty list as well as for an unknown value, so a caller has to test the
    // pointer before reading SelectName or SelectValue.
    return nullptr;
}

TAnalyseDM_Form::TAnalyseDM_Form(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QStringLiteral("AnalyseDM_Form"));
    // The data source pointers have no initialiser in the class, so this constructor is what gives
    // them a value. A dataset added to the class together with a data source needs its own line
    // below; without it the pointer would hold garbage when a grid is bound to it.
    const auto source = [this](KzDataSet &ds) { return new KzDataSource(&ds, this); };
    Analyse_ClassDataSource = source(Analyse_ClassDataSet);
    Analyse_TrendDataSource = source(Analyse_TrendDataSet);
    Analyse_KeepDataSource = source(Analyse_KeepDataSet);
    Analyse_ContributeDataSource = source(Analyse_ContributeDataSet);
    Analyse_ChanceDataSource = source(Analyse_ChanceDataSet);
    Analyse_ProjectDataSource = source(Analyse_ProjectDataSet);
    Analyse_SaleAfterDataSource = source(Analyse_SaleAfterDataSet);
    Analyse_ChanceTypeDataSource = source(Analyse_ChanceTypeDataSet);
    Analyse_ProjectTypeDataSource = source(Analyse_ProjectTypeDataSet);
    Analyse_SaleAfterTypeDataSource = source(Analyse_SaleAfterTypeDataSet);
    Analyse_SaleDetailDataSource = source(Analyse_SaleDetailDataSet);
    Analyse_SaleGatherDataSource = source(Analyse_SaleGatherDataSet);
    Analyse_SaleAnalyse_ClassDataSource = source(Analyse_SaleAnalyse_ClassDataSet);
    Analyse_SaleAnalyse_TrendDataSource = source(Analyse_SaleAnalyse_TrendDataSet);
    Analyse_SaleAnalyse_SortDataSource = source(Analyse_SaleAnalyse_SortDataSet);
    Analyse_SaleDetailDataSource_1 = source(Analyse_SaleDetailDataSet_1);
    Analyse_SaleGatherDataSource_1 = source(Analyse_SaleGatherDataSet_1);
    Analyse_SaleAnalyse_ClassDataSource_1 = source(Analyse_SaleAnalyse_ClassDataSet_1);
    Analyse_SaleAnalyse_TrendDataSource_1 = source(Analyse_SaleAnalyse_TrendDataSet_1);
    Analyse_SaleAnalyse_SortDataSource_1 = source(Analyse_SaleAnalyse_SortDataSet_1);
    ChannelTypeDataSource = source(ChannelTypeDataSet);
    ChannelTrendDataSource = source(ChannelTrendDataSet);
    ChannelKeepDataSource = source(ChannelKeepDataSet);
    ChannelSaleDataSource = source(ChannelSaleDataSet);
    ProvideTypeDataSource = source(ProvideTypeDataSet);
    ProvideTrendDataSource = source(ProvideTrendDataSet);
    ProvideKeepDataSource = source(ProvideKeepDataSet);
    ProvideSaleDataSource = source(ProvideSaleDataSet);
    StockDetailDataSource = source(StockDetailDataSet);
    StockGatherDataSource = source(StockGatherDataSet);
    StockTypeDataSource = source(StockTypeDataSet);
    StockTrendDataSource = source(StockTrendDataSet);
    ProfitCustDataSource = source(ProfitCustDataSet);
    ProfitProductDataSource = source(ProfitProductDataSet);
    ProfitUserDataSource = source(ProfitUserDataSet);
    ProfitOrderDataSource = source(ProfitOrderDataSet);
    ProfitDetaiDataSource = source(ProfitDetailDataSet);
}

TAnalyseDM_Form::~TAnalyseDM_Form() = default;

namespace {

// Column names whose numbers are amounts, in lower case because SettleResultTypes looks them up
// with a lower-cased field name. class_num and productnum are in the set too, so a numeric column
// of either name also becomes money. No name here may appear in dateResults as well, since the
// money test runs first and would win.
const QSet<QString> &moneyResults()
{
    // Built once, on the first call, and shared by later calls; C++ guarantees that the
    // initialisation of a local static runs only once.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char *n : {"salesum", "factsalesum", "sum1", "sum2", "price1", "chance_sum", "salesforecastsum",
                              "salemoney", "stockmoney", "class_num", "costsum", "profitsum", "productnum", "factsum",
                              "price", "salesmoney", "salespaymoney", "contractmoney"})
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return names;
}

// Column names whose text is a point in time, also in lower case. A query that returns a new date
// column computed by SQLite needs its name added here, or the column stays text.
const QSet<QString> &dateResults()
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char *n : {"firstdate", "lastdate", "keep_first_time", "keep_last_time", "keep_firstsale",
                              "keep_lastsale", "saledate"})
            s.insert(QString::fromLatin1(n));
        return s;
    }();
    return names;
}

} // namespace

// Walks the packet column by column and decides from the column's name, reported type and values
// whether to rewrite it. The rows and the field definition are changed together, because a
// Currency field over plain doubles would contradict itself. Columns already typed Currency or
// DateTime under a listed name are left alone, so a second pass changes nothing.
void TAnalyseDM_Form::SettleResultTypes(KzDataPacket &packet)
{
    for (qsizetype f = 0; f < packet.fields.size(); ++f) {
        KzFieldDef &def = packet.fields[f];
        // Matching ignores case: a field reported as SaleSum is looked up as salesum and found.
        const QString key = def.name.toLower();
        // Stays true when the packet has no rows, so an empty result still gets its money and date
        // types from the names alone. The loop stops at the first value that is not null.
        bool allNull = true;
        for (qsizetype r = 0; allNull && r < packet.rows.size(); ++r)
            allNull = kzIsNull(packet.rows.cell(r, f));
        // A column without a single value has no type SQLite could report.
        const bool number = def.type == KzFieldType::Float || def.type == KzFieldType::Largeint
            || def.type == KzFieldType::Integer || (allNull && def.type != KzFieldType::Currency);
        // For a Float column salesum holding 12.5 and null, the new values are the money amount
        // 12.5 and an invalid QVariant, and the field becomes Currency. A text column with at
        // least one value is not touched here, even when its name is listed.
        if (number && moneyResults().contains(key)) {
            QList<QVariant> values;
            values.reserve(packet.rows.size());
            for (qsizetype r = 0; r < packet.rows.size(); ++r) {
                const QVariant v = packet.rows.cell(r, f);
                // A null must stay null: converting it would turn a missing amount into 0, which a
                // reader could not tell from a real zero.
                values.append(kzIsNull(v) ? QVariant() : QVariant::fromValue(KzMoney::fromDouble(v.toDouble())));
            }
            packet.rows.replaceColumn(f, values);
            def.type = KzFieldType::Currency;
            // The size reported for the old type has no meaning for the new one, so it is cleared
            // along with the type change.
            def.size = 0;
        } else if ((kzIsTextType(def.type) || (allNull && def.type != KzFieldType::DateTime))
                   && dateResults().contains(key)) {
            // Reached for a text column, or for one with no values at all that is not yet
            // DateTime, when its name is in dateResults. One entry is appended per row, null or
            // not, so the new column keeps the row count.
            QList<QVariant> values;
            values.reserve(packet.rows.size());
            for (qsizetype r = 0; r < packet.rows.size(); ++r) {
                const QVariant v = packet.rows.cell(r, f);
                if (kzIsNull(v)) {
                    values.append(QVariant());
                    continue;
                }
                // The text must have exactly this shape, such as 2024-03-05 10:20:00. Text in
                // another shape, for example a date without a time, gives an invalid QDateTime and
                // ends as null below.
                QDateTime at = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // Parsing yields local time; this relabels the same clock reading as UTC instead
                // of converting it. 10:20 stays 10:20 whatever the machine's time zone, where a
                // conversion would shift it.
                at.setTimeSpec(Qt::UTC);
                values.append(at.isValid() ? QVariant(at) : QVariant());
            }
            packet.rows.replaceColumn(f, values);
            def.type = KzFieldType::DateTime;
            def.size = 0;
        }
    }
}

// The single path from a routine to its dataset. Names and values form two parallel lists, custom
// ones first and data scope after them, so the n-th name belongs to the n-th value and both must
// be extended in the same order.
void TAnalyseDM_Form::run(KzDataSet &target, const char *withMoneyType, const char *without, P Params, P ParamValues,
                          const QString &customNames, const QVariantList &customValues)
{
    // The choice is made on each call, so a changed currency setting takes effect at the next
    // query.
    const QString query = QString::fromLatin1(kzUseMoneyType() ? withMoneyType : without);
    QString names = customNames;
    // The comma is added only between two parts. With &class_name the list starts "&class_name,"
    // followed by the scope names; without custom names it is just the scope names, with no
    // leading comma.
    if (!names.isEmpty())
        names += QLatin1Char(',');
    names += TDM_ClientForm::DataScopeParams();
    const QVariantList values = customValues + DM_ClientForm->DataScopeValues();
    KzDataPacket packet = DM_DataAccessForm->GetData(query, Params, ParamValues, names, values);
    // Has to come before setData, which takes the field types and rows as they are in the packet
    // at that moment.
    SettleResultTypes(packet);
    target.setData(packet);
}

// Defines a routine whose query has one replaceable column name, &class_name. The caller's
// class_name becomes the single custom value, matching the single custom name.
#define KZ_ANALYSE_CLASS(Routine, Target, On, Off)                                                                     \
    void TAnalyseDM_Form::Routine(P Params, const QString &class_name, P ParamValues)                                  \
    {                                                                                                                  \
        run(Target, On, Off, Params, ParamValues, QStringLiteral("&class_name"), {class_name});                        \
    }
// Like the macro above, but the custom argument comes first and its parameter name is chosen per
// routine. #Name turns that identifier into text, so Item produces the query parameter &Item;
// renaming the identifier therefore also changes what is sent to the query.
#define KZ_ANALYSE_SORT(Routine, Target, Name, On, Off)                                                                \
    void TAnalyseDM_Form::Routine(const QString &Name, P Params, P ParamValues)                                        \
    {                                                                                                                  \
        run(Target, On, Off, Params, ParamValues, QStringLiteral("&" #Name), {Name});                                  \
    }
// For queries with no custom parameter: run gets its default empty names and values, and just the
// data scope is added.
#define KZ_ANALYSE_PLAIN(Routine, Target, On, Off)                                                                     \
    void TAnalyseDM_Form::Routine(P Params, P ParamValues)                                                             \
    {                                                                                                                  \
        run(Target, On, Off, Params, ParamValues);                                                                     \
    }

// Where both query names are the same, as here, the currency setting makes no difference to which
// query runs.
KZ_ANALYSE_CLASS(Analyse_Class, Analyse_ClassDataSet, "AnalyseForm_GetAnalyse_Class", "AnalyseForm_GetAnalyse_Class")
KZ_ANALYSE_PLAIN(Analyse_Trend, Analyse_TrendDataSet, "AnalyseForm_GetAnalyse_Trend", "AnalyseForm_GetAnalyse_Trend")
KZ_ANALYSE_PLAIN(Analyse_Keep, Analyse_KeepDataSet, "AnalyseForm_GetAnalyse_Keep", "AnalyseForm_GetAnalyse_Keep")
KZ_ANALYSE_CLASS(Analyse_Contribute, Analyse_ContributeDataSet, "AnalyseForm_GetAnalyse_Contribute_CurrencyFormat",
                 "AnalyseForm_GetAnalyse_Contribute")

void TAnalyseDM_Form::Analyse_ProjectType(KzDataSet &DataSet, P Params, const QString &class_name, P ParamValues,
                                          int Project_Type)
{
    // The caller supplies the dataset, so one routine can fill several of them, told apart by
    // Project_Type. The two values stand in the same order as the two names.
    run(DataSet, "AnalyseForm_GetProject_Type", "AnalyseForm_GetProject_Type", Params, ParamValues,
        QStringLiteral("&class_name,&Project_Type"), {class_name, Project_Type});
}

// Also takes its target from the caller. Project_Type and Active_Type travel as custom parameters,
// apart from the window's own conditions in Params and ParamValues.
void TAnalyseDM_Form::Analyse_ProjectDetail(KzDataSet &DataSet, P Params, P ParamValues, int Project_Type,
                                            int Active_Type)
{
    run(DataSet, "AnalyseForm_GetProject_Detail", "AnalyseForm_GetProject_Detail", Params, ParamValues,
        QStringLiteral("&Project_Type,&Active_Type"), {Project_Type, Active_Type});
}

// The month, quarter and year trends below share one dataset per family, so whichever ran last is
// what a bound grid shows. The routines ending in _1 use datasets of their own and can hold
// results next to the first family.
KZ_ANALYSE_PLAIN(SaleAnalyse_List, Analyse_SaleDetailDataSet, "AnalyseForm_GetSaleAnalyse_List_CurrencyFormat",
                 "AnalyseForm_GetSaleAnalyse_List")
KZ_ANALYSE_PLAIN(SaleAnalyse_Gather, Analyse_SaleGatherDataSet, "AnalyseForm_GetSaleAnalyse_Gather_CurrencyFormat",
                 "AnalyseForm_GetSaleAnalyse_Gather")
KZ_ANALYSE_CLASS(Analyse_SaleAnalyse_Class, Analyse_SaleAnalyse_ClassDataSet,
                 "AnalyseForm_GetSaleAnalyse_Class_CurrencyFormat", "AnalyseForm_GetSaleAnalyse_Class")
KZ_ANALYSE_PLAIN(Analyse_SaleAnalyse_Trend_Month, Analyse_SaleAnalyse_TrendDataSet,
                 "AnalyseForm_GetSaleAnalyse_Trend_Month_CurrencyFormat", "AnalyseForm_GetSaleAnalyse_Trend_Month")
KZ_ANALYSE_PLAIN(Analyse_SaleAnalyse_Trend_Quarter, Analyse_SaleAnalyse_TrendDataSet,
                 "AnalyseForm_GetSaleAnalyse_Trend_Quarter_CurrencyFormat", "AnalyseForm_GetSaleAnalyse_Trend_Quarter")
KZ_ANALYSE_PLAIN(Analyse_SaleAnalyse_Trend_Year, Analyse_SaleAnalyse_TrendDataSet,
                 "AnalyseForm_GetSaleAnalyse_Trend_Year_CurrencyFormat", "AnalyseForm_GetSaleAnalyse_Trend_Year")
KZ_ANALYSE_SORT(Analyse_SaleAnalyse_Sort, Analyse_SaleAnalyse_SortDataSet, class_name,
                "AnalyseForm_GetSaleAnalyse_Sort_CurrencyFormat", "AnalyseForm_GetSaleAnalyse_Sort")

KZ_ANALYSE_PLAIN(SaleAnalyse_List_1, Analyse_SaleDetailDataSet_1, "AnalyseForm_GetSaleAnalyse_List_CurrencyFormat_1",
                 "AnalyseForm_GetSaleAnalyse_List_1")
KZ_ANALYSE_PLAIN(SaleAnalyse_Gather_1, Analyse_SaleGatherDataSet_1,
                 "AnalyseForm_GetSaleAnalyse_Gather_CurrencyFormat_1", "AnalyseForm_GetSaleAnalyse_Gather_1")
KZ_ANALYSE_CLASS(Analyse_SaleAnalyse_Class_1, Analyse_SaleAnalyse_ClassDataSet_1,
                 "AnalyseForm_GetSaleAnalyse_Class_CurrencyFormat_1", "AnalyseForm_GetSaleAnalyse_Class_1")
KZ_ANALYSE_PLAIN(Analyse_SaleAnalyse_Trend_Month_1, Analyse_SaleAnalyse_TrendDataSet_1,
                 "AnalyseForm_GetSaleAnalyse_Trend_Month_CurrencyFormat_1", "AnalyseForm_GetSaleAnalyse_Trend_Month_1")
KZ_ANALYSE_PLAIN(Analyse_SaleAnalyse_Trend_Quarter_1, Analyse_SaleAnalyse_TrendDataSet_1,
                 "AnalyseForm_GetSaleAnalyse_Trend_Quarter_CurrencyFormat_1",
                 "AnalyseForm_GetSaleAnalyse_Trend_Quarter_1")
KZ_ANALYSE_PLAIN(Analyse_SaleAnalyse_Trend_Year_1, Analyse_SaleAnalyse_TrendDataSet_1,
                 "AnalyseForm_GetSaleAnalyse_Trend_Year_CurrencyFormat_1", "AnalyseForm_GetSaleAnalyse_Trend_Year_1")
KZ_ANALYSE_SORT(Analyse_SaleAnalyse_Sort_1, Analyse_SaleAnalyse_SortDataSet_1, class_name,
                "AnalyseForm_GetSaleAnalyse_Sort_CurrencyFormat_1", "AnalyseForm_GetSaleAnalyse_Sort_1")

KZ_ANALYSE_SORT(AnalyseForm_ChannelType, ChannelTypeDataSet, Item, "AnalyseForm_ChannelType", "AnalyseForm_ChannelType")
KZ_ANALYSE_PLAIN(AnalyseForm_ChannelTrend, ChannelTrendDataSet, "AnalyseForm_ChannelTrend", "AnalyseForm_ChannelTrend")
KZ_ANALYSE_PLAIN(AnalyseForm_ChannelKeep, ChannelKeepDataSet, "AnalyseForm_ChannelKeep", "AnalyseForm_ChannelKeep")
KZ_ANALYSE_PLAIN(AnalyseForm_ChannelSale, ChannelSaleDataSet, "AnalyseForm_ChannelSale_1", "AnalyseForm_ChannelSale")
KZ_ANALYSE_SORT(AnalyseForm_ProvideType, ProvideTypeDataSet, Item, "AnalyseForm_ProvideType", "AnalyseForm_ProvideType")
KZ_ANALYSE_PLAIN(AnalyseForm_ProvideTrend, ProvideTrendDataSet, "AnalyseForm_ProvideTrend", "AnalyseForm_ProvideTrend")
KZ_ANALYSE_PLAIN(AnalyseForm_ProvideKeep, ProvideKeepDataSet, "AnalyseForm_ProvideKeep", "AnalyseForm_ProvideKeep")
KZ_ANALYSE_PLAIN(AnalyseForm_ProvideSale, ProvideSaleDataSet, "AnalyseForm_ProvideSale_1", "AnalyseForm_ProvideSale")
KZ_ANALYSE_PLAIN(AnalyseForm_StockDetail, StockDetailDataSet, "AnalyseForm_StockDetail_1", "AnalyseForm_StockDetail")
KZ_ANALYSE_PLAIN(AnalyseForm_StockGather, StockGatherDataSet, "AnalyseForm_StockGather_1", "AnalyseForm_StockGather")
KZ_ANALYSE_SORT(AnalyseForm_StockType, StockTypeDataSet, Item, "AnalyseForm_StockType_1", "AnalyseForm_StockType")
KZ_ANALYSE_PLAIN(AnalyseForm_StockTrend_Month, StockTrendDataSet, "AnalyseForm_StockTrend_Month_1",
                 "AnalyseForm_StockTrend_Month")
KZ_ANALYSE_PLAIN(AnalyseForm_StockTrend_Quarter, StockTrendDataSet, "AnalyseForm_StockTrend_Quarter_1",
                 "AnalyseForm_StockTrend_Quarter")
KZ_ANALYSE_PLAIN(AnalyseForm_StockTrend_Year, StockTrendDataSet, "AnalyseForm_StockTrend_Year_1",
                 "AnalyseForm_StockTrend_Year")

KZ_ANALYSE_PLAIN(AnalyseForm_ProfitCustomer, ProfitCustDataSet, "AnalyseForm_Profit_Cust", "AnalyseForm_Profit_Cust")
KZ_ANALYSE_PLAIN(AnalyseForm_ProfitProduct, ProfitProductDataSet, "AnalyseForm_Profit_Product",
                 "AnalyseForm_Profit_Product")
KZ_ANALYSE_PLAIN(AnalyseForm_ProfitUser, ProfitUserDataSet, "AnalyseForm_Profit_User", "AnalyseForm_Profit_User")
KZ_ANALYSE_PLAIN(AnalyseForm_ProfitOrder, ProfitOrderDataSet, "AnalyseForm_Profit_Order", "AnalyseForm_Profit_Order")
KZ_ANALYSE_PLAIN(AnalyseForm_ProfitDetail, ProfitDetailDataSet, "AnalyseForm_Profit_Detail",
                 "AnalyseForm_Profit_Detail")
