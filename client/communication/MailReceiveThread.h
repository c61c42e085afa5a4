#pragma once

#include <QString>
#include <QThread>

#include "client/communication/MailReceive.h"

// Receives one account on a thread of its own: runs the steps of a
// KzMailReceive (MailReceive.h) there, the store's calls going to the
// store's thread, and reports their progress as queued signals. The thread
// frees itself when it has ended.
class KzMailReceiveThread : public QThread
{
    Q_OBJECT

public:
    // The server may keep silent as long as setServerTimeoutMs says.
    KzMailReceiveThread(IKzMailReceiveStore *store, KzMailReceiveAccount account);

    // From the main thread: the command under way ends within a tenth of a
    // second; mails already stored stay.
    void FreeThread() { m_receive->cancel(); }
    // As FreeThread, for a main thread about to wait for this one's end:
    // the mails fetched but not yet stored stay on the server (a user's
    // cancel still stores them).
    void Shutdown() { m_receive->shutDown(); }
    bool cancelled() const { return m_receive->cancelled(); }
    const QString &Mail_Config_ID() const { return m_configId; }
    bool IsAuto() const { return m_isAuto; }

    // How long the server may keep silent (tests shorten it).
    static void setServerTimeoutMs(int ms);

Q_SIGNALS:
    void progress(int code, qint64 value);

protected:
    void run() override;

private:
    QString m_configId;
    bool m_isAuto;
    std::unique_ptr<KzMailReceive> m_receive;
};
