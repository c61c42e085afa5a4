// Feeds arbitrary bytes to the readers of compressed data blocks and streams:
// they must either give the declared number of bytes or raise KzError, never
// crash, overrun or allocate beyond the limit. A round trip of the same bytes
// must give them back unchanged.
#include "common/compress/KzCompress.h"
#include "common/types/KzError.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray block = input;
    try {
        DecompressDataBlock(block);
    } catch (const KzError &) {
        if (block != input)
            std::abort(); // a refused block must be left as it came
    }

    try {
        QByteArray source = input;
        QBuffer in(&source);
        in.open(QIODevice::ReadOnly);
        QByteArray output;
        QBuffer out(&output);
        out.open(QIODevice::WriteOnly);
        DecompressStream(in, out);
        if (output.size() < 1 || out.pos() != 0)
            std::abort();
    } catch (const KzError &) {
    }

    QByteArray roundTrip = input;
    CompressDataBlock(roundTrip);
    DecompressDataBlock(roundTrip);
    if (roundTrip != input)
        std::abort();
    if (!input.isEmpty() && DecompressStream(CompressStream(input)) != input)
        std::abort();

    // zlib itself is not instrumented, so also damage a valid block on purpose:
    // the first three bytes pick a position and a bit pattern to flip.
    if (size > 3) {
        const QByteArray rest = input.mid(3);
        QByteArray damaged = rest;
        CompressDataBlock(damaged);
        const qsizetype at = qsizetype((data[0] << 8) | data[1]) % damaged.size();
        damaged[at] = char(damaged.at(at) ^ (data[2] | 1));
        const QByteArray before = damaged;
        try {
            // Accepted damage must be harmless: the declared number of bytes,
            // or a length field turned to 0, which passes the block on
            // untouched. The bytes themselves may differ: Adler-32 misses
            // some changes, e.g. a match that copies from a neighbouring
            // place in a run, and plain zlib accepts the same stream.
            DecompressDataBlock(damaged);
            if (damaged.size() != rest.size() && damaged != before)
                std::abort();
        } catch (const KzError &) {
        }
    }
    return 0;
}
