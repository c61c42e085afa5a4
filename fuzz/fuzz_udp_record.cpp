// Feeds arbitrary bytes to the record reader, both as a bare stream and as a
// packed (compressed) record. A reader may refuse input with KzError, nothing
// else; whatever it accepts must stream out and read back to the same record.
#include "common/types/KzError.h"
#include "common/udp/TDBService.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("TZ", "UTC", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int packed = 0; packed < 2; ++packed) {
        TDBService record;
        try {
            if (packed)
                UnpackService(input, record);
            else
                record.readStream(input);
        } catch (const KzError &) {
            continue;
        }
        TDBService again;
        try {
            again.readStream(record.streamBytes());
        } catch (const KzError &) {
            std::abort(); // what was read must be writable and readable
        }
        if (!(again == record) && record.Param == record.Param) // NaN never compares equal
            std::abort();
    }
    return 0;
}
