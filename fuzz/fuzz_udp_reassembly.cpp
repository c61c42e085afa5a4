// Feeds a sequence of datagrams (each: 2 bytes of length, then the bytes) to
// the reassembly. Whatever arrives, what it holds grows only by chunks taken
// where the bytes held end, stays within the caps, and a completed record is
// exactly the chunks' bytes in order.
#include "common/udp/KzUdpReassembly.h"
#include "common/udp/TDataHead.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    KzUdpReassembly::setLimits(64 * 1439, 128 * 1439);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    KzUdpReassembly assembly;
    QByteArray expected;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t n = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        const size_t take = n < size - at ? n : size - at;
        TDataHead head;
        const bool read = head.GetbyData(QByteArray(reinterpret_cast<const char *>(data + at), qsizetype(take)));
        at += take;
        if (!read)
            continue;
        const qint64 before = assembly.held();
        const KzUdpReassembly::Verdict verdict = assembly.feed(head);
        const bool grew = assembly.held() != before;
        if (grew != (verdict == KzUdpReassembly::Verdict::Take || verdict == KzUdpReassembly::Verdict::Complete))
            std::abort();
        if (grew) {
            if (!KzUdpReassembly::isSoundChunk(head) || assembly.held() != before + head.PackSize)
                std::abort();
            if (before != qint64(head.PackCurrentCount - 1) * TDataHead::MaxData)
                std::abort();
            expected.append(head.payload());
        }
        if (assembly.held() > KzUdpReassembly::perRecordLimit())
            std::abort();
        if (verdict == KzUdpReassembly::Verdict::Complete) {
            if (assembly.takeRecord() != expected)
                std::abort();
            expected.clear();
        }
    }
    assembly.clear();
    if (KzUdpReassembly::heldOverall() != 0)
        std::abort();
    return 0;
}
