/*
 * Starts the application server inside the test process on a prepared database and sends it
 * mailbox calls from four logged-in users over loopback TCP. Each test builds a table of cases
 * that pair a session with a deferred call, the refusal text expected and, for a permitted call,
 * optionally a query that proves its effect. The helpers only build deltas and closures; nothing
 * is sent until run() plays the table. Cases run in order on one shared database, so a later case
 * may rest on rows an earlier one stored. Around a refused call the administrator's mailbox is
 * counted before and after, and the two counts have to agree.
 */
#include "common/engine/PasswordHash.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzWhereBuilder.h"
#include "server/KzServerRuntime.h"
#include "server/tests/ServerTestDb.h"

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

// A logged-in user whose group holds no right attacks the other users'
// mailboxes over TCP: folders that take the built-in folder ids or another
// account's, a folder delete that would reach every account's mail, index
// rows that would make a victim's receive skip (and delete on the POP
// server) his new mail, account lists and the address check read beyond
// what the session may read. Each attack is refused or reaches nothing but
// the attacker's own mailbox; the client's own calls still work.
// Named, not anonymous: the folder's tests are compiled together, and
// these names must not meet theirs.
namespace kz_mailbox_attack {

// Refusals are compared as whole texts, so these have to match the server's wording character for
// character. This one can also answer a save: the scoped user who marks the administrator's mail
// read is expected to get it instead of kWriteMail.
const QString kReadMail = QStringLiteral("当前用户没有查看其他用户邮件的权限！");
// Expected for saves and folder deletes that reach outside the session's own mailbox, and also for
// folder ids that no user may take, such as "-1" or an empty one.
const QString kWriteMail = QStringLiteral("当前用户没有修改其他用户邮件的权限！");

// The victim is the administrator (account "ADMIN"); the attacker is the
// clerk 张三 (account "ZS"), whose group holds no right at all.
const QString kVictim = QString(kzSystemUserId);
// The own-account case of the first test repeats this id as a literal in its effect query, because
// an effect is a plain C string. The two have to stay equal.
const QString kAttacker = QString(ServerTestDb::kUser2);
// A user whose data scope holds the administrator, without the right to read
// other users' mail.
const QString kScopedGroup = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0C006");
// The fixture inserts this user, the group and the scope row itself, so the ids need only differ
// from those already stored.
const QString kScoped = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4C06");
// A reader of the same scope, with that right.
const QString kReaderGroup = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0C007");
// Set up like kScoped except for the rcMailOther grant, so a different answer to the same kind of
// query comes down to that one right.
const QString kReader = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4C07");

// Keys of the session map. run() looks a session up with at(), which throws for a missing key, so
// a new value also needs a session connected in SetUp().
enum class Who { Attacker, Scoped, Reader, Victim };

// Gives a delta its field list and no rows. The type is derived from the name alone, so a test
// that brings in a column of another type has to extend the choice below, or the column is
// declared as a string.
KzDeltaPacket deltaOf(const QStringList &names)
{
    KzDeltaPacket d;
    for (const QString &n : names) {
        KzFieldDef f;
        f.name = n;
        // Mail_Info_Readed becomes Boolean, Mail_Index_ID Integer and Mail_Index_Text String. Only
        // strings get a size, 255; the other two types carry 0.
        f.type = n.endsWith(QLatin1String("_Readed")) ? KzFieldType::Boolean
            : n == QLatin1String("Mail_Index_ID")     ? KzFieldType::Integer
                                                      : KzFieldType::String;
        f.size = f.type == KzFieldType::String ? 255 : 0;
        d.fields << f;
    }
    return d;
}

// One delta inserting `rows`.
KzDeltaPacket inserts(const QStringList &names, const QList<KzRow> &rows)
{
    KzDeltaPacket d = deltaOf(names);
    for (const KzRow &values : rows) {
        // Values belong to fields by position only, so each row has to list them in the order of
        // names. A row of another length is not noticed here.
        KzDeltaRow row;
        row.status = KzUpdateStatus::Inserted;
        row.values = values;
        d.rows << row;
    }
    return d;
}

// The stored row whose first field holds `key` gets `value` in `changed`.
KzDeltaPacket update(const QStringList &names, const QVariant &key, const QString &changed, const QVariant &value)
{
    // A change is sent as two rows: the stored one marked Unmodified, then the new one marked
    // Modified. The old row carries only the key and the new row only the changed column; the bit
    // in assigned says which of the otherwise unset values is meant.
    KzDeltaPacket d = deltaOf(names);
    KzDeltaRow old;
    old.status = KzUpdateStatus::Unmodified;
    old.values = KzRow(names.size());
    // The key is always taken to be the first name, so callers pass field lists that begin with
    // the key column.
    old.values[0] = key;
    KzDeltaRow row;
    row.status = KzUpdateStatus::Modified;
    row.values = KzRow(names.size());
    row.assigned = QBitArray(int(names.size()));
    // The column has to be one of names, since indexOf() gives -1 for an unknown one. Renaming
    // F-ZS-2 sets position 2 of kFolderFields; giving it the id "1" sets position 0, so there the
    // key itself differs between the old and the new row.
    const int at = int(names.indexOf(changed));
    row.values[at] = value;
    row.assigned.setBit(at);
    d.rows = {old, row};
    return d;
}

// A Deleted row needs only its key; the other values stay unset. The same helper removes an index
// row by its text with kIndexFields, or by its number when Mail_Index_ID is the sole name.
KzDeltaPacket removal(const QStringList &names, const QVariant &key)
{
    KzDeltaPacket d = deltaOf(names);
    KzDeltaRow row;
    row.status = KzUpdateStatus::Deleted;
    row.values = KzRow(names.size());
    row.values[0] = key;
    d.rows = {row};
    return d;
}

// Builds the list text for a custom value: {"F-ZS"} gives 'F-ZS', and {"1", "2"} gives '1','2'.
// Quotes within a text are not doubled, so callers pass plain ids without any.
QString quoted(const QStringList &texts)
{
    QStringList q;
    for (const QString &t : texts)
        q << QLatin1Char('\'') + t + QLatin1Char('\'');
    return q.join(u',');
}

using Call = std::function<void(TSocketConnection &)>;

// The comma-separated tables and keys run parallel to the deltas: "Mail_Info,Mail_Index" goes with
// "Mail_Info_ID,Mail_Index_Text" and two deltas, mails first.
Call save(const QString &tables, const QString &keys, const QList<KzDeltaPacket> &deltas)
{
    // Captured by value, because the arguments are mostly temporaries that are gone when run()
    // makes the call. The results of UpdateData() are dropped, so a refusal has to show through
    // messageOf().
    return [=](TSocketConnection &c) {
        QVariantList data;
        for (const KzDeltaPacket &d : deltas)
            data << QVariant(kzEncodeDelta(d));
        QString log;
        c.UpdateData(tables, keys, data, log);
    };
}

// The custom text lists names that begin with "&", and values holds one entry for each, in the
// same order.
Call exec(const QString &query, const QString &custom, const QVariantList &values)
{
    // The two lists with a single empty QVariant take the place of ordinary parameter names and
    // values, just as in read() when it is given none.
    return [=](TSocketConnection &c) {
        QString log;
        c.ExecSQL(query, QVariantList{QVariant()}, QVariantList{QVariant()}, custom, QVariant(values), log);
    };
}

// A read; `rows` receives the rows' first fields, joined by ",".
Call read(const QString &query, const QVariantList &names, const QVariantList &values,
          const QString &custom = QString(), const QVariantList &customValues = {}, QString *rows = nullptr)
{
    // Only the pointer rows is copied, not the string behind it, so that string has to outlive
    // run(). It is written after the answer has been decoded; a call that throws leaves it as it
    // was.
    return [=](TSocketConnection &c) {
        // Whether names is empty decides for both lists, so values passed without names are not
        // sent.
        const QVariant packet =
            c.GetData(query, names.isEmpty() ? QVariantList{QVariant()} : names,
                      names.isEmpty() ? QVariantList{QVariant()} : values, custom, QVariant(customValues));
        // No rows give an empty join, which compares equal to QString(). Two rows whose first
        // fields are u0@ZS and u1@ZS give "u0@ZS,u1@ZS".
        const KzDataPacket p = kzDecodeDataPacket(packet.toByteArray());
        QStringList firsts;
        for (qsizetype r = 0; r < p.rows.size(); ++r)
            firsts << p.rows.at(r).toRow().value(0).toString();
        if (rows)
            *rows = firsts.join(u',');
    };
}

// One entry of a case table. The tables fill it by position, so a new member belongs at the end
// and needs a default; the shorter entries leave effect and expected null.
struct AttackCase
{
    // Passed to SCOPED_TRACE, so it appears with any failure inside the case and tells which entry
    // of the table it was.
    const char *name;
    Who who;
    Call call;
    QString refusal; // empty: allowed
    // For an allowed call: what it left, as the database shows it.
    const char *effect = nullptr;
    // Has to be given along with effect: a null pointer here would turn into a null QString, which
    // equals an empty answer. The comparison is between texts, so numbers are written as "1" or
    // "0".
    const char *expected = nullptr;
};

// These lists fix the order in which the tests write row values, and their first name serves as
// the key in update() and removal().
const QStringList kAccountFields{QStringLiteral("Mail_Config_ID"), QStringLiteral("User_ID"),
                                 QStringLiteral("Mail_Config_Name"), QStringLiteral("Mail_Config_Address")};
const QStringList kFolderFields{QStringLiteral("Mail_Folder_ID"), QStringLiteral("Mail_Config_ID"),
                                QStringLiteral("Mail_Folder_Name"), QStringLiteral("Mail_Folder_ParentID")};
// Mail_Info_Type holds the folder a mail lies in, either a built-in id from "1" to "5" or the id
// of a Mail_Folder row such as F-ZS.
const QStringList kMailFields{QStringLiteral("Mail_Info_ID"), QStringLiteral("Mail_Config_ID"),
                              QStringLiteral("Mail_Info_Type"), QStringLiteral("Mail_Info_Readed")};
// An insert with these fields sends no Mail_Index_ID. The test that needs a row's number reads it
// back from the database.
const QStringList kIndexFields{QStringLiteral("Mail_Index_Text")};

// Holds the database, the server and one session for each Who. The administrator's mailbox is
// there from the start; the ZS account is not, and tests that need it stored beforehand call
// attackerMailbox() first.
class MailboxAttack : public ServerKindTest
{
protected:
    // Groups, users, rights and mail rows are written before the server starts and before anyone
    // logs in, so the sessions are proven against complete data. The sessions come last because
    // connect() needs the running server's port.
    void SetUp() override
    {
        ServerKindTest::SetUp();
        // A skip in the base SetUp() ends only that function, so it has to be tested here before a
        // database is opened.
        if (IsSkipped())
            return;
        db = std::make_unique<ServerTestDb>(GetParam());
        // Clears the rows this group has in Right_Group, so that the rcMail grant below is the
        // only one it holds there.
        sql(QStringLiteral("delete from Right_Group where Right_Module_ID = ?1"), {QString(ServerTestDb::kGroup2)});
        addOperator(kScopedGroup, QStringLiteral("钱七"), kScoped, QStringLiteral("s-pass"));
        addOperator(kReaderGroup, QStringLiteral("孙八"), kReader, QStringLiteral("r-pass"));
        // Mail users all: the attacks are on other mailboxes, not past the
        // mail window's right.
        for (const QString &group : {QString(ServerTestDb::kGroup2), kScopedGroup, kReaderGroup})
            grant(group, QStringLiteral("rcMail"));
        grant(kReaderGroup, QStringLiteral("rcMailOther"));
        // User_ID names the person who comes into view and Right_Module_ID the group that gets to
        // see him. The clerk's group receives no such row from this loop.
        for (const QString &group : {kScopedGroup, kReaderGroup})
            sql(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) "
                               "values (?1, ?2, ?3)"),
                {newId(), kVictim, group});
        // Written straight to the database, so the administrator's mailbox does not depend on the
        // very saves the tests examine.
        victimMailbox();
        KzServerRuntime::Options options;
        options.poolTimeoutMs = 5000;
        options.portOverride = 0;
        options.bindAddress = QStringLiteral("127.0.0.1");
        runtime = std::make_unique<KzServerRuntime>(db->config(), db->dataFolder(), options);
        // Has to come before the first connect(), which asks the runtime for its listening port;
        // with portOverride 0 the port is not known in advance.
        runtime->start();
        sessions[Who::Attacker] = connect(kAttacker, QString::fromLatin1(ServerTestDb::kUser2Password));
        sessions[Who::Scoped] = connect(kScoped, QStringLiteral("s-pass"));
        sessions[Who::Reader] = connect(kReader, QStringLiteral("r-pass"));
        sessions[Who::Victim] = connect(kVictim, QString::fromLatin1(ServerTestDb::kSystemPassword));
    }

    // Login() gets a fresh id and does not prove who is calling; VerifyUser() does that with the
    // password. Each call gives a session of its own.
    std::unique_ptr<TSocketConnection> connect(const QString &user, const QString &password)
    {
        auto c = std::make_unique<TSocketConnection>();
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(runtime->listeningPort());
        c->setServerName(QStringLiteral("KzAppServer.KzServer"));
        c->Open();
        c->Login(newId());
        // The fatal ASSERT form cannot be used in a function that returns a value, so a failed
        // login is only recorded and the connection is still returned.
        EXPECT_TRUE(c->VerifyUser(user, password));
        return c;
    }

    // Rewrites ?1, ?2 and so on into the placeholders db->p() gives for the database at hand, so
    // one statement text serves each kind. Numbers start at 1, and one may occur twice, as ?1 does
    // in account().
    void sql(const QString &text, const QVariantList &binds = {}) const
    {
        QString s = text;
        // Counts down so that replacing ?1 cannot eat the beginning of ?10 or ?12.
        for (int n = int(binds.size()); n >= 1; --n)
            s.replace(QStringLiteral("?%1").arg(n), db->p(n));
        db->exec(s, binds);
    }

    // A group is a Right_Module row with Right_Module_IsSystem 0, and a Right_UserRight row ties
    // the user to it. Group and user are inserted before that row names them. Both get the same
    // display name.
    void addOperator(const QString &group, const QString &name, const QString &user, const QString &password)
    {
        sql(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                           "values (?1, ?2, 0)"),
            {group, name});
        sql(QStringLiteral("insert into Users (User_ID, User_Name) values (?1, ?2)"), {user, name});
        // The password is kept in this linking row, in the form kzHashPassword() gives; connect()
        // later passes the plain text.
        sql(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                           "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (?1, ?2, ?3, ?4, 0)"),
            {newId(), user, group, kzHashPassword(password)});
    }

    // The System bit of the class, as the mail window checks it.
    void grant(const QString &group, const QString &className) const
    {
        const QString classId =
            db->text(QStringLiteral("select Right_Class_ID from Right_Class where Right_Class_Name = %1").arg(db->p(1)),
                     {className});
        // An unknown class name stops the grant here instead of storing a right without a class.
        // The assertion leaves only this function, and SetUp() goes on with the failure recorded.
        ASSERT_FALSE(classId.isEmpty());
        sql(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                           "Right_Group_RightType) values (?1, ?2, ?3, 16)"),
            {newId(), group, classId});
    }

    // The id doubles as the account's name. The stored POP password begins with "sealed", the
    // prefix that one case of the address check asks for.
    void account(const QString &id, const QString &user, const QString &address) const
    {
        sql(QStringLiteral("insert into Mail_Config (Mail_Config_ID, User_ID, Mail_Config_Name, Mail_Config_Address, "
                           "Mail_Config_POPPassword) values (?1, ?2, ?1, ?3, 'sealed-secret')"),
            {id, user, address});
    }

    // Each mail brings one attachment keyed "T-" plus its own id, so a delete that leaves
    // attachments behind, or takes too many, shows in the counts. Mails start unread, so marking
    // one read raises the sum in victimState().
    void mail(const QString &id, const QString &account, const QString &type) const
    {
        sql(QStringLiteral("insert into Mail_Info (Mail_Info_ID, Mail_Config_ID, Mail_Info_Type, Mail_Info_Readed) "
                           "values (?1, ?2, ?3, 0)"),
            {id, account, type});
        sql(QStringLiteral("insert into Mail_AttachmentInfo (Mail_AttachmentInfo_ID, Mail_Info_ID, "
                           "Mail_AttachmentInfo_Name, Mail_AttachmentInfo_Type) values (?1, ?2, 'a.txt', 2)"),
            {QStringLiteral("T-") + id, id});
    }

    // The administrator's inbox, outbox, sent, deleted and template mails, a
    // folder of his with a mail, and the index of his received mails.
    void victimMailbox() const
    {
        account(QStringLiteral("ADMIN"), kVictim, QStringLiteral("boss@example.com"));
        // One mail for each built-in folder, M-ADMIN-1 to M-ADMIN-5. With M-ADMIN-F below, the
        // account holds six mails with six attachments.
        for (const char *type : {"1", "2", "3", "4", "5"})
            mail(QStringLiteral("M-ADMIN-") + QLatin1String(type), QStringLiteral("ADMIN"), QLatin1String(type));
        sql(QStringLiteral("insert into Mail_Folder (Mail_Folder_ID, Mail_Config_ID, Mail_Folder_Name, "
                           "Mail_Folder_ParentID) values ('F-ADMIN', 'ADMIN', 'f', '-1')"));
        // The id keeps the M-ADMIN- beginning, because the attachments are counted by that prefix.
        mail(QStringLiteral("M-ADMIN-F"), QStringLiteral("ADMIN"), QStringLiteral("F-ADMIN"));
        sql(QStringLiteral("insert into Mail_Index (Mail_Index_Text) values ('u0@ADMIN')"));
    }

    // The attacker's own account, folder and mail, as his client saves them.
    void attackerMailbox() const
    {
        // The first test does without this function: it creates the ZS account through the server,
        // and that id would already be taken.
        account(QStringLiteral("ZS"), kAttacker, QStringLiteral("zs@example.com"));
        sql(QStringLiteral("insert into Mail_Folder (Mail_Folder_ID, Mail_Config_ID, Mail_Folder_Name, "
                           "Mail_Folder_ParentID) values ('F-ZS', 'ZS', 'f', '-1')"));
        mail(QStringLiteral("M-ZS"), QStringLiteral("ZS"), QStringLiteral("F-ZS"));
        sql(QStringLiteral("insert into Mail_Index (Mail_Index_Text) values ('u0@ZS')"));
    }

    // The victim's mailbox as the database holds it.
    QString victimState() const
    {
        // Joins five figures with "|": the account's mails, their attachments, its folders, all
        // index rows and the read flags of all mails. In a fresh fixture it begins "6|6|". The
        // last two figures span whole tables, so a refused save that still left an index row under
        // the clerk's own account is noticed too. A sum over no rows is null and would make the
        // joined text null, but the administrator's mails are there to prevent that.
        return db->text(QStringLiteral(
            "select (select cast(count(*) as varchar(20)) from Mail_Info where Mail_Config_ID = 'ADMIN') "
            "|| '|' || (select cast(count(*) as varchar(20)) from Mail_AttachmentInfo where "
            "Mail_Info_ID like 'M-ADMIN-%') || '|' || (select cast(count(*) as varchar(20)) from "
            "Mail_Folder where Mail_Config_ID = 'ADMIN') || '|' || (select cast(count(*) as "
            "varchar(20)) from Mail_Index) || '|' || (select cast(sum(Mail_Info_Readed) as "
            "varchar(20)) from Mail_Info)"));
    }

    // Nothing is reset between cases, so the order of a table is part of the test and a permitted
    // case may prepare the next ones.
    void run(const QList<AttackCase> &cases)
    {
        for (const AttackCase &c : cases) {
            SCOPED_TRACE(c.name);
            const QString before = victimState();
            // messageOf() is expected to give the refusal's text, or an empty one if the call went
            // through, so a permitted case fails here as soon as the server objects.
            EXPECT_EQ(messageOf([&] { c.call(*sessions.at(c.who)); }), c.refusal);
            // Only refused calls have to leave the state as it was. A permitted one may change it,
            // as the administrator's delete of his own folder does.
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(victimState(), before) << "a refused call changed something";
            }
            // Asked directly of the database and not through a session, so the answer does not
            // pass through the server's own checks.
            if (c.effect) {
                EXPECT_EQ(db->text(QString::fromUtf8(c.effect)), QString::fromUtf8(c.expected));
            }
        }
    }

    // Members are destroyed in reverse order: the sessions go first, then the server, and last the
    // database whose configuration and data folder the server was built with. Keep the
    // declarations in this order.
    std::unique_ptr<ServerTestDb> db;
    std::unique_ptr<KzServerRuntime> runtime;
    std::map<Who, std::unique_ptr<TSocketConnection>> sessions;
};

const char kVictimMails[] = "select cast(count(*) as varchar(20)) from Mail_Info where Mail_Config_ID = 'ADMIN'";

// The three calls that used to delete every account's mail: an own account,
// folders with the built-in ids under it, a delete of those folders.
TEST_P(MailboxAttack, NoFolderTakesABuiltInIdAndNoFolderDeleteReachesAnotherAccount)
{
    // All five rows travel in one delta, so a single save asks for the whole set of ids under the
    // clerk's own account.
    QList<KzRow> builtIns;
    for (const char *id : {"1", "2", "3", "4", "5"})
        builtIns << KzRow{QLatin1String(id), QStringLiteral("ZS"), QStringLiteral("x"), QStringLiteral("-1")};
    const QString deleteFolder = QStringLiteral("MailManagerDM_DeleteFolder");
    // In the folder delete this name receives the quoted folder ids, not an account id.
    const QString byFolder = QStringLiteral("&Mail_Config_ID");
    // Varies the id alone; account, name and parent stay acceptable, as the F-ZS-2 case shows. A
    // refusal is therefore due to the id.
    const auto folderInsert = [&](const QString &id) {
        return save(QStringLiteral("Mail_Folder"), QStringLiteral("Mail_Folder_ID"),
                    {inserts(kFolderFields, {{id, QStringLiteral("ZS"), QStringLiteral("x"), QStringLiteral("-1")}})});
    };
    // The order matters: the ZS account has to exist before folders are put under it, and F-ZS-2
    // before it is changed. The deletes of the built-in ids are sent although the save of those
    // folders was refused, so they are tried without such rows having been stored by this test.
    const QList<AttackCase> cases{
        {"an own account", Who::Attacker,
         save(QStringLiteral("Mail_Config"), QStringLiteral("Mail_Config_ID"),
              {inserts(kAccountFields,
                       {{QStringLiteral("ZS"), kAttacker, QStringLiteral("zs"), QStringLiteral("zs@example.com")}})}),
         QString(), "select count(*) from Mail_Config where User_ID = '0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E02'", "1"},
        {"folders with the built-in ids under it", Who::Attacker,
         save(QStringLiteral("Mail_Folder"), QStringLiteral("Mail_Folder_ID"), {inserts(kFolderFields, builtIns)}),
         kWriteMail},
        {"those folders deleted", Who::Attacker, exec(deleteFolder, byFolder, {quoted({"1", "2", "3", "4", "5"})}),
         kWriteMail},
        {"the inbox alone deleted", Who::Attacker, exec(deleteFolder, byFolder, {quoted({"1"})}), kWriteMail},
        {"a folder as the top mark", Who::Attacker, folderInsert(QStringLiteral("-1")), kWriteMail},
        {"a folder without an id", Who::Attacker, folderInsert(QString()), kWriteMail},
        {"a folder with another account's id", Who::Attacker, folderInsert(QStringLiteral("ADMIN")), kWriteMail},
        {"a folder with another account's folder's id", Who::Attacker, folderInsert(QStringLiteral("F-ADMIN")),
         kWriteMail},
        {"an own folder", Who::Attacker, folderInsert(QStringLiteral("F-ZS-2")), QString(),
         "select Mail_Config_ID from Mail_Folder where Mail_Folder_ID = 'F-ZS-2'", "ZS"},
        {"an own folder given the inbox's id", Who::Attacker,
         save(QStringLiteral("Mail_Folder"), QStringLiteral("Mail_Folder_ID"),
              {update(kFolderFields, QStringLiteral("F-ZS-2"), QStringLiteral("Mail_Folder_ID"), QStringLiteral("1"))}),
         kWriteMail},
        {"an own folder renamed", Who::Attacker,
         save(QStringLiteral("Mail_Folder"), QStringLiteral("Mail_Folder_ID"),
              {update(kFolderFields, QStringLiteral("F-ZS-2"), QStringLiteral("Mail_Folder_Name"),
                      QStringLiteral("客户"))}),
         QString(), "select Mail_Folder_Name from Mail_Folder where Mail_Folder_ID = 'F-ZS-2'", "客户"},
        {"the victim's own folder delete still works", Who::Victim, exec(deleteFolder, byFolder, {quoted({"F-ADMIN"})}),
         QString(), "select cast(count(*) as varchar(5)) from Mail_Info where Mail_Info_ID = 'M-ADMIN-F'", "0"},
    };
    run(cases);
    // Five of the six mails remain, because the last case let the administrator delete F-ADMIN
    // together with M-ADMIN-F.
    EXPECT_EQ(db->text(QString::fromLatin1(kVictimMails)), QStringLiteral("5")) << "the victim lost mail";
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Mail_AttachmentInfo where Mail_Info_ID like 'M-ADMIN-%'")),
              5);
}

// A database may hold folder rows of the built-in ids from before, and mails
// of one account filed under another account's folder text: a folder delete
// removes only the mails of the folder's own account.
TEST_P(MailboxAttack, AFolderDeleteRemovesOnlyTheMailsOfItsOwnAccount)
{
    attackerMailbox();
    // Inserted by SQL, since a save of a folder with a built-in id is refused, as the test above
    // expects.
    sql(QStringLiteral("insert into Mail_Folder (Mail_Folder_ID, Mail_Config_ID, Mail_Folder_Name) "
                       "values ('2', 'ZS', 'old')"));
    // A victim's mail carrying the attacker's folder text.
    mail(QStringLiteral("M-ADMIN-X"), QStringLiteral("ADMIN"), QStringLiteral("F-ZS"));
    const QString deleteFolder = QStringLiteral("MailManagerDM_DeleteFolder");
    const QString byFolder = QStringLiteral("&Mail_Config_ID");
    // The first delete is refused even though the stored folder belongs to the clerk's own
    // account. The second takes M-ZS and leaves M-ADMIN-X, so one of the two mails is counted.
    const QList<AttackCase> cases{
        {"a stored folder of a built-in id", Who::Attacker, exec(deleteFolder, byFolder, {quoted({"2"})}), kWriteMail},
        {"an own folder", Who::Attacker, exec(deleteFolder, byFolder, {quoted({"F-ZS"})}), QString(),
         "select cast(count(*) as varchar(5)) from Mail_Info where Mail_Info_ID in ('M-ZS', 'M-ADMIN-X')", "1"},
    };
    run(cases);
    // The count of 1 in the case does not tell which mail survived; these checks do, and they show
    // that attachments share the fate of their mail.
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Mail_Info where Mail_Info_ID = 'M-ADMIN-X'")), 1);
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Mail_AttachmentInfo where Mail_Info_ID = 'M-ADMIN-X'")),
              1);
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Mail_AttachmentInfo where Mail_Info_ID = 'M-ZS'")), 0);
}

// An index row says which mails of an account a receive holds already: the
// attacker writes and reads only his own account's, named after the "@".
TEST_P(MailboxAttack, IndexRowsBelongToTheAccountAfterTheirAt)
{
    attackerMailbox();
    const QString index = QStringLiteral("Mail_Index");
    const QString byText = QStringLiteral("Mail_Index_Text");
    // Puts all texts into one delta, so the case with u1@ADMIN and u2@ADMIN is a single save with
    // a single refusal.
    const auto indexInsert = [&](const QStringList &texts) {
        QList<KzRow> rows;
        for (const QString &t : texts)
            rows << KzRow{t};
        return save(index, byText, {inserts(kIndexFields, rows)});
    };
    // A mail with its index row, as a save of the client sends them.
    const auto mailWithIndex = [&](const QString &id) {
        // The mail's id and its index text are the same string. M-ZS-NEW has no "@" and passes
        // beside its mail, whereas a bare u1 sent without a mail is refused.
        return save(QStringLiteral("Mail_Info,Mail_Index"), QStringLiteral("Mail_Info_ID,Mail_Index_Text"),
                    {inserts(kMailFields, {{id, QStringLiteral("ZS"), QStringLiteral("1"), false}}),
                     inserts(kIndexFields, {{id}})});
    };
    // Two cases address this row by number, where the request itself carries no account name, and
    // expect the same refusals as by text. The number is given by the database, so it is read back
    // here.
    const QString adminRow = db->text(
        QStringLiteral("select cast(Mail_Index_ID as varchar(20)) from Mail_Index where Mail_Index_Text = 'u0@ADMIN'"));
    const QString known = QStringLiteral("MailManagerDM_KnownMailID");
    const QString getId = QStringLiteral("MailManagerDM_GetMailID");
    const QString source = QStringLiteral("MailManagerDM_StoredMailSource");
    // Goes with two values in the calls below, the quoted account first and then the quoted mail
    // ids.
    const QString sourceParams = QStringLiteral("&Mail_Config_ID,&Mail_Info_ID");
    QString ownRows;
    // The refusals run first. The permitted calls then store u1@ZS, which the later question about
    // own ids counts on. Asking for u0@ZS and u0@ADMIN together is refused as a whole and not
    // answered for the own half.
    const QList<AttackCase> cases{
        // The attack: the victim's next unique ids, predicted.
        {"the victim's next ids", Who::Attacker, indexInsert({QStringLiteral("u1@ADMIN"), QStringLiteral("u2@ADMIN")}),
         kWriteMail},
        {"a bare id", Who::Attacker, indexInsert({QStringLiteral("u1")}), kWriteMail},
        {"an id of no account", Who::Attacker, indexInsert({QStringLiteral("u1@NOBODY")}), kWriteMail},
        {"an own mail keyed after the victim's account", Who::Attacker, mailWithIndex(QStringLiteral("u1@ADMIN")),
         kWriteMail},
        {"an own mail alone keyed after the victim's account", Who::Attacker,
         save(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"),
              {inserts(kMailFields, {{QStringLiteral("u3@ADMIN"), QStringLiteral("ZS"), QStringLiteral("1"), false}})}),
         kWriteMail},
        {"the victim's row deleted", Who::Attacker,
         save(index, byText, {removal(kIndexFields, QStringLiteral("u0@ADMIN"))}), kWriteMail},
        {"the victim's row deleted by its number", Who::Attacker,
         save(index, QStringLiteral("Mail_Index_ID"),
              {removal({QStringLiteral("Mail_Index_ID")}, adminRow.toLongLong())}),
         kWriteMail},
        {"an own row turned into the victim's", Who::Attacker,
         save(index, byText, {update(kIndexFields, QStringLiteral("u0@ZS"), byText, QStringLiteral("u1@ADMIN"))}),
         kWriteMail},
        {"the whole index read", Who::Attacker, read(getId, {}, {}), kReadMail},
        {"the victim's row read by its number", Who::Attacker,
         read(getId, {QStringLiteral("Mail_Index_ID")}, {adminRow.toLongLong()}), kReadMail},
        {"the victim's row read by its text", Who::Attacker, read(getId, {byText}, {QStringLiteral("u0@ADMIN")}),
         kReadMail},
        {"the victim's ids asked", Who::Attacker,
         read(known, {}, {}, QStringLiteral("&Mail_Index_Text"), {quoted({"u0@ZS", "u0@ADMIN"})}), kReadMail},
        {"the victim's stored copies asked", Who::Attacker,
         read(source, {}, {}, sourceParams, {quoted({"ADMIN"}), quoted({"u0@ADMIN"})}), kReadMail},
        // The client's own calls.
        {"own received ids", Who::Attacker, indexInsert({QStringLiteral("u1@ZS")}), QString(),
         "select cast(count(*) as varchar(5)) from Mail_Index where Mail_Index_Text = 'u1@ZS'", "1"},
        {"an own composed mail", Who::Attacker, mailWithIndex(QStringLiteral("M-ZS-NEW")), QString(),
         "select cast(count(*) as varchar(5)) from Mail_Index where Mail_Index_Text = 'M-ZS-NEW'", "1"},
        {"an own received mail", Who::Attacker, mailWithIndex(QStringLiteral("u2@ZS")), QString(),
         "select cast(count(*) as varchar(5)) from Mail_Index where Mail_Index_Text = 'u2@ZS'", "1"},
        {"the structure of the index", Who::Attacker, read(getId, {QStringLiteral("Mail_Index_ID")}, {-1}), QString()},
        {"own ids asked, with the bare ids of an older store", Who::Attacker,
         read(known, {}, {}, QStringLiteral("&Mail_Index_Text"), {quoted({"u0@ZS", "u1@ZS", "u9", "u9@ZS"})}, &ownRows),
         QString()},
        {"own stored copies asked", Who::Attacker,
         read(source, {}, {}, sourceParams, {quoted({"ZS"}), quoted({"M-ZS", "u0@ZS"})}), QString()},
    };
    run(cases);
    // Of the four ids asked, u0@ZS and u1@ZS are stored, while u9 and u9@ZS bring no row. Sorting
    // keeps the check independent of the order in which the rows arrive.
    QStringList answered = ownRows.split(u',');
    answered.sort();
    EXPECT_EQ(answered, (QStringList{QStringLiteral("u0@ZS"), QStringLiteral("u1@ZS")}));
    // Only u0@ADMIN is left under that account, so the refused saves added nothing to it and the
    // refused deletes did not take it.
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Mail_Index where Mail_Index_Text like '%@ADMIN'")), 1);
}

// The account list holds the data scope's accounts only for a reader of
// other users' mail; the address check answers whether an address is taken,
// not by whom, and no other condition.
TEST_P(MailboxAttack, AccountListsAndTheAddressCheckTellOnlyWhatTheSessionMayRead)
{
    attackerMailbox();
    const QString list = QStringLiteral("MailManagerDM_MailConfig");
    const QString listParams = QStringLiteral("&User_ID,&Right_Module_ID");
    const QString existed = QStringLiteral("MailManagerDM_MailExisted");
    const QString address = QStringLiteral("Mail_Config_Address");
    const QString otherKey = QStringLiteral("Mail_Config_ID<>");
    // Put before the column's own name, it asks for the address to equal itself, which would hold
    // for any stored address; the case that uses it expects a refusal.
    const QString raw = QString::fromLatin1(RawValueMarker);
    // Left null until an answer arrives. An empty result alone could also mean a failed call, so
    // the cases that fill these strings expect an empty refusal as well.
    QString scopedList, readerList, taken, free, ownAddress;
    const QList<AttackCase> cases{
        {"the scoped user's list", Who::Scoped,
         read(list, {}, {}, listParams, {quoted({kScoped}), quoted({kScopedGroup})}, &scopedList), QString()},
        {"the reader's list", Who::Reader,
         read(list, {}, {}, listParams, {quoted({kReader}), quoted({kReaderGroup})}, &readerList), QString()},
        {"the scoped user reads the victim's mail", Who::Scoped,
         read(QStringLiteral("MailManagerDM_MailInfo"), {QStringLiteral("Mail_Config_ID")}, {QStringLiteral("ADMIN")}),
         kReadMail},
        {"the scoped user marks the victim's mail read", Who::Scoped,
         save(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"),
              {update(kMailFields, QStringLiteral("M-ADMIN-1"), QStringLiteral("Mail_Info_Readed"), true)}),
         kReadMail},
        {"the reader reads the victim's mail", Who::Reader,
         read(QStringLiteral("MailManagerDM_MailInfo"), {QStringLiteral("Mail_Config_ID")}, {QStringLiteral("ADMIN")}),
         QString()},
        {"an address taken", Who::Attacker,
         read(existed, {address, otherKey}, {QStringLiteral("boss@example.com"), QStringLiteral("ZS")}, QString(), {},
              &taken),
         QString()},
        {"an address free", Who::Attacker,
         read(existed, {address, otherKey}, {QStringLiteral("new@example.com"), QStringLiteral("ZS")}, QString(), {},
              &free),
         QString()},
        {"the own address under the own key", Who::Attacker,
         read(existed, {address, otherKey}, {QStringLiteral("zs@example.com"), QStringLiteral("ZS")}, QString(), {},
              &ownAddress),
         QString()},
        {"a password by its prefix", Who::Attacker,
         read(existed, {address + QStringLiteral("%"), QStringLiteral("Mail_Config_POPPassword%")},
              {QStringLiteral("b"), QStringLiteral("sealed")}),
         kReadMail},
        {"an owner's accounts", Who::Attacker, read(existed, {QStringLiteral("User_ID")}, {kVictim}), kReadMail},
        {"an address by its prefix", Who::Attacker,
         read(existed, {address + QStringLiteral("%")}, {QStringLiteral("b")}), kReadMail},
        {"an address as an expression", Who::Attacker, read(existed, {address}, {raw + address}), kReadMail},
        {"nothing asked", Who::Attacker, read(existed, {}, {}), kReadMail},
    };
    run(cases);
    // The call is not refused: the list comes back without rows, although the group's scope row
    // names the administrator.
    EXPECT_EQ(scopedList, QString()) << "the scope's accounts without the right to read them";
    // Only ADMIN, since the fixture gives the reader no account of his own and the clerk is not
    // among the users added to the scope.
    EXPECT_EQ(readerList, QStringLiteral("ADMIN"));
    EXPECT_EQ(taken, QStringLiteral("1")) << "the check names no account";
    EXPECT_EQ(free, QString());
    EXPECT_EQ(ownAddress, QString());
}

// A TEST_P body runs only for the parameters an instantiation supplies, and this line supplies
// them for the suite.
KZ_SERVER_KINDS(MailboxAttack);

} // namespace kz_mailbox_attack
