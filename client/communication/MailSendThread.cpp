#include "client/communication/MailSendThread.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <memory>

#include "client/communication/MailLayout.h"
#include "client/communication/MailReceive.h"
#include "client/communication/MainThreadCall.h"
#include "client/core/KzUiText.h"

Q_LOGGING_CATEGORY(lcMailSend, "kz.mail.send")

namespace {
std::atomic_int g_sendTimeoutMs{60000};
}

void TMailSendThread::setServerTimeoutMs(int ms)
{
    g_sendTimeoutMs = ms;
}

QStringList TMailSendThread::RecipientLines(const TMail_Info &mail)
{
    QStringList lines;
    for (const QString &line : mail.Mail_Info_MailList)
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    if (lines.isEmpty() && !mail.Mail_Info_To.trimmed().isEmpty())
        lines << mail.Mail_Info_To.trimmed();
    return lines;
}

TMailSendThread::TMailSendThread(IKzMailSendStore *store, const QString &Mail_Config_ID, const TMailConfig &config,
                                 const TProxyConfig &proxy, const TMail_Info &mail)
    : m_store(store), m_storeObject(store ? store->mailStoreObject() : nullptr), m_configId(Mail_Config_ID),
      m_config(config), m_proxy(proxy), m_mail(mail)
{
    // The proxy row is kept with the thread but not used: sending connects
    // directly.
    m_proxy.IsUsed = false;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

bool TMailSendThread::onMain(const std::function<void()> &work)
{
    // Only a store that goes away (logout, program end) stops the wait; a
    // user's cancel still has the sent lines recorded.
    const KzStoreCall call = kzCallStore(m_storeObject.data(), work, [this] { return bool(m_abandoned); });
    // A store that fails, whatever it raises, fails the send: the mail is
    // not filed as sent, and the failure is shown with the send's end.
    if (call.failed) {
        qCWarning(lcMailSend) << "the mail store failed during a send:" << call.failure;
        m_storeFailed = true;
        if (!call.failure.isEmpty())
            m_storeErrors << call.failure;
    }
    return call.ran;
}

bool TMailSendThread::SendOne(KzSmtpClient &client, const QStringList &envelope, const QByteArray &message,
                              QString *why)
{
    FCurrentWorkCount = 0;
    const int every = kzMailReportEvery(FMailSize);
    auto report = [&](qint64 bytes) {
        if (++FCurrentWorkCount >= every) {
            FCurrentWorkCount = 0;
            Q_EMIT progress(KzMailProgressCode::SendTransfer, bytes);
        }
    };
    auto attempt = [&] {
        if (!client.isOpen())
            client.open(m_settings);
        client.send(m_sender, envelope, message, report);
        Q_EMIT progress(KzMailProgressCode::SendTransferEnd, 0);
    };
    try {
        attempt();
        return true;
    } catch (const KzSmtpError &e) {
        if (e.kind == KzSmtpError::Kind::Cancelled)
            throw;
        // Once the final "." went out the server may hold the mail: a second
        // copy is the user's call from the failure list, never ours.
        const bool lost = e.kind == KzSmtpError::Kind::Dropped || e.kind == KzSmtpError::Kind::Timeout;
        if (!lost || e.afterEndOfData) {
            if (lost)
                qCWarning(lcMailSend) << "connection lost after the end of data; the mail may have been sent";
            *why = e.text;
            return false;
        }
        qCInfo(lcMailSend) << "connection lost before the end of data; connecting again";
    }
    // The connection was lost before the message was complete: once more on
    // a new one; a second failure fails the line.
    try {
        client.drop();
        attempt();
        return true;
    } catch (const KzSmtpError &e) {
        if (e.kind == KzSmtpError::Kind::Cancelled)
            throw;
        *why = e.text;
        return false;
    }
}

void TMailSendThread::SendMails(const QStringList &lines, QStringList *failed, QStringList *reasons)
{
    KzSmtpClient client;
    client.setCancelFlag(&m_cancelled);
    try {
        client.open(m_settings);
    } catch (const KzSmtpError &e) {
        if (e.kind == KzSmtpError::Kind::Cancelled)
            return;
        // No connection: every line is left unsent and offered again.
        for (const QString &line : lines) {
            *failed << line;
            *reasons << e.text;
        }
        return;
    }
    Q_EMIT progress(KzMailProgressCode::SendConnected, 0);
    Q_EMIT progress(KzMailProgressCode::SendCount, lines.size());
    const bool withCopies = m_lineCount == 1;
    int index = 0;
    for (const QString &line : lines) {
        if (m_cancelled)
            break;
        ++index;
        QStringList envelope;
        if (!KzMailLayout::Addresses(line, &envelope) || envelope.isEmpty()) {
            *failed << line;
            *reasons << kzUiText(QStringLiteral("MailSend_BadAddress")).arg(line);
            continue;
        }
        if (withCopies) {
            QStringList copies;
            if (!KzMailLayout::Addresses(m_mail.Mail_Info_CC, &copies)
                || !KzMailLayout::Addresses(m_mail.Mail_Info_BCC, &copies)) {
                *failed << line;
                *reasons << kzUiText(QStringLiteral("MailSend_BadAddress"))
                                .arg(m_mail.Mail_Info_CC + QLatin1Char(' ') + m_mail.Mail_Info_BCC);
                continue;
            }
            for (const QString &c : copies)
                if (!envelope.contains(c, Qt::CaseInsensitive))
                    envelope << c;
        }
        TMail_Info lineMail = m_mail;
        lineMail.Mail_Info_To = line;
        const KzMailLayout::Built built =
            KzMailLayout::BuildMessage(lineMail, line, withCopies, QDateTime::currentDateTime());
        if (built.bodyAsUtf8)
            qCInfo(lcMailSend) << "the body holds characters GBK cannot carry; sent as UTF-8";
        FMailSize = built.bytes.size();
        Q_EMIT progress(KzMailProgressCode::SendSize, FMailSize);
        Q_EMIT progress(KzMailProgressCode::SendIndex, index);
        QString why;
        bool ok = false;
        try {
            ok = SendOne(client, envelope, built.bytes, &why);
        } catch (const KzSmtpError &) {
            break; // cancelled: the line was not sent
        }
        if (ok) {
            ++FSendCount;
            onMain([this, lineMail] { m_store->MailSent(lineMail); });
        } else {
            *failed << line;
            *reasons << why;
        }
    }
    client.quit();
}

void TMailSendThread::run()
{
    // Below the window, but never idle: on Linux an idle thread (SCHED_IDLE)
    // gets no processor while anything else runs, and a busy machine
    // starved the sending for seconds a mail.
    setPriority(QThread::LowPriority);
    Q_EMIT progress(KzMailProgressCode::SendStarted, 0);
    m_settings.host = m_config.SMTPServer;
    m_settings.port = quint16(m_config.SMTPPort);
    m_settings.user = m_config.Account.trimmed();
    m_settings.password = m_config.Password;
    m_settings.authenticate = m_config.SMTPValidate;
    m_settings.security = kzSmtpSecurityFor(m_config.UseSSL, m_config.Account);
    m_settings.timeoutMs = g_sendTimeoutMs;

    QStringList errors;
    QStringList lines = RecipientLines(m_mail);
    m_lineCount = int(lines.size());
    QStringList senders;
    KzMailLayout::Addresses(m_mail.Mail_Info_Form, &senders);
    int failedCount = 0;
    if (senders.isEmpty()) {
        errors << kzUiText(QStringLiteral("MailSend_BadSender")).arg(m_mail.Mail_Info_Form);
        failedCount = int(lines.size());
        lines.clear();
    } else {
        m_sender = senders.constFirst();
    }
    while (!lines.isEmpty() && !m_cancelled) {
        QStringList failed, reasons;
        SendMails(lines, &failed, &reasons);
        failedCount = int(failed.size());
        if (m_cancelled || failed.isEmpty())
            break;
        QStringList kept;
        if (!onMain([this, &kept, failed, reasons] { kept = m_store->MailSendFailed(failed, reasons); }))
            break;
        lines = kept;
    }
    errors << m_storeErrors;
    const bool everyLine = !m_cancelled && !m_storeFailed && failedCount == 0 && errors.isEmpty() && FSendCount > 0;
    if (m_cancelled && failedCount == 0)
        failedCount = qMax(0, m_lineCount - FSendCount);
    // A store that fails here has nobody left to tell but the log.
    onMain([this, failedCount, everyLine, errors] {
        m_store->SendComplete(m_mail.Mail_Info_ID, m_configId, FSendCount, failedCount, everyLine, errors);
    });
    Q_EMIT progress(KzMailProgressCode::SendEnded, 0);
}
