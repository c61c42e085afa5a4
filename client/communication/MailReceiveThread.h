#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

#include "client/communication/MailManagerDM.h"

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

// Receives one account on a thread of its own: lists the server's unique ids,
// asks the store (on the main thread) which are new, fetches each into a
// private folder, parses it here and has the store save it on the main
// thread, then deletes it on the server unless the account keeps mail there
// (with any mail an earlier pass stored whose deletion a cut session lost).
// After a failure it connects again, lists again and maps the remaining ids
// (and the deletions the cut session did not carry out) to the server's new
// numbers. The thread frees itself when it has ended.
class KzMailReceiveThread : public QThread
{
    Q_OBJECT

public:
    KzMailReceiveThread(TMailManagerDMForm *dm, const QString &Mail_Config_ID, const TMailConfig &config, bool IsAuto,
                        const QString &tempFolder);

    // From the main thread: the command under way ends within a tenth of a
    // second; mails already stored stay.
    void FreeThread() { m_cancelled = true; }
    // As FreeThread, for a main thread about to wait for this one's end:
    // the mails fetched but not yet stored stay on the server (a user's
    // cancel still stores them).
    void Shutdown()
    {
        m_shuttingDown = true;
        m_cancelled = true;
    }
    bool cancelled() const { return m_cancelled; }
    const QString &Mail_Config_ID() const { return m_configId; }
    bool IsAuto() const { return m_isAuto; }

    // How long the server may keep silent (tests shorten it).
    static void setServerTimeoutMs(int ms);

Q_SIGNALS:
    void progress(int code, qint64 value);

protected:
    void run() override;

private:
    // Runs `work` on the store's thread and waits for it; false when the
    // receive was cancelled first (then `work` never runs). The main thread
    // is never blocked by this wait.
    bool onMain(const std::function<void()> &work);
    TMail_Info fill(const KzParsedMail &parsed, const QString &uid) const;

    QPointer<TMailManagerDMForm> m_dm;
    QString m_configId;
    TMailConfig m_config;
    bool m_isAuto;
    QString m_tempFolder;
    std::atomic_bool m_cancelled{false}, m_shuttingDown{false};
    int m_count = -1;
    QStringList m_failures;
};
