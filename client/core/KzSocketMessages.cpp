/*
 * Polls the server on a timer for waiting instant messages and the users on line, and sends
 * messages over the same connection. A round makes one ReceiveMsg call, splits its answer, signals
 * a changed user list and then hands each message to onMessage. Sending and polling share one
 * switch: when either learns that the server does not know the name, both stop for good.
 */
#include "client/core/KzSocketMessages.h"

#include "common/protocol/KzServerDispatch.h"
#include "common/protocol/SocketConnection.h"
#include "common/types/KzError.h"

#include <QtDebug>

KzSocketMessages::KzSocketMessages(TSocketConnection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &KzSocketMessages::poll);
}

void KzSocketMessages::setActive(bool active)
{
    if (!active) {
        m_timer.stop();
        return;
    }
    if (!m_relayed)
        return;
    // Started before the first round, so that a round that finds no relay can stop it again.
    m_timer.start();
    poll();
}

bool KzSocketMessages::unknownToServer(const QString &message)
{
    // An older server: the name does not resolve, and never will on this run.
    if (message != kzDispStatusText(KzDispStatus::UnknownName))
        return false;
    m_relayed = false;
    m_timer.stop();
    if (!m_users.isEmpty()) {
        m_users.clear();
        Q_EMIT usersChanged();
    }
    return true;
}

bool KzSocketMessages::send(const QString &from, const QString &to, const QString &text)
{
    if (!m_relayed || !m_connection.Connected())
        return false;
    try {
        return m_connection.SendMsg(from, to, text);
    } catch (const KzError &e) {
        if (unknownToServer(e.message()))
            return false;
        throw;
    }
}

void KzSocketMessages::poll()
{
    // A message box of a message handed on below runs events: no round
    // inside a round.
    if (m_polling || !m_relayed || !m_connection.Connected())
        return;
    m_polling = true;
    QVariant answer;
    // Stays false when the call throws, so a failed round ends below without reading an answer.
    bool asked = false;
    try {
        QList<KzDispArg> args;
        asked = m_connection.TryCallMethod(QStringLiteral("ReceiveMsg"), args, true, &answer);
    } catch (const KzError &e) {
        if (!unknownToServer(e.message()))
            qWarning("KzClient: instant messages: %s", qUtf8Printable(e.message()));
    }
    m_polling = false;
    if (!asked)
        return;
    // Part 0 lists the users, part 1 the messages; a missing part reads as an empty list.
    const QVariantList parts = answer.toList();
    QStringList users;
    for (const QVariant &name : parts.value(0).toList())
        users << name.toString();
    if (users != m_users) {
        m_users = users;
        Q_EMIT usersChanged();
    }
    const QVariantList messages = parts.value(1).toList();
    // Messages lie flat, three entries each: of 7 entries, those at 0 and 3 start a message and
    // the seventh is left out.
    for (qsizetype i = 0; i + 2 < messages.size(); i += 3)
        if (onMessage)
            onMessage(messages.at(i).toString(), messages.at(i + 1).toString(), messages.at(i + 2).toString());
}
