#pragma once

#include "common/protocol/DataBlockInterpreter.h"

#include <functional>

class QDeadlineTimer;
class TSocketTransport;

// The sender of one connection end: writes a block and, when a result is
// wanted, reads blocks until one with the result signature arrives,
// interpreting any call of the peer on the way.
class KzTransportSender : public ISendDataBlock
{
public:
    explicit KzTransportSender(TSocketTransport &transport) : m_transport(transport) {}
    void setInterpreter(TDataBlockInterpreter *interpreter) { m_interpreter = interpreter; }
    // How long a wanted result may be in coming (negative: no limit). A peer
    // silent for longer fails the call and closes the transport, whose stream
    // would be out of step when the late answer came.
    void setReplyTimeoutMs(int ms) { m_replyTimeoutMs = ms; }
    int replyTimeoutMs() const { return m_replyTimeoutMs; }
    // Called before each block goes out, on the sending thread: the server
    // notes there what the call it answers changed about the connection.
    void setBeforeSend(std::function<void()> beforeSend) { m_beforeSend = std::move(beforeSend); }

    std::unique_ptr<TDataBlock> Send(TDataBlock &data, bool waitForResult) override;

private:
    void awaitInput(const QDeadlineTimer &deadline);

    TSocketTransport &m_transport;
    TDataBlockInterpreter *m_interpreter = nullptr;
    int m_replyTimeoutMs = -1;
    std::function<void()> m_beforeSend;
};
