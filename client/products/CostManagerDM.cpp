/*
 * Fetches the purchase and sales summary and works out the figures the database does not deliver.
 * Search turns the window's choices into a filter, kzCostSummaryQuery turns that into a named
 * query with its parameters, and kzCostSummaryRows rebuilds the result with average prices,
 * balance and gross profit. The finished rows replace those in ClientDataSet1. The two free
 * functions touch no module state, so they can be called without a login or a database. The table
 * kKinds ties the steps together.
 */
#include "client/products/CostManagerDM.h"

#include <optional>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

// The document kinds the summary adds up, with the date column of each.
struct Kind
{
    const char *prefix; // of the result's sums: Stock_Num, Stock_Money ...
    const char *dateColumn;
};
// The order is fixed: the balance and profit in kzCostSummaryRows pick the kinds by index, 0 to 3.
// Moving an entry would swap signs there without an error.
constexpr Kind kKinds[] = {
    {"Stock", "Stock_Date"},
    {"Sale", "Sale_Order_Date"},
    {"Saleback", "Saleback_Order_Date"},
    {"Stockback", "Stockback_Date"},
};

// The days of a date column as the client writes them; the where-builder
// turns the form into the database's day function.
QString dayOf(const char *column)
{
    return QStringLiteral("cast(convert(char(10),%1,120) as datetime)").arg(QLatin1String(column));
}

// Two parallel lists: the conditions, then their values. Style 120 starts with year, month and
// day, and char(10) cuts off the time, so a document entered at 15:30 on the last day still
// counts.
QVariant dayRange(const char *column, const QDate &from, const QDate &to)
{
    const QString day = dayOf(column);
    return QVariant(
        QVariantList{QVariantList{day + QLatin1String(">="), day + QLatin1String("<=")}, QVariantList{from, to}});
}

// Keeps an absent sum apart from a sum of 0, which the average price depends on. Values already
// held as KzMoney pass unchanged; only others go through double.
std::optional<KzMoney> moneyOf(const QVariant &value)
{
    if (kzIsNull(value))
        return std::nullopt;
    if (value.userType() == qMetaTypeId<KzMoney>())
        return value.value<KzMoney>();
    return KzMoney::fromDouble(value.toDouble());
}

QVariant moneyValue(const std::optional<KzMoney> &money)
{
    return money ? QVariant::fromValue(*money) : QVariant();
}

KzFieldDef text(const char *name, int size)
{
    return KzFieldDef{QString::fromLatin1(name), KzFieldType::String, size};
}

KzFieldDef money(const QString &name)
{
    return KzFieldDef{name, KzFieldType::Currency};
}

} // namespace

KzCostSummaryQuery kzCostSummaryQuery(const KzCostSummaryFilter &filter)
{
    KzCostSummaryQuery q;
    const bool currency = !filter.CurrencyFormat.isEmpty();
    // [by warehouse][by currency]
    static const char *const names[2][2] = {
        {"CostManagerDMForm_GetDataAll", "CostManagerDMForm_GetDataAll_1"},
        {"CostManagerDMForm_GetData", "CostManagerDMForm_GetData_1"},
    };
    // The flags serve as indexes, false as 0 and true as 1. A warehouse without a currency reads
    // names[1][0], CostManagerDMForm_GetData.
    q.QueryName = QString::fromLatin1(names[filter.ByStorage][currency]);
    QStringList placeholders;
    for (const Kind &kind : kKinds) {
        // Placeholders and values are matched by position, so each name must be added together
        // with its value. A currency makes a fifth pair after the four date ranges.
        placeholders << QLatin1Char('&') + QLatin1String(kind.dateColumn);
        q.CustomParamValues << dayRange(kind.dateColumn, filter.From, filter.To);
    }
    if (currency) {
        placeholders << QStringLiteral("&CurrencyFormat");
        q.CustomParamValues << kzQuotedLiteral(filter.CurrencyFormat);
    }
    q.CustomParams = placeholders.join(QLatin1Char(','));
    // An empty name adds no condition, so the products are not narrowed by name.
    if (!filter.ProductName.isEmpty())
        q.Where.add(QStringLiteral("%Product.Product_Name%"), filter.ProductName);
    if (filter.ByStorage) {
        // Products that keep stock and have lines in the warehouse, with its
        // stock row.
        q.Where.add(QStringLiteral("temp.Product_Storage_ID"), filter.StorageID);
        q.Where.add(QStringLiteral("Product_Num.Product_Storage_ID"), filter.StorageID);
        q.Where.add(QStringLiteral("Product_IsStorage"), true);
    }
    return q;
}

KzDataPacket kzCostSummaryRows(const KzDataPacket &result)
{
    KzDataPacket out;
    // The rows below are filled by position in this same order: these 8 fields, three for each of
    // the 4 kinds and two totals, 22 in all. A field added here also changes the 8 in the copying
    // loop.
    out.fields = {text("Product_ID", 36),
                  text("Product_Name", 200),
                  text("Product_Storage_ID", 36),
                  text("Product_Type_Name", 100),
                  money(QStringLiteral("Product_Storage")),
                  text("Product_Spec", 100),
                  text("Product_Unit", 50),
                  text("Product_SerialNO", 50)};
    for (const Kind &kind : kKinds) {
        const QString prefix = QLatin1String(kind.prefix);
        out.fields << money(prefix + QLatin1String("_Num")) << money(prefix + QLatin1String("_Money"))
                   << money(prefix + QLatin1String("_AvgPrice"));
    }
    out.fields << money(QStringLiteral("Period_Balance")) << money(QStringLiteral("Gross_Profit"));

    QList<int> source;
    for (const KzFieldDef &field : std::as_const(out.fields))
        source << result.fieldIndex(field.name);
    // A column the result lacks counts as absent, just like a null cell.
    const auto sum = [&](qsizetype row, const QString &name) {
        const int at = result.fieldIndex(name);
        return at < 0 ? std::nullopt : moneyOf(result.rows.cell(row, at));
    };
    out.rows.reserve(result.rows.size());
    for (qsizetype r = 0; r < result.rows.size(); ++r) {
        KzRow row;
        row.reserve(out.fields.size());
        for (int f = 0; f < 8; ++f)
            row << (source[f] < 0 ? QVariant()
                        : out.fields[f].type == KzFieldType::Currency
                        ? moneyValue(moneyOf(result.rows.cell(r, source[f])))
                        : result.rows.cell(r, source[f]));
        // Example: bought 10 for 100, sold 4 for 80, 1 returned by customers for 20, 2 returned to
        // suppliers for 20. The balance is 10 - 4 - 2 + 1 = 5 and the gross profit 80 - 100 + 20 -
        // 20 = -20.
        KzMoney num[4], amount[4];
        for (int k = 0; k < 4; ++k) {
            const QString prefix = QLatin1String(kKinds[k].prefix);
            const std::optional<KzMoney> n = sum(r, prefix + QLatin1String("_Num"));
            const std::optional<KzMoney> m = sum(r, prefix + QLatin1String("_Money"));
            num[k] = n.value_or(KzMoney());
            amount[k] = m.value_or(KzMoney());
            // Guards the division: a quantity that is absent or 0 leaves the average null. Money
            // 10 for quantity 4 gives 2.5.
            const bool average = n && m && *n != KzMoney();
            row << moneyValue(n) << moneyValue(m) << (average ? QVariant::fromValue(*m / *n) : QVariant());
        }
        // Kinds in the order of kKinds: purchases, sales, sales returns, purchase returns.
        row << QVariant::fromValue(num[0] - num[1] - num[3] + num[2])
            << QVariant::fromValue(amount[1] - amount[0] + amount[3] - amount[2]);
        out.rows.append(row);
    }
    return out;
}

TCostManagerDMForm::TCostManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));
    ClientDataSet1.setReadOnly(true);
    DataSource1 = new KzDataSource(&ClientDataSet1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The columns with no rows until the first search.
    ClientDataSet1.setData(kzCostSummaryRows(KzDataPacket()));
}

TCostManagerDMForm::~TCostManagerDMForm() = default;

void TCostManagerDMForm::Search(const QDate &AStart, const QDate &AEnd, const QString &Product_Name,
                                const QString &CurrencyFormat, const QString &Product_Storage_Name)
{
    KzCostSummaryFilter filter;
    filter.From = AStart;
    filter.To = AEnd;
    filter.ProductName = Product_Name;
    filter.CurrencyFormat = CurrencyFormat;
    // Follows the name and not the ID found for it, so an unknown name still narrows the query
    // instead of falling back to all warehouses.
    filter.ByStorage = !Product_Storage_Name.isEmpty();
    if (filter.ByStorage)
        filter.StorageID = DM_ClientForm->StockServices().GetStorageIDByName(Product_Storage_Name);
    const KzCostSummaryQuery q = kzCostSummaryQuery(filter);
    // If GetData throws, setData is not reached and the rows of the previous search stay in place.
    const KzDataPacket result = DM_DataAccessForm->GetData(q.QueryName, q.Where.Params, q.Where.ParamValues,
                                                           q.CustomParams, q.CustomParamValues);
    ClientDataSet1.setData(kzCostSummaryRows(result));
}
