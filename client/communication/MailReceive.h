#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

#include "client/communication/MailStore.h"
#include "client/communication/MainThreadCall.h"
#include "client/communication/Pop3Client.h"

class QIODevice;
class QTemporaryDir;
struct KzParsedMail;

// Progress codes a receive reports (queued; the thread never waits for them).
namespace KzMailProgressCode {
constexpr int Connected = 1, NewCount = 2, MailSize = 3, MailIndex = 4, Transfer = 5, TransferEnd = 6, Ended = 7,
              Started = 8;
}

// How many transfer reports of a mail of `size` bytes make one shown: every
// one below 1,000 bytes, fewer as mails grow.
int kzMailReportEvery(qint64 size);

// Whether a stored mail holds every byte that was read of it from the
// server: the rule that lets a receive take a mail off the server. A mail
// whose stored copy is shorter stays there.
bool kzMailStoredWhole(const TMail_Info &mail, qint64 bytesRead);
// The same rule for a copy stored by an earlier receive, against the size
// the server lists now: a copy that is missing (-1) or shorter stays there.
bool kzStoredCopyWhole(qint64 storedBytes, qint64 serverBytes);

// What one receive needs of its account.
struct KzMailReceiveAccount
{
    QString Mail_Config_ID;
    TMailConfig config;
    bool IsAuto = false;
    // The folder the private folder of the fetched mails is made in.
    QString tempFolder;
    // The largest mail fetched, in bytes.
    qint64 sizeLimit = 0;
    // How long the server may keep silent.
    int timeoutMs = 60000;
};

// One pass of receiving an account, as named steps: open the private
// folder, connect, list the server's unique ids and sizes, filter (the store
// says which are new and which it holds already), then for each new mail
// resume (a cut session is opened and listed again; the stored mails'
// deletions go out with the next command) and fetch it into the batch,
// store the batch when it is due, and at the end store what is left, quit
// and report. run() takes them in that order; a test may take them one at a
// time.
//
// A mail is deleted on the server only once the store holds all of it, so a
// failure or a cancel loses none (it stays on the server) and stores none
// twice (stored ones are indexed). A session cut before its QUIT deleted
// nothing: its deletions go out again in the next session, by that
// session's numbers.
//
// The steps run on the calling thread and talk to the server themselves;
// the store is called on its own thread (at once when that is the caller's).
class KzMailReceive
{
public:
    KzMailReceive(IKzMailReceiveStore *store, KzMailReceiveAccount account);
    ~KzMailReceive();
    KzMailReceive(const KzMailReceive &) = delete;
    KzMailReceive &operator=(const KzMailReceive &) = delete;

    // Where the progress codes go (called on the receiving thread).
    void setProgress(std::function<void(int code, qint64 value)> report) { m_report = std::move(report); }

    // From any thread: the command under way ends within a tenth of a
    // second; mails already fetched are still stored, nothing is deleted.
    void cancel() { m_cancelled = true; }
    // As cancel, for a store about to wait for this pass's end: the mails
    // fetched but not yet stored stay on the server.
    void shutDown()
    {
        m_shuttingDown = true;
        m_cancelled = true;
    }
    bool cancelled() const { return m_cancelled; }

    // Every step in order.
    void run();

    // ---- the steps
    // The folder only this user can enter that each fetched mail goes
    // through; false after its failure.
    bool openFolder();
    // Connects and logs in; false after its failure (or a cancel).
    bool connect();
    // The server's unique ids and every mail's size, in one command each;
    // false after its failure.
    bool list();
    // Asks the store which listed ids are new (fetched next) and which it
    // holds already (deleted on the server with the next command).
    void filter();
    // Before a fetch: a session that was cut is opened and listed again, its
    // deletions queued again; then the stored mails' deletions go out. False
    // after a failure (the pass ends).
    bool resume();
    // Fetches the new mail at `index` and parses it into the batch; a mail
    // that fails is named in the failures and stays on the server. False
    // when the pass must end (a cancel).
    bool fetch(int index);
    // The batch is full, holds much, or has waited long enough that the
    // user should see its mails.
    bool batchDue() const;
    // Has the store save the batch in one unit; the mails it holds are
    // deleted on the server with the next command. False when the store
    // went away (or waits for this pass's end).
    bool storeBatch();
    // The stored mails' deletions go out (not where the account keeps its
    // mail on the server); false after a failure.
    bool deleteStored();
    // Ends the session: the last deletions and QUIT, which carries them out;
    // after a cancel the connection is dropped and nothing is deleted.
    void quit();
    // Tells the store the pass has ended (queued; nothing waits for it).
    void report();

    // ---- where the pass stands
    // The mails stored; -1 until connected.
    int count() const { return m_count; }
    const QStringList &listed() const { return m_listed; }
    const QStringList &newUids() const { return m_newUids; }
    // Stored, still on the server: deleted with the next command.
    const QStringList &toDelete() const { return m_toDelete; }
    qsizetype batchSize() const { return m_batch.size(); }
    const QStringList &failures() const { return m_failures; }

private:
    // Runs a command of the session; a failure of the server (not a cancel)
    // is named in the failures. False when it failed.
    bool session(const std::function<void()> &command);
    void openSession();
    void listSession();
    void sendDeletions();
    // Runs `work` on the store's thread through the one catch point: not
    // run when the store is gone or `giveUp` answered true first.
    KzStoreCall callStore(const std::function<void()> &work, const std::function<bool()> &giveUp);
    // The mail of `size` bytes by its number, into memory or the private
    // folder; its record with the message as read, the bytes read in `read`.
    TMail_Info retrieve(const QString &uid, int number, qint64 size, qint64 *read);
    TMail_Info fill(const KzParsedMail &parsed, const QString &uid) const;
    void progress(int code, qint64 value) const;

    IKzMailReceiveStore *m_store;
    QPointer<QObject> m_storeObject;
    KzMailReceiveAccount m_account;
    KzPop3Settings m_settings;
    KzPop3Client m_client;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::function<void(int, qint64)> m_report;
    std::atomic_bool m_cancelled{false}, m_shuttingDown{false};

    int m_count = -1;
    QStringList m_failures;
    QStringList m_listed, m_newUids;
    QHash<QString, int> m_numbers; // unique id -> the server's number now
    QHash<int, qint64> m_sizes;    // the server's number -> the mail's size
    // Stored, still on the server: deleted there (unless the account keeps
    // its mail) with the next command that goes out.
    QStringList m_toDelete;
    // The ids whose DELE went out in this session. Only the session's QUIT
    // carries them out: a session that is cut deletes nothing, so the next
    // one sends them again by its own numbers.
    QStringList m_deleSent;
    // Fetched mails are stored a batch at a time, in one unit of the store:
    // one durable commit and one wait for the store's thread per batch.
    QList<TMail_Info> m_batch;
    QStringList m_batchUids;
    QList<qint64> m_batchRead; // the bytes read of each mail of the batch
    qint64 m_batchBytes = 0;
    QElapsedTimer m_batchAge;
    QHash<QString, QVariantMap> m_lookedUp; // the senders' parties, looked up once a pass
};
