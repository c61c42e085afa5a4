// The detail tabs of the current supplier: purchase orders and returns with
// their paid amounts and arrears, the documents of two sources, and empty
// lists that still have their columns.
#include "PartnersFixture.h"

#include "common/types/KzMoney.h"

namespace {

// Both suppliers belong to the current user, so ownership can't hide the rows of Other. A tab
// loaded for Supplier leaves them out only if it filters by party.
const QString Supplier = QStringLiteral("S-1");
const QString Other = QStringLiteral("S-2");

// The builders write orders, returns and payments straight into the tables, LoadTab reads them
// back, and amounts() turns the loaded tab into a map that one EXPECT_EQ can compare.
class ProvideDetailTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        addProvide(Supplier, me(), QStringLiteral("供应商一"));
        addProvide(Other, me(), QStringLiteral("供应商二"));
    }

    void addStock(const QString &id, const QString &serial, const QString &provide, bool reviewed, const char *money,
                  const char *paid)
    {
        kzInsertRow(db(), QStringLiteral("Stock"),
                    {{QStringLiteral("Stock_ID"), id},
                     {QStringLiteral("Stock_SerialNO"), serial},
                     {QStringLiteral("Provide_ID"), provide},
                     {QStringLiteral("Stock_Money"), QString::fromLatin1(money).toDouble()},
                     {QStringLiteral("Stock_PayMoney"), QString::fromLatin1(paid).toDouble()},
                     {QStringLiteral("Stock_Review"), reviewed ? 1 : 0}});
    }
    void addStockback(const QString &id, const QString &serial, const QString &provide, bool reviewed,
                      const char *money, const char *paid)
    {
        kzInsertRow(db(), QStringLiteral("Stockback"),
                    {{QStringLiteral("Stockback_ID"), id},
                     {QStringLiteral("Stockback_SerialNO"), serial},
                     {QStringLiteral("Provide_ID"), provide},
                     {QStringLiteral("Stockback_Money"), QString::fromLatin1(money).toDouble()},
                     {QStringLiteral("Stockback_PayMoney"), QString::fromLatin1(paid).toDouble()},
                     {QStringLiteral("Stockback_Review"), reviewed ? 1 : 0}});
    }
    // An account of the party and a payment booked on it against a number.
    void pay(const QString &table, const QString &account, const QString &party, const QString &order, double money)
    {
        // The account row is inserted only on its first use, so several payments can share one
        // account, as A-1 does. For an account that already exists the party argument has no
        // effect.
        if (count(QStringLiteral("select count(*) from Sale_Prior_Gathering where Sale_Prior_Gathering_ID=%1")
                      .arg(db().p(1)),
                  {account})
            == 0)
            kzInsertRow(db(), QStringLiteral("Sale_Prior_Gathering"),
                        {{QStringLiteral("Sale_Prior_Gathering_ID"), account},
                         {QStringLiteral("Sale_Prior_Gathering_Company_ID"), party}});
        // The counter is static and runs on across both payment tables and all tests of the
        // process, so no two payments get the same ID.
        static int n = 0;
        // Column names are built from the table name: Sale_Prior_Gathering_Out gives
        // Sale_Prior_Gathering_Out_Money, for example. The order column takes the document's
        // serial number, such as CG002, and not its ID.
        kzInsertRow(db(), table,
                    {{table + QStringLiteral("_ID"), QStringLiteral("PAY-%1").arg(++n)},
                     {QStringLiteral("Sale_Prior_Gathering_ID"), account},
                     {table + QStringLiteral("_Money"), money},
                     {table + QStringLiteral("_OrderID"), order}});
    }

    // serial -> (paid, arrears) of the tab's rows.
    static QMap<QString, QPair<QString, QString>> amounts(KzDataSet &rows, const QString &stem)
    {
        // The map is ordered by serial, so the comparison doesn't depend on the order of the tab's
        // rows. A serial listed twice would keep the amounts of its last row only.
        QMap<QString, QPair<QString, QString>> result;
        for (rows.First(); !rows.Eof(); rows.Next())
            result[kzFieldText(rows, stem + QStringLiteral("_SerialNO"))] = {
                rows.FieldByName(stem + QStringLiteral("_PayMoney")).AsCurrency().toString(),
                rows.FieldByName(stem + QStringLiteral("_Order_ArrearageMoney")).AsCurrency().toString()};
        return result;
    }
};

TEST_P(ProvideDetailTest, PaidIsTheStoredAmountUntilReviewedThenThePaymentsOnTheSuppliersAccounts)
{
    // Not reviewed, so the stored 30 counts as paid and 100 - 30 = 70 stays open.
    addStock(QStringLiteral("O-1"), QStringLiteral("CG001"), Supplier, false, "100", "30");
    // Reviewed, so the stored 999 must not show up anywhere; only booked payments count for this
    // order.
    addStock(QStringLiteral("O-2"), QStringLiteral("CG002"), Supplier, true, "200", "999");
    // Reviewed with no payment at all: the row must still be listed, with 0 paid and the full 80.5
    // open.
    addStock(QStringLiteral("O-3"), QStringLiteral("CG003"), Supplier, true, "80.5", "0");
    // The same number on another party's order, paid on that party's account.
    addStock(QStringLiteral("O-9"), QStringLiteral("CG002"), Other, true, "500", "0");
    const QString out = QStringLiteral("Sale_Prior_Gathering_Out");
    // Two payments on one account add up: 50.25 + 10 = 60.25, which leaves 200 - 60.25 = 139.75.
    pay(out, QStringLiteral("A-1"), Supplier, QStringLiteral("CG002"), 50.25);
    pay(out, QStringLiteral("A-1"), Supplier, QStringLiteral("CG002"), 10);
    // The number matches, but the account belongs to Other. If this payment were counted by number
    // alone, CG002 would show 140.25 as paid.
    pay(out, QStringLiteral("A-2"), Other, QStringLiteral("CG002"), 80);
    addStockback(QStringLiteral("B-1"), QStringLiteral("TH001"), Supplier, true, "40", "0");
    addStockback(QStringLiteral("B-2"), QStringLiteral("TH002"), Supplier, false, "15", "5");
    // Payments for returns are booked in the _In table, those for orders in _Out. TH001 gets 20 of
    // its 40, and the 7 on Other's account must stay out.
    pay(QStringLiteral("Sale_Prior_Gathering_In"), QStringLiteral("A-1"), Supplier, QStringLiteral("TH001"), 20);
    pay(QStringLiteral("Sale_Prior_Gathering_In"), QStringLiteral("A-2"), Other, QStringLiteral("TH001"), 7);

    dm()->LoadTab(ptsStock, Supplier);
    using Amounts = QMap<QString, QPair<QString, QString>>;
    // The parentheses around the expected map keep the macro from splitting it at its commas.
    EXPECT_EQ(amounts(dm()->StockDataSet, QStringLiteral("Stock")),
              (Amounts{{QStringLiteral("CG001"), {QStringLiteral("30"), QStringLiteral("70")}},
                       {QStringLiteral("CG002"), {QStringLiteral("60.25"), QStringLiteral("139.75")}},
                       {QStringLiteral("CG003"), {QStringLiteral("0"), QStringLiteral("80.5")}}}));
    dm()->LoadTab(ptsStockback, Supplier);
    // TH002 is not reviewed, so its stored 5 counts and 15 - 5 = 10 stays open.
    EXPECT_EQ(amounts(dm()->StockbackDataSet, QStringLiteral("Stockback")),
              (Amounts{{QStringLiteral("TH001"), {QStringLiteral("20"), QStringLiteral("20")}},
                       {QStringLiteral("TH002"), {QStringLiteral("5"), QStringLiteral("10")}}}));
}

TEST_P(ProvideDetailTest, DocumentsListOwnAttachmentsThenThoseOfTheContracts)
{
    // Each file is reached in its own way: F-OWN from the supplier's list, F-CONTRACT through a
    // contract of the supplier, and F-OTHER from the other supplier's list, which must not appear.
    for (const char *file : {"F-OWN", "F-CONTRACT", "F-OTHER"})
        kzInsertRow(db(), QStringLiteral("Document_File"),
                    {{QStringLiteral("Document_File_ID"), QString::fromLatin1(file)},
                     {QStringLiteral("Document_File_Name"), QString::fromLatin1(file) + QStringLiteral(".doc")}});
    kzInsertRow(db(), QStringLiteral("Cust_Document_List"),
                {{QStringLiteral("Cust_Document_List_ID"), QStringLiteral("L-OWN")},
                 {QStringLiteral("Cust_ID"), Supplier},
                 {QStringLiteral("Document_ID"), QStringLiteral("F-OWN")}});
    kzInsertRow(db(), QStringLiteral("Cust_Document_List"),
                {{QStringLiteral("Cust_Document_List_ID"), QStringLiteral("L-OTHER")},
                 {QStringLiteral("Cust_ID"), Other},
                 {QStringLiteral("Document_ID"), QStringLiteral("F-OTHER")}});
    // The contract is tied to the supplier by Cust_ID; its document is tied only to the contract,
    // so the tab has to go through K-1 to find it.
    kzInsertRow(db(), QStringLiteral("Contract"),
                {{QStringLiteral("Contract_ID"), QStringLiteral("K-1")}, {QStringLiteral("Cust_ID"), Supplier}});
    kzInsertRow(db(), QStringLiteral("Contract_DocumentList"),
                {{QStringLiteral("Contract_DocumentList_ID"), QStringLiteral("CL-1")},
                 {QStringLiteral("Contract_ID"), QStringLiteral("K-1")},
                 {QStringLiteral("Document_ID"), QStringLiteral("F-CONTRACT")}});

    dm()->LoadTab(ptsDocument, Supplier);
    KzDataSet &docs = dm()->DocumentDataSet;
    // The checks below step through exactly two rows, so the test stops here on any other count.
    ASSERT_EQ(docs.RecordCount(), 2);
    // Putting the rows of two sources together must not leave them marked as pending edits.
    EXPECT_EQ(docs.ChangeCount(), 0);
    docs.First();
    EXPECT_EQ(kzFieldText(docs, QStringLiteral("Document_ID")), QStringLiteral("F-OWN"));
    EXPECT_EQ(kzFieldText(docs, QStringLiteral("Cust_Document_List_ID")), QStringLiteral("L-OWN"));
    EXPECT_TRUE(kzFieldText(docs, QStringLiteral("Contract_DocumentList_ID")).isEmpty());
    docs.Next();
    EXPECT_EQ(kzFieldText(docs, QStringLiteral("Document_ID")), QStringLiteral("F-CONTRACT"));
    // A contract's document has a single blank as its supplier list ID. The raw value is compared,
    // so an empty string would fail.
    EXPECT_EQ(docs.FieldByName(QStringLiteral("Cust_Document_List_ID")).Value().toString(), QStringLiteral(" "));
    EXPECT_EQ(kzFieldText(docs, QStringLiteral("Contract_DocumentList_ID")), QStringLiteral("CL-1"));
    // In a contract's row Cust_ID holds the contract's ID, K-1, and not the supplier's.
    EXPECT_EQ(kzFieldText(docs, QStringLiteral("Cust_ID")), QStringLiteral("K-1"));
}

// With no supplier listed every tab is empty and still has its columns.
TEST_P(ProvideDetailTest, AnEmptyListLeavesEveryTabEmptyWithItsColumns)
{
    // The name filter matches neither of the two suppliers, which gives the empty list this test
    // starts from.
    dm()->GetProvideList(1, {QStringLiteral("Provide_Name")}, {QStringLiteral("无此供应商")});
    ASSERT_TRUE(dm()->ProvideDataSet.IsEmpty());
    // The loop follows the data module's own table of tabs, so a tab added there is checked with
    // no change here.
    for (const auto &row : TProvideManagerDMForm::tabRows()) {
        dm()->LoadTab(row.type, QStringLiteral("00000000-0000-0000-0000-000000000000"));
        // Each table row names its data set by a pointer to member, which is applied to the
        // current data module.
        KzDataSet &rows = dm()->*row.dataSet;
        // An empty tab must still be an open data set; a closed one would also have no rows to
        // show.
        EXPECT_TRUE(rows.Active()) << row.name.toStdString();
        EXPECT_TRUE(rows.IsEmpty()) << row.name.toStdString();
        // FindField is compared with null, so a missing column is reported with its tab and field
        // name and the loop goes on.
        for (const KzColumnRow &column : row.columns)
            EXPECT_NE(rows.FindField(column.field), nullptr)
                << row.name.toStdString() << " " << column.field.toStdString();
    }
}

KZ_PARTNERS_ROADS(ProvideDetailTest);

} // namespace
