// Sorting 100,000 names the way a Chinese user expects (pinyin, Latin without
// regard to case): a dataset index on the name field, next to std::sort over
// the same collator's keys, so the dataset's own cost shows as a ratio. A sort
// comparing texts with the collator directly is there to show why keys are
// made once per row.
#include <benchmark/benchmark.h>

#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>
#include <vector>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzTextCollation.h"
#include "common/packet/DataPacket.h"

namespace {

constexpr int kRows = 100000;

const QStringList &names()
{
    static const QStringList list = [] {
        const QString surnames = QStringLiteral(
            "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜"
            "崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
        const QString given = QStringLiteral(
            "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华建国文辉玲红梅鑫波斌宇浩凯健俊帆晨阳");
        const char *const latin[] = {"alice", "Bob", "carol", "Dave", "eve", "Frank", "grace", "Heidi"};
        QStringList out;
        out.reserve(kRows);
        quint32 seed = 20100825;
        auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        for (int i = 0; i < kRows; ++i) {
            if (i % 20 == 0) {
                out.append(QString::fromLatin1(latin[next() % 8]) + QString::number(next() % 1000));
                continue;
            }
            QString name = surnames[int(next() % surnames.size())];
            for (int n = 1 + int(next() % 2); n > 0; --n)
                name += given[int(next() % given.size())];
            out.append(name);
        }
        return out;
    }();
    return list;
}

KzDataPacket namePacket()
{
    KzDataPacket p;
    p.fields = {{"ID", KzFieldType::Integer}, {"Name", KzFieldType::String, 50}};
    p.rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i)
        p.rows.append({i, names()[i]});
    return p;
}

// The dataset's whole work: keys for every row, then the sort.
void BM_DataSetIndexByName(benchmark::State &state)
{
    KzDataSet ds;
    ds.setData(namePacket());
    for (auto _ : state) {
        ds.setIndexFieldNames(QStringLiteral("Name"));
        benchmark::DoNotOptimize(ds.valueAt(0, 1));
        state.PauseTiming();
        ds.setIndexFieldNames(QString());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DataSetIndexByName)->Unit(benchmark::kMillisecond);

// The same work by hand: one key per name, std::sort of row numbers by key.
void BM_StdSortWithCollatorKeys(benchmark::State &state)
{
    const QStringList &list = names();
    for (auto _ : state) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(list.size()));
        for (const QString &name : list)
            keys.push_back(KzTextCollation::sortKey(name));
        std::vector<int> order(size_t(list.size()));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StdSortWithCollatorKeys)->Unit(benchmark::kMillisecond);

// Comparing texts with the collator on every comparison.
void BM_StdSortCollatorCompare(benchmark::State &state)
{
    const QStringList &list = names();
    const QCollator &collator = KzTextCollation::collator();
    for (auto _ : state) {
        std::vector<int> order(size_t(list.size()));
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return collator.compare(list[a], list[b]) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StdSortCollatorCompare)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
