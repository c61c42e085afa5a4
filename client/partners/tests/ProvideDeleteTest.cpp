// Deleting a supplier: everything it holds goes in one unit and a second
// supplier keeps all of its rows; a reviewed document (also one reviewed by
// another session after the list was read) or a database refusal keeps
// everything, the row listed and nothing pending.
#include "PartnersFixture.h"
#include "client/partners/PartnersServices.h"

namespace {

// Gives two suppliers the same set of rows, deletes one of them and compares row counts table by
// table. populate writes the rows, heldRows counts those of one supplier, and every builds the
// text expected when each table has the same count; comparing the two texts shows at once which
// table differs. The window's path, DeleteProvide, takes the current row of ProvideDataSet and
// asks first, while the face takes a key. The list is read once during preparation, so what a test
// changes by SQL afterwards is not yet in it.
const QString S1 = QStringLiteral("S1");
const QString S2 = QStringLiteral("S2");

// Each table a supplier's deletion empties: the column that tells whose a
// row is, and the prefix of the keys the fixture gives (the key column is
// the one named; "" when the row is found by the supplier's key itself).
struct HeldTable
{
    const char *table;
    const char *column;
    const char *prefix;
};

// Rows are looked up by their own key and not through their parent, so a row left behind still
// counts: SD-S1 is found even when its order ST-S1 is gone. Each entry needs exactly one row per
// supplier from populate, otherwise the comparison with every(1) fails; a table added here needs a
// row there too.
constexpr HeldTable kHeld[] = {
    {"Provide", "Provide_ID", ""},
    {"Provide_UserList", "Provide_UserList_ID", "UL-"},
    {"Provide_Move", "Provide_ID", ""},
    {"Contact", "Contact_ID", "CT-"},
    {"Cust_Active", "Cust_Active_ID", "AC-"},
    {"Cust_Active_List", "Cust_Active_List_ID", "AL-"},
    {"Stock_Arrearage_Detail", "Stock_Arrearage_Detail_ID", "SAD-"},
    {"Stock_Arrearage", "Stock_Arrearage_ID", "SA-"},
    {"Stock_Detail", "Stock_Detail_ID", "SD-"},
    {"Stock", "Stock_ID", "ST-"},
    {"Stockback_Detail", "Stockback_Detail_ID", "SBD-"},
    {"Stockback", "Stockback_ID", "SB-"},
    {"Contract_ActiveList", "Contract_ActiveList_ID", "CA-"},
    {"Contract_DocumentList", "Contract_DocumentList_ID", "CD-"},
    {"Contract_SalesList", "Contract_SalesList_ID", "CS-"},
    {"Contract_Signatory", "Contract_Signatory_ID", "CG-"},
    {"Contract", "Contract_ID", "CO-"},
    {"Quote_Detail", "Quote_Detail_ID", "QD-"},
    {"Quote", "Quote_ID", "QU-"},
    {"Expense", "Expense_ID", "EX-"},
    {"Cust_Document_List", "Cust_Document_List_ID", "DL-"},
};

class ProvideDeleteTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        for (const QString &s : {S1, S2})
            populate(s);
        dm()->GetProvideList(1, {}, {});
        // DeleteProvide is given no key, so the row located here decides which supplier is
        // deleted.
        ASSERT_TRUE(dm()->ProvideDataSet.Locate(QStringLiteral("Provide_ID"), S1));
    }

    void row(const char *table, const KzTestRow &values) { kzInsertRow(db(), QString::fromLatin1(table), values); }

    // Writes one row per supplier for each table in kHeld, plus a stored file and a payment that a
    // deletion must leave alone. Parents and children are tied by the generated keys, and all
    // review flags start at 0 so that nothing blocks the deletion until a test sets one.
    void populate(const QString &s)
    {
        // Prefix plus supplier keeps the two sets apart and makes the keys predictable: "ST-"
        // gives ST-S1 and ST-S2, which the tests also write out in their SQL.
        const auto k = [&s](const char *prefix) { return QString::fromLatin1(prefix) + s; };
        const auto id = [](const char *column) { return QString::fromLatin1(column); };
        addProvide(s, me(), QStringLiteral("供应商") + s);
        row("Provide_UserList",
            {{id("Provide_UserList_ID"), k("UL-")},
             {id("Provide_ID"), s},
             {id("User_ID"), KzStandardCustomers::userA}});
        row("Provide_Move", {{id("Provide_ID"), s}, {id("User_Name"), QStringLiteral("张三")}});
        row("Contact", {{id("Contact_ID"), k("CT-")}, {id("Cust_ID"), s}});
        // The activity itself does not name the supplier. Only the link row below connects them,
        // so a deletion has to find the activity through the link.
        row("Cust_Active", {{id("Cust_Active_ID"), k("AC-")}});
        row("Cust_Active_List",
            {{id("Cust_Active_List_ID"), k("AL-")}, {id("Cust_Active_ID"), k("AC-")}, {id("Cust_ID"), s}});
        row("Stock",
            {{id("Stock_ID"), k("ST-")},
             {id("Provide_ID"), s},
             {id("Stock_SerialNO"), k("CG-")},
             {id("Stock_Review"), 0}});
        row("Stock_Detail", {{id("Stock_Detail_ID"), k("SD-")}, {id("Stock_ID"), k("ST-")}});
        row("Stock_Arrearage", {{id("Stock_Arrearage_ID"), k("SA-")}, {id("Stock_ID"), k("ST-")}});
        // Three steps from the supplier: this row points to SA-S1, that one to the order ST-S1,
        // and only the order holds S1.
        row("Stock_Arrearage_Detail",
            {{id("Stock_Arrearage_Detail_ID"), k("SAD-")}, {id("Stock_Arrearage_ID"), k("SA-")}});
        row("Stockback", {{id("Stockback_ID"), k("SB-")}, {id("Provide_ID"), s}, {id("Stockback_Review"), 0}});
        row("Stockback_Detail", {{id("Stockback_Detail_ID"), k("SBD-")}, {id("Stockback_ID"), k("SB-")}});
        row("Contract", {{id("Contract_ID"), k("CO-")}, {id("Cust_ID"), s}, {id("Contract_Reviewed"), 0}});
        // These four tables share one shape, a key of their own and the contract's key, so a
        // single loop fills them.
        for (const auto &[table, key, prefix] : {std::tuple{"Contract_ActiveList", "Contract_ActiveList_ID", "CA-"},
                                                 std::tuple{"Contract_DocumentList", "Contract_DocumentList_ID", "CD-"},
                                                 std::tuple{"Contract_SalesList", "Contract_SalesList_ID", "CS-"},
                                                 std::tuple{"Contract_Signatory", "Contract_Signatory_ID", "CG-"}})
            row(table, {{id(key), k(prefix)}, {id("Contract_ID"), k("CO-")}});
        row("Quote", {{id("Quote_ID"), k("QU-")}, {id("Quote_CustID"), s}});
        row("Quote_Detail", {{id("Quote_Detail_ID"), k("QD-")}, {id("Quote_ID"), k("QU-")}});
        row("Expense", {{id("Expense_ID"), k("EX-")}, {id("Cust_ID"), s}});
        // Left out of kHeld because it outlives the supplier: only the entry in Cust_Document_List
        // that points to it is deleted.
        row("Document_File", {{id("Document_File_ID"), k("F-")}});
        row("Cust_Document_List",
            {{id("Cust_Document_List_ID"), k("DL-")}, {id("Cust_ID"), s}, {id("Document_ID"), k("F-")}});
        // The payment refers to the order by its serial number, CG-S1, and not by its key ST-S1.
        row("Sale_Prior_Gathering_Out",
            {{id("Sale_Prior_Gathering_Out_ID"), k("PO-")}, {id("Sale_Prior_Gathering_Out_OrderID"), k("CG-")}});
    }

    // How many rows of each held table belong to the supplier.
    std::string heldRows(const QString &s)
    {
        QStringList counts;
        // Table and column names are put in as text because an SQL parameter can stand only for a
        // value; the key is bound. For Contact and S1 it is CT-S1, and the entry reads
        // "Contact=1".
        for (const HeldTable &t : kHeld)
            counts << QStringLiteral("%1=%2")
                          .arg(QString::fromLatin1(t.table))
                          .arg(count(QStringLiteral("select count(*) from %1 where %2=%3")
                                         .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.column), db().p(1)),
                                     {QString::fromLatin1(t.prefix) + s}));
        return counts.join(QLatin1Char(' ')).toStdString();
    }
    // Has to keep the order and format of heldRows, since the two are compared as whole strings.
    static std::string every(int n)
    {
        QStringList counts;
        for (const HeldTable &t : kHeld)
            counts << QStringLiteral("%1=%2").arg(QString::fromLatin1(t.table)).arg(n);
        return counts.join(QLatin1Char(' ')).toStdString();
    }
};

TEST_P(ProvideDeleteTest, RemovesEverythingTheSupplierHoldsAndNothingOfAnother)
{
    // Proves that each table starts with its row. Without this, a table that populate missed would
    // read 0 afterwards and pass as deleted.
    ASSERT_EQ(heldRows(S1), every(1));
    EXPECT_EQ(errorOf([this] { dm()->DeleteProvide(); }).toStdString(), "");
    EXPECT_EQ(heldRows(S1), every(0));
    EXPECT_EQ(heldRows(S2), every(1));
    // The stored files and the payments stay.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Document_File")), 2);
    // Two means one for each supplier, so neither the deleted supplier's payment nor the other's
    // has gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sale_Prior_Gathering_Out")), 2);
    EXPECT_EQ(keysOf(dm()->ProvideDataSet), QStringList{S2});
    EXPECT_EQ(dm()->ProvideDataSet.ChangeCount(), 0);
    // Comparing the whole list also shows that the question was asked only once.
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("确实要删除该供应商吗？")});
}

TEST_P(ProvideDeleteTest, ARefusedDeletionKeepsEverythingAndTheListedRow)
{
    const QString reviewed = QStringLiteral("该供应商有已审核的采购单、退货单或合同，不能删除！");
    const struct
    {
        const char *what;
        const char *sql; // run after the list was read, as another session would
        bool refuseInDatabase;
        QString message; // empty: any message but the database's own text
    } cases[] = {
        {"a purchase order reviewed meanwhile", "update Stock set Stock_Review=1 where Stock_ID='ST-S1'", false,
         reviewed},
        {"a reviewed return", "update Stockback set Stockback_Review=1 where Stockback_ID='SB-S1'", false, reviewed},
        {"a reviewed contract", "update Contract set Contract_Reviewed=1 where Contract_ID='CO-S1'", false, reviewed},
        {"the database refuses the supplier's row", nullptr, true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The list in memory still dates from before this update, so the refusal has to come from
        // a fresh look at the database.
        if (c.sql)
            db().exec(QString::fromLatin1(c.sql));
        // Only the delete on Provide fails. Rows already removed from the other tables must come
        // back with it, which the count of every table checks below.
        if (c.refuseInDatabase)
            failOn(QStringLiteral("Provide"), QStringLiteral("delete"));
        const QString error = errorOf([this] { dm()->DeleteProvide(); });
        if (!c.message.isEmpty())
            EXPECT_EQ(error.toStdString(), c.message.toStdString());
        else {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(error.contains(QStringLiteral("forced failure"))) << error.toStdString();
        }
        EXPECT_EQ(heldRows(S1), every(1));
        // The supplier must also still be the current row, because the next case deletes whatever
        // is current.
        EXPECT_EQ(kzFieldText(dm()->ProvideDataSet, QStringLiteral("Provide_ID")), S1);
        EXPECT_EQ(dm()->ProvideDataSet.RecordCount(), 2);
        EXPECT_EQ(dm()->ProvideDataSet.ChangeCount(), 0);
        // Undo this case's cause for the next one.
        db().exec(QStringLiteral("update Stock set Stock_Review=0"));
        // No key is needed in these resets: the flags of both suppliers started at 0, so setting
        // all rows restores what populate wrote.
        db().exec(QStringLiteral("update Stockback set Stockback_Review=0"));
        db().exec(QStringLiteral("update Contract set Contract_Reviewed=0"));
        if (c.refuseInDatabase)
            dropFailure(QStringLiteral("Provide"), QStringLiteral("delete"));
    }
}

TEST_P(ProvideDeleteTest, NoToTheQuestionDeletesNothing)
{
    messages.answer = KzClientMessages::No;
    dm()->DeleteProvide();
    EXPECT_EQ(heldRows(S1), every(1));
    EXPECT_EQ(dm()->ProvideDataSet.RecordCount(), 2);
}

// The search centre deletes through the face by key, having asked once for
// all: no question here, the same unit and refusal, the current row kept when
// another supplier goes.
TEST_P(ProvideDeleteTest, TheFaceDeletesByKeyWithoutAQuestionUnderTheSameChecks)
{
    // Nothing here hands it the data module, yet the expectations below look at dm(): the list on
    // show has to follow a deletion made through the face.
    KzPartnersModuleServices services;
    db().exec(QStringLiteral("update Stock set Stock_Review=1 where Stock_ID='ST-S1'"));
    EXPECT_EQ(errorOf([&] { services.DeletePartyByID(KzPartnerKind::Provide, S1); }).toStdString(),
              "该供应商有已审核的采购单、退货单或合同，不能删除！");
    EXPECT_EQ(heldRows(S1), every(1));
    // Starts false, so a call that ends in an error cannot pass for a completed deletion.
    bool done = false;
    // S2 is neither reviewed nor the current row. That it goes while S1 stays shows that the key
    // decides, not the position in the list, and that the review of S1's order blocks S1 alone.
    EXPECT_EQ(errorOf([&] { done = services.DeletePartyByID(KzPartnerKind::Provide, S2); }).toStdString(), "");
    EXPECT_TRUE(done);
    EXPECT_EQ(heldRows(S2), every(0));
    EXPECT_EQ(heldRows(S1), every(1));
    EXPECT_EQ(keysOf(dm()->ProvideDataSet), QStringList{S1});
    EXPECT_EQ(dm()->ProvideDataSet.ChangeCount(), 0);
    EXPECT_TRUE(messages.questions.isEmpty());
}

KZ_PARTNERS_ROADS(ProvideDeleteTest);

} // namespace
