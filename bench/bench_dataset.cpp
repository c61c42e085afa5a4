// Loading and walking a 100,000-row dataset, next to decoding the same packet
// from bytes, so the cost of the dataset layer shows beside the codec's.
#include <benchmark/benchmark.h>

#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzMoney.h"

namespace {

// Builds one packet of customer rows in memory and times the steps that turn it into a usable
// dataset: decoding, loading, walking and sorting. The packet and its encoded bytes are made once,
// on first use, and shared read-only, so the benchmarks work on the same rows and their times can
// be compared. Each benchmark fetches its input before the timed loop.
const KzDataPacket &customerPacket()
{
    static const KzDataPacket packet = [] {
        KzDataPacket p;
        // The row values below follow this order by position, so a field added here needs a value
        // at the same place there.
        p.fields = {{"Cust_ID", KzFieldType::String, 36},       {"Cust_Name", KzFieldType::String, 50},
                    {"Cust_Address", KzFieldType::String, 100}, {"Cust_Integral", KzFieldType::Currency},
                    {"Cust_Class", KzFieldType::Integer},       {"Cust_Demand1", KzFieldType::Boolean},
                    {"Cust_RegTime", KzFieldType::DateTime},    {"Cust_Memo", KzFieldType::Memo}};
        const QDateTime base(QDate(2010, 8, 25), QTime(9, 0));
        p.rows.reserve(100000);
        // Row 255 gets a key ending in 0000000000FF, always 36 characters as the field declares.
        // Only rows divisible by 3 have a memo, 33,334 in all; the others hold a null.
        for (int i = 0; i < 100000; ++i)
            p.rows.append({QStringLiteral("6F9619FF-8B86-D011-B42D-%1").arg(i, 12, 16, QLatin1Char('0')).toUpper(),
                           QStringLiteral("客户%1").arg(i), QStringLiteral("某省某市某路%1号").arg(i),
                           QVariant::fromValue(KzMoney::fromUnits(qint64(i) * 12345)), i % 5, i % 2 == 0,
                           base.addSecs(i), i % 3 ? QVariant() : QVariant(QStringLiteral("备注"))});
        return p;
    }();
    return packet;
}

const QByteArray &customerBytes()
{
    // Encoded from the very packet the load benchmarks use, so decoding yields the same rows.
    static const QByteArray bytes = kzEncodePacket(customerPacket());
    return bytes;
}

void BM_PacketDecode(benchmark::State &state)
{
    const QByteArray &bytes = customerBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(kzDecodeDataPacket(bytes));
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_PacketDecode)->Unit(benchmark::kMillisecond);

void BM_DataSetLoad(benchmark::State &state)
{
    const KzDataPacket &packet = customerPacket();
    for (auto _ : state) {
        // Created inside the loop, so building and destroying the dataset count as well.
        KzDataSet ds;
        ds.setData(packet);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DataSetLoad)->Unit(benchmark::kMillisecond);

void BM_DataSetLoadAndIterate(benchmark::State &state)
{
    const KzDataPacket &packet = customerPacket();
    for (auto _ : state) {
        KzDataSet ds;
        ds.setData(packet);
        // Looked up once after the load. The references follow the cursor, so the walk below pays
        // for reading values and not for finding fields by name.
        KzField &name = ds.FieldByName("Cust_Name");
        KzField &amount = ds.FieldByName("Cust_Integral");
        qint64 total = 0;
        qsizetype chars = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            chars += name.AsString().size();
            total += amount.AsCurrency().units();
        }
        // Using both sums keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DataSetLoadAndIterate)->Unit(benchmark::kMillisecond);

void BM_DecodeAndLoad(benchmark::State &state)
{
    const QByteArray &bytes = customerBytes();
    for (auto _ : state) {
        KzDataSet ds;
        // Both steps in one pass, to be set against the sum of the separate decode and load times.
        ds.setData(kzDecodeDataPacket(bytes));
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DecodeAndLoad)->Unit(benchmark::kMillisecond);

void BM_DataSetSortTwoFields(benchmark::State &state)
{
    KzDataSet ds;
    ds.setData(customerPacket());
    bool flip = false;
    for (auto _ : state) {
        // The flag of the first field flips on each pass, so no pass asks for the order already in
        // place. Cust_Class has five values with 20,000 rows each, which leaves much of the
        // ordering to Cust_Name.
        ds.setIndex(QString(), {{"Cust_Class", flip}, {"Cust_Name", true}});
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DataSetSortTwoFields)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
