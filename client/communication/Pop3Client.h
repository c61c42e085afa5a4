#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QIODevice;
class QSslSocket;

// What a POP3 server answered wrongly or not at all; `text` is the message
// the user sees.
struct KzPop3Error
{
    enum class Kind { Connect, Login, Timeout, Dropped, Protocol, NoUidl, Cancelled, TooLarge };
    Kind kind;
    QString text;
};

struct KzPop3Settings
{
    QString host;
    quint16 port = 110;
    QString user;
    QString password;
    bool useSsl = false; // TLS from the first byte, certificates checked as Qt does
    int timeoutMs = 60000;
};

struct KzPop3Listing
{
    int number = 0;
    QString uid;
};

// A POP3 client on one thread, blocking with a timeout on every answer. A
// cancel (from any thread) ends the command under way within a tenth of a
// second with Kind::Cancelled. Every failure throws KzPop3Error.
class KzPop3Client
{
public:
    KzPop3Client();
    ~KzPop3Client();

    void setCancelFlag(const std::atomic_bool *cancelled) { m_cancelled = cancelled; }

    // Connects, reads the greeting, USER and PASS.
    void open(const KzPop3Settings &settings);
    bool isOpen() const;
    // UIDL of all messages; ids outside 1-70 printable characters are left
    // out and named in `skipped`.
    QList<KzPop3Listing> uidl(QStringList *skipped = nullptr);
    qint64 size(int number);
    // The sizes of all messages by number, in one command (LIST).
    QHash<int, qint64> sizes();
    // RETR into `out`, dot-stuffing undone; `progress` gets the bytes so far,
    // once for each piece the network delivered.
    // More than `limit` bytes fail with Kind::TooLarge.
    void retrieve(int number, QIODevice &out, const std::function<void(qint64)> &progress, qint64 limit);
    // DELE. Where the server takes commands in a row (PIPELINING), the
    // command goes out with the next one and its answer is read then; a
    // refusal fails that next command (at the latest QUIT).
    void dele(int number);
    // The server takes several commands before their answers.
    bool pipelining() const { return m_pipelining; }
    void noop();
    // QUIT (the server carries out the deletions), then the connection goes.
    void quit();
    // The connection goes without QUIT (nothing deleted).
    void drop();

    // The bytes a unique id may have: 1 to 70 printable ASCII characters.
    static bool validUid(const QByteArray &uid);

private:
    QByteArray command(const QByteArray &line, bool secret = false);
    void send(const QByteArray &bytes);
    // Reads the answers of the commands sent ahead; each must be +OK.
    void readQueued();
    QByteArray readLine(int maxLength);
    [[noreturn]] void fail(KzPop3Error::Kind kind, const QString &detail = QString());
    void checkCancel();

    std::unique_ptr<QSslSocket> m_socket;
    const std::atomic_bool *m_cancelled = nullptr;
    KzPop3Settings m_settings;
    QByteArray m_buffer;
    bool m_pipelining = false;
    QByteArray m_queued; // commands not yet sent
    int m_queuedCount = 0, m_unanswered = 0;
};
