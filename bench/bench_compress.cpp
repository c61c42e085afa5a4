// Data-block compression against plain zlib on the same payload: the ratio
// shows what the length field, the checks and the copies cost on top of zlib.
#include "common/compress/KzCompress.h"

#include <QByteArray>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <random>

namespace {

// Bytes shaped like a data packet of a customer list: per row a GUID key, a
// Chinese name, a phone number, an integer, a money amount and a date.
QByteArray packetLike(qsizetype size)
{
    std::mt19937 random(20100825);
    const char *names[] = {"北京科华贸易有限公司", "上海鼎信电子", "广州远航物流",
                           "深圳华创科技",         "杭州明达纺织", "成都天府食品"};
    QByteArray out;
    out.reserve(size + 256);
    while (out.size() < size) {
        char guid[40];
        std::snprintf(guid, sizeof guid, "%08X-%04X-%04X-%04X-%012llX", unsigned(random()), unsigned(random() & 0xFFFF),
                      unsigned(random() & 0xFFFF), unsigned(random() & 0xFFFF),
                      static_cast<unsigned long long>(random()) * 65537ull & 0xFFFFFFFFFFFFull);
        out.append(char(0)).append(guid, 36);
        const QByteArray name = names[random() % 6];
        out.append(char(name.size())).append(name);
        out.append(QByteArray::number(13800000000ll + random() % 100000000));
        char number[8];
        qToLittleEndian<qint32>(qint32(random() % 1000), number);
        qToLittleEndian<qint32>(qint32(random() % 5000000), number + 4);
        out.append(number, 8);
        out.append("2010-08-");
        out.append(QByteArray::number(10 + random() % 20)).append(" 00:00:00");
    }
    out.truncate(size);
    return out;
}

// About 1 MB: a large list.
QByteArray packetLikePayload()
{
    static const QByteArray payload = packetLike(1 << 20);
    return payload;
}

// The common size of a remote call's request or answer.
QByteArray smallPayload()
{
    static const QByteArray payload = packetLike(200);
    return payload;
}

QByteArray payloadFor(const benchmark::State &state)
{
    return state.range(0) == 0 ? smallPayload() : packetLikePayload();
}

void BM_CompressDataBlock(benchmark::State &state)
{
    const QByteArray payload = payloadFor(state);
    for (auto _ : state) {
        QByteArray block = payload;
        CompressDataBlock(block);
        benchmark::DoNotOptimize(block.constData());
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}

void BM_ZlibCompress2(benchmark::State &state)
{
    const QByteArray payload = payloadFor(state);
    QByteArray out(compressBound(payload.size()), Qt::Uninitialized);
    for (auto _ : state) {
        uLongf size = out.size();
        compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(payload.constData()),
                  payload.size(), 9);
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}

void BM_DecompressDataBlock(benchmark::State &state)
{
    const QByteArray payload = payloadFor(state);
    QByteArray compressed = payload;
    CompressDataBlock(compressed);
    state.counters["ratio"] =
        benchmark::Counter(double(compressed.size()) / payload.size(), benchmark::Counter::kAvgThreads);
    for (auto _ : state) {
        QByteArray block = compressed;
        DecompressDataBlock(block);
        benchmark::DoNotOptimize(block.constData());
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}

void BM_StreamRoundTrip(benchmark::State &state)
{
    const QByteArray payload = payloadFor(state);
    for (auto _ : state) {
        const QByteArray stream = CompressStream(payload);
        benchmark::DoNotOptimize(DecompressStream(stream).constData());
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}

void BM_ZlibUncompress(benchmark::State &state)
{
    const QByteArray payload = payloadFor(state);
    QByteArray compressed(compressBound(payload.size()), Qt::Uninitialized);
    uLongf compressedSize = compressed.size();
    compress2(reinterpret_cast<Bytef *>(compressed.data()), &compressedSize,
              reinterpret_cast<const Bytef *>(payload.constData()), payload.size(), 9);
    QByteArray out(payload.size(), Qt::Uninitialized);
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(reinterpret_cast<Bytef *>(out.data()), &size,
                   reinterpret_cast<const Bytef *>(compressed.constData()), compressedSize);
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}

} // namespace

// Argument 0: a 200-byte call; 1: a 1 MB packet. The threaded runs show what
// many connection threads compressing small calls at once cost. Run the small
// cases on their own (--benchmark_filter=/0): once a process has freed a large
// buffer, glibc raises its trim threshold for good, which hides the cost of
// allocating and freeing a zlib state per call that a server sees.
BENCHMARK(BM_CompressDataBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompressDataBlock)->Arg(0)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibCompress2)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompressDataBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecompressDataBlock)->Arg(0)->Threads(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibUncompress)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamRoundTrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
