/*
 * Cuts lines out of a buffer the caller keeps between calls and reads the socket only when that
 * buffer holds no line feed.
 */
#include "client/communication/MailSocketLine.h"

#include <QAbstractSocket>
#include <QElapsedTimer>

namespace {
// Short waits, so a cancel ends a read within a tenth of a second.
constexpr int kPollMs = 100;
} // namespace

KzSocketLineEnd kzReadSocketLine(QAbstractSocket *socket, QByteArray &buffer, int maxLength, int timeoutMs,
                                 const std::function<void()> &checkCancel, QByteArray *line)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qsizetype end = buffer.indexOf('\n');
        if (end >= 0) {
            *line = buffer.left(end);
            // Bytes after the line feed stay buffered, so a reply of several lines in one packet
            // is handed out call by call.
            buffer.remove(0, end + 1);
            if (line->endsWith('\r'))
                line->chop(1);
            return KzSocketLineEnd::Line;
        }
        if (buffer.size() > maxLength)
            return KzSocketLineEnd::TooLong;
        checkCancel();
        if (!socket)
            return KzSocketLineEnd::Dropped;
        // A failed wait means a drop only once the socket has left the connected state; otherwise
        // it was just 100 ms of silence.
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(kPollMs)) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return KzSocketLineEnd::Dropped;
            if (clock.elapsed() > timeoutMs)
                return KzSocketLineEnd::Timeout;
            continue;
        }
        buffer.append(socket->readAll());
        // Restarting here makes timeoutMs a limit on silence, not on the whole line.
        clock.restart();
    }
}

QString kzMailServerText(const QByteArray &line)
{
    QString text = QString::fromUtf8(line.left(200)).trimmed();
    for (QChar &c : text)
        if (c.unicode() < 0x20)
            c = QLatin1Char(' ');
    return text;
}
