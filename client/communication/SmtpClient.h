#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QSslSocket;

// What an SMTP server answered wrongly or not at all; `text` is the message
// the user sees: the cause in the user's words, then the server's refusal
// line at most, never more of its text. Unsafe: an address held a control
// character; nothing of it was written.
struct KzSmtpError
{
    enum class Kind { Connect, Tls, Login, Timeout, Dropped, Protocol, Refused, Cancelled, Unsafe };
    Kind kind;
    QString text;
    // A refused recipient: its address.
    QString address;
    // The message's final "." was written before the failure: the server
    // may hold the mail although it never said so, so sending it again
    // could deliver it twice.
    bool afterEndOfData = false;
};

enum class KzSmtpSecurity {
    None,     // plain text all the way
    Implicit, // TLS from the first byte
    StartTls, // plain greeting, then STARTTLS must succeed
};

// The mail domain whose accounts speak STARTTLS on their submission port
// rather than TLS from the first byte. Matched with the "@" in front of it,
// exact case.
inline constexpr const char *kzStartTlsMailDomain = "@gmail.com";

// The security an account gets: none without SSL; with SSL, STARTTLS for the
// one web-mail domain above, TLS from the first byte for every other.
KzSmtpSecurity kzSmtpSecurityFor(bool useSsl, const QString &account);

struct KzSmtpSettings
{
    QString host;
    quint16 port = 25;
    QString user;
    QString password;
    bool authenticate = false;
    KzSmtpSecurity security = KzSmtpSecurity::None;
    int timeoutMs = 60000;
};

// An SMTP client on one thread, blocking with a timeout on every answer. A
// cancel (from any thread) ends the command under way within a tenth of a
// second with Kind::Cancelled. Every failure throws KzSmtpError; after a
// refused recipient the connection still stands (the transaction is reset).
class KzSmtpClient
{
public:
    KzSmtpClient();
    ~KzSmtpClient();

    void setCancelFlag(const std::atomic_bool *cancelled) { m_cancelled = cancelled; }

    // Connects, reads the greeting, EHLO, STARTTLS when asked (never falling
    // back to plain text), then AUTH PLAIN or LOGIN when asked and the
    // server offers AUTH: the password never goes to a server that does not
    // ask for it.
    void open(const KzSmtpSettings &settings);
    bool isOpen() const;
    // One message: MAIL FROM, RCPT TO per address, DATA with the message's
    // lines dot-stuffed. `progress` gets the bytes of the message written so
    // far. An address with a control character is refused (Unsafe) before
    // anything is written. The message counts as sent only on the server's
    // answer to its own end of data: a reply nobody asked for (the server
    // answering commands it was never sent) fails it as Protocol. A failure
    // after the final "." carries afterEndOfData; one without any answer
    // then says the mail may have been sent.
    void send(const QString &from, const QStringList &recipients, const QByteArray &message,
              const std::function<void(qint64)> &progress = {});
    // QUIT, then the connection goes.
    void quit();
    // The connection goes without QUIT.
    void drop();

    // The message as DATA carries it: every line ended by CRLF, a line that
    // begins with "." gets a second one, closed by ".".
    static QByteArray dotStuff(const QByteArray &message);

    // The server's capabilities of the last EHLO (upper case, first word).
    const QStringList &capabilities() const { return m_capabilities; }

private:
    struct Reply
    {
        int code = 0;
        QList<QByteArray> lines;
    };
    // Writes one command line and reads its reply. A line holding CR, LF or
    // NUL is refused whatever the caller, and so is a command while a reply
    // nobody asked for waits unread.
    Reply command(const QByteArray &line);
    void expectNoStrayReply();
    bool offersAuth() const;
    bool offers(const QString &capability) const;
    Reply readReply();
    QByteArray readLine();
    void write(const QByteArray &bytes, const std::function<void(qint64)> &progress = {});
    void ehlo();
    void startTls();
    void login();
    void waitEncrypted();
    [[noreturn]] void fail(KzSmtpError::Kind kind, const QString &detail = QString(),
                           const QString &address = QString());
    // With a message of its own (a cause with the server's words after it).
    [[noreturn]] void failSaying(KzSmtpError::Kind kind, const QString &text, const QString &address = QString());
    void checkCancel();

    std::unique_ptr<QSslSocket> m_socket;
    const std::atomic_bool *m_cancelled = nullptr;
    KzSmtpSettings m_settings;
    QByteArray m_buffer;
    QStringList m_capabilities;
};
