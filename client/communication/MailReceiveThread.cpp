#include "client/communication/MailReceiveThread.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <memory>

#include "client/communication/MailMime.h"
#include "client/communication/MainThreadCall.h"
#include "client/communication/Pop3Client.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

Q_LOGGING_CATEGORY(lcMailReceive, "kz.mail.receive")

namespace {
std::atomic_int g_serverTimeoutMs{60000};
}

int kzMailReportEvery(qint64 size)
{
    const quint64 s = quint64(size);
    if (s < 1000)
        return 1;
    if (s < 100000)
        return 4;
    if (s < 10000000)
        return 301;
    if (s < 1000000000)
        return 30001;
    return 3000001;
}

void KzMailReceiveThread::setServerTimeoutMs(int ms)
{
    g_serverTimeoutMs = ms;
}

KzMailReceiveThread::KzMailReceiveThread(TMailManagerDMForm *dm, const QString &Mail_Config_ID,
                                         const TMailConfig &config, bool IsAuto, const QString &tempFolder)
    : m_dm(dm), m_configId(Mail_Config_ID), m_config(config), m_isAuto(IsAuto), m_tempFolder(tempFolder)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

bool KzMailReceiveThread::onMain(const std::function<void()> &work)
{
    return kzCallOnMain(m_dm.data(), work, [this] { return bool(m_cancelled); });
}

TMail_Info KzMailReceiveThread::fill(const KzParsedMail &parsed, const QString &uid) const
{
    TMail_Info mail;
    mail.Mail_Config_ID = m_configId;
    mail.Mail_Info_ID = TMailManagerDMForm::IndexText(uid, m_configId);
    mail.Mail_Info_Subject = parsed.subject;
    mail.Mail_Info_Form = parsed.from;
    mail.Mail_Info_To = parsed.to;
    mail.Mail_Info_Reply = parsed.replyTo;
    mail.Mail_Info_CC = parsed.cc;
    mail.Mail_Info_BCC = parsed.bcc;
    mail.Mail_Info_Date = parsed.date;
    mail.Mail_Info_Format = QStringLiteral("html");
    mail.Mail_Info_Priority = parsed.priority;
    mail.Mail_Info_ReceiptAddress = parsed.receiptAddress;
    mail.Mail_Info_ReceiptUser = parsed.receiptUser;
    mail.Mail_Info_Receipt = !parsed.receiptAddress.isEmpty();
    mail.Mail_Info_Content = parsed.body;
    mail.Mail_Info_CharSet = parsed.charset;
    for (const KzMailAttachment &a : parsed.attachments) {
        TMail_AttachmentInfo info;
        info.AttachmentInfo_Type = a.type;
        info.AttachmentInfo_Name = a.name;
        info.Mail_AttachmentInfo_Content = a.content;
        mail.Mail_AttachmentInfoList.append(info);
    }
    return mail;
}

void KzMailReceiveThread::run()
{
    // Below the window, but never idle: on Linux an idle thread (SCHED_IDLE)
    // gets no processor while anything else runs, and a busy machine
    // starved the receiving for seconds a mail.
    setPriority(QThread::LowPriority);
    Q_EMIT progress(KzMailProgressCode::Started, 0);
    KzPop3Settings settings;
    settings.host = m_config.POPServer;
    settings.port = quint16(m_config.POPPort);
    settings.user = m_config.Account;
    settings.password = m_config.Password;
    settings.useSsl = m_config.UseSSL;
    settings.timeoutMs = g_serverTimeoutMs;
    KzPop3Client client;
    client.setCancelFlag(&m_cancelled);
    const qint64 limit = TMailManagerDMForm::MailSizeLimit();

    // Each fetched mail goes into a folder only this user can enter.
    QTemporaryDir folder(QDir(m_tempFolder).filePath(QStringLiteral("mail-XXXXXX")));
    if (!folder.isValid())
        m_failures << kzUiText(QStringLiteral("MailReceive_FolderFailed"));

    QHash<QString, int> numbers; // unique id -> the server's number now
    auto list = [&] {
        QStringList skipped;
        numbers.clear();
        QStringList uids;
        for (const KzPop3Listing &l : client.uidl(&skipped)) {
            numbers.insert(l.uid, l.number);
            uids << l.uid;
        }
        for (const QString &s : skipped)
            qCWarning(lcMailReceive) << "unique id left out (not 1-70 printable characters):" << s;
        return uids;
    };

    QStringList newUids;
    if (folder.isValid()) {
        try {
            client.open(settings);
            m_count = 0;
            Q_EMIT progress(KzMailProgressCode::Connected, 0);
            const QStringList all = list();
            QStringList fresh;
            if (onMain([&] {
                    try {
                        fresh = m_dm->FilterNewMail(m_configId, all);
                    } catch (const KzError &e) {
                        m_failures << e.message();
                    }
                }))
                newUids = fresh;
            Q_EMIT progress(KzMailProgressCode::NewCount, newUids.size());
        } catch (const KzPop3Error &e) {
            if (e.kind != KzPop3Error::Kind::Cancelled)
                m_failures << e.text;
        }
    }

    const QString path = folder.isValid() ? folder.filePath(QStringLiteral("mail.eml")) : QString();
    for (int i = 0; i < newUids.size() && m_count >= 0 && !m_cancelled; ++i) {
        const QString &uid = newUids.at(i);
        try {
            if (!client.isOpen()) {
                // The numbers of a new session may differ: list again.
                client.open(settings);
                list();
            }
        } catch (const KzPop3Error &e) {
            if (e.kind != KzPop3Error::Kind::Cancelled)
                m_failures << e.text;
            break;
        }
        const auto number = numbers.constFind(uid);
        if (number == numbers.cend())
            continue; // gone from the server meanwhile
        try {
            const qint64 size = client.size(*number);
            if (size > limit) {
                m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_TooLargeNamed")),
                                        {uid, QString::number(limit >> 20)});
                continue;
            }
            Q_EMIT progress(KzMailProgressCode::MailSize, size);
            Q_EMIT progress(KzMailProgressCode::MailIndex, i + 1);
            {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    throw KzError(kzUiText(QStringLiteral("MailReceive_FolderFailed")));
                const int every = kzMailReportEvery(size);
                int events = 0;
                client.retrieve(
                    *number, file,
                    [&](qint64 bytes) {
                        if (++events >= every) {
                            events = 0;
                            Q_EMIT progress(KzMailProgressCode::Transfer, bytes);
                        }
                    },
                    limit);
            }
            Q_EMIT progress(KzMailProgressCode::TransferEnd, 0);
            TMail_Info mail = fill(KzMailMime::parseFile(path), uid);
            QFile::remove(path);
            QString saveError;
            if (!onMain([&] {
                    try {
                        m_dm->MailReceived(mail);
                    } catch (const KzError &e) {
                        saveError = e.message();
                    } catch (const std::exception &) {
                        saveError = kzUiText(QStringLiteral("MailReceive_SaveFailed"));
                    }
                }))
                break;
            if (!saveError.isEmpty()) {
                // Not stored: not deleted on the server either, so the next
                // receive fetches it again.
                m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {saveError});
                continue;
            }
            ++m_count;
            if (!m_config.POPDelete)
                client.dele(*number);
            client.noop();
        } catch (const KzPop3Error &e) {
            if (e.kind == KzPop3Error::Kind::Cancelled)
                break;
            m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {e.text});
            client.drop();
        } catch (const KzError &e) {
            m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {e.message()});
        }
    }
    if (m_cancelled)
        client.drop();
    else
        client.quit();

    // The store hears of the end on the main thread, without this thread
    // waiting for it.
    if (TMailManagerDMForm *dm = m_dm.data()) {
        QMetaObject::invokeMethod(
            dm,
            [dm, id = m_configId, count = m_count, isAuto = m_isAuto, failures = m_failures] {
                dm->ReceiveComplete(id, count, isAuto, failures);
            },
            Qt::QueuedConnection);
    }
    Q_EMIT progress(KzMailProgressCode::Ended, 0);
}
