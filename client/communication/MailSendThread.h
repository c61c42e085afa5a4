#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

#include "client/communication/MailStore.h"
#include "client/communication/SmtpClient.h"

// Progress codes a send reports (queued; the thread never waits for them).
namespace KzMailProgressCode {
constexpr int SendConnected = 101, SendCount = 102, SendSize = 103, SendIndex = 104, SendTransfer = 105,
              SendTransferEnd = 106, SendEnded = 107, SendStarted = 108;
}

// Sends one mail on a thread of its own, once per recipient line (the group
// list, or the recipients as one line): each line is a message of its own
// whose To is that line; CC and BCC only when there is a single line, BCC
// in the envelope only. After each pass the store (on the main thread) is
// shown the lines that failed and may give some back for another pass. A
// line whose connection was lost is sent once more after connecting again.
// The thread works on its own copy of the mail, made when it is created,
// and frees itself when it has ended.
class TMailSendThread : public QThread
{
    Q_OBJECT

public:
    TMailSendThread(IKzMailSendStore *store, const QString &Mail_Config_ID, const TMailConfig &config,
                    const TProxyConfig &proxy, const TMail_Info &mail);

    // From the main thread (the progress window's cancel): the line under
    // way ends within a tenth of a second; no further line is sent and no
    // failure list is shown.
    void FreeThread() { m_cancelled = true; }
    // The store is going away: the thread stops waiting for it.
    void Abandon()
    {
        m_abandoned = true;
        m_cancelled = true;
    }
    bool cancelled() const { return m_cancelled; }
    const TMail_Info &mail() const { return m_mail; }

    // How long the server may keep silent (tests shorten it).
    static void setServerTimeoutMs(int ms);

    // The recipient lines of a mail: its group list, or its recipients as
    // one line.
    static QStringList RecipientLines(const TMail_Info &mail);

Q_SIGNALS:
    void progress(int code, qint64 value);

protected:
    void run() override;

private:
    // Runs a store call on the store's thread through the one catch point
    // (kzCallStore); false when it did not run (the store is gone). A call
    // that raised is kept as the send's failure.
    bool onMain(const std::function<void()> &work);
    // One pass over the lines; the lines that failed with their reasons.
    void SendMails(const QStringList &lines, QStringList *failed, QStringList *reasons);
    bool SendOne(KzSmtpClient &client, const QStringList &envelope, const QByteArray &message, QString *why);

    IKzMailSendStore *m_store;
    QPointer<QObject> m_storeObject;
    QString m_configId;
    TMailConfig m_config;
    TProxyConfig m_proxy;
    TMail_Info m_mail;
    KzSmtpSettings m_settings;
    QString m_sender; // the bare address of the mail's sender
    std::atomic_bool m_cancelled{false};
    std::atomic_bool m_abandoned{false};
    bool m_storeFailed = false; // a store call raised: the mail is not filed as sent
    QStringList m_storeErrors;  // what they raised
    int FSendCount = 0;
    int m_lineCount = 0;
    qint64 FMailSize = 0;
    int FCurrentWorkCount = 0;
};
