/*
 * Speaks POP3 over a plain or TLS socket, blocking in short waits so that a cancel flag is
 * noticed. open() connects and logs in; after that each request passes through command(), which
 * writes a line with send() and takes its answer with readLine(), and listings and messages are
 * then read up to a line holding a single dot. Answers carry no mark of their command, so each one
 * must be read completely and in order before the next is interpreted. Errors go through fail(),
 * which throws and leaves the connection closed.
 */
#include "client/communication/Pop3Client.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QSslSocket>

#include "client/communication/MailSocketLine.h"
#include "client/core/KzUiText.h"

namespace {

// Status lines and listings are short; a message line may be long, but not
// without end.
constexpr int kStatusLineMax = 64 * 1024;
constexpr int kMessageLineMax = 4 * 1024 * 1024;
// Waits are cut into slices of this length, with checkCancel() running between them.
constexpr int kPop3ClientPollMs = 100;

} // namespace

KzPop3Client::KzPop3Client() = default;

// Sends no QUIT, so messages marked with dele() stay on the server unless quit() ran before.
KzPop3Client::~KzPop3Client()
{
    drop();
}

// The range leaves out the blank and control characters. Bytes from 0x80 up fail whether char is
// signed or not: as negative values they are below 0x21, otherwise above 0x7E.
bool KzPop3Client::validUid(const QByteArray &uid)
{
    if (uid.isEmpty() || uid.size() > 70)
        return false;
    for (char c : uid)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

void KzPop3Client::fail(KzPop3Error::Kind kind, const QString &detail)
{
    QString text;
    switch (kind) {
    case KzPop3Error::Kind::Connect:
        text = kzUiText(QStringLiteral("MailReceive_ConnectFailed")).arg(m_settings.host, detail);
        break;
    case KzPop3Error::Kind::Login: text = kzUiText(QStringLiteral("MailReceive_LoginFailed")).arg(detail); break;
    case KzPop3Error::Kind::Timeout: text = kzUiText(QStringLiteral("MailReceive_Timeout")); break;
    case KzPop3Error::Kind::Dropped: text = kzUiText(QStringLiteral("MailReceive_Dropped")); break;
    case KzPop3Error::Kind::Protocol: text = kzUiText(QStringLiteral("MailReceive_Protocol")).arg(detail); break;
    case KzPop3Error::Kind::NoUidl: text = kzUiText(QStringLiteral("MailReceive_NoUidl")); break;
    case KzPop3Error::Kind::Cancelled: text = kzUiText(QStringLiteral("MailReceive_Cancelled")); break;
    // Here the detail is already the full message, and retrieve() has dropped the connection
    // itself.
    case KzPop3Error::Kind::TooLarge: text = detail; break;
    }
    if (kind != KzPop3Error::Kind::TooLarge)
        drop();
    throw KzPop3Error{kind, text};
}

void KzPop3Client::checkCancel()
{
    if (m_cancelled && m_cancelled->load())
        fail(KzPop3Error::Kind::Cancelled);
}

void KzPop3Client::open(const KzPop3Settings &settings)
{
    drop();
    m_settings = settings;
    m_buffer.clear();
    m_socket = std::make_unique<QSslSocket>();
    if (settings.useSsl)
        m_socket->connectToHostEncrypted(settings.host, settings.port);
    else
        m_socket->connectToHost(settings.host, settings.port);
    // Each command goes out at once, without waiting for the
    // acknowledgement of the one before (Nagle).
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QElapsedTimer clock;
    clock.start();
    // With TLS the socket counts as connected before the handshake is done, so readiness has to
    // mean encrypted there.
    auto ready = [&] {
        return settings.useSsl ? m_socket->isEncrypted() : m_socket->state() == QAbstractSocket::ConnectedState;
    };
    while (!ready()) {
        checkCancel();
        if (settings.useSsl)
            m_socket->waitForEncrypted(kPop3ClientPollMs);
        else
            m_socket->waitForConnected(kPop3ClientPollMs);
        if (ready())
            break;
        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
            QString why = m_socket->errorString();
            // A certificate problem names the cause more exactly than the socket's general error
            // text.
            if (settings.useSsl && !m_socket->sslHandshakeErrors().isEmpty())
                why = m_socket->sslHandshakeErrors().constFirst().errorString();
            fail(KzPop3Error::Kind::Connect, why);
        }
        // One clock covers connecting and handshake together. Running out of time here is reported
        // as Connect, with the timeout text as its detail.
        if (clock.elapsed() > settings.timeoutMs)
            fail(KzPop3Error::Kind::Connect, kzUiText(QStringLiteral("MailReceive_Timeout")));
    }
    const QByteArray greeting = readLine(kStatusLineMax);
    if (!greeting.startsWith("+OK"))
        fail(KzPop3Error::Kind::Protocol, kzMailServerText(greeting));
    QByteArray answer = command("USER " + settings.user.toUtf8());
    // The password goes out only after USER was accepted. A refusal of either command ends in the
    // same Login error.
    if (answer.startsWith("+OK"))
        answer = command("PASS " + settings.password.toUtf8(), true);
    if (!answer.startsWith("+OK"))
        fail(KzPop3Error::Kind::Login, kzMailServerText(answer));
    // Whether the deletions may go out with the next command instead of
    // each waiting for its answer; a server without CAPA answers -ERR.
    if (command("CAPA").startsWith("+OK")) {
        // Reads on to the dot even after PIPELINING was found; lines left over would be taken for
        // the answer to the next command.
        for (;;) {
            const QByteArray line = readLine(kStatusLineMax);
            if (line == ".")
                break;
            if (line.trimmed().toUpper() == "PIPELINING")
                m_pipelining = true;
        }
    }
}

bool KzPop3Client::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray KzPop3Client::readLine(int maxLength)
{
    QByteArray line;
    switch (kzReadSocketLine(
        m_socket.get(), m_buffer, maxLength, m_settings.timeoutMs, [this] { checkCancel(); }, &line)) {
    case KzSocketLineEnd::Line: break;
    // fail() does not return, so these cases need no break.
    case KzSocketLineEnd::TooLong:
        fail(KzPop3Error::Kind::Protocol, kzUiText(QStringLiteral("MailReceive_LineTooLong")));
    case KzSocketLineEnd::Dropped: fail(KzPop3Error::Kind::Dropped);
    case KzSocketLineEnd::Timeout: fail(KzPop3Error::Kind::Timeout);
    }
    return line;
}

void KzPop3Client::send(const QByteArray &bytes)
{
    checkCancel();
    if (!isOpen())
        fail(KzPop3Error::Kind::Dropped);
    m_socket->write(bytes);
    QElapsedTimer clock;
    clock.start();
    // The clock is not restarted by progress, but it is looked at only when a slice passes without
    // anything written.
    while (m_socket->bytesToWrite() > 0) {
        checkCancel();
        if (!m_socket->waitForBytesWritten(kPop3ClientPollMs)) {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                fail(KzPop3Error::Kind::Dropped);
            if (clock.elapsed() > m_settings.timeoutMs)
                fail(KzPop3Error::Kind::Timeout);
        }
    }
}

// Each +OK lowers the count. A refusal throws through fail(), whose drop() sets the count to zero
// with the rest of the queue.
void KzPop3Client::readQueued()
{
    for (; m_unanswered > 0; --m_unanswered) {
        const QByteArray answer = readLine(kStatusLineMax);
        if (!answer.startsWith("+OK"))
            fail(KzPop3Error::Kind::Protocol, kzMailServerText(answer));
    }
}

QByteArray KzPop3Client::command(const QByteArray &line, bool secret)
{
    Q_UNUSED(secret); // nothing of a command is logged; the flag marks the password line
    // The commands queued ahead go out in the same write; their answers come
    // first.
    send(m_queued + line + "\r\n");
    m_unanswered += m_queuedCount;
    m_queued.clear();
    m_queuedCount = 0;
    readQueued();
    const QByteArray answer = readLine(kStatusLineMax);
    // An -ERR goes back to the caller, since its meaning depends on the command: harmless for
    // CAPA, NoUidl for UIDL. Anything else means that the answers are out of step.
    if (!answer.startsWith("+OK") && !answer.startsWith("-ERR"))
        fail(KzPop3Error::Kind::Protocol, kzMailServerText(answer));
    return answer;
}

QList<KzPop3Listing> KzPop3Client::uidl(QStringList *skipped)
{
    const QByteArray answer = command("UIDL");
    if (!answer.startsWith("+OK"))
        fail(KzPop3Error::Kind::NoUidl);
    QList<KzPop3Listing> out;
    for (;;) {
        const QByteArray line = readLine(kStatusLineMax);
        if (line == ".")
            break;
        const qsizetype blank = line.indexOf(' ');
        bool ok = false;
        // "3 abc" has its blank at 1 and gives number 3 and id "abc". A line without a blank
        // leaves ok false and fails below.
        const int number = blank > 0 ? line.left(blank).toInt(&ok) : 0;
        if (!ok || number <= 0)
            fail(KzPop3Error::Kind::Protocol, kzMailServerText(line));
        const QByteArray uid = line.mid(blank + 1).trimmed();
        if (!validUid(uid)) {
            // One unusable id does not end the listing. It is cut to 80 bytes and percent-encoded,
            // so that the caller can show it whatever bytes it holds.
            if (skipped)
                skipped->append(QString::fromLatin1(uid.left(80).toPercentEncoding()));
            continue;
        }
        out.append({number, QString::fromLatin1(uid)});
    }
    return out;
}

qint64 KzPop3Client::size(int number)
{
    const QByteArray answer = command("LIST " + QByteArray::number(number));
    // +OK <number> <size>
    const QList<QByteArray> words = answer.simplified().split(' ');
    bool ok = false;
    // "+OK 3 1200" gives 1200. With fewer than three words ok stays false, so the check below
    // fails it as Protocol.
    const qint64 bytes = words.size() >= 3 ? words.at(2).toLongLong(&ok) : -1;
    if (!answer.startsWith("+OK") || !ok || bytes < 0)
        fail(KzPop3Error::Kind::Protocol, kzMailServerText(answer));
    return bytes;
}

QHash<int, qint64> KzPop3Client::sizes()
{
    const QByteArray answer = command("LIST");
    if (!answer.startsWith("+OK"))
        fail(KzPop3Error::Kind::Protocol, kzMailServerText(answer));
    QHash<int, qint64> out;
    for (;;) {
        const QByteArray line = readLine(kStatusLineMax);
        if (line == ".")
            break;
        // <number> <size>
        const QList<QByteArray> words = line.simplified().split(' ');
        bool numberOk = false, sizeOk = false;
        // value() yields an empty word where the line is too short, so both conversions are
        // possible before the word count is checked.
        const int number = words.value(0).toInt(&numberOk);
        const qint64 bytes = words.value(1).toLongLong(&sizeOk);
        if (words.size() < 2 || !numberOk || !sizeOk || number <= 0 || bytes < 0)
            fail(KzPop3Error::Kind::Protocol, kzMailServerText(line));
        out.insert(number, bytes);
    }
    return out;
}

void KzPop3Client::retrieve(int number, QIODevice &out, const std::function<void(qint64)> &progress, qint64 limit)
{
    const QByteArray answer = command("RETR " + QByteArray::number(number));
    if (!answer.startsWith("+OK"))
        fail(KzPop3Error::Kind::Protocol, kzMailServerText(answer));
    qint64 total = 0;
    for (;;) {
        QByteArray line = readLine(kMessageLineMax);
        if (line == ".")
            break;
        // Comes after the test for the closing dot: a message line "." travels as ".." and must
        // not end the message. Removing one dot restores it.
        if (line.startsWith('.'))
            line.remove(0, 1);
        line.append("\r\n");
        total += line.size();
        // Counts bytes after unstuffing, with the line ends, and checks before writing, so `out`
        // is never handed more than the limit. On failure it already holds the earlier lines.
        if (total > limit) {
            // The rest of the message would still arrive and be read as answers, so the connection
            // cannot be used further. Deletions marked in this session are lost with it.
            drop();
            fail(KzPop3Error::Kind::TooLarge,
                 kzUiText(QStringLiteral("MailReceive_TooLarge")).arg(number).arg(limit >> 20));
        }
        out.write(line);
        // Once per piece the network delivered, not per line: a line-by-line
        // report woke the window thousands of times a mail.
        if (progress && !m_buffer.contains('\n'))
            progress(total);
    }
}

void KzPop3Client::dele(int number)
{
    // Returning here means only that the command is queued; the server has neither seen nor
    // accepted it yet.
    if (m_pipelining) {
        m_queued += "DELE " + QByteArray::number(number) + "\r\n";
        ++m_queuedCount;
        return;
    }
    const QByteArray answer = command("DELE " + QByteArray::number(number));
    if (!answer.startsWith("+OK"))
        fail(KzPop3Error::Kind::Protocol, kzMailServerText(answer));
}

// An -ERR is accepted too, since any proper answer shows that the server is there. Queued
// deletions go out ahead of it, and a refusal of one of them throws.
void KzPop3Client::noop()
{
    command("NOOP");
}

void KzPop3Client::quit()
{
    if (!isOpen())
        return;
    try {
        command("QUIT");
    } catch (const KzPop3Error &) {
        // The connection goes either way.
    }
    // Does nothing when a failure inside command() has already dropped the connection.
    drop();
}

void KzPop3Client::drop()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
    // Unread bytes, queued deletions and the pipelining flag belong to this one connection. Kept,
    // they would reach the next server, where the same numbers mean other messages. Settings and
    // cancel flag stay.
    m_buffer.clear();
    m_queued.clear();
    m_queuedCount = m_unanswered = 0;
    m_pipelining = false;
}
