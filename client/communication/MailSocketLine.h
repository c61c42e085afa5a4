#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QAbstractSocket;

// How reading one line from a mail server ended.
enum class KzSocketLineEnd { Line, TooLong, Dropped, Timeout };

// Reads the next line (without its CR LF) from `socket`, keeping what came
// after it in `buffer` for the next call. Waits at most `timeoutMs` of
// silence; `checkCancel` is called between short waits (it throws to end
// the read). A line longer than `maxLength` ends with TooLong. Shared by the
// POP3 and SMTP clients, which turn each end into their own failure.
KzSocketLineEnd kzReadSocketLine(QAbstractSocket *socket, QByteArray &buffer, int maxLength, int timeoutMs,
                                 const std::function<void()> &checkCancel, QByteArray *line);

// What a mail server said, for a message to the user: its first 200 bytes,
// trimmed, control characters as blanks.
QString kzMailServerText(const QByteArray &line);
