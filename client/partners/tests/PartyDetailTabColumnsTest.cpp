// Every detail tab of the supplier and channel windows: the tabs in their
// page order with their captions, each tab's columns in order, captioned and
// read-only, and every column a field of the rows its query loads (on both
// databases).
#include "PartyWindowFixture.h"

#include <QTabWidget>

#include "client/core/KzSystemOptions.h"
#include "client/partners/ChannelManager.h"
#include "client/partners/ProvideManager.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// One expected tab. expectTabs compares a list of these with the real window, and position counts
// twice: the entries stand in page order, and the names inside fields stand in the grid's column
// order. Moving either in the window means moving it here too.
struct TabColumns
{
    // Looks up both the page and its grid through window.Tabs, so it must equal the window's own
    // name for the tab. It is plain ASCII and is read with fromLatin1.
    const char *tab;
    // Chinese text, so it is decoded with fromUtf8. Read with fromLatin1 like the tab name, each
    // byte would become a character of its own and the caption could not match.
    const char *caption;
    QStringList fields; // in order; hidden ones included
};

// Builds the names of a numbered family, counting from 1: the stem "Contract_Select" with a count
// of 3 gives Contract_Select1, Contract_Select2 and Contract_Select3. A count of 0 gives an empty
// list.
QStringList numberedFields(const char *stem, int count)
{
    QStringList fields;
    for (int i = 1; i <= count; ++i)
        fields << QString::fromLatin1(stem) + QString::number(i);
    return fields;
}

// Both windows expect these 22 columns on their contact tab. A column that only one of them gains
// needs a separate list for that window, or the other window's comparison fails.
const QStringList kContact = {
    "Contact_Name",        "Contact_Sex",         "Contact_Birthday",    "Contact_Department",  "Contact_Func",
    "Contact_PhoneWork",   "Contact_Fax",         "Contact_Mobile",      "Contact_PhoneHome",   "Contact_Mail",
    "Contact_QQ",          "Contact_MSN",         "Contact_ICQ",         "Contact_IsMain",      "Contact_Address",
    "Contact_TextCustom1", "Contact_TextCustom2", "Contact_DateCustom1", "Contact_DateCustom2", "Contact_Select1",
    "Contact_Select2",     "Contact_Memo"};
// Eight written-out names, 6 + 4 + 2 numbered ones and User_Name at the end make 21 columns.
// TabDetailActive and TabDetailActived use the list in both windows, so four grids have to agree
// column for column.
const QStringList kActivity =
    QStringList{"Cust_Active_Name", "Cust_Active_End",   "Cust_Active_Color", "Cust_Active_Location",
                "Cust_Active_Msg",  "Cust_Active_Start", "Cust_Active_State", "Contact_Name"}
    + numberedFields("Cust_Active_Text", 6) + numberedFields("Cust_Active_Select", 4)
    + numberedFields("Cust_Active_Date", 2) + QStringList{"User_Name"};
const QStringList kDocument = {"Document_File_Name", "Document_File_Size", "Document_ModifyTime", "User_Name"};
// The 24 contract columns both windows share. The currency column is left out because its place
// differs: the supplier window has it right after Contract_Money, the channel window at the very
// end, so each tab list adds it for itself.
const QStringList kContract =
    QStringList{"Contract_SerialNO", "Contract_Name",      "Contract_Cust_Name", "Contract_Contact_Name",
                "Contract_SignDate", "Contract_InureDate", "Contract_EndDate",   "Contract_Money"}
    + QStringList{"Contract_Type", "User_Name",         "Contract_Execute",        "Contract_Describing",
                  "Contract_Memo", "Contract_Reviewed", "Contract_ReviewUserName", "Contract_ReviewDate"}
    + numberedFields("Contract_TextCustom", 3) + numberedFields("Contract_Select", 3)
    + numberedFields("Contract_DateCustom", 2);

// Takes the list by value, so the shared constant handed in keeps its contents and just the
// returned copy gains the column. In kContract, Contract_Money stands at index 7, so
// CurrencyFormat goes in at index 8, ahead of Contract_Type.
QStringList withCurrencyAfter(QStringList fields, const QString &after)
{
    // indexOf gives -1 for a name the list does not hold, which makes the insert position 0. A
    // misspelt name therefore shows up as a currency column at the head of the expected list.
    fields.insert(fields.indexOf(after) + 1, QStringLiteral("CurrencyFormat"));
    return fields;
}

// The supplier window: eleven tabs, 174 columns.
const QList<TabColumns> &provideTabs()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run. That call comes from a test body, when the namespace-level lists copied in here are
    // already initialised. The quotation tab has no CurrencyFormat here, unlike the channel
    // window's.
    static const QList<TabColumns> tabs = {
        {"TabDetailContact", "联系人", kContact},
        {"TabDetailActive", "活动记录", kActivity},
        {"TabDetailStock",
         "采购记录",
         {"Stock_SerialNO", "Stock_Date", "Stock_UserName", "CurrencyFormat", "Stock_Money", "Stock_PayMoney",
          "Stock_Review", "Stock_ReviewUserName", "Stock_ReviewDate", "Stock_Memo", "Product_Storage_Name",
          "Stock_Order_ArrearageMoney"}},
        {"TabDetailStockback",
         "采购退货",
         {"Stockback_SerialNO", "Stockback_Date", "User_Name", "CurrencyFormat", "Stockback_Money",
          "Stockback_PayMoney", "Stockback_Review", "Stockback_ReviewUserName", "Stockback_ReviewDate",
          "Stockback_Memo", "Product_Storage_Name", "Stockback_Order_ArrearageMoney", "Stockback_User",
          "Stockback_Address", "Stockback_Phone", "Stockback_Fax", "Stockback_Maker"}},
        {"TabDetailQuote",
         "相关报价",
         {"Quote_SerialNO", "Quote_Date", "Quote_Title", "Quote_State", "Quote_Phase", "Quote_Contact",
          "Quote_Competitor", "Quote_Money", "Quote_Odds", "Quote_SendDate", "Quote_ValidDate", "Quote_Expense",
          "Quote_UserName", "Quote_CreateDate", "Quote_Memo", "Quote_Phone", "Quote_Maker", "Quote_Review",
          "Product_Storage_Name"}},
        {"TabDetailExpense", "相关费用",
         QStringList{"Expense_Date", "User_Name", "Expense_Money", "CurrencyFormat", "Expense_Type", "Expense_Memo",
                     "Expense_Reviewed", "Expense_ReviewDate", "Expense_ReviewUserName"}
             + numberedFields("Expense_Custom", 6) + numberedFields("Expense_Select", 4)
             + numberedFields("Expense_Number", 4) + QStringList{"Expense_Estimate", "Expense_EstimateUser"}},
        {"TabDetailContract", "相关合同", withCurrencyAfter(kContract, QStringLiteral("Contract_Money"))},
        {"TabDetailDocument", "相关文档", kDocument},
        {"TabDetailActived", "活动历史", kActivity},
        {"TabDetailShare", "共享列表", {"ShareUser_Name"}},
        {"TabDetailMove",
         "变更记录",
         {"User_Name", "Old_User_Name", "Provide_Move_Date", "New_User_Name", "Provide_Move_Reason"}},
    };
    return tabs;
}

// Thirty written-out names, 42 numbered ones and four closing ones, 76 in all. TabDetailCustomer
// of the channel window is the tab that expects them.
QStringList customerListFields()
{
    QStringList fields = {"Cust_ID",       "Cust_SerialNO", "Cust_Name",     "Department",      "User_Name",
                          "Cust_PostCode", "Cust_Country",  "Cust_Province", "Cust_City",       "Cust_RegTime",
                          "Cust_NextTime", "Cust_LastTime", "Cust_Address",  "Cust_HomePage",   "Cust_Integral",
                          "Cust_Rate",     "Cust_Habit",    "Cust_Type",     "Cust_Source",     "Cust_Trade",
                          "Cust_Region",   "Cust_Credit",   "Cust_Back",     "Cust_Back_Open",  "Cust_TaxName",
                          "Cust_TaxNo",    "Cust_TaxBack",  "Cust_TaxOpen",  "Cust_TaxAddress", "Cust_TaxPhone"};
    // The families add 24 + 6 + 6 + 3 + 3 = 42 names. The list is compared by position, so the
    // families have to follow each other as the grid shows them, with the memos and Cust_Class
    // after the last number field.
    fields << numberedFields("Cust_Demand", 24) << numberedFields("Cust_TextCustom", 6)
           << numberedFields("Cust_Select", 6) << numberedFields("Cust_DateCustom", 3)
           << numberedFields("Cust_NumberCustom", 3)
           << QStringList{"Cust_Memo", "Cust_MemoCustom1", "Cust_MemoCustom2", "Cust_Class"};
    return fields;
}

// The channel window: thirteen tabs; sale orders, returns, quotations,
// contracts and consignments as the customer window lists them.
const QList<TabColumns> &channelTabs()
{
    // Kept for the run like the supplier list. The shared tabs are not in the same places: here
    // TabDetailShare comes before TabDetailActived, in the supplier window after it. The currency
    // column of the contract tab is appended at the end, so withCurrencyAfter is not used.
    static const QList<TabColumns> tabs = {
        {"TabDetailContact", "联系人", kContact},
        {"TabDetailActive", "活动记录", kActivity},
        {"TabDetailCustomer", "客户信息", customerListFields()},
        {"TabDetailSale",
         "销售记录",
         {"Sale_Order_SerialNO",
          "Sale_Order_Date",
          "Sale_Order_NO",
          "User_Name",
          "CurrencyFormat",
          "Sale_Order_Money",
          "Sale_Order_PayMoney",
          "Sale_Order_Review",
          "Sale_Order_ReviewUserName",
          "Sale_Order_ReviewDate",
          "Sale_Order_Memo",
          "Sale_Order_Type",
          "Sale_Order_Address",
          "Sale_Order_User",
          "Sale_Order_Phone",
          "Sale_Order_SignUser",
          "Sale_Order_SignDate",
          "Sale_Order_ConsignmentUser",
          "Sale_Order_ConsignmentDate",
          "Sale_Order_Maker",
          "Product_Storage_Name",
          "Sale_Order_ArrearageMoney"}},
        {"TabDetailSaleback",
         "销售退货",
         {"Saleback_Order_SerialNO", "Saleback_Order_Date", "User_Name", "CurrencyFormat", "Saleback_Order_Money",
          "Saleback_Order_PayMoney", "Saleback_Order_Review", "Saleback_Order_ReviewUserName",
          "Saleback_Order_ReviewDate", "Saleback_Order_Memo", "Saleback_User", "Saleback_Phone", "Saleback_Fax",
          "Saleback_Address", "Saleback_Maker", "Product_Storage_Name", "Saleback_Order_ArrearageMoney"}},
        {"TabDetailQuote",
         "相关报价",
         {"Quote_SerialNO", "Quote_Date",       "Quote_Title",   "Quote_State",    "Quote_Phase",
          "Quote_Contact",  "Quote_Competitor", "Quote_Money",   "CurrencyFormat", "Quote_Odds",
          "Quote_SendDate", "Quote_ValidDate",  "Quote_Expense", "Quote_UserName", "Quote_CreateDate",
          "Quote_Memo",     "Quote_Maker",      "Quote_Phone",   "Quote_Review",   "Product_Storage_Name"}},
        {"TabDetailContract", "相关合同", kContract + QStringList{"CurrencyFormat"}},
        {"TabDetailConsignment",
         "发货记录",
         {"Consignment_Cust_Name", "Consignment_Contact", "Consignment_Phone", "Consignment_SendDate", "User_Name",
          "Consignment_NO", "Consignment_BillNO", "Consignment_Expense", "Consignment_ReceiveDate", "Consignment_Memo",
          "Expressage_Name"}},
        {"TabDetailMarketActive",
         "市场活动",
         {"Channel_MarketActive_Title", "Channel_MarketActive_Region", "Channel_MarketActive_Principal",
          "Channel_MarketActive_Effect", "Channel_MarketActive_StartDate", "Channel_MarketActive_EndDate",
          "Channel_MarketActive_Describing", "Channel_MarketActive_Memo"}},
        {"TabDetailDocument", "相关文档", kDocument},
        {"TabDetailShare", "共享列表", {"ShareUser_Name"}},
        {"TabDetailActived", "活动历史", kActivity},
        {"TabDetailMove",
         "变更记录",
         {"User_Name", "Old_User_Name", "Channel_Move_Date", "New_User_Name", "Channel_Move_Reason"}},
    };
    return tabs;
}

// The tabs of the window in page order, their captions, and each tab's
// columns: in order, captioned, read-only.
template <typename Window>
void expectTabs(Window &window, const QList<TabColumns> &expected)
{
    // Both lists hold one "tab=caption" text per page, such as "TabDetailShare=共享列表". Comparing
    // them whole at the end reports a missing, extra, moved or renamed tab in one message.
    QStringList pages, wantedPages;
    for (const TabColumns &t : expected) {
        wantedPages << QString::fromLatin1(t.tab) + u'=' + QString::fromUtf8(t.caption);
        SCOPED_TRACE(t.tab);
        QWidget *page = window.Tabs->Page(QString::fromLatin1(t.tab));
        // The grid checks below need the page and its grid, so a missing one ends expectTabs at
        // once. ASSERT returns from this function alone; the calling test goes on with its next
        // statement.
        ASSERT_NE(page, nullptr);
        TKzGrid *grid = window.Tabs->View(QString::fromLatin1(t.tab));
        ASSERT_NE(grid, nullptr);
        QStringList fields;
        // columnOrder yields column names, which are not the field names; each column is looked up
        // by its name and contributes its fieldName. Hidden columns are collected as well, since
        // the expected lists contain them.
        for (const QString &name : grid->columnOrder()) {
            const KzGridColumn *column = grid->column(name);
            fields << column->fieldName;
            // The key column has no caption of its own.
            if (grid->columnVisible(name)) {
                EXPECT_FALSE(column->caption.trimmed().isEmpty()) << column->fieldName.toStdString();
            }
            // Stands outside the visibility check, so a hidden column must be read-only too.
            EXPECT_TRUE(column->readOnly) << column->fieldName.toStdString();
        }
        // Compares names and order in one go. As an EXPECT it lets the loop continue, so one run
        // reports the column differences of several tabs.
        EXPECT_EQ(fields, t.fields);
    }
    // Now the other direction: walks the pages the tab widget really has, in their real order,
    // where the loop above started from the expected names.
    for (int i = 0; i < window.Tabs->count(); ++i) {
        // Stays empty for a page that is none of the expected ones. Such a page enters the list as
        // "=caption" and makes the final comparison fail, so an extra tab cannot go unnoticed.
        QString name;
        // The tab widget gives pages by index and not by name, so the name is found by comparing
        // the page pointer with that of each expected tab.
        for (const TabColumns &t : expected)
            if (window.Tabs->Page(QString::fromLatin1(t.tab)) == window.Tabs->widget(i))
                name = QString::fromLatin1(t.tab);
        // In Qt an "&" in a tab text marks the shortcut letter and is not part of the caption, so
        // it is taken out before the comparison.
        pages << name + u'=' + window.Tabs->tabText(i).remove(u'&');
    }
    EXPECT_EQ(pages, wantedPages);
}

// Every column of every tab is a field of the rows the tab's query loads.
template <typename Module>
void expectLoadedFields(Module &dm, const QString &partyId)
{
    // tabRows is the data module's own table: per tab its name, the type to load, a pointer to the
    // dataset member and the columns. The check follows that table and not the lists in this file,
    // so a tab added there is covered without a change here.
    for (const auto &row : Module::tabRows()) {
        SCOPED_TRACE(row.name.toStdString());
        // Has to run before the dataset is examined, because the fields looked up below are those
        // of the query this call opens.
        dm.LoadTab(row.type, partyId);
        // row.dataSet is a pointer to member, so it names the dataset within the module class and
        // has to be bound to this dm to reach the real object.
        KzDataSet &rows = dm.*(row.dataSet);
        // Without an open dataset every field lookup below would be meaningless, so the function
        // ends here. The trace above names the tab concerned.
        ASSERT_TRUE(rows.Active());
        // Asks for fields and not for values, so tabs for which SetUp stores no row are checked as
        // well.
        for (const KzColumnRow &column : row.columns)
            EXPECT_NE(rows.FindField(column.field), nullptr) << column.field.toStdString();
    }
}

// Puts the currency setting and the stored rows in place during SetUp. The window is opened later,
// by the test body, so it comes up with both already there.
class ProvideDetailTabColumnsTest : public PartyWindowFixture<TProvideManagerForm>
{
protected:
    void SetUp() override
    {
        PartyWindowFixture::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone. Without
        // this check the lines below would go on to use the client and the database of a fixture
        // that was not fully set up.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The currency columns show only when currencies are in use.
        client->SystemOptions()->UseMoneyType = true;
        // One moment, ten o'clock on the fixture's day, serves as the supplier's next contact time
        // and as the date of all three documents.
        const QDateTime today10(today(), QTime(10, 0));
        addProvide(QStringLiteral("P-1"), me(), QStringLiteral("华东电子"),
                   {{QStringLiteral("Provide_NextTime"), today10}});
        // One document of each kind, so the pictures show filled rows.
        kzInsertRow(db(), QStringLiteral("Stock"),
                    {{QStringLiteral("Stock_ID"), QStringLiteral("S-1")},
                     {QStringLiteral("Stock_SerialNO"), QStringLiteral("CG0001")},
                     {QStringLiteral("Provide_ID"), QStringLiteral("P-1")},
                     {QStringLiteral("Stock_Date"), today10},
                     {QStringLiteral("Stock_Money"), 1200.5},
                     {QStringLiteral("Stock_PayMoney"), 200},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("人民币")},
                     {QStringLiteral("Stock_UserName"), QStringLiteral("王采购")},
                     {QStringLiteral("Stock_Memo"), QStringLiteral("首批")},
                     {QStringLiteral("Stock_Review"), false}});
        // Tied to the supplier by Provide_ID, like the purchase above. The person here is stored
        // in User_Name, while the purchase has a Stock_UserName column of its own.
        kzInsertRow(db(), QStringLiteral("Stockback"),
                    {{QStringLiteral("Stockback_ID"), QStringLiteral("B-1")},
                     {QStringLiteral("Stockback_SerialNO"), QStringLiteral("CT0001")},
                     {QStringLiteral("Provide_ID"), QStringLiteral("P-1")},
                     {QStringLiteral("Stockback_Date"), today10},
                     {QStringLiteral("Stockback_Money"), 300},
                     {QStringLiteral("User_Name"), QStringLiteral("李业务")},
                     {QStringLiteral("Stockback_User"), QStringLiteral("赵联系")},
                     {QStringLiteral("Stockback_Maker"), QStringLiteral("孙制单")},
                     {QStringLiteral("Stockback_Review"), false}});
        // Quotations have no Provide_ID here: the supplier's id P-1 goes into Quote_CustID. With
        // another value there the quotation would not belong to this supplier.
        kzInsertRow(db(), QStringLiteral("Quote"),
                    {{QStringLiteral("Quote_ID"), QStringLiteral("Q-1")},
                     {QStringLiteral("Quote_SerialNO"), QStringLiteral("BJ0001")},
                     {QStringLiteral("Quote_CustID"), QStringLiteral("P-1")},
                     {QStringLiteral("Quote_Date"), today10},
                     {QStringLiteral("Quote_Title"), QStringLiteral("电子元件报价")},
                     {QStringLiteral("Quote_Money"), 5000},
                     {QStringLiteral("Quote_Phone"), QStringLiteral("021-1234567")},
                     {QStringLiteral("Quote_Maker"), QStringLiteral("孙制单")},
                     {QStringLiteral("Quote_Review"), false}});
    }
};

TEST_P(ProvideDetailTabColumnsTest, EveryTabCarriesItsColumnsInOrderAndItsQueryLoadsThem)
{
    // The window is dereferenced from the next line on, so a window that did not open has to end
    // the test here.
    ASSERT_NE(open(), nullptr);
    expectTabs(*window, provideTabs());
    expectLoadedFields(*window->DM, QStringLiteral("P-1"));
    // The pictures are taken after the checks and on the local SQLite road alone, so the other
    // road runs the same checks without writing images.
    if (GetParam() == TestRoad::LocalSqlite)
        for (const char *tab : {"TabDetailStock", "TabDetailStockback", "TabDetailQuote", "TabDetailContract"}) {
            // Brings the tab to the front first, so that the grab of the whole window shows it.
            // The tab name goes into the picture's name, as in provide-window-TabDetailStock,
            // which keeps the four apart.
            window->Tabs->showTab(QString::fromLatin1(tab));
            kzGrabWidget(window.get(), QStringLiteral("provide-window-") + QString::fromLatin1(tab));
        }
}

KZ_PARTNERS_ROADS(ProvideDetailTabColumnsTest);

// The channel counterpart of the supplier fixture: the same order of base setup, currency switch
// and rows, but with linked customers and market activities as well.
class ChannelDetailTabColumnsTest : public PartyWindowFixture<TChannelManagerForm>
{
protected:
    void SetUp() override
    {
        PartyWindowFixture::SetUp();
        // As in the supplier fixture, a base setup that failed or was skipped must not be followed
        // by inserts.
        if (HasFatalFailure() || IsSkipped())
            return;
        client->SystemOptions()->UseMoneyType = true;
        // The channel that the rows below belong to, directly or through a link row. The test
        // loads the tabs with its id, CH-1.
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("CH-1")},
                     {QStringLiteral("User_ID"), me()},
                     {QStringLiteral("Channel_Name"), QStringLiteral("上海经销商")},
                     {QStringLiteral("Channel_NextTime"), QDateTime(today(), QTime(10, 0))}});
        // The channel takes the customer's place in a sale order: Cust_ID holds CH-1 and not the
        // id of a row in Customers. The return below is stored the same way.
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), QStringLiteral("SO-1")},
                     {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("XS0001")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("CH-1")},
                     {QStringLiteral("Sale_Order_Date"), QDateTime(today(), QTime(10, 0))},
                     {QStringLiteral("Sale_Order_Money"), 800},
                     {QStringLiteral("Sale_Order_PayMoney"), 300},
                     {QStringLiteral("Sale_Order_Type"), QStringLiteral("批发")},
                     {QStringLiteral("Sale_Order_Maker"), QStringLiteral("孙制单")},
                     {QStringLiteral("Sale_Order_Review"), false}});
        kzInsertRow(db(), QStringLiteral("Saleback_Order"),
                    {{QStringLiteral("Saleback_Order_ID"), QStringLiteral("SB-1")},
                     {QStringLiteral("Saleback_Order_SerialNO"), QStringLiteral("XT0001")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("CH-1")},
                     {QStringLiteral("Saleback_Order_Money"), 100},
                     {QStringLiteral("Saleback_Order_Memo"), QStringLiteral("破损退回")},
                     {QStringLiteral("Saleback_Maker"), QStringLiteral("孙制单")},
                     {QStringLiteral("Saleback_Order_Review"), false}});
        // A real customer with an id of its own, C-1. Nothing in this row names the channel.
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                     {QStringLiteral("Cust_SerialNO"), QStringLiteral("KH0001")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("浦东商场")},
                     {QStringLiteral("User_ID"), me()},
                     {QStringLiteral("Cust_Class"), 1}});
        // Joins customer C-1 to channel CH-1. This is the one row here that holds both ids, so
        // without it the customer would have no tie to the channel.
        kzInsertRow(db(), QStringLiteral("Channel_CustList"),
                    {{QStringLiteral("Channel_CustList_ID"), QStringLiteral("L-1")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                     {QStringLiteral("Channel_ID"), QStringLiteral("CH-1")}});
        kzInsertRow(db(), QStringLiteral("Channel_MarketActive"),
                    {{QStringLiteral("Channel_MarketActive_ID"), QStringLiteral("M-1")},
                     {QStringLiteral("Channel_ID"), QStringLiteral("CH-1")},
                     {QStringLiteral("Channel_MarketActive_Title"), QStringLiteral("春季促销")},
                     {QStringLiteral("Channel_MarketActive_Describing"), QStringLiteral("浦东三店联动")}});
    }
};

TEST_P(ChannelDetailTabColumnsTest, EveryTabCarriesItsColumnsInOrderAndItsQueryLoadsThem)
{
    ASSERT_NE(open(), nullptr);
    expectTabs(*window, channelTabs());
    // Loads the tabs one after another for CH-1, so the two lists read below are loaded again
    // explicitly to make their state plain.
    expectLoadedFields(*window->DM, QStringLiteral("CH-1"));
    // The columns the sale and return lists gained carry the stored values.
    window->DM->LoadTab(ctsSale, QStringLiteral("CH-1"));
    // The field check alone would pass for a column that is present but empty. Comparing with the
    // text inserted in SetUp shows that the value arrives too.
    EXPECT_EQ(kzFieldText(window->DM->SaleDataSet, QStringLiteral("Sale_Order_Maker")), QStringLiteral("孙制单"));
    window->DM->LoadTab(ctsSaleback, QStringLiteral("CH-1"));
    EXPECT_EQ(kzFieldText(window->DM->SalebackDataSet, QStringLiteral("Saleback_Order_Memo")),
              QStringLiteral("破损退回"));
    // Pictures once more on the local road alone, this time of the tabs that SetUp filled with a
    // sale, a return, a customer and a market activity.
    if (GetParam() == TestRoad::LocalSqlite)
        for (const char *tab : {"TabDetailCustomer", "TabDetailSale", "TabDetailSaleback", "TabDetailMarketActive"}) {
            window->Tabs->showTab(QString::fromLatin1(tab));
            kzGrabWidget(window.get(), QStringLiteral("channel-window-") + QString::fromLatin1(tab));
        }
}

KZ_PARTNERS_ROADS(ChannelDetailTabColumnsTest);

} // namespace
