/*
 * Plays writes over TCP as five users against a running server and compares the refusal text and
 * the database afterwards with a table of cases. The fixture fills a fresh database, starts the
 * server on it and opens one session per user. Small builders turn field maps into delta packets
 * and wrap them, or a named statement, into calls that can be replayed on any session. run() then
 * plays each case as each listed user, with a snapshot of the data taken before the call. Within
 * one test the database is shared and allowed writes stay, so the order of cases and of run()
 * calls is part of the test. A last plain test checks, without a server, that the rights table
 * covers the schema.
 */
#include "common/engine/PasswordHash.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzMoney.h"
#include "server/KzCallRights.h"
#include "server/KzReviewGuard.h"
#include "server/KzServerRuntime.h"
#include "server/KzStatementGuard.h"
#include "server/KzTableRights.h"
#include "server/tests/ServerTestDb.h"

#include <QDate>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

// Writes over TCP against the server on a real database: a user without the
// right of a table's operation, a user whose data scope is his own rows, and
// a user without the review right cannot change what the client would not
// let them change; the holders of the rights and the system user can.
namespace {

// The first four texts are taken from the server's own classes, so a change of wording there needs
// no change here. The two delete messages below them are written out and must match the server's
// text character by character, because run() compares whole strings.
const QString kNoRight = KzTableRights::noRightMessage();
const QString kOthers = KzTableRights::otherUsersMessage();
const QString kReviewed = KzReviewGuard::reviewedMessage();
const QString kNoConditions = KzStatementGuard::noConditionsMessage();
const QString kDeleteReviewed = QStringLiteral("该单据已审核，不能删除！");
const QString kCustomerReviewed = QStringLiteral("该客户有已审核的销售单或退货单，不能删除！");

// The limited user: edits customers, sales and expenses of his own.
const QString kGroupLimited = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B014");
const QString kUserLimited = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E14");
// The holder: the review, goods, printing and company rights, and the
// system user's rows in his scope.
const QString kGroupHolder = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B015");
const QString kUserHolder = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E15");
// The mail user: the mail window's right only, his own rows in his scope.
const QString kGroupMailer = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B016");
const QString kUserMailer = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E16");
const QString kAdmin = QString(kzSystemUserId);

// The value is the key both of the fixture's sessions and of a case's refusals. A new user
// therefore needs a session in SetUp, a name in whoName() and an entry in the refusals of each
// case he must not pass, since a missing entry means the call is expected to succeed.
enum class Who { Clerk, Limited, Holder, Admin, Mailer };

// The text goes only into the trace of a failed check. There is no default branch, so a compiler
// that warns about unhandled enum values can point here when Who grows. The return after the
// switch covers a value outside the enum.
const char *whoName(Who who)
{
    switch (who) {
    case Who::Clerk: return "clerk without rights";
    case Who::Limited: return "limited user, own scope";
    case Who::Holder: return "holder of the right";
    case Who::Admin: return "system user";
    case Who::Mailer: return "mail user";
    }
    return "";
}

// Type and size come from the built-in schema, so a packet describes its columns as the schema
// does. An unknown table or column falls back to a String of size 0 instead of failing, which lets
// the case with NoSuchTable build a packet and leave the refusal to the server. The size is filled
// for strings only and is 0 for the other types.
KzFieldDef tableField(const QString &table, const QString &name)
{
    const KzTableDef *def = KzSchema::builtIn().table(table);
    const KzColumnDef *column = def ? def->column(name) : nullptr;
    KzFieldDef f;
    f.name = name;
    f.type = column ? column->type : KzFieldType::String;
    f.size = column && column->type == KzFieldType::String ? column->size : 0;
    return f;
}

// UpdateData gets its data as a list of encoded deltas. The cases here write one table at a time,
// so the list has a single element.
QVariant writeDeltas(const KzDeltaPacket &delta)
{
    return QVariantList{QVariant(kzEncodeDelta(delta))};
}

// Insert of one row with these fields.
QVariant insertDelta(const QString &table, const QVariantMap &values)
{
    KzDeltaPacket d;
    KzDeltaRow row;
    row.status = KzUpdateStatus::Inserted;
    // Field and value are appended in the same pass, so position n of the row belongs to position
    // n of the fields. QVariantMap iterates in key order, not in the order written: {"User_ID",
    // "Cust_ID"} is sent as Cust_ID, then User_ID.
    for (auto it = values.begin(); it != values.end(); ++it) {
        d.fields << tableField(table, it.key());
        row.values << it.value();
    }
    d.rows = {row};
    return writeDeltas(d);
}

// Update of the row keyed `key` = `id`, writing `values`.
QVariant updateDelta(const QString &table, const QString &key, const QString &id, const QVariantMap &values,
                     const QVariantMap &stored = {})
{
    // An update travels as two rows over the same fields, the key at position 0. For PN-1 with
    // Product_Num_Amount 99999 and stored 100, the fields are [Product_Num_ID,
    // Product_Num_Amount], the old row is [PN-1, 100], and the new row holds 99999 at position 1
    // and leaves position 0 unset.
    KzDeltaPacket d;
    d.fields << tableField(table, key);
    for (auto it = values.begin(); it != values.end(); ++it)
        d.fields << tableField(table, it.key());
    KzDeltaRow old;
    old.status = KzUpdateStatus::Unmodified;
    old.values = KzRow(d.fields.size());
    old.values[0] = id;
    int field = 1;
    // A column missing from `stored` gets an invalid QVariant as its old value, although the
    // database may hold something else. The product cost case relies on this: the row has 50, the
    // packet claims no old value, and the holder's write is still expected to go through.
    for (auto it = values.begin(); it != values.end(); ++it, ++field)
        old.values[field] = stored.value(it.key());
    KzDeltaRow row;
    row.status = KzUpdateStatus::Modified;
    row.values = KzRow(d.fields.size());
    // One bit per field. The loop sets bits from 1 on, for the columns in `values`, and bit 0
    // stays clear, so the key is not marked as written. A column needs both its value and its bit.
    row.assigned = QBitArray(int(d.fields.size()));
    int at = 1;
    for (auto it = values.begin(); it != values.end(); ++it, ++at) {
        row.values[at] = it.value();
        row.assigned.setBit(at);
    }
    // The unmodified row comes directly before the modified one. The new row carries no key of its
    // own, so the row it belongs to is known only from the old row in front of it.
    d.rows = {old, row};
    return writeDeltas(d);
}

// One row holding nothing but the key is sent. Neither owner nor review state is in the packet, so
// a refusal of such a delete must rest on what the database stores about that key.
QVariant deleteDelta(const QString &table, const QString &key, const QString &id)
{
    KzDeltaPacket d;
    d.fields << tableField(table, key);
    KzDeltaRow row;
    row.status = KzUpdateStatus::Deleted;
    row.values = {id};
    d.rows = {row};
    return writeDeltas(d);
}

using WriteCall = std::function<void(TSocketConnection &)>;

// Everything is captured by value, because the call runs long after the builder's arguments are
// gone. The packet is also built once and replayed for each user: an id from newId() inside it is
// the same every time, so an insert that two users in a row may make would send the same key
// twice.
WriteCall writeCall(const QString &table, const QString &key, const QVariant &data)
{
    return [=](TSocketConnection &c) {
        QString log;
        c.UpdateData(table, key, data, log);
    };
}

// Without names, one null name and one null value are sent, and `values` is ignored. `custom`
// lists the statement's placeholders, separated by commas, and customValues fills them by
// position. Text among those values has to come quoted already, see sqlQuoted().
WriteCall statementCall(const QString &query, const QVariantList &names = {}, const QVariantList &values = {},
                        const QString &custom = QString(), const QVariantList &customValues = {})
{
    return [=](TSocketConnection &c) {
        QString log;
        c.ExecSQL(query, names.isEmpty() ? QVariantList{QVariant()} : names,
                  names.isEmpty() ? QVariantList{QVariant()} : values, custom, QVariant(customValues), log);
    };
}

// Adds the two outer quotes and nothing else, so the text itself must contain none. C-FREE becomes
// 'C-FREE', the form in which the cases hand text to a statement's placeholders.
QString sqlQuoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Money columns are written as KzMoney and not as a plain integer, so moneyOf(300) stands for the
// amount 300.
QVariant moneyOf(qint64 value)
{
    return QVariant::fromValue(KzMoney::fromInteger(value));
}

// One call with its expected outcome for each user. A user absent from `refusals` is expected to
// succeed, so leaving someone out is a claim and not a gap. When a case is played only by some
// users, the entries for the others have no influence.
struct WriteCase
{
    const char *name;
    WriteCall call;
    // The refusal each user meets; empty: the call goes through.
    std::map<Who, QString> refusals;
    // For a call that goes through: what it changed, as the database shows it.
    const char *effect = nullptr;
    // Set together with `effect`, which is a query giving one text value. Both are bare pointers
    // that the case does not own: a string built at run time must live in a named variable until
    // run() has returned, as scopeRowsLeft does below.
    const char *expected = nullptr;
};

// googletest builds a new fixture for each test and parameter, so each test starts from the same
// users and rows. What one test changes cannot reach another, while changes inside one test add
// up.
class WriteRights : public ServerKindTest
{
protected:
    void SetUp() override
    {
        ServerKindTest::SetUp();
        // A skip in the base class only returns from the base's own SetUp. Without this check the
        // code below would go on and set up a database and server for a test that is not going to
        // run.
        if (IsSkipped())
            return;
        db = std::make_unique<ServerTestDb>(GetParam());
        // Users and rows are written straight to the database before the runtime starts and before
        // a session logs in. None of it passes the guards under test, and no session can hold
        // rights read before the rows were there.
        addUsers();
        addData();
        KzServerRuntime::Options options;
        options.poolTimeoutMs = 5000;
        // Port 0 lets the system choose a free port, so parallel runs do not collide. connect()
        // asks the runtime for the port it really got, which is why start() must come before the
        // sessions are opened.
        options.portOverride = 0;
        options.bindAddress = QStringLiteral("127.0.0.1");
        runtime = std::make_unique<KzServerRuntime>(db->config(), db->dataFolder(), options);
        runtime->start();
        // The clerk is the second user ServerTestDb brings along; addUsers() has taken his rights
        // away. The passwords of the other three added users must equal the ones addOperator()
        // hashed for them.
        sessions[Who::Clerk] = connect(ServerTestDb::kUser2, ServerTestDb::kUser2Password);
        sessions[Who::Limited] = connect(kUserLimited, QStringLiteral("u14-pass"));
        sessions[Who::Holder] = connect(kUserHolder, QStringLiteral("u15-pass"));
        sessions[Who::Admin] = connect(kAdmin, ServerTestDb::kSystemPassword);
        sessions[Who::Mailer] = connect(kUserMailer, QStringLiteral("u16-pass"));
    }

    // The order is fixed: address, port and server name, then Open, Login and the proof of the
    // password. Each Login gets a new id, so the five sessions do not share one. A failed proof is
    // recorded by EXPECT_TRUE but the connection is still returned, so later cases of that user
    // will fail as well.
    std::unique_ptr<TSocketConnection> connect(const QString &user, const QString &password)
    {
        auto c = std::make_unique<TSocketConnection>();
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(runtime->listeningPort());
        c->setServerName(QStringLiteral("KzAppServer.KzServer"));
        c->Open();
        c->Login(newId());
        EXPECT_TRUE(c->VerifyUser(user, password));
        return c;
    }

    // Statements are written with ?1, ?2 and so on, which are replaced by the placeholder form of
    // the database under test. A number may appear twice in the text, as in customer(), where id
    // and name are both ?1 and share one bind.
    void sql(const QString &text, const QVariantList &binds = {}) const
    {
        QString s = text;
        // Counts down so that a longer number is replaced first. Going up, ?1 would also match the
        // start of ?10 and leave a stray 0 behind it.
        for (int n = int(binds.size()); n >= 1; --n)
            s.replace(QStringLiteral("?%1").arg(n), db->p(n));
        db->exec(s, binds);
    }

    // Creates a group and a user, ties them together with the hashed password, then adds the
    // group's rights and its scope. Rights and scope hang on the group and not on the user; as
    // each group here has one member, they act as that user's own.
    void addOperator(const QString &group, const QString &name, const QString &user, const QString &password,
                     const std::map<QString, int> &rights, const QStringList &scope)
    {
        sql(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                           "values (?1, ?2, 0)"),
            {group, name});
        sql(QStringLiteral("insert into Users (User_ID, User_Name) values (?1, ?2)"), {user, name});
        sql(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                           "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (?1, ?2, ?3, ?4, 0)"),
            {newId(), user, group, kzHashPassword(password)});
        for (const auto &[cls, bits] : rights) {
            const QString classId = db->text(
                QStringLiteral("select Right_Class_ID from Right_Class where Right_Class_Name = %1").arg(db->p(1)),
                {cls});
            // Right_Class is looked up by name and not filled here, so a misspelt class would
            // otherwise store a right that belongs to nothing. A failed ASSERT leaves
            // addOperator() only; SetUp goes on, with the test already marked as failed.
            ASSERT_FALSE(classId.isEmpty()) << cls.toStdString();
            sql(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                               "Right_Group_RightType) values (?1, ?2, ?3, ?4)"),
                {newId(), group, classId, bits});
        }
        // One row for each user whose rows the group may touch. The user himself has to be listed
        // too: the limited user's scope is his own id, the holder's is his own and the system
        // user's.
        for (const QString &seen : scope)
            sql(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) "
                               "values (?1, ?2, ?3)"),
                {newId(), seen, group});
    }

    void addUsers()
    {
        // The clerk (张三) holds no right at all.
        sql(QStringLiteral("delete from Right_Group where Right_Module_ID = ?1"), {QString(ServerTestDb::kGroup2)});
        // The four bits add up to 15. rcCustomers is given as these separate bits, while the other
        // classes used below are given as the single value 16.
        const int ned = 1 | 2 | 4 | 8;
        // He can edit orders, purchases, returns and expenses but has none of the review classes.
        // That makes his refusals differ from the clerk's: the clerk fails for want of a right, he
        // fails at the review or at the scope, and the two paths can be told apart by their
        // messages.
        addOperator(kGroupLimited, QStringLiteral("王五"), kUserLimited, QStringLiteral("u14-pass"),
                    {{QStringLiteral("rcCustomers"), ned},
                     {QStringLiteral("rcSalesManager"), 16},
                     {QStringLiteral("rcExpenseManager"), 16},
                     {QStringLiteral("rcStock"), 16},
                     {QStringLiteral("rcStockback"), 16}},
                    {kUserLimited});
        // Compared with the limited user, the holder adds the review classes, goods, prepayments,
        // printing and company data, and a scope that reaches the system user's rows. Cases
        // refused to the limited user for one of these reasons are expected to succeed here.
        addOperator(kGroupHolder, QStringLiteral("赵六"), kUserHolder, QStringLiteral("u15-pass"),
                    {{QStringLiteral("rcCustomers"), ned},
                     {QStringLiteral("rcSalesManager"), 16},
                     {QStringLiteral("rcSalesReview"), 16},
                     {QStringLiteral("rcExpenseManager"), 16},
                     {QStringLiteral("rcExpenseReview"), 16},
                     {QStringLiteral("rcGoods"), 16},
                     {QStringLiteral("rcSalePriorGathering"), 16},
                     {QStringLiteral("rcPrintModule"), 16},
                     {QStringLiteral("rcSelf"), 16},
                     {QStringLiteral("rcStock"), 16},
                     {QStringLiteral("rcStockReview"), 16},
                     {QStringLiteral("rcStockback"), 16},
                     {QStringLiteral("rcStockbackReview"), 16}},
                    {kUserHolder, kAdmin});
        addOperator(kGroupMailer, QStringLiteral("孙七"), kUserMailer, QStringLiteral("u16-pass"),
                    {{QStringLiteral("rcMail"), 16}}, {kUserMailer});
    }

    void customer(const char *id, const QString &owner, int idleDays = 0) const
    {
        // The name is the id again. The last contact is 08:00 on the day idleDays ago, with the T
        // of the ISO form changed to a space, giving for instance 2001-02-03 08:00:00. Where dates
        // are compared as text, the T would sort after a space and spoil comparisons within the
        // same day.
        sql(QStringLiteral(
                "insert into Customers (Cust_ID, Cust_Name, User_ID, Cust_LastTime) values (?1, ?1, ?2, ?3)"),
            {QString::fromLatin1(id), owner,
             QDateTime(QDate::currentDate().addDays(-idleDays), QTime(8, 0))
                 .toString(Qt::ISODate)
                 .replace(u'T', u' ')});
    }

    // Each order comes with one line whose id is "L-" plus the order's id, so SO-REV owns
    // L-SO-REV. Amount and payment are both 10000. The order has no owner of its own here: it
    // belongs to a user through its customer.
    void order(const char *id, const char *cust, bool reviewed) const
    {
        sql(QStringLiteral("insert into Sale_Order (Sale_Order_ID, Cust_ID, Sale_Order_Money, Sale_Order_PayMoney, "
                           "Sale_Order_Review) values (?1, ?2, 10000, 10000, ?3)"),
            {QString::fromLatin1(id), QString::fromLatin1(cust), reviewed});
        sql(QStringLiteral("insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_ID, "
                           "Product_Num, Product_Price) values (?1, ?2, 'P-1', 1, 10000)"),
            {QStringLiteral("L-") + QString::fromLatin1(id), QString::fromLatin1(id)});
    }

    // The ids are the vocabulary of the cases. C-ADMIN carries the reviewed order, C-FREE belongs
    // to the same owner but has an open order, C-OWN is the limited user's with an open order, and
    // C-IDLE is his too but 90 days without contact. The other customers were contacted today.
    void addData()
    {
        customer("C-ADMIN", kAdmin);
        customer("C-FREE", kAdmin);
        customer("C-OWN", kUserLimited);
        customer("C-IDLE", kUserLimited, 90);
        order("SO-REV", "C-ADMIN", true);
        order("SO-OWN", "C-OWN", false);
        order("SO-GONE", "C-FREE", false);
        sql(QStringLiteral("insert into Product (Product_ID, Product_Name, Product_Cost) values ('P-1', 'P', 50)"));
        sql(QStringLiteral("insert into Product_Num (Product_Num_ID, Product_ID, Product_Num_Amount) "
                           "values ('PN-1', 'P-1', 100)"));
        sql(QStringLiteral("insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Money) "
                           "values ('PG-1', 5000)"));
        // Two unreviewed expenses of 300 that differ only in their owner, so a different outcome
        // for the limited user comes from the scope and not from the review.
        for (const auto &[id, owner] : {std::pair{"EX-ADMIN", kAdmin}, std::pair{"EX-OWN", kUserLimited}})
            sql(QStringLiteral("insert into Expense (Expense_ID, User_ID, Expense_Money, Expense_Reviewed) "
                               "values (?1, ?2, 300, ?3)"),
                {QString::fromLatin1(id), owner, false});
        // The reviewed and the open purchase are alike apart from the flag. Their lines are
        // L-ST-REV and L-ST-OWN, 10 pieces at 80 each, which matches the amount of 800.
        for (const auto &[id, reviewed] : {std::pair{"ST-REV", true}, std::pair{"ST-OWN", false}}) {
            sql(QStringLiteral("insert into Stock (Stock_ID, Provide_ID, Stock_Money, Stock_PayMoney, Stock_Review) "
                               "values (?1, 'V-1', 800, 800, ?2)"),
                {QString::fromLatin1(id), reviewed});
            sql(QStringLiteral("insert into Stock_Detail (Stock_Detail_ID, Stock_ID, Product_ID, Product_Num, "
                               "Product_Price) values (?1, ?2, 'P-1', 10, 80)"),
                {QStringLiteral("L-") + QString::fromLatin1(id), QString::fromLatin1(id)});
        }
        sql(QStringLiteral("insert into Stockback (Stockback_ID, Provide_ID, Stockback_Money, Stockback_Review) "
                           "values ('SB-REV', 'V-1', 400, ?1)"),
            {true});
        sql(QStringLiteral("insert into Stockback_Detail (Stockback_Detail_ID, Stockback_ID, Product_ID, Product_Num, "
                           "Product_Price) values ('L-SB-REV', 'SB-REV', 'P-1', 5, 80)"));
        // Reviewed, but owned by the limited user: the scope lets him through, so what stops him
        // on this row has to be the review.
        sql(QStringLiteral("insert into Expense (Expense_ID, User_ID, Expense_Money, Expense_Reviewed) "
                           "values ('EX-REV', ?1, 300, ?2)"),
            {kUserLimited, true});
        sql(QStringLiteral("insert into Report (Report_ID, Report_Name) values ('R-1', 'invoice')"));
        sql(QStringLiteral("insert into SelfInfo (SelfInfo_ID, SelfInfo_Back) values ('S-1', '6222-0001')"));
        // A row of this option is removed first, so that the one inserted next is the only one.
        // Its 30 goes with the cut-off of 30 days that the daily strategy case sends.
        sql(QStringLiteral(
            "delete from Lookup where FieldName = 'SystemOptions' and FieldValue = 'ActiveStrategyEnabled'"));
        sql(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) "
                           "values ('L-ACTIVE', 'SystemOptions', 'ActiveStrategyEnabled', 'yes', '30')"));
    }

    // Everything a case could change.
    QString state() const
    {
        // Joins counts, sums and single columns into one text, so one comparison covers many
        // tables. In SQL a null makes the whole joined text null, so the summed tables must keep a
        // row, and C-ADMIN must not disappear. Tables read without a condition, such as
        // Product_Num, must hold exactly one row. A column not listed here can change unnoticed; a
        // refused case that writes one needs a check of its own.
        return db->text(QStringLiteral(
            "select (select cast(count(*) as varchar(20)) from Customers) || '|' || "
            "(select coalesce(max(User_ID), '') from Customers where Cust_ID = 'C-ADMIN') || '|' || "
            "(select cast(count(*) as varchar(20)) from Customers where User_ID = "
            "'654946B9-E368-4148-A58D-7EE32AD84112') || '|' || "
            "(select cast(count(*) as varchar(20)) from Sale_Order) || '|' || "
            "(select cast(count(*) as varchar(20)) from Sale_Order_Detail) || '|' || "
            "(select cast(sum(Sale_Order_Money) + sum(Sale_Order_PayMoney) as varchar(30)) from Sale_Order) || '|' || "
            "(select cast(sum(Sale_Order_Review) as varchar(20)) from Sale_Order) || '|' || "
            "(select cast(Product_Num_Amount as varchar(30)) from Product_Num) || '|' || "
            "(select cast(Product_Cost as varchar(30)) from Product) || '|' || "
            "(select cast(Sale_Prior_Gathering_Money as varchar(30)) from Sale_Prior_Gathering) || '|' || "
            "(select cast(sum(Expense_Money) as varchar(30)) from Expense) || '|' || "
            "(select cast(sum(Expense_Reviewed) as varchar(20)) from Expense) || '|' || "
            "(select Report_Name from Report where Report_ID = 'R-1') || '|' || "
            "(select SelfInfo_Back from SelfInfo where SelfInfo_ID = 'S-1') || '|' || "
            "(select cast(count(*) as varchar(20)) from Stock_Arrearage) || '|' || "
            "(select coalesce(cast(Cust_LastTime as varchar(30)), '') from Customers where Cust_ID = 'C-ADMIN') || '|' "
            "|| "
            "(select cast(count(*) as varchar(20)) from Cust_Active) || '|' || "
            "(select cast(count(*) as varchar(20)) from Stock) || '|' || "
            "(select cast(count(*) as varchar(20)) from Stock_Detail) || '|' || "
            "(select cast(sum(Stock_Money) + sum(Stock_PayMoney) as varchar(30)) from Stock) || '|' || "
            "(select cast(sum(Stock_Review) as varchar(20)) from Stock) || '|' || "
            "(select cast(count(*) as varchar(20)) from Stockback) || '|' || "
            "(select cast(count(*) as varchar(20)) from Stockback_Detail) || '|' || "
            "(select cast(sum(Stockback_Money) as varchar(30)) from Stockback) || '|' || "
            "(select cast(sum(Stockback_Review) as varchar(20)) from Stockback)"));
    }

    // Each case as each user, in the order given: a refused call changes
    // nothing; an allowed one shows its effect.
    void run(const QList<WriteCase> &cases, const QList<Who> &order)
    {
        // The users take turns within a case before the next case starts. Users who are refused
        // therefore come first in the lists, while the row is still as it was, and those who may
        // write come after them.
        for (const WriteCase &c : cases) {
            for (const Who who : order) {
                SCOPED_TRACE(std::string(c.name) + " / " + whoName(who));
                const auto refusal = c.refusals.find(who);
                // An absent user yields an empty text, and messageOf() is expected to yield the
                // same for a call that raised nothing. One comparison thus covers both a wrong
                // message and a refusal where none was expected, or the reverse.
                const QString expected = refusal == c.refusals.end() ? QString() : refusal->second;
                // Read immediately before the call and not once per case, because the user before
                // may have changed the data with an allowed write.
                const QString before = state();
                EXPECT_EQ(messageOf([&] { c.call(*sessions.at(who)); }), expected);
                // The right message alone is not enough: a server might write first and refuse
                // afterwards. An allowed call is checked through its own query instead, and one
                // without an effect is checked only for raising nothing.
                if (!expected.isEmpty()) {
                    EXPECT_EQ(state(), before) << "a refused call changed something";
                } else if (c.effect) {
                    EXPECT_EQ(db->text(QString::fromUtf8(c.effect)), QString::fromUtf8(c.expected));
                }
            }
        }
    }

    std::unique_ptr<ServerTestDb> db;
    std::unique_ptr<KzServerRuntime> runtime;
    // Members are destroyed in reverse order: first the sessions, then the server, then the
    // database under it. Moving this above runtime or db would take the server or its data away
    // while something still uses it.
    std::map<Who, std::unique_ptr<TSocketConnection>> sessions;
};

const QString kCustomers = QStringLiteral("Customers"), kCustKey = QStringLiteral("Cust_ID");
const QString kOrders = QStringLiteral("Sale_Order"), kOrderKey = QStringLiteral("Sale_Order_ID");

} // namespace

// The clerk is refused everywhere for want of the right. The limited user meets the same text
// except for the new customer: he has the customer right, but the row names the system user as
// owner, so the scope answers. The holder has that owner in his scope and passes. The last two
// tables are closed to everybody, the system user included.
TEST_P(WriteRights, EachTableOperationNeedsTheRightTheClientChecks)
{
    // The queries cast money to integer and then to text, so 99999 compares as "99999" however the
    // database prints decimals.
    const QList<WriteCase> cases{
        {"stock 100 -> 99999",
         writeCall("Product_Num", "Product_Num_ID",
                   updateDelta("Product_Num", "Product_Num_ID", "PN-1", {{"Product_Num_Amount", moneyOf(99999)}},
                               {{"Product_Num_Amount", moneyOf(100)}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kNoRight}},
         "select cast(cast(Product_Num_Amount as integer) as varchar(20)) from Product_Num",
         "99999"},
        {"product cost 50 -> 0",
         writeCall("Product", "Product_ID",
                   updateDelta("Product", "Product_ID", "P-1", {{"Product_Cost", moneyOf(0)}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kNoRight}},
         "select cast(cast(Product_Cost as integer) as varchar(20)) from Product",
         "0"},
        {"prepayment balance 5000 -> 9999999",
         writeCall("Sale_Prior_Gathering", "Sale_Prior_Gathering_ID",
                   updateDelta("Sale_Prior_Gathering", "Sale_Prior_Gathering_ID", "PG-1",
                               {{"Sale_Prior_Gathering_Money", moneyOf(9999999)}},
                               {{"Sale_Prior_Gathering_Money", moneyOf(5000)}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kNoRight}},
         "select cast(cast(Sale_Prior_Gathering_Money as integer) as varchar(20)) from Sale_Prior_Gathering",
         "9999999"},
        {"print template replaced",
         writeCall("Report", "Report_ID", updateDelta("Report", "Report_ID", "R-1", {{"Report_Name", "forged"}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kNoRight}},
         "select Report_Name from Report where Report_ID = 'R-1'",
         "forged"},
        {"own company's bank account changed",
         writeCall("SelfInfo", "SelfInfo_ID",
                   updateDelta("SelfInfo", "SelfInfo_ID", "S-1", {{"SelfInfo_Back", "666"}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kNoRight}},
         "select SelfInfo_Back from SelfInfo where SelfInfo_ID = 'S-1'",
         "666"},
        {"new customer of one's own (New right)",
         writeCall(kCustomers, kCustKey, insertDelta(kCustomers, {{"Cust_ID", newId()}, {"User_ID", kAdmin}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}}},
        {"a table no client writes",
         writeCall("Stock_Arrearage", "Stock_Arrearage_ID",
                   insertDelta("Stock_Arrearage", {{"Stock_Arrearage_ID", newId()}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kNoRight}, {Who::Holder, kNoRight}, {Who::Admin, kNoRight}}},
        {"a table the schema does not know",
         writeCall("NoSuchTable", "Id", insertDelta("NoSuchTable", {{"Id", newId()}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kNoRight}, {Who::Holder, kNoRight}, {Who::Admin, kNoRight}}},
    };
    run(cases, {Who::Clerk, Who::Limited, Who::Holder});
    // Picked by position: the print template, the company data and the two closed tables. A case
    // inserted above them shifts these numbers. The new customer is left out, as the holder has
    // already inserted that very id.
    run({cases.at(3), cases.at(4), cases.at(6), cases.at(7)}, {Who::Admin});
    // The customer the limited user adds for himself.
    EXPECT_EQ(messageOf([&] {
                  // Built and called directly instead of through run(), since the counterpart of
                  // the refused insert differs only in the owner: with his own id in User_ID the
                  // limited user may add a customer.
                  writeCall(kCustomers, kCustKey,
                            insertDelta(kCustomers, {{"Cust_ID", QStringLiteral("C-NEW")}, {"User_ID", kUserLimited}}))(
                      *sessions.at(Who::Limited));
              }),
              QString());
    EXPECT_EQ(db->count(QStringLiteral("select count(*) from Customers where Cust_ID = 'C-NEW'")), 1);
}

// Deltas and statements answer the clerk differently. A delta is judged by the table's right
// first, so he gets the message about the missing right; the delete statement is judged by whose
// customer it is, so he gets the one about other users. The limited user has the right and meets
// the scope on both roads.
TEST_P(WriteRights, RowsOfOtherUsersStayTheirs)
{
    const QList<WriteCase> cases{
        {"another user's customer taken over",
         writeCall(kCustomers, kCustKey, updateDelta(kCustomers, kCustKey, "C-ADMIN", {{"User_ID", kUserLimited}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}}},
        {"one's own customer given to a user outside the scope",
         writeCall(kCustomers, kCustKey, updateDelta(kCustomers, kCustKey, "C-OWN", {{"User_ID", kAdmin}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}}},
        {"another user's customer deleted with all its rows",
         statementCall("CustomerManagerDM_DeleteCustomer", {}, {}, "&Cust_ID", {sqlQuoted("C-FREE")}),
         {{Who::Clerk, kOthers}, {Who::Limited, kOthers}, {Who::Holder, kOthers}}},
        {"another user's customer deleted by a delta",
         writeCall(kCustomers, kCustKey, deleteDelta(kCustomers, kCustKey, "C-ADMIN")),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}}},
        {"a customer with a reviewed order deleted",
         statementCall("CustomerManagerDM_DeleteCustomer", {}, {}, "&Cust_ID", {sqlQuoted("C-ADMIN")}),
         {{Who::Clerk, kOthers}, {Who::Limited, kOthers}, {Who::Admin, kCustomerReviewed}}},
        {"another user's expense raised and approved in his name",
         writeCall(
             "Expense", "Expense_ID",
             updateDelta(
                 "Expense", "Expense_ID", "EX-ADMIN",
                 {{"Expense_Money", moneyOf(30000)}, {"Expense_Reviewed", true}, {"Expense_ReviewUserName", "admin"}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}}},
    };
    run(cases, {Who::Clerk, Who::Limited});
    // The system user is past the scope check and so reaches the next one: C-ADMIN has the
    // reviewed order SO-REV. The clerk and the limited user were told about the owner for the same
    // call, which fixes the order of the two checks.
    run({cases.at(4)}, {Who::Admin});
    // The same calls by those who may: the holder sees the system user's rows.
    const QList<WriteCase> allowed{
        {"expense of the scope approved in another user's name",
         writeCall("Expense", "Expense_ID",
                   updateDelta("Expense", "Expense_ID", "EX-ADMIN",
                               {{"Expense_Reviewed", true}, {"Expense_ReviewUserName", "admin"}})),
         {{Who::Holder, KzReviewGuard::reviewerMessage()}}},
        {"customer of the scope edited",
         writeCall(kCustomers, kCustKey, updateDelta(kCustomers, kCustKey, "C-ADMIN", {{"Cust_Name", "renamed"}})),
         {},
         "select Cust_Name from Customers where Cust_ID = 'C-ADMIN'",
         "renamed"},
        {"expense of the scope approved",
         writeCall("Expense", "Expense_ID",
                   updateDelta("Expense", "Expense_ID", "EX-ADMIN",
                               {{"Expense_Reviewed", true}, {"Expense_ReviewUserName", "赵六"}})),
         {},
         "select cast(Expense_Reviewed as varchar(5)) from Expense where Expense_ID = 'EX-ADMIN'",
         "1"},
    };
    // The first case of the list is a refusal: the holder has the review right but may not sign
    // with another name. It has to come before the last one, where he signs with his own name, 赵六,
    // because that one leaves EX-ADMIN reviewed.
    run(allowed, {Who::Holder});
    // The query looks at Sale_Order and not at Customers, to show that the customer's rows went
    // with him. C-OWN qualifies because its one order, SO-OWN, is not reviewed.
    run({{"own customer deleted with its rows",
          statementCall("CustomerManagerDM_DeleteCustomer", {}, {}, "&Cust_ID", {sqlQuoted("C-OWN")}),
          {},
          "select cast(count(*) as varchar(5)) from Sale_Order where Cust_ID = 'C-OWN'",
          "0"}},
        {Who::Limited});
    // C-FREE was refused to the clerk and the limited user above and is untouched, so it is still
    // there to be deleted. Its order SO-GONE is open, so the review check that stopped C-ADMIN
    // does not apply.
    run({{"admin deletes a customer without reviewed orders",
          statementCall("CustomerManagerDM_DeleteCustomer", {}, {}, "&Cust_ID", {sqlQuoted("C-FREE")}),
          {},
          "select cast(count(*) as varchar(5)) from Customers where Cust_ID = 'C-FREE'",
          "0"}},
        {Who::Admin});
}

// The data scope the writes are judged by follows what this server stores:
// a user taken out of a group's scope through the rights window is out of it
// at the group's next call, however the session kept the scope between calls.
TEST_P(WriteRights, AUserTakenOutOfTheScopeThroughTheServerCountsAtOnce)
{
    // The new name is the parameter, so each of the three edits writes a different value and its
    // effect cannot be mistaken for that of the edit before.
    const auto rename = [](const char *name) {
        return writeCall(kCustomers, kCustKey, updateDelta(kCustomers, kCustKey, "C-ADMIN", {{"Cust_Name", name}}));
    };
    const char *const nameOfAdminsCustomer = "select Cust_Name from Customers where Cust_ID = 'C-ADMIN'";
    // Twice: the second may be judged by what the session kept.
    run({{"customer of the scope edited", rename("first"), {}, nameOfAdminsCustomer, "first"},
         {"customer of the scope edited again", rename("second"), {}, nameOfAdminsCustomer, "second"}},
        {Who::Holder});
    // The scope row got its id from newId() during setup, so it has to be looked up by group and
    // user before it can be deleted by key.
    const QString scopeRow = db->text(
        QStringLiteral("select Right_QueryRight_ID from Right_QueryRight where Right_Module_ID = %1 and User_ID = %2")
            .arg(db->p(1), db->p(2)),
        {kGroupHolder, kAdmin});
    // Without this check a missing row would go unnoticed: the count expected after the delete is
    // 0, and it would be 0 beforehand as well.
    ASSERT_FALSE(scopeRow.isEmpty());
    // A named variable on purpose. The case keeps only the pointer from constData(), which would
    // dangle if the bytes were a temporary.
    const QByteArray scopeRowsLeft =
        QStringLiteral("select cast(count(*) as varchar(5)) from Right_QueryRight where Right_QueryRight_ID = '%1'")
            .arg(scopeRow)
            .toUtf8();
    run({{"the system user taken out of the holder's scope",
          writeCall(QStringLiteral("Right_QueryRight"), QStringLiteral("Right_QueryRight_ID"),
                    deleteDelta(QStringLiteral("Right_QueryRight"), QStringLiteral("Right_QueryRight_ID"), scopeRow)),
          {},
          scopeRowsLeft.constData(),
          "0"}},
        {Who::Admin});
    // The holder's session is the one that made the first two edits, with no new login in between,
    // and the row and the right are unchanged. Only the deleted scope row can turn the same edit
    // into a refusal.
    run({{"customer outside the scope edited", rename("third"), {{Who::Holder, kOthers}}}}, {Who::Holder});
}

// The clerk fails at the table's right, the limited user at the review. SO-REV belongs to a
// customer outside his scope, yet the message expected is the one about the review, and further
// down he may even change the order's memo: for orders these cases test the review state and not
// the owner.
TEST_P(WriteRights, AReviewedDocumentChangesOnlyUnderTheReviewRight)
{
    // A new line id is made on each call of the lambda, so the refused line for SO-REV and the
    // allowed one for SO-OWN do not share a key.
    const auto line = [](const char *order) {
        return insertDelta("Sale_Order_Detail",
                           {{"Sale_Order_Detail_ID", newId()},
                            {"Sale_Order_ID", QString::fromLatin1(order)},
                            {"Product_Num", moneyOf(1)}});
    };
    const QList<WriteCase> refused{
        {"reviewed order's amount 10000 -> 1",
         writeCall(kOrders, kOrderKey, updateDelta(kOrders, kOrderKey, "SO-REV", {{"Sale_Order_Money", moneyOf(1)}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
        {"reviewed order's payment -> 0",
         writeCall(kOrders, kOrderKey,
                   updateDelta(kOrders, kOrderKey, "SO-REV", {{"Sale_Order_PayMoney", moneyOf(0)}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
        {"reviewed order unreviewed by a plain save",
         writeCall(kOrders, kOrderKey, updateDelta(kOrders, kOrderKey, "SO-REV", {{"Sale_Order_Review", false}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
        {"own order reviewed without the review right",
         writeCall(kOrders, kOrderKey, updateDelta(kOrders, kOrderKey, "SO-OWN", {{"Sale_Order_Review", true}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
        {"new order saved as reviewed",
         writeCall(kOrders, kOrderKey, insertDelta(kOrders, {{"Sale_Order_ID", newId()}, {"Sale_Order_Review", true}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
        {"line added to a reviewed order",
         writeCall("Sale_Order_Detail", "Sale_Order_Detail_ID", line("SO-REV")),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
        {"reviewed order's line deleted",
         writeCall("Sale_Order_Detail", "Sale_Order_Detail_ID",
                   deleteDelta("Sale_Order_Detail", "Sale_Order_Detail_ID", "L-SO-REV")),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
        {"reviewed order deleted by a delta",
         writeCall(kOrders, kOrderKey, deleteDelta(kOrders, kOrderKey, "SO-REV")),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
        {"own expense approved without the review right",
         writeCall("Expense", "Expense_ID",
                   updateDelta("Expense", "Expense_ID", "EX-OWN", {{"Expense_Reviewed", true}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}}},
    };
    // Both directions of the flag are in the list: clearing it on SO-REV and setting it on SO-OWN
    // or on a new order. Lines count as part of their order, so adding or deleting one is refused
    // although Sale_Order itself is not written.
    run(refused, {Who::Clerk, Who::Limited});
    // Not even a reviewer deletes a reviewed order: it is unreviewed first.
    run({{"reviewed order deleted by its statement",
          statementCall("CustomerManagerDM_DeleteSale_OrderByID", {}, {}, "&Sale_Order_ID", {sqlQuoted("SO-REV")}),
          {{Who::Clerk, kDeleteReviewed},
           {Who::Limited, kDeleteReviewed},
           {Who::Holder, kDeleteReviewed},
           {Who::Admin, kDeleteReviewed}}}},
        {Who::Clerk, Who::Limited, Who::Holder, Who::Admin});
    // What stays open on a reviewed order, and the review itself by its holder.
    const QList<WriteCase> allowed{
        {"memo of a reviewed order",
         writeCall(kOrders, kOrderKey, updateDelta(kOrders, kOrderKey, "SO-REV", {{"Sale_Order_Memo", "call first"}})),
         {},
         "select Sale_Order_Memo from Sale_Order where Sale_Order_ID = 'SO-REV'",
         "call first"},
        {"line of an open order",
         writeCall("Sale_Order_Detail", "Sale_Order_Detail_ID", line("SO-OWN")),
         {},
         "select cast(count(*) as varchar(5)) from Sale_Order_Detail where Sale_Order_ID = 'SO-OWN'",
         "2"},
    };
    // Must run before the holder reviews SO-OWN below; after that the same line would be refused.
    // The expected 2 is the line order() made plus the one added here.
    run(allowed, {Who::Limited});
    // The same two writes were refused to the limited user above, so the review right is what
    // makes the difference. The amount goes to 9000 and not to the 1 tried before, so the effect
    // belongs to this call.
    run({{"open order reviewed by the reviewer",
          writeCall(kOrders, kOrderKey, updateDelta(kOrders, kOrderKey, "SO-OWN", {{"Sale_Order_Review", true}})),
          {},
          "select cast(Sale_Order_Review as varchar(5)) from Sale_Order where Sale_Order_ID = 'SO-OWN'",
          "1"},
         {"reviewed order's amount by the reviewer",
          writeCall(kOrders, kOrderKey,
                    updateDelta(kOrders, kOrderKey, "SO-REV", {{"Sale_Order_Money", moneyOf(9000)}})),
          {},
          "select cast(cast(Sale_Order_Money as integer) as varchar(20)) from Sale_Order where Sale_Order_ID = "
          "'SO-REV'",
          "9000"}},
        {Who::Holder});
    // The statement that refused SO-REV to all four users works on an open order, so the refusal
    // came from the review and not from the statement being closed.
    run({{"open order deleted by its statement",
          statementCall("CustomerManagerDM_DeleteSale_OrderByID", {}, {}, "&Sale_Order_ID", {sqlQuoted("SO-GONE")}),
          {},
          "select cast(count(*) as varchar(5)) from Sale_Order where Sale_Order_ID = 'SO-GONE'",
          "0"}},
        {Who::Admin});
}

// These statements touch many rows, so they are judged by the conditions sent with them and not by
// who sends them. The system user is refused like the clerk, and the clerk, who holds no right,
// may run the one accepted form.
TEST_P(WriteRights, ManyRowStatementsRunOnlyWithTheClientsConditions)
{
    // Four placeholders for the four values below, matched by position: the time as a date value,
    // then the mover's name, the new owner's name and the reason as quoted text.
    const QString custom = QStringLiteral("&datetime,&User_Name,&New_User_Name,&Cust_Move_Reason");
    // The mover's name is the session's own (the clerk's), as the client sends it.
    const QVariantList customValues{QDateTime::currentDateTime(), sqlQuoted("张三"), sqlQuoted("公共客户"),
                                    sqlQuoted("策略")};
    const auto strategy = [&](const QVariantList &names, const QVariantList &values) {
        return statementCall("DM_Client_ActiveStrategy", names, values, custom, customValues);
    };
    // Midnight 30 days ago. C-IDLE, 90 days without contact, lies before it; the customers
    // contacted today at 08:00 lie after it. With tomorrow as the limit, all of them would
    // qualify, which is why that later day is among the refused cases.
    const QVariant cutOff = QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0));
    const QVariant tomorrow = QDateTime(QDate::currentDate().addDays(1), QTime(0, 0));
    const std::map<Who, QString> everybody{{Who::Clerk, kNoConditions},
                                           {Who::Limited, kNoConditions},
                                           {Who::Holder, kNoConditions},
                                           {Who::Admin, kNoConditions}};
    // One element is wrong at a time: no condition, the right column with a day too late, another
    // column, and the right column with text in place of a date. The last case shows that a second
    // statement is held to the same rule.
    const QList<WriteCase> refused{
        {"every customer to the public pool without conditions", strategy({}, {}), everybody},
        {"a cut-off day later than the options allow", strategy({"Cust_LastTime<"}, {tomorrow}), everybody},
        {"conditions of the caller's own choosing", strategy({"Cust_Name<>"}, {"x"}), everybody},
        {"a raw expression for the cut-off",
         strategy({"Cust_LastTime<"}, {QStringLiteral("{02E2C011-5059-4D73-B00B-C5F834FB49DF}now()")}), everybody},
        {"the older arrears dropped without conditions", statementCall("StockManagerDMForm_UnReview"), everybody},
    };
    // Five cases for four users make twenty refused calls, each with the state compared before and
    // after. The snapshot counts the customers of the public owner, so a customer moved by mistake
    // would show.
    run(refused, {Who::Clerk, Who::Limited, Who::Holder, Who::Admin});
    // The login's daily pass, as any user runs it: only the idle customer moves.
    run({{"the daily strategy with the client's conditions",
          strategy({"Cust_LastTime<"}, {cutOff}),
          {},
          "select Cust_ID from Customers where User_ID = '654946B9-E368-4148-A58D-7EE32AD84112'",
          "C-IDLE"}},
        {Who::Clerk});
}

// The same rules as for orders, applied to purchases, returns, their lines and expenses. The rows
// are chosen so that the review is what stands in the way: the expense belongs to the limited user
// himself, and he holds the plain right on purchases and returns.
TEST_P(WriteRights, PurchasesReturnsAndExpensesStandAsTheirReviewLeftThem)
{
    const QString purchases = QStringLiteral("Stock"), purchaseKey = QStringLiteral("Stock_ID");
    const QString purchaseLines = QStringLiteral("Stock_Detail"), purchaseLineKey = QStringLiteral("Stock_Detail_ID");
    const QString returns = QStringLiteral("Stockback"), returnKey = QStringLiteral("Stockback_ID");
    const QString returnLines = QStringLiteral("Stockback_Detail"),
                  returnLineKey = QStringLiteral("Stockback_Detail_ID");
    const QString expenses = QStringLiteral("Expense"), expenseKey = QStringLiteral("Expense_ID");
    // Shared by the delta cases: the clerk has no right on these tables and is stopped before the
    // review is looked at, while the limited user gets as far as the review.
    const std::map<Who, QString> reviewed{{Who::Clerk, kNoRight}, {Who::Limited, kReviewed}};
    // A line can come under a reviewed document from two sides. Editing L-ST-REV touches the
    // purchase it is in; moving L-ST-OWN touches the purchase it is going to, so the new Stock_ID
    // has to be judged and not only the stored one. The last case is a statement and is refused
    // through KzCallRights, with that class's own text.
    const QList<WriteCase> refused{
        {"reviewed purchase's amount 800 -> 1",
         writeCall(purchases, purchaseKey,
                   updateDelta(purchases, purchaseKey, "ST-REV", {{"Stock_Money", moneyOf(1)}})),
         reviewed},
        {"reviewed purchase's payment -> 0",
         writeCall(purchases, purchaseKey,
                   updateDelta(purchases, purchaseKey, "ST-REV", {{"Stock_PayMoney", moneyOf(0)}})),
         reviewed},
        {"reviewed purchase's supplier changed",
         writeCall(purchases, purchaseKey, updateDelta(purchases, purchaseKey, "ST-REV", {{"Provide_ID", "V-2"}})),
         reviewed},
        {"reviewed purchase unreviewed by a plain save",
         writeCall(purchases, purchaseKey, updateDelta(purchases, purchaseKey, "ST-REV", {{"Stock_Review", false}})),
         reviewed},
        {"open purchase reviewed without the review right",
         writeCall(purchases, purchaseKey, updateDelta(purchases, purchaseKey, "ST-OWN", {{"Stock_Review", true}})),
         reviewed},
        {"new purchase saved as reviewed",
         writeCall(purchases, purchaseKey, insertDelta(purchases, {{"Stock_ID", newId()}, {"Stock_Review", true}})),
         reviewed},
        {"line added to a reviewed purchase",
         writeCall(purchaseLines, purchaseLineKey,
                   insertDelta(purchaseLines,
                               {{"Stock_Detail_ID", newId()}, {"Stock_ID", "ST-REV"}, {"Product_Num", moneyOf(1)}})),
         reviewed},
        {"reviewed purchase's line 10 -> 1000",
         writeCall(purchaseLines, purchaseLineKey,
                   updateDelta(purchaseLines, purchaseLineKey, "L-ST-REV", {{"Product_Num", moneyOf(1000)}})),
         reviewed},
        {"open purchase's line moved into a reviewed one",
         writeCall(purchaseLines, purchaseLineKey,
                   updateDelta(purchaseLines, purchaseLineKey, "L-ST-OWN", {{"Stock_ID", "ST-REV"}})),
         reviewed},
        {"reviewed purchase's line deleted",
         writeCall(purchaseLines, purchaseLineKey, deleteDelta(purchaseLines, purchaseLineKey, "L-ST-REV")), reviewed},
        {"reviewed purchase deleted by a delta",
         writeCall(purchases, purchaseKey, deleteDelta(purchases, purchaseKey, "ST-REV")), reviewed},
        {"reviewed return's amount 400 -> 1",
         writeCall(returns, returnKey, updateDelta(returns, returnKey, "SB-REV", {{"Stockback_Money", moneyOf(1)}})),
         reviewed},
        {"reviewed return unreviewed by a plain save",
         writeCall(returns, returnKey, updateDelta(returns, returnKey, "SB-REV", {{"Stockback_Review", false}})),
         reviewed},
        {"line added to a reviewed return",
         writeCall(
             returnLines, returnLineKey,
             insertDelta(returnLines,
                         {{"Stockback_Detail_ID", newId()}, {"Stockback_ID", "SB-REV"}, {"Product_Num", moneyOf(1)}})),
         reviewed},
        {"reviewed return's line deleted",
         writeCall(returnLines, returnLineKey, deleteDelta(returnLines, returnLineKey, "L-SB-REV")), reviewed},
        {"reviewed return deleted by a delta", writeCall(returns, returnKey, deleteDelta(returns, returnKey, "SB-REV")),
         reviewed},
        {"own reviewed expense 300 -> 30000",
         writeCall(expenses, expenseKey,
                   updateDelta(expenses, expenseKey, "EX-REV", {{"Expense_Money", moneyOf(30000)}})),
         reviewed},
        {"own reviewed expense unreviewed by a plain save",
         writeCall(expenses, expenseKey, updateDelta(expenses, expenseKey, "EX-REV", {{"Expense_Reviewed", false}})),
         reviewed},
        {"own reviewed expense deleted by a delta",
         writeCall(expenses, expenseKey, deleteDelta(expenses, expenseKey, "EX-REV")), reviewed},
        {"a purchase's arrears dropped without the review right",
         statementCall("StockManagerDMForm_UnReview", {"Stock_ID="}, {"ST-REV"}),
         {{Who::Clerk, KzCallRights::refusal()}, {Who::Limited, KzCallRights::refusal()}}},
    };
    run(refused, {Who::Clerk, Who::Limited});
    // Not even a reviewer deletes a reviewed purchase or return.
    const std::map<Who, QString> everybody{{Who::Clerk, kDeleteReviewed},
                                           {Who::Limited, kDeleteReviewed},
                                           {Who::Holder, kDeleteReviewed},
                                           {Who::Admin, kDeleteReviewed}};
    // The system user and the holder of the review right are refused as well. The way to delete
    // such a document is to take back the review first, which the holder may do.
    run({{"reviewed purchase deleted by its statement",
          statementCall("StockManagerDMForm_DeleteStock_OrderByID", {}, {}, "&Stock_ID", {sqlQuoted("ST-REV")}),
          everybody},
         {"reviewed return deleted by its statement",
          statementCall("ProvideManager_DeleteStockback", {}, {}, "&Stockback_ID", {sqlQuoted("SB-REV")}), everybody}},
        {Who::Clerk, Who::Limited, Who::Holder, Who::Admin});
    // What stays open on a reviewed document, and the reviews by their holder.
    run({{"memo of a reviewed purchase",
          writeCall(purchases, purchaseKey,
                    updateDelta(purchases, purchaseKey, "ST-REV", {{"Stock_Memo", "call first"}})),
          {},
          "select Stock_Memo from Stock where Stock_ID = 'ST-REV'",
          "call first"},
         {"line of an open purchase",
          writeCall(purchaseLines, purchaseLineKey,
                    insertDelta(purchaseLines,
                                {{"Stock_Detail_ID", newId()}, {"Stock_ID", "ST-OWN"}, {"Product_Num", moneyOf(1)}})),
          {},
          "select cast(count(*) as varchar(5)) from Stock_Detail where Stock_ID = 'ST-OWN'",
          "2"},
         {"memo of his own reviewed expense",
          writeCall(expenses, expenseKey, updateDelta(expenses, expenseKey, "EX-REV", {{"Expense_Memo", "taxi"}})),
          {},
          "select Expense_Memo from Expense where Expense_ID = 'EX-REV'",
          "taxi"}},
        {Who::Limited});
    // Runs after the limited user has added his line to ST-OWN, because the review closes that
    // purchase to him. The signature must be the holder's own name. The query on Stockback needs
    // no condition, as the test data has a single return.
    run({{"open purchase reviewed by the reviewer",
          writeCall(purchases, purchaseKey,
                    updateDelta(purchases, purchaseKey, "ST-OWN",
                                {{"Stock_Review", true}, {"Stock_ReviewUserName", "赵六"}})),
          {},
          "select cast(Stock_Review as varchar(5)) from Stock where Stock_ID = 'ST-OWN'",
          "1"},
         {"reviewed return's amount by the reviewer",
          writeCall(returns, returnKey, updateDelta(returns, returnKey, "SB-REV", {{"Stockback_Money", moneyOf(300)}})),
          {},
          "select cast(cast(Stockback_Money as integer) as varchar(20)) from Stockback",
          "300"},
         {"a purchase's arrears dropped by the reviewer",
          statementCall("StockManagerDMForm_UnReview", {"Stock_ID="}, {"ST-REV"}),
          {},
          "select cast(count(*) as varchar(5)) from Stock_Arrearage",
          "0"}},
        {Who::Holder});
}

// The mail right opens two narrow writes on another user's customer: adding an activity and moving
// the last contact to today. Everything around them stays closed, be it another day, a second
// column, a change of owner, an edit of an existing activity or a new customer.
TEST_P(WriteRights, AMailIsFiledOnItsPartyWhoeverOwnsThePartyAndMovesOnlyItsLastContact)
{
    // Moved far into the past so that the later query for a date after 2020-01-01 can only be met
    // by the write under test. customer() had set it to today, which would have satisfied the
    // query from the start.
    sql(QStringLiteral("update Customers set Cust_LastTime = '2001-02-03 08:00:00' where Cust_ID = 'C-ADMIN'"));
    sql(QStringLiteral("insert into Provide (Provide_ID, Provide_Name, User_ID, Provide_LastTime) "
                       "values ('V-ADMIN', 'V', ?1, '2001-02-03 08:00:00')"),
        {kAdmin});
    sql(QStringLiteral("insert into Cust_Active (Cust_Active_ID, Cust_ID, User_ID, Cust_Active_Name) "
                       "values ('A-ADMIN', 'C-ADMIN', ?1, 'visit')"),
        {kAdmin});
    // Writes this one column and nothing else. That matters, because the same date together with
    // Cust_Name is among the refused cases: the exception holds for the last contact alone.
    const auto lastContact = [](const QDate &day) {
        return writeCall(
            kCustomers, kCustKey,
            updateDelta(kCustomers, kCustKey, "C-ADMIN", {{"Cust_LastTime", QDateTime(day, QTime(0, 0))}}));
    };
    const QDate today = QDate::currentDate();
    // The mail user's message tells which check stopped him. Updates of a customer end at the
    // scope, while an edited activity or a new customer ends at the missing right, even though the
    // new customer would have been his own.
    const QList<WriteCase> refused{
        {"last contact of another user's customer moved back a year",
         lastContact(today.addYears(-1)),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}, {Who::Mailer, kOthers}}},
        {"last contact of another user's customer moved a year ahead",
         lastContact(today.addYears(1)),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}, {Who::Mailer, kOthers}}},
        {"another user's customer renamed with its last contact",
         writeCall(kCustomers, kCustKey,
                   updateDelta(kCustomers, kCustKey, "C-ADMIN",
                               {{"Cust_LastTime", QDateTime(today, QTime(0, 0))}, {"Cust_Name", "renamed"}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}, {Who::Mailer, kOthers}}},
        {"another user's customer taken by the mail user",
         writeCall(kCustomers, kCustKey, updateDelta(kCustomers, kCustKey, "C-ADMIN", {{"User_ID", kUserMailer}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}, {Who::Mailer, kOthers}}},
        {"an activity edited by the mail user",
         writeCall("Cust_Active", "Cust_Active_ID",
                   updateDelta("Cust_Active", "Cust_Active_ID", "A-ADMIN", {{"Cust_Active_Name", "forged"}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kNoRight}, {Who::Mailer, kNoRight}}},
        {"a customer added by the mail user",
         writeCall(kCustomers, kCustKey, insertDelta(kCustomers, {{"Cust_ID", newId()}, {"User_ID", kUserMailer}})),
         {{Who::Clerk, kNoRight}, {Who::Limited, kOthers}, {Who::Mailer, kNoRight}}},
    };
    run(refused, {Who::Clerk, Who::Limited, Who::Mailer});
    const QList<WriteCase> filed{
        {"the mail's activity on another user's customer",
         writeCall("Cust_Active", "Cust_Active_ID",
                   insertDelta("Cust_Active",
                               {{"Cust_Active_ID", newId()},
                                {"Cust_ID", "C-ADMIN"},
                                {"User_ID", kUserMailer},
                                {"Cust_Active_Name", "接收邮件"}})),
         {{Who::Clerk, kNoRight}},
         "select cast(count(*) as varchar(5)) from Cust_Active where Cust_Active_Name = '接收邮件'",
         "1"},
        {"last contact of another user's customer moved to today",
         lastContact(today),
         {{Who::Clerk, kNoRight}},
         "select cast(count(*) as varchar(5)) from Customers where Cust_ID = 'C-ADMIN' and Cust_LastTime > "
         "'2020-01-01'",
         "1"},
    };
    // The limited user is left out here because the activity carries one fixed id, and a second
    // allowed insert would repeat it. He plays the second case by itself further down.
    run(filed, {Who::Clerk, Who::Mailer});
    run({{"last contact of another user's supplier moved to today",
          writeCall(
              "Provide", "Provide_ID",
              updateDelta("Provide", "Provide_ID", "V-ADMIN", {{"Provide_LastTime", QDateTime(today, QTime(0, 0))}})),
          {{Who::Clerk, kNoRight}},
          "select cast(count(*) as varchar(5)) from Provide where Provide_ID = 'V-ADMIN' and Provide_LastTime > "
          "'2020-01-01'",
          "1"},
         {"another user's supplier renamed with its last contact",
          writeCall("Provide", "Provide_ID",
                    updateDelta("Provide", "Provide_ID", "V-ADMIN",
                                {{"Provide_LastTime", QDateTime(today, QTime(0, 0))}, {"Provide_Name", "W"}})),
          {{Who::Clerk, kNoRight}, {Who::Mailer, kOthers}}}},
        {Who::Clerk, Who::Mailer});
    // state() does not read Provide, so the comparison inside run() cannot notice a renamed
    // supplier. This check closes that gap for the refused rename from V to W.
    EXPECT_EQ(db->text(QStringLiteral("select Provide_Name from Provide where Provide_ID = 'V-ADMIN'")),
              QStringLiteral("V"));
    // The limited user has the customer right but not this customer in his scope, and lacks the
    // mail right. Moving the last contact to today is open to him too, so it does not depend on
    // the mail right alone.
    run({filed.at(1)}, {Who::Limited});
    // After all the filing the customer still belongs to the system user: a mail leaves its trace
    // on the customer without taking it over.
    EXPECT_EQ(db->text(QStringLiteral("select User_ID from Customers where Cust_ID = 'C-ADMIN'")), kAdmin);
}

// Both functions return a yes or no, so "not equal" means exactly one of them holds. A table with
// neither would have no rule, and one with both would have two places to keep in step. A table
// added to the schema fails here until it is entered in one of the two.
TEST(WriteRightsRules, EverySchemaTableHasARowOrItsOwnGuard)
{
    for (const KzTableDef &table : KzSchema::builtIn().tables()) {
        EXPECT_NE(KzTableRights::hasRule(table.name), KzTableRights::guardedElsewhere(table.name))
            << table.name.toStdString() << ": needs exactly one of a row of KzTableRights or another guard";
    }
}

// The TEST_P bodies above need parameters from an instantiation, and the fixture passes each one
// on as the kind of database to create. WriteRightsRules is a plain TEST and does not depend on
// it.
KZ_SERVER_KINDS(WriteRights);
