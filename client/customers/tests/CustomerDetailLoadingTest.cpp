// The delayed loading of a customer's details on a local SQLite file and on
// the throwaway PostgreSQL: one load after a burst of moves, every tab's
// query and rows, the arrears of orders and returns, the documents of three
// kinds, and the guards around pending detail edits.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include "CustomerDetailFixture.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"

namespace {

// Drives the customer data module without its window: rows go straight into the tables, the module
// is opened, and then the customer list moves or GetDetailData is called for one tab. A move
// starts the customer timer, whose tick loads the tab held in the fixture's tab variable; a direct
// call loads at once and lets errors out. Results are read from the detail data sets, while the
// dataSetReplaced signal tells how often a grid was detached and given back. Tests that count
// loads first let the tick of the opening pass.
class CustomerDetailLoadingTest : public CustomerDetailTest
{
protected:
    // Waits for the customer timer's tick (at most two seconds).
    static bool waitForTick(TCustomerManagerDMForm &dm)
    {
        // Only ticks after this line count, since a spy sees nothing emitted before it was made.
        // Its wait runs the event loop, without which the timer could not fire, and gives false
        // when the time runs out.
        QSignalSpy tick(dm.CustomerTimer, &QTimer::timeout);
        return tick.wait(2000);
    }
    static void moveTo(TCustomerManagerDMForm &dm, const QString &custId)
    {
        // A failed ASSERT leaves only this helper; the calling test records the failure and runs
        // on with the old current customer.
        ASSERT_TRUE(dm.CustomerDataSet.Locate(QStringLiteral("Cust_ID"), custId));
    }
};

// Proves that moves restart one delay instead of queueing a load each: eleven customers with one
// contact each are walked through quickly, and only the contact of the last may appear.
TEST_P(CustomerDetailLoadingTest, TenMovesWithinTheDelayLoadTheLastCustomerOnce)
{
    for (int i = 0; i < 11; ++i) {
        // Two digits with a leading zero make the text order equal the number order, C-00 to C-10;
        // without it C-10 would sort before C-2.
        const QString id = QStringLiteral("C-%1").arg(i, 2, 10, QLatin1Char('0'));
        customer(id, QStringLiteral("客户%1").arg(i));
        contact(QStringLiteral("K-%1").arg(i), id, QStringLiteral("联系人%1").arg(i));
    }
    TCustomerManagerDMForm *dm = openModule();
    // Sorting by the ID fixes the walk: First stands on C-00 and the tenth Next on C-10, whatever
    // order the query returned the rows in.
    dm->CustomerDataSet.setIndexFieldNames(QStringLiteral("Cust_ID"));
    ASSERT_EQ(dm->CustomerDataSet.RecordCount(), 11);
    // The tick of the first list passes; count from a quiet module.
    waitForTick(*dm);
    // Made after the first tick has passed, so the load for the opening of the list is not
    // counted.
    QSignalSpy replaced(dm->ContactSource, &KzDataSource::dataSetReplaced);

    QElapsedTimer clock;
    clock.start();
    dm->CustomerDataSet.First();
    for (int i = 0; i < 10; ++i)
        dm->CustomerDataSet.Next();
    // A precondition of the test rather than a result: if the moves took longer than the delay,
    // more than one load could be right and the counts below would mean nothing.
    ASSERT_LT(clock.elapsed(), TCustomerManagerDMForm::DetailDelayMs);
    EXPECT_TRUE(dm->CustomerTimer->isActive());
    EXPECT_EQ(replaced.count(), 0) << "nothing loads while the user moves";

    ASSERT_TRUE(waitForTick(*dm));
    // One load: the grid let go of the rows once and got them back once.
    EXPECT_EQ(replaced.count(), 2);
    // Contact 10 belongs to C-10, so the load used the customer current at the tick and not the
    // one that started the timer.
    EXPECT_EQ(column(dm->ContactDataSet, QStringLiteral("Contact_Name")), QStringList{QStringLiteral("联系人10")});
    EXPECT_EQ(dm->ContactSource->DataSet(), &dm->ContactDataSet);
    EXPECT_FALSE(dm->CustomerTimer->isActive());
    // Waits two further delays for a tick that must not come. A timer that kept repeating would
    // fire in that time and could load the same customer again.
    QSignalSpy again(dm->CustomerTimer, &QTimer::timeout);
    EXPECT_FALSE(again.wait(2 * TCustomerManagerDMForm::DetailDelayMs));
    EXPECT_EQ(replaced.count(), 2);
}

// Gives two customers the same set of rows, so that a query without its customer condition shows
// rows of C-TWO, and then loads tab after tab for C-ONE. The second half repeats the loads with no
// current customer.
TEST_P(CustomerDetailLoadingTest, EveryTabLoadsItsQueryForTheCurrentCustomerOnly)
{
    for (const QString &c : {QStringLiteral("C-ONE"), QStringLiteral("C-TWO")}) {
        customer(c, c == QStringLiteral("C-ONE") ? QStringLiteral("甲公司") : QStringLiteral("乙公司"));
        contact(c + QStringLiteral("-K"), c, c + QStringLiteral(" 联系人"));
        // An open and a done activity of its own, and one of each of a contract.
        for (const auto &[suffix, done] : {std::pair{"-A-OPEN", 0}, std::pair{"-A-DONE", 1}}) {
            // The IDs spell out the owner and the kind, for example C-ONE-A-OPEN, so an expected
            // list below can be read without looking up the rows.
            const QString a = c + QString::fromLatin1(suffix);
            insert(QStringLiteral("Cust_Active"),
                   {{QStringLiteral("Cust_Active_ID"), a},
                    {QStringLiteral("Cust_ID"), c},
                    {QStringLiteral("Cust_Active_Name"), a},
                    {QStringLiteral("Cust_Active_Done"), done}});
            // The link row carries the sign that the activity later shows in Project_ID.
            insert(QStringLiteral("Cust_Active_List"),
                   {{QStringLiteral("Cust_Active_List_ID"), a + QStringLiteral("-L")},
                    {QStringLiteral("Cust_Active_ID"), a},
                    {QStringLiteral("Cust_ID"), c},
                    {QStringLiteral("Active_Sign"), QStringLiteral("SIGN")}});
            // The contract's activity, for example C-ONE-CT-A-OPEN, is stored without a Cust_ID.
            // It reaches the customer only through Contract_ActiveList and the contract, so it
            // tests the second way into the activity tabs.
            const QString ca = c + QStringLiteral("-CT") + QString::fromLatin1(suffix);
            insert(QStringLiteral("Cust_Active"),
                   {{QStringLiteral("Cust_Active_ID"), ca},
                    {QStringLiteral("Cust_Active_Name"), ca},
                    {QStringLiteral("Cust_Active_Done"), done}});
            insert(QStringLiteral("Contract_ActiveList"),
                   {{QStringLiteral("Contract_ActiveList_ID"), ca + QStringLiteral("-L")},
                    {QStringLiteral("Contract_ID"), c + QStringLiteral("-CT")},
                    {QStringLiteral("Cust_Active_ID"), ca}});
        }
        insert(QStringLiteral("Contract"),
               {{QStringLiteral("Contract_ID"), c + QStringLiteral("-CT")},
                {QStringLiteral("Cust_ID"), c},
                {QStringLiteral("Contract_SerialNO"), c + QStringLiteral("-CT")}});
        insert(QStringLiteral("Sale_Order"),
               {{QStringLiteral("Sale_Order_ID"), c + QStringLiteral("-S")},
                {QStringLiteral("Cust_ID"), c},
                {QStringLiteral("Sale_Order_SerialNO"), c + QStringLiteral("-S")}});
        insert(QStringLiteral("Saleback_Order"),
               {{QStringLiteral("Saleback_Order_ID"), c + QStringLiteral("-B")},
                {QStringLiteral("Cust_ID"), c},
                {QStringLiteral("Saleback_Order_SerialNO"), c + QStringLiteral("-B")}});
        // One project of each type 0, 1 and 2. Three tabs share the Project table and the same
        // data set and differ only in this type, so a wrong type condition would show one of the
        // other two rows.
        for (int type = 0; type <= 2; ++type)
            insert(QStringLiteral("Project"),
                   {{QStringLiteral("Project_ID"), c + QStringLiteral("-P%1").arg(type)},
                    {QStringLiteral("Cust_ID"), c},
                    {QStringLiteral("Project_Type"), type},
                    {QStringLiteral("Project_Name"), c + QStringLiteral("-P%1").arg(type)}});
        insert(QStringLiteral("SalesForecast"),
               {{QStringLiteral("SalesForecast_ID"), c + QStringLiteral("-F")}, {QStringLiteral("Cust_ID"), c}});
        insert(QStringLiteral("Cust_User_List"),
               {{QStringLiteral("Cust_User_List_ID"), c + QStringLiteral("-U")},
                {QStringLiteral("Cust_ID"), c},
                {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
        // This row gets no ID of its own; the customer's ID is stored as the new user's name, so
        // the expected value can still tell whose row it is.
        insert(QStringLiteral("Cust_Move"), {{QStringLiteral("Cust_ID"), c}, {QStringLiteral("New_User_Name"), c}});
        insert(QStringLiteral("Expense"),
               {{QStringLiteral("Expense_ID"), c + QStringLiteral("-E")}, {QStringLiteral("Cust_ID"), c}});
        // Quotes and consignments name their customer in columns of their own, Quote_CustID and
        // Consignment_Cust_ID, not in Cust_ID as the other tables here do.
        insert(QStringLiteral("Quote"),
               {{QStringLiteral("Quote_ID"), c + QStringLiteral("-Q")}, {QStringLiteral("Quote_CustID"), c}});
        insert(
            QStringLiteral("Consignment"),
            {{QStringLiteral("Consignment_ID"), c + QStringLiteral("-G")}, {QStringLiteral("Consignment_Cust_ID"), c}});
    }
    // Rows of no customer must not reach an empty list's tabs either.
    insert(QStringLiteral("Contact"),
           {{QStringLiteral("Contact_ID"), QStringLiteral("K-ORPHAN")},
            {QStringLiteral("Cust_ID"), QVariant()},
            {QStringLiteral("Contact_Name"), QStringLiteral("无主")}});
    TCustomerManagerDMForm *dm = openModule();
    // Both customers are in the list, so the current one is set by hand rather than left to the
    // order of the list.
    moveTo(*dm, QStringLiteral("C-ONE"));

    // Each tab with the data set it fills, the field to read and the values expected of C-ONE. The
    // expected lists are in sorted order because column() sorts what it reads.
    const struct
    {
        TCustomerTabSheetType tab;
        KzDataSet *ds;
        const char *key;
        QStringList expected;
    } cases[] = {
        {ctsContact, &dm->ContactDataSet, "Contact_ID", {QStringLiteral("C-ONE-K")}},
        {ctsActive,
         &dm->Cust_ActiveDataSet,
         "Cust_Active_ID",
         {QStringLiteral("C-ONE-A-OPEN"), QStringLiteral("C-ONE-CT-A-OPEN")}},
        {ctsActived,
         &dm->Cust_ActiveDataSet,
         "Cust_Active_ID",
         {QStringLiteral("C-ONE-A-DONE"), QStringLiteral("C-ONE-CT-A-DONE")}},
        {ctsSale, &dm->SaleDataSet, "Sale_Order_ID", {QStringLiteral("C-ONE-S")}},
        {ctsChange, &dm->ProjectDataSet, "Project_ID", {QStringLiteral("C-ONE-P0")}},
        {ctsProject, &dm->ProjectDataSet, "Project_ID", {QStringLiteral("C-ONE-P1")}},
        {ctsAfterSale, &dm->ProjectDataSet, "Project_ID", {QStringLiteral("C-ONE-P2")}},
        {ctsProduct, &dm->SalesForecastDataSet, "SalesForecast_ID", {QStringLiteral("C-ONE-F")}},
        {ctsShare, &dm->ShareDataSet, "Cust_User_List_ID", {QStringLiteral("C-ONE-U")}},
        {ctsMove, &dm->MoveDataSet, "New_User_Name", {QStringLiteral("C-ONE")}},
        {ctsContract, &dm->ContractDataSet, "Contract_ID", {QStringLiteral("C-ONE-CT")}},
        {ctsExpense, &dm->ExpenseDataSet, "Expense_ID", {QStringLiteral("C-ONE-E")}},
        {ctsQuote, &dm->QuoteDataSet, "Quote_ID", {QStringLiteral("C-ONE-Q")}},
        {ctsConsignment, &dm->ConsignmentDataSet, "Consignment_ID", {QStringLiteral("C-ONE-G")}},
        {ctsSaleback, &dm->SalebackDataSet, "Saleback_Order_ID", {QStringLiteral("C-ONE-B")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.tab));
        // Some tabs share a data set, such as the open and the done activities, so the mapping
        // from tab to data set is checked apart from the rows.
        EXPECT_EQ(dm->DetailDataSet(c.tab), c.ds);
        // A query name is only text, so a misspelt one would otherwise show up no sooner than the
        // first load of its tab.
        for (const QString &query : TCustomerManagerDMForm::detailQueryNames(c.tab))
            EXPECT_NE(KzCatalogue::builtIn().find(query), nullptr) << query.toStdString();
        // Loads directly, without the timer. The rows have to be read before the next case, since
        // a later tab may fill the same data set again.
        dm->GetDetailData(c.tab);
        EXPECT_EQ(column(*c.ds, QString::fromLatin1(c.key)), c.expected);
    }
    // The contract's activity names the customer in Project_ID, its own
    // the link's sign; the links of the customer come along.
    dm->GetDetailData(ctsActive);
    // The activity tab was loaded again just above because the loop left the shared data set with
    // the done activities or, at least, with a later case's state. Locate makes the wanted row
    // current, and the fields are read from it.
    ASSERT_TRUE(dm->Cust_ActiveDataSet.Locate(QStringLiteral("Cust_Active_ID"), QStringLiteral("C-ONE-CT-A-OPEN")));
    EXPECT_EQ(dm->Cust_ActiveDataSet.FieldByName(QStringLiteral("Project_ID")).AsString(), QStringLiteral("C-ONE"));
    ASSERT_TRUE(dm->Cust_ActiveDataSet.Locate(QStringLiteral("Cust_Active_ID"), QStringLiteral("C-ONE-A-OPEN")));
    EXPECT_EQ(dm->Cust_ActiveDataSet.FieldByName(QStringLiteral("Project_ID")).AsString(), QStringLiteral("SIGN"));
    // Showing these values in Project_ID must not mark the rows as changed, or a later save would
    // find work although the user typed nothing.
    EXPECT_EQ(dm->Cust_ActiveDataSet.ChangeCount(), 0);
    // The links are selected by customer and not by the tab: the open tab is loaded, yet the link
    // of the done activity is there as well. Links of C-TWO are not.
    EXPECT_EQ(column(dm->Cust_Active_ListDataSet, QStringLiteral("Cust_Active_List_ID")),
              (QStringList{QStringLiteral("C-ONE-A-DONE-L"), QStringLiteral("C-ONE-A-OPEN-L")}));
    // The test stored no customer name with the contact, so the name can only come from the
    // customer's own row.
    EXPECT_EQ(dm->ContactDataSet.FieldByName(QStringLiteral("Cust_Name")).AsString(), QStringLiteral("甲公司"));

    // An empty list: every tab runs with an empty key and shows nothing,
    // not the rows that have no customer.
    dm->GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_ID")}, {QStringLiteral("NONE")});
    // Confirms that the filter on an unknown ID left no customer; with a row still current, the
    // checks below would test the wrong thing.
    ASSERT_TRUE(dm->CustomerDataSet.IsEmpty());
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.tab));
        dm->GetDetailData(c.tab);
        EXPECT_TRUE(c.ds->IsEmpty());
    }
    // The documents tab is missing from the table of cases, so its load with an empty list is
    // checked on its own.
    dm->GetDetailData(ctsDocument);
    EXPECT_TRUE(dm->DocumentDataSet.IsEmpty());
}

// Fills every detail table used by the tabs with rows whose customer key is missing, in two forms,
// and then loads the tabs with no current customer. An empty key must not match such rows, either
// directly or by way of a contract or project that has no customer itself.
TEST_P(CustomerDetailLoadingTest, AnEmptyListShowsNoDetailRowsNotEvenThoseOfNoCustomer)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    // Rows of every detail table that belong to no customer: the key null,
    // or empty as some modules store a record without a party.
    const auto s = [](const QString &prefix, const char *what) { return prefix + QString::fromLatin1(what); };
    // Two passes over the same inserts. The prefix keeps the IDs apart, NULL-K and EMPTY-K for the
    // contacts, and names the form of the key in a failing row.
    for (const auto &[prefix, key] : {std::pair{QStringLiteral("NULL-"), QVariant()},
                                      std::pair{QStringLiteral("EMPTY-"), QVariant(QStringLiteral(""))}}) {
        insert(QStringLiteral("Contact"),
               {{QStringLiteral("Contact_ID"), s(prefix, "K")},
                {QStringLiteral("Cust_ID"), key},
                {QStringLiteral("Contact_Name"), s(prefix, "K")}});
        // Open and done activities both get rows, because each of the two activity tabs could leak
        // its own kind.
        for (const auto &[what, done] : {std::pair{"A-OPEN", 0}, std::pair{"A-DONE", 1}}) {
            insert(QStringLiteral("Cust_Active"),
                   {{QStringLiteral("Cust_Active_ID"), s(prefix, what)},
                    {QStringLiteral("Cust_ID"), key},
                    {QStringLiteral("Cust_Active_Name"), s(prefix, what)},
                    {QStringLiteral("Cust_Active_Done"), done}});
            insert(QStringLiteral("Cust_Active_List"),
                   {{QStringLiteral("Cust_Active_List_ID"), s(prefix, what) + "-L"},
                    {QStringLiteral("Cust_Active_ID"), s(prefix, what)},
                    {QStringLiteral("Cust_ID"), key}});
            // An activity of a contract of no customer.
            insert(QStringLiteral("Cust_Active"),
                   {{QStringLiteral("Cust_Active_ID"), s(prefix, what) + "-CT"},
                    {QStringLiteral("Cust_Active_Name"), s(prefix, what) + "-CT"},
                    {QStringLiteral("Cust_Active_Done"), done}});
            // Here the link itself is complete, with a real contract ID. Only the contract at its
            // end lacks a customer, so the condition has to hold there and not on the link.
            insert(QStringLiteral("Contract_ActiveList"),
                   {{QStringLiteral("Contract_ActiveList_ID"), s(prefix, what) + "-CTL"},
                    {QStringLiteral("Contract_ID"), s(prefix, "CT")},
                    {QStringLiteral("Cust_Active_ID"), s(prefix, what) + "-CT"}});
        }
        insert(QStringLiteral("Contract"),
               {{QStringLiteral("Contract_ID"), s(prefix, "CT")},
                {QStringLiteral("Cust_ID"), key},
                {QStringLiteral("Contract_SerialNO"), s(prefix, "CT")}});
        insert(QStringLiteral("Sale_Order"),
               {{QStringLiteral("Sale_Order_ID"), s(prefix, "S")},
                {QStringLiteral("Cust_ID"), key},
                {QStringLiteral("Sale_Order_SerialNO"), s(prefix, "S")}});
        insert(QStringLiteral("Saleback_Order"),
               {{QStringLiteral("Saleback_Order_ID"), s(prefix, "B")},
                {QStringLiteral("Cust_ID"), key},
                {QStringLiteral("Saleback_Order_SerialNO"), s(prefix, "B")}});
        // Gives NULL-P0, NULL-P1 and NULL-P2 in the first pass. NULL-P1 is used again below as the
        // owner of a project document.
        for (int type = 0; type <= 2; ++type)
            insert(QStringLiteral("Project"),
                   {{QStringLiteral("Project_ID"), s(prefix, "P") + QString::number(type)},
                    {QStringLiteral("Cust_ID"), key},
                    {QStringLiteral("Project_Type"), type}});
        insert(QStringLiteral("SalesForecast"),
               {{QStringLiteral("SalesForecast_ID"), s(prefix, "F")}, {QStringLiteral("Cust_ID"), key}});
        insert(QStringLiteral("Cust_User_List"),
               {{QStringLiteral("Cust_User_List_ID"), s(prefix, "U")},
                {QStringLiteral("Cust_ID"), key},
                {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
        insert(QStringLiteral("Cust_Move"),
               {{QStringLiteral("Cust_ID"), key}, {QStringLiteral("New_User_Name"), s(prefix, "M")}});
        insert(QStringLiteral("Expense"),
               {{QStringLiteral("Expense_ID"), s(prefix, "E")}, {QStringLiteral("Cust_ID"), key}});
        insert(QStringLiteral("Quote"),
               {{QStringLiteral("Quote_ID"), s(prefix, "Q")}, {QStringLiteral("Quote_CustID"), key}});
        insert(QStringLiteral("Consignment"),
               {{QStringLiteral("Consignment_ID"), s(prefix, "G")}, {QStringLiteral("Consignment_Cust_ID"), key}});
        // A document of no customer, of a project and of a contract of no customer.
        const struct
        {
            // The customer's document has the missing key as its owner. The other two have a real
            // owner, for example NULL-P1 and NULL-CT, which in turn belongs to no customer. The
            // table is built inside the loop because it uses the key and prefix of the pass.
            const char *doc, *table, *linkKey, *ownerKey;
            QVariant owner;
        } docs[] = {
            {"D-CUST", "Cust_Document_List", "Cust_Document_List_ID", "Cust_ID", key},
            {"D-PROJ", "Project_Document_List", "Project_Document_List_ID", "Project_ID", s(prefix, "P1")},
            {"D-CONT", "Contract_DocumentList", "Contract_DocumentList_ID", "Contract_ID", s(prefix, "CT")},
        };
        for (const auto &d : docs) {
            insert(QStringLiteral("Document_File"),
                   {{QStringLiteral("Document_File_ID"), s(prefix, d.doc)},
                    {QStringLiteral("Document_File_Name"), s(prefix, d.doc)}});
            // Table and column names differ between the three kinds of link, while Document_ID is
            // the same in all of them, so one insert serves the three.
            insert(QString::fromLatin1(d.table),
                   {{QString::fromLatin1(d.linkKey), s(prefix, d.doc) + "-L"},
                    {QString::fromLatin1(d.ownerKey), d.owner},
                    {QStringLiteral("Document_ID"), s(prefix, d.doc)}});
        }
    }
    TCustomerManagerDMForm *dm = openModule();
    // C-ONE is stored, so the list is empty because of the filter and not because the table has no
    // customers.
    dm->GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_ID")}, {QStringLiteral("NONE")});
    ASSERT_TRUE(dm->CustomerDataSet.IsEmpty());
    const struct
    {
        TCustomerTabSheetType tab;
        KzDataSet *ds;
    } tabs[] = {
        {ctsContact, &dm->ContactDataSet},     {ctsActive, &dm->Cust_ActiveDataSet},
        {ctsActived, &dm->Cust_ActiveDataSet}, {ctsSale, &dm->SaleDataSet},
        {ctsChange, &dm->ProjectDataSet},      {ctsProject, &dm->ProjectDataSet},
        {ctsAfterSale, &dm->ProjectDataSet},   {ctsProduct, &dm->SalesForecastDataSet},
        {ctsShare, &dm->ShareDataSet},         {ctsMove, &dm->MoveDataSet},
        {ctsContract, &dm->ContractDataSet},   {ctsExpense, &dm->ExpenseDataSet},
        {ctsQuote, &dm->QuoteDataSet},         {ctsConsignment, &dm->ConsignmentDataSet},
        {ctsSaleback, &dm->SalebackDataSet},   {ctsDocument, &dm->DocumentDataSet},
    };
    for (const auto &t : tabs) {
        SCOPED_TRACE(int(t.tab));
        dm->GetDetailData(t.tab);
        // An open data set tells a query that ran and found nothing from a load that was skipped;
        // zero rows alone would not.
        EXPECT_TRUE(t.ds->Active());
        EXPECT_EQ(t.ds->RecordCount(), 0);
        // Nothing may be pending in an empty list either, such as a blank row added for display.
        EXPECT_EQ(t.ds->ChangeCount(), 0);
    }
    // Loaded once more for the links that come with the activities; the loop checks only the main
    // data set of each tab.
    dm->GetDetailData(ctsActive);
    EXPECT_EQ(dm->Cust_Active_ListDataSet.RecordCount(), 0);
}

// Follows documents along three ways to one customer: directly, through a project and through a
// contract. Each row must keep the key of the link it came by, in the column of that link's table.
TEST_P(CustomerDetailLoadingTest, DocumentsOfTheCustomerItsProjectsAndContractsCarryTheirLinkKey)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    customer(QStringLiteral("C-TWO"), QStringLiteral("乙公司"));
    // P-1 and CT-1 belong to C-ONE and are the owners of the second and third document below.
    insert(
        QStringLiteral("Project"),
        {{QStringLiteral("Project_ID"), QStringLiteral("P-1")}, {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")}});
    insert(QStringLiteral("Contract"),
           {{QStringLiteral("Contract_ID"), QStringLiteral("CT-1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")}});
    // One document for each way, and D-OTHER, which hangs on C-TWO and therefore must not appear
    // for C-ONE. The link's ID is the document's ID with -L added.
    const struct
    {
        const char *doc;
        const char *table;
        const char *linkKey;
        const char *ownerKey;
        const char *owner;
        int size;
    } docs[] = {
        {"D-CUST", "Cust_Document_List", "Cust_Document_List_ID", "Cust_ID", "C-ONE", 1536},
        {"D-PROJ", "Project_Document_List", "Project_Document_List_ID", "Project_ID", "P-1", 10},
        {"D-CONT", "Contract_DocumentList", "Contract_DocumentList_ID", "Contract_ID", "CT-1", 2048},
        {"D-OTHER", "Cust_Document_List", "Cust_Document_List_ID", "Cust_ID", "C-TWO", 1},
    };
    for (const auto &d : docs) {
        insert(QStringLiteral("Document_File"),
               {{QStringLiteral("Document_File_ID"), QString::fromLatin1(d.doc)},
                {QStringLiteral("Document_File_Name"), QString::fromLatin1(d.doc) + QStringLiteral(".doc")},
                {QStringLiteral("Document_File_Size"), d.size},
                {QStringLiteral("Document_File_Create_ID"), QString(kzSystemUserId)}});
        // The file and its link are separate rows: the file knows only its creator, and the owner
        // stands in the link.
        insert(QString::fromLatin1(d.table),
               {{QString::fromLatin1(d.linkKey), QString::fromLatin1(d.doc) + QStringLiteral("-L")},
                {QString::fromLatin1(d.ownerKey), QString::fromLatin1(d.owner)},
                {QStringLiteral("Document_ID"), QString::fromLatin1(d.doc)}});
    }
    TCustomerManagerDMForm *dm = openModule();
    moveTo(*dm, QStringLiteral("C-ONE"));
    dm->GetDetailData(ctsDocument);
    KzDataSet &ds = dm->DocumentDataSet;
    EXPECT_EQ(column(ds, QStringLiteral("Document_ID")),
              (QStringList{QStringLiteral("D-CONT"), QStringLiteral("D-CUST"), QStringLiteral("D-PROJ")}));
    // The three kinds are brought into one list, and doing so must leave no row marked as changed.
    EXPECT_EQ(ds.ChangeCount(), 0) << "nothing of the list is to be saved";

    const QStringList keys = {QStringLiteral("Cust_Document_List_ID"), QStringLiteral("Project_Document_List_ID"),
                              QStringLiteral("Contract_DocumentList_ID")};
    // Per document: the value of each link key (own rows empty, others a blank).
    const struct
    {
        const char *doc;
        QStringList values;
    } rows[] = {
        {"D-CUST", {QStringLiteral("D-CUST-L"), QStringLiteral(""), QStringLiteral("")}},
        {"D-PROJ", {QStringLiteral(" "), QStringLiteral("D-PROJ-L"), QStringLiteral(" ")}},
        {"D-CONT", {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("D-CONT-L")}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.doc);
        ASSERT_TRUE(ds.Locate(QStringLiteral("Document_ID"), QString::fromLatin1(r.doc)));
        // For D-PROJ the middle key is D-PROJ-L, while the other two columns hold a filler. The
        // filler must not be null, which is checked apart because a null field could also read as
        // text.
        for (int i = 0; i < keys.size(); ++i) {
            EXPECT_FALSE(ds.FieldByName(keys[i]).IsNull()) << keys[i].toStdString();
            EXPECT_EQ(ds.FieldByName(keys[i]).AsString(), r.values[i]) << keys[i].toStdString();
        }
        // The stored creator is the system user's ID; the list shows that user's name in its
        // place.
        EXPECT_EQ(ds.FieldByName(QStringLiteral("User_Name")).AsString(), QStringLiteral("admin"));
    }
}

// Paid and arrears of orders and returns: the stored paid amount before the
// review, the collections booked against the number after it.
TEST_P(CustomerDetailLoadingTest, ArrearsOfReviewedAndUnreviewedOrdersAndReturns)
{
    // The only customer stored, so it is current once the module opens and no move is needed
    // before the loads.
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    // The collections lie on the customer's account: only those count.
    insert(QStringLiteral("Sale_Prior_Gathering"),
           {{QStringLiteral("Sale_Prior_Gathering_ID"), QStringLiteral("A-ONE")},
            {QStringLiteral("Sale_Prior_Gathering_Company_ID"), QStringLiteral("C-ONE")},
            {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")}});
    // SO-1 is not reviewed: 100 less the stored 30.25 leaves 69.75, and the collection of 50 is
    // ignored. SO-2 is reviewed: 20 and 15.5 make 35.5, which leaves 64.5, and the stored 90 is
    // ignored. SO-3 is reviewed without collections, so it counts as unpaid although 100 is
    // stored. SO-4 has no stored amount: paid stays null and the arrears are the full 80. SO-5
    // shows that four decimals come through unrounded.
    const struct
    {
        const char *serial;
        int reviewed;
        const char *money;
        const char *storedPaid; // null: no stored amount
        QList<const char *> collections;
        const char *paid;
        const char *arrears;
    } cases[] = {
        {"SO-1", 0, "100", "30.25", {"50"}, "30.25", "69.75"},
        {"SO-2", 1, "100", "90", {"20", "15.5"}, "35.5", "64.5"},
        {"SO-3", 1, "100", "100", {}, "0", "100"},
        {"SO-4", 0, "80", nullptr, {}, nullptr, "80"},
        {"SO-5", 1, "12.3456", "0", {"12.3456"}, "12.3456", "0"},
    };
    // Amounts are written as text and parsed, so that 12.3456 does not pass through a double on
    // its way into the tables.
    const auto money = [](const char *text) {
        KzMoney m;
        EXPECT_TRUE(KzMoney::fromString(QString::fromLatin1(text), &m));
        return m;
    };
    // Orders and returns obey the same rules in tables that are built alike, so one set of cases
    // serves both. Only the table prefix changes, and the collections lie in the In book for
    // orders and in the Out book for returns.
    for (const bool returns : {false, true}) {
        const QString order = returns ? QStringLiteral("Saleback_Order") : QStringLiteral("Sale_Order");
        const QString book =
            returns ? QStringLiteral("Sale_Prior_Gathering_Out") : QStringLiteral("Sale_Prior_Gathering_In");
        // Starts again for each half, because the two books are separate tables and G-1 may occur
        // in both.
        int n = 0;
        for (const auto &c : cases) {
            // A return gets the prefix R, so RSO-1 cannot pick up a collection booked against the
            // order SO-1. The same text serves as the row's ID and as its number.
            const QString serial = (returns ? QStringLiteral("R") : QString()) + QString::fromLatin1(c.serial);
            insert(order,
                   {{order + QStringLiteral("_ID"), serial},
                    {QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")},
                    {order + QStringLiteral("_SerialNO"), serial},
                    {order + QStringLiteral("_Review"), c.reviewed},
                    {order + QStringLiteral("_Money"), QVariant::fromValue(money(c.money))},
                    {order + QStringLiteral("_PayMoney"),
                     c.storedPaid ? QVariant::fromValue(money(c.storedPaid)) : QVariant()}});
            // The collection points to its order by the number alone and to the customer only
            // through the account A-ONE.
            for (const char *amount : c.collections)
                insert(book,
                       {{book + QStringLiteral("_ID"), QStringLiteral("G-%1").arg(++n)},
                        {QStringLiteral("Sale_Prior_Gathering_ID"), QStringLiteral("A-ONE")},
                        {book + QStringLiteral("_Money"), QVariant::fromValue(money(amount))},
                        {book + QStringLiteral("_OrderID"), serial}});
        }
    }
    TCustomerManagerDMForm *dm = openModule();
    for (const bool returns : {false, true}) {
        const QString order = returns ? QStringLiteral("Saleback_Order") : QStringLiteral("Sale_Order");
        dm->GetDetailData(returns ? ctsSaleback : ctsSale);
        KzDataSet &ds = returns ? dm->SalebackDataSet : dm->SaleDataSet;
        // Five rows for five orders: SO-2 has two collections, and joining them in without summing
        // would list that order twice.
        ASSERT_EQ(ds.RecordCount(), int(std::size(cases)));
        for (const auto &c : cases) {
            const QString serial = (returns ? QStringLiteral("R") : QString()) + QString::fromLatin1(c.serial);
            SCOPED_TRACE(serial.toStdString());
            ASSERT_TRUE(ds.Locate(order + QStringLiteral("_SerialNO"), serial));
            const KzField &paid = ds.FieldByName(order + QStringLiteral("_PayMoney"));
            const KzField &arrears = ds.FieldByName(order + QStringLiteral("_ArrearageMoney"));
            // Null and zero are different answers: SO-4 has no amount recorded, while SO-3 has
            // collected exactly nothing.
            if (c.paid)
                EXPECT_EQ(KzMoney::fromDouble(paid.AsFloat()), money(c.paid));
            else
                EXPECT_TRUE(paid.IsNull());
            // The field gives a double, so both sides are compared as KzMoney; comparing doubles
            // could fail on a difference beyond the decimals that money keeps.
            EXPECT_EQ(KzMoney::fromDouble(arrears.AsFloat()), money(c.arrears));
        }
    }
}

// Goes through the conditions for a load one at a time: the permission flag, being the registered
// instance, and a tab that has details. The last call meets all of them and shows that the earlier
// ones failed for the reason tested.
TEST_P(CustomerDetailLoadingTest, OnlyTheRegisteredModuleLoadsAndOnlyOnceItMay)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    contact(QStringLiteral("K-1"), QStringLiteral("C-ONE"), QStringLiteral("张三"));
    TCustomerManagerDMForm *dm = openModule();
    // openModule() has set the flag, so it is taken back here to see the load refused.
    dm->CanGetDetail = false;
    dm->GetDetailData(ctsContact);
    EXPECT_FALSE(dm->ContactDataSet.Active());

    // A module of its own with the permission granted, so only its not being the registered
    // instance can hold the load back.
    TCustomerManagerDMForm other;
    other.CanGetDetail = true;
    other.GetDetailData(ctsContact);
    EXPECT_FALSE(other.ContactDataSet.Active()) << "a second instance never loads";

    dm->CanGetDetail = true;
    // ctsNull stands for no tab and has nothing to load. The contacts stay closed, so the load
    // after it starts from the same state.
    dm->GetDetailData(ctsNull);
    EXPECT_FALSE(dm->ContactDataSet.Active());
    dm->GetDetailData(ctsContact);
    EXPECT_EQ(column(dm->ContactDataSet, QStringLiteral("Contact_Name")), QStringList{QStringLiteral("张三")});
}

// Fault mended: a failing query used to leave its grid detached until the
// tab loaded again; now the grid is back at once and the user sees why.
TEST_P(CustomerDetailLoadingTest, AFailedLoadReattachesTheGridAndShowsTheMessage)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    TCustomerManagerDMForm *dm = openModule();
    // The tick loads the tab held in this variable, so it has to be the one whose query is about
    // to fail.
    tab = ctsSale;
    // A good load first, which shows that the query works and that the failure below comes from
    // the dropped table.
    dm->GetDetailData(ctsSale);
    // The query for sales reads the collections, so without this table it fails in the database
    // itself.
    exec(QStringLiteral("drop table Sale_Prior_Gathering_In"));

    // A direct call hands the error to its caller, but only after the grid has its data set back.
    EXPECT_THROW(dm->GetDetailData(ctsSale), KzError);
    EXPECT_EQ(dm->SaleDataSource->DataSet(), &dm->SaleDataSet);

    // Cleared so that the count below holds only what the tick reports.
    messages.errors.clear();
    // Calls the handler of a move by hand: there is just one customer, so the list has nowhere to
    // move to. It starts the same timer as a real move.
    dm->CustomerDataSet.AfterScroll(dm->CustomerDataSet);
    // On this way there is no caller to catch the error, so the tick must show it as one message
    // and still leave the grid attached.
    ASSERT_TRUE(waitForTick(*dm));
    EXPECT_EQ(messages.errors.size(), 1);
    EXPECT_EQ(dm->SaleDataSource->DataSet(), &dm->SaleDataSet);
}

// Walks one contact list through the points where unfinished typing meets a change elsewhere: a
// second new row, a move to another customer, the cancel of the customer row and the tick. The
// steps build on each other, so the row and state left by one are the start of the next.
TEST_P(CustomerDetailLoadingTest, GuardsPostDropOrCheckPendingDetailRows)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    customer(QStringLiteral("C-TWO"), QStringLiteral("乙公司"));
    contact(QStringLiteral("K-1"), QStringLiteral("C-ONE"), QStringLiteral("张三"));
    contact(QStringLiteral("K-2"), QStringLiteral("C-ONE"), QStringLiteral("O'Brien 李四"));
    TCustomerManagerDMForm *dm = openModule();
    moveTo(*dm, QStringLiteral("C-ONE"));
    dm->GetDetailData(ctsContact);
    KzDataSet &contacts = dm->ContactDataSet;
    // The guards alone: the module's save on posting (tested with the saving)
    // is detached, so posted rows stay pending here.
    contacts.BeforePost = nullptr;
    // Cleared with the other handlers before the first Append, since each of them could act on the
    // rows that follow.
    contacts.AfterPost = nullptr;
    contacts.AfterInsert = nullptr;

    // A second new contact drops the first one, typed and never saved.
    contacts.Append();
    // Typed but not posted. The next Append must drop this row, not post it: posting would leave
    // four rows instead of three.
    contacts.FieldByName(QStringLiteral("Contact_Name")).setValue(QStringLiteral("未保存"));
    contacts.Append();
    EXPECT_EQ(contacts.RecordCount(), 3) << "two stored rows and the new one";
    contacts.Cancel();
    EXPECT_EQ(column(contacts, QStringLiteral("Contact_Name")),
              (QStringList{QStringLiteral("O'Brien 李四"), QStringLiteral("张三")}));

    // Moving to another customer posts the pending edit first.
    ASSERT_TRUE(contacts.Locate(QStringLiteral("Contact_ID"), QStringLiteral("K-1")));
    contacts.Edit();
    // The edit stays open on purpose, so that the move in the next line has something to post.
    contacts.FieldByName(QStringLiteral("Contact_Name")).setValue(QStringLiteral("张三丰"));
    moveTo(*dm, QStringLiteral("C-TWO"));
    EXPECT_EQ(contacts.State(), KzDataSetState::Browse);
    // One change is pending: the row was posted into the data set, and with the save detached it
    // went no further.
    EXPECT_EQ(contacts.ChangeCount(), 1);

    // An invalid contact row stops the cancel of the customer row.
    contacts.Edit();
    // No tick has passed since the move, so the contacts of C-ONE are still loaded and K-1 is
    // still current. Emptying its name makes the row invalid while tab is still the contacts tab.
    contacts.FieldByName(QStringLiteral("Contact_Name")).setValue(QString());
    dm->CustomerDataSet.Edit();
    try {
        dm->CustomerDataSet.Cancel();
        ADD_FAILURE() << "the contact check let the cancel pass";
    } catch (const KzError &e) {
        // The text is compared with the one for an empty contact name, so another error thrown by
        // the cancel does not pass for the check.
        EXPECT_EQ(e.message(), kzUiText(QStringLiteral("CustomerEdit_EmptyContactName")));
    }
    // The check runs before the customer row is given up, so a refused cancel leaves it in edit.
    EXPECT_EQ(dm->CustomerDataSet.State(), KzDataSetState::Edit);
    tab = ctsQuote; // tabs without a row check let it pass
    dm->CustomerDataSet.Cancel();
    EXPECT_EQ(dm->CustomerDataSet.State(), KzDataSetState::Browse);
    // Drops the invalid contact edit; left open, it would be met again by the move below, which
    // posts pending rows.
    contacts.Cancel();

    // The new-item row left for another customer: its typing is dropped on
    // the tick, also when another tab reloads.
    tab = ctsContact;
    moveTo(*dm, QStringLiteral("C-ONE"));
    // The contacts are read from the database again, where K-1 still has its first name because
    // the posted change was not saved. That is why the list below shows the old name.
    ASSERT_TRUE(waitForTick(*dm));
    tab = ctsQuote;
    contacts.Append();
    contacts.FieldByName(QStringLiteral("Contact_Name")).setValue(QStringLiteral("新行"));
    // Marks the open row as typed into the grid's new-item row. It is set by hand, since no grid
    // is there to set it.
    dm->NewContactItemRecord = true;
    dm->CustomerDataSet.AfterScroll(dm->CustomerDataSet);
    ASSERT_TRUE(waitForTick(*dm));
    // The flag goes with the row; left set, it could make a later tick drop a row that did not
    // come from there.
    EXPECT_FALSE(dm->NewContactItemRecord);
    // Only the two stored contacts remain, although the tick loaded the quotes and not the
    // contacts: the row was dropped for itself and not by a reload.
    EXPECT_EQ(column(contacts, QStringLiteral("Contact_Name")),
              (QStringList{QStringLiteral("O'Brien 李四"), QStringLiteral("张三")}));

    // LocateContact: the exact name only; a miss leaves the row.
    const struct
    {
        const char *name;
        const char *expected;
    } locates[] = {{"O'Brien 李四", "K-2"}, {"张三", "K-1"}, {"o'brien 李四", "K-1"}, {"张", "K-1"}};
    // The order of the cases matters, because a miss is seen by the row staying where the hit
    // before it put it. The second case stops on K-1; the third differs from a name only in case
    // and the fourth is only the start of one, so both leave K-1. The apostrophe in the first
    // shows that a quote in a name does no harm to the search.
    for (const auto &l : locates) {
        SCOPED_TRACE(l.name);
        // The names hold Chinese characters and have to be read as UTF-8; the IDs in the next line
        // are plain ASCII.
        dm->LocateContact(QString::fromUtf8(l.name));
        EXPECT_EQ(contacts.FieldByName(QStringLiteral("Contact_ID")).AsString(), QString::fromLatin1(l.expected));
    }
}

// A tick under an open modal dialog must put the load off without losing it: the timer stays on,
// and the load follows after the dialog has closed, with no further move.
TEST_P(CustomerDetailLoadingTest, TimersWaitWhileAModalDialogIsOpen)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    TCustomerManagerDMForm *dm = openModule();
    // Uses up the tick of the opening, so that the next one belongs to the handler called below.
    waitForTick(*dm);
    QSignalSpy replaced(dm->ContactSource, &KzDataSource::dataSetReplaced);
    QWidget dialog;
    // Has to be set before show(), since Qt takes a changed modality into account only when the
    // window is shown again.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dm->CustomerDataSet.AfterScroll(dm->CustomerDataSet);
    // The timer does fire; what the dialog holds back is the load, as the next line shows.
    ASSERT_TRUE(waitForTick(*dm));
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_TRUE(dm->CustomerTimer->isActive()) << "it waits another period";
    dialog.close();
    ASSERT_TRUE(waitForTick(*dm));
    // Two replacements are one load, the detaching and the giving back, so the ticks put off
    // before did not add up to several loads.
    EXPECT_EQ(replaced.count(), 2);
}

// Each test runs on both databases, because the detail queries and their handling of null and
// empty keys have to give the same rows on SQLite and on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerDetailLoadingTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
