// Grid benchmarks over 100,000 rows: sorting a text and a money column
// against std::sort of the same keys, grouping with group and footer
// summaries, painting one screen at 1,000 and 100,000 rows, and the .xlsx
// export of 100,000 x 10 cells against libxlsxwriter writing the same cells.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <xlsxwriter.h>

#include "client/core/KzDataSource.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridExport.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

namespace {

// Each name must also exist in the field list of makeRows, because Fixture binds one grid column
// to each of these. The order is the grid's column order: Cust_Money is at zero-based place 3, the
// number BM_GridGroupWithSummaries passes on.
const char *const kFields[] = {"Cust_ID",      "Cust_Name",  "Cust_Type", "Cust_Money", "Cust_Count",
                               "Cust_RegTime", "Cust_Phone", "Cust_City", "Cust_Cost",  "Cust_Memo"};

// Builds n rows whose values stand in the order of p.fields, so a field added there needs a value
// at the same place in the row. The draws for a row happen in a fixed order, so the 1,000-row set
// equals the first 1,000 rows of the 100,000-row set.
KzDataPacket makeRows(int n)
{
    // The fixed seed gives the same rows on every run, which keeps timings of different runs
    // comparable.
    std::mt19937 rng(42);
    const QString family = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏陶姜");
    const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰");
    KzDataPacket p;
    p.fields = {{"Cust_ID", KzFieldType::String, 36},    {"Cust_Name", KzFieldType::String, 40},
                {"Cust_Type", KzFieldType::String, 20},  {"Cust_Money", KzFieldType::Currency},
                {"Cust_Count", KzFieldType::Integer},    {"Cust_RegTime", KzFieldType::DateTime},
                {"Cust_Phone", KzFieldType::String, 20}, {"Cust_City", KzFieldType::String, 20},
                {"Cust_Cost", KzFieldType::Currency},    {"Cust_Memo", KzFieldType::String, 100}};
    p.rows.reserve(n);
    const QDateTime base(QDate(2010, 1, 1), QTime(0, 0));
    for (int i = 0; i < n; ++i) {
        QString name;
        // All these characters are single UTF-16 units, so indexing the string picks a whole
        // character. With 32 family and 26 given characters there are at most 32 x 26 x 26 =
        // 21,632 names, so 100,000 rows contain many equal sort keys.
        name += family[int(rng() % family.size())];
        name += given[int(rng() % given.size())];
        name += given[int(rng() % given.size())];
        name += QStringLiteral("公司");
        // Row 12345 gets ID00012345 and phone 13800002345. The cast to qint64 comes before the
        // subtraction, so amounts can go below zero: from -20,000,000 to 79,999,999 units. Types
        // run from 0 to 99, giving groups of about 1,000 rows in the large set, and dates cover
        // 3,000 days from 2010-01-01.
        p.rows.append(
            {QStringLiteral("ID%1").arg(i, 8, 10, QLatin1Char('0')), name, QStringLiteral("类型%1").arg(rng() % 100),
             QVariant::fromValue(KzMoney::fromUnits(qint64(rng() % 100000000) - 20000000)), int(rng() % 1000),
             base.addDays(rng() % 3000), QStringLiteral("1380000%1").arg(i % 10000),
             QStringLiteral("城市%1").arg(rng() % 300),
             QVariant::fromValue(KzMoney::fromUnits(qint64(rng() % 5000000))), QStringLiteral("备注第%1行").arg(i)});
    }
    return p;
}

// The declaration order matters: members are destroyed in reverse, so the window, and the grid it
// owns as its child, goes while the source and the dataset it is bound to still exist.
struct Fixture
{
    KzDataSet dataSet;
    KzDataSource source;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window through Qt's parent link; never delete it here.
    TKzGrid *grid;
    explicit Fixture(int rows)
    {
        dataSet.setData(makeRows(rows));
        source.setDataSet(&dataSet);
        grid = new TKzGrid(window.get());
        grid->setObjectName(QStringLiteral("BenchGrid"));
        for (const char *f : kFields) {
            const QString field = QString::fromLatin1(f);
            const bool money = field == QLatin1String("Cust_Money") || field == QLatin1String("Cust_Cost");
            grid->addColumn(field, field,
                            money ? KzGridEditor::Money
                                  : (field == QLatin1String("Cust_RegTime") ? KzGridEditor::Date : KzGridEditor::Text));
        }
        grid->setDataSource(&source);
        // No layout ties the two together, so the grid has to be given the window's size itself.
        window->resize(1200, 700);
        grid->resize(1200, 700);
    }
};

// Keyed by row count. It is empty until a benchmark asks for a fixture, so no widget is made
// before main has its QApplication, and main empties it because static objects would otherwise
// outlive the application.
std::map<int, std::unique_ptr<Fixture>> g_fixtures;

// Builds the fixture on first use and hands out the same one afterwards. Benchmarks with equal row
// counts therefore share one grid, and sorting, grouping, filters or summaries left on it carry
// over to the next. Call it before the timing loop, so that generating the rows isn't measured.
Fixture &fixture(int rows)
{
    auto &f = g_fixtures[rows];
    if (!f)
        f = std::make_unique<Fixture>(rows);
    return *f;
}

// ---- sorting

void sortGrid(benchmark::State &state, const char *column)
{
    Fixture &f = fixture(100000);
    for (auto _ : state) {
        // Dropping the sort is left out of the time, and makes every timed call start from the
        // unsorted grid.
        state.PauseTiming();
        f.grid->clearSorting();
        state.ResumeTiming();
        f.grid->setSorting({{QString::fromLatin1(column), false}});
    }
    // The last iteration leaves the grid sorted, so the shared fixture is put back in its unsorted
    // state.
    f.grid->clearSorting();
}

void BM_GridSortTextColumn(benchmark::State &state)
{
    sortGrid(state, "Column_Cust_Name");
}
void BM_GridSortMoneyColumn(benchmark::State &state)
{
    sortGrid(state, "Column_Cust_Money");
}

// The dataset's own index build alone (no grid attached), to tell the
// dataset's share of a grid sort from the grid's.
void dataSetIndexOnly(benchmark::State &state, const char *field)
{
    KzDataSet ds;
    // Takes its rows from the shared fixture, so the index build orders the same values as the
    // grid sort.
    ds.setData(fixture(100000).dataSet.data());
    for (auto _ : state) {
        state.PauseTiming();
        // An empty field list removes the previous index, so each timed call builds from no index
        // again.
        ds.setIndex(QString(), {});
        state.ResumeTiming();
        ds.setIndex(QString(), {KzSortField{QString::fromLatin1(field), false}});
    }
}

void BM_GridDataSetIndexText(benchmark::State &state)
{
    dataSetIndexOnly(state, "Cust_Name");
}
void BM_GridDataSetIndexMoney(benchmark::State &state)
{
    dataSetIndexOnly(state, "Cust_Money");
}

// The baseline for the text sort: only the bare strings are ordered, by QString's own comparison,
// with no rows or index attached.
void BM_GridStdSortTextKeys(benchmark::State &state)
{
    Fixture &f = fixture(100000);
    const int field = f.dataSet.fieldIndex(QStringLiteral("Cust_Name"));
    std::vector<QString> keys;
    // The keys are pulled out of the variants once, before timing, so the loop measures comparing
    // and moving only.
    for (int r = 0; r < f.dataSet.RecordCount(); ++r)
        keys.push_back(f.dataSet.valueAt(r, field).toString());
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh untimed copy restores the generated order; without it every iteration after the
        // first would sort sorted input.
        std::vector<QString> work = keys;
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
        // Keeps the compiler from dropping a sort whose result nobody reads.
        benchmark::DoNotOptimize(work.data());
    }
}

// Amounts are compared as plain 64-bit units, so this is the cost of an integer sort without
// KzMoney or QVariant.
void BM_GridStdSortMoneyKeys(benchmark::State &state)
{
    Fixture &f = fixture(100000);
    const int field = f.dataSet.fieldIndex(QStringLiteral("Cust_Money"));
    std::vector<qint64> keys;
    for (int r = 0; r < f.dataSet.RecordCount(); ++r)
        keys.push_back(f.dataSet.valueAt(r, field).value<KzMoney>().units());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<qint64> work = keys;
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
}

// ---- groups, footers, filter

void BM_GridGroupWithSummaries(benchmark::State &state)
{
    Fixture &f = fixture(100000);
    f.grid->setGroupSummary(QStringLiteral("Column_Cust_Money"), KzSummaryKind::Sum);
    f.grid->setFooterSummary(QStringLiteral("Column_Cust_Money"), KzSummaryKind::Sum);
    f.grid->setFooterSummary(QStringLiteral("Column_Cust_Name"), KzSummaryKind::Count);
    for (auto _ : state) {
        state.PauseTiming();
        // Ungrouping is untimed, so each iteration builds the groups anew.
        f.grid->setGroupColumns({});
        state.ResumeTiming();
        f.grid->setGroupColumns({QStringLiteral("Column_Cust_Type")});
        f.grid->FullExpand();
        // Reading the texts inside the timed part makes sure the summary work counts even where it
        // is done on demand.
        benchmark::DoNotOptimize(f.grid->footerText(QStringLiteral("Column_Cust_Money")));
        benchmark::DoNotOptimize(f.grid->model()->groupFooterText(0, 3));
    }
    // Grouping and the group sum are undone for the benchmarks that follow; the two footer
    // summaries stay set on the shared grid.
    f.grid->setGroupColumns({});
    f.grid->setGroupSummary(QStringLiteral("Column_Cust_Money"), KzSummaryKind::None);
}

void BM_GridFooterSums(benchmark::State &state)
{
    Fixture &f = fixture(100000);
    // Set here again so that this benchmark also works when run alone through a filter on the
    // command line.
    f.grid->setFooterSummary(QStringLiteral("Column_Cust_Money"), KzSummaryKind::Sum);
    const int column = f.grid->model()->columnByName(QStringLiteral("Column_Cust_Money"));
    for (auto _ : state) // the sum itself, as after every change (painting reads it cached)
        benchmark::DoNotOptimize(f.grid->model()->footerTextNow(column));
}

void BM_GridFilterValue(benchmark::State &state)
{
    Fixture &f = fixture(100000);
    for (auto _ : state) {
        // One type of 100 matches, so about 1,000 of the 100,000 rows remain.
        f.grid->setFilterValues(QStringLiteral("Column_Cust_Type"), {QStringLiteral("类型7")});
        benchmark::DoNotOptimize(f.grid->visibleRowCount());
        // Clearing comes at the end of the iteration, so the shared grid is also unfiltered after
        // the last one.
        state.PauseTiming();
        f.grid->clearFilter();
        state.ResumeTiming();
    }
}

// ---- painting one screen

void BM_GridPaintScreen(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    f.window->show();
    // Starts from the middle, row 50,000 of 100,000, so a cost that grows with the scroll position
    // would show against the 1,000-row run.
    f.grid->view()->scrollTo(f.grid->model()->index(f.grid->visibleRowCount() / 2, 0));
    QImage image(f.window->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter lives for one iteration, because an image can have only one active painter
        // at a time.
        QPainter p(&image);
        f.window->render(&p);
    }
}

// ---- export

void BM_GridExportXlsx(benchmark::State &state)
{
    Fixture &f = fixture(100000);
    QTemporaryDir dir;
    // Each iteration writes to the same path, and the folder is removed with dir at the end.
    for (auto _ : state)
        kzExportGridToXlsx(*f.grid, dir.filePath(QStringLiteral("grid.xlsx")));
}

// The same cells written by libxlsxwriter directly: texts as UTF-8, money as
// numbers with the money format, dates as dates.
void BM_GridExportXlsxDirect(benchmark::State &state)
{
    Fixture &f = fixture(100000);
    const KzDataSet &ds = f.dataSet;
    const int n = ds.RecordCount();
    // Outer index is the column, inner the row. A column fills just one of the three tables, the
    // one for its type: Cust_Money fills number[3] and leaves text[3] and dates[3] empty. The
    // write loop must choose by the same type tests, or it would index an empty vector.
    std::vector<std::vector<std::string>> text(size_t(ds.FieldCount()));
    std::vector<std::vector<double>> number(size_t(ds.FieldCount()));
    std::vector<std::vector<lxw_datetime>> dates(size_t(ds.FieldCount()));
    for (int c = 0; c < ds.FieldCount(); ++c) {
        const KzFieldType t = ds.FieldDefs()[c].type;
        for (int r = 0; r < n; ++r) {
            const QVariant &v = ds.valueAt(r, c);
            if (t == KzFieldType::Currency)
                number[size_t(c)].push_back(v.value<KzMoney>().toDouble());
            else if (t == KzFieldType::Integer)
                number[size_t(c)].push_back(v.toDouble());
            else if (t == KzFieldType::DateTime) {
                const QDate d = v.toDateTime().date();
                dates[size_t(c)].push_back(lxw_datetime{d.year(), d.month(), d.day(), 0, 0, 0});
            } else
                text[size_t(c)].push_back(v.toString().toStdString());
        }
    }
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("direct.xlsx")).toStdString();
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In this mode libxlsxwriter keeps only the current row in memory, so cells must be
        // written row by row in rising order; swapping the two loops below would lose cells.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(path.c_str(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *money = workbook_add_format(book);
        format_set_num_format(money, "\"￥\"#,##0.00;\"￥\"-#,##0.00");
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd");
        // The field names take row 0, which is why data row r goes to sheet row r + 1.
        for (int c = 0; c < ds.FieldCount(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), ds.FieldDefs()[c].name.toUtf8().constData(), nullptr);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < ds.FieldCount(); ++c) {
                const KzFieldType t = ds.FieldDefs()[c].type;
                if (t == KzFieldType::Currency)
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), number[size_t(c)][size_t(r)], money);
                else if (t == KzFieldType::Integer)
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), number[size_t(c)][size_t(r)],
                                           nullptr);
                else if (t == KzFieldType::DateTime)
                    worksheet_write_datetime(sheet, lxw_row_t(r + 1), lxw_col_t(c), &dates[size_t(c)][size_t(r)], date);
                else
                    worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), text[size_t(c)][size_t(r)].c_str(),
                                           nullptr);
            }
        }
        // Closing assembles the file and frees the book with its sheet and formats, so it belongs
        // in the timed part and the pointers are dead after it.
        workbook_close(book);
    }
}

} // namespace

// Grid sort, dataset index and plain sort of the same column are registered side by side, so their
// figures appear together.
BENCHMARK(BM_GridSortTextColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridDataSetIndexText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridStdSortTextKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridSortMoneyColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridDataSetIndexMoney)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridStdSortMoneyKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridGroupWithSummaries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFooterSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFilterValue)->Unit(benchmark::kMillisecond);
// The argument is the row count; since one screen is painted either way, the two figures show how
// far painting depends on the number of rows.
BENCHMARK(BM_GridPaintScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
// A fixed three iterations, instead of letting the library choose the count by time.
BENCHMARK(BM_GridExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridExportXlsxDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // Must precede the QApplication, which reads the variable when it is constructed. A platform
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs after QApplication has taken Qt's own options out of argv, leaving the rest for the
    // benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixtures.clear(); // the grids go before the application
    return 0;
}
