// Feeds arbitrary bytes to both packet decoders. A decoder may refuse input
// with KzError, nothing else: no crash, no other exception, no huge allocation.
// Whatever it accepts must encode back to exactly the same bytes in the same
// format version, since the reader lets through only the one encoding the
// writer produces (the shortest form of every variable-length integer too).
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzError.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void expectSameBytes(const QByteArray &input, const QByteArray &reencoded, const char *what)
{
    if (input != reencoded) {
        std::fprintf(stderr, "%s: accepted %lld bytes re-encode as %lld different bytes\n", what,
                     static_cast<long long>(input.size()), static_cast<long long>(reencoded.size()));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Wall-clock dates round-trip exactly only where no daylight-saving gap
    // moves them; fix the zone so that a finding is reproducible.
    setenv("TZ", "UTC", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const KzPacketKind kind = kzPacketKind(input);
    // Only read once a decoder accepted the input, which needs a header.
    const quint16 version = size >= 6 ? qFromLittleEndian<quint16>(data + 4) : 0;
    bool decoded = false;
    try {
        const KzDataPacket packet = kzDecodeDataPacket(input);
        expectSameBytes(input, kzEncodePacket(packet, version), "data packet");
        // The same rows read out as values and held again write the same bytes.
        KzDataPacket again;
        again.fields = packet.fields;
        again.rows = packet.rows.toList();
        expectSameBytes(input, kzEncodePacket(again, version), "data packet rows");
        if (version != kzPacketVersion) // and it reads the same in the newest version
            expectSameBytes(kzEncodePacket(packet), kzEncodePacket(kzDecodeDataPacket(kzEncodePacket(packet))),
                            "data packet");
        decoded = true;
    } catch (const KzError &) {
    }
    try {
        expectSameBytes(input, kzEncodeDelta(kzDecodeDelta(input), version), "delta packet");
        decoded = true;
    } catch (const KzError &) {
    }
    if (decoded && kind == KzPacketKind::Invalid)
        std::abort(); // the header test must agree with the decoders
    return 0;
}
