/*
 * Asks up to two address-service endpoints which address they see the server coming from, and
 * sends an account update where the answer has changed. A check takes its account, last address
 * and timeout on the reporter's thread, then makes its blocking requests on a worker thread. The
 * outcomes return as a queued call, so the reporter's thread needs a running event loop. The
 * address kept from one check is what the next one compares against.
 */
#include "server/KzAddressReporter.h"

#include "common/protocol/KzAddressService.h"

#include <QThread>
#include <QTimer>
#include <QtDebug>

namespace {

// The address the endpoint sees the server coming from; empty when the
// request fails.
QString askAddress(const QString &host, int timeoutMs)
{
    // An empty string stands for a failed request, so callers compare it like an address.
    const std::optional<QString> body =
        kzAddressServiceGet(kzAddressServiceUrl(host, QStringLiteral("GetIP.aspx")), timeoutMs);
    return body ? kzAddressServiceMarkedText(*body) : QString();
}

bool reportAddressTo(const QString &host, const KzAddressReportAccount &account, int timeoutMs)
{
    // The URL carries the password: it is never logged.
    const QUrl url = kzAddressServiceUrl(host, QStringLiteral("CSTransferService.aspx"),
                                         {{QStringLiteral("ot"), QStringLiteral("update")},
                                          {QStringLiteral("un"), account.userName},
                                          {QStringLiteral("pw"), account.password}});
    const std::optional<QString> body = kzAddressServiceGet(url, timeoutMs);
    return body && kzAddressServiceMarkedText(*body).contains(QLatin1String("result:true"));
}

} // namespace

KzAddressReportAccount KzAddressReportAccount::fromConfig(const KzServerConfig &config)
{
    // The initialisation is positional and all four fields are strings: the order must match the
    // struct, as the compiler would not notice a swap.
    return {config.GetServerConfig(QStringLiteral("TransferServiceHost")),
            config.GetServerConfig(QStringLiteral("TransferServiceHost2")),
            config.GetServerConfig(QStringLiteral("CommonUserName")),
            config.GetServerConfig(QStringLiteral("CommonPassword"))};
}

QList<KzAddressReportOutcome> kzCheckPublicAddress(const KzAddressReportAccount &account, const QString &knownAddress,
                                                   int timeoutMs)
{
    QList<KzAddressReportOutcome> outcomes;
    QString address = knownAddress;
    if (!account.primaryHost.isEmpty()) {
        const QString answer = askAddress(account.primaryHost, timeoutMs);
        // A failed request also counts as a change if an address was known. With A known, an
        // answer of B reports and makes B the address for the second endpoint's comparison: B
        // there sends nothing, C sends a report.
        const bool changed = answer != address;
        address = answer;
        if (changed)
            outcomes.append({reportAddressTo(account.primaryHost, account, timeoutMs), address});
    }
    if (!account.secondHost.isEmpty()) {
        // Each check starts without an earlier answer of the second endpoint,
        // so only an empty answer counts as already known there.
        const QString answer = askAddress(account.secondHost, timeoutMs);
        if (!answer.isEmpty() && answer != address)
            outcomes.append({reportAddressTo(account.secondHost, account, timeoutMs), address});
    }
    return outcomes;
}

bool KzAddressReporter::wanted(const KzServerConfig &config)
{
    return config.isTcp() && config.GetServerConfig(QStringLiteral("UseTransferService")) == QLatin1String("true");
}

KzAddressReporter::KzAddressReporter(AccountSource source, QObject *parent)
    : QObject(parent), m_source(std::move(source))
{
}

KzAddressReporter::~KzAddressReporter()
{
    // Quitting a worker's thread ends the event loop its request waits in.
    for (QThread *worker : std::as_const(m_workers)) {
        worker->quit();
        // The worker posts its result to this object, so it must have ended before the object
        // goes. Its finished handler is queued to this thread and cannot alter the list during the
        // loop.
        worker->wait();
        delete worker;
    }
}

void KzAddressReporter::start(int intervalMs, int requestTimeoutMs)
{
    m_requestTimeoutMs = requestTimeoutMs;
    // A repeated start reuses the timer, so its timeout stays connected once.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &KzAddressReporter::check);
    }
    const KzAddressReportAccount account = m_source();
    if (account.primaryHost.isEmpty() && account.secondHost.isEmpty())
        qWarning("UseTransferService is on, but neither TransferServiceHost nor TransferServiceHost2 is set");
    check();
    m_timer->start(intervalMs);
}

void KzAddressReporter::check()
{
    const KzAddressReportAccount account = m_source();
    if (!m_clearTextLogged) {
        // The report carries the account's password in its query; over plain
        // http anyone on the way reads it. Said once, not every ten minutes.
        for (const QString &host : {account.primaryHost, account.secondHost}) {
            // Both hosts are tested before the flag takes effect, so two plain http endpoints give
            // two warnings.
            if (kzAddressServiceUrl(host, QString()).scheme() == QLatin1String("http")) {
                qWarning().noquote() << QStringLiteral("The address service %1 is plain http: the account name and "
                                                       "password of CommonUserName travel in the clear")
                                            .arg(kzAddressServiceUrl(host, QString()).toString(QUrl::RemoveUserInfo));
                m_clearTextLogged = true;
            }
        }
    }
    // Copies spare the worker from reading members that apply() may change meanwhile.
    const QString known = m_ipAddress;
    const int timeoutMs = m_requestTimeoutMs;
    QThread *worker = QThread::create([this, account, known, timeoutMs] {
        const QList<KzAddressReportOutcome> outcomes = kzCheckPublicAddress(account, known, timeoutMs);
        QMetaObject::invokeMethod(
            this, [this, outcomes] { apply(outcomes); }, Qt::QueuedConnection);
    });
    m_workers.append(worker);
    // Connected before the thread starts, so a quick finish is not missed. This runs after the
    // queued apply(), so runningChecks() still counts the worker when checkFinished is emitted.
    connect(worker, &QThread::finished, this, [this, worker] {
        if (m_workers.removeOne(worker))
            worker->deleteLater();
    });
    worker->start();
}

void KzAddressReporter::apply(const QList<KzAddressReportOutcome> &outcomes)
{
    for (const KzAddressReportOutcome &outcome : outcomes) {
        // The last outcome decides: success then failure leaves the address empty, so the next
        // non-empty primary answer is reported again. An empty list leaves address and status
        // alone.
        m_ipAddress = outcome.success ? outcome.address : QString();
        m_status = outcome.success ? kReported : kFailed;
        if (outcome.success)
            qInfo().noquote() << m_status;
        else
            qWarning().noquote() << m_status;
        Q_EMIT statusChanged(m_status);
    }
    Q_EMIT checkFinished();
}
