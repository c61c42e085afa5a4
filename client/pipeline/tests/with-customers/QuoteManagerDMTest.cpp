// The quotation data module on both databases: which quotations a user sees
// by party kind, the keyword and the dates, the lines after the last move,
// the party kind a quotation shown by number is handled as, new and renewal,
// review, delete, conversions, expenses and the rights.
#include "QuoteManagerFixture.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

namespace {

class QuoteManagerDMTest : public QuoteManagerFixture
{
};

const QString kQid = QStringLiteral("Quote_ID");

// Leaves the dates unset, which means no date limit, and passes the keyword on untouched, so
// trimming is left to the module. An empty keyword finds everything of that kind.
KzQuoteFilter kindFilter(int kind, const QString &keyword = QString())
{
    KzQuoteFilter f;
    f.QuoteType = kind;
    f.Keyword = keyword;
    return f;
}

// Per party kind: owned by the user's data scope, shared with the user, or a
// stranger's; a quotation is listed only in the list of its own kind.
TEST_P(QuoteManagerDMTest, EachKindListsTheQuotationsOfPartiesTheUserMaySee)
{
    const QString me = QString(kzSystemUserId);
    // CSH is stored under another user, userC, and the row added next shares it with the current
    // user. PSH and HSH repeat this for suppliers and channels, each with its own sharing table.
    kzInsertCustomer(db(), QStringLiteral("CSH"), KzStandardCustomers::userC);
    addRow("Cust_User_List",
           {{QStringLiteral("Cust_User_List_ID"), QStringLiteral("S1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("CSH")},
            {QStringLiteral("User_ID"), me}});
    addParty("Provide", "PSH", "供应商共享", KzStandardCustomers::userC);
    addRow("Provide_UserList",
           {{QStringLiteral("Provide_UserList_ID"), QStringLiteral("S2")},
            {QStringLiteral("Provide_ID"), QStringLiteral("PSH")},
            {QStringLiteral("User_ID"), me}});
    addParty("Channel", "HSH", "渠道共享", KzStandardCustomers::userC);
    addRow("Channel_UserList",
           {{QStringLiteral("Channel_UserList_ID"), QStringLiteral("S3")},
            {QStringLiteral("Channel_ID"), QStringLiteral("HSH")},
            {QStringLiteral("User_ID"), me}});
    // Each row is one quotation, its party, the kind stored with it and whether the current user
    // should see it. The parties ending in X belong to strangers.
    const struct
    {
        const char *quote;
        const char *party;
        int kind;
        bool listed;
    } rows[] = {
        {"Q-C1", "C1", qetCustomer, true},
        {"Q-C3", "C3", qetCustomer, true},
        {"Q-CSH", "CSH", qetCustomer, true},
        {"Q-CX", "CX", qetCustomer, false},
        {"Q-P1", "P1", qetProvide, true},
        {"Q-PSH", "PSH", qetProvide, true},
        {"Q-PX", "PX", qetProvide, false},
        {"Q-H1", "H1", qetChannel, true},
        {"Q-HSH", "HSH", qetChannel, true},
        {"Q-HX", "HX", qetChannel, false},
        // A customer's quotation stored with another kind shows in no list.
        {"Q-ODD", "C1", qetChannel, false},
    };
    // The kind is used as the index, so the three kind values must stay within 0 to 2.
    QStringList expected[3];
    for (const auto &row : rows) {
        addQuote(QString::fromLatin1(row.quote), QString::fromLatin1(row.party), row.kind);
        if (row.listed)
            expected[row.kind] << QString::fromLatin1(row.quote);
    }
    // The module is loaded once per kind over the same stored rows, so a quotation that slips into
    // a wrong list makes that list's comparison fail.
    for (int kind = qetCustomer; kind <= qetChannel; ++kind) {
        expected[kind].sort();
        module(kindFilter(kind));
        EXPECT_EQ(column(dm->QuoteDataSet(), "Quote_ID"), expected[kind]) << "kind " << kind;
    }
    // The list carries the warehouse's name.
    addQuote(QStringLiteral("Q-W"), QStringLiteral("C2"), qetCustomer,
             {{QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
    // Q-W was stored after the last load, so the list has to be loaded again. Only the warehouse's
    // ID is stored with the quotation; its name is looked up for the list.
    module(kindFilter(qetCustomer));
    ASSERT_TRUE(locate("Q-W"));
    EXPECT_EQ(kzFieldText(dm->QuoteDataSet(), QStringLiteral("Product_Storage_Name")), QStringLiteral("主仓库"));
}

// The keyword is matched as typed: a quote is itself, % and _ stay wildcards,
// and no text changes the statement. Lines and their custom texts count, and
// a quotation with two matching lines is listed once.
TEST_P(QuoteManagerDMTest, TheKeywordSearchesHeadsAndLinesAndCannotChangeTheStatement)
{
    // The apostrophe in this title would end a text constant if it were pasted into the statement.
    // QX below has the same word but a party the user may not see, so a match must not widen what
    // is visible.
    addQuote(QStringLiteral("Q1"), QStringLiteral("C1"), qetCustomer,
             {{QStringLiteral("Quote_Title"), QStringLiteral("O'Neil 年度报价")}});
    addQuote(QStringLiteral("QX"), QStringLiteral("CX"), qetCustomer,
             {{QStringLiteral("Quote_Title"), QStringLiteral("O'Neil 外人")}});
    addQuote(QStringLiteral("Q2"), QStringLiteral("C2"), qetCustomer);
    // The two lines match in different columns, name and specification. A plain join would return
    // Q2 twice.
    addLine(QStringLiteral("L1"), QStringLiteral("Q2"), {{QStringLiteral("Product_Name"), QStringLiteral("螺丝刀")}});
    addLine(QStringLiteral("L2"), QStringLiteral("Q2"), {{QStringLiteral("Product_Spec"), QStringLiteral("螺丝刀")}});
    addQuote(QStringLiteral("Q3"), QStringLiteral("C3"), qetCustomer);
    addLine(QStringLiteral("L3"), QStringLiteral("Q3"),
            {{QStringLiteral("Product_TextCustom6"), QStringLiteral("定制红色")}});
    addQuote(QStringLiteral("Q4"), QStringLiteral("C1"), qetCustomer,
             {{QStringLiteral("Quote_Memo"), QStringLiteral("100% 现货")}});
    // Expected results leave out QX throughout. A lone % finds all four visible quotations and not
    // just Q4, which shows that it acts as a wildcard; 0_% needs a 0 followed by at least one more
    // character, as in Q4's memo. The keyword with spaces and small letters must find the same
    // quotation as the plain one.
    const struct
    {
        QString keyword;
        QStringList found;
    } cases[] = {
        {QStringLiteral("O'Neil"), {QStringLiteral("Q1")}},
        {QStringLiteral("  o'neil  "), {QStringLiteral("Q1")}},
        {QStringLiteral("螺丝刀"), {QStringLiteral("Q2")}},
        {QStringLiteral("红色"), {QStringLiteral("Q3")}},
        {QStringLiteral("%"), {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4")}},
        {QStringLiteral("0_%"), {QStringLiteral("Q4")}},
        {QStringLiteral("' or '1'='1"), {}},
        {QStringLiteral("x') or 1=1 or ('"), {}},
        {QStringLiteral("'; delete from Quote; --"), {}},
        {QString(4000, QLatin1Char('a')), {}},
        {QString(), {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4")}},
    };
    for (const auto &c : cases) {
        module(kindFilter(qetCustomer, c.keyword));
        QStringList want = c.found;
        want.sort();
        // Only the first 30 characters go into a failure message, which keeps the 4000-character
        // keyword readable.
        EXPECT_EQ(column(dm->QuoteDataSet(), "Quote_ID"), want) << c.keyword.left(30).toStdString();
    }
    // All five stored quotations are still there, QX included, so the keyword holding a delete
    // command was treated as plain text.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote")), 5);
}

// Both date bounds are inclusive; without dates every date is listed.
TEST_P(QuoteManagerDMTest, TheDatesBoundTheListInclusively)
{
    const QDate day = today();
    // Offsets in days from today, one on each side of both bounds: -7 and 0 lie on the bounds, -8
    // and 1 just outside.
    const struct
    {
        const char *id;
        int offset;
    } rows[] = {{"Q-BEFORE", -8}, {"Q-FROM", -7}, {"Q-TO", 0}, {"Q-AFTER", 1}};
    for (const auto &row : rows)
        addQuote(QString::fromLatin1(row.id), QStringLiteral("C1"), qetCustomer,
                 {{QStringLiteral("Quote_Date"), QDateTime(day.addDays(row.offset), QTime())}});
    KzQuoteFilter filter = kindFilter(qetCustomer);
    filter.From = day.addDays(-7);
    filter.To = day;
    module(filter);
    EXPECT_EQ(column(dm->QuoteDataSet(), "Quote_ID"), (QStringList{QStringLiteral("Q-FROM"), QStringLiteral("Q-TO")}));
    // Without bounds even tomorrow's quotation is listed, so all four appear.
    module(kindFilter(qetCustomer));
    EXPECT_EQ(dm->QuoteDataSet().RecordCount(), 4);
}

// The lines follow the current quotation once the moves stop; an empty list
// has an empty line list with its columns.
TEST_P(QuoteManagerDMTest, TheLinesFollowTheCurrentQuotationAfterTheLastMove)
{
    addQuote(QStringLiteral("Q1"), QStringLiteral("C1"), qetCustomer);
    addQuote(QStringLiteral("Q2"), QStringLiteral("C2"), qetCustomer);
    addQuote(QStringLiteral("Q3"), QStringLiteral("C3"), qetCustomer);
    addLine(QStringLiteral("L1"), QStringLiteral("Q1"));
    addLine(QStringLiteral("L2"), QStringLiteral("Q2"));
    addLine(QStringLiteral("L3"), QStringLiteral("Q2"));
    // A line stored without a head never shows for "no quotation".
    addLine(QStringLiteral("L0"), QString());
    module(kindFilter(qetCustomer));
    // Three moves in quick succession, ending on Q2, which is neither the first nor the last row
    // added. Only the final stop may decide which lines load.
    ASSERT_TRUE(locate("Q1"));
    ASSERT_TRUE(locate("Q3"));
    ASSERT_TRUE(locate("Q2"));
    // The timer is still waiting here, so the lines haven't been fetched for each move. It fires
    // 200 ms after the last one, during settle().
    EXPECT_TRUE(dm->Timer1->isActive());
    EXPECT_EQ(dm->Timer1->interval(), 200);
    settle();
    // L1 belongs to Q1, which was only passed over, so it must not appear.
    EXPECT_EQ(column(dm->Quote_DetailDataSet, "Quote_Detail_ID"),
              (QStringList{QStringLiteral("L2"), QStringLiteral("L3")}));
    // With no quotation current, the line list is still open and has its columns, so a grid bound
    // to it keeps working. L0 has an empty head ID and must not be taken for a match.
    module(kindFilter(qetCustomer, QStringLiteral("没有这样的报价")));
    EXPECT_TRUE(dm->Quote_DetailDataSet.Active());
    EXPECT_TRUE(dm->Quote_DetailDataSet.FindField(QStringLiteral("Product_Type_Name")));
    EXPECT_EQ(dm->Quote_DetailDataSet.RecordCount(), 0);
}

// A supplier quotation shown by its number in a window that last listed
// customer quotations is handled as the supplier's: order, contract and
// expense go to the supplier.
TEST_P(QuoteManagerDMTest, AQuotationShownByNumberKeepsItsPartyKind)
{
    // Reviewed, because conversion and contract are refused otherwise; the contact and the money
    // are values the contract can carry over.
    addQuote(QStringLiteral("QP"), QStringLiteral("P1"), qetProvide,
             {{QStringLiteral("Quote_Review"), true},
              {QStringLiteral("Quote_Contact"), QStringLiteral("王经理")},
              {QStringLiteral("Quote_Money"), 1234.5}});
    // The window is set to customers, and the supplier's quotation is rightly missing from that
    // list.
    module(kindFilter(qetCustomer));
    EXPECT_EQ(dm->QuoteDataSet().RecordCount(), 0);
    dm->SearchBySerialNO(QStringLiteral("BJ-QP"));
    settle();
    ASSERT_EQ(dm->QuoteDataSet().RecordCount(), 1);
    // The search leaves the window's own kind at customer, while CurrentKind() goes by the
    // quotation shown. The commands below must follow the latter.
    EXPECT_EQ(window.kind, qetCustomer);
    EXPECT_EQ(dm->CurrentKind(), qetProvide);

    dm->ConvertSale();
    // A supplier's quotation becomes a stock order, so the product module is called and the
    // partner and customer modules are not.
    EXPECT_EQ(KzProductsFace::standIn().calls, QStringList{QStringLiteral("ConvertToStock QP")});
    EXPECT_TRUE(KzPartnersFace::standIn().calls.isEmpty());
    EXPECT_TRUE(KzCustomersFace::standIn().calls.isEmpty());
    dm->AddContract();
    ASSERT_EQ(contractDialogs.seen.size(), 1);
    EXPECT_EQ(contractDialogs.seen[0].first, crtProvide);
    const QVariantMap &contract = contractDialogs.seen[0].second;
    EXPECT_EQ(contract.value(QStringLiteral("Cust_ID")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(contract.value(QStringLiteral("Contract_Cust_Name")).toString(), QStringLiteral("名P1"));
    EXPECT_EQ(contract.value(QStringLiteral("Contract_Contact_Name")).toString(), QStringLiteral("王经理"));
    EXPECT_EQ(contract.value(QStringLiteral("Quote_Order_ID")).toString(), QStringLiteral("BJ-QP"));
    EXPECT_EQ(contract.value(QStringLiteral("Contract_SType")).toInt(), int(crtProvide));
    dm->AddExpense();
    // After the order number come customer ID, party name, supplier ID and channel ID. Here only
    // the supplier's place is filled, which leaves a double space before the name and a trailing
    // one.
    EXPECT_EQ(sales.recorder.calls, QStringList{QStringLiteral("AddExpenseByOrderID BJ-QP  名P1 P1 ")});
    // A new quotation from here is the supplier's too.
    dm->NewQuote();
    ASSERT_EQ(editor.seen.size(), 1);
    EXPECT_EQ(editor.seen[0].kind, qetProvide);
    // The kind must be right both in what the editor is told and in the row to be saved, or the
    // new quotation would show in the wrong list.
    EXPECT_EQ(editor.seen[0].row.value(QStringLiteral("Quote_Type")).toInt(), int(qetProvide));
    EXPECT_EQ(editor.seen[0].row.value(QStringLiteral("Quote_CustID")).toString(), QStringLiteral("P1"));
}

// Each kind's conversions and expenses reach their module with the
// quotation's values; an unreviewed quotation converts to nothing.
TEST_P(QuoteManagerDMTest, ConversionsAndExpensesFollowTheKind)
{
    // QC and QH are reviewed and can be converted; QU has no review and serves for the refusal at
    // the end.
    addQuote(QStringLiteral("QC"), QStringLiteral("C1"), qetCustomer,
             {{QStringLiteral("Quote_Review"), true}, {QStringLiteral("Quote_Money"), 10.5}});
    addQuote(QStringLiteral("QH"), QStringLiteral("H1"), qetChannel,
             {{QStringLiteral("Quote_Review"), true}, {QStringLiteral("Quote_Money"), 20}});
    addQuote(QStringLiteral("QU"), QStringLiteral("C2"), qetCustomer);
    // The sale call ends in 0 for a customer and 1 for a channel. In the expense call the party's
    // ID sits in the customer's or the channel's place, and the others stay empty.
    const struct
    {
        int kind;
        const char *quote;
        QString sale;
        TContractType contract;
        QString expense;
    } cases[] = {
        {qetCustomer, "QC", QStringLiteral("ConvertSaleByQuoteID QC  0"), crtCustomer,
         QStringLiteral("AddExpenseByOrderID BJ-QC C1 名C1  ")},
        {qetChannel, "QH", QStringLiteral("ConvertSaleByQuoteID QH  1"), crtChannel,
         QStringLiteral("AddExpenseByOrderID BJ-QH  名H1  H1")},
    };
    for (const auto &c : cases) {
        KzCustomersFace::standIn().calls.clear();
        sales.recorder.calls.clear();
        contractDialogs.seen.clear();
        module(kindFilter(c.kind));
        ASSERT_TRUE(locate(c.quote));
        dm->ConvertSale();
        EXPECT_EQ(KzCustomersFace::standIn().calls, QStringList{c.sale});
        dm->AddContract();
        ASSERT_EQ(contractDialogs.seen.size(), 1);
        EXPECT_EQ(contractDialogs.seen[0].first, c.contract);
        EXPECT_EQ(contractDialogs.seen[0].second.value(QStringLiteral("Quote_Order_ID")).toString(),
                  QStringLiteral("BJ-") + QLatin1String(c.quote));
        dm->AddExpense();
        dm->ViewExpense();
        // Adding and viewing an expense must give exactly these two calls, in this order.
        EXPECT_EQ(sales.recorder.calls,
                  (QStringList{c.expense, QStringLiteral("ViewExpenseByOrderID BJ-") + QLatin1String(c.quote)}));
    }
    // The recordings still hold the last turn, the channel's quotation, whose money is 20. The
    // text is compared with what KzMoney makes of that amount, so no format is fixed here.
    EXPECT_EQ(contractDialogs.seen[0].second.value(QStringLiteral("MoneyText")).toString(),
              KzMoney::fromDouble(20).toString());
    // Emptied once more, so that an empty recording afterwards proves QU set nothing off.
    KzCustomersFace::standIn().calls.clear();
    contractDialogs.seen.clear();
    module(kindFilter(qetCustomer));
    ASSERT_TRUE(locate("QU"));
    dm->ConvertSale();
    dm->AddContract();
    EXPECT_TRUE(KzCustomersFace::standIn().calls.isEmpty());
    EXPECT_TRUE(contractDialogs.seen.isEmpty());
}

// A new quotation takes the current one's party; in an empty list it has
// none. A renewal copies every head column but the number, the review and
// the dates, and names the old quotation for its lines.
TEST_P(QuoteManagerDMTest, NewAndRenewedQuotations)
{
    // There is no quotation to take a party from, so only the kind comes along, from the list's
    // filter.
    module(kindFilter(qetChannel));
    dm->NewQuote();
    ASSERT_EQ(editor.seen.size(), 1);
    EXPECT_EQ(editor.seen[0].type, QTNew);
    EXPECT_EQ(editor.seen[0].kind, qetChannel);
    EXPECT_TRUE(editor.seen[0].row.value(QStringLiteral("Quote_CustID")).toString().isEmpty());
    EXPECT_EQ(dm->QuoteDataSet().RecordCount(), 0) << "the cancelled editor leaves no row";

    // Every value that must not be copied differs from what a new quotation gets: dates 3 and 30
    // days back, and another user's name. A wrongly copied value can't pass unnoticed.
    addQuote(QStringLiteral("Q1"), QStringLiteral("C1"), qetCustomer,
             {{QStringLiteral("Quote_Review"), true},
              {QStringLiteral("Quote_ReviewUserName"), QStringLiteral("张三")},
              {QStringLiteral("Quote_ReviewDate"), QDateTime(today().addDays(-3), QTime())},
              {QStringLiteral("Quote_Date"), QDateTime(today().addDays(-30), QTime())},
              {QStringLiteral("Quote_CreateDate"), QDateTime(today().addDays(-30), QTime())},
              {QStringLiteral("Quote_State"), QStringLiteral("跟进中")},
              {QStringLiteral("Quote_Phase"), QStringLiteral("谈判")},
              {QStringLiteral("Quote_UserName"), QStringLiteral("张三")},
              {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")},
              {QStringLiteral("Quote_Money"), 99.5}});
    addLine(QStringLiteral("L1"), QStringLiteral("Q1"));
    module(kindFilter(qetCustomer));
    ASSERT_TRUE(locate("Q1"));
    // The recording from the empty list is dropped, so seen[0] is the next call's.
    editor.seen.clear();
    dm->NewQuote();
    ASSERT_EQ(editor.seen.size(), 1);
    // Party ID and name come from Q1, while the user and the date are those of the current login
    // and today.
    EXPECT_EQ(editor.seen[0].row.value(QStringLiteral("Quote_CustID")).toString(), QStringLiteral("C1"));
    EXPECT_EQ(editor.seen[0].row.value(QStringLiteral("Quote_Customer")).toString(), QStringLiteral("名C1"));
    EXPECT_EQ(editor.seen[0].row.value(QStringLiteral("Quote_UserName")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(editor.seen[0].row.value(QStringLiteral("Quote_Date")).toDate(), today());

    // The cancelled new row may have moved the list, so Q1 is made current again before the
    // renewal.
    ASSERT_TRUE(locate("Q1"));
    editor.seen.clear();
    editor.save = true;
    dm->ReNewQuote();
    ASSERT_EQ(editor.seen.size(), 1);
    const auto &renewed = editor.seen[0];
    EXPECT_EQ(renewed.type, QTNew);
    // A renewal opens the editor as a new quotation; only this ID tells it apart and says whose
    // lines to take.
    EXPECT_EQ(renewed.reNewID, QStringLiteral("Q1"));
    const QVariantMap &r = renewed.row;
    // The copy needs an ID of its own, neither empty nor that of Q1.
    EXPECT_NE(r.value(kQid).toString(), QStringLiteral("Q1"));
    EXPECT_FALSE(r.value(kQid).toString().isEmpty());
    // These must all arrive with a value. Product_Storage_Name is no stored column of the
    // quotation but comes with the list, and it has to reach the editor as well.
    for (const char *copied : {"Quote_CustID", "Quote_Customer", "Quote_State", "Quote_Phase", "Product_Storage_ID",
                               "Quote_Title", "Quote_Money", "Product_Storage_Name"})
        EXPECT_FALSE(r.value(QString::fromLatin1(copied)).isNull()) << copied;
    EXPECT_EQ(r.value(QStringLiteral("Quote_State")).toString(), QStringLiteral("跟进中"));
    EXPECT_TRUE(r.value(QStringLiteral("Quote_SerialNO")).toString().isEmpty());
    EXPECT_FALSE(r.value(QStringLiteral("Quote_Review")).toBool());
    EXPECT_TRUE(r.value(QStringLiteral("Quote_ReviewUserName")).toString().isEmpty());
    EXPECT_TRUE(r.value(QStringLiteral("Quote_ReviewDate")).isNull());
    EXPECT_EQ(r.value(QStringLiteral("Quote_Date")).toDate(), today());
    EXPECT_EQ(r.value(QStringLiteral("Quote_CreateDate")).toDate(), today());
    EXPECT_EQ(r.value(QStringLiteral("Quote_UserName")).toString(), QStringLiteral("admin"));
    // Saved, it stands beside the old one, which is unchanged.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote where Quote_State = '跟进中'")), 2);
    // The old quotation still has its reviewer, so the renewal cleared the review only in the
    // copy.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Quote where Quote_ID = 'Q1' and Quote_ReviewUserName = '张三'")), 1);
    EXPECT_EQ(kzFieldText(dm->QuoteDataSet(), kQid), r.value(kQid).toString()) << "the list stays on the saved row";
}

// Review and unreview change the flag, the reviewer and the day only; No
// changes nothing; the stored state decides when someone else was first.
TEST_P(QuoteManagerDMTest, ReviewAndUnreviewAreAFlagCheckedAgainstTheStoredState)
{
    addQuote(QStringLiteral("Q1"), QStringLiteral("C1"), qetCustomer, {{QStringLiteral("Quote_Money"), 5}});
    addLine(QStringLiteral("L1"), QStringLiteral("Q1"), {{QStringLiteral("Product_Num"), 3}});
    module(kindFilter(qetCustomer));
    ASSERT_TRUE(locate("Q1"));
    // First the answer is No: the question must be asked, and nothing may be stored.
    answer = false;
    dm->Review();
    EXPECT_EQ(asked, QStringList{QStringLiteral("确实要审核该单据吗？")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote where Quote_Review = ") + QStringLiteral("1")), 0);
    answer = true;
    dm->Review();
    // The stored row carries the flag and the reviewer; the next checks see that the open list
    // shows the same without being loaded again.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote where Quote_Review = ") + QStringLiteral("1")
                    + QStringLiteral(" and Quote_ReviewUserName = 'admin'")),
              1);
    EXPECT_TRUE(kzFieldValue(dm->QuoteDataSet(), QStringLiteral("Quote_Review")).toBool());
    EXPECT_EQ(kzFieldValue(dm->QuoteDataSet(), QStringLiteral("Quote_ReviewDate")).toDate(), today());
    // Reviewing touches the head alone, so the line is still there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail where Quote_ID = 'Q1'")), 1);
    dm->UnReview();
    EXPECT_EQ(asked.last(), QStringLiteral("确实要取消审核该单据吗？"));
    // Taking the review back clears the date as well as the flag.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote where Quote_Review = ") + QStringLiteral("0")
                    + QStringLiteral(" and Quote_ReviewDate is null")),
              1);

    // Reviewed by someone else meanwhile: nothing is saved, the list shows
    // the stored row.
    db().exec(QStringLiteral("update Quote set Quote_Review = ") + QStringLiteral("1")
              + QStringLiteral(", Quote_ReviewUserName = '李四' where Quote_ID = 'Q1'"));
    // The stored state wins over the one on screen: 李四 stays the reviewer, the list takes over the
    // stored row and no unsaved change is left in it.
    dm->Review();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote where Quote_ReviewUserName = '李四'")), 1);
    EXPECT_EQ(kzFieldText(dm->QuoteDataSet(), QStringLiteral("Quote_ReviewUserName")), QStringLiteral("李四"));
    EXPECT_EQ(dm->QuoteDataSet().ChangeCount(), 0);

    // Without the review right the module refuses, whatever the menu shows.
    kzLoginLimitedGroup(db(), *client, limitedGroup(), {{QStringLiteral("rcQuoteReview"), 0}});
    module(kindFilter(qetCustomer));
    ASSERT_TRUE(locate("Q1"));
    // The refusal comes as an error with the usual no-right text, before anything is written.
    EXPECT_EQ(errorOf([this] { dm->UnReview(); }), kzUiText(QStringLiteral("MainForm_NotRight")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote where Quote_ReviewUserName = '李四'")), 1);
}

// The customer module deletes: a reviewed quotation is refused, an
// unreviewed one goes with its lines and leaves this list.
TEST_P(QuoteManagerDMTest, DeleteGoesThroughTheCustomerModule)
{
    KzCustomersServices customers;
    KzCustomersFace::install(&customers);
    addQuote(QStringLiteral("Q1"), QStringLiteral("C1"), qetCustomer);
    addQuote(QStringLiteral("Q2"), QStringLiteral("C2"), qetCustomer, {{QStringLiteral("Quote_Review"), true}});
    addLine(QStringLiteral("L1"), QStringLiteral("Q1"));
    addLine(QStringLiteral("L2"), QStringLiteral("Q1"));
    module(kindFilter(qetCustomer));
    // Set to Yes before both attempts, so Q2 can only be kept because of its review and not
    // because of the answer.
    messages.answer = KzClientMessages::Yes;
    ASSERT_TRUE(locate("Q2"));
    dm->DeleteQuote();
    EXPECT_TRUE(messages.errors.contains(QStringLiteral("该单据已审核，不能删除！")));
    ASSERT_TRUE(locate("Q1"));
    dm->DeleteQuote();
    EXPECT_TRUE(messages.questions.contains(QStringLiteral("确实要删除该报价单吗？")));
    // Q2 is the one quotation left. Both lines belonged to Q1, so the line table must be empty,
    // and the list must have dropped Q1 without another load.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote_Detail")), 0);
    EXPECT_EQ(column(dm->QuoteDataSet(), "Quote_ID"), QStringList{QStringLiteral("Q2")});
}

// Quotation commands need the quotation class's rights (and a new one the
// contract class's New); without Edit a quotation opens to be looked at.
TEST_P(QuoteManagerDMTest, TheQuotationRightsGuardTheCommands)
{
    addQuote(QStringLiteral("Q1"), QStringLiteral("C1"), qetCustomer);
    // Builds a rights value from nothing, holding just the operations listed; mask({roReadOnly})
    // allows looking and nothing else.
    const auto mask = [](std::initializer_list<TUserRightOper> opers) {
        int m = 0;
        for (TUserRightOper o : opers)
            m |= kzRightMask(rtEdit, o);
        return m;
    };
    const QString notRight = kzUiText(QStringLiteral("MainForm_NotRight"));
    // Each case names the rights it limits and what each command should then do. An empty list
    // limits nothing. Without New for contracts a new quotation is refused but a renewal is not,
    // and without Edit the quotation still opens, read-only.
    const struct
    {
        const char *name;
        QList<QPair<QString, int>> bits;
        bool create, renew;
        TQuoteType edit;
        bool remove;
    } cases[] = {
        {"all", {}, true, true, QTEdit, true},
        {"no contract new", {{QStringLiteral("rcContract"), mask({roReadOnly, roEdit})}}, false, true, QTEdit, true},
        {"read only", {{QStringLiteral("rcQuote"), mask({roReadOnly})}}, false, false, QTReadOnly, false},
        {"no delete", {{QStringLiteral("rcQuote"), mask({roReadOnly, roInsert, roEdit})}}, true, true, QTEdit, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The login comes before module(), so that the list and the commands work under this
        // case's rights.
        kzLoginLimitedGroup(db(), *client, limitedGroup(), c.bits);
        module(kindFilter(qetCustomer));
        ASSERT_TRUE(locate("Q1"));
        editor.seen.clear();
        // errorOf() gives an empty text when nothing was thrown, so an empty expectation means the
        // command was allowed.
        EXPECT_EQ(errorOf([this] { dm->NewQuote(); }), c.create ? QString() : notRight);
        ASSERT_TRUE(locate("Q1"));
        EXPECT_EQ(errorOf([this] { dm->ReNewQuote(); }), c.renew ? QString() : notRight);
        // A refused command must not reach the editor. In the case without New for contracts this
        // is 0 + 1, the renewal alone.
        EXPECT_EQ(editor.seen.size(), int(c.create) + int(c.renew));
        // The commands before may have moved the list, so Q1 is made current again for editing and
        // deleting.
        ASSERT_TRUE(locate("Q1"));
        editor.seen.clear();
        dm->EditQuote();
        ASSERT_EQ(editor.seen.size(), 1);
        EXPECT_EQ(editor.seen[0].type, c.edit);
        EXPECT_EQ(errorOf([this] { dm->DeleteQuote(); }), c.remove ? QString() : notRight);
    }
    // The calls add up over all four cases. Deleting is allowed in the first two, hence 2; a
    // refused deletion must not get this far.
    EXPECT_EQ(KzCustomersFace::standIn().calls.count(QStringLiteral("DeleteQuoteByID ")), 2);
}

} // namespace

// Runs every test on both databases, since the statements have to give the same result on each.
INSTANTIATE_TEST_SUITE_P(Roads, QuoteManagerDMTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
