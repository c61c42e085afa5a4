// The customer lists on real databases: who sees which customer, the keyword
// search with wildcards and awkward input, the template list over joined
// detail rows (against the list that joined them all at once), the worktable
// lists by day and the lists of given IDs.
#include <QDate>

#include <algorithm>

#include "CustomerJoinedTemplateList.h"
#include "CustomerTestDb.h"
#include "client/core/KzSearchTemplate.h"
#include "client/customers/CustomerLists.h"
#include "client/customers/CustomerPresets.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

// Users: me, a colleague in my group's data scope, a user who shares a
// customer with me, and a stranger (in another group's data scope only).
const QString kMe = QStringLiteral("U-ME");
// The fixture's Right_QueryRight row Q1 ties this group to U-SCOPE, which is what brings C-SCOPE
// into the wider lists.
const QString kMyGroup = QStringLiteral("G-MINE");

// Customers, named by how they relate to me.
const QString cOwn = QStringLiteral("C-OWN");
// The customer with several rows in more than one child table; lists must still show it once.
const QString cTwoContacts = QStringLiteral("C-TWO");
const QString cQuote = QStringLiteral("C-QUOTE");
const QString cPercent = QStringLiteral("C-PERCENT");
const QString cUnderscore = QStringLiteral("C-UNDERSCORE");
// Differs from the name of C-UNDERSCORE only in the middle character, so it shows whether an
// underscore in a keyword acts as a wildcard or as itself.
const QString cAxB = QStringLiteral("C-AXB");
const QString cBackslash = QStringLiteral("C-BACKSLASH");
const QString cLongMemo = QStringLiteral("C-LONGMEMO");
const QString cShared = QStringLiteral("C-SHARED");
const QString cScope = QStringLiteral("C-SCOPE");
// Owned by U-STRANGER, whose right row names G-OTHER, and shared with nobody, so no expected list
// in these tests contains it.
const QString cStranger = QStringLiteral("C-STRANGER");

// Stored as the memo of both C-LONGMEMO and C-STRANGER, so a search for it tests visibility as
// well as length.
const QString kLongText = QString(4000, QLatin1Char('x'));

// EXPECT_EQ on string lists counts order, so an expected list of several IDs is put into the same
// plain string order first. The argument is a copy; the caller's list stays as it was.
QStringList sorted(QStringList ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The eight customers U-ME owns plus C-SHARED, which reaches him through Cust_User_List row S1. A
// new fixture customer of U-ME must be added here too, or the tests that expect the full list
// fail.
QStringList ownAndShared()
{
    return sorted({cOwn, cTwoContacts, cQuote, cPercent, cUnderscore, cAxB, cBackslash, cLongMemo, cShared});
}

// Appending alone would break the order: C-SCOPE sorts before C-SHARED, so the list is sorted
// again.
QStringList withScope()
{
    return sorted(ownAndShared() << cScope);
}

// Builds one insert for Customers. The optional texts must each start with a comma and name as
// many columns as values, for example ", Cust_Memo" with ", 'abc'". All texts enter the statement
// as they are, so a quote inside a name has to come doubled, as in O''Brien.
QString customer(const QString &id, const QString &owner, const QString &name, const QString &more = {},
                 const QString &moreValues = {})
{
    // The arg call with several texts fills all markers in one pass. Chained single calls would
    // look for markers again in text already inserted, which matters for names that hold a percent
    // sign.
    return QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name%1) values ('%2', '%3', '%4'%5)")
        .arg(more, id, owner, name, moreValues);
}

// Rows that others refer to come first: departments before users, customers before their shares,
// contacts and orders, activities before their links. In Right_QueryRight the User_ID is the owner
// whose customers become visible, not the viewer: Q1 opens U-SCOPE's customers to G-MINE.
QStringList fixture()
{
    return {
        "insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-SALES', 'Department', '销售部')",
        "insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-MARKET', 'Department', '市场部')",
        "insert into Users (User_ID, User_Name, Department) values ('U-ME', '张三', 'D-SALES')",
        "insert into Users (User_ID, User_Name, Department) values ('U-SCOPE', '李四', 'D-MARKET')",
        "insert into Users (User_ID, User_Name, Department) values ('U-SHARER', '王五', 'D-SALES')",
        "insert into Users (User_ID, User_Name, Department) values ('U-STRANGER', '赵六', 'D-MARKET')",
        "insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) values ('Q1', 'U-SCOPE', "
        "'G-MINE')",
        "insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) values ('Q2', 'U-STRANGER', "
        "'G-OTHER')",
        // due today at 15:00 and registered at 15:00 on the last day of the month
        customer(cOwn, "U-ME", "自己的客户", ", Cust_NextTime, Cust_RegTime",
                 ", '2024-03-31 15:00:00', '2024-03-31 15:00:00'"),
        customer(cTwoContacts, "U-ME", "两个联系人公司"),
        customer(cQuote, "U-ME", "O''Brien 贸易"),
        customer(cPercent, "U-ME", "100% 纯净水"),
        customer(cUnderscore, "U-ME", "A_B 科技"),
        customer(cAxB, "U-ME", "AxB 科技"),
        customer(cBackslash, "U-ME", "back\\slash 工作室"),
        customer(cLongMemo, "U-ME", "长备注", ", Cust_Memo", ", '" + kLongText + "'"),
        customer(cShared, "U-SHARER", "共享的客户"),
        "insert into Cust_User_List (Cust_User_List_ID, Cust_ID, User_ID) values ('S1', 'C-SHARED', 'U-ME')",
        customer(cScope, "U-SCOPE", "范围内客户", ", Cust_NextTime, Cust_LastTime",
                 ", '2024-03-31 00:00:00', '2024-03-31 09:30:00'"),
        // the stranger's customer holds every text the searches below look for
        customer(cStranger, "U-STRANGER", "陌生客户 O''Brien 100% A_B back\\slash", ", Cust_Memo, Cust_NextTime",
                 ", '" + kLongText + "', '2024-03-31 00:00:00'"),
        "insert into Contact (Contact_ID, Cust_ID, Contact_Name, Contact_Mobile) values ('K1', 'C-TWO', '张经理', "
        "'13800001111')",
        "insert into Contact (Contact_ID, Cust_ID, Contact_Name, Contact_Mobile) values ('K2', 'C-TWO', '张助理', "
        "'13800002222')",
        "insert into Contact (Contact_ID, Cust_ID, Contact_Name, Contact_Mobile) values ('K3', 'C-STRANGER', '张陌生', "
        "'13800003333')",
        // two order lines and two activities multiply the joined rows of C-TWO
        "insert into Sale_Order (Sale_Order_ID, Cust_ID) values ('O1', 'C-TWO')",
        "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_Name) values ('L1', 'O1', "
        "'激光打印机')",
        "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_Name) values ('L2', 'O1', "
        "'喷墨打印机')",
        "insert into Cust_Active (Cust_Active_ID, Cust_Active_Name) values ('A1', '上门拜访')",
        "insert into Cust_Active (Cust_Active_ID, Cust_Active_Name) values ('A2', '电话拜访')",
        "insert into Cust_Active_List (Cust_Active_List_ID, Cust_Active_ID, Cust_ID) values ('AL1', 'A1', 'C-TWO')",
        "insert into Cust_Active_List (Cust_Active_List_ID, Cust_Active_ID, Cust_ID) values ('AL2', 'A2', 'C-TWO')",
    };
}

} // namespace

// Runs each test against the database kind given as the test parameter. GoogleTest makes a new
// fixture object for each test and parameter, so a test may change scope without affecting the
// next one.
class CustomerListsTest : public CustomerDbKindTest
{
protected:
    void SetUp() override
    {
        CustomerDbKindTest::SetUp();
        // A skip in the base class only ends the base SetUp, not this one. Without the check the
        // database would still be opened for a test that is not to run.
        if (IsSkipped())
            return;
        db = std::make_unique<CustomerTestDb>(GetParam());
        db->exec(fixture());
    }

    // Names and values belong together by position. The request takes scope as it stands at the
    // time of the call, so a test that changes scope sees the effect from its next call on.
    QStringList list(KzCustomerListKind kind, const QVariantList &names = {}, const QVariantList &values = {})
    {
        return db->custIds(kzCustomerListRequest(kind, names, values, scope));
    }
    // A keyword search has no field name; its text is the only value.
    QStringList keyword(const QString &text) { return list(KzCustomerListKind::Keyword, {}, {text}); }

    // The viewer and his group for the requests below; tests reassign it to look through another
    // user's eyes.
    KzCustomerListScope scope{kMe, kMyGroup, false};
    std::unique_ptr<CustomerTestDb> db;
};

// The standard list stops at own and shared customers, while the template list and the keyword
// search also take in the group's data scope.
TEST_P(CustomerListsTest, EachListShowsOwnSharedAndScopeCustomersAsItsKindSays)
{
    EXPECT_EQ(list(KzCustomerListKind::Standard), ownAndShared());
    EXPECT_EQ(list(KzCustomerListKind::SearchTemplate), withScope());
    // "客户" stands in the names of the own, shared, scope and stranger's customers
    EXPECT_EQ(keyword(QStringLiteral("客户")), sorted({cOwn, cShared, cScope}));

    // a user without shares or data scope sees only what he owns
    scope = {QStringLiteral("U-SCOPE"), QStringLiteral("G-NONE"), false};
    // C-SCOPE was missing from the standard list above, where it was only in scope; for its owner
    // it has to appear there.
    EXPECT_EQ(list(KzCustomerListKind::Standard), QStringList{cScope});
    EXPECT_EQ(list(KzCustomerListKind::SearchTemplate), QStringList{cScope});
    EXPECT_EQ(keyword(QStringLiteral("客户")), QStringList{cScope});
}

TEST_P(CustomerListsTest, ListsCarryTheOwnersNameAndDepartment)
{
    // One request of each kind that returns whole customers. Each must bring back C-SHARED or
    // C-SCOPE, or the loop below would have no owner to compare.
    const KzCustomerListRequest requests[] = {
        kzCustomerListRequest(KzCustomerListKind::Standard, {}, {}, scope),
        kzCustomerListRequest(KzCustomerListKind::SearchTemplate, {}, {}, scope),
        kzCustomerListRequest(KzCustomerListKind::Keyword, {}, {"客户"}, scope),
        kzCustomerListByCust_IDRequest(QStringLiteral("'C-SHARED','C-SCOPE'"), scope),
    };
    for (const KzCustomerListRequest &request : requests) {
        const KzDataPacket p = db->run(request);
        const std::string query = request.QueryName.toStdString();
        const int id = p.fieldIndex(QStringLiteral("Cust_ID"));
        const int user = p.fieldIndex(QStringLiteral("User_Name"));
        const int department = p.fieldIndex(QStringLiteral("Department"));
        // ASSERT rather than EXPECT, because a negative index would go straight into the at()
        // calls below.
        ASSERT_GE(user, 0) << query;
        ASSERT_GE(department, 0) << query;
        // PostgreSQL folds unquoted names to lower case, so the exact spelling of the returned
        // names is checked as well as their presence.
        EXPECT_EQ(p.fields.at(department).name, QStringLiteral("Department")) << query;
        EXPECT_EQ(p.fields.at(user).name, QStringLiteral("User_Name")) << query;
        EXPECT_GE(p.fieldIndex(QStringLiteral("Cust_Memo")), 0) << query;
        // Counts the rows really compared. The standard list holds only C-SHARED, giving 1, and
        // the other three hold both customers, giving 2; a count of 0 would mean that the loop
        // passed without testing anything.
        int checked = 0;
        for (const KzRow &row : p.rows) {
            if (row.at(id).toString() == cShared) {
                EXPECT_EQ(row.at(user).toString(), QStringLiteral("王五")) << query;
                EXPECT_EQ(row.at(department).toString(), QStringLiteral("销售部")) << query;
                ++checked;
            }
            if (row.at(id).toString() == cScope) {
                EXPECT_EQ(row.at(user).toString(), QStringLiteral("李四")) << query;
                EXPECT_EQ(row.at(department).toString(), QStringLiteral("市场部")) << query;
                ++checked;
            }
        }
        EXPECT_GE(checked, 1) << query;
    }
    // the standard list's where-parameters may name them
    EXPECT_EQ(list(KzCustomerListKind::Standard, {"User_Name"}, {"王五"}), QStringList{cShared});
    // The owners in this department are U-SCOPE and U-STRANGER. Neither one's customers belong to
    // the standard list, so the condition works but finds nothing.
    EXPECT_EQ(list(KzCustomerListKind::Standard, {"Department"}, {"市场部"}), QStringList{});
}

// Conditions may name columns of contacts, order lines, activities and owners, although the list
// itself returns customers.
TEST_P(CustomerListsTest, TemplateListNamesDetailColumnsAndListsACustomerOnce)
{
    struct Case
    {
        const char *label;
        QVariantList names;
        QVariantList values;
        QStringList ids;
    };
    // Percent signs around a name ask for a match anywhere in the text. "张" fits both contacts of
    // C-TWO, "打印机" both order lines and "拜访" both activities, yet the customer is expected once.
    // The stranger's contact 张陌生 fits too and must stay hidden.
    const Case cases[] = {
        {"contact column", {"%Contact_Name%"}, {"张"}, {cTwoContacts}},
        {"order line column", {"%Product_Name%"}, {"打印机"}, {cTwoContacts}},
        {"activity column", {"%Cust_Active_Name%"}, {"拜访"}, {cTwoContacts}},
        {"owner column", {"User_Name"}, {"李四"}, {cScope}},
        {"a customer by its ID", {"Cust_ID"}, {cScope}, {cScope}},
        {"a stranger's customer by its ID", {"Cust_ID"}, {cStranger}, {}},
        {"no conditions, every visible customer once", {}, {}, withScope()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list(KzCustomerListKind::SearchTemplate, c.names, c.values), c.ids) << c.label;
}

TEST_P(CustomerListsTest, KeywordMatchesLikeEveryOtherSearchBox)
{
    // Quotes and backslashes match themselves; % and _ are wildcards.
    struct Case
    {
        const char *label;
        QString keyword;
        QStringList ids;
    };
    // C-STRANGER carries many of the same texts, so a match that ignored visibility would show up
    // here. "100%水" finds "100% 纯净水" because the percent sign covers everything between "100" and
    // "水". The keyword of 3,999 x and one y must find nothing; were it cut short before the y, it
    // would match C-LONGMEMO. The last two texts are searched for as plain data; if their "or"
    // took effect as SQL, customers would be listed.
    const Case cases[] = {
        {"customer column", QStringLiteral("纯净"), {cPercent}},
        {"contact column, two contacts match", QStringLiteral("1380000"), {cTwoContacts}},
        {"case ignored", QStringLiteral("o'brien"), {cQuote}},
        {"a quote", QStringLiteral("'"), {cQuote}},
        {"a percent sign matches any text", QStringLiteral("%"), withScope()},
        {"a percent sign inside the keyword", QStringLiteral("100%水"), {cPercent}},
        {"an underscore stands for one character", QStringLiteral("A_B"), sorted({cUnderscore, cAxB})},
        {"a lone underscore", QStringLiteral("_"), withScope()},
        {"a backslash", QStringLiteral("\\"), {cBackslash}},
        {"backslash before a letter", QStringLiteral("k\\s"), {cBackslash}},
        {"4,000 characters", kLongText, {cLongMemo}},
        {"4,000 characters that differ at the end", QString(3999, QLatin1Char('x')) + u'y', {}},
        {"an injection attempt", QStringLiteral("' or '1'='1"), {}},
        {"a comment attempt", QStringLiteral("%' or 1=1 --"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keyword(c.keyword), sorted(c.ids)) << c.label;
}

// The flag must widen the first two lists to everything they can show, yet leave visibility as it
// is: C-STRANGER stays out.
TEST_P(CustomerListsTest, HideCustomerListDropsTheConditionsOfTheStandardAndTemplateListsOnly)
{
    scope.HideCustomerList = true;
    // With the condition in force only C-OWN would be left, so the full list shows that it was
    // dropped.
    EXPECT_EQ(list(KzCustomerListKind::Standard, {"Cust_Name"}, {"自己的客户"}), ownAndShared());
    EXPECT_EQ(list(KzCustomerListKind::SearchTemplate, {"Cust_Name"}, {"自己的客户"}), withScope());
    // the keyword still applies, and the field name beside it is not used
    EXPECT_EQ(list(KzCustomerListKind::Keyword, {"Cust_SerialNO"}, {"纯净"}), QStringList{cPercent});
}

TEST_P(CustomerListsTest, WorktableListsAndPresetsMatchWholeDays)
{
    // Matches the dates in the fixture. C-OWN is due at 15:00 and C-SCOPE at 00:00 on this day, so
    // a list by day has to take in both its first moment and its afternoon.
    const QDate lastOfMarch(2024, 3, 31);
    // the six worktable lists: to contact, contacted and registered today, mine or all visible
    const struct
    {
        const char *field;
        bool allVisible;
        QStringList ids;
    } worktable[] = {
        {"Cust_NextTime", false, {cOwn}}, {"Cust_NextTime", true, sorted({cOwn, cScope})},
        {"Cust_LastTime", false, {}},     {"Cust_LastTime", true, {cScope}},
        {"Cust_RegTime", false, {cOwn}},  {"Cust_RegTime", true, {cOwn}},
    };
    // Only C-SCOPE has a Cust_LastTime, so "mine" is empty for that field. Only C-OWN has a
    // Cust_RegTime, so both variants give the same customer.
    for (const auto &w : worktable)
        EXPECT_EQ(
            db->custIds(kzCustomerListByDateRequest(w.allVisible, QString::fromLatin1(w.field), lastOfMarch, scope)),
            w.ids)
            << w.field << (w.allVisible ? " (all visible)" : " (mine)");
    // C-SCOPE is due at exactly 00:00 on 31 March. A range for 30 March that included its end
    // point would wrongly list it.
    EXPECT_EQ(db->custIds(kzCustomerListByDateRequest(true, "Cust_NextTime", lastOfMarch.addDays(-1), scope)),
              QStringList{});
    scope.HideCustomerList = true; // does not touch the worktable lists
    EXPECT_EQ(db->custIds(kzCustomerListByDateRequest(false, "Cust_NextTime", lastOfMarch, scope)), QStringList{cOwn});
    // The presets below go through kzCustomerListRequest, where the flag would drop the conditions
    // of standard and template lists.
    scope.HideCustomerList = false;

    // Looks up a preset by key for a given day and runs the list kind and conditions it yields.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    const auto preset = [&](const char *key, const QDate &today) {
        KzCustomerPreset p;
        EXPECT_TRUE(kzCustomerPreset(QString::fromLatin1(key), today, &p)) << key;
        return db->custIds(kzCustomerListRequest(p.kind, p.where.Params, p.where.ParamValues, scope));
    };
    // a registration at 15:00 on the month's last day
    EXPECT_EQ(preset("CustomerManagerForm_MonthReg", QDate(2024, 3, 10)), QStringList{cOwn});
    EXPECT_EQ(preset("CustomerManagerForm_SystemMonthReg", QDate(2024, 3, 10)), QStringList{cOwn});
    EXPECT_EQ(preset("CustomerManagerForm_WeekReg", lastOfMarch), QStringList{cOwn}); // a Sunday
    // From 1 April the month is April, so the registration on 31 March no longer counts.
    EXPECT_EQ(preset("CustomerManagerForm_MonthReg", QDate(2024, 4, 1)), QStringList{});
    EXPECT_EQ(preset("CustomerManagerForm_DayContact", lastOfMarch), QStringList{cOwn});
    // The System variant also reaches C-SCOPE, due the same day; the plain one above gives only
    // C-OWN.
    EXPECT_EQ(preset("CustomerManagerForm_SystemDayContact", lastOfMarch), sorted({cOwn, cScope}));
    EXPECT_EQ(preset("CustomerManagerForm_MyQueryAll", lastOfMarch), ownAndShared());
}

TEST_P(CustomerListsTest, TemplateConditionsRunAgainstTheTemplateList)
{
    // Takes the whole path of a stored template: blocks become template text, the text and the
    // server's date become names and values, and those go to the template list. Cases without a
    // date condition pass a null date.
    const auto run = [&](const QList<KzSearchTemplateBlock> &blocks, const QDate &serverDate) {
        const KzWhereParams where = kzSearchTemplateWhereParams(kzSearchTemplateText(blocks), serverDate);
        return list(KzCustomerListKind::SearchTemplate, where.Params, where.ParamValues);
    };
    EXPECT_EQ(run({{"4", "Contact_Mobile", "1380000", "1"}}, {}), QStringList{cTwoContacts});
    // this month, whatever the comparison, up to 15:00 on its last day
    EXPECT_EQ(run({{"1", "Cust_NextTime", "DateCustom,8", "2"}}, QDate(2024, 3, 5)), sorted({cOwn, cScope}));
    // Same block, a month later: both due dates lie in March, so the range must follow the server
    // date passed in.
    EXPECT_EQ(run({{"1", "Cust_NextTime", "DateCustom,8", "2"}}, QDate(2024, 4, 5)), QStringList{});
    // The quote is single here because the name travels as a value; in the fixture it is doubled
    // because it is part of the SQL text.
    EXPECT_EQ(run({{"0", "Cust_Name", "O'Brien 贸易", "1"}}, {}), QStringList{cQuote});
}

// The template list gives the rows of the list that joined every child
// table at once: a group's conditions hold on one row of that group (its
// empty row when it has none), each customer once, every column alike.
TEST_P(CustomerListsTest, TemplateListGivesTheRowsOfTheJoinedList)
{
    // Adds rows that tell the groups apart. C-OWN gets two forecasts and a contract but no
    // contact, C-SCOPE a contract of the same name and a contact, and C-TWO a contract beside its
    // contacts, lines and activities.
    db->exec({
        "insert into SalesForecast (SalesForecast_ID, Cust_ID, SalesForecast_Product) values ('F1', 'C-OWN', '服务器')",
        "insert into SalesForecast (SalesForecast_ID, Cust_ID, SalesForecast_Product) values ('F2', 'C-OWN', '交换机')",
        "insert into Contract (Contract_ID, Cust_ID, Contract_Name) values ('CT1', 'C-OWN', '年度合同')",
        "insert into Contract (Contract_ID, Cust_ID, Contract_Name) values ('CT2', 'C-TWO', '框架合同')",
        "insert into Contract (Contract_ID, Cust_ID, Contract_Name) values ('CT3', 'C-SCOPE', '年度合同')",
        "insert into Contact (Contact_ID, Cust_ID, Contact_Name) values ('K4', 'C-SCOPE', '钱经理')",
    });
    // The joined list is built here by hand, so the SQL dialect has to be chosen to fit the
    // database kind under test.
    const KzDialect dialect = GetParam() == TKzDBType::ADO ? KzDialect::PostgreSQL : KzDialect::SQLite;
    // Turns a packet into comparable text: a line of column names in lower case, then one line per
    // row. The rows are sorted because their order is not under test, while column order and
    // repeated rows still count. A null and an empty text both become an empty cell.
    const auto rows = [](const KzDataPacket &packet) {
        QStringList out;
        QStringList names;
        for (const KzFieldDef &f : packet.fields)
            names << f.name.toLower();
        out << names.join(QLatin1Char('|'));
        QStringList lines;
        for (const KzRow &row : packet.rows) {
            QStringList cells;
            for (int i = 0; i < packet.fields.size(); ++i)
                cells << row.at(i).toString();
            lines << cells.join(QLatin1Char('|'));
        }
        lines.sort();
        return out + lines;
    };
    const auto joined = [&](const QVariantList &names, const QVariantList &values) {
        // The two names and the two literals must stand in the same order. The viewer is fixed to
        // kMe and kMyGroup, so the comparison holds only while the test leaves scope at its
        // starting value.
        const KzBuiltSql sql =
            BuildSQL(dialect, kzJoinedTemplateListEntry(), names, values, QStringLiteral("&User_ID,&Right_Module_ID"),
                     QVariant(QVariantList{kzQuotedLiteral(kMe), kzQuotedLiteral(kMyGroup)}));
        return db->engine().GetData(sql.text, sql.binds);
    };
    struct Case
    {
        const char *label;
        QVariantList names, values;
        QStringList ids;
    };
    // Name and mobile of K1 find C-TWO, but the name of K1 with the mobile of K2 finds nobody, as
    // no single contact has both. A null value for Contact_ID finds the eight customers without
    // contacts. "Contact_Name<>" skips those eight, since a null name is not unequal in SQL, and
    // finds C-TWO through 张助理 and C-SCOPE through 钱经理. Contract 年度合同 exists at C-OWN and C-SCOPE,
    // so the second condition decides which one is listed.
    const Case cases[] = {
        {"no conditions", {}, {}, withScope()},
        {"one contact", {"Contact_Name"}, {"张经理"}, {cTwoContacts}},
        {"two columns of one contact", {"Contact_Name", "Contact_Mobile"}, {"张经理", "13800001111"}, {cTwoContacts}},
        {"two columns of two contacts", {"Contact_Name", "Contact_Mobile"}, {"张经理", "13800002222"}, {}},
        {"a line and an activity", {"Product_Name", "Cust_Active_Name"}, {"激光打印机", "电话拜访"}, {cTwoContacts}},
        {"an order and its line", {"Sale_Order_ID", "%Product_Name%"}, {"O1", "喷墨"}, {cTwoContacts}},
        {"no contact at all",
         {"Contact_ID"},
         {QVariant()},
         sorted({cOwn, cQuote, cPercent, cUnderscore, cAxB, cBackslash, cLongMemo, cShared})},
        {"a contact of another name", {"Contact_Name<>"}, {"张经理"}, sorted({cTwoContacts, cScope})},
        {"some contact", {"Contact_ID<>"}, {QVariant()}, sorted({cTwoContacts, cScope})},
        {"a customer without contacts by name", {"Cust_Name", "Contact_Name"}, {"自己的客户", QVariant()}, {cOwn}},
        {"a forecast and a contract", {"SalesForecast_Product", "Contract_Name"}, {"服务器", "年度合同"}, {cOwn}},
        {"a contract of a scope customer", {"Contract_Name", "User_Name"}, {"年度合同", "李四"}, {cScope}},
        {"owner's department", {"Department"}, {"市场部"}, {cScope}},
        {"due on a day", {"date(Cust_NextTime)"}, {QDate(2024, 3, 31)}, sorted({cOwn, cScope})},
        {"activities in a list", {"Cust_Active_Namein"}, {"'上门拜访','到访'"}, {cTwoContacts}},
        {"a missing forecast", {"SalesForecast_Product", "Contact_Name"}, {"路由器", "张经理"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const KzDataPacket now =
            db->run(kzCustomerListRequest(KzCustomerListKind::SearchTemplate, c.names, c.values, scope));
        EXPECT_EQ(rows(now), rows(joined(c.names, c.values)));
        // Two lists that were wrong in the same way would still agree, so the IDs are also held
        // against a fixed answer.
        EXPECT_EQ(db->custIds(kzCustomerListRequest(KzCustomerListKind::SearchTemplate, c.names, c.values, scope)),
                  c.ids);
    }
    // A column neither list knows fails in both.
    EXPECT_THROW(joined({"NoSuchColumn"}, {"x"}), KzError);
    EXPECT_THROW(list(KzCustomerListKind::SearchTemplate, {"NoSuchColumn"}, {"x"}), KzError);
}

TEST_P(CustomerListsTest, ListOfGivenIdsShowsExactlyTheVisibleOnesAndRefusesAnythingElse)
{
    // Takes the IDs as one text, each in single quotes and separated by commas.
    const auto byIds = [&](const QString &ids) { return db->custIds(kzCustomerListByCust_IDRequest(ids, scope)); };
    EXPECT_EQ(byIds(QStringLiteral("'C-OWN'")), QStringList{cOwn});
    // An ID the viewer may not see is left out without an error, and so is a well-formed ID that
    // does not exist, as the next line shows.
    EXPECT_EQ(byIds(QStringLiteral("'C-OWN','C-STRANGER','C-SCOPE'")), sorted({cOwn, cScope}));
    EXPECT_EQ(byIds(QStringLiteral("'C-NONE'")), QStringList{});

    // Texts that are not a plain list of quoted IDs: no quotes, nothing at all, or SQL before or
    // after an ID. Each must raise KzError instead of giving an empty list.
    const QString refused[] = {
        QStringLiteral("C-OWN"),
        QStringLiteral(""),
        QStringLiteral("'C-OWN') or ('1'='1"),
        QStringLiteral("'C-OWN'); delete from Customers; --"),
        QStringLiteral("select Cust_ID from Customers"),
    };
    for (const QString &ids : refused)
        EXPECT_THROW(byIds(ids), KzError) << ids.toStdString();
    // Shows that the refused texts, one of which holds a delete, left the customers in place.
    EXPECT_EQ(list(KzCustomerListKind::Standard), ownAndShared());
}

// TEST_P bodies run only for the parameters their suite is instantiated with, so the fixture class
// has to be named here.
KZ_CUSTOMER_DB_KINDS(CustomerListsTest);
