#include "client/communication/SmtpClient.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslSocket>

#include "client/communication/MailSocketLine.h"
#include "client/core/KzUiText.h"

namespace {

// Replies are short; a server that sends more without a line end is broken.
constexpr int kReplyLineMax = 64 * 1024;
constexpr int kReplyLinesMax = 1000;
constexpr int kSmtpClientPollMs = 100;
constexpr qint64 kWriteChunk = 16 * 1024;

// A command argument (an address) must be one line of printable text: a
// control character, above all CR or LF, could end the command and start one
// of the sender's choosing.
bool smtpArgumentSafe(const QString &argument)
{
    for (const QChar c : argument)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString smtpPrintable(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text.simplified();
}

// 530 and 538 before TLS: the server logs in (or accepts mail) only on an
// encrypted connection.
bool smtpWantsEncryption(int code, const QByteArray &line)
{
    return code == 538 || (code == 530 && line.toUpper().contains("TLS"));
}

} // namespace

KzSmtpSecurity kzSmtpSecurityFor(bool useSsl, const QString &account)
{
    if (!useSsl)
        return KzSmtpSecurity::None;
    return account.trimmed().contains(QLatin1String(kzStartTlsMailDomain), Qt::CaseSensitive)
        ? KzSmtpSecurity::StartTls
        : KzSmtpSecurity::Implicit;
}

KzSmtpClient::KzSmtpClient() = default;

KzSmtpClient::~KzSmtpClient()
{
    drop();
}

void KzSmtpClient::fail(KzSmtpError::Kind kind, const QString &detail, const QString &address)
{
    QString text;
    switch (kind) {
    case KzSmtpError::Kind::Connect:
        text = kzUiText(QStringLiteral("MailSend_ConnectFailed")).arg(m_settings.host, detail);
        break;
    case KzSmtpError::Kind::Tls: text = kzUiText(QStringLiteral("MailSend_TlsFailed")).arg(detail); break;
    case KzSmtpError::Kind::Login: text = kzUiText(QStringLiteral("MailSend_LoginFailed")).arg(detail); break;
    case KzSmtpError::Kind::Timeout: text = kzUiText(QStringLiteral("MailSend_Timeout")); break;
    case KzSmtpError::Kind::Dropped: text = kzUiText(QStringLiteral("MailSend_Dropped")); break;
    case KzSmtpError::Kind::Protocol: text = kzUiText(QStringLiteral("MailSend_Protocol")).arg(detail); break;
    case KzSmtpError::Kind::Refused: text = kzUiText(QStringLiteral("MailSend_Refused")).arg(address, detail); break;
    case KzSmtpError::Kind::Cancelled: text = kzUiText(QStringLiteral("MailSend_Cancelled")); break;
    case KzSmtpError::Kind::Unsafe: text = kzUiText(QStringLiteral("MailSend_BadAddress")).arg(detail); break;
    }
    failSaying(kind, text, address);
}

void KzSmtpClient::failSaying(KzSmtpError::Kind kind, const QString &text, const QString &address)
{
    // After a refusal the transaction was reset and the connection serves
    // on; an unsafe argument was never written.
    if (kind != KzSmtpError::Kind::Refused && kind != KzSmtpError::Kind::Unsafe)
        drop();
    throw KzSmtpError{kind, text, address, false};
}

void KzSmtpClient::checkCancel()
{
    if (m_cancelled && m_cancelled->load())
        fail(KzSmtpError::Kind::Cancelled);
}

bool KzSmtpClient::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void KzSmtpClient::waitEncrypted()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_socket->isEncrypted()) {
        checkCancel();
        m_socket->waitForEncrypted(kSmtpClientPollMs);
        if (m_socket->isEncrypted())
            break;
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            QString why = m_socket->errorString();
            if (!m_socket->sslHandshakeErrors().isEmpty())
                why = m_socket->sslHandshakeErrors().constFirst().errorString();
            fail(KzSmtpError::Kind::Tls, why);
        }
        if (clock.elapsed() > m_settings.timeoutMs)
            fail(KzSmtpError::Kind::Tls, kzUiText(QStringLiteral("MailSend_Timeout")));
    }
}

void KzSmtpClient::open(const KzSmtpSettings &settings)
{
    drop();
    m_settings = settings;
    m_buffer.clear();
    m_capabilities.clear();
    m_socket = std::make_unique<QSslSocket>();
    if (settings.security == KzSmtpSecurity::Implicit) {
        m_socket->connectToHostEncrypted(settings.host, settings.port);
    } else {
        m_socket->connectToHost(settings.host, settings.port);
    }
    QElapsedTimer clock;
    clock.start();
    while (m_socket->state() != QAbstractSocket::ConnectedState) {
        checkCancel();
        m_socket->waitForConnected(kSmtpClientPollMs);
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            break;
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            fail(KzSmtpError::Kind::Connect, m_socket->errorString());
        if (clock.elapsed() > settings.timeoutMs)
            fail(KzSmtpError::Kind::Connect, kzUiText(QStringLiteral("MailSend_Timeout")));
    }
    // Commands and the message's pieces go out at once: waiting for the
    // acknowledgement of each small write (Nagle) stalls every message.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (settings.security == KzSmtpSecurity::Implicit)
        waitEncrypted();
    const Reply greeting = readReply();
    if (greeting.code != 220)
        fail(KzSmtpError::Kind::Protocol, kzMailServerText(greeting.lines.value(0)));
    ehlo();
    if (settings.security == KzSmtpSecurity::StartTls)
        startTls();
    // Only when the account asks for it and the server offers it: a server
    // that offers no AUTH never gets the password.
    if (settings.authenticate && offersAuth())
        login();
}

bool KzSmtpClient::offers(const QString &capability) const
{
    for (const QString &cap : m_capabilities)
        if (cap == capability || cap.startsWith(capability + QLatin1Char(' '))
            || cap.startsWith(capability + QLatin1Char('=')))
            return true;
    return false;
}

bool KzSmtpClient::offersAuth() const
{
    return offers(QStringLiteral("AUTH"));
}

void KzSmtpClient::ehlo()
{
    // The client names itself by its address literal: a host name may hold
    // characters a server refuses.
    QString self = m_socket->localAddress().toString();
    if (m_socket->localAddress().protocol() == QAbstractSocket::IPv6Protocol)
        self = QStringLiteral("IPv6:") + self;
    Reply reply = command("EHLO [" + self.toLatin1() + "]");
    m_capabilities.clear();
    if (reply.code == 250) {
        for (qsizetype i = 1; i < reply.lines.size(); ++i)
            m_capabilities << QString::fromLatin1(reply.lines.at(i)).trimmed().toUpper();
        return;
    }
    // A server from before EHLO.
    reply = command("HELO [" + self.toLatin1() + "]");
    if (reply.code != 250)
        fail(KzSmtpError::Kind::Protocol, kzMailServerText(reply.lines.value(0)));
}

void KzSmtpClient::startTls()
{
    // Never on without TLS: a server that does not offer it, or refuses it,
    // ends the connection.
    if (!offers(QStringLiteral("STARTTLS")))
        fail(KzSmtpError::Kind::Tls, kzUiText(QStringLiteral("MailSend_NoStartTls")));
    const Reply reply = command("STARTTLS");
    if (reply.code != 220)
        fail(KzSmtpError::Kind::Tls, kzMailServerText(reply.lines.value(0)));
    m_buffer.clear();
    m_socket->startClientEncryption();
    waitEncrypted();
    ehlo();
}

void KzSmtpClient::login()
{
    bool plain = false, loginMech = false;
    QString offered;
    for (const QString &cap : std::as_const(m_capabilities)) {
        if (!cap.startsWith(QStringLiteral("AUTH")))
            continue;
        offered = cap;
        const QStringList words = cap.mid(5).split(QRegularExpression(QStringLiteral("[ =]")), Qt::SkipEmptyParts);
        plain = plain || words.contains(QStringLiteral("PLAIN"));
        loginMech = loginMech || words.contains(QStringLiteral("LOGIN"));
    }
    // The password goes only by a way the server named.
    if (!plain && !loginMech)
        failSaying(KzSmtpError::Kind::Login,
                   kzUiText(QStringLiteral("MailSend_NoLoginMethod")).arg(kzMailServerText(offered.toUtf8())));
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    Reply reply;
    if (plain) {
        const QByteArray token = QByteArray(1, '\0') + user + QByteArray(1, '\0') + password;
        reply = command("AUTH PLAIN " + token.toBase64());
    } else {
        reply = command("AUTH LOGIN");
        if (reply.code == 334)
            reply = command(user.toBase64());
        if (reply.code == 334)
            reply = command(password.toBase64());
    }
    if (reply.code == 235)
        return;
    // The cause in the user's words, the server's after it.
    const QByteArray said = reply.lines.value(0);
    if (smtpWantsEncryption(reply.code, said) && !m_socket->isEncrypted())
        failSaying(KzSmtpError::Kind::Tls,
                   kzUiText(QStringLiteral("MailSend_NeedsEncryption")).arg(kzMailServerText(said)));
    fail(KzSmtpError::Kind::Login, kzMailServerText(said));
}

QByteArray KzSmtpClient::readLine()
{
    QByteArray line;
    switch (kzReadSocketLine(
        m_socket.get(), m_buffer, kReplyLineMax, m_settings.timeoutMs, [this] { checkCancel(); }, &line)) {
    case KzSocketLineEnd::Line: break;
    case KzSocketLineEnd::TooLong:
        fail(KzSmtpError::Kind::Protocol, kzUiText(QStringLiteral("MailReceive_LineTooLong")));
    case KzSocketLineEnd::Dropped: fail(KzSmtpError::Kind::Dropped);
    case KzSocketLineEnd::Timeout: fail(KzSmtpError::Kind::Timeout);
    }
    return line;
}

KzSmtpClient::Reply KzSmtpClient::readReply()
{
    // "250-first", "250-…", "250 last": the code of every line must agree.
    Reply reply;
    for (;;) {
        const QByteArray line = readLine();
        bool ok = false;
        const int code = line.left(3).toInt(&ok);
        const char sep = line.size() > 3 ? line.at(3) : ' ';
        if (!ok || code < 200 || code > 599 || (sep != ' ' && sep != '-') || (reply.code != 0 && code != reply.code))
            fail(KzSmtpError::Kind::Protocol, kzMailServerText(line));
        reply.code = code;
        reply.lines << line.mid(4);
        if (sep == ' ')
            return reply;
        if (reply.lines.size() > kReplyLinesMax)
            fail(KzSmtpError::Kind::Protocol, kzMailServerText(line));
    }
}

void KzSmtpClient::write(const QByteArray &bytes, const std::function<void(qint64)> &progress)
{
    checkCancel();
    if (!isOpen())
        fail(KzSmtpError::Kind::Dropped);
    qint64 offset = 0;
    QElapsedTimer clock;
    clock.start();
    while (offset < bytes.size() || m_socket->bytesToWrite() > 0) {
        checkCancel();
        if (offset < bytes.size() && m_socket->bytesToWrite() < kWriteChunk) {
            const qint64 n = qMin<qint64>(kWriteChunk, bytes.size() - offset);
            m_socket->write(bytes.constData() + offset, n);
            offset += n;
            if (progress)
                progress(offset);
            clock.restart();
        }
        if (m_socket->bytesToWrite() > 0 && !m_socket->waitForBytesWritten(kSmtpClientPollMs)) {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                fail(KzSmtpError::Kind::Dropped);
            if (clock.elapsed() > m_settings.timeoutMs)
                fail(KzSmtpError::Kind::Timeout);
        } else {
            clock.restart();
        }
    }
}

void KzSmtpClient::expectNoStrayReply()
{
    // Every reply belongs to the command before it; one that waits unread
    // answers a command this client never sent, and the next reply read
    // would be taken for another command's.
    if (m_socket && m_socket->bytesAvailable() > 0)
        m_buffer.append(m_socket->readAll());
    if (!m_buffer.isEmpty())
        failSaying(KzSmtpError::Kind::Protocol,
                   kzUiText(QStringLiteral("MailSend_StrayReply")).arg(kzMailServerText(m_buffer)));
}

KzSmtpClient::Reply KzSmtpClient::command(const QByteArray &line)
{
    // One line, whatever the caller put into it.
    if (line.contains('\r') || line.contains('\n') || line.contains('\0'))
        fail(KzSmtpError::Kind::Unsafe, smtpPrintable(QString::fromUtf8(line)));
    expectNoStrayReply();
    write(line + "\r\n");
    const Reply reply = readReply();
    // The server is closing: the connection is lost, in its words.
    if (reply.code == 421)
        failSaying(KzSmtpError::Kind::Dropped,
                   kzUiText(QStringLiteral("MailSend_DroppedSaid")).arg(kzMailServerText(reply.lines.value(0))));
    return reply;
}

QByteArray KzSmtpClient::dotStuff(const QByteArray &message)
{
    QByteArray out;
    out.reserve(message.size() + message.size() / 50 + 8);
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype end = message.indexOf('\n', start);
        const bool last = end < 0;
        if (last)
            end = message.size();
        qsizetype stop = end;
        if (stop > start && message.at(stop - 1) == '\r')
            --stop;
        if (message.at(start) == '.')
            out.append('.');
        out.append(message.constData() + start, stop - start);
        out.append("\r\n");
        start = end + 1;
    }
    out.append(".\r\n");
    return out;
}

void KzSmtpClient::send(const QString &from, const QStringList &recipients, const QByteArray &message,
                        const std::function<void(qint64)> &progress)
{
    // Every address is checked before the first command of the message.
    for (const QString &address : QStringList{from} + recipients)
        if (!smtpArgumentSafe(address))
            fail(KzSmtpError::Kind::Unsafe, smtpPrintable(address), address);
    Reply reply = command("MAIL FROM:<" + from.toUtf8() + ">");
    if (reply.code != 250) {
        const QByteArray said = reply.lines.value(0);
        const QString why = kzMailServerText(said);
        command("RSET");
        // Refused for want of encryption or a login: the account's settings
        // are the cause, not the address.
        if (reply.code == 530 || reply.code == 538) {
            if (smtpWantsEncryption(reply.code, said) && !m_socket->isEncrypted())
                failSaying(KzSmtpError::Kind::Tls, kzUiText(QStringLiteral("MailSend_NeedsEncryption")).arg(why));
            failSaying(KzSmtpError::Kind::Login, kzUiText(QStringLiteral("MailSend_LoginRequired")).arg(why));
        }
        fail(KzSmtpError::Kind::Refused, why, from);
    }
    for (const QString &to : recipients) {
        reply = command("RCPT TO:<" + to.toUtf8() + ">");
        if (reply.code != 250 && reply.code != 251) {
            // The server's one line, then the transaction is reset so that
            // the connection serves the next message.
            const QString why = kzMailServerText(reply.lines.value(0));
            command("RSET");
            fail(KzSmtpError::Kind::Refused, why, to);
        }
    }
    reply = command("DATA");
    if (reply.code != 354)
        fail(KzSmtpError::Kind::Protocol, kzMailServerText(reply.lines.value(0)));
    write(dotStuff(message), progress);
    bool answered = false;
    try {
        reply = readReply();
        answered = true;
        if (reply.code == 421)
            failSaying(KzSmtpError::Kind::Dropped,
                       kzUiText(QStringLiteral("MailSend_DroppedSaid")).arg(kzMailServerText(reply.lines.value(0))));
        if (reply.code != 250)
            fail(KzSmtpError::Kind::Refused, kzMailServerText(reply.lines.value(0)), recipients.join(QLatin1Char(',')));
        // Sent only when that answer was the one to this message's end of data.
        expectNoStrayReply();
    } catch (KzSmtpError &e) {
        if (e.kind == KzSmtpError::Kind::Cancelled)
            throw;
        e.afterEndOfData = true;
        // No answer at all: whether the server kept the mail is unknown.
        const bool silent = e.kind == KzSmtpError::Kind::Timeout || (e.kind == KzSmtpError::Kind::Dropped && !answered);
        if (silent)
            e.text = kzUiText(QStringLiteral("MailSend_PossiblySent")).arg(e.text);
        throw;
    }
}

void KzSmtpClient::quit()
{
    if (!isOpen())
        return;
    try {
        command("QUIT");
    } catch (const KzSmtpError &) {
        // The connection goes either way.
    }
    drop();
}

void KzSmtpClient::drop()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
    m_buffer.clear();
}
