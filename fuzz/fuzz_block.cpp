// Feeds arbitrary bytes to the data-block reader: as a sequence of encoded
// values, and as a received call handed to the interpreter. Any input must end
// in a value or a KzError, never a crash or an outsized allocation.
#include <cstddef>
#include <cstdint>

#include "common/protocol/DataBlock.h"
#include "common/protocol/DataBlockInterpreter.h"
#include "common/types/KzError.h"

namespace {

class DiscardSender : public ISendDataBlock
{
public:
    std::unique_ptr<TDataBlock> Send(TDataBlock &data, bool) override
    {
        data.frame();
        return nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    TDataBlock values(0xDA02);
    values.setPayload(bytes);
    try {
        while (values.bytesLeft() > 0) {
            bool byRef = false;
            const QVariant value = values.readVariant(&byRef);
            // What was read must encode again.
            TDataBlock again;
            again.writeVariant(value, byRef);
        }
    } catch (const KzError &) {
    }

    if (size > 0) {
        DiscardSender sender;
        TDataBlockInterpreter interpreter(&sender);
        TDataBlock call(0xDA00 | data[0]);
        call.setPayload(bytes.mid(1));
        try {
            interpreter.InterpretData(call);
        } catch (const KzError &) {
        }
    }
    return 0;
}
