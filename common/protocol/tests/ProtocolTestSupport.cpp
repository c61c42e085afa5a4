/*
 * Support code with which the protocol tests catch errors, wait and write to raw sockets. The two
 * waits measure with a QElapsedTimer and report false once their time is up, so a test fails
 * instead of hanging.
 */
#include "ProtocolTestSupport.h"

#include <QElapsedTimer>
#include <QThread>

#include <poll.h>
#include <sys/socket.h>

// Exceptions other than KzError pass through to the test.
QString errorOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

bool RawClient::closedByPeer(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Polls in slices of 100 ms, so the time limit is looked at again even when nothing
        // arrives.
        pollfd p{transport.socket(), POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char byte;
            const ssize_t n = ::recv(transport.socket(), &byte, 1, 0);
            // 0 is an orderly close and a negative result a broken connection. A byte that did
            // arrive is dropped and the wait goes on.
            if (n <= 0)
                return true;
        }
    }
    return false;
}

void RawClient::sendRaw(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::send(transport.socket(), bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        // Gives up without an error, so a peer may close halfway through.
        if (n <= 0)
            return;
        done += n;
    }
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // time-out of 0.
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}
