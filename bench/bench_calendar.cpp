// The calendar's engine against the plain tools, in one run:
//   1,000 series expanded over a year: ours (entries, replaced occurrences,
//   ordering) against libical's iterator alone over the same rules (goal
//   <= 1.5);
//   100,000 entries read from an SQLite file into the month view's model
//   (dataset, entries, the month's occurrences) against sqlite3 reading the
//   same rows (goal <= 2).
#include <libical/ical.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_ratio_reporter.h"
#include "client/office/scheduling/SchedulerEngine.h"
#include "client/office/scheduling/SchedulerRecurrence.h"
#include "common/dataset/KzDataSet.h"

namespace {

// The year 2024, a leap year of 366 days. BM_ExpandYear_Libical has the same year written out in
// its end date and its count, so the two must change together.
const QDateTime kFrom(QDate(2024, 1, 1), QTime(0, 0));
const QDateTime kTo(QDate(2025, 1, 1), QTime(0, 0));

// 1,000 patterns of every kind, starting through 2023 and 2024.
QList<KzScheduling::Entry> series()
{
    // Built on the first call and then shared, so both expansion benchmarks work on identical
    // rules and starts.
    static const QList<KzScheduling::Entry> all = [] {
        QList<KzScheduling::Entry> out;
        // The third rule picks the last day of each month: of the days 28 to 31 that exist,
        // BYSETPOS=-1 keeps the last, such as 29 February in 2024. The last rule is the only one
        // that ends by itself: 40 turns two weeks apart span 78 weeks, so a series begun in
        // January 2023 runs out during 2024.
        const char *const rules[] = {
            "FREQ=DAILY;INTERVAL=2",
            "FREQ=WEEKLY;BYDAY=MO,WE,FR;WKST=MO",
            "FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1",
            "FREQ=MONTHLY;BYDAY=2TU",
            "FREQ=YEARLY;BYMONTH=5;BYMONTHDAY=17",
            "FREQ=WEEKLY;INTERVAL=2;BYDAY=TH;WKST=MO;COUNT=40",
        };
        for (int i = 0; i < 1000; ++i) {
            KzScheduling::Entry e;
            e.id = QString::number(i);
            e.type = KzScheduling::EventType::Pattern;
            // Starts spread over 600 days, from 1 January 2023 to 22 August 2024, at full hours
            // from 8 to 16. For i = 605 the start is 6 January 2023 at 10:00, with the sixth rule.
            e.start = QDateTime(QDate(2023, 1, 1).addDays(i % 600), QTime(8 + i % 9, 0));
            e.finish = e.start.addSecs(3600);
            e.recurrenceInfo = QString::fromLatin1(rules[i % std::size(rules)]);
            out << e;
        }
        return out;
    }();
    return all;
}

void BM_ExpandYear_Ours(benchmark::State &state)
{
    const QList<KzScheduling::Entry> entries = series();
    for (auto _ : state) {
        // The entries carry their rules as text, while the libical benchmark parses its rules
        // before the loop.
        const auto shown = KzScheduling::occurrencesIn(entries, kFrom, kTo);
        benchmark::DoNotOptimize(shown.size());
    }
}
BENCHMARK(BM_ExpandYear_Ours)->Unit(benchmark::kMillisecond);

void BM_ExpandYear_Libical(benchmark::State &state)
{
    const QList<KzScheduling::Entry> entries = series();
    std::vector<icalrecurrencetype> rules;
    std::vector<icaltimetype> starts;
    for (const KzScheduling::Entry &e : entries) {
        rules.push_back(icalrecurrencetype_from_string(e.recurrenceInfo.toLatin1().constData()));
        // The null time has all fields at zero, so minutes and seconds need no setting: the series
        // start on full hours.
        icaltimetype t = icaltime_null_time();
        t.year = e.start.date().year();
        t.month = e.start.date().month();
        t.day = e.start.date().day();
        t.hour = e.start.time().hour();
        starts.push_back(t);
    }
    icaltimetype end = icaltime_null_time();
    end.year = 2025;
    end.month = 1;
    end.day = 1;
    for (auto _ : state) {
        size_t n = 0;
        // Each iterator begins at the start of its series, so dates before 2024 are walked but not
        // counted. Series 0, every second day from 1 January 2023, passes 183 dates in 2023 and
        // then counts 183 in 2024.
        for (size_t i = 0; i < rules.size(); ++i) {
            icalrecur_iterator *it = icalrecur_iterator_new(rules[i], starts[i]);
            for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(it)) {
                // Five of the six rules have no end, so without this break the walk would run far
                // past the year.
                if (icaltime_compare(t, end) >= 0)
                    break;
                if (t.year == 2024)
                    ++n;
            }
            // Reached both after the break and when the rule runs out, so each iterator is freed
            // once.
            icalrecur_iterator_free(it);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ExpandYear_Libical)->Unit(benchmark::kMillisecond);

// A file of 100,000 simple entries over 2024.
const QString &entriesFile()
{
    // Declared before path, whose initializer puts the file into it. Being static, it keeps the
    // file until the program ends.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("calendar.db"));
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "create table Cust_Active (Cust_Active_ID text primary key, Cust_Active_Name text, "
                     "Cust_Active_Start text, Cust_Active_End text, Cust_Active_Type text, Cust_Name text)",
                     nullptr, nullptr, nullptr);
        // One transaction around all the inserts; otherwise SQLite would commit each of the
        // 100,000 rows separately.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        // Six columns but five parameters: the type is the fixed '0', so parameter 5 is the
        // customer's name.
        sqlite3_prepare_v2(db, "insert into Cust_Active values (?,?,?,?,'0',?)", -1, &insert, nullptr);
        for (int i = 0; i < 100000; ++i) {
            // Covers every day of 2024 with about 273 entries, each half an hour long. Entry 367
            // falls on 2 January from 15:30 to 16:00.
            const QDateTime s(QDate(2024, 1, 1).addDays(i % 366), QTime(8 + i % 10, (i % 2) * 30));
            const QByteArray id = QByteArray::number(i), name = "entry " + id,
                             start = s.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(),
                             end = s.addSecs(1800).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
            // SQLITE_TRANSIENT makes SQLite take its own copy, since these arrays end with each
            // pass while the bindings survive the reset.
            sqlite3_bind_text(insert, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, start.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, end.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, "客户", -1, SQLITE_STATIC);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

// Calls row once per record with the statement standing on it. The column pointers become invalid
// at the next step, so the callback must copy what it keeps. Both month benchmarks read through
// here, which makes the cost of opening, selecting and closing common to both.
template <typename Row>
void readRows(const Row &row)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(entriesFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "select * from Cust_Active", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW)
        row(select);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// Makes a QString copy that outlives the step; a NULL column becomes a null string.
QString textAt(sqlite3_stmt *s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

void BM_MonthModel100k_Ours(benchmark::State &state)
{
    for (auto _ : state) {
        KzDataSet ds;
        ds.CreateDataSet({{QStringLiteral("Cust_Active_ID"), KzFieldType::String, 36},
                          {QStringLiteral("Cust_Active_Name"), KzFieldType::String, 200},
                          {QStringLiteral("Cust_Active_Start"), KzFieldType::DateTime},
                          {QStringLiteral("Cust_Active_End"), KzFieldType::DateTime},
                          {QStringLiteral("Cust_Active_Type"), KzFieldType::String, 100},
                          {QStringLiteral("Cust_Name"), KzFieldType::String, 200}});
        readRows([&](sqlite3_stmt *s) {
            const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
            // Columns are taken by position, in the order of the create table statement. The
            // format has to match the one entriesFile writes, or the dates would come out invalid.
            // Parsing them is work the plain side does not do.
            ds.AppendUnlogged({{QStringLiteral("Cust_Active_ID"), textAt(s, 0)},
                               {QStringLiteral("Cust_Active_Name"), textAt(s, 1)},
                               {QStringLiteral("Cust_Active_Start"), QDateTime::fromString(textAt(s, 2), format)},
                               {QStringLiteral("Cust_Active_End"), QDateTime::fromString(textAt(s, 3), format)},
                               {QStringLiteral("Cust_Active_Type"), textAt(s, 4)},
                               {QStringLiteral("Cust_Name"), textAt(s, 5)}});
        });
        const QList<KzScheduling::Entry> entries = KzScheduling::entriesOf(ds);
        // Six whole weeks, from Monday 29 April to Monday 10 June, the grid of a month view around
        // May. An empty QTime beside a valid date means midnight.
        const auto month = KzScheduling::occurrencesIn(entries, QDateTime(QDate(2024, 4, 29), QTime()),
                                                       QDateTime(QDate(2024, 6, 10), QTime()));
        benchmark::DoNotOptimize(month.size());
    }
}
BENCHMARK(BM_MonthModel100k_Ours)->Unit(benchmark::kMillisecond);

void BM_MonthModel100k_Sqlite3(benchmark::State &state)
{
    // Holds the times as plain text, so this side measures only reading and copying.
    struct Row
    {
        QString id, name, start, end, type, cust;
    };
    for (auto _ : state) {
        std::vector<Row> rows;
        // Matches the number of rows in the file, so the vector does not grow while the time runs.
        rows.reserve(100000);
        readRows([&](sqlite3_stmt *s) {
            rows.push_back({textAt(s, 0), textAt(s, 1), textAt(s, 2), textAt(s, 3), textAt(s, 4), textAt(s, 5)});
        });
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_MonthModel100k_Sqlite3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must be those of the registered functions. Ours comes first, so a figure above 1
    // means ours is slower; a ratio of 0 prints no line.
    if (const double r = reporter.ratio("BM_ExpandYear_Ours", "BM_ExpandYear_Libical"))
        std::printf("1,000 series over a year: ours / libical = %.2f (goal <= 1.5)\n", r);
    if (const double r = reporter.ratio("BM_MonthModel100k_Ours", "BM_MonthModel100k_Sqlite3"))
        std::printf("100,000 entries into the month view: ours / sqlite3 = %.2f (goal <= 2)\n", r);
    benchmark::Shutdown();
    return 0;
}
