#include "client/communication/MailReceiveThread.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
// A batch of fetched mails is stored at this many mails, bytes or
// milliseconds since its first, whichever comes first.
constexpr int kBatchMails = 50;
constexpr qint64 kBatchBytes = 8 * 1024 * 1024;
constexpr qint64 kBatchMs = 2000;
// Mails up to this size are fetched into memory, larger ones into a file.
constexpr qint64 kInMemoryMail = 1024 * 1024;
} // namespace

bool kzMailStoredWhole(const TMail_Info &mail, qint64 bytesRead)
{
    return bytesRead >= 0 && mail.Mail_Info_Source.size() >= bytesRead;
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
    QHash<int, qint64> sizes;    // the server's number -> the mail's size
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
        // Every size in one command, not one command a mail.
        sizes = client.sizes();
        return uids;
    };

    QStringList newUids;
    // Stored, still on the server: deleted there (unless the account keeps
    // its mail) with the next command that goes out. Mails an earlier pass
    // stored start the list: a session cut before its QUIT deleted none.
    QStringList toDelete;
    if (folder.isValid()) {
        try {
            client.open(settings);
            m_count = 0;
            Q_EMIT progress(KzMailProgressCode::Connected, 0);
            const QStringList all = list();
            QStringList fresh, storedBefore;
            if (onMain([&] {
                    try {
                        fresh = m_dm->FilterNewMail(m_configId, all, &storedBefore);
                    } catch (const KzError &e) {
                        m_failures << e.message();
                    }
                })) {
                newUids = fresh;
                toDelete = storedBefore;
            }
            Q_EMIT progress(KzMailProgressCode::NewCount, newUids.size());
        } catch (const KzPop3Error &e) {
            if (e.kind != KzPop3Error::Kind::Cancelled)
                m_failures << e.text;
        }
    }

    // Fetched mails are stored a batch at a time, in one unit of the store:
    // one durable commit and one wait for the main thread per batch. A mail
    // is deleted on the server only once its batch is stored, so a failure
    // or a cancel loses none (they stay on the server) and stores none twice
    // (stored ones are indexed).
    QList<TMail_Info> batch;
    QStringList batchUids;
    QList<qint64> batchRead; // the bytes read of each mail of the batch
    qint64 batchBytes = 0;
    QElapsedTimer batchAge;
    QHash<QString, QVariantMap> lookedUp;
    // The ids whose DELE went out in this session. Only the session's QUIT
    // carries them out: a session that is cut deletes nothing, so the next
    // one sends them again by its own numbers.
    QStringList deleSent;
    auto deleteStored = [&] {
        if (m_config.POPDelete || !client.isOpen())
            return;
        for (const QString &uid : std::as_const(toDelete))
            if (const auto number = numbers.constFind(uid); number != numbers.cend()) {
                client.dele(*number);
                deleSent << uid;
            }
        toDelete.clear();
    };
    // False when the store went away (or the main thread waits for this
    // one's end).
    auto store = [&] {
        if (batch.isEmpty())
            return true;
        QStringList errors;
        if (!kzCallOnMain(
                m_dm.data(), [&] { errors = m_dm->MailsReceived(batch, lookedUp); },
                [this] { return bool(m_shuttingDown); }))
            return false;
        for (qsizetype i = 0; i < batch.size(); ++i) {
            if (!errors.value(i).isEmpty()) {
                // Not stored: not deleted on the server either, so the next
                // receive fetches it again.
                m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {errors.at(i)});
                continue;
            }
            ++m_count;
            // Taken off the server only when the store holds all of it.
            if (kzMailStoredWhole(batch.at(i), batchRead.at(i)))
                toDelete << batchUids.at(i);
        }
        batch.clear();
        batchUids.clear();
        batchRead.clear();
        batchBytes = 0;
        return true;
    };

    const QString path = folder.isValid() ? folder.filePath(QStringLiteral("mail.eml")) : QString();
    bool gaveUp = false;
    for (int i = 0; i < newUids.size() && m_count >= 0 && !m_cancelled && !gaveUp; ++i) {
        const QString &uid = newUids.at(i);
        try {
            if (!client.isOpen()) {
                // The numbers of a new session may differ: list again. The
                // cut session's deletions were never carried out.
                toDelete = deleSent + toDelete;
                toDelete.removeDuplicates();
                deleSent.clear();
                client.open(settings);
                list();
            }
            // The stored mails' deletions go out with the next command.
            deleteStored();
        } catch (const KzPop3Error &e) {
            if (e.kind != KzPop3Error::Kind::Cancelled)
                m_failures << e.text;
            break;
        }
        const auto number = numbers.constFind(uid);
        if (number == numbers.cend())
            continue; // gone from the server meanwhile
        try {
            const qint64 size = sizes.value(*number, -1);
            if (size < 0)
                continue; // not listed: gone meanwhile
            if (size > limit) {
                m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_TooLargeNamed")),
                                        {uid, QString::number(limit >> 20)});
                continue;
            }
            Q_EMIT progress(KzMailProgressCode::MailSize, size);
            Q_EMIT progress(KzMailProgressCode::MailIndex, i + 1);
            // A small mail is fetched and parsed in memory; a large one goes
            // through the private folder, so it is never held whole.
            const bool inMemory = size <= kInMemoryMail;
            QBuffer memory;
            QFile file(path);
            QIODevice &out = inMemory ? static_cast<QIODevice &>(memory) : file;
            if (inMemory)
                memory.buffer().reserve(qsizetype(size) + 1024);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw KzError(kzUiText(QStringLiteral("MailReceive_FolderFailed")));
            const int every = kzMailReportEvery(size);
            int events = 0;
            client.retrieve(
                *number, out,
                [&](qint64 bytes) {
                    if (++events >= every) {
                        events = 0;
                        Q_EMIT progress(KzMailProgressCode::Transfer, bytes);
                    }
                },
                limit);
            out.close();
            Q_EMIT progress(KzMailProgressCode::TransferEnd, 0);
            if (batch.isEmpty())
                batchAge.start();
            // The message is kept as it was read, beside what was made of it.
            const qint64 read = inMemory ? memory.buffer().size() : QFileInfo(path).size();
            if (inMemory) {
                batch << fill(KzMailMime::parse(memory.buffer()), uid);
                batch.last().Mail_Info_Source = memory.buffer();
            } else {
                batch << fill(KzMailMime::parseFile(path), uid);
                QFile source(path);
                if (source.open(QIODevice::ReadOnly))
                    batch.last().Mail_Info_Source = source.readAll();
                source.close();
                QFile::remove(path);
            }
            // A copy shorter than what was read is neither stored nor
            // indexed: the mail stays on the server, and a later receive,
            // which deletes what the store holds, fetches it again whole.
            if (!kzMailStoredWhole(batch.last(), read)) {
                batch.removeLast();
                throw KzError(kzUiText(QStringLiteral("MailReceive_ReadShort")));
            }
            batchUids << uid;
            batchRead << read;
            batchBytes += size;
        } catch (const KzPop3Error &e) {
            if (e.kind == KzPop3Error::Kind::Cancelled)
                break;
            m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {e.text});
            client.drop();
        } catch (const KzError &e) {
            m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {e.message()});
        }
        // A batch is stored when it is full, holds much, or has waited long
        // enough that the user should see its mails.
        if (batch.size() >= kBatchMails || batchBytes >= kBatchBytes
            || (!batch.isEmpty() && batchAge.elapsed() > kBatchMs))
            gaveUp = !store();
    }
    // What was fetched before an end, a failure, a drop or a cancel is
    // stored (nothing is deleted after a cancel).
    if (!gaveUp)
        store();
    if (m_cancelled) {
        client.drop();
    } else {
        try {
            deleteStored();
        } catch (const KzPop3Error &) {
            // Left on the server; indexed, so never fetched again, and
            // deleted by the next receive.
        }
        client.quit();
    }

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
