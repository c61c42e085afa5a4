#pragma once

#include "common/settings/KzServerConfig.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QThread;
class QTimer;

// The server's account at the address service and the service's two
// endpoints (base URLs: the primary one and a second one on another host).
struct KzAddressReportAccount
{
    QString primaryHost; // setting TransferServiceHost
    QString secondHost;  // setting TransferServiceHost2
    QString userName;    // setting CommonUserName
    QString password;    // setting CommonPassword (stored sealed)

    static KzAddressReportAccount fromConfig(const KzServerConfig &config);
};

// One check's requests, made on the calling thread: asks both endpoints for
// the server's public address and reports it where it changed. Each report
// gives one outcome, in order.
struct KzAddressReportOutcome
{
    bool success = false;
    QString address; // the address reported (the primary endpoint's answer)
};
QList<KzAddressReportOutcome> kzCheckPublicAddress(const KzAddressReportAccount &account, const QString &knownAddress,
                                                   int timeoutMs);

// Keeps the address service informed of the public address of a server on the
// TCP road: a check at start and every two minutes, each on a thread of its
// own; the results come back to the reporter's thread, which alone keeps the
// last address reported and the status line.
class KzAddressReporter : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 120000;
    static constexpr int kRequestTimeoutMs = 30000;
    static inline const QString kReported = QStringLiteral("已成功更新服务器的IP地址");
    static inline const QString kFailed = QStringLiteral("更新服务器IP地址失败！");

    // UseTransferService "true" on the TCP road.
    static bool wanted(const KzServerConfig &config);

    using AccountSource = std::function<KzAddressReportAccount()>;
    // The account is read from `source` at every check.
    explicit KzAddressReporter(AccountSource source, QObject *parent = nullptr);
    // Ends the checks still running (their requests are dropped).
    ~KzAddressReporter() override;

    // Checks now and then every `intervalMs`.
    void start(int intervalMs = kIntervalMs, int requestTimeoutMs = kRequestTimeoutMs);
    // One check; the requests run on a thread of their own.
    void check();

    QString IPAddress() const { return m_ipAddress; }
    QString statusText() const { return m_status; }
    int runningChecks() const { return int(m_workers.size()); }

Q_SIGNALS:
    void statusChanged(const QString &text);
    void checkFinished();

private:
    void apply(const QList<KzAddressReportOutcome> &outcomes);

    AccountSource m_source;
    QTimer *m_timer = nullptr;
    int m_requestTimeoutMs = kRequestTimeoutMs;
    QString m_ipAddress;
    QString m_status;
    QList<QThread *> m_workers;
    bool m_clearTextLogged = false;
};
