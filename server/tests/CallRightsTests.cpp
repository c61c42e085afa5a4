/*
 * Starts a server inside the test process on a seeded test database, sends it calls over loopback
 * TCP, and compares the message each caller gets with an empty string or the refusal text. The
 * fixture first writes groups, grants and rows straight to the database, then starts the runtime,
 * then logs in one session per Caller. Tests describe calls as closures, and run() plays each
 * closure as each caller with a database snapshot around it. Later tests decode returned packets
 * to check columns, or store rights through the administrator's session while other sessions stay
 * open. The last test walks the built-in catalogue itself, so it also covers entries that no case
 * here calls.
 */
#include "common/engine/PasswordHash.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "server/KzCallRights.h"
#include "server/KzGroupRights.h"
#include "server/KzServerRuntime.h"
#include "server/tests/ServerTestDb.h"

#include <QRegularExpression>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

// Every catalogued call over TCP against the server on a real database, as
// four users: one whose group holds no right, a limited group whose data
// scope is its own records, a holder of the rights the cases need (whose scope
// also covers 张三), and the administrator. What the client would refuse, the
// server refuses with one message and changes nothing; what the client does
// for a user who holds the right still works.
namespace {

// Compared with the whole message, so a call that fails for another reason, such as an SQL error,
// does not pass as a refusal.
const QString kRefused = QStringLiteral("没有执行此操作的权限");

// Fixed ids instead of newId(), so that the cases can name a user or group as a value in a query.
// Each user belongs to the group declared just above him.
const QString kNobodyGroup = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0C001");
const QString kNobodyUser = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D5E01");
const QString kLimitedGroup = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0C002");
const QString kLimitedUser = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D5E02");
const QString kHolderGroup = QStringLiteral("6B1E6C52-3C1B-4F0B-9E55-2E7A11A0C003");
const QString kHolderUser = QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D5E03");

// The numeric order matters: quotesNamed() uses int(who) as an index into its table of ids, so a
// new or moved caller must be matched there.
enum Caller { Nobody, Limited, Holder, Admin };
// run() walks this list, in this order. A caller missing here would be neither tested nor
// reported.
const Caller kEveryone[] = {Nobody, Limited, Holder, Admin};

// Text for the failure trace only. The return after the switch covers a value that is none of the
// enumerators.
const char *nameOf(Caller who)
{
    switch (who) {
    case Nobody: return "no right";
    case Limited: return "limited, own scope";
    case Holder: return "holder";
    case Admin: return "admin";
    }
    return "";
}

// The quotes become part of the value: C-ZS turns into 'C-ZS'. Quotes inside the text are not
// doubled, so it may hold none.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

using Call = std::function<void(TSocketConnection &)>;

// Packs a query into a closure that can be played later on a session of any caller. The arguments
// are captured by value, because the case lists outlive the temporaries they are built from. The
// returned data is dropped: a case judges only the message.
Call read(const QString &query, const QVariantList &names = {}, const QVariantList &values = {},
          const QString &custom = QString(), const QVariantList &customValues = {})
{
    return [=](TSocketConnection &c) {
        // Without names, both lists are sent as a list holding one null variant, and any values
        // given are ignored. The custom values travel as one variant that wraps the whole list.
        c.GetData(query, names.isEmpty() ? QVariantList{QVariant()} : names,
                  names.isEmpty() ? QVariantList{QVariant()} : values, custom, QVariant(customValues));
    };
}

// The same closure for a statement that writes, with the same rule for empty names.
Call exec(const QString &query, const QVariantList &names, const QVariantList &values,
          const QString &custom = QString(), const QVariantList &customValues = {})
{
    return [=](TSocketConnection &c) {
        // UpdateData and ExecSQL want somewhere to put a log. No case looks at it.
        QString log;
        c.ExecSQL(query, names.isEmpty() ? QVariantList{QVariant()} : names,
                  names.isEmpty() ? QVariantList{QVariant()} : values, custom, QVariant(customValues), log);
    };
}

// One call with the callers it must work for. An empty list of callers means that even the
// administrator is refused.
struct RightCase
{
    const char *name;
    Call call;
    QList<Caller> allowed; // everyone else is refused
};

// GoogleTest builds a new fixture object for each test, so rows and grants are set up again and
// each test has its own server and sessions.
class CallRights : public ServerKindTest
{
protected:
    // The order is fixed: the sessions need the listening port, which is asked from the started
    // runtime, and their logins need the users and password hashes already stored.
    void SetUp() override
    {
        ServerKindTest::SetUp();
        // A skip in the base SetUp() only leaves that function, so this one has to stop by itself
        // before it opens a database.
        if (IsSkipped())
            return;
        db = std::make_unique<ServerTestDb>(GetParam());
        addOperator(kNobodyGroup, QStringLiteral("无权组"), kNobodyUser, QStringLiteral("王一"));
        addOperator(kLimitedGroup, QStringLiteral("业务组"), kLimitedUser, QStringLiteral("王二"));
        addOperator(kHolderGroup, QStringLiteral("主管组"), kHolderUser, QStringLiteral("王三"));
        // The allowed lists of the tests follow from these two grants. For example, only the
        // limited group has an rcMarket row, so the market list is open to Limited and closed to
        // Holder, although Holder has more rights in all. Bits of one class are or-ed into one
        // row: 8 | 4 is stored as 12.
        grant(kLimitedGroup, {{"rcCustomers", 8}, {"rcMarket", 8}});
        grant(kHolderGroup,
              {{"rcCustomers", 8 | 4},
               {"rcCustomersBase", 2},
               {"rcChannelCustomer", 1},
               {"rcStockReview", 16},
               {"rcSystemLog", 16},
               {"rcUser", 16},
               {"rcRight", 16},
               {"rcIM", 16},
               {"rcCostManager", 16}});
        // User_ID is the user whose data becomes visible, Right_Module_ID the group that may see
        // it. This row is why Holder reaches C-ZS while Limited does not.
        sql(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) "
                           "values (?1, ?2, ?3)"),
            {newId(), QString(ServerTestDb::kUser2), kHolderGroup});
        // One customer for each kind of owner: the administrator, the user in the holder's scope,
        // and none at all, given as a null string.
        customer(QStringLiteral("C-ADMIN"), QString(kzSystemUserId));
        customer(QStringLiteral("C-ZS"), QString(ServerTestDb::kUser2));
        customer(QStringLiteral("C-ORPHAN"), QString());
        // The debt that the unreview case names by its id.
        sql(QStringLiteral(
            "insert into Stock_Arrearage (Stock_Arrearage_ID, Stock_Arrearage_Money) values ('SA-1', 5)"));
        sql(QStringLiteral("insert into IM (IM_ID, User_ID, SendUserName, ReceiveUserName, IM_Msg) "
                           "values ('IM-1', ?1, 'admin', '张三', '工资单')"),
            {QString(kzSystemUserId)});

        KzServerRuntime::Options options;
        options.poolTimeoutMs = 5000;
        // Port 0 lets the system choose a free port, so test runs do not collide. connect() then
        // asks the runtime which one it got.
        options.portOverride = 0;
        options.bindAddress = QStringLiteral("127.0.0.1");
        runtime = std::make_unique<KzServerRuntime>(db->config(), db->dataFolder(), options);
        runtime->start();
        // The passwords must be the ones addOperator() picks for the group of the same user.
        sessions[Nobody] = connect(kNobodyUser, QStringLiteral("pw-1"));
        sessions[Limited] = connect(kLimitedUser, QStringLiteral("pw-2"));
        sessions[Holder] = connect(kHolderUser, QStringLiteral("pw-3"));
        sessions[Admin] = connect(QString(kzSystemUserId), ServerTestDb::kSystemPassword);
    }

    // Address, port and server name have to be set before Open(), and the user is proven last, on
    // the opened and logged-in connection. The caller owns the returned session.
    std::unique_ptr<TSocketConnection> connect(const QString &user, const QString &password)
    {
        auto c = std::make_unique<TSocketConnection>();
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(runtime->listeningPort());
        c->setServerName(QStringLiteral("KzAppServer.KzServer"));
        c->Open();
        c->Login(newId());
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        // After a failed login the test therefore goes on with an unproven session, and this
        // failure is the first one to look at.
        EXPECT_TRUE(c->VerifyUser(user, password));
        return c;
    }

    // Runs a statement written with ?1, ?2 and so on against any of the tested kinds of database,
    // bypassing the server.
    void sql(const QString &text, const QVariantList &binds = {}) const
    {
        QString s = text;
        // Counts down so that a short number does not eat the start of a longer one: replacing ?1
        // first would turn ?12 into the first parameter followed by a 2. Every occurrence is
        // replaced, so one bind can be used at several places, as customer() does with ?1.
        for (int n = int(binds.size()); n >= 1; --n)
            s.replace(QStringLiteral("?%1").arg(n), db->p(n));
        db->exec(s, binds);
    }

    // Creates a group, a user and the row that joins them and carries the hashed password.
    void addOperator(const QString &group, const QString &groupName, const QString &user, const QString &userName)
    {
        sql(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                           "values (?1, ?2, 0)"),
            {group, groupName});
        sql(QStringLiteral("insert into Users (User_ID, User_Name) values (?1, ?2)"), {user, userName});
        // Any group other than the first two gets pw-3. A further operator needs a branch here and
        // the same password in SetUp().
        const QString password = group == kNobodyGroup ? QStringLiteral("pw-1")
            : group == kLimitedGroup                   ? QStringLiteral("pw-2")
                                                       : QStringLiteral("pw-3");
        sql(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                           "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (?1, ?2, ?3, ?4, 0)"),
            {newId(), user, group, kzHashPassword(password)});
    }

    // Adds one row per class and does not look for an existing one, so a class should be granted
    // to a group once. It writes past the server: when sessions are already open, follow it with
    // KzGroupRights::forgetAll().
    void grant(const QString &group, const QList<std::pair<const char *, int>> &rights) const
    {
        for (const auto &[name, bits] : rights) {
            const QString classId = db->text(
                QStringLiteral("select Right_Class_ID from Right_Class where Right_Class_Name = %1").arg(db->p(1)),
                {QString::fromLatin1(name)});
            // A misspelt class name ends up here as an empty id. The assertion leaves only
            // grant(), so the caller continues without the remaining rights.
            ASSERT_FALSE(classId.isEmpty()) << name;
            sql(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                               "Right_Group_RightType) values (?1, ?2, ?3, ?4)"),
                {newId(), group, classId, bits});
        }
    }

    // The id serves as the name too, which is why ?1 stands twice in the statement with a single
    // bind.
    void customer(const QString &id, const QString &owner) const
    {
        sql(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_ID) values (?1, ?1, ?2)"), {id, owner});
    }

    // Everything the cases' statements could change.
    QString state() const
    {
        // Joins the values into one string, so that comparing two snapshots is one string
        // comparison. The missing owner is shown as '-' because joining with a null would make the
        // whole string null and hide every other change.
        return db->text(
            QStringLiteral("select (select cast(count(*) as varchar(20)) from Customers) || '|' || "
                           "(select coalesce(max(User_ID), '-') from Customers where Cust_ID = 'C-ORPHAN') || '|' || "
                           "(select cast(count(*) as varchar(20)) from Channel_CustList) || '|' || "
                           "(select cast(count(*) as varchar(20)) from Stock_Arrearage)"));
    }

    // Nothing is rolled back between callers or cases, so what an allowed call changed is still
    // there for the next one. A case must work for every allowed caller in turn.
    void run(const QList<RightCase> &cases)
    {
        for (const RightCase &c : cases) {
            for (Caller who : kEveryone) {
                SCOPED_TRACE(std::string(c.name) + " as " + nameOf(who));
                // Taken anew for each call, since an allowed caller before this one may have
                // changed the counts.
                const QString before = state();
                const QString message = messageOf([&] { c.call(*sessions.at(who)); });
                if (c.allowed.contains(who)) {
                    // An empty message means the call went through. A call that passes the rights
                    // check but then fails in the database does not count as allowed.
                    EXPECT_EQ(message, QString());
                } else {
                    EXPECT_EQ(message, kRefused);
                    EXPECT_EQ(state(), before) << "a refused call changed something";
                }
            }
        }
    }

    // The order of these members matters: they are destroyed from last to first, so the sessions
    // close before the server goes, and the server goes before its database.
    std::unique_ptr<ServerTestDb> db;
    std::unique_ptr<KzServerRuntime> runtime;
    std::map<Caller, std::unique_ptr<TSocketConnection>> sessions;
};

} // namespace

// Each case isolates one right, so a changed grant in SetUp() shows up here as a changed list of
// callers.
TEST_P(CallRights, EachCallNeedsTheRightTheClientChecks)
{
    // One null for each of the four date placeholders of the cost query, which are matched to
    // their values by position.
    const QVariantList noWhere{QVariant(), QVariant(), QVariant(), QVariant()};
    run({
        // read: the window's browse right
        {"market list (read)", read(QStringLiteral("MarketManagerDM_GetMarketList")), {Limited, Admin}},
        // New, Edit, Delete of the class that governs the rows
        {"link a customer to a channel (New)",
         [](TSocketConnection &c) {
             // The call is built inside the lambda so that newId() runs at each play. Built once
             // outside, Holder and Admin would both insert the same Channel_CustList_ID.
             exec(QStringLiteral("ChannelManagerDM_LinkCustomer"), {}, {},
                  QStringLiteral("&Channel_CustList_ID,&Channel_ID,&Cust_ID"),
                  {quoted(newId()), quoted(QStringLiteral("CH-1")), quoted(QStringLiteral("C-ZS"))})(c);
         },
         {Holder, Admin}},
        {"orphan customer to the administrator (Edit)",
         exec(QStringLiteral("CustomerManagerDM_ToAdmin"), {}, {}, QStringLiteral("&Cust_ID"),
              {quoted(QStringLiteral("C-ORPHAN"))}),
         {Holder, Admin}},
        // review: the review class's right
        {"unreview a purchase's debt (Review)",
         exec(QStringLiteral("StockManagerDMForm_UnReview"), {QStringLiteral("Stock_Arrearage_ID")},
              {QStringLiteral("SA-1")}),
         {Holder, Admin}},
        // System: the windows of the System page
        {"system log (System)", read(QStringLiteral("SystemLogForm_Search")), {Holder, Admin}},
        // the reads the issue measured
        {"users window", read(QStringLiteral("UserDM_GetUserList")), {Holder, Admin}},
        {"every group's rights", read(QStringLiteral("RightDM_RightGroup")), {Holder, Admin}},
        {"instant messages", read(QStringLiteral("IMForm_GetData")), {Holder, Admin}},
        {"product costs",
         read(QStringLiteral("CostManagerDMForm_GetData"), {}, {},
              QStringLiteral("&Stock_Date,&Sale_Order_Date,&Saleback_Order_Date,&Stockback_Date"), noWhere),
         {Holder, Admin}},
        // a statement no window makes
        {"nobody over the wire",
         exec(QStringLiteral("ProductManagerDMForm_UpdateCost"), {}, {}, QStringLiteral("&ProductID,&Cost"),
              {quoted(QStringLiteral("P-1")), 0}),
         {}},
        // lookups every window makes stay open to every proven user
        {"a lookup", read(QStringLiteral("DM_Client_GetUserInfo")), {Nobody, Limited, Holder, Admin}},
    });
}

// Limited is the telling case: he holds bits 8 in rcCustomers and owns the customer, and is still
// refused.
TEST_P(CallRights, DeletingACustomerNeedsTheDeleteRight)
{
    // Each deletes a customer of his own, so that only the right decides (a
    // customer of another user is the write guard's).
    const std::pair<Caller, QString> owners[] = {
        {Nobody, kNobodyUser}, {Limited, kLimitedUser}, {Holder, kHolderUser}, {Admin, QString(kzSystemUserId)}};
    for (const auto &[who, owner] : owners) {
        SCOPED_TRACE(nameOf(who));
        // The caller's number makes the id unique, from C-OWN-0 to C-OWN-3, so one caller's
        // deletion cannot affect another's count.
        const QString id = QStringLiteral("C-OWN-") + QString::number(int(who));
        customer(id, owner);
        const QString message = messageOf([&] {
            exec(QStringLiteral("CustomerManagerDM_DeleteCustomer"), {}, {}, QStringLiteral("&Cust_ID"),
                 {quoted(id)})(*sessions.at(who));
        });
        const bool mayDelete = who == Holder || who == Admin;
        EXPECT_EQ(message, mayDelete ? QString() : kRefused);
        // Asks the database directly, so an empty message without a deletion fails, and so does a
        // refusal that deleted the row anyway.
        EXPECT_EQ(db->count(QStringLiteral("select count(*) from Customers where Cust_ID = '%1'").arg(id)),
                  mayDelete ? 0 : 1);
    }
}

// Here the right is not enough: the user and group ids sent as placeholder values must also lie
// within what the session may see. Holder has the customer right, for example, yet is refused the
// limited user's customers.
TEST_P(CallRights, WhoseDataIsReadIsTheSessionsScope)
{
    // Sends user and group separately, so a case can pair an own user with a foreign group. The
    // limited user's own id with the system group is refused to everyone but the administrator.
    const auto own = [](const QString &user, const QString &group) {
        return read(QStringLiteral("CustomerManagerDM_CustListByKeyword"), {}, {},
                    QStringLiteral("&User_ID,&Right_Module_ID,&keyword"), {quoted(user), quoted(group), QString()});
    };
    const auto list = [](const QString &user) {
        return read(QStringLiteral("CustomerManagerDM_CustList"), {}, {}, QStringLiteral("&User_ID"), {quoted(user)});
    };
    // The user id travels under the name &FieldValue, so the placeholder's name does not show that
    // it says whose data is read.
    const auto templates = [](const QString &user) {
        return read(QStringLiteral("SearchCenterDM_SearchTemplate"), {}, {}, QStringLiteral("&FieldValue"),
                    {quoted(user)});
    };
    // A picker's list every user opens: no right, but his own user and group only.
    const auto picker = [](const QString &user, const QString &group) {
        return read(QStringLiteral("Select_ContactDM_GetCustList"), {}, {},
                    QStringLiteral("&User_ID,&Right_Module_ID,&num"), {quoted(user), quoted(group), 10});
    };
    run({
        {"the limited user's own customers", own(kLimitedUser, kLimitedGroup), {Limited, Admin}},
        {"the system group's customers by the limited user", own(kLimitedUser, QString(kzSystemGroupId)), {Admin}},
        {"the administrator's customers", list(QString(kzSystemUserId)), {Admin}},
        {"a customer list of the holder's scope", list(QString(ServerTestDb::kUser2)), {Holder, Admin}},
        {"the picker with the own user and group", picker(kHolderUser, kHolderGroup), {Holder, Admin}},
        {"the picker with another group", picker(kHolderUser, kLimitedGroup), {Admin}},
        {"the picker with another user", picker(kLimitedUser, kHolderGroup), {Admin}},
        // Every main window makes the customer window, hidden from a user
        // without the customer right, and it reads his own list and templates.
        {"the own list of a user without the customer right", list(kNobodyUser), {Nobody, Admin}},
        {"the own search templates", templates(kNobodyUser), {Nobody, Admin}},
        {"another user's search templates", templates(QString(kzSystemUserId)), {Admin}},
    });
    // A visible-users placeholder: the own id, or one the group's scope covers.
    const auto ownList = [&](Caller who, const QString &user) {
        return messageOf([&] { list(user)(*sessions.at(who)); });
    };
    // Holder's own id passes although SetUp() adds only the other user to his group's scope:
    // nobody needs a Right_QueryRight row for himself. Limited is refused Holder's id for want of
    // such a row.
    EXPECT_EQ(ownList(Holder, kHolderUser), QString());
    EXPECT_EQ(ownList(Limited, kLimitedUser), QString());
    EXPECT_EQ(ownList(Limited, kHolderUser), kRefused);
}

// The reads every window makes without a right of its own (a customer's
// tabs, the client's own rights rows, the worktable's counts by name) are
// bounded by whose data they return: a customer the session's customer list
// holds, its own group, its own name.
TEST_P(CallRights, ReadsWithoutARightStayInsideTheSessionsScope)
{
    // Together with the customers of SetUp() these cover the ways a customer gets into a list:
    // owned, shared, or owned by the id that stands for the public pool.
    customer(QStringLiteral("C-LTD"), kLimitedUser);
    customer(QStringLiteral("C-SHARED"), QString(kzSystemUserId));
    customer(QStringLiteral("C-POOL"), QStringLiteral("654946B9-E368-4148-A58D-7EE32AD84112"));
    // C-SHARED belongs to the administrator, so this row alone is what lets Limited read its
    // contacts.
    sql(QStringLiteral("insert into Cust_User_List (Cust_User_List_ID, Cust_ID, User_ID) values (?1, 'C-SHARED', ?2)"),
        {newId(), kLimitedUser});
    for (const char *id : {"C-ADMIN", "C-ZS", "C-LTD", "C-SHARED", "C-POOL"})
        sql(QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) values (?1, ?2, '李四')"),
            {newId(), QString::fromLatin1(id)});
    // The key goes as a named field with its value, whereas documents() sends it in a placeholder.
    // The bound has to hold on both ways.
    const auto contacts = [](const char *custId) {
        return read(QStringLiteral("CustomerManagerDM_GetContact"), {QStringLiteral("Customers.Cust_ID")},
                    {QString::fromLatin1(custId)});
    };
    const auto documents = [](const char *custId) {
        return read(QStringLiteral("CustomerManagerDM_GetDocument"), {}, {}, QStringLiteral("&Cust_ID"),
                    {quoted(QString::fromLatin1(custId))});
    };
    const auto rightsOf = [](const QString &group) {
        return read(QStringLiteral("RightDM_UserRight"), {QStringLiteral("Right_Group.Right_Module_ID")}, {group});
    };
    // User and group are always the caller's own, so only the name can decide whether the call is
    // refused.
    const auto quotesNamed = [](Caller who, const QString &name) {
        const std::pair<QString, QString> ids[] = {{kNobodyUser, kNobodyGroup},
                                                   {kLimitedUser, kLimitedGroup},
                                                   {kHolderUser, kHolderGroup},
                                                   {QString(kzSystemUserId), QString(kzSystemGroupId)}};
        // Relies on the rows above standing in the order of the Caller enumerators.
        const auto &[user, group] = ids[int(who)];
        return read(QStringLiteral("WorktableDM_GetNewQuote_System"), {}, {},
                    QStringLiteral("&Right_Module_ID,&User_ID,&UserName"), {quoted(group), quoted(user), quoted(name)});
    };
    // A read without a key, or filtered by another field, cannot be tied to one customer and is
    // left to the administrator. A key that names no customer is refused to nobody. Only the
    // message is checked here, not the rows that come back.
    run({
        // a customer's tab by its key: the customer lies in the caller's list
        {"the administrator's customer's contacts", contacts("C-ADMIN"), {Admin}},
        {"contacts of a customer of the holder's scope", contacts("C-ZS"), {Holder, Admin}},
        {"the limited user's customer's contacts", contacts("C-LTD"), {Limited, Admin}},
        {"contacts of a customer shared with the limited user", contacts("C-SHARED"), {Limited, Admin}},
        {"contacts of a customer of the public pool", contacts("C-POOL"), {Nobody, Limited, Holder, Admin}},
        {"every contact at once", read(QStringLiteral("CustomerManagerDM_GetContact")), {Admin}},
        {"contacts by a name instead of a key",
         read(QStringLiteral("CustomerManagerDM_GetContact"), {QStringLiteral("Contact_Name")},
              {QStringLiteral("李四")}),
         {Admin}},
        {"contacts of a key that names no customer", contacts("C-NONE"), {Nobody, Limited, Holder, Admin}},
        {"the administrator's customer's documents", documents("C-ADMIN"), {Admin}},
        {"the limited user's customer's documents", documents("C-LTD"), {Limited, Admin}},
        // the client's own rights rows: the own group, or any with the rights window
        {"the limited group's rights", rightsOf(kLimitedGroup), {Limited, Holder, Admin}},
        {"the holder group's rights", rightsOf(kHolderGroup), {Holder, Admin}},
        {"every group's rights rows", read(QStringLiteral("RightDM_UserRight")), {Holder, Admin}},
    });
    // A name placeholder names the session's own user.
    const std::pair<Caller, QString> names[] = {
        {Nobody, QStringLiteral("王一")}, {Limited, QStringLiteral("王二")}, {Holder, QStringLiteral("王三")}};
    for (const auto &[who, own] : names) {
        SCOPED_TRACE(nameOf(who));
        EXPECT_EQ(messageOf([&] { quotesNamed(who, own)(*sessions.at(who)); }), QString());
        EXPECT_EQ(messageOf([&] { quotesNamed(who, QStringLiteral("admin"))(*sessions.at(who)); }), kRefused);
    }
    // The administrator is not bound to his own name.
    EXPECT_EQ(messageOf([&] { quotesNamed(Admin, QStringLiteral("王二"))(*sessions.at(Admin)); }), QString());
}

// Columns a window hides without a right do not leave the server either:
// the users' personal columns go to the users window only, a product's cost
// to the holders of the cost right only.
TEST_P(CallRights, ColumnsHiddenWithoutARightStayOnTheServer)
{
    // These grants are added to those of SetUp(), in classes the groups do not hold yet.
    grant(kLimitedGroup, {{"rcSearch", 16}, {"rcGoodsView", 16}});
    grant(kHolderGroup, {{"rcGoodsView", 16}, {"rcGoodsCost", 16}});
    // The grants went past the server while the sessions were open, so rights it still keeps from
    // before would be used without this call.
    KzGroupRights::forgetAll();
    // Returns the field names of the packet as it came over the wire, which is what a client could
    // read whatever its windows show. Upper case makes the comparison independent of how each kind
    // of database spells column names.
    const auto fieldsOf = [&](Caller who, const QString &query, const QString &custom, const QVariantList &values) {
        const KzDataPacket packet = kzDecodeDataPacket(
            sessions.at(who)
                ->GetData(query, QVariantList{QVariant()}, QVariantList{QVariant()}, custom, QVariant(values))
                .toByteArray());
        QStringList names;
        for (const KzFieldDef &f : packet.fields)
            names << f.name.toUpper();
        return names;
    };
    const auto users = [&](Caller who) { return fieldsOf(who, QStringLiteral("UserDM_GetUserList"), {}, {}); };
    // Compares the whole list, so any further column sent to Limited fails the test. With
    // SetUp()'s grants alone he is refused this query altogether; the rights added above open it
    // in this narrow form.
    EXPECT_EQ(users(Limited), (QStringList{QStringLiteral("USER_ID"), QStringLiteral("USER_NAME")}));
    EXPECT_TRUE(users(Holder).contains(QStringLiteral("USER_IDCARD")));
    EXPECT_TRUE(users(Admin).contains(QStringLiteral("USER_IDCARD")));

    const auto products = [&](Caller who) {
        return fieldsOf(who, QStringLiteral("Product_GetAll"), QStringLiteral("&where"), {QStringLiteral("'T-1'")});
    };
    EXPECT_FALSE(products(Limited).contains(QStringLiteral("PRODUCT_COST")));
    // The price must be there, which proves that the missing cost was left out by itself and not
    // because the packet had no product columns.
    EXPECT_TRUE(products(Limited).contains(QStringLiteral("PRODUCT_PRICE")));
    EXPECT_TRUE(products(Holder).contains(QStringLiteral("PRODUCT_COST")));
    EXPECT_TRUE(products(Admin).contains(QStringLiteral("PRODUCT_COST")));
}

namespace {

// One row of a group's rights, as the rights window sends it.
KzDeltaPacket rightRow(const QString &rowId, const QString &groupId, const QString &classId, int bits,
                       KzUpdateStatus status)
{
    // The packet describes its own columns first and then carries a single row, whose status tells
    // the server whether to insert or delete it.
    KzDeltaPacket delta;
    for (const char *name : {"Right_Group_ID", "Right_Module_ID", "Right_Class_ID", "Right_Group_RightType"}) {
        KzFieldDef f;
        f.name = QString::fromLatin1(name);
        // The type follows from the name's ending: Right_Group_RightType is the integer, the three
        // ids are strings.
        f.type = f.name.endsWith(QLatin1String("RightType")) ? KzFieldType::Integer : KzFieldType::String;
        f.size = f.type == KzFieldType::String ? 255 : 0;
        delta.fields << f;
    }
    KzDeltaRow row;
    row.status = status;
    // Values are matched to the fields by position, so this order must follow the list of names
    // above.
    row.values = {rowId, groupId, classId, bits};
    delta.rows = {row};
    return delta;
}

} // namespace

// What the rights window stores through this server counts at the next call.
TEST_P(CallRights, ARightGivenThroughTheServerCountsAtOnce)
{
    // The refusal is asked for before the write, so that the session has already had its rights
    // looked up and an outdated answer would show afterwards.
    const Call market = read(QStringLiteral("MarketManagerDM_GetMarketList"));
    EXPECT_EQ(messageOf([&] { market(*sessions.at(Nobody)); }), kRefused);
    const QString classId = db->text(QStringLiteral("select Right_Class_ID from Right_Class where Right_Class_Name = "
                                                    "'rcMarket'"));
    // The same class and bits that SetUp() gives the limited group, which are known to open the
    // market list.
    const KzDeltaPacket delta = rightRow(newId(), kNobodyGroup, classId, 8, KzUpdateStatus::Inserted);
    QString log;
    // Stored through the administrator's session and not with grant(), and with no forgetAll():
    // the server has to notice the change by itself.
    sessions.at(Admin)->UpdateData(QStringLiteral("Right_Group"), QStringLiteral("Right_Group_ID"),
                                   QVariantList{QVariant(kzEncodeDelta(delta))}, log);
    // The same open session as before, without a new login.
    EXPECT_EQ(messageOf([&] { market(*sessions.at(Nobody)); }), QString());
}

// A right taken away through this server counts at the next call as well:
// whatever a session keeps of its group's rights between calls goes with
// the write.
TEST_P(CallRights, ARightTakenThroughTheServerCountsAtOnce)
{
    const Call market = read(QStringLiteral("MarketManagerDM_GetMarketList"));
    const QString classId = db->text(QStringLiteral("select Right_Class_ID from Right_Class where Right_Class_Name = "
                                                    "'rcMarket'"));
    // One id for both writes, so that the deletion hits the row that was inserted.
    const QString rowId = newId();
    const auto store = [&](KzUpdateStatus status) {
        QString log;
        sessions.at(Admin)->UpdateData(
            QStringLiteral("Right_Group"), QStringLiteral("Right_Group_ID"),
            QVariantList{QVariant(kzEncodeDelta(rightRow(rowId, kNobodyGroup, classId, 8, status)))}, log);
    };
    store(KzUpdateStatus::Inserted);
    // Asked twice: the second answer may come from what the session kept.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(messageOf([&] { market(*sessions.at(Nobody)); }), QString());
    store(KzUpdateStatus::Deleted);
    // By now the session has been allowed twice, so an answer kept from then would wrongly let
    // this call through.
    EXPECT_EQ(messageOf([&] { market(*sessions.at(Nobody)); }), kRefused);
}

// Every entry of the program's catalogue names who may call it over the
// wire by right classes the database knows, and every parameter that names a
// user or a group says whose it may be: the next new query cannot slip
// through.
TEST_P(CallRights, EveryCatalogueEntryNamesItsRightAndScope)
{
    // The class names the database really has, read through the server. A name in the catalogue
    // that is not among them could never be granted to a group.
    QSet<QString> classes;
    const KzDataPacket known =
        kzDecodeDataPacket(sessions.at(Admin)
                               ->GetData(QStringLiteral("RightDM_Right_Class"), QVariantList{QVariant()},
                                         QVariantList{QVariant()}, QString(), QVariant())
                               .toByteArray());
    // A missing column gives a negative index, and reading with it would fill the set with empty
    // names.
    const int nameField = known.fieldIndex(QStringLiteral("Right_Class_Name"));
    ASSERT_GE(nameField, 0);
    for (qsizetype r = 0; r < known.rows.size(); ++r)
        classes.insert(known.rows.at(r).toRow().value(nameField).toString());
    // Makes sure the set was filled from the right column; otherwise every entry below would be
    // reported as having an unknown class.
    ASSERT_TRUE(classes.contains(QStringLiteral("rcCustomers")));

    // Matches &User_ID, &UserID, &Right_Module_ID, and any name ending in UserName or User_Name,
    // such as &SendUserName. It is anchored at both ends, so &Cust_ID or &FieldValue is not caught
    // and needs its scope without a reminder from this test.
    static const QRegularExpression whoseData(QStringLiteral("^&(user_?id|right_module_id|\\w*user_?name)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Collected and reported together, so one run shows every entry that needs work.
    QStringList faults;
    for (const KzCatalogueEntry &e : KzCatalogue::builtIn().entries()) {
        if (e.right.kind == KzCallRight::Unset)
            faults << e.name + QStringLiteral(": no right");
        // An entry open to holders of a right must name at least one class, or nothing would say
        // which right that is.
        if (e.right.kind == KzCallRight::Holders && e.right.needs.isEmpty())
            faults << e.name + QStringLiteral(": no right class");
        for (const KzCallRight::Need &need : e.right.needs) {
            if (!classes.contains(need.className))
                faults << e.name + QStringLiteral(": unknown class ") + need.className;
            // Valid bits lie between 1 and 63. For example 8 | 4 = 12 passes, 0 asks for nothing,
            // and 64 leaves a bit outside the mask.
            if (need.bits <= 0 || (need.bits & ~63) != 0)
                faults << e.name + QStringLiteral(": bits %1").arg(need.bits);
        }
        for (auto it = e.placeholders.cbegin(); it != e.placeholders.cend(); ++it)
            if (it.key().contains(whoseData) && !e.scopes.contains(it.key()))
                faults << e.name + QStringLiteral(": ") + it.key() + QStringLiteral(" without a scope");
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

// Tests written with TEST_P run only for a suite that is given parameters, and GetParam() in
// SetUp() picks the kind of database from them.
KZ_SERVER_KINDS(CallRights);
