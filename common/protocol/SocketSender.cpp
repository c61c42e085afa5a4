/*
 * Turns a block write into a request with an optional reply. Send runs the before-send hook,
 * writes through the transport and loops over incoming blocks, handing those without the result
 * signature to the interpreter. One deadline spans that loop, so calls of the peer in between use
 * up the same time.
 */
#include "common/protocol/SocketSender.h"

#include "common/protocol/DataBlock.h"
#include "common/protocol/SocketTransport.h"
#include "common/types/KzError.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <poll.h>

void KzTransportSender::awaitInput(const QDeadlineTimer &deadline)
{
    pollfd p{m_transport.socket(), POLLIN, 0};
    int r;
    do {
        // The remaining time is read anew after an interrupted poll, so signals do not lengthen
        // the wait.
        r = ::poll(&p, 1, int(deadline.remainingTime()));
    } while (r < 0 && errno == EINTR);
    if (r > 0)
        return;
    // Kept before setConnected, whose shutdown and close may overwrite errno.
    const int error = errno;
    m_transport.setConnected(false);
    if (r < 0)
        throw KzError(kzSocketErrorText(error));
    throw KzError(QStringLiteral("No answer from the server within %1 ms").arg(m_replyTimeoutMs));
}

std::unique_ptr<TDataBlock> KzTransportSender::Send(TDataBlock &data, bool waitForResult)
{
    if (m_beforeSend)
        m_beforeSend();
    m_transport.Send(data);
    if (!waitForResult)
        return nullptr;
    QDeadlineTimer deadline(m_replyTimeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                 : QDeadlineTimer(m_replyTimeoutMs));
    for (;;) {
        if (!deadline.isForever())
            awaitInput(deadline);
        std::unique_ptr<TDataBlock> block = m_transport.Receive(true);
        if (!block)
            return nullptr;
        if ((block->signature() & KzBlock::ResultSignature) == KzBlock::ResultSignature)
            return block;
        if (m_interpreter)
            m_interpreter->InterpretData(*block);
    }
}
