// The sixteen detail tabs of the customer window, offscreen: their table,
// the tab types, the special columns, the rights that hide tabs and open
// new-item rows, the tab switch, and pictures of several tabs.
#include <QSignalSpy>
#include <QTabBar>
#include <QTimer>

#include "CustomerDetailFixture.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerDetailTabs.h"
#include "client/widgets/KzActivityColumns.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

// A text that does not parse only marks the test as failed and prints the text. The run goes on
// with whatever m holds, so look at this failure before any later one about amounts.
KzMoney money(const char *text)
{
    KzMoney m;
    EXPECT_TRUE(KzMoney::fromString(QString::fromLatin1(text), &m)) << text;
    return m;
}

// Rows are compared by position, so the order of the table counts as much as its content. The tab
// widget test further down also relies on tab i being row i.
TEST(CustomerDetailTabRows, SixteenTabsInDisplayOrderWithTypesCaptionsSourcesAndImages)
{
    const struct
    {
        const char *name;
        TCustomerTabSheetType type;
        const char *key;
        // A pointer to member names the data source without needing a data module object. It also
        // shows which tabs share one source: the active and actived tabs use
        // Cust_ActiveDataSource, and the change, project and after-sale tabs all use
        // ProjectDataSource.
        KzDataSource *TCustomerManagerDMForm::*source;
        // Image numbers do not follow the tab order: the fourth tab has image 13 and the fifth has
        // 10. Across the sixteen rows each number from 0 to 15 occurs once, so a new tab needs a
        // number of its own.
        int image;
    } expected[] = {
        {"TabDetailContact", ctsContact, "CustomerManagerForm_TabDetailContact", &TCustomerManagerDMForm::ContactSource,
         0},
        {"TabDetailActive", ctsActive, "CustomerManagerForm_TabDetailActive",
         &TCustomerManagerDMForm::Cust_ActiveDataSource, 1},
        {"TabDetailActived", ctsActived, "CustomerManagerForm_TabDetailActived",
         &TCustomerManagerDMForm::Cust_ActiveDataSource, 2},
        {"TabDetailQuote", ctsQuote, "CustomerManagerForm_TabDetailQuote", &TCustomerManagerDMForm::QuoteDataSource,
         13},
        {"TabDetailSale", ctsSale, "CustomerManagerForm_TabDetailSale", &TCustomerManagerDMForm::SaleDataSource, 10},
        {"TabDetailSaleback", ctsSaleback, "CustomerManagerForm_TabSaleback",
         &TCustomerManagerDMForm::SalebackDataSource, 15},
        {"TabContract", ctsContract, "CustomerManagerForm_TabContract", &TCustomerManagerDMForm::ContractDataSource,
         11},
        {"TabDetailChange", ctsChange, "CustomerManagerForm_TabDetailChange",
         &TCustomerManagerDMForm::ProjectDataSource, 3},
        {"TabDetailProject", ctsProject, "CustomerManagerForm_TabDetailProject",
         &TCustomerManagerDMForm::ProjectDataSource, 4},
        {"TabDetailAfterSale", ctsAfterSale, "CustomerManagerForm_TabDetailAfterSale",
         &TCustomerManagerDMForm::ProjectDataSource, 5},
        {"TabDetailProduct", ctsProduct, "CustomerManagerForm_TabDetailProduct",
         &TCustomerManagerDMForm::SalesForecastDataSource, 6},
        {"TabDetailExpense", ctsExpense, "CustomerManagerForm_TabDetailExpense",
         &TCustomerManagerDMForm::ExpenseDataSource, 12},
        {"TabDetailDocument", ctsDocument, "CustomerManagerForm_TabDetailDocument",
         &TCustomerManagerDMForm::DocumentDataSource, 7},
        {"TabDetailConsignment", ctsConsignment, "CustomerManagerForm_TabDetailConsignment",
         &TCustomerManagerDMForm::ConsignmentDataSource, 14},
        {"TabDetailShare", ctsShare, "CustomerManagerForm_TabDetailShare", &TCustomerManagerDMForm::ShareDataSource, 8},
        {"TabDetailMove", ctsMove, "CustomerManagerForm_TabDetailMove", &TCustomerManagerDMForm::MoveDataSource, 9},
    };
    const QList<CustomerDetailTabRow> &tabRows = kzCustomerDetailTabRows();
    // This has to stop the test: the loop runs over tabRows but also indexes expected, so a longer
    // table would read past the end of the array.
    ASSERT_EQ(tabRows.size(), int(std::size(expected)));
    for (int i = 0; i < tabRows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(tabRows[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(tabRows[i].type, expected[i].type);
        EXPECT_EQ(tabRows[i].captionKey, QString::fromLatin1(expected[i].key));
        EXPECT_EQ(tabRows[i].image, expected[i].image);
        EXPECT_TRUE(tabRows[i].source == expected[i].source);
    }
}

// Keys without a text are collected and reported together at the end, so one run shows the whole
// list instead of stopping at the first gap.
TEST(CustomerDetailTabRows, EveryCaptionKeyHasADefaultTextAndEveryLookupButtonItsKey)
{
    QStringList missing;
    // A key counts as known when its default text is not empty, so a key that is present with an
    // empty text is reported as missing too.
    const auto known = [](const QString &key) { return !kzDefaultUiText(key).isEmpty(); };
    for (const CustomerDetailTabRow &tab : kzCustomerDetailTabRows()) {
        if (!known(tab.captionKey))
            missing << tab.captionKey;
        for (const KzColumnRow &c : tab.columns) {
            if (!known(c.captionKey))
                missing << c.captionKey;
            // The lookup key is tied to the field name: a lookup column on field X must carry
            // BE_X, and a column with another editor must leave the key empty. Renaming a field
            // therefore means renaming its lookup key.
            if (c.editor == KzGridEditor::LookupButton)
                EXPECT_EQ(c.lookupKey, QStringLiteral("BE_") + c.field) << tab.name.toStdString();
            else
                EXPECT_TRUE(c.lookupKey.isEmpty());
        }
    }
    // The bounds are the four activity states 0 to 3, the same values the state list test expects.
    // A fifth state needs this limit raised, or its caption goes unchecked.
    for (int state = 0; state <= 3; ++state)
        if (!known(kzActivityStateKey(state)))
            missing << kzActivityStateKey(state);
    for (const KzActivityLabel &label : kzActivityLabels())
        if (!known(QString::fromLatin1(label.captionKey)))
            missing << QString::fromLatin1(label.captionKey);
    // Columns of different grids can use the same caption key, so a missing one could be listed
    // several times.
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// Column count, first and last column, read-only columns and footers of
// each grid, as the table gives them.
TEST(CustomerDetailTabRows, GridsHaveTheirColumnsReadOnlyColumnsAndFooters)
{
    const struct
    {
        const char *tab;
        // The count covers the whole column list of the tab, so adding or removing a column in the
        // table means changing this number as well.
        int columns;
        const char *first;
        const char *last;
        QStringList readOnly; // "*" for all
        // Both this list and readOnly are compared as ordered lists, so the fields must stand in
        // column order, not just be the right set.
        QStringList sums;
        // One caption key picked as a sample. It may belong to any column of the grid, so it says
        // nothing about position.
        const char *someKey;
    } cases[] = {
        {"TabDetailContact", 22, "Contact_Name", "Contact_Memo", {}, {}, "ContactForm_Contact_MSN"},
        {"TabDetailActive",
         21,
         "Cust_Active_Name",
         "User_Name",
         {QStringLiteral("User_Name")},
         {},
         "CustomerForm_Cust_Active_User_Name"},
        {"TabDetailActived",
         21,
         "Cust_Active_Name",
         "User_Name",
         {QStringLiteral("*")},
         {},
         "ContactForm_Contact_Name"},
        {"TabDetailQuote",
         20,
         "Quote_SerialNO",
         "Product_Storage_Name",
         {QStringLiteral("Quote_Maker"), QStringLiteral("Quote_Phone"), QStringLiteral("Quote_Review"),
          QStringLiteral("Product_Storage_Name")},
         {QStringLiteral("Quote_Money"), QStringLiteral("Quote_Expense")},
         "MainForm_CurrencyFormat"},
        {"TabDetailSale",
         22,
         "Sale_Order_SerialNO",
         "Sale_Order_ArrearageMoney",
         {QStringLiteral("Product_Storage_Name"), QStringLiteral("Sale_Order_ArrearageMoney")},
         {QStringLiteral("Sale_Order_Money"), QStringLiteral("Sale_Order_PayMoney"),
          QStringLiteral("Sale_Order_ArrearageMoney")},
         "SetSale_OrderForm_Sale_Order_ConsignmentDate"},
        {"TabDetailSaleback",
         17,
         "Saleback_Order_SerialNO",
         "Saleback_Order_ArrearageMoney",
         {QStringLiteral("Saleback_Order_PayMoney"), QStringLiteral("Saleback_User"), QStringLiteral("Saleback_Phone"),
          QStringLiteral("Saleback_Fax"), QStringLiteral("Saleback_Address"), QStringLiteral("Saleback_Maker"),
          QStringLiteral("Saleback_Order_ArrearageMoney")},
         {QStringLiteral("Saleback_Order_Money"), QStringLiteral("Saleback_Order_PayMoney"),
          QStringLiteral("Saleback_Order_ArrearageMoney")},
         "SalebackManagerForm_Fax"},
        {"TabContract",
         25,
         "Contract_SerialNO",
         "CurrencyFormat",
         {QStringLiteral("*")},
         {QStringLiteral("Contract_Money")},
         "ContractEditForm_TabDescribing"},
        {"TabDetailChange",
         30,
         "Project_Name",
         "Project_NumberCustom3",
         {},
         {QStringLiteral("Project_Money"), QStringLiteral("Project_NumberCustom1"),
          QStringLiteral("Project_NumberCustom2"), QStringLiteral("Project_NumberCustom3")},
         "CustomerForm_Grid_Project_User_Name_Chance"},
        {"TabDetailAfterSale",
         30,
         "Project_Name",
         "Project_NumberCustom3",
         {},
         {QStringLiteral("Project_Money"), QStringLiteral("Project_NumberCustom1"),
          QStringLiteral("Project_NumberCustom2"), QStringLiteral("Project_NumberCustom3")},
         "ProjectManagerForm_Project_TextCustom1_SaleAfter"},
        {"TabDetailProduct",
         23,
         "SalesForecast_Product",
         "SalesForecast_User",
         {},
         {QStringLiteral("SalesForecast_Num"), QStringLiteral("SalesForecast_Sum"),
          QStringLiteral("SalesForecast_NumberCustom1"), QStringLiteral("SalesForecast_NumberCustom2")},
         "CustomerForm_Grid_SalesForecast_Feasibility"},
        {"TabDetailExpense",
         25,
         "Expense_Date",
         "Expense_EstimateUser",
         {QStringLiteral("*")},
         {QStringLiteral("Expense_Money"), QStringLiteral("Expense_Number1"), QStringLiteral("Expense_Number2"),
          QStringLiteral("Expense_Number3"), QStringLiteral("Expense_Number4")},
         "ExpenseManagerForm_Expense_UserName"},
        {"TabDetailDocument", 4, "Document_File_Name", "User_Name", {}, {}, "CustomerForm_Grid_Document_Size"},
        {"TabDetailConsignment",
         11,
         "Consignment_Cust_Name",
         "Expressage_Name",
         {QStringLiteral("*")},
         {QStringLiteral("Consignment_Expense")},
         "ExpressageManagerForm_Expressage_Name"},
        {"TabDetailShare", 1, "ShareUser_Name", "ShareUser_Name", {}, {}, "CustomerForm_ShareUser_Name"},
        {"TabDetailMove", 5, "User_Name", "Cust_Move_Reason", {}, {}, "CustomerForm_MoveOld_User_Name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        const CustomerDetailTabRow *tab = nullptr;
        // Tabs are looked up by name here, so the order of the cases is free, unlike in the test
        // of the tab order.
        for (const CustomerDetailTabRow &t : kzCustomerDetailTabRows())
            if (t.name == QString::fromLatin1(c.tab))
                tab = &t;
        // Must be fatal, since the lines below read through the pointer. A misspelt tab name in
        // the cases ends the test here.
        ASSERT_NE(tab, nullptr);
        // Also fatal: first() and last() below need a list that is not empty, and every expected
        // count is at least 1.
        ASSERT_EQ(tab->columns.size(), c.columns);
        EXPECT_EQ(tab->columns.first().field, QString::fromLatin1(c.first));
        EXPECT_EQ(tab->columns.last().field, QString::fromLatin1(c.last));
        // A column has one footer kind, so the first column, which counts, can never appear among
        // the sums.
        EXPECT_EQ(tab->columns.first().footer, KzSummaryKind::Count) << "the first column counts the rows";
        QStringList readOnly, sums, keys;
        for (const KzColumnRow &col : tab->columns) {
            if (col.readOnly)
                readOnly << col.field;
            if (col.footer == KzSummaryKind::Sum)
                sums << col.field;
            keys << col.captionKey;
        }
        // With the star only the number of read-only columns is compared. That is enough, because
        // each column adds at most one entry: for the consignment tab 11 entries out of 11 columns
        // means all are read-only.
        if (c.readOnly == QStringList{QStringLiteral("*")})
            EXPECT_EQ(readOnly.size(), tab->columns.size());
        else
            EXPECT_EQ(readOnly, c.readOnly);
        EXPECT_EQ(sums, c.sums);
        EXPECT_TRUE(keys.contains(QString::fromLatin1(c.someKey))) << keys.join(u' ').toStdString();
    }
}

// The unit is chosen from the raw byte count and the rounding comes after. 1536 / 1024 gives
// 1.50KB, while 1048575 is still below 1048576, so it stays in kilobytes and rounds up to
// 1024.00KB. From 1073741824 upwards, and for negative sizes, the plain number is shown; a null
// size gives an empty text.
TEST(CustomerDetailColumns, DocumentSizesShowInBytesKilobytesOrMegabytes)
{
    const struct
    {
        QVariant size;
        const char *text;
    } cases[] = {
        {QVariant(), ""},
        {0, "0"},
        {1023, "1023"},
        {1024, "1.00KB"},
        {1536, "1.50KB"},
        {1048575, "1024.00KB"},
        {1048576, "1.00MB"},
        {1073741823, "1024.00MB"},
        {qint64(1073741824), "1073741824"},
        {-5, "-5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kzDocumentSizeText(c.size), QString::fromLatin1(c.text)) << c.size.toString().toStdString();
}

TEST(CustomerDetailColumns, ActivityStateAndColourListsAndTexts)
{
    KzGridColumn state;
    AStateInitPopup(state);
    AStateInitPopup(state); // rebuilt, not doubled
    ASSERT_EQ(state.imageItems.size(), 4);
    const char *states[] = {"闲", "暂定", "忙", "外出"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(state.imageItems[i].value.toInt(), i);
        EXPECT_EQ(state.imageItems[i].text, QString::fromUtf8(states[i]));
        // The state is passed as a string here and as a number further down: the function has to
        // take both, whichever form the field value arrives in.
        EXPECT_EQ(AStateGetDisplayText(QString::number(i)), QString::fromUtf8(states[i]));
    }
    // An unknown state is shown as it is instead of as an empty cell.
    EXPECT_EQ(AStateGetDisplayText(7), QStringLiteral("7"));
    // A text that is no number must not be read as 0, or it would show as 闲, the text of state 0.
    EXPECT_EQ(AStateGetDisplayText(QStringLiteral("x")), QStringLiteral("x"));

    KzGridColumn color;
    AColorInitPopup(color);
    // Fatal because entries 0 and 10 are read next; a shorter list would be indexed past its end.
    ASSERT_EQ(color.imageItems.size(), 11);
    EXPECT_EQ(color.imageItems[0].value.toInt(), 536870912);
    EXPECT_EQ(color.imageItems[10].text, QStringLiteral("电话"));
    // The fixture's activity uses this same colour value, so the picture test expects 重要 from the
    // grid as well.
    EXPECT_EQ(AColorGetDisplayText(8689404), QStringLiteral("重要"));
    EXPECT_EQ(AColorGetDisplayText(QStringLiteral("7661308")), QStringLiteral("电话"));
    EXPECT_EQ(AColorGetDisplayText(12345), QStringLiteral("12345"));

    // A data set in memory with a single posted row, so it is not in edit state when the first
    // value is set.
    KzDataSet ds;
    ds.CreateDataSet({{QStringLiteral("Cust_Active_State"), KzFieldType::Integer, 0}});
    ds.Append();
    ds.Post();
    // The call has to open the row for editing by itself and leave it unposted, which the state
    // check below shows. The text 2 must end up as the number 2 in the integer field.
    SetValueByImageCombobox(ds, QStringLiteral("Cust_Active_State"), QStringLiteral("2"));
    EXPECT_EQ(ds.State(), KzDataSetState::Edit);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Cust_Active_State")).Value(), QVariant(2));
    SetValueByImageCombobox(ds, QStringLiteral("Cust_Active_State"), 3); // already editing
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Cust_Active_State")).AsInteger(), 3);
}

// ---------------------------------------------------------------- on a database

class CustomerDetailTabsTest : public CustomerDetailTest
{
protected:
    // The rights of the logged-in group to a class: the bits of
    // Right_Group_RightType (New 1, Edit 2, Delete 4, ReadOnly 8, System 16).
    void setRight(const QString &className, int bits)
    {
        // Rights are found in two steps: the class name gives the class id, and the id gives the
        // row with the bits. Only the data changes here; the tabs follow at the next ApplyRight
        // call.
        KzDataSet &classes = client->RightClass;
        // A fatal assertion in a helper leaves only the helper. With an unknown class name the
        // calling test goes on with the rights unchanged.
        ASSERT_TRUE(classes.Locate(QStringLiteral("Right_Class_Name"), className)) << className.toStdString();
        const QString classId = classes.FieldByName(QStringLiteral("Right_Class_ID")).AsString();
        KzDataSet &rights = client->RightDataSet;
        ASSERT_TRUE(rights.Locate(QStringLiteral("Right_Class_ID"), classId)) << className.toStdString();
        // This changes the row that Locate has just made current, so nothing may move the cursor
        // in between. The bits replace the old value and are not added to it: to take one right
        // away, pass all the others.
        rights.ModifyUnlogged({{QStringLiteral("Right_Group_RightType"), bits}});
    }
    // Gives customer C-ONE at least one row for each of the five tabs that are photographed:
    // contacts, activities, sales, products and documents. The picture test needs a visible row on
    // every one of them, so removing a row here breaks it.
    void fixture()
    {
        customer(QStringLiteral("C-ONE"), QStringLiteral("上海甲贸易有限公司"));
        contact(QStringLiteral("K-1"), QStringLiteral("C-ONE"), QStringLiteral("张三"));
        contact(QStringLiteral("K-2"), QStringLiteral("C-ONE"), QStringLiteral("李四"));
        // The activity row itself names no customer. State 2 and colour 8689404 are read back
        // later as 忙 and 重要.
        insert(QStringLiteral("Cust_Active"),
               {{QStringLiteral("Cust_Active_ID"), QStringLiteral("A-1")},
                {QStringLiteral("Cust_Active_Name"), QStringLiteral("电话回访")},
                {QStringLiteral("Cust_Active_Start"), QDateTime(QDate(2024, 3, 31), QTime(9, 30))},
                {QStringLiteral("Cust_Active_End"), QDateTime(QDate(2024, 3, 31), QTime(10, 0))},
                {QStringLiteral("Cust_Active_State"), 2},
                {QStringLiteral("Cust_Active_Color"), 8689404},
                {QStringLiteral("Contact_Name"), QStringLiteral("张三")},
                {QStringLiteral("User_Name"), QStringLiteral("admin")},
                {QStringLiteral("Cust_Active_Done"), 0}});
        // This row joins activity A-1 to customer C-ONE. An activity belongs to a customer only
        // through such a list row, so both inserts are needed.
        insert(QStringLiteral("Cust_Active_List"),
               {{QStringLiteral("Cust_Active_List_ID"), QStringLiteral("AL-1")},
                {QStringLiteral("Cust_Active_ID"), QStringLiteral("A-1")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")}});
        insert(QStringLiteral("Sale_Order"),
               {{QStringLiteral("Sale_Order_ID"), QStringLiteral("S-1")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("XS20240331001")},
                {QStringLiteral("Sale_Order_Date"), QDateTime(QDate(2024, 3, 31), QTime())},
                {QStringLiteral("Sale_Order_Money"), QVariant::fromValue(money("1280.5"))},
                {QStringLiteral("Sale_Order_PayMoney"), QVariant::fromValue(money("280.5"))},
                {QStringLiteral("Sale_Order_Review"), 0},
                {QStringLiteral("User_Name"), QStringLiteral("admin")}});
        // The sum is stored, not worked out here, so it has to be kept in step by hand: 4 pieces
        // at 75 make 300.
        insert(QStringLiteral("SalesForecast"),
               {{QStringLiteral("SalesForecast_ID"), QStringLiteral("F-1")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("SalesForecast_Product"), QStringLiteral("服务器")},
                {QStringLiteral("SalesForecast_Num"), 4.0},
                {QStringLiteral("SalesForecast_Price"), QVariant::fromValue(money("75"))},
                {QStringLiteral("SalesForecast_Sum"), QVariant::fromValue(money("300"))},
                {QStringLiteral("SalesForecast_Feasibility"), QStringLiteral("60%")}});
        // 1536 bytes is the size the picture test expects to see as 1.50KB.
        insert(QStringLiteral("Document_File"),
               {{QStringLiteral("Document_File_ID"), QStringLiteral("D-1")},
                {QStringLiteral("Document_File_Name"), QStringLiteral("报价单.xlsx")},
                {QStringLiteral("Document_File_Size"), 1536},
                {QStringLiteral("Document_File_Create_ID"), QString(kzSystemUserId)}});
        // As with activities, a list row ties the document to the customer. Its Document_ID holds
        // the Document_File_ID of the row above.
        insert(QStringLiteral("Cust_Document_List"),
               {{QStringLiteral("Cust_Document_List_ID"), QStringLiteral("DL-1")},
                {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                {QStringLiteral("Document_ID"), QStringLiteral("D-1")}});
    }
};

TEST_P(CustomerDetailTabsTest, TabTypesByNameAndTheSwitchLoadsTheNewTab)
{
    fixture();
    TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
    // Set before any tab is switched: the two tests that expect a switch to bring rows from the
    // database both turn this on first.
    dm->CanGetDetail = true;
    TCustomerDetailTabs tabs(*dm);
    ASSERT_EQ(tabs.count(), 16);
    EXPECT_EQ(tabs.Views().size(), 16);
    // The test never tells the module which tab is open. Building the tabs on the module must be
    // enough to connect the two.
    EXPECT_EQ(dm->GetTabSheetType(), ctsContact) << "the module reads the window's tab";
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        EXPECT_EQ(tabs.GetTabSheetType(), kzCustomerDetailTabRows()[i].type);
        EXPECT_EQ(tabs.tabText(i), kzUiText(kzCustomerDetailTabRows()[i].captionKey));
    }
    // The loop has left the move tab current. Renaming its page shows that the type comes from the
    // page's object name and not from its index: an unknown name falls back to ctsShare, where the
    // index would have given ctsMove.
    tabs.currentWidget()->setObjectName(QStringLiteral("TabSomethingElse"));
    EXPECT_EQ(tabs.GetTabSheetType(), ctsShare);
    // A fresh object, because the first one now has a renamed page. Having no page at all is a
    // separate case from an unknown page name and must give ctsNull.
    TCustomerDetailTabs empty(*dm);
    while (empty.count())
        empty.removeTab(0);
    EXPECT_EQ(empty.GetTabSheetType(), ctsNull);

    // Switching loads the new tab for the current customer.
    TCustomerDetailTabs shown(*dm);
    QSignalSpy changed(&shown, &TCustomerDetailTabs::TabSheetChanged);
    shown.setCurrentWidget(shown.Page(QStringLiteral("TabDetailSale")));
    ASSERT_EQ(changed.count(), 1);
    // The count is read straight after the switch without running the event loop, so the load has
    // to be finished when setCurrentWidget returns. The one record is sale S-1.
    EXPECT_EQ(dm->SaleDataSet.RecordCount(), 1);
    EXPECT_EQ(shown.View(QStringLiteral("TabDetailSale"))->DataSource()->DataSet(), &dm->SaleDataSet);

    // A pending contact row that fails its check keeps the user on the contacts.
    shown.showContactTab();
    EXPECT_EQ(shown.GetTabSheetType(), ctsContact);
    // Loads the contacts explicitly, since Edit on the next line needs a current row.
    dm->GetDetailData(ctsContact);
    dm->ContactDataSet.Edit();
    dm->ContactDataSet.FieldByName(QStringLiteral("Contact_Name")).setValue(QString());
    // Stands in for a failed check: any attempt to post the row now throws. Leaving the tab is
    // what triggers the post.
    dm->ContactDataSet.BeforePost = [](KzDataSet &) { throw KzError(QStringLiteral("联系人姓名不能为空！")); };
    // The list is compared as a whole below, so an older message would make that check fail.
    messages.errors.clear();
    shown.setCurrentWidget(shown.Page(QStringLiteral("TabDetailQuote")));
    // The error must not escape from setCurrentWidget. It is shown once as a message, and the
    // contact tab is current again.
    EXPECT_EQ(shown.GetTabSheetType(), ctsContact);
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("联系人姓名不能为空！")});
    // The hook and the open edit belong to the module's data set, not to the tab widget, so both
    // have to be undone by hand. Cancel drops the emptied name.
    dm->ContactDataSet.BeforePost = nullptr;
    dm->ContactDataSet.Cancel();
}

TEST_P(CustomerDetailTabsTest, TabsWithoutReadRightGoAndOnlyTheContactTabComesBack)
{
    fixture();
    TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
    TCustomerDetailTabs tabs(*dm);
    // ApplyRight returns whether any tab is left. All sixteen must be there at the start, or the
    // removals below would prove nothing.
    ASSERT_TRUE(tabs.ApplyRight());
    for (const CustomerDetailTabRow &tabRow : kzCustomerDetailTabRows())
        EXPECT_TRUE(tabs.TabShown(tabRow.name)) << tabRow.name.toStdString();

    // Per tab: its class and the bits that take the tab away.
    const struct
    {
        const char *tab;
        const char *rightClass;
    } cases[] = {
        {"TabDetailActive", "rcActive"},
        {"TabDetailActived", "rcActived"},
        {"TabDetailChange", "rcChange"},
        {"TabDetailProject", "rcProject"},
        {"TabDetailAfterSale", "rcAfterSale"},
        {"TabDetailProduct", "rcProduct"},
        {"TabDetailDocument", "rcCustomerDocument"},
        {"TabDetailSale", "rcCustomerSales"},
        {"TabContract", "rcContract"},
        {"TabDetailShare", "rcCustomerShareList"},
        {"TabDetailMove", "rcCustomerMoveList"},
        {"TabDetailExpense", "rcExpense"},
        {"TabDetailQuote", "rcCustomerQuote"},
        {"TabDetailSaleback", "rcCustomerSaleback"},
        {"TabDetailConsignment", "rcExpressage"},
        {"TabDetailContact", "rcContact"},
    };
    // The order matters. A tab that has gone stays away even after its right is restored, so the
    // tabs shrink with each case. The contact tab must be last: it is the only case where
    // ApplyRight finds nothing left and returns false.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        // Every other operation stays; only reading (or the system right) goes.
        const bool system = QByteArray(c.rightClass) == "rcExpressage";
        // The usual value is 1+2+4+16 = 23, which lacks only the read bit 8. The consignment tab
        // hangs on the system bit instead: 1+2+4+8 = 15 keeps reading and still hides it.
        setRight(QString::fromLatin1(c.rightClass), system ? 1 | 2 | 4 | 8 : 1 | 2 | 4 | 16);
        const bool left = tabs.ApplyRight();
        EXPECT_FALSE(tabs.TabShown(QString::fromLatin1(c.tab)));
        EXPECT_EQ(left, QByteArray(c.tab) != "TabDetailContact") << "no tab left when the last one goes";
        // 31 is all five bits together. Restoring it makes sure each case removes its tab through
        // its own class alone.
        setRight(QString::fromLatin1(c.rightClass), 31);
    }
    // Rights back: the contacts return, the others stay away.
    EXPECT_TRUE(tabs.ApplyRight());
    EXPECT_TRUE(tabs.TabShown(QStringLiteral("TabDetailContact")));
    EXPECT_FALSE(tabs.TabShown(QStringLiteral("TabDetailActive")));
    // As the only tab left it must also be the current one, so the module has a valid tab type
    // again.
    EXPECT_EQ(tabs.GetTabSheetType(), ctsContact);
}

TEST_P(CustomerDetailTabsTest, NewItemRowsFollowTheInsertRightAndOptionCanGridEdit)
{
    fixture();
    TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
    TCustomerDetailTabs tabs(*dm);
    const struct
    {
        bool canGridEdit;
        int contactBase, contactDetail;
        // The row opens when the option is on and the insert bit 1 is set; in the second case the
        // detail class alone grants it. Rights of 2 allow editing but no new rows, and with the
        // option off even full rights of 31 do not open it.
        bool contactRow;
    } cases[] = {
        {true, 31, 31, true},
        {true, 0, 1, true},
        {true, 2, 2, false},
        {false, 31, 31, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.canGridEdit << " " << c.contactBase << " " << c.contactDetail);
        client->SystemOptions()->CanGridEdit = c.canGridEdit;
        setRight(QStringLiteral("rcContactBase"), c.contactBase);
        setRight(QStringLiteral("rcContactDetail"), c.contactDetail);
        // Needed after every change, as neither the option nor the rights reach the grids by
        // themselves. The same tabs serve all cases, so this call must close a row it opened
        // earlier as well as open one.
        tabs.ApplyRight();
        EXPECT_EQ(tabs.View(QStringLiteral("TabDetailContact"))->newItemRowVisible(), c.contactRow);
        // The rights to activities are not touched in this test, so here the row follows the
        // option alone. The sales grid never gets one, even with the option on.
        EXPECT_EQ(tabs.View(QStringLiteral("TabDetailActive"))->newItemRowVisible(), c.canGridEdit);
        EXPECT_FALSE(tabs.View(QStringLiteral("TabDetailSale"))->newItemRowVisible());
        // The activity owner never opens, whatever the insert right.
        TKzGrid *activities = tabs.View(QStringLiteral("TabDetailActive"));
        EXPECT_TRUE(activities->columnByField(QStringLiteral("User_Name"))->readOnly);
        // The name column stays editable in the last case too, where the option is off: the option
        // governs the new-item row and not the read-only flag of this column.
        EXPECT_FALSE(activities->columnByField(QStringLiteral("Cust_Active_Name"))->readOnly);
    }
}

TEST_P(CustomerDetailTabsTest, DropDownsOfContactsSexesUsersAndMoneyTypes)
{
    fixture();
    TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
    // Entries are separated by carriage returns. The empty part between USD and EUR must be
    // dropped, which leaves three types.
    client->SystemOptions()->MoneyTypeList = QStringLiteral("RMB\rUSD\r\rEUR");
    TCustomerDetailTabs tabs(*dm);
    // Does what opening the drop-down does: runs the column's popup handler, if it has one, and
    // then reads the list. A missing column fails the check but is not followed, and the result is
    // an empty list.
    const auto popup = [&](const char *tab, const char *field) {
        KzGridColumn *c = tabs.View(QString::fromLatin1(tab))->columnByField(QString::fromLatin1(field));
        EXPECT_NE(c, nullptr) << field;
        if (c && c->onPopup)
            c->onPopup(*c);
        return c ? c->pickList : QStringList();
    };
    QStringList names = popup("TabDetailActive", "Contact_Name");
    // The database promises no order for the contacts, so the names are sorted before comparing. 张
    // comes before 李 by character code.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    EXPECT_EQ(popup("TabDetailContact", "Contact_Sex"), (QStringList{QStringLiteral("男"), QStringLiteral("女")}));
    EXPECT_EQ(popup("TabDetailChange", "Project_odds").size(), 9);
    EXPECT_EQ(popup("TabDetailProduct", "SalesForecast_Feasibility").first(), QStringLiteral("10%"));
    EXPECT_EQ(popup("TabDetailProduct", "SalesForecast_Feasibility").last(), QStringLiteral("90%"));
    EXPECT_TRUE(popup("TabDetailProject", "User_Name").contains(QStringLiteral("admin")));
    EXPECT_TRUE(popup("TabDetailProduct", "SalesForecast_User").contains(QStringLiteral("admin")));
    EXPECT_EQ(popup("TabDetailProduct", "CurrencyFormat"),
              (QStringList{QStringLiteral("RMB"), QStringLiteral("USD"), QStringLiteral("EUR")}));

    // Without a current customer the contact list stays as it was.
    dm->GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_ID")}, {QStringLiteral("NONE")});
    names = popup("TabDetailActive", "Contact_Name");
    // These are the two names filled in by the first popup. The handler has to return early here
    // and must not clear the list.
    EXPECT_EQ(names.size(), 2);

    // Without money types no grid shows the money-type column.
    client->SystemOptions()->UseMoneyType = false;
    // The grids take the option up when InitUI runs. The money-type column was there a moment ago,
    // as the popup above used it, so InitUI has to remove existing columns and not only add new
    // ones.
    tabs.InitUI();
    for (TKzGrid *grid : tabs.Views())
        EXPECT_EQ(grid->columnByField(QStringLiteral("CurrencyFormat")), nullptr) << grid->objectName().toStdString();
}

TEST_P(CustomerDetailTabsTest, PicturesOfSeveralTabs)
{
    fixture();
    TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
    dm->CanGetDetail = true;
    // Set before InitUI, which decides on the money-type column, so the pictures always include
    // it.
    client->SystemOptions()->UseMoneyType = true;
    TCustomerDetailTabs tabs(*dm);
    tabs.InitUI();
    tabs.ApplyRight();
    // A fixed size keeps pictures from different runs comparable.
    tabs.resize(1000, 260);
    tabs.show();
    // The contact tab is current from the start, so selecting it in the first round of the loop is
    // no switch and loads nothing. Its rows have to be fetched here.
    dm->GetDetailData(tabs.GetTabSheetType());
    const char *shots[] = {"TabDetailContact", "TabDetailActive", "TabDetailSale", "TabDetailProduct",
                           "TabDetailDocument"};
    for (const char *name : shots) {
        SCOPED_TRACE(name);
        tabs.setCurrentWidget(tabs.Page(QString::fromLatin1(name)));
        // Lets pending layout and paint events run, so the row count and the picture show the new
        // tab in its final state.
        QCoreApplication::processEvents();
        TKzGrid *grid = tabs.View(QString::fromLatin1(name));
        EXPECT_GT(grid->visibleRowCount(), 0);
        // The database is part of the file name because the test runs once on each; otherwise the
        // second run would overwrite the pictures of the first.
        kzGrabWidget(
            &tabs,
            QStringLiteral("CustomerDetailTabs_")
                + (GetParam() == TestRoad::LocalSqlite ? QStringLiteral("SQLite_") : QStringLiteral("PostgreSQL_"))
                + QString::fromLatin1(name));
        EXPECT_EQ(tabs.currentWidget(), tabs.Page(QString::fromLatin1(name))) << "the picture shows that tab";
    }
    // The activity's state and colour show their texts, the document its size.
    TKzGrid *activities = tabs.View(QStringLiteral("TabDetailActive"));
    tabs.setCurrentWidget(tabs.Page(QStringLiteral("TabDetailActive")));
    const KzGridColumn *state = activities->columnByField(QStringLiteral("Cust_Active_State"));
    const KzGridColumn *color = activities->columnByField(QStringLiteral("Cust_Active_Color"));
    // The handler gets the text by reference and may leave it alone. A start value that matches no
    // expected text makes an untouched one show up as a failure.
    QString text = QStringLiteral("?");
    activities->OnGetDisplayText()(0, *state, text);
    EXPECT_EQ(text, QStringLiteral("忙"));
    // The variable still holds 忙 from the call before, so the colour handler must replace it and
    // not just leave it.
    activities->OnGetDisplayText()(0, *color, text);
    EXPECT_EQ(text, QStringLiteral("重要"));
    TKzGrid *documents = tabs.View(QStringLiteral("TabDetailDocument"));
    tabs.setCurrentWidget(tabs.Page(QStringLiteral("TabDetailDocument")));
    // The size goes through the grid's own handler here, which shows that the column is wired to
    // the size formatting tested on its own above: 1536 / 1024 = 1.50.
    documents->OnGetDisplayText()(0, *documents->columnByField(QStringLiteral("Document_File_Size")), text);
    EXPECT_EQ(text, QStringLiteral("1.50KB"));
}

// Runs every TEST_P above twice, once on SQLite and once on PostgreSQL. The plain TEST cases need
// no database and run once.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerDetailTabsTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
