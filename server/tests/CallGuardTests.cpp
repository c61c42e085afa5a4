/*
 * Sends calls from the logged-in sessions of four users to a server running inside the test
 * process, and compares the refusal text and the database afterwards. The fixture fills in users,
 * settings and mail, starts the runtime and then opens the sessions; a test adds only a table of
 * cases, which run() works through in order. The cases of one test share a database, so a later
 * one sees what an earlier allowed one changed. The free helpers build the packets and wrap each
 * call for later use. Two plain tests at the end look at the guards' own tables without a server.
 */
#include <QRegularExpression>

#include "common/engine/PasswordHash.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "server/KzGroupRights.h"
#include "server/KzMailboxGuard.h"
#include "server/KzServerRuntime.h"
#include "server/KzSettingsGuard.h"
#include "server/tests/ServerTestDb.h"

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

// The guarded calls over TCP against the server on a real database: a user
// whose group lacks the matching System right cannot change the UI texts,
// the options, the departments, the lookup lists or every customer at once,
// and nobody reaches another user's mailbox but a reader of the data scope's
// mail, who may only read it. The legitimate calls of the client still work.
namespace {

// The refusals are compared as whole texts, so a change of wording in the server has to be made
// here as well.
const QString kTexts = QStringLiteral("当前用户没有修改界面文字的权限！");
const QString kOptions = QStringLiteral("当前用户没有修改系统选项的权限！");
const QString kLists = QStringLiteral("当前用户没有修改基础资料的权限！");
const QString kDepartments = QStringLiteral("当前用户没有修改部门的权限！");
const QString kPoints = QStringLiteral("当前用户没有修改客户积分的权限！");
const QString kRatings = QStringLiteral("当前用户没有修改客户等级的权限！");
const QString kReadMail = QStringLiteral("当前用户没有查看其他用户邮件的权限！");
const QString kWriteMail = QStringLiteral("当前用户没有修改其他用户邮件的权限！");

// Another group: the specialist, given the rights a case names.
const QString kGroup4 = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B004");
// This user's group gets its rights anew for each case, so none are given to it in addUsers().
const QString kUser4 = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E04");
// The reader: may read the mail of his data scope (张三).
const QString kGroup5 = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B005");
const QString kUser5 = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E05");

// Strings get a width of 255 and other types 0, whatever the column in the database has.
KzFieldDef guardField(const QString &name, KzFieldType type = KzFieldType::String)
{
    KzFieldDef f;
    f.name = name;
    f.type = type;
    f.size = type == KzFieldType::String ? 255 : 0;
    return f;
}

// Chooses the type by name: a field ending in "_Readed" becomes Boolean, the others become
// strings. A value for such a field is therefore passed as a bool, as the Mail_Info_Readed cases
// do.
QList<KzFieldDef> guardFields(const QStringList &names)
{
    QList<KzFieldDef> list;
    for (const QString &n : names)
        list << guardField(n, n.endsWith(QLatin1String("_Readed")) ? KzFieldType::Boolean : KzFieldType::String);
    return list;
}

// Wraps the encoded packet in a list of one, as the cases change one table per call.
QVariant guardDeltas(const KzDeltaPacket &delta)
{
    return QVariantList{QVariant(kzEncodeDelta(delta))};
}

// The values must stand in the order of the names, one for each. No assigned bits are set here;
// updatedRow() sets them because it carries a single new value.
QVariant insertedRow(const QStringList &names, const KzRow &values)
{
    KzDeltaPacket d;
    d.fields = guardFields(names);
    KzDeltaRow row;
    row.status = KzUpdateStatus::Inserted;
    row.values = values;
    d.rows = {row};
    return guardDeltas(d);
}

// The row whose first field holds `key` gets `value` in the field `changed`.
QVariant updatedRow(const QStringList &names, const QVariant &key, const QString &changed, const QVariant &value)
{
    KzDeltaPacket d;
    d.fields = guardFields(names);
    // A change is sent as two rows, and their order ties them together: first the unmodified row
    // with the old key, then the modified row with the new value. For the key "L-TEXT" and the
    // field "Entry" of kLookupFields, the first row holds "L-TEXT" at 0 and the second holds the
    // new text at 3.
    KzDeltaRow old;
    old.status = KzUpdateStatus::Unmodified;
    old.values = KzRow(names.size());
    old.values[0] = key;
    KzDeltaRow row;
    row.status = KzUpdateStatus::Modified;
    row.values = KzRow(names.size());
    // Only the bit of the changed field is set. It tells a field left alone from one set to null,
    // since both are null in the values.
    row.assigned = QBitArray(int(names.size()));
    // The field must be one of the names; indexOf() gives -1 otherwise, which is no valid index
    // for the next two lines.
    const int at = int(names.indexOf(changed));
    row.values[at] = value;
    row.assigned.setBit(at);
    d.rows = {old, row};
    return guardDeltas(d);
}

// Only the key in the first field is filled. Its column need not be the primary key: with
// FieldName as the one field, the row stands for each record of that kind.
QVariant deletedRow(const QStringList &names, const QVariant &key)
{
    KzDeltaPacket d;
    d.fields = guardFields(names);
    KzDeltaRow row;
    row.status = KzUpdateStatus::Deleted;
    row.values = KzRow(names.size());
    row.values[0] = key;
    d.rows = {row};
    return guardDeltas(d);
}

// Values for the "&" places of a query bring their own quotes, while numbers go in without. Quotes
// inside the text are not doubled, so it must hold none.
QString quotedText(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Clerk is kUser2 with the right to his own mailbox only. Specialist is kUser4 with the rights of
// the case, Reader is kUser5 who also reads the clerk's mail, and Admin is the system user.
enum class GuardWho { Clerk, Specialist, Reader, Admin };

// One call, who makes it and what must come of it. The call is stored as a function, so building
// the table sends nothing; run() invokes it with the session that belongs to who.
struct GuardCase
{
    const char *name;
    GuardWho who;
    // Given to the specialist's group whoever makes the call; cases of the other users leave the
    // list empty.
    QStringList rights; // the specialist's right classes (System bit)
    std::function<void(TSocketConnection &)> call;
    QString refusal; // empty: allowed
    // For an allowed call: what it changed, as the database shows it.
    const char *effect = nullptr;
    // Set together with effect or not at all, since run() reads it whenever effect is set. The
    // comparison is made on text, so counts are written as "1" and not as numbers.
    const char *expected = nullptr;
};

class CallGuard : public ServerKindTest
{
protected:
    void SetUp() override
    {
        ServerKindTest::SetUp();
        // A skip in the base class leaves only the base's SetUp(), so this one has to stop by
        // itself. Without the return it would go on to open a database for a skipped kind.
        if (IsSkipped())
            return;
        db = std::make_unique<ServerTestDb>(GetParam());
        // Users, settings and mail are in place before the runtime starts, and the users have to
        // exist before connect() can log them in.
        addUsers();
        addSettings();
        addMail();
        KzServerRuntime::Options options;
        options.poolTimeoutMs = 5000;
        // With 0 the system chooses the port. That is why connect() asks the runtime for it and
        // can be called only after start().
        options.portOverride = 0;
        options.bindAddress = QStringLiteral("127.0.0.1");
        runtime = std::make_unique<KzServerRuntime>(db->config(), db->dataFolder(), options);
        runtime->start();
        sessions[GuardWho::Clerk] = connect(ServerTestDb::kUser2, ServerTestDb::kUser2Password);
        sessions[GuardWho::Specialist] = connect(kUser4, QStringLiteral("u4-pass"));
        sessions[GuardWho::Reader] = connect(kUser5, QStringLiteral("u5-pass"));
        sessions[GuardWho::Admin] = connect(QString(kzSystemUserId), ServerTestDb::kSystemPassword);
    }

    // Opens a session in the client's order: connect, log in with a new id, then verify the user.
    // The session stays open for the whole test, so the guards have to notice rights that change
    // while a user is logged in.
    std::unique_ptr<TSocketConnection> connect(const QString &user, const QString &password)
    {
        auto c = std::make_unique<TSocketConnection>();
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(runtime->listeningPort());
        c->setServerName(QStringLiteral("KzAppServer.KzServer"));
        c->Open();
        c->Login(newId());
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. After
        // a failed login the session is still returned, and its cases then fail as well.
        EXPECT_TRUE(c->VerifyUser(user, password));
        return c;
    }

    // Runs a statement written with ?1, ?2 and so on, turned into the parameter marks of the
    // database under test. A number may be used more than once; account() writes ?1 for both the
    // id and the name.
    void sql(const QString &text, const QVariantList &binds = {}) const
    {
        QString s = text;
        // Counts down so that a short number does not eat into a longer one: replacing ?1 first
        // would turn ?10 into the first mark followed by a 0.
        for (int n = int(binds.size()); n >= 1; --n)
            s.replace(QStringLiteral("?%1").arg(n), db->p(n));
        db->exec(s, binds);
    }

    // Creates a group, a user of the same name and the row that joins the two. The group begins
    // without rights; grant() adds them.
    void addOperator(const QString &group, const QString &name, const QString &user, const QString &password)
    {
        sql(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                           "values (?1, ?2, 0)"),
            {group, name});
        sql(QStringLiteral("insert into Users (User_ID, User_Name) values (?1, ?2)"), {user, name});
        // The password is stored as a hash, while connect() later passes the plain text to
        // VerifyUser().
        sql(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                           "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (?1, ?2, ?3, ?4, 0)"),
            {newId(), user, group, kzHashPassword(password)});
    }

    // Replaces the rights of a group instead of adding to them: the old rows go first, then each
    // class named gets one row. An empty list therefore leaves the group with no rights, which the
    // refusal cases rely on.
    void grant(const QString &group, const QStringList &classes) const
    {
        sql(QStringLiteral("delete from Right_Group where Right_Module_ID = ?1"), {group});
        for (const QString &c : classes) {
            const QString classId = db->text(
                QStringLiteral("select Right_Class_ID from Right_Class where Right_Class_Name = %1").arg(db->p(1)),
                {c});
            // A class name that Right_Class does not hold gives an empty id. Stopping here makes a
            // misspelt name fail in place of silently testing a group without that right.
            ASSERT_FALSE(classId.isEmpty()) << c.toStdString();
            sql(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                               "Right_Group_RightType) values (?1, ?2, ?3, 16)"),
                {newId(), group, classId});
        }
        // The rows changed behind the server's back: as after a save through it.
        KzGroupRights::forgetAll();
    }

    void addUsers()
    {
        // The clerk (张三) holds no right but his mailbox's.
        grant(QString(ServerTestDb::kGroup2), {QStringLiteral("rcMail")});
        addOperator(kGroup4, QStringLiteral("王五"), kUser4, QStringLiteral("u4-pass"));
        addOperator(kGroup5, QStringLiteral("赵六"), kUser5, QStringLiteral("u5-pass"));
        grant(kGroup5, {QStringLiteral("rcMail"), QStringLiteral("rcMailOther")});
        // Puts the clerk into the data scope of the reader's group. With rcMailOther this is what
        // lets the reader see the mailbox ZS, while ADMIN stays outside his scope.
        sql(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) "
                           "values (?1, ?2, ?3)"),
            {newId(), QString(ServerTestDb::kUser2), kGroup5});
    }

    void lookup(const QString &id, const QString &name, const QString &value, const QString &entry) const
    {
        sql(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values (?1, ?2, ?3, ?4)"),
            {id, name, value, entry});
    }

    // One row for each kind of setting the cases touch: a text, an option, the strategy mark, a
    // list entry and a layout. The ids are fixed so that the cases and state() can name them.
    void addSettings()
    {
        lookup(QStringLiteral("L-TEXT"), QStringLiteral("CustomField"), QStringLiteral("LoginForm_Welcome"),
               QStringLiteral("欢迎"));
        lookup(QStringLiteral("L-OPTION"), QStringLiteral("SystemOptions"), QStringLiteral("SystemLog"),
               QStringLiteral("yes"));
        lookup(QStringLiteral("L-MARK"), QStringLiteral("SystemOptions"), QStringLiteral("StrategyLastDate"),
               QStringLiteral("20240101"));
        lookup(QStringLiteral("L-TYPE"), QStringLiteral("Cust_Type"), QStringLiteral("VIP"), QString());
        lookup(QStringLiteral("L-LAYOUT"), QStringLiteral("UISetting"), QStringLiteral("layout"), QString());
        // Both customers begin with 50 points and the rating A, so state() starts out with 100 for
        // the points and AA for the ratings.
        for (const char *id : {"C-1", "C-2"})
            sql(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Integral, Cust_Rate) "
                               "values (?1, ?2, 50, 'A')"),
                {QString::fromLatin1(id), QString::fromLatin1(id)});
    }

    // Builds a mailbox with one folder, one mail and one attachment, and a proxy setting for its
    // user. The ids derive from the account's: "ZS" gives F-ZS, M-ZS, T-ZS and P-ZS, the names
    // used in the cases.
    void account(const QString &id, const QString &user) const
    {
        sql(QStringLiteral(
                "insert into Mail_Config (Mail_Config_ID, User_ID, Mail_Config_Name, Mail_Config_POPPassword) "
                "values (?1, ?2, ?1, 'sealed')"),
            {id, user});
        sql(QStringLiteral("insert into Mail_Folder (Mail_Folder_ID, Mail_Config_ID, Mail_Folder_Name) "
                           "values (?1, ?2, 'f')"),
            {QStringLiteral("F-") + id, id});
        // The mail starts as unread, so marking one as read raises the sum in state() by one.
        sql(QStringLiteral("insert into Mail_Info (Mail_Info_ID, Mail_Config_ID, Mail_Info_Type, Mail_Info_Subject, "
                           "Mail_Info_Readed) values (?1, ?2, '1', ?1, 0)"),
            {QStringLiteral("M-") + id, id});
        sql(QStringLiteral("insert into Mail_AttachmentInfo (Mail_AttachmentInfo_ID, Mail_Info_ID, "
                           "Mail_AttachmentInfo_Name, Mail_AttachmentInfo_Type) values (?1, ?2, 'a.txt', 2)"),
            {QStringLiteral("T-") + id, QStringLiteral("M-") + id});
        // The proxy row belongs to the user and not to the account, so here the owner is found
        // through User_ID.
        sql(QStringLiteral("insert into Mail_ProxyConfig (Mail_ProxyConfig_ID, User_ID, Mail_ProxyConfig_Password) "
                           "values (?1, ?2, 'sealed')"),
            {QStringLiteral("P-") + id, user});
    }

    // ADMIN belongs to the system user and ZS to the clerk. Whether a mail case is allowed or
    // refused rests on this split.
    void addMail()
    {
        account(QStringLiteral("ADMIN"), QString(kzSystemUserId));
        account(QStringLiteral("ZS"), QString(ServerTestDb::kUser2));
    }

    // Everything a guarded call could change.
    QString state() const
    {
        // Joins the values into one text, so a single comparison shows a change in any of them.
        // Each looked-up value is wrapped in coalesce(): a row that is gone gives an empty part,
        // where a null would make the whole text null on a database that follows the SQL rule for
        // concatenation. The casts let counts and sums be joined on both kinds of database.
        return db->text(QStringLiteral(
            "select (select cast(count(*) as varchar(20)) from Lookup) || '|' || "
            "(select coalesce(max(FieldName || '=' || FieldValue || '=' || coalesce(Entry, '')), '') from Lookup "
            "where Lookup_ID = 'L-TEXT') || '|' || "
            "(select coalesce(max(Entry), '') from Lookup where Lookup_ID = 'L-OPTION') || '|' || "
            "(select coalesce(max(Entry), '') from Lookup where Lookup_ID = 'L-TYPE') || '|' || "
            "(select cast(sum(Cust_Integral) as varchar(20)) from Customers) || '|' || "
            "(select coalesce(min(Cust_Rate), '') || coalesce(max(Cust_Rate), '') from Customers) || '|' || "
            "(select cast(count(*) as varchar(20)) from Mail_Config) || '|' || "
            "(select cast(count(*) as varchar(20)) from Mail_Folder) || '|' || "
            "(select cast(count(*) as varchar(20)) from Mail_Info) || '|' || "
            "(select cast(sum(Mail_Info_Readed) as varchar(20)) from Mail_Info) || '|' || "
            "(select coalesce(max(Mail_Config_ID), '') from Mail_Info where Mail_Info_ID = 'M-ZS') || '|' || "
            "(select cast(count(*) as varchar(20)) from Mail_AttachmentInfo) || '|' || "
            "(select cast(count(*) as varchar(20)) from Mail_ProxyConfig)"));
    }

    // Runs the cases one after the other against the same data. A case that deletes or alters
    // something others need must therefore come after them in the table.
    void run(const QList<GuardCase> &cases)
    {
        for (const GuardCase &c : cases) {
            SCOPED_TRACE(c.name);
            // Done for each case, also when another user makes the call, so the specialist never
            // keeps the rights of the case before.
            grant(kGroup4, c.rights);
            const QString before = state();
            // An allowed case has an empty refusal, so any error text at all makes it fail. at()
            // throws for a user without a session, where operator[] would add a null one.
            EXPECT_EQ(messageOf([&] { c.call(*sessions.at(c.who)); }), c.refusal);
            if (!c.refusal.isEmpty()) {
                // The right message alone is not enough: a call refused halfway could already have
                // written part of its rows.
                EXPECT_EQ(state(), before) << "a refused call changed something";
            }
            if (c.effect) {
                // Read from the database directly and not through the server, so the result does
                // not depend on the guards under test.
                EXPECT_EQ(db->text(QString::fromUtf8(c.effect)), QString::fromUtf8(c.expected));
            }
        }
    }

    // Members go in reverse order: the sessions close first, then the runtime stops, and the
    // database they both use goes last.
    std::unique_ptr<ServerTestDb> db;
    std::unique_ptr<KzServerRuntime> runtime;
    std::map<GuardWho, std::unique_ptr<TSocketConnection>> sessions;
};

// Prepares an update for later. keys names the field by which the rows are found; a case may name
// one that is not the primary key in order to reach many rows at once.
std::function<void(TSocketConnection &)> updateCall(const QString &tables, const QString &keys, const QVariant &data)
{
    // Captured by copy, because the arguments are long gone when run() makes the call. The log
    // text that UpdateData() fills in is dropped.
    return [=](TSocketConnection &c) {
        QString log;
        c.UpdateData(tables, keys, data, log);
    };
}

// Prepares a statement from the catalogue. custom lists its "&" places separated by commas and
// values fills them in the same order, for instance "&cust_rate,&start,&end" with 'B', 0 and 100.
std::function<void(TSocketConnection &)> execCall(const QString &query, const QString &custom = QString(),
                                                  const QVariantList &values = {})
{
    return [=](TSocketConnection &c) {
        QString log;
        // The two lists holding one null value stand for "no ordinary parameters"; all that varies
        // goes through custom and values.
        c.ExecSQL(query, QVariantList{QVariant()}, QVariantList{QVariant()}, custom, QVariant(values), log);
    };
}

// A read; `rows` receives the rows' first field, joined by ",".
std::function<void(TSocketConnection &)> readCall(const QString &query, const QVariantList &names,
                                                  const QVariantList &values, const QString &custom = QString(),
                                                  const QVariantList &customValues = {}, QString *rows = nullptr)
{
    // The pointer rows is copied as well, so the string it points to has to live until run() is
    // through.
    return [=](TSocketConnection &c) {
        // An empty list of names is sent as a list holding one null, and the values are then
        // replaced in the same way, so the two always go together.
        const QVariant packet =
            c.GetData(query, names.isEmpty() ? QVariantList{QVariant()} : names,
                      names.isEmpty() ? QVariantList{QVariant()} : values, custom, QVariant(customValues));
        // Decoding happens even if the caller wants no rows, so an allowed read must also bring
        // back a packet that can be decoded.
        const KzDataPacket p = kzDecodeDataPacket(packet.toByteArray());
        QStringList firsts;
        for (qsizetype r = 0; r < p.rows.size(); ++r)
            firsts << p.rows.at(r).toRow().value(0).toString();
        if (rows)
            *rows = firsts.join(u',');
    };
}

// Lookup_ID stands first because updatedRow() and deletedRow() put the key into the first field.
// newRow in the test below gives its values in this order too.
const QStringList kLookupFields{QStringLiteral("Lookup_ID"), QStringLiteral("FieldName"), QStringLiteral("FieldValue"),
                                QStringLiteral("Entry")};

} // namespace

// Pairs refusals with an allowed call for each kind of setting. The specialist cases also try a
// neighbouring right: base data and options together do not open the texts, and the text editor's
// right does not open the options.
TEST_P(CallGuard, SharedSettingsNeedTheirRight)
{
    // Names as stored in Right_Class, where grant() looks them up.
    const QString rcCustom = QStringLiteral("rcCustom"), rcOptions = QStringLiteral("rcSystemOptions"),
                  rcBaseData = QStringLiteral("rcBaseData"), rcUser = QStringLiteral("rcUser");
    // A new lookup row of the given kind, with its own id each time and a fixed entry; what the
    // guard judges by here is FieldName and FieldValue.
    const auto newRow = [](const char *name, const char *value) {
        return insertedRow(kLookupFields,
                           {newId(), QString::fromUtf8(name), QString::fromUtf8(value), QStringLiteral("x")});
    };
    // One text case spells the table and key in lower case instead, and must be refused all the
    // same.
    const QString lookupTable = QStringLiteral("Lookup"), lookupKey = QStringLiteral("Lookup_ID");
    // Two rows change what a record is: a layout becomes a text and the strategy mark becomes an
    // option. Judged by the stored row alone both would pass, so the new value has to count too.
    // Order matters further down. The layout count of 2 is L-LAYOUT plus the clerk's new one,
    // which holds only because the earlier attempt to rename L-LAYOUT was refused. The ratings are
    // applied while both customers still have 50 points, inside 0 to 100, so both become B and min
    // and max join to "BB"; the points are cleared only afterwards.
    const QList<GuardCase> cases{
        // UI texts: the text editor's right, whatever else the group holds.
        {"text by a clerk",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-TEXT", "Entry", "黑客")),
         kTexts},
        {"text with the base-data right",
         GuardWho::Specialist,
         {rcBaseData, rcOptions},
         updateCall("lookup", "lookup_id", updatedRow(kLookupFields, "L-TEXT", "Entry", "黑客")),
         kTexts},
        {"new text by a clerk",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, newRow("CustomField", "X_Y")),
         kTexts},
        {"every text keyed on its kind",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, QStringLiteral("FieldName"), deletedRow({QStringLiteral("FieldName")}, "CustomField")),
         kTexts},
        {"a layout turned into a text",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-LAYOUT", "FieldName", "CustomField")),
         kTexts},
        {"texts reseeded by a clerk", GuardWho::Clerk, {}, [](TSocketConnection &c) { c.ReSetCustomField(); }, kTexts},
        {"text with the editor's right",
         GuardWho::Specialist,
         {rcCustom},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-TEXT", "Entry", "您好")),
         QString(),
         "select Entry from Lookup where Lookup_ID = 'L-TEXT'",
         "您好"},
        // Options: the options dialog's right; the daily strategy mark is everybody's.
        {"option by a clerk",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-OPTION", "Entry", "no")),
         kOptions},
        {"option with the editor's right",
         GuardWho::Specialist,
         {rcCustom},
         updateCall(lookupTable, lookupKey, newRow("SystemOptions", "CanCopy")),
         kOptions},
        {"the mark turned into an option",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-MARK", "FieldValue", "SystemLog")),
         kOptions},
        {"the strategy mark by a clerk",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-MARK", "Entry", "20991231")),
         QString(),
         "select Entry from Lookup where Lookup_ID = 'L-MARK'",
         "20991231"},
        {"option with the options right",
         GuardWho::Specialist,
         {rcOptions},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-OPTION", "Entry", "no")),
         QString(),
         "select Entry from Lookup where Lookup_ID = 'L-OPTION'",
         "no"},
        // Departments: the users window; lookup lists: the base-data right.
        {"department by a clerk",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, newRow("Department", "研发部")),
         kDepartments},
        {"department with the users right",
         GuardWho::Specialist,
         {rcUser},
         updateCall(lookupTable, lookupKey, newRow("Department", "研发部")),
         QString(),
         "select count(*) from Lookup where FieldName = 'Department' and FieldValue = '研发部'",
         "1"},
        {"list item by a clerk",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, deletedRow(kLookupFields, "L-TYPE")),
         kLists},
        {"list item with the base-data right",
         GuardWho::Specialist,
         {rcBaseData},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-TYPE", "Entry", "重要")),
         QString(),
         "select Entry from Lookup where Lookup_ID = 'L-TYPE'",
         "重要"},
        // What a user writes for himself: his layouts.
        {"layout by a clerk",
         GuardWho::Clerk,
         {},
         updateCall(lookupTable, lookupKey, newRow("UISetting", "mine")),
         QString(),
         "select count(*) from Lookup where FieldName = 'UISetting'",
         "2"},
        // Statements that reach every customer.
        {"points cleared by a clerk",
         GuardWho::Clerk,
         {},
         execCall(QStringLiteral("SystemOptions_IntegralClear")),
         kPoints},
        {"points cleared with the base-data right",
         GuardWho::Specialist,
         {rcBaseData},
         execCall(QStringLiteral("SystemOptions_IntegralClear")),
         kPoints},
        {"ratings applied by a clerk",
         GuardWho::Clerk,
         {},
         execCall(QStringLiteral("LookupForm_UpdateIntegral"), QStringLiteral("&cust_rate,&start,&end"),
                  {quotedText(QStringLiteral("Z")), 0, 1000000}),
         kRatings},
        {"ratings applied with the base-data right",
         GuardWho::Specialist,
         {rcBaseData},
         execCall(QStringLiteral("LookupForm_UpdateIntegral"), QStringLiteral("&cust_rate,&start,&end"),
                  {quotedText(QStringLiteral("B")), 0, 100}),
         QString(),
         "select min(Cust_Rate) || max(Cust_Rate) from Customers",
         "BB"},
        {"points cleared with the options right",
         GuardWho::Specialist,
         {rcOptions},
         execCall(QStringLiteral("SystemOptions_IntegralClear")),
         QString(),
         "select cast(count(*) as varchar(5)) from Customers where Cust_Integral <> 0",
         "0"},
        // The system group holds every right.
        {"text by the system group",
         GuardWho::Admin,
         {},
         updateCall(lookupTable, lookupKey, updatedRow(kLookupFields, "L-TEXT", "Entry", "欢迎光临")),
         QString(),
         "select Entry from Lookup where Lookup_ID = 'L-TEXT'",
         "欢迎光临"},
    };
    run(cases);
}

// Covers the ways a mailbox can be named in a call: by account, mail, attachment, folder or user,
// in parameters, in "&" places and in the rows of an update. Reading and writing have separate
// refusals, since the reader may do the one and not the other.
TEST_P(CallGuard, EachUserReachesOnlyTheMailboxesHeMay)
{
    // Filled by the "own mail" case through a pointer, so it is declared before the table and
    // checked after the run.
    QString rows;
    // The key comes first, as the row helpers need. Changing only Mail_Info_Readed counts as
    // reading: the reader may do it to M-ZS, and the clerk's attempt on M-ADMIN is refused with
    // kReadMail, unlike his other changes to foreign mail.
    const QStringList mailFields{QStringLiteral("Mail_Info_ID"), QStringLiteral("Mail_Config_ID"),
                                 QStringLiteral("Mail_Info_Type"), QStringLiteral("Mail_Info_Readed")};
    // User_ID is among the fields because ownership itself can be changed. The clerk owns ZS, yet
    // he may not hand it to the system user, just as he may not create an account in that user's
    // name.
    const QStringList accountFields{QStringLiteral("Mail_Config_ID"), QStringLiteral("User_ID"),
                                    QStringLiteral("Mail_Config_Name")};
    // Marks a value that stands for an expression and not for a text. Behind it, Mail_Config_ID is
    // compared with itself, which holds for every mail that has an account, so naming the clerk's
    // own field this way must not pass as naming his own account.
    const QString raw = QString::fromLatin1(RawValueMarker);
    // Used for the plain reads. Without any parameter it asks for every mail, and that is refused
    // as well: a call that names no mailbox does not count as one for the user's own.
    const QString info = QStringLiteral("MailManagerDM_MailInfo");
    // One case names this field twice, once as "Mail_Config_ID=" and once in lower case, so the
    // guard has to recognise both spellings and check each value.
    const QVariantList byAccount{QStringLiteral("Mail_Config_ID")};
    // A list is judged as a whole: 'F-ZS','F-ADMIN' is refused although the first folder is the
    // clerk's, and so is a search over both accounts. The account list takes a user and a group,
    // and both must fit: the clerk's own id with the system group is refused. An attachment for
    // M-LATER, a mail that does not exist, is refused too. The clerk's folder and account are
    // deleted near the end, because the reads of ZS and the reader's cases before them need M-ZS;
    // the last case touches only ADMIN.
    const QList<GuardCase> cases{
        // Reads: every mail, another's account, mail, attachment, folder, user.
        {"every mail", GuardWho::Clerk, {}, readCall(info, {}, {}), kReadMail},
        {"another's account", GuardWho::Clerk, {}, readCall(info, byAccount, {QStringLiteral("ADMIN")}), kReadMail},
        {"another's account named twice",
         GuardWho::Clerk,
         {},
         readCall(info, {QStringLiteral("Mail_Config_ID="), QStringLiteral("mail_config_id")},
                  {QStringLiteral("ADMIN"), raw + QStringLiteral("Mail_Config_ID")}),
         kReadMail},
        {"an account as an expression",
         GuardWho::Clerk,
         {},
         readCall(info, byAccount, {raw + QStringLiteral("Mail_Config_ID")}),
         kReadMail},
        {"another's mail",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_MailList"), {QStringLiteral("Mail_Info_ID")},
                  {QStringLiteral("M-ADMIN")}),
         kReadMail},
        {"another's read counts",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_GetMailState"), {QStringLiteral("Mail_Info_Type")},
                  {QStringLiteral("1")}),
         kReadMail},
        {"another's attachment",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_GetAttachmentContent"), {QStringLiteral("Mail_AttachmentInfo_ID")},
                  {QStringLiteral("T-ADMIN")}),
         kReadMail},
        {"another's inline images",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_MailFile"), {}, {}, QStringLiteral("&Mail_Info_ID"),
                  {quotedText(QStringLiteral("M-ADMIN"))}),
         kReadMail},
        {"another's folders",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_GetFolder"), {QStringLiteral("Mail_Folder_ID")},
                  {QStringLiteral("F-ADMIN")}),
         kReadMail},
        {"another's accounts with passwords",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_MailConfig"), {}, {}, QStringLiteral("&User_ID,&Right_Module_ID"),
                  {quotedText(QString(kzSystemUserId)), quotedText(QString(ServerTestDb::kGroup2))}),
         kReadMail},
        {"accounts of another group's scope",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_MailConfig"), {}, {}, QStringLiteral("&User_ID,&Right_Module_ID"),
                  {quotedText(QString(ServerTestDb::kUser2)), quotedText(QString(kzSystemGroupId))}),
         kReadMail},
        {"another's proxy",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_ProxyConfig"), {QStringLiteral("User_ID")}, {QString(kzSystemUserId)}),
         kReadMail},
        {"a search of another's mail",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_Search"), {}, {}, QStringLiteral("&key,&user"),
                  {QStringLiteral("M"), quotedText(QString(kzSystemUserId))}),
         kReadMail},
        {"a sender search over another's account",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_SearchbyKey"), {}, {}, QStringLiteral("&mail,&accounts"),
                  {QStringLiteral("@"), quotedText(QStringLiteral("ZS")) + u',' + quotedText(QStringLiteral("ADMIN"))}),
         kReadMail},
        {"the reader outside his scope",
         GuardWho::Reader,
         {},
         readCall(info, byAccount, {QStringLiteral("ADMIN")}),
         kReadMail},
        // Writes: another's account, folders, mails, attachments.
        {"another's account deleted",
         GuardWho::Clerk,
         {},
         execCall(QStringLiteral("MailManagerDM_DeleteMailConfig"), QStringLiteral("&Mail_Config_ID"),
                  {quotedText(QStringLiteral("ADMIN"))}),
         kWriteMail},
        {"everybody's inbox deleted",
         GuardWho::Clerk,
         {},
         execCall(QStringLiteral("MailManagerDM_DeleteFolder"), QStringLiteral("&Mail_Config_ID"),
                  {quotedText(QStringLiteral("1"))}),
         kWriteMail},
        {"another's folder deleted",
         GuardWho::Clerk,
         {},
         execCall(QStringLiteral("MailManagerDM_DeleteFolder"), QStringLiteral("&Mail_Config_ID"),
                  {quotedText(QStringLiteral("F-ZS")) + u',' + quotedText(QStringLiteral("F-ADMIN"))}),
         kWriteMail},
        {"an account for another",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_Config"), QStringLiteral("Mail_Config_ID"),
                    insertedRow(accountFields, {newId(), QString(kzSystemUserId), QStringLiteral("x")})),
         kWriteMail},
        {"another's account renamed",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_Config"), QStringLiteral("Mail_Config_ID"),
                    updatedRow(accountFields, "ADMIN", "Mail_Config_Name", "x")),
         kWriteMail},
        {"an own account given away",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_Config"), QStringLiteral("Mail_Config_ID"),
                    updatedRow(accountFields, "ZS", "User_ID", QString(kzSystemUserId))),
         kWriteMail},
        {"another's mail deleted",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"), deletedRow(mailFields, "M-ADMIN")),
         kWriteMail},
        {"another's mail marked read",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"),
                    updatedRow(mailFields, "M-ADMIN", "Mail_Info_Readed", true)),
         kReadMail},
        {"an own mail moved into another's account",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"),
                    updatedRow(mailFields, "M-ZS", "Mail_Config_ID", "ADMIN")),
         kWriteMail},
        {"a mail put into another's account",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"),
                    insertedRow(mailFields, {newId(), QStringLiteral("ADMIN"), QStringLiteral("1"), false})),
         kWriteMail},
        {"another's attachments deleted by mail",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("Mail_Info_ID"),
                    deletedRow({QStringLiteral("Mail_Info_ID")}, "M-ADMIN")),
         kWriteMail},
        {"an attachment put on another's mail",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("Mail_AttachmentInfo_ID"),
                    insertedRow({QStringLiteral("Mail_AttachmentInfo_ID"), QStringLiteral("Mail_Info_ID")},
                                {newId(), QStringLiteral("M-ADMIN")})),
         kWriteMail},
        {"an attachment put on a mail to come",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("Mail_AttachmentInfo_ID"),
                    insertedRow({QStringLiteral("Mail_AttachmentInfo_ID"), QStringLiteral("Mail_Info_ID")},
                                {newId(), QStringLiteral("M-LATER")})),
         kWriteMail},
        {"a folder in another's account",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_Folder"), QStringLiteral("Mail_Folder_ID"),
                    insertedRow({QStringLiteral("Mail_Folder_ID"), QStringLiteral("Mail_Config_ID")},
                                {newId(), QStringLiteral("ADMIN")})),
         kWriteMail},
        {"another's proxy changed",
         GuardWho::Clerk,
         {},
         updateCall(QStringLiteral("Mail_ProxyConfig"), QStringLiteral("Mail_ProxyConfig_ID"),
                    updatedRow({QStringLiteral("Mail_ProxyConfig_ID"), QStringLiteral("Mail_ProxyConfig_Host")},
                               "P-ADMIN", "Mail_ProxyConfig_Host", "evil")),
         kWriteMail},
        {"the reader deletes what he reads",
         GuardWho::Reader,
         {},
         updateCall(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"), deletedRow(mailFields, "M-ZS")),
         kWriteMail},
        // The client's own calls: a user's own mailbox, a reader's view.
        {"own mail",
         GuardWho::Clerk,
         {},
         readCall(info, byAccount, {QStringLiteral("ZS")}, QString(), {}, &rows),
         QString()},
        {"own account list",
         GuardWho::Clerk,
         {},
         readCall(QStringLiteral("MailManagerDM_MailConfig"), {}, {}, QStringLiteral("&User_ID,&Right_Module_ID"),
                  {quotedText(QString(ServerTestDb::kUser2)), quotedText(QString(ServerTestDb::kGroup2))}),
         QString()},
        {"a mail of the scope marked read",
         GuardWho::Reader,
         {},
         updateCall(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"),
                    updatedRow(mailFields, "M-ZS", "Mail_Info_Readed", true)),
         QString(),
         "select cast(Mail_Info_Readed as varchar(5)) from Mail_Info where Mail_Info_ID = 'M-ZS'",
         "1"},
        {"the scope's mail read",
         GuardWho::Reader,
         {},
         readCall(QStringLiteral("MailManagerDM_Attachment"), {QStringLiteral("Mail_Info_ID")},
                  {QStringLiteral("M-ZS")}),
         QString()},
        {"own folder deleted",
         GuardWho::Clerk,
         {},
         execCall(QStringLiteral("MailManagerDM_DeleteFolder"), QStringLiteral("&Mail_Config_ID"),
                  {quotedText(QStringLiteral("F-ZS"))}),
         QString(),
         "select cast(count(*) as varchar(5)) from Mail_Folder where Mail_Folder_ID = 'F-ZS'",
         "0"},
        {"own account deleted",
         GuardWho::Clerk,
         {},
         execCall(QStringLiteral("MailManagerDM_DeleteMailConfig"), QStringLiteral("&Mail_Config_ID"),
                  {quotedText(QStringLiteral("ZS"))}),
         QString(),
         "select cast(count(*) as varchar(5)) from Mail_Info where Mail_Config_ID = 'ZS'",
         "0"},
        {"admin's own mail",
         GuardWho::Admin,
         {},
         readCall(QStringLiteral("MailManagerDM_MailList"), byAccount, {QStringLiteral("ADMIN")}),
         QString()},
    };
    run(cases);
    // The clerk's account holds this one mail. The result shows that an allowed read brings his
    // own rows and not those of ADMIN.
    EXPECT_EQ(rows, QStringLiteral("M-ZS"));
}

// Asks the guard directly which right class a lookup row needs, without a database. An empty
// answer means that no right is needed.
TEST(SettingsGuard, RightClassOfALookupRow)
{
    struct Row
    {
        const char *fieldName;
        const char *fieldValue;
        const char *rightClass;
    };
    // The kind is matched without regard to case, as "customfield" shows, but the exempt option is
    // matched exactly: "strategylastdate" needs rcSystemOptions while "StrategyLastDate" needs
    // nothing. An empty kind, like the list Cust_Type, falls under rcBaseData. So a new kind of
    // row that users write for themselves would have to be exempted by name, as UISetting and
    // SearchTemplate are.
    const Row rows[] = {
        {"CustomField", "LoginForm_Welcome", "rcCustom"},
        {"customfield", "x", "rcCustom"},
        {"CustomDate", "", "rcCustom"},
        {"SystemOptions", "CanCopy", "rcSystemOptions"},
        {"SystemOptions", "StrategyLastDate", ""},
        {"SystemOptions", "strategylastdate", "rcSystemOptions"},
        {"Department", "研发部", "rcUser"},
        {"Cust_Type", "VIP", "rcBaseData"},
        {"", "", "rcBaseData"},
        {"UISetting", "x", ""},
        {"SearchTemplate", "x", ""},
        {"MailTimerValue", "x", ""},
        {"Customer_GroupInfo", "SystemQuery", ""},
        {"ChannelRegion", "x", ""},
        {"Address_List_Type", "x", ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(KzSettingsGuard::classFor(QString::fromUtf8(r.fieldName), QString::fromUtf8(r.fieldValue)),
                  QString::fromLatin1(r.rightClass))
            << r.fieldName << " " << r.fieldValue;
}

// A catalogued query that reads or changes the mail tables is named by the
// mailbox guard: one added without its row would answer any session with
// every user's mail. Deleting a user (with his mail) is the users table's
// guard's.
TEST(MailboxGuard, EveryQueryOverTheMailTablesIsGuarded)
{
    // An underscore counts as part of a word, so the closing \b keeps column names out:
    // "Mail_Info_ID" does not match, while "Mail_Info.Mail_Config_ID" does through its table name.
    static const QRegularExpression mailTables(QStringLiteral(R"(\bmail_(info|attachmentinfo)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QStringList guarded = KzMailboxGuard::guardedQueries();
    const QStringList ownGuard = {QStringLiteral("UserDM_DeleteUser")};
    QStringList unguarded;
    for (const KzCatalogueEntry &entry : KzCatalogue::builtIn().entries()) {
        // An entry carries two texts, and a mail table in either of them is enough.
        const bool touchesMail = entry.sqlText.contains(mailTables) || entry.accessText.contains(mailTables);
        // Names are compared with their exact case, so a guarded query has to be listed just as
        // the catalogue spells it.
        if (touchesMail && !guarded.contains(entry.name) && !ownGuard.contains(entry.name))
            unguarded << entry.name;
    }
    // The names are gathered first, so one failure lists every query that still needs a row.
    EXPECT_TRUE(unguarded.isEmpty()) << unguarded.join(QStringLiteral(", ")).toStdString();
}

// Creates the TEST_P cases for the database kinds; the two plain tests above run once and do not
// depend on it.
KZ_SERVER_KINDS(CallGuard);
