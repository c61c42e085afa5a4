// The calendar's engine against the plain tools, in one run:
//   1,000 series expanded over a year: ours (entries, replaced occurrences,
//   ordering) against libical's iterator alone over the same rules (goal
//   <= 1.5);
//   100,000 entries of one user into the month view's model as the calendar
//   loads them (the engine's "SchedulerDM_GetSchedulerList" on the embedded
//   database, the dataset, the entries, the month's occurrences) against
//   sqlite3 reading the same statement's rows into texts (goal <= 2), and
//   against sqlite3 only stepping through them (reported).
// Local times are converted as KzClient converts them (its time zone pinned
// at start).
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
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzHeapSetup.h"
#include "common/types/KzProcessSetup.h"

namespace {

// The window our side expands. The libical benchmark spells out the same year by hand, so a change
// here must be made there too.
const QDateTime kFrom(QDate(2024, 1, 1), QTime(0, 0));
const QDateTime kTo(QDate(2025, 1, 1), QTime(0, 0));

// 1,000 patterns of every kind, starting through 2023 and 2024.
QList<KzScheduling::Entry> series()
{
    // Built once, on first use. Both benchmarks call series() ahead of their timed loops, so
    // building it is not measured, and both work on the same data.
    static const QList<KzScheduling::Entry> all = [] {
        QList<KzScheduling::Entry> out;
        // The third rule picks the last day of each month: of the days 28 to 31 that exist,
        // BYSETPOS=-1 keeps the last, so 29 February and 30 April in 2024. Only the sixth rule
        // ends by itself, through COUNT=40; the others run on until the window stops them.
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
            // For i = 700 the day offset is 100 and the hour 8 + 7, so the series starts on
            // 2023-04-11 at 15:00, with the yearly rule (700 % 6 = 4). Starts reach from
            // 2023-01-01 to 2024-08-22.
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
        // One call expands the whole list, so a pass covers all 1,000 series together.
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
        // Rules are parsed before the timed loop, which leaves only the iterators to be measured.
        // The temporary byte array lives until the call returns, long enough for its pointer.
        rules.push_back(icalrecurrencetype_from_string(e.recurrenceInfo.toLatin1().constData()));
        // Starts from all zeros; minutes and seconds may stay so because each series begins on a
        // full hour.
        icaltimetype t = icaltime_null_time();
        t.year = e.start.date().year();
        t.month = e.start.date().month();
        t.day = e.start.date().day();
        t.hour = e.start.time().hour();
        starts.push_back(t);
    }
    // The first moment past the year, and exclusive, like kTo.
    icaltimetype end = icaltime_null_time();
    end.year = 2025;
    end.month = 1;
    end.day = 1;
    for (auto _ : state) {
        size_t n = 0;
        for (size_t i = 0; i < rules.size(); ++i) {
            // An iterator is used up by walking it, so each rule needs a new one in each pass,
            // freed below.
            icalrecur_iterator *it = icalrecur_iterator_new(rules[i], starts[i]);
            // A null time means the rule has no more occurrences, which here comes from COUNT=40.
            for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(it)) {
                // Occurrences come in ascending order, so the first one past the end finishes the
                // rule. Without this the endless rules would run far beyond the year. The break
                // still passes through the free below.
                if (icaltime_compare(t, end) >= 0)
                    break;
                // A series begun in 2023 is walked from its start; those earlier occurrences cost
                // time but are not counted.
                if (t.year == 2024)
                    ++n;
            }
            icalrecur_iterator_free(it);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ExpandYear_Libical)->Unit(benchmark::kMillisecond);

QString textAt(sqlite3_stmt *s, int column)
{
    // SQLite owns the text and may drop it at the next step, so it is decoded into a QString at
    // once. A null column gives a null pointer with length 0, hence a null string.
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

const char kOwner[] = "B0000000-0000-4000-8000-000000000002";

// An embedded database holding 100,000 simple entries of one user over 2024
// and 1,000 of another.
const QString &entriesFile()
{
    // Static, so the directory outlives the benchmarks and is removed at exit. It must be declared
    // before path, whose initialiser uses it.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("KzData.kz"));
        // Creates the tables first; the plain sqlite3 calls below then fill the same file, as the
        // Jet type here is an SQLite database.
        kzCreateDatabase(TKzDBType::Jet, file, QString());
        sqlite3 *db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        // One transaction around all the inserts. Otherwise each row would be committed by itself,
        // which is far slower.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into Cust_Active (Cust_Active_ID, Cust_Active_Name, Cust_Active_Start,"
                           " Cust_Active_End, Cust_Active_Type, Cust_Active_Option, Cust_Active_State, Cust_Name,"
                           " Contact_Name, User_ID) values (?,?,?,?,'0',2,2,'上海贸易公司','王经理',?)",
                           -1, &insert, nullptr);
        // The last 1,000 rows go to another user, so a listing that ignored the owner would return
        // 101,000 rows and fail the checks below.
        for (int i = 0; i < 101000; ++i) {
            // 2024 has 366 days. For i = 1001 the offset is 269, the hour 9 and the minute 30:
            // 2024-09-26 09:30, ending at 10:00.
            const QDateTime s(QDate(2024, 1, 1).addDays(i % 366), QTime(8 + i % 10, (i % 2) * 30));
            // The number is padded to seven digits, so i = 42 gives an id beginning A0000042 and
            // no two rows share one.
            const QByteArray
                id = QStringLiteral("A%1-0000-4000-8000-000000000000").arg(i, 7, 10, QLatin1Char('0')).toLatin1(),
                name = "拜访客户 " + QByteArray::number(i),
                start = s.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(),
                end = s.addSecs(1800).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
            // SQLITE_TRANSIENT makes SQLite copy the text: bindings outlast a reset, while these
            // arrays end with each pass. The last binding can be SQLITE_STATIC because both ids
            // live as long as the program.
            sqlite3_bind_text(insert, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, start.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, end.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, i < 100000 ? kOwner : "B0000000-0000-4000-8000-00000000000F", -1,
                              SQLITE_STATIC);
            sqlite3_step(insert);
            // A stepped statement must be reset before it can be bound again.
            sqlite3_reset(insert);
        }
        // Finalise, commit, close, in this order: an open statement would keep the connection from
        // closing, and closing before the commit would lose the rows.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

const QString kListQuery = QStringLiteral("SchedulerDM_GetSchedulerList");
const QString kOwnerParam = QStringLiteral("&User_ID");

// The quotes belong to the value, as this is a custom placeholder. The list has one element for
// the one name in kOwnerParam.
QVariantList ownerValue()
{
    return {QStringLiteral("'%1'").arg(QLatin1String(kOwner))};
}

void bindAll(sqlite3_stmt *statement, const QVariantList &binds)
{
    for (int i = 0; i < int(binds.size()); ++i) {
        const QByteArray value = binds.at(i).toString().toUtf8();
        // SQLite counts parameters from 1, the list from 0. The copy is needed because value is
        // gone before the statement is stepped.
        sqlite3_bind_text(statement, i + 1, value.constData(), -1, SQLITE_TRANSIENT);
    }
}

void BM_MonthModel100k_Ours(benchmark::State &state)
{
    // Connecting, and with it filling the file on first use, happens outside the timed loop. Each
    // pass then repeats the query, the dataset, the entries and the month.
    TKzRemoteObject engine;
    engine.setDataBaseType(TKzDBType::Jet);
    engine.ConnectDB(entriesFile());
    for (auto _ : state) {
        KzDataSet ds;
        ds.setData(engine.GetData(kListQuery, {}, {}, kOwnerParam, QVariant(ownerValue())));
        const QList<KzScheduling::Entry> entries = KzScheduling::entriesOf(ds);
        // From Monday 29 April to 10 June 2024 are 42 days, the six weeks that show May. An empty
        // QTime beside a valid date means midnight.
        const auto month = KzScheduling::occurrencesIn(entries, QDateTime(QDate(2024, 4, 29), QTime()),
                                                       QDateTime(QDate(2024, 6, 10), QTime()));
        // A wrong listing would make the timing meaningless, so it is reported as an error.
        if (entries.size() != 100000 || month.isEmpty())
            state.SkipWithError("the calendar did not list the user's entries");
        benchmark::DoNotOptimize(month.size());
    }
}
BENCHMARK(BM_MonthModel100k_Ours)->Unit(benchmark::kMillisecond);

// The same statement, as the engine builds it for SQLite, its rows read as
// text.
void BM_MonthModel100k_Sqlite3(benchmark::State &state)
{
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(kListQuery);
    // Takes the same query name, placeholder and value as our side, so both read the same rows.
    // The entry is dereferenced, so the name must exist in the catalogue.
    const KzBuiltSql built = BuildSQL(KzDialect::SQLite, *entry, {}, {}, kOwnerParam, QVariant(ownerValue()));
    const QByteArray sql = built.text.toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(entriesFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        // One flat list of texts, the plain side's cheapest store.
        std::vector<QString> texts;
        size_t rows = 0;
        sqlite3_stmt *select = nullptr;
        // Prepared and finalised inside the loop, so compiling the statement is part of each pass.
        sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
        bindAll(select, built.binds);
        const int columns = sqlite3_column_count(select);
        // Room for all the texts at once, columns times 100,000, so that growing the vector is not
        // measured.
        texts.reserve(size_t(columns) * 100000);
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                texts.push_back(textAt(select, c));
            ++rows;
        }
        sqlite3_finalize(select);
        if (rows != 100000)
            state.SkipWithError("sqlite3 did not list the user's entries");
        benchmark::DoNotOptimize(texts.size());
    }
    sqlite3_close(db);
}
BENCHMARK(BM_MonthModel100k_Sqlite3)->Unit(benchmark::kMillisecond);

// sqlite3 alone: the statement's rows stepped and each column's bytes
// touched, nothing kept (the floor under any client).
void BM_MonthModel100k_Sqlite3Bytes(benchmark::State &state)
{
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(kListQuery);
    const KzBuiltSql built = BuildSQL(KzDialect::SQLite, *entry, {}, {}, kOwnerParam, QVariant(ownerValue()));
    const QByteArray sql = built.text.toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(entriesFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        size_t rows = 0, bytes = 0;
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr);
        bindAll(select, built.binds);
        const int columns = sqlite3_column_count(select);
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // A null column has no text to touch and is skipped. Reading text[0] is valid for
                // an empty text as well, since SQLite ends it with a zero byte.
                if (const unsigned char *text = sqlite3_column_text(select, c))
                    bytes += size_t(sqlite3_column_bytes(select, c)) + text[0];
            }
            ++rows;
        }
        sqlite3_finalize(select);
        if (rows != 100000)
            state.SkipWithError("sqlite3 did not list the user's entries");
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_MonthModel100k_Sqlite3Bytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As KzClient starts.
    kzPinLocalTimeZone();
    // Set up ahead of the benchmarks, so that our side and the plain tools run under the same heap
    // settings.
    kzTuneHeap();
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio of zero prints nothing. Times of 30 ms and 20 ms would print 1.50, just within the
    // goal.
    if (const double r = reporter.ratio("BM_ExpandYear_Ours", "BM_ExpandYear_Libical"))
        std::printf("1,000 series over a year: ours / libical = %.2f (goal <= 1.5)\n", r);
    if (const double r = reporter.ratio("BM_MonthModel100k_Ours", "BM_MonthModel100k_Sqlite3"))
        std::printf("100,000 entries into the month view: ours / sqlite3 into texts = %.2f (goal <= 2)\n", r);
    if (const double r = reporter.ratio("BM_MonthModel100k_Ours", "BM_MonthModel100k_Sqlite3Bytes"))
        std::printf("100,000 entries into the month view: ours / sqlite3 stepping alone = %.2f\n", r);
    benchmark::Shutdown();
    // The goals are printed for the reader, not enforced: a ratio above its goal still exits with
    // 0.
    return 0;
}
