// Feeds arbitrary bytes to the datagram header. Reading never fails loudly:
// short input changes nothing, and whatever is read writes back to the same
// header and as many bytes as it declares.
#include "common/udp/TDataHead.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TDataHead head;
    head.ThreadID = 99;
    if (!head.GetbyData(input)) {
        if (size > 10 || head.ThreadID != 99)
            std::abort();
        return 0;
    }
    const QByteArray written = head.GetBytes();
    if (written.size() != TDataHead::HeadSize + head.PackSize)
        std::abort();
    if (head.sizeIsSound() && written != input.left(written.size()))
        std::abort(); // a sound header writes back what was read
    return 0;
}
