#include "client/communication/MailReceive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include "client/communication/MailMime.h"
#include "client/communication/MainThreadCall.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

Q_LOGGING_CATEGORY(lcMailReceive, "kz.mail.receive")

namespace {
// A batch of fetched mails is stored at this many mails, bytes or
// milliseconds since its first, whichever comes first.
constexpr int kBatchMails = 50;
constexpr qint64 kBatchBytes = 8 * 1024 * 1024;
constexpr qint64 kBatchMs = 2000;
// Mails up to this size are fetched into memory, larger ones into a file.
constexpr qint64 kInMemoryMail = 1024 * 1024;
} // namespace

bool kzStoredCopyWhole(qint64 storedBytes, qint64 serverBytes)
{
    return serverBytes >= 0 && storedBytes >= serverBytes;
}

bool kzMailStoredWhole(const TMail_Info &mail, qint64 bytesRead)
{
    return kzStoredCopyWhole(mail.Mail_Info_Source.size(), bytesRead);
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

KzMailReceive::KzMailReceive(IKzMailReceiveStore *store, KzMailReceiveAccount account)
    : m_store(store), m_storeObject(store ? store->mailStoreObject() : nullptr), m_account(std::move(account))
{
    m_settings.host = m_account.config.POPServer;
    m_settings.port = quint16(m_account.config.POPPort);
    m_settings.user = m_account.config.Account;
    m_settings.password = m_account.config.Password;
    m_settings.useSsl = m_account.config.UseSSL;
    m_settings.timeoutMs = m_account.timeoutMs;
    m_client.setCancelFlag(&m_cancelled);
}

KzMailReceive::~KzMailReceive() = default;

void KzMailReceive::progress(int code, qint64 value) const
{
    if (m_report)
        m_report(code, value);
}

void KzMailReceive::run()
{
    progress(KzMailProgressCode::Started, 0);
    if (openFolder() && connect() && list())
        filter();
    bool storeGone = false;
    for (int i = 0; i < m_newUids.size() && !m_cancelled && !storeGone; ++i) {
        if (!resume() || !fetch(i))
            break;
        if (batchDue())
            storeGone = !storeBatch();
    }
    // What was fetched before an end, a failure, a drop or a cancel is
    // stored (nothing is deleted after a cancel).
    if (!storeGone)
        storeBatch();
    quit();
    report();
    progress(KzMailProgressCode::Ended, 0);
}

// ------------------------------------------------------------------ the session

bool KzMailReceive::session(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const KzPop3Error &e) {
        if (e.kind != KzPop3Error::Kind::Cancelled)
            m_failures << e.text;
        return false;
    }
}

void KzMailReceive::openSession()
{
    m_client.open(m_settings);
}

void KzMailReceive::listSession()
{
    QStringList skipped;
    m_numbers.clear();
    m_listed.clear();
    for (const KzPop3Listing &l : m_client.uidl(&skipped)) {
        m_numbers.insert(l.uid, l.number);
        m_listed << l.uid;
    }
    for (const QString &s : skipped)
        qCWarning(lcMailReceive) << "unique id left out (not 1-70 printable characters):" << s;
    // Every size in one command, not one command a mail.
    m_sizes = m_client.sizes();
}

void KzMailReceive::sendDeletions()
{
    if (m_account.config.POPDelete || !m_client.isOpen())
        return;
    for (const QString &uid : std::as_const(m_toDelete))
        if (const auto number = m_numbers.constFind(uid); number != m_numbers.cend()) {
            m_client.dele(*number);
            m_deleSent << uid;
        }
    m_toDelete.clear();
}

KzStoreCall KzMailReceive::callStore(const std::function<void()> &work, const std::function<bool()> &giveUp)
{
    return kzCallStore(m_storeObject.data(), work, giveUp);
}

// ------------------------------------------------------------------ the steps

bool KzMailReceive::openFolder()
{
    m_folder = std::make_unique<QTemporaryDir>(QDir(m_account.tempFolder).filePath(QStringLiteral("mail-XXXXXX")));
    if (m_folder->isValid())
        return true;
    m_failures << kzUiText(QStringLiteral("MailReceive_FolderFailed"));
    return false;
}

bool KzMailReceive::connect()
{
    return session([this] {
        openSession();
        m_count = 0;
        progress(KzMailProgressCode::Connected, 0);
    });
}

bool KzMailReceive::list()
{
    return session([this] { listSession(); });
}

void KzMailReceive::filter()
{
    QStringList fresh;
    QHash<QString, qint64> storedBefore;
    const KzStoreCall asked =
        callStore([&] { fresh = m_store->FilterNewMail(m_account.Mail_Config_ID, m_listed, &storedBefore); },
                  [this] { return bool(m_cancelled); });
    // A store that fails to answer ends the pass with its message; nothing
    // is fetched.
    if (asked.failed)
        m_failures << asked.failure;
    if (asked.ran) {
        m_newUids = fresh;
        // Mails an earlier pass stored start the deletions: a session cut
        // before its QUIT deleted none. Only a copy as long as the mail the
        // server lists now lets it go: an index row without a mail, or a
        // copy cut short, leaves the mail on the server.
        m_toDelete.clear();
        for (const QString &uid : std::as_const(m_listed)) {
            const auto copy = storedBefore.constFind(uid);
            if (copy != storedBefore.cend() && kzStoredCopyWhole(*copy, m_sizes.value(m_numbers.value(uid), -1)))
                m_toDelete << uid;
        }
    }
    progress(KzMailProgressCode::NewCount, m_newUids.size());
}

bool KzMailReceive::resume()
{
    return session([this] {
        if (!m_client.isOpen()) {
            // The numbers of a new session may differ: list again. The cut
            // session's deletions were never carried out.
            m_toDelete = m_deleSent + m_toDelete;
            m_toDelete.removeDuplicates();
            m_deleSent.clear();
            openSession();
            listSession();
        }
        // The stored mails' deletions go out with the next command.
        sendDeletions();
    });
}

bool KzMailReceive::fetch(int index)
{
    const QString &uid = m_newUids.at(index);
    const auto number = m_numbers.constFind(uid);
    // Not listed (any more): gone from the server meanwhile.
    const qint64 size = number == m_numbers.cend() ? -1 : m_sizes.value(*number, -1);
    if (size < 0)
        return true;
    if (size > m_account.sizeLimit) {
        m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_TooLargeNamed")),
                                {uid, QString::number(m_account.sizeLimit >> 20)});
        return true;
    }
    progress(KzMailProgressCode::MailSize, size);
    progress(KzMailProgressCode::MailIndex, index + 1);
    // A mail that fails is named and left on the server; the pass goes on
    // (after a broken connection, on a new one).
    try {
        qint64 read = 0;
        TMail_Info mail = retrieve(uid, *number, size, &read);
        // A copy shorter than what was read is neither stored nor indexed:
        // the mail stays on the server, and a later receive, which deletes
        // what the store holds, fetches it again whole.
        if (!kzMailStoredWhole(mail, read))
            throw KzError(kzUiText(QStringLiteral("MailReceive_ReadShort")));
        if (m_batch.isEmpty())
            m_batchAge.start();
        m_batch << std::move(mail);
        m_batchUids << uid;
        m_batchRead << read;
        m_batchBytes += size;
    } catch (const KzPop3Error &e) {
        if (e.kind == KzPop3Error::Kind::Cancelled)
            return false;
        m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {e.text});
        m_client.drop();
    } catch (const KzError &e) {
        m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {e.message()});
    }
    return true;
}

TMail_Info KzMailReceive::retrieve(const QString &uid, int number, qint64 size, qint64 *read)
{
    if (!m_folder || !m_folder->isValid())
        throw KzError(kzUiText(QStringLiteral("MailReceive_FolderFailed")));
    // A small mail is fetched and parsed in memory; a large one goes through
    // the private folder, so it is never held whole.
    const bool inMemory = size <= kInMemoryMail;
    const QString path = m_folder->filePath(QStringLiteral("mail.eml"));
    QBuffer memory;
    QFile file(path);
    QIODevice &out = inMemory ? static_cast<QIODevice &>(memory) : file;
    if (inMemory)
        memory.buffer().reserve(qsizetype(size) + 1024);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw KzError(kzUiText(QStringLiteral("MailReceive_FolderFailed")));
    const int every = kzMailReportEvery(size);
    int events = 0;
    m_client.retrieve(
        number, out,
        [&](qint64 bytes) {
            if (++events >= every) {
                events = 0;
                progress(KzMailProgressCode::Transfer, bytes);
            }
        },
        m_account.sizeLimit);
    out.close();
    progress(KzMailProgressCode::TransferEnd, 0);
    // The message is kept as it was read, beside what was made of it.
    if (inMemory) {
        *read = memory.buffer().size();
        TMail_Info mail = fill(KzMailMime::parse(memory.buffer()), uid);
        mail.Mail_Info_Source = memory.buffer();
        return mail;
    }
    *read = QFileInfo(path).size();
    TMail_Info mail = fill(KzMailMime::parseFile(path), uid);
    QFile source(path);
    if (source.open(QIODevice::ReadOnly))
        mail.Mail_Info_Source = source.readAll();
    source.close();
    QFile::remove(path);
    return mail;
}

TMail_Info KzMailReceive::fill(const KzParsedMail &parsed, const QString &uid) const
{
    TMail_Info mail;
    mail.Mail_Config_ID = m_account.Mail_Config_ID;
    mail.Mail_Info_ID = kzMailIndexText(uid, m_account.Mail_Config_ID);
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

bool KzMailReceive::batchDue() const
{
    return m_batch.size() >= kBatchMails || m_batchBytes >= kBatchBytes
        || (!m_batch.isEmpty() && m_batchAge.elapsed() > kBatchMs);
}

bool KzMailReceive::storeBatch()
{
    if (m_batch.isEmpty())
        return true;
    QStringList errors;
    const KzStoreCall stored = callStore([&] { errors = m_store->MailsReceived(m_batch, m_lookedUp); },
                                         [this] { return bool(m_shuttingDown); });
    if (!stored.ran)
        return false;
    // A store that fails as a whole fails every mail of the batch: none is
    // deleted on the server.
    if (stored.failed)
        errors = QStringList(m_batch.size(), stored.failure);
    for (qsizetype i = 0; i < m_batch.size(); ++i) {
        if (!errors.value(i).isEmpty()) {
            // Not stored: not deleted on the server either, so the next
            // receive fetches it again.
            m_failures << kzFormatS(kzUiText(QStringLiteral("MailReceive_MailFailed")), {errors.at(i)});
            continue;
        }
        ++m_count;
        // Taken off the server only when the store holds all of it.
        if (kzMailStoredWhole(m_batch.at(i), m_batchRead.at(i)))
            m_toDelete << m_batchUids.at(i);
    }
    m_batch.clear();
    m_batchUids.clear();
    m_batchRead.clear();
    m_batchBytes = 0;
    return true;
}

bool KzMailReceive::deleteStored()
{
    return session([this] { sendDeletions(); });
}

void KzMailReceive::quit()
{
    if (m_cancelled) {
        m_client.drop();
    } else {
        try {
            sendDeletions();
        } catch (const KzPop3Error &) {
            // Left on the server; indexed, so never fetched again, and
            // deleted by the next receive.
        }
        m_client.quit();
    }
    m_folder.reset();
}

void KzMailReceive::report()
{
    // The store hears of the end on its thread, without this one waiting.
    if (QObject *object = m_storeObject.data()) {
        QMetaObject::invokeMethod(
            object,
            [store = m_store, id = m_account.Mail_Config_ID, count = m_count, isAuto = m_account.IsAuto,
             failures = m_failures] { store->ReceiveComplete(id, count, isAuto, failures); },
            Qt::QueuedConnection);
    }
}
