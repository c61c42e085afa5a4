#include "common/protocol/SocketSender.h"

#include "common/protocol/DataBlock.h"
#include "common/protocol/SocketTransport.h"

std::unique_ptr<TDataBlock> KzTransportSender::Send(TDataBlock &data, bool waitForResult)
{
    m_transport.Send(data);
    if (!waitForResult)
        return nullptr;
    for (;;) {
        std::unique_ptr<TDataBlock> block = m_transport.Receive(true);
        if (!block)
            return nullptr;
        if ((block->signature() & KzBlock::ResultSignature) == KzBlock::ResultSignature)
            return block;
        if (m_interpreter)
            m_interpreter->InterpretData(*block);
    }
}
