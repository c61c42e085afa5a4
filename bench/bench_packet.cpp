// Packet encode and decode of a customer-like table, next to a plain memcpy of
// the same bytes so that the cost of the format itself shows as a ratio.
#include "bench/bench_ratio_reporter.h"
#include "bench/bench_verdict.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzMoney.h"
#include "common/types/KzWallClock.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The goals hold for the large table; the small one is printed beside it.
constexpr int kGoalRows = 100000;
using kzbench::GoalDirection;
const kzbench::Goal kGoals[] = {
    {"encode", GoalDirection::AtMost, 8},
    {"decode", GoalDirection::AtMost, 6},
};

// 40 columns: keys and names, phone and address texts, counts, money, dates,
// flags and a memo, with some nulls, as a customer list returns them.
KzDataPacket customerTable(int rows)
{
    KzDataPacket p;
    const KzFieldType types[8] = {KzFieldType::String,   KzFieldType::String,   KzFieldType::Integer,
                                  KzFieldType::Currency, KzFieldType::DateTime, KzFieldType::Boolean,
                                  KzFieldType::String,   KzFieldType::Memo};
    for (int f = 0; f < 40; ++f)
        p.fields.append({QStringLiteral("Cust_Field%1").arg(f), types[f % 8],
                         types[f % 8] == KzFieldType::String ? 50 : 0, f == 0, false});
    p.rows.reserve(rows);
    // Dates as the engine hands them out: wall clocks (see KzWallClock.h).
    const QDateTime base = kzWallClock(QDate(2020, 1, 1), QTime(8, 0));
    for (int r = 0; r < rows; ++r) {
        KzRow row;
        row.reserve(40);
        for (int f = 0; f < 40; ++f) {
            if (f > 0 && (r + f) % 11 == 0) {
                row.append(QVariant());
                continue;
            }
            switch (types[f % 8]) {
            case KzFieldType::String:
                row.append(f == 0 ? QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(r, 12, 10, QChar(u'0'))
                                  : QStringLiteral("上海市浦东新区客户%1号").arg(r * 7 + f));
                break;
            case KzFieldType::Integer: row.append(r * 13 + f); break;
            case KzFieldType::Currency:
                row.append(QVariant::fromValue(KzMoney::fromUnits(qint64(r) * 12345 + f)));
                break;
            case KzFieldType::DateTime: row.append(base.addSecs(qint64(r) * 3600 + f)); break;
            case KzFieldType::Boolean: row.append((r + f) % 3 == 0); break;
            default: row.append(QStringLiteral("Memo text for customer %1, with some words in it.").arg(r)); break;
            }
        }
        p.rows.append(std::move(row));
    }
    return p;
}

// Minor page faults of the process so far. On a virtual machine a fault on
// fresh memory costs tens of microseconds, so a figure that swings from run
// to run is read beside its faults per iteration.
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void setFaultsPerIteration(benchmark::State &state, long faults)
{
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

void BM_EncodePacket(benchmark::State &state)
{
    const KzDataPacket packet = customerTable(int(state.range(0)));
    qsizetype bytes = 0;
    long faults = 0;
    for (auto _ : state) {
        const long before = minorFaults();
        const QByteArray encoded = kzEncodePacket(packet);
        faults += minorFaults() - before;
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["packet_bytes"] = double(bytes);
    setFaultsPerIteration(state, faults);
}

void BM_DecodePacket(benchmark::State &state)
{
    const QByteArray encoded = kzEncodePacket(customerTable(int(state.range(0))));
    long faults = 0;
    for (auto _ : state) {
        const long before = minorFaults();
        KzDataPacket packet = kzDecodeDataPacket(encoded);
        faults += minorFaults() - before;
        benchmark::DoNotOptimize(packet.rows.size());
        state.PauseTiming(); // freeing the rows is not decoding
        packet = KzDataPacket();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * encoded.size());
    setFaultsPerIteration(state, faults);
}

void BM_MemcpySameBytes(benchmark::State &state)
{
    const QByteArray encoded = kzEncodePacket(customerTable(int(state.range(0))));
    // Written once before the timing: the copy is timed, not the first touch
    // of its pages (which alone took a cold run of one iteration to 600 ms on
    // a virtual machine, far more than copying, and with it every ratio).
    QByteArray copy(encoded.size(), '\0');
    long faults = 0;
    for (auto _ : state) {
        const long before = minorFaults();
        std::memcpy(copy.data(), encoded.constData(), size_t(encoded.size()));
        benchmark::ClobberMemory();
        faults += minorFaults() - before;
    }
    state.SetBytesProcessed(state.iterations() * encoded.size());
    setFaultsPerIteration(state, faults);
}

// Remembers each run's processor time too: on a machine others load, the
// processor times' ratio moves far less than the wall times'.
class KzProcessorTimeReporter : public KzRatioReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        KzRatioReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (!run.error_occurred && run.iterations > 0)
                m_cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }

    double cpuTime(const std::string &name) const
    {
        const auto it = m_cpuTimes.find(name);
        return it == m_cpuTimes.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_cpuTimes;
};

// "encode of 100000 rows x 40 columns / memcpy of its bytes: 120.00 ms / 15.00 ms = 8.00 (goal <= 8)",
// the same of processor times, then the verdict when the goal is for that size.
void printRatio(const KzProcessorTimeReporter &reporter, const char *figure, const char *benchmark, int rows)
{
    const std::string ours = std::string(benchmark) + '/' + std::to_string(rows);
    const std::string plain = "BM_MemcpySameBytes/" + std::to_string(rows);
    const double ratio = reporter.ratio(ours, plain);
    if (ratio <= 0)
        return;
    const kzbench::Goal &goal = kzbench::goalOf(kGoals, figure);
    std::printf("%s of %d rows x 40 columns / memcpy of its bytes: %.2f ms / %.2f ms = %.2f%s%s%s\n", figure, rows,
                reporter.time(ours), reporter.time(plain), ratio, rows == kGoalRows ? " (" : "",
                rows == kGoalRows ? kzbench::goalText(goal).c_str() : "", rows == kGoalRows ? ")" : "");
    const double cpuOurs = reporter.cpuTime(ours);
    const double cpuPlain = reporter.cpuTime(plain);
    if (cpuOurs > 0 && cpuPlain > 0)
        std::printf("    processor time: %.2f ms / %.2f ms = %.2f\n", cpuOurs, cpuPlain, cpuOurs / cpuPlain);
    if (rows == kGoalRows)
        kzbench::printVerdict(goal, ratio, std::vector<double>());
}

} // namespace

BENCHMARK(BM_EncodePacket)->Arg(10000)->Arg(kGoalRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePacket)->Arg(10000)->Arg(kGoalRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Arg(10000)->Arg(kGoalRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    KzProcessorTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int rows : {10000, kGoalRows}) {
        printRatio(reporter, "encode", "BM_EncodePacket", rows);
        printRatio(reporter, "decode", "BM_DecodePacket", rows);
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
