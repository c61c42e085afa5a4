#include "server/KzMailboxGuard.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "server/KzGuardRows.h"
#include "server/KzSessionIdentity.h"
#include "server/KzWriteGuard.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace {

const QString kNoRead = QStringLiteral("当前用户没有查看其他用户邮件的权限！");
const QString kNoWrite = QStringLiteral("当前用户没有修改其他用户邮件的权限！");
const QString kOtherMail = QStringLiteral("rcMailOther");

// What a value names, and so whose mailbox it reaches. An index text is
// "unique id@account" for a received mail (the account's), or a composed
// mail's key (the mail's); an index row is named by its number. A read of
// the index by text names only the account after the "@": a bare text is a
// composed mail's key or an id stored before the account was part of it,
// and says nothing of anybody's mail.
enum class MailTarget { User, Account, Mail, Folder, Attachment, Index, IndexRow, IndexAccount };

// How a read names its mailbox: a where-parameter compared for equality (any
// one that reaches a readable mailbox will do: the conditions are joined
// with "and"), or a custom placeholder (every value it is given must).
struct MailPin
{
    const char *name;
    MailTarget target;
    bool custom;
};

struct MailRead
{
    const char *query;
    QList<MailPin> pins;
    // The query also lists the accounts of this group's data scope: it must
    // be the session's own group.
    const char *groupParam;
};

const QList<MailRead> &mailReads()
{
    static const QList<MailRead> rules{
        {"MailManagerDM_MailInfo",
         {{"Mail_Config_ID", MailTarget::Account, false}, {"Mail_Info_ID", MailTarget::Mail, false}},
         nullptr},
        {"MailManagerDM_MailList",
         {{"Mail_Config_ID", MailTarget::Account, false}, {"Mail_Info_ID", MailTarget::Mail, false}},
         nullptr},
        {"MailManagerDM_GetMailState",
         {{"Mail_Config_ID", MailTarget::Account, false}, {"Mail_Info_ID", MailTarget::Mail, false}},
         nullptr},
        {"MailManagerDM_Attachment",
         {{"Mail_Info_ID", MailTarget::Mail, false}, {"Mail_AttachmentInfo_ID", MailTarget::Attachment, false}},
         nullptr},
        {"MailManagerDM_GetAttachmentContent",
         {{"Mail_Info_ID", MailTarget::Mail, false}, {"Mail_AttachmentInfo_ID", MailTarget::Attachment, false}},
         nullptr},
        {"MailManagerDM_MailFile", {{"&Mail_Info_ID", MailTarget::Mail, true}}, nullptr},
        {"MailManagerDM_MailParts", {{"&Mail_Info_ID", MailTarget::Mail, true}}, nullptr},
        {"MailManagerDM_MailSource", {{"&Mail_Info_ID", MailTarget::Mail, true}}, nullptr},
        {"MailManagerDM_AttachmentInfo", {{"&Mail_Info_ID", MailTarget::Mail, true}}, nullptr},
        {"MailManagerDM_GetFolder",
         {{"Mail_Config_ID", MailTarget::Account, false}, {"Mail_Folder_ID", MailTarget::Folder, false}},
         nullptr},
        {"MailManagerDM_ProxyConfig", {{"User_ID", MailTarget::User, false}}, nullptr},
        {"MailManagerDM_MailConfig", {{"&User_ID", MailTarget::User, true}}, "&Right_Module_ID"},
        {"MailManagerDM_Search", {{"&user", MailTarget::User, true}}, nullptr},
        {"MailManagerDM_SearchbyKey", {{"&accounts", MailTarget::Account, true}}, nullptr},
        {"MailManagerDM_GetMailID",
         {{"Mail_Index_ID", MailTarget::IndexRow, false}, {"Mail_Index_Text", MailTarget::IndexAccount, false}},
         nullptr},
        {"MailManagerDM_KnownMailID", {{"&Mail_Index_Text", MailTarget::IndexAccount, true}}, nullptr},
        {"MailManagerDM_StoredMailSource", {{"&Mail_Config_ID", MailTarget::Account, true}}, nullptr},
    };
    return rules;
}

struct MailStatement
{
    const char *query;
    const char *param;
    MailTarget target;
    bool mustExist;
};
const MailStatement kMailStatements[] = {
    {"MailManagerDM_DeleteMailConfig", "&Mail_Config_ID", MailTarget::Account, false},
    {"MailManagerDM_DeleteFolder", "&Mail_Config_ID", MailTarget::Folder, true},
};

// The tables of a mailbox and the column of each row that names its owner.
struct MailTable
{
    const char *table;
    const char *ownerField;
    MailTarget target;
};

const MailTable kMailTables[] = {
    {"Mail_Config", "User_ID", MailTarget::User},
    {"Mail_ProxyConfig", "User_ID", MailTarget::User},
    {"Mail_Folder", "Mail_Config_ID", MailTarget::Account},
    {"Mail_Info", "Mail_Config_ID", MailTarget::Account},
    {"Mail_AttachmentInfo", "Mail_Info_ID", MailTarget::Mail},
    {"Mail_Index", "Mail_Index_Text", MailTarget::Index},
};

// What a reader may change of a mail: its read and receipt marks.
const QStringList &readerFields()
{
    static const QStringList fields{QStringLiteral("Mail_Info_Readed"), QStringLiteral("Mail_Info_Receipted")};
    return fields;
}

QString mailText(const QVariant &v)
{
    return kzIsNull(v) || !v.isValid() ? QString() : v.toString();
}

// The account an index text names: the text after its last "@" (a unique id
// may hold one, an account key holds none); empty for a bare text.
QString indexedAccount(const QString &indexText)
{
    const qsizetype at = indexText.lastIndexOf(u'@');
    return at < 0 ? QString() : indexText.mid(at + 1);
}

// The folder ids the mail client gives its own folders ("1" the inbox to "5"
// the template) and the parent mark of a top folder: no folder row may take
// one, or deleting it would reach the mails of every account filed there.
bool isBuiltInFolderId(const QString &id)
{
    static const QStringList ids{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("-1")};
    return id.trimmed().isEmpty() || ids.contains(id.trimmed());
}

// The mailboxes of one call: whose each value is, and what the session may do
// with it, each looked up once.
class Mailboxes
{
public:
    Mailboxes(TKzRemoteObject &ro, const KzSessionIdentity &who) : m_ro(ro), m_who(who) {}

    // The owner of what the value names; nullopt when nothing of that kind
    // has the value, an empty text when it has no owner (an account gone).
    std::optional<QString> ownerOf(MailTarget target, const QString &value)
    {
        if (target == MailTarget::User)
            return value;
        if (target == MailTarget::IndexAccount) {
            const QString account = indexedAccount(value);
            return account.isEmpty() ? std::nullopt : ownerOf(MailTarget::Account, account);
        }
        if (target == MailTarget::Index) {
            const QString account = indexedAccount(value);
            return account.isEmpty() ? ownerOf(MailTarget::Mail, value) : ownerOf(MailTarget::Account, account);
        }
        if (target == MailTarget::IndexRow)
            return indexRowOwner(value);
        const QString key = QString::number(int(target)) + u'\n' + value;
        if (const auto it = m_owners.constFind(key); it != m_owners.constEnd())
            return *it;
        const QString p1 = m_ro.database().placeholder(1);
        QString sql;
        switch (target) {
        case MailTarget::Account:
            sql = QStringLiteral("select User_ID from Mail_Config where Mail_Config_ID = %1");
            break;
        case MailTarget::Mail:
            sql = QStringLiteral("select c.User_ID from Mail_Info m left join Mail_Config c "
                                 "on c.Mail_Config_ID = m.Mail_Config_ID where m.Mail_Info_ID = %1");
            break;
        case MailTarget::Folder:
            sql = QStringLiteral("select c.User_ID from Mail_Folder f left join Mail_Config c "
                                 "on c.Mail_Config_ID = f.Mail_Config_ID where f.Mail_Folder_ID = %1");
            break;
        case MailTarget::Attachment:
            sql = QStringLiteral("select c.User_ID from Mail_AttachmentInfo a left join Mail_Info m "
                                 "on m.Mail_Info_ID = a.Mail_Info_ID left join Mail_Config c "
                                 "on c.Mail_Config_ID = m.Mail_Config_ID where a.Mail_AttachmentInfo_ID = %1");
            break;
        case MailTarget::User:
        case MailTarget::Index:
        case MailTarget::IndexRow:
        case MailTarget::IndexAccount: break;
        }
        const KzDataPacket rows = m_ro.GetData(sql.arg(p1), {value});
        std::optional<QString> owner;
        if (!rows.rows.isEmpty())
            owner = mailText(rows.rows.first().value(0));
        m_owners.insert(key, owner);
        return owner;
    }

    // The account a stored folder is filed under; nullopt when no folder
    // has the id.
    std::optional<QString> folderAccount(const QString &folderId)
    {
        const KzDataPacket rows =
            m_ro.GetData(QStringLiteral("select Mail_Config_ID from Mail_Folder where Mail_Folder_ID = %1")
                             .arg(m_ro.database().placeholder(1)),
                         {folderId});
        if (rows.rows.isEmpty())
            return std::nullopt;
        return mailText(rows.rows.first().value(0));
    }

    bool mayWrite(const QString &owner) const { return m_who.verified && !owner.isEmpty() && owner == m_who.userId; }

    bool mayRead(const QString &owner)
    {
        if (mayWrite(owner))
            return true;
        if (!m_who.verified || owner.isEmpty() || !readsOthers())
            return false;
        if (const auto it = m_inScope.constFind(owner); it != m_inScope.constEnd())
            return *it;
        TKzDataBase &db = m_ro.database();
        const KzDataPacket rows = m_ro.GetData(
            QStringLiteral("select User_ID from Right_QueryRight where Right_Module_ID = %1 and User_ID = %2")
                .arg(db.placeholder(1), db.placeholder(2)),
            {m_who.groupId, owner});
        const bool scoped = !rows.rows.isEmpty();
        m_inScope.insert(owner, scoped);
        return scoped;
    }

    // A value a read names: readable, or naming nothing (the read then
    // finds nothing).
    bool readable(MailTarget target, const QString &value)
    {
        const std::optional<QString> owner = ownerOf(target, value);
        return !owner || mayRead(*owner);
    }

    bool readsOthers()
    {
        if (!m_readsOthers)
            m_readsOthers = KzWriteGuard::hasSystemRight(m_ro, m_who.groupId, kOtherMail);
        return *m_readsOthers;
    }

private:
    // The owner of the index row numbered `value`: that of its text, or
    // nobody's when the text names no mailbox; nullopt when no row has the
    // number.
    std::optional<QString> indexRowOwner(const QString &value)
    {
        bool number = false;
        const qlonglong id = value.trimmed().toLongLong(&number);
        if (!number)
            return std::nullopt;
        const KzDataPacket rows =
            m_ro.GetData(QStringLiteral("select Mail_Index_Text from Mail_Index where Mail_Index_ID = %1")
                             .arg(m_ro.database().placeholder(1)),
                         {id});
        if (rows.rows.isEmpty())
            return std::nullopt;
        return ownerOf(MailTarget::Index, mailText(rows.rows.first().value(0))).value_or(QString());
    }

    TKzRemoteObject &m_ro;
    const KzSessionIdentity &m_who;
    QHash<QString, std::optional<QString>> m_owners;
    QHash<QString, bool> m_inScope;
    std::optional<bool> m_readsOthers;
};

// Every value given to a custom placeholder, as texts; false when one is not
// a quoted literal or list, or none is given.
bool customTexts(const QString &customParams, const QVariant &customValues, const char *name, QStringList *texts)
{
    const QVariantList given = kzCustomValues(customParams, customValues, QLatin1String(name));
    if (given.isEmpty())
        return false;
    texts->clear();
    for (const QVariant &v : given) {
        QStringList part;
        if (!kzQuotedTexts(v, &part))
            return false;
        *texts += part;
    }
    return true;
}

// The whole numbers that where-parameters named `field` (as "F" or "F=",
// case ignored) compare the field with for equality, as texts.
QStringList equalNumbers(const QVariantList &names, const QVariantList &values, const QString &field)
{
    QStringList numbers;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        QString name = names.at(i).typeId() == QMetaType::QString ? names.at(i).toString() : QString();
        if (name.endsWith(u'='))
            name.chop(1);
        const QVariant &value = values.at(i);
        const int type = value.typeId();
        if (name.compare(field, Qt::CaseInsensitive) == 0
            && (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
                || type == QMetaType::ULongLong))
            numbers << QString::number(value.toLongLong());
    }
    return numbers;
}

bool pinReachesReadable(Mailboxes &boxes, const MailPin &pin, const QVariantList &names, const QVariantList &values,
                        const QString &customParams, const QVariant &customValues)
{
    if (pin.custom) {
        QStringList texts;
        if (!customTexts(customParams, customValues, pin.name, &texts))
            return false;
        for (const QString &t : std::as_const(texts))
            if (!boxes.readable(pin.target, t))
                return false;
        return true;
    }
    QStringList texts = kzEqualTexts(names, values, QLatin1String(pin.name));
    if (pin.target == MailTarget::IndexRow)
        texts += equalNumbers(names, values, QLatin1String(pin.name));
    for (const QString &t : std::as_const(texts))
        if (boxes.readable(pin.target, t))
            return true;
    return false;
}

const MailTable *mailTableRule(const QString &table)
{
    for (const MailTable &rule : kMailTables)
        if (table.trimmed().compare(QLatin1String(rule.table), Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

// Whether an update writes nothing but a reader's marks.
bool onlyReaderMarks(const KzDeltaPacket &delta, const KzDeltaChange &change)
{
    for (int f = 0; f < delta.fields.size(); ++f)
        if (change.row->isAssigned(f) && !readerFields().contains(delta.fields.at(f).name, Qt::CaseInsensitive))
            return false;
    return true;
}

// The account dialog's check whether an address is taken under another key.
const char kAddressCheck[] = "MailManagerDM_MailExisted";

// Whether a read asks the address check and nothing else: an address (and
// the key to leave out) as plain texts. Any other condition would make its
// answer tell the other columns of everybody's accounts, a prefix at a time.
bool onlyAddressCheck(const QVariantList &names, const QVariantList &values)
{
    if (names.size() != values.size())
        return false;
    bool address = false;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QVariant value = values.at(i);
        if (names.at(i).typeId() != QMetaType::QString || value.typeId() != QMetaType::QString
            || GetValueKind(value) != vkText)
            return false;
        const QString name = names.at(i).toString();
        const TWhereOperator op = GetOperator(name);
        const QString field = GetFieldName(name);
        if (op == woEqual && field.compare(QLatin1String("Mail_Config_Address"), Qt::CaseInsensitive) == 0)
            address = true;
        else if (op != woNotEqual || field.compare(QLatin1String("Mail_Config_ID"), Qt::CaseInsensitive) != 0)
            return false;
    }
    return address;
}

// The custom values with every one given to `name` replaced.
QVariant withCustomValue(const QString &customParams, const QVariant &customValues, const char *name,
                         const QString &replacement)
{
    if (customValues.typeId() != QMetaType::QVariantList)
        return customParams.compare(QLatin1String(name), Qt::CaseInsensitive) == 0 ? QVariant(replacement)
                                                                                   : customValues;
    QVariantList values = customValues.toList();
    const QStringList pieces = customParams.split(u',');
    for (qsizetype i = 0; i < pieces.size() && i < values.size(); ++i)
        if (pieces.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            values[i] = replacement;
    return values;
}

} // namespace

QVariant KzMailboxGuard::checkRead(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                                   const QVariantList &names, const QVariantList &values, const QString &customParams,
                                   const QVariant &customValues)
{
    if (queryName == QLatin1String(kAddressCheck)) {
        if (!onlyAddressCheck(names, values))
            throw KzError(kNoRead);
        return customValues;
    }
    for (const MailRead &rule : mailReads()) {
        if (queryName != QLatin1String(rule.query))
            continue;
        Mailboxes boxes(ro, who);
        QVariant narrowed = customValues;
        if (rule.groupParam) {
            QStringList groups;
            if (!customTexts(customParams, customValues, rule.groupParam, &groups)
                || groups != QStringList(groups.size(), who.groupId))
                throw KzError(kNoRead);
            // The data scope's mailboxes are for the readers of other users'
            // mail; anybody else's list holds his own accounts only.
            if (!boxes.readsOthers())
                narrowed = withCustomValue(customParams, customValues, rule.groupParam, QStringLiteral("''"));
        }
        for (const MailPin &pin : rule.pins)
            if (pinReachesReadable(boxes, pin, names, values, customParams, customValues))
                return narrowed;
        throw KzError(kNoRead);
    }
    return customValues;
}

void KzMailboxGuard::checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                                 const QStringList &keys, const QList<KzDeltaPacket> &deltas)
{
    Mailboxes boxes(ro, who);
    // Mails this call inserts (checked as the user's own): their attachments
    // and index rows may follow in the same call.
    QSet<QString> newMails;
    const qsizetype n = std::min(tables.size(), deltas.size());
    for (qsizetype i = 0; i < n; ++i) {
        const KzDeltaPacket &delta = deltas.at(i);
        const MailTable *rule = mailTableRule(tables.at(i));
        if (!rule || delta.isEmpty())
            continue;
        const QString ownerField = QLatin1String(rule->ownerField);
        const QLatin1String table(rule->table);
        const bool mails = table == QLatin1String("Mail_Info");
        const bool folders = table == QLatin1String("Mail_Folder");
        const bool index = rule->target == MailTarget::Index;
        const QList<KzDeltaChange> changes = kzDeltaChanges(delta, keys.value(i).trimmed());
        QVariantList reached;
        for (const KzDeltaChange &c : changes)
            if (c.kind != KzDeltaChange::Insert)
                reached.append(c.key);
        const auto stored = kzStoredRows(ro, table, keys.value(i).trimmed(), reached, {ownerField});
        // A value written as the owner must name the user's own mailbox.
        const auto requireOwnTarget = [&](const QVariant &written) {
            const QString value = mailText(written);
            if (rule->target == MailTarget::Mail && newMails.contains(value))
                return;
            // A received mail's index row names its account, whatever mail
            // this call inserts under that key; a bare one only a mail this
            // call inserts (a composed mail's key).
            const QString account = index ? indexedAccount(value) : QString();
            if (index && account.isEmpty()) {
                if (newMails.contains(value))
                    return;
                throw KzError(kNoWrite);
            }
            const std::optional<QString> owner =
                index ? boxes.ownerOf(MailTarget::Account, account) : boxes.ownerOf(rule->target, value);
            if (!owner || !boxes.mayWrite(*owner))
                throw KzError(kNoWrite);
        };
        // A received mail is keyed "unique id@account": a mail whose key names
        // another user's account would take the key that account's next
        // receive stores that mail under, and fail it every time.
        const auto requireKeyOfOwnAccount = [&](const QString &key) {
            const QString account = indexedAccount(key);
            if (account.isEmpty())
                return;
            const std::optional<QString> owner = boxes.ownerOf(MailTarget::Account, account);
            if (owner && !boxes.mayWrite(*owner))
                throw KzError(kNoWrite);
        };
        // A folder's key is never one the client gives its own folders, an
        // account's, or another account's folder's.
        const auto requireFreeFolderId = [&](const KzDeltaChange &c, const QString &account) {
            const QVariant id = kzWrittenValue(delta, c, QStringLiteral("Mail_Folder_ID"));
            if (!id.isValid() && c.kind != KzDeltaChange::Insert)
                return;
            const QString text = mailText(id);
            const std::optional<QString> filedUnder = boxes.folderAccount(text);
            if (isBuiltInFolderId(text) || boxes.ownerOf(MailTarget::Account, text)
                || (filedUnder && *filedUnder != account))
                throw KzError(kNoWrite);
        };
        for (const KzDeltaChange &c : changes) {
            const QVariant written = kzWrittenValue(delta, c, ownerField);
            if (c.kind == KzDeltaChange::Insert) {
                requireOwnTarget(written);
                if (mails) {
                    const QString key = mailText(kzWrittenValue(delta, c, QStringLiteral("Mail_Info_ID")));
                    requireKeyOfOwnAccount(key);
                    newMails.insert(key);
                }
                if (folders)
                    requireFreeFolderId(c, mailText(written));
                continue;
            }
            // The rows as stored: a row whose mailbox is gone (an attachment
            // of a deleted mail) belongs to nobody. An index row never does:
            // whoever changed it would decide which mails a receive takes.
            const bool reader = mails && c.kind == KzDeltaChange::Update && onlyReaderMarks(delta, c);
            const QList<QVariantList> rows = stored.value(mailText(c.key));
            for (const QVariantList &row : rows) {
                const std::optional<QString> owner = boxes.ownerOf(rule->target, mailText(row.value(0)));
                if (!owner && !index)
                    continue;
                if (!owner || (reader ? !boxes.mayRead(*owner) : !boxes.mayWrite(*owner)))
                    throw KzError(reader ? kNoRead : kNoWrite);
            }
            if (c.kind == KzDeltaChange::Update && written.isValid())
                requireOwnTarget(written);
            if (folders && c.kind == KzDeltaChange::Update)
                requireFreeFolderId(
                    c, written.isValid() || rows.isEmpty() ? mailText(written) : mailText(rows.first().value(0)));
        }
    }
}

void KzMailboxGuard::checkStatement(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                                    const QString &customParams, const QVariant &customValues)
{
    // The account with its mails and folders; the folders (by their keys,
    // in a placeholder named after the account) with the mails filed there.
    // A folder must be one of the user's own, and never a built-in one ("1"
    // for the inbox ...), whatever rows a database holds.
    for (const MailStatement &rule : kMailStatements) {
        if (queryName != QLatin1String(rule.query))
            continue;
        Mailboxes boxes(ro, who);
        QStringList texts;
        if (!customTexts(customParams, customValues, rule.param, &texts))
            throw KzError(kNoWrite);
        for (const QString &t : std::as_const(texts)) {
            if (rule.target == MailTarget::Folder && isBuiltInFolderId(t))
                throw KzError(kNoWrite);
            const std::optional<QString> owner = boxes.ownerOf(rule.target, t);
            if (owner ? !boxes.mayWrite(*owner) : rule.mustExist)
                throw KzError(kNoWrite);
        }
    }
}

QStringList KzMailboxGuard::guardedQueries()
{
    QStringList names;
    for (const MailRead &rule : mailReads())
        names << QLatin1String(rule.query);
    for (const MailStatement &rule : kMailStatements)
        names << QLatin1String(rule.query);
    names << QLatin1String(kAddressCheck);
    return names;
}
