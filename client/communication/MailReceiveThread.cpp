#include "client/communication/MailReceiveThread.h"

#include <atomic>

namespace {
std::atomic_int g_serverTimeoutMs{60000};
} // namespace

void KzMailReceiveThread::setServerTimeoutMs(int ms)
{
    g_serverTimeoutMs = ms;
}

KzMailReceiveThread::KzMailReceiveThread(IKzMailReceiveStore *store, KzMailReceiveAccount account)
    : m_configId(account.Mail_Config_ID), m_isAuto(account.IsAuto)
{
    account.timeoutMs = g_serverTimeoutMs;
    m_receive = std::make_unique<KzMailReceive>(store, std::move(account));
    // Emitted on this thread, delivered queued to the progress window.
    m_receive->setProgress([this](int code, qint64 value) { Q_EMIT progress(code, value); });
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void KzMailReceiveThread::run()
{
    // Below the window, but never idle: on Linux an idle thread (SCHED_IDLE)
    // gets no processor while anything else runs, and a busy machine
    // starved the receiving for seconds a mail.
    setPriority(QThread::LowPriority);
    m_receive->run();
}
