#pragma once

#include "common/protocol/DataBlockInterpreter.h"

class TSocketTransport;

// The sender of one connection end: writes a block and, when a result is
// wanted, reads blocks until one with the result signature arrives,
// interpreting any call of the peer on the way.
class KzTransportSender : public ISendDataBlock
{
public:
    explicit KzTransportSender(TSocketTransport &transport) : m_transport(transport) {}
    void setInterpreter(TDataBlockInterpreter *interpreter) { m_interpreter = interpreter; }

    std::unique_ptr<TDataBlock> Send(TDataBlock &data, bool waitForResult) override;

private:
    TSocketTransport &m_transport;
    TDataBlockInterpreter *m_interpreter = nullptr;
};
