// The system-log viewer's search: one day of 10,000 entries among 1,000,000
// (the catalogued search by the day's first and last second, the dataset
// load, the reset of the grid's model), on the embedded default against the
// `sqlite3` shell running the same SQL, and over TCP to a KzAppServer on
// PostgreSQL against libpq reading the same rows; interleaved pairs, the
// median of the pairs' ratios ours / plain printed with the machine's load.
// Not a test: nothing is asserted.
//
// Run: scripts/with-postgres.sh build/bench/bench_system_log. Settings
// (environment): KZ_SYSTEM_LOG_ONLY (e: embedded, t: TCP), KZ_SYSTEM_LOG_PAIRS (5).
#include "bench/bench_list_race.h"

namespace {

const char *const kProgram = "bench_system_log";
constexpr int kEntries = 1000000;
constexpr int kDayEntries = 10000;

// The viewer's request for 11 March 2026, as its search sends it.
struct ListRequest
{
    QString QueryName = QStringLiteral("SystemLogForm_Search");
    QVariantList Params{QStringLiteral("SystemLog_Time>="), QStringLiteral("SystemLog_Time<=")};
    QVariantList ParamValues{QStringLiteral("2026-03-11 00:00:00"), QStringLiteral("2026-03-11 23:59:59")};
    QString CustomParams;
    QVariantList CustomParamValues;
};

// Every hundredth entry falls on the day searched, the others on the 400
// days from 1 January 2025.
QString fillSql(bool postgres)
{
    const QString series = postgres ? QStringLiteral("generate_series(1, %1) as n(i)").arg(kEntries)
                                    : QStringLiteral("(with recursive s(i) as (select 1 union all select i + 1 "
                                                     "from s where i < %1) select i from s) as n")
                                          .arg(kEntries);
    const QString id = postgres ? QStringLiteral("upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || "
                                                 "lpad(i::text, 12, '0')")
                                : QStringLiteral("printf('%08X-0000-4000-8000-%012d', i, i)");
    const QString time = postgres
        ? QStringLiteral("case when i % 100 = 0 then timestamp '2026-03-11 00:00:00' + (i / 100) * interval '1 second'"
                         " else timestamp '2025-01-01 00:00:00' + (i % 400) * interval '1 day'"
                         " + (i % 86400) * interval '1 second' end")
        : QStringLiteral("case when i % 100 = 0 then datetime('2026-03-11', '+' || (i / 100) || ' seconds')"
                         " else datetime('2025-01-01', '+' || (i % 400) || ' days', '+' || (i % 86400) || "
                         "' seconds') end");
    return QStringLiteral("insert into SystemLog (SystemLog_ID, SystemLog_Source, SystemLog_User, SystemLog_Time,"
                          " SystemLog_Module, SystemLog_Operation) select %1, '192.168.1.' || (i % 200),"
                          " '用户' || (i % 20), %2, '客户管理', case when i % 2 = 0 then 'open' else 'close' end"
                          " from %3;")
        .arg(id, time, series);
}

void fillSqlite(const QString &file)
{
    kzbench::fillSqliteWith(kProgram, file, fillSql(false));
}

void fillPostgres(PGconn *c)
{
    kzbench::fillPostgresWith(kProgram, c, fillSql(true));
}

const kzbench::ListRace kRace{
    kProgram,
    kDayEntries,
    "syslog-Pass1",
    "kz_system_log_bench",
    "SYSLOG-BENCH",
    "embedded: one day's 10,000 of 1,000,000 log entries / sqlite3 shell, same SQL",
    "TCP: one day's 10,000 of 1,000,000 log entries / libpq reading the same rows in one transaction",
    fillSqlite,
    fillPostgres,
    nullptr,
    "direct: one day's 10,000 of 1,000,000 log entries / libpq reading the same rows in one transaction",
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<ListRequest>(argc, argv, kRace, "KZ_SYSTEM_LOG_ONLY", "KZ_SYSTEM_LOG_PAIRS");
}
