// The purchase and sales summary over every date and every warehouse on
// 100,000 reviewed lines (40,000 purchase lines, 40,000 sale lines, 10,000
// of each kind of return, over 1,000 products in two warehouses) on the
// embedded default: the summary's query, the rows it computes and the load
// of the grid's model, against the `sqlite3` shell running the same SQL with
// the same values to /dev/null, in interleaved pairs (the median of the
// pairs' ratios ours / plain is printed).
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_summary. Settings (environment):
// KZ_SUMMARY_PAIRS (5).
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sqlite3.h>

#include "bench/bench_list_roads.h"
#include "client/products/CostManagerDM.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

namespace {

const char *const kProgram = "bench_summary";
constexpr int kProducts = 1000;
const char kShell[] = "/usr/bin/sqlite3";

// The request of a search over every date (the window's 600 months either
// side of today) with no warehouse, no name and no currency.
struct SummaryRequest
{
    QString QueryName;
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams;
    QVariantList CustomParamValues;

    SummaryRequest()
    {
        KzCostSummaryFilter filter;
        filter.From = QDate(2026, 12, 15).addMonths(-600);
        filter.To = QDate(2026, 12, 15).addMonths(600);
        const KzCostSummaryQuery q = kzCostSummaryQuery(filter);
        QueryName = q.QueryName;
        Params = q.Where.Params;
        ParamValues = q.Where.ParamValues;
        CustomParams = q.CustomParams;
        CustomParamValues = q.CustomParamValues;
    }
};

// Documents of one kind, `count` of them with two lines each, every one
// reviewed, dated over 2026, alternating between the two warehouses.
QString documents(const char *head, const char *detail, const char *prefix, int count)
{
    return QStringLiteral(
               "insert into %1 (%1_ID, %3_Date, %3_Review, Product_Storage_ID, CurrencyFormat)"
               " with recursive n(i) as (select 1 union all select i + 1 from n where i < %4)"
               " select printf('%1-%08d', i), date('2026-01-01', '+' || (i % 365) || ' days') || ' 10:00:00', 1,"
               " case when i % 2 = 0 then '1' else 'W2' end, 'RMB' from n;"
               "insert into %2 (%2_ID, %1_ID, Product_ID, Product_Name, Product_Num, Product_Total)"
               " select printf('%2-%d-', k) || %1_ID, %1_ID, printf('P%07d', (cast(substr(%1_ID, -8) as integer) * 2"
               " + k) % %5), printf('商品%07d', (cast(substr(%1_ID, -8) as integer) * 2 + k) % %5),"
               " 1 + k, (1 + k) * 12.5 from %1, (select 0 as k union all select 1);")
        .arg(QLatin1String(head), QLatin1String(detail), QLatin1String(prefix))
        .arg(count)
        .arg(kProducts);
}

void fill(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QString sql =
        QStringLiteral("begin;"
                       "insert into Product_Storage (Product_Storage_ID, Product_Storage_Name) values ('W2', '二号仓');"
                       "insert into Product (Product_ID, Product_SerialNO, Product_Name, Product_IsStorage)"
                       " with recursive n(i) as (select 0 union all select i + 1 from n where i < %1)"
                       " select printf('P%07d', i), printf('SP%06d', i), printf('商品%07d', i), 1 from n;"
                       "insert into Product_Num (Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount)"
                       " select 'N1-' || Product_ID, Product_ID, '1', 10 from Product union all"
                       " select 'N2-' || Product_ID, Product_ID, 'W2', 5 from Product;")
            .arg(kProducts - 1)
        + documents("Stock", "Stock_Detail", "Stock", 20000)
        + documents("Sale_Order", "Sale_Order_Detail", "Sale_Order", 20000)
        + documents("Stockback", "Stockback_Detail", "Stockback", 5000)
        + documents("Saleback_Order", "Saleback_Order_Detail", "Saleback_Order", 5000) + QStringLiteral("commit;");
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        kzbench::fail(kProgram, QString::fromUtf8(error));
    sqlite3_close(db);
}

void race(int pairs)
{
    if (!QFile::exists(QString::fromLatin1(kShell))) {
        std::puts("embedded: skipped, no /usr/bin/sqlite3");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KzData.kz"));
    kzCreateDatabase(TKzDBType::Jet, file, QString());
    fill(file);
    TKzRemoteObject engine;
    engine.setDataBaseType(TKzDBType::Jet);
    engine.ConnectDB(file);
    const QString sql = kzbench::shellListSql(kProgram, SummaryRequest());
    kzbench::ListView view(kProgram, kProducts);
    std::vector<double> ours, theirs;
    for (int i = 0; i < pairs; ++i) {
        QElapsedTimer t;
        t.start();
        {
            const SummaryRequest request;
            view.load(kzCostSummaryRows(engine.GetData(request.QueryName, request.Params, request.ParamValues,
                                                       request.CustomParams, QVariant(request.CustomParamValues))));
        }
        ours.push_back(kzbench::msSince(t));
        t.restart();
        {
            QProcess shell;
            shell.setStandardOutputFile(QProcess::nullDevice());
            shell.start(QString::fromLatin1(kShell), {file, sql});
            if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
                kzbench::fail(kProgram, QStringLiteral("the sqlite3 shell failed"));
        }
        theirs.push_back(kzbench::msSince(t));
    }
    kzbench::printRoad("embedded: summary of 100,000 reviewed lines / sqlite3 shell, same SQL", ours, theirs);
}

} // namespace

int main(int argc, char **argv)
{
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    try {
        race(kzbench::envInt("KZ_SUMMARY_PAIRS", 5));
    } catch (const KzError &e) {
        kzbench::fail(kProgram, e.message());
    }
    return 0;
}
