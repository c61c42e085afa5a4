// The contract data module on both databases: which contracts a user sees by
// party kind, the keyword and filters, the detail lists, deletes checked
// against the stored state, review, activities and documents.
#include "ContractManagerDMFixture.h"
#include "FaceRecorders.h"
#include "StockTestSupport.h"
#include "client/core/KzRights.h"
#include "client/faces/KzDocumentServices.h"
#include "client/pipeline/ContractServices.h"

namespace {

// Adds nothing to the fixture; it gives the tests below their suite name, under which the last
// statement of the file supplies the database to run on.
class ContractManagerDMTest : public ContractManagerDMFixture
{
};

const QString kCid = QStringLiteral("Contract_ID");

// A supplier and a channel of `owner`, named by their ids.
void addPartners(ContractManagerDMFixture &f, const TestMainDb &db, const QString &provide, const QString &channel,
                 const QString &owner)
{
    Q_UNUSED(f);
    // The owner is what decides visibility here: userA lies in the data scope that SetUp grants,
    // userC doesn't. The supplier and the channel get the same owner, so one call covers both
    // party kinds.
    kzInsertRow(db, QStringLiteral("Provide"),
                {{QStringLiteral("Provide_ID"), provide},
                 {QStringLiteral("Provide_Name"), QStringLiteral("供应商") + provide},
                 {QStringLiteral("User_ID"), owner}});
    kzInsertRow(db, QStringLiteral("Channel"),
                {{QStringLiteral("Channel_ID"), channel},
                 {QStringLiteral("Channel_Name"), QStringLiteral("渠道") + channel},
                 {QStringLiteral("User_ID"), owner}});
}

// Per party kind: owned by the user, by a user of the data scope, shared
// with the user, or none of these (a stranger's).
TEST_P(ContractManagerDMTest, TheListHoldsTheContractsOfPartiesTheUserMaySee)
{
    // Parties owned by userC are outside the scope, as SetUp grants only userA and userB. CSHARED
    // and CSTRANGER therefore differ only in the share row added next, which makes that row the
    // sole reason for one being listed.
    const QString me = QString(kzSystemUserId);
    kzInsertCustomer(db(), QStringLiteral("MINE"), me);
    kzInsertCustomer(db(), QStringLiteral("CSHARED"), KzStandardCustomers::userC);
    kzInsertCustomer(db(), QStringLiteral("CSTRANGER"), KzStandardCustomers::userC);
    addRow("Cust_User_List",
           {{QStringLiteral("Cust_User_List_ID"), QStringLiteral("S1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("CSHARED")},
            {QStringLiteral("User_ID"), me}});
    addPartners(*this, db(), QStringLiteral("PSCOPE"), QStringLiteral("HSCOPE"), KzStandardCustomers::userA);
    addPartners(*this, db(), QStringLiteral("PSTRANGER"), QStringLiteral("HSTRANGER"), KzStandardCustomers::userC);
    // The channel counterpart of CSHARED: a stranger's channel that becomes visible through its
    // own share table, Channel_UserList.
    kzInsertRow(db(), QStringLiteral("Channel"),
                {{QStringLiteral("Channel_ID"), QStringLiteral("HSHARED")},
                 {QStringLiteral("Channel_Name"), QStringLiteral("渠道共享")},
                 {QStringLiteral("User_ID"), KzStandardCustomers::userC}});
    addRow("Channel_UserList",
           {{QStringLiteral("Channel_UserList_ID"), QStringLiteral("S2")},
            {QStringLiteral("Channel_ID"), QStringLiteral("HSHARED")},
            {QStringLiteral("User_ID"), me}});
    // A supplier of a stranger cannot be shared: its contract stays hidden
    // even when a customer share names its key.
    addRow("Cust_User_List",
           {{QStringLiteral("Cust_User_List_ID"), QStringLiteral("S3")},
            {QStringLiteral("Cust_ID"), QStringLiteral("CSCOPE-NOT-A-CUSTOMER")},
            {QStringLiteral("User_ID"), me}});
    // One contract for each way of being visible or hidden. C3 belongs to a user in the scope, so
    // K-SCOPE is listed, while GONE is no party's key at all and its contract stays hidden.
    const struct
    {
        const char *contract;
        const char *party;
        bool listed;
    } rows[] = {
        {"K-MINE", "MINE", true},
        {"K-SCOPE", "C3", true},
        {"K-CSHARED", "CSHARED", true},
        {"K-CSTRANGER", "CSTRANGER", false},
        {"K-PSCOPE", "PSCOPE", true},
        {"K-PSTRANGER", "PSTRANGER", false},
        {"K-HSCOPE", "HSCOPE", true},
        {"K-HSHARED", "HSHARED", true},
        {"K-HSTRANGER", "HSTRANGER", false},
        {"K-NOBODY", "GONE", false},
    };
    QStringList expected;
    for (const auto &row : rows) {
        addContract(QString::fromLatin1(row.contract), QString::fromLatin1(row.party), QStringLiteral("合同"));
        if (row.listed)
            expected << QString::fromLatin1(row.contract);
    }
    // column() returns its values sorted, so the expected ids have to be sorted as well.
    expected.sort();
    TContractManagerDMForm &m = module();
    EXPECT_EQ(column(m.ContractDataSet, "Contract_ID"), expected);
    // The party kind by the party's key.
    EXPECT_EQ(TContractManagerDMForm::ContractTypeOf(QStringLiteral("C3")), crtCustomer);
    // The kind is found from the key alone. A key that is neither a customer nor a channel counts
    // as a supplier, so GONE gives the same answer as PSCOPE and the result doesn't prove that a
    // supplier exists.
    EXPECT_EQ(TContractManagerDMForm::ContractTypeOf(QStringLiteral("HSCOPE")), crtChannel);
    EXPECT_EQ(TContractManagerDMForm::ContractTypeOf(QStringLiteral("PSCOPE")), crtProvide);
    EXPECT_EQ(TContractManagerDMForm::ContractTypeOf(QStringLiteral("GONE")), crtProvide);
}

// The keyword is one like-pattern over the contract's texts: a quote matches
// itself, % and _ are wildcards, a long text is refused by nothing.
TEST_P(ContractManagerDMTest, KeywordsMatchTheTextsAndNeverAlterTheQuery)
{
    // Each contract carries its distinguishing text in a different column: K1 in the name, K2 also
    // in the memo, K3 in Contract_Select2. A keyword that finds its contract thus shows that the
    // column is part of the search.
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("O'Brien 供货"));
    addContract(QStringLiteral("K2"), QStringLiteral("C1"), QStringLiteral("年度合同"), false,
                {{QStringLiteral("Contract_Memo"), QStringLiteral("50% 预付")}});
    addContract(QStringLiteral("K3"), QStringLiteral("C3"), QStringLiteral("维修"), false,
                {{QStringLiteral("Contract_Select2"), QStringLiteral("加急")}});
    // The empty keyword and a lone % both list everything. In "年_合" the underscore stands for one
    // character, so it matches 年度合同. The lower-case o'brien has to find K1 on both databases, and
    // NO-K3 is found through the serial number that addContract derives from the id.
    const struct
    {
        QString keyword;
        QStringList found;
    } cases[] = {
        {QString(), {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}},
        {QStringLiteral("O'Brien"), {QStringLiteral("K1")}},
        {QStringLiteral("o'brien"), {QStringLiteral("K1")}},
        {QStringLiteral("'"), {QStringLiteral("K1")}},
        {QStringLiteral("'; delete from Contract; --"), {}},
        {QStringLiteral("50%"), {QStringLiteral("K2")}},
        {QStringLiteral("%"), {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}},
        {QStringLiteral("年_合"), {QStringLiteral("K2")}},
        {QStringLiteral("加急"), {QStringLiteral("K3")}},
        {QStringLiteral("NO-K3"), {QStringLiteral("K3")}},
        {QString(4000, QLatin1Char('x')), {}},
    };
    TContractManagerDMForm &m = module();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword.left(40).toStdString());
        KzContractFilter filter;
        filter.keyword = c.keyword;
        // The filter is passed directly here and not through the window. The list is read right
        // afterwards without settle(), so Search has to fill it before it returns.
        m.Search(filter);
        EXPECT_EQ(column(m.ContractDataSet, "Contract_ID"), c.found);
    }
    // The keyword that contains a delete statement was only matched as text: all three contracts
    // are still stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 3);
}

// The date box picks the column, both dates bound it; the state box the flag.
TEST_P(ContractManagerDMTest, DateAndStateBoxesNarrowTheList)
{
    // K1 and K2 are signed today and end in 30 and 5 days; only K2 is reviewed.
    const QDateTime day(today(), QTime());
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"), false,
                {{QStringLiteral("Contract_EndDate"), day.addDays(30)}});
    addContract(QStringLiteral("K2"), QStringLiteral("C1"), QStringLiteral("乙"), true,
                {{QStringLiteral("Contract_EndDate"), day.addDays(5)}});
    // Inserted without addContract, so this row has only the columns named here. Having no end
    // date, K3 cannot match a range on that column.
    addRow("Contract",
           {{kCid, QStringLiteral("K3")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
            {QStringLiteral("Contract_SignDate"), day.addDays(-40)},
            {QStringLiteral("Contract_Reviewed"), false}});
    // From and to are days relative to today. Index 3 bounds the sign date and index 2 the end
    // date, while 0 ignores both dates: with 0 to 0 and state 1, K3 is listed although it was
    // signed 40 days ago. State 1 keeps the unreviewed contracts, 2 the reviewed ones and 0 both.
    // The range 0 to 0 on the sign date finds K1 and K2, so both ends are inclusive. The last case
    // combines the boxes: of the two signed today only K1 is unreviewed.
    const struct
    {
        int dateIndex;
        int from, to;
        int state;
        QStringList found;
    } cases[] = {
        {0, -100, 100, 0, {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}},
        {3, 0, 0, 0, {QStringLiteral("K1"), QStringLiteral("K2")}},
        {3, -50, -30, 0, {QStringLiteral("K3")}},
        {2, 1, 10, 0, {QStringLiteral("K2")}},
        {0, 0, 0, 1, {QStringLiteral("K1"), QStringLiteral("K3")}},
        {0, 0, 0, 2, {QStringLiteral("K2")}},
        {3, 0, 0, 1, {QStringLiteral("K1")}},
    };
    TContractManagerDMForm &m = module();
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dateIndex << " " << c.from << " " << c.state);
        KzContractFilter filter;
        filter.dateIndex = c.dateIndex;
        filter.dateFrom = today().addDays(c.from);
        filter.dateTo = today().addDays(c.to);
        filter.stateIndex = c.state;
        m.Search(filter);
        EXPECT_EQ(column(m.ContractDataSet, "Contract_ID"), c.found);
    }
}

// The moves load the window's page once; a supplier's contract hides the
// sale tab and loads no sale list.
TEST_P(ContractManagerDMTest, MovesLoadThePageShownAndASupplierHasNoSales)
{
    addPartners(*this, db(), QStringLiteral("P1"), QStringLiteral("H1"), KzStandardCustomers::userA);
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"));
    addContract(QStringLiteral("K2"), QStringLiteral("P1"), QStringLiteral("乙"));
    addSaleOrder(QStringLiteral("S1"), QStringLiteral("K1"), false);
    addRow("Contract_Signatory",
           {{QStringLiteral("Contract_Signatory_ID"), QStringLiteral("G1")},
            {kCid, QStringLiteral("K1")},
            {QStringLiteral("Contract_Signatory_User"), QStringLiteral("张三")}});
    // Set before module(), because the page to load after a move is the one the window shows at
    // that time.
    window.tab = CMSales;
    TContractManagerDMForm &m = module();
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    // The move only starts the load; without this wait the sale list could still be that of an
    // earlier row.
    settle();
    EXPECT_EQ(column(m.ContractSaleDataSet, "Sale_Order_ID"), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(kzFieldText(m.ContractSaleDataSet, QStringLiteral("Contract_SalesList_ID")), QStringLiteral("L-S1"));
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K2")));
    settle();
    // The last type counts, since each earlier move may have reported one too.
    EXPECT_EQ(window.types.last(), crtProvide);
    EXPECT_FALSE(window.salesTab);
    // K2 has no orders, so a load for it would have left the list empty. S1 still being there from
    // K1 is the sign that no load took place.
    EXPECT_EQ(column(m.ContractSaleDataSet, "Sale_Order_ID"), QStringList{QStringLiteral("S1")})
        << "the hidden tab loads nothing";
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    // With K1 current again, the signatory page is loaded by the direct call, so no settle() is
    // needed before reading it.
    showTab(CMSignatory);
    EXPECT_EQ(column(m.Contract_SignatoryDataSet, "Contract_Signatory_ID"), QStringList{QStringLiteral("G1")});
    // Names are matched without regard to case, as the lower-case entry shows. The signatory list
    // is not offered by name, and an unknown or unoffered name gives null.
    for (const char *name :
         {"ContractDataSet", "contract_activedataset", "ContractDocumentDataSet", "ContractSaleDataSet"})
        EXPECT_NE(m.FindDataSet(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(m.FindDataSet(QStringLiteral("Contract_SignatoryDataSet")), nullptr);
}

// A contract reviewed after the list was loaded is not deleted: the stored
// flag decides, and the list shows it reviewed. An unreviewed one goes with
// its links only.
TEST_P(ContractManagerDMTest, DeleteChecksTheStoredReviewAndKeepsTheLinkedRecords)
{
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"));
    addContract(QStringLiteral("K2"), QStringLiteral("C1"), QStringLiteral("乙"));
    // K2 gets one row in each of the three link tables, so that the delete can be checked for the
    // links it removes and the records it has to leave.
    addSaleOrder(QStringLiteral("S1"), QStringLiteral("K2"), false);
    addRow("Contract_Signatory",
           {{QStringLiteral("Contract_Signatory_ID"), QStringLiteral("G1")}, {kCid, QStringLiteral("K2")}});
    addRow("Cust_Active",
           {{QStringLiteral("Cust_Active_ID"), QStringLiteral("A1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
            {QStringLiteral("Cust_Active_Done"), false}});
    addRow("Contract_ActiveList",
           {{QStringLiteral("Contract_ActiveList_ID"), QStringLiteral("AL1")},
            {kCid, QStringLiteral("K2")},
            {QStringLiteral("Cust_Active_ID"), QStringLiteral("A1")}});
    TContractManagerDMForm &m = module();
    // Changed in the database behind the module's back, after module() has loaded the list: the
    // loaded row still says unreviewed while the stored one says reviewed.
    db().exec(QStringLiteral("update Contract set Contract_Reviewed = %1 where Contract_ID = 'K1'").arg(1));
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    EXPECT_EQ(errorOf([&] { m.DeleteContract(); }), QStringLiteral("该合同已经审核，不能删除！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where Contract_ID = 'K1'")), 1);
    // The refused delete also refreshes the list, so the row is located again before its flag is
    // read.
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    EXPECT_TRUE(m.ContractDataSet.FieldByName(QStringLiteral("Contract_Reviewed")).AsBoolean());
    // Listed as reviewed now: refused before the question.
    asked.clear();
    EXPECT_EQ(errorOf([&] { m.DeleteContract(); }), QStringLiteral("该合同已经审核，不能删除！"));
    EXPECT_TRUE(asked.isEmpty());

    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K2")));
    // Answering no is not an error: the call returns normally and the contract stays.
    answer = false;
    m.DeleteContract();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where Contract_ID = 'K2'")), 1);
    answer = true;
    m.DeleteContract();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where Contract_ID = 'K2'")), 0);
    EXPECT_FALSE(m.ContractDataSet.Locate(kCid, QStringLiteral("K2")));
    // The links go together with the contract, whereas the order and the activity they pointed to
    // are counted below and have to survive.
    for (const char *table : {"Contract_SalesList", "Contract_Signatory", "Contract_ActiveList"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where Contract_ID = 'K2'").arg(QLatin1String(table))),
                  0)
            << table;
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sale_Order where Sale_Order_ID = 'S1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_ID = 'A1'")), 1);
    // The deletion is also passed on to the customer module, with 3 as the status of a deleted
    // row.
    EXPECT_TRUE(customers.synced.contains(QStringLiteral("contract K2 3")));
}

// An order reviewed after the sale list was loaded keeps its row, lines and
// link; an unreviewed one goes with its link.
TEST_P(ContractManagerDMTest, DeleteSaleChecksTheStoredOrder)
{
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"));
    addSaleOrder(QStringLiteral("S1"), QStringLiteral("K1"), false);
    addSaleOrder(QStringLiteral("S2"), QStringLiteral("K1"), false);
    window.tab = CMSales;
    TContractManagerDMForm &m = module();
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    // Loads the sale list while both orders are unreviewed; the update that follows makes the
    // loaded row of S1 outdated.
    showTab(CMSales);
    db().exec(QStringLiteral("update Sale_Order set Sale_Order_Review = %1 where Sale_Order_ID = 'S1'").arg(1));
    ASSERT_TRUE(m.ContractSaleDataSet.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("S1")));
    // Only the refusal matters here, not its wording. Both the order and its link are then
    // counted, as a delete that stopped halfway would leave just one of them.
    EXPECT_FALSE(errorOf([&] { m.DeleteSale(); }).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sale_Order where Sale_Order_ID = 'S1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_SalesList where Sale_Order_ID = 'S1'")), 1);

    ASSERT_TRUE(m.ContractSaleDataSet.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("S2")));
    // Unlike the deletion of a contract, which keeps linked orders, deleting from the sale page
    // removes the order itself along with its link.
    m.DeleteSale();
    EXPECT_EQ(asked.last(), QStringLiteral("确实要删除该订单吗？"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sale_Order where Sale_Order_ID = 'S2'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_SalesList where Sale_Order_ID = 'S2'")), 0);
    EXPECT_FALSE(m.ContractSaleDataSet.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("S2")));
    EXPECT_TRUE(customers.synced.contains(QStringLiteral("sale S2 3")));
}

// A new sale order of a contract made from a quotation starts from the
// quotation the user may see under that number: its party, amount, money
// type, memo, lines (by its key) and warehouse; without such a quotation it
// is a plain order of the contract's party.
TEST_P(ContractManagerDMTest, ANewSaleFromAQuotedContractStartsFromTheQuotation)
{
    // Copies the row's values while the editor is open. The new row is dropped when the editor
    // closes without saving, so reading it through the request's dataset afterwards would come too
    // late.
    struct EditorSeen : KzSalesServicesRecorder
    {
        QList<KzSale_OrderEditorRequest> requests;
        QList<QVariantMap> rows;
        void ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request) override
        {
            requests << request;
            rows << request.DataSet->CurrentValues();
            KzSalesServicesRecorder::ShowSale_OrderEditor(request);
        }
    } editor;
    // Takes the place of the fixture's sales services for this test. It is declared after `editor`
    // and so is destroyed before it.
    KzFaceInstall<KzSalesFace, IKzSalesServices> installed(editor);
    // Quote_Order_ID holds the quotation's number, not its key: BJ-1 is the Quote_SerialNO of Q1,
    // and BJ-GONE belongs to no quotation.
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"), false,
                {{QStringLiteral("Quote_Order_ID"), QStringLiteral("BJ-1")}});
    addContract(QStringLiteral("K2"), QStringLiteral("C2"), QStringLiteral("乙"), false,
                {{QStringLiteral("Quote_Order_ID"), QStringLiteral("BJ-GONE")}});
    // The amount, currency, memo and warehouse are values that a plain new order would hardly
    // have, so finding them in the order shows that they were copied.
    addRow("Quote",
           {{QStringLiteral("Quote_ID"), QStringLiteral("Q1")},
            {QStringLiteral("Quote_SerialNO"), QStringLiteral("BJ-1")},
            {QStringLiteral("Quote_Type"), 0},
            {QStringLiteral("Quote_CustID"), QStringLiteral("C1")},
            {QStringLiteral("Quote_Customer"), QStringLiteral("客户C1")},
            {QStringLiteral("Quote_Money"), QVariant::fromValue(money("1234.5"))},
            {QStringLiteral("CurrencyFormat"), QStringLiteral("USD")},
            {QStringLiteral("Quote_Memo"), QStringLiteral("报价备注")},
            {QStringLiteral("Product_Storage_ID"), QStringLiteral("W-2")}});
    window.tab = CMSales;
    TContractManagerDMForm &m = module();
    const QString contracts[] = {QStringLiteral("K1"), QStringLiteral("K2")};
    for (const QString &contract : contracts) {
        ASSERT_TRUE(m.ContractDataSet.Locate(kCid, contract));
        // Each contract's sale page is loaded before the new order is added, so that the order
        // goes into the list of the contract that is current.
        showTab(CMSales);
        m.NewSale();
    }
    // Stops the test if an editor call is absent, because the entries 0 and 1 are indexed below.
    ASSERT_EQ(editor.requests.size(), 2);
    const KzSale_OrderEditorRequest &quoted = editor.requests[0];
    EXPECT_EQ(quoted.EditType, SOETNew);
    EXPECT_EQ(quoted.Logname, QStringLiteral("contract_sale"));
    // The request carries the quotation's key, Q1, for fetching the lines, while the order row
    // keeps its number, BJ-1, in Quote_Order_ID.
    EXPECT_EQ(quoted.FQuote_ID, QStringLiteral("Q1"));
    EXPECT_TRUE(quoted.SetStorage);
    EXPECT_EQ(quoted.Product_Storage_ID, QStringLiteral("W-2"));
    EXPECT_EQ(quoted.SaleListTableName, QStringLiteral("Contract_SalesList"));
    const QVariantMap &row = editor.rows[0];
    EXPECT_EQ(row.value(QStringLiteral("Cust_ID")).toString(), QStringLiteral("C1"));
    EXPECT_EQ(row.value(QStringLiteral("Cust_Name")).toString(), QStringLiteral("客户C1"));
    EXPECT_EQ(row.value(QStringLiteral("Sale_Order_Money")).value<KzMoney>(), money("1234.5"));
    EXPECT_EQ(row.value(QStringLiteral("CurrencyFormat")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(row.value(QStringLiteral("Sale_Order_Memo")).toString(), QStringLiteral("报价备注"));
    EXPECT_EQ(row.value(QStringLiteral("Quote_Order_ID")).toString(), QStringLiteral("BJ-1"));
    EXPECT_EQ(row.value(kCid).toString(), QStringLiteral("K1"));
    // No quotation of that number: a plain order of the contract's party.
    EXPECT_TRUE(editor.requests[1].FQuote_ID.isEmpty());
    // Without a quotation there is no warehouse to preset, so the flag has to be off and not
    // merely the id empty.
    EXPECT_FALSE(editor.requests[1].SetStorage);
    EXPECT_EQ(editor.rows[1].value(QStringLiteral("Cust_ID")).toString(), QStringLiteral("C2"));
    EXPECT_EQ(editor.rows[1].value(kCid).toString(), QStringLiteral("K2"));
    // The editor was closed without saving: nothing is left behind.
    EXPECT_EQ(m.ContractSaleDataSet.ChangeCount(), 0);
    // Neither of the two new orders reached the database, and no pending change remains in the
    // list that a later save could write.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sale_Order")), 0);
}

// Review sets the flag, reviewer and day and nothing else; twice changes
// nothing; unreview clears them. Without the review right the module
// refuses whatever reached it.
TEST_P(ContractManagerDMTest, ReviewIsAFlagGuardedByTheRight)
{
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"));
    TContractManagerDMForm &m = module();
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    // Review works on the current row of the list, which is why K1 is located first.
    m.ReViewContract();
    const QString reviewed = QStringLiteral("1");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where Contract_Reviewed = %1 and "
                                   "Contract_ReviewUserName = 'admin'")
                        .arg(reviewed)),
              1);
    // Equal to today() because SetUp logged in at ten o'clock of that fixed day.
    EXPECT_EQ(m.ContractDataSet.FieldByName(QStringLiteral("Contract_ReviewDate")).AsDateTime().date(), today());
    EXPECT_TRUE(customers.synced.contains(QStringLiteral("contract K1 1")));
    // Emptied so that the second review can be judged alone: a contract that is already reviewed
    // sends no further change to the customer module.
    customers.synced.clear();
    m.ReViewContract();
    EXPECT_TRUE(customers.synced.isEmpty());
    m.UnReviewContract();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where Contract_Reviewed = %1").arg(reviewed)), 0);
    // Unreview stores null for the reviewer, not an empty text, and a query has to ask for it with
    // "is null".
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where Contract_ReviewUserName is null")), 1);

    // A new login makes the modules anew.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"), {{QStringLiteral("rcContractReview"), 0}});
    // The module fetched before the login must not be used any more, so `m` is left alone from
    // here and module() takes the new instance. K1 is still listed because SetUp gave the limited
    // group the same data scope; the refusal below therefore comes from the denied review right
    // and not from an absent contract.
    TContractManagerDMForm &limited = module();
    ASSERT_TRUE(limited.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    EXPECT_EQ(errorOf([&] { limited.ReViewContract(); }), kzUiText(QStringLiteral("MainForm_NotRight")));
    // The refusal comes before anything is written: the stored flag is still cleared.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where Contract_Reviewed = %1").arg(reviewed)), 0);
}

// A new activity is one row in the link table and one in the activity
// table, mirrored as an insert; marked done it moves to the history.
TEST_P(ContractManagerDMTest, ActivitiesSaveIntoBothTablesAndMoveWhenDone)
{
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"));
    TContractManagerDMForm &m = module();
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    showTab(CMActive);
    customers.fields = {{QStringLiteral("Cust_Active_Name"), QStringLiteral("拜访")}};
    m.NewActive();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_ActiveList where Contract_ID = 'K1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_Name = '拜访'")), 1);
    // Saving touches two tables but is reported once. The id is generated, so only the status at
    // the end of the text is compared, 2 for an inserted row.
    ASSERT_EQ(customers.synced.size(), 1);
    EXPECT_TRUE(customers.synced.first().endsWith(QStringLiteral(" 2")));
    // The id of the activity being added is kept only during the insert; left behind, it could be
    // taken for that of a later one.
    EXPECT_TRUE(m.InsertActive_ID.isEmpty());
    m.DoneActive();
    // The open and the finished activities share one dataset, and the tab decides which of them it
    // holds. The page is loaded again after each step so that the check reads the stored state.
    showTab(CMActive);
    EXPECT_TRUE(m.Contract_ActiveDataSet.IsEmpty());
    showTab(CMActived);
    EXPECT_EQ(column(m.Contract_ActiveDataSet, "Cust_Active_Name"), QStringList{QStringLiteral("拜访")});
    // Deletes the activity together with its link. Deleting a contract is different: it removes
    // the link and keeps the activity.
    m.DeleteActived();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_ActiveList")), 0);
    EXPECT_TRUE(customers.synced.last().endsWith(QStringLiteral(" 3")));
}

// A document is attached as a link row and detached without touching the
// stored file; a file gone from the store is not attached.
TEST_P(ContractManagerDMTest, DocumentsAreLinksToTheStore)
{
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"));
    // The name contains dots and slashes on purpose; it is expected back in the list exactly as
    // stored.
    addRow("Document_File",
           {{QStringLiteral("Document_File_ID"), QStringLiteral("F1")},
            {QStringLiteral("Document_File_Name"), QStringLiteral("../../.bashrc")},
            {QStringLiteral("Document_File_Size"), 1024}});
    TContractManagerDMForm &m = module();
    ASSERT_TRUE(m.ContractDataSet.Locate(kCid, QStringLiteral("K1")));
    showTab(CMDocument);
    // Stands in for the dialog that chooses a file and returns the key of a row in Document_File.
    // F-GONE has no such row, so nothing may be linked.
    m.PickDocument = [] { return QStringLiteral("F-GONE"); };
    m.NewDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_DocumentList")), 0);
    m.PickDocument = [] { return QStringLiteral("F1"); };
    m.NewDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_DocumentList where Contract_ID = 'K1' and "
                                   "Document_ID = 'F1'")),
              1);
    // Loads the page from the database, so the name that is read has come through the stored link.
    showTab(CMDocument);
    EXPECT_EQ(column(m.ContractDocumentDataSet, "Document_File_Name"), QStringList{QStringLiteral("../../.bashrc")});
    m.DeleteDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_DocumentList")), 0);
    // Detaching removes the link row only; the file's own row is still there and could be linked
    // to another contract.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Document_File")), 1);
}

// The face: a contract search reaches the open window, else the module.
TEST_P(ContractManagerDMTest, TheFaceSearchesThroughTheWindow)
{
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲"));
    // Installs the contract services behind the face. SetUp doesn't do this, so the test has to do
    // it before the face is used.
    kzSetQuoteContractServices();
    TContractManagerDMForm &m = module();
    KzQuoteContractFace::get().SearchContracts(QStringLiteral("NO-K1"));
    // With a window set, the text is handed over unchanged and searching is left to the window.
    EXPECT_EQ(window.searched, QStringList{QStringLiteral("NO-K1")});
    // With no window the same call has to search in the module itself; NO-K1 is the serial number
    // that addContract made for K1.
    m.setCM(nullptr);
    KzQuoteContractFace::get().SearchContracts(QStringLiteral("NO-K1"));
    EXPECT_EQ(column(m.ContractDataSet, "Contract_ID"), QStringList{QStringLiteral("K1")});
    // TearDown resets only the customer and sales faces, so this one is cleared here to keep it
    // from reaching into the next test.
    KzQuoteContractFace::install(nullptr);
}

} // namespace

// Runs every test above once on SQLite and once on PostgreSQL, so the SQL written in the tests has
// to be valid on both.
INSTANTIATE_TEST_SUITE_P(Roads, ContractManagerDMTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);
