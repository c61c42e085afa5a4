// The commands of the supplier window's contract, document, quote and order
// tabs: the owning modules' editors are asked with the supplier's kind and a
// cancelled one leaves nothing pending; a contract reviewed (also meanwhile)
// stays; a document is detached from the supplier or from its contract.
#include "PartnersFixture.h"

#include "FaceRecorders.h"
#include "client/faces/KzProductsServices.h"

namespace {

// Exercises the supplier tabs' commands on the data module, with recorders in place of the other
// modules' editors. The fixture seeds one supplier with two contracts and three files and makes it
// the current one, which the commands then work for. A test loads a tab, locates a row where the
// command needs one, runs the command and checks both the tables and the data set. Edits made
// straight in the database stay unknown to a list until LoadTab is called again.
const QString P1 = QStringLiteral("P1");

class ProvideTabCommandsTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        addProvide(P1, me(), QStringLiteral("华东电子"));
        // CO-1 gets a signatory and a document below, CO-2 gets neither. Deleting CO-1 must take
        // its signatory along and leave CO-2 listed.
        for (const char *c : {"CO-1", "CO-2"})
            kzInsertRow(db(), QStringLiteral("Contract"),
                        {{QStringLiteral("Contract_ID"), QString::fromLatin1(c)},
                         {QStringLiteral("Cust_ID"), P1},
                         {QStringLiteral("Contract_SerialNO"), QString::fromLatin1(c)},
                         {QStringLiteral("Contract_Reviewed"), 0}});
        kzInsertRow(db(), QStringLiteral("Contract_Signatory"),
                    {{QStringLiteral("Contract_Signatory_ID"), QStringLiteral("SG-1")},
                     {QStringLiteral("Contract_ID"), QStringLiteral("CO-1")}});
        // F-1 is linked to the supplier, F-2 to contract CO-1, and F-3 to nothing, so F-3 is free
        // to be attached in a test.
        for (const char *f : {"F-1", "F-2", "F-3"})
            kzInsertRow(db(), QStringLiteral("Document_File"),
                        {{QStringLiteral("Document_File_ID"), QString::fromLatin1(f)},
                         {QStringLiteral("Document_File_Name"), QString::fromLatin1(f) + QStringLiteral(".txt")}});
        kzInsertRow(db(), QStringLiteral("Cust_Document_List"),
                    {{QStringLiteral("Cust_Document_List_ID"), QStringLiteral("DL-1")},
                     {QStringLiteral("Cust_ID"), P1},
                     {QStringLiteral("Document_ID"), QStringLiteral("F-1")}});
        kzInsertRow(db(), QStringLiteral("Contract_DocumentList"),
                    {{QStringLiteral("Contract_DocumentList_ID"), QStringLiteral("CD-1")},
                     {QStringLiteral("Contract_ID"), QStringLiteral("CO-1")},
                     {QStringLiteral("Document_ID"), QStringLiteral("F-2")}});
        dm()->GetProvideList(1, {}, {});
        // The list has to be loaded before a row can be located in it.
        ASSERT_TRUE(dm()->ProvideDataSet.Locate(QStringLiteral("Provide_ID"), P1));
    }
};

TEST_P(ProvideTabCommandsTest, AContractReviewedOrReviewedMeanwhileStaysAndAnOpenOneGoesWithItsLinks)
{
    dm()->LoadTab(ptsContract, P1);
    ASSERT_TRUE(dm()->ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("CO-1")));
    // Another session reviews it after the list was read.
    db().exec(QStringLiteral("update Contract set Contract_Reviewed=1 where Contract_ID='CO-1'"));
    // The loaded list still has the contract as open, so this refusal comes from the state in the
    // database. Its text differs from the one expected after the reload, which tells the two
    // checks apart.
    EXPECT_EQ(errorOf([this] { dm()->DeleteContract(); }).toStdString(), "该单据已被审核，不能编辑或删除！");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 2);
    // The list knows it now: refused before the question.
    dm()->LoadTab(ptsContract, P1);
    ASSERT_TRUE(dm()->ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("CO-1")));
    // Drops whatever the first attempt asked, so that the emptiness check covers the second one.
    messages.questions.clear();
    EXPECT_EQ(errorOf([this] { dm()->DeleteContract(); }).toStdString(), "该合同已经审核，不能删除！");
    EXPECT_TRUE(messages.questions.isEmpty());
    // The list still shows the contract as reviewed after this update; without the reload the
    // delete would be refused again.
    db().exec(QStringLiteral("update Contract set Contract_Reviewed=0"));
    dm()->LoadTab(ptsContract, P1);
    ASSERT_TRUE(dm()->ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("CO-1")));
    EXPECT_EQ(errorOf([this] { dm()->DeleteContract(); }).toStdString(), "");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_Signatory")), 0);
    EXPECT_EQ(keysOf(dm()->ContractDataSet, QStringLiteral("Contract_ID")), QStringList{QStringLiteral("CO-2")});
}

TEST_P(ProvideTabCommandsTest, DocumentsAreAttachedAndDetachedFromTheirOwnLinkOnly)
{
    KzDocumentRecording documents;
    dm()->LoadTab(ptsDocument, P1);
    // F-1 comes through the supplier's own link and F-2 through its contract CO-1; F-3 has no link
    // yet.
    ASSERT_EQ(dm()->DocumentDataSet.RecordCount(), 2);
    // The file id the recorder hands back for the new document. NewDocument then adds a link row
    // for it, taking Cust_Document_List from 1 to 2.
    documents.recorder.answer = QStringLiteral("F-3");
    dm()->NewDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Document_List where Cust_ID='P1'")), 2);
    EXPECT_EQ(dm()->DocumentDataSet.RecordCount(), 3);
    // The contract's attachment leaves the contract; the supplier's own stay.
    ASSERT_TRUE(dm()->DocumentDataSet.Locate(QStringLiteral("Document_ID"), QStringLiteral("F-2")));
    // Works on the current row, so the Locate before it decides which link table is touched: F-2
    // goes from Contract_DocumentList, F-1 later from Cust_Document_List.
    dm()->DeleteDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract_DocumentList")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Document_List")), 2);
    ASSERT_TRUE(dm()->DocumentDataSet.Locate(QStringLiteral("Document_ID"), QStringLiteral("F-1")));
    dm()->DeleteDocument();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Document_List")), 1);
    // Detaching removes link rows and not files: all three remain, while the tab is down to F-3.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Document_File")), 3);
    EXPECT_EQ(dm()->DocumentDataSet.RecordCount(), 1);
    EXPECT_EQ(dm()->DocumentDataSet.ChangeCount(), 0);
}

TEST_P(ProvideTabCommandsTest, TheOwningEditorsAreAskedWithTheSuppliersKindAndACancelLeavesNothing)
{
    KzQuoteContractRecording quotes;
    KzProductsFace::standIn().calls.clear();
    dm()->NewQuote();
    ASSERT_EQ(quotes.recorder.quoteRequests.size(), 1);
    EXPECT_EQ(quotes.recorder.quoteRequests.first().QuoteEditType, qetProvide);
    EXPECT_EQ(quotes.recorder.quoteRequests.first().QuoteType, QTNew);
    dm()->NewStock();
    dm()->NewStockback();
    EXPECT_EQ(KzProductsFace::standIn().calls,
              (QStringList{QStringLiteral("ShowStock_OrderEditor 0"), QStringLiteral("ShowStockback_OrderEditor 0")}));
    dm()->NewContract();
    // Compares the first word of the last recorded call, leaving its arguments open.
    EXPECT_EQ(quotes.recorder.calls.last().section(QLatin1Char(' '), 0, 0), QStringLiteral("ShowContractEditor"));
    // A row begun for the editor must be taken back on cancel in all four sets, or a later save
    // could write it.
    for (KzDataSet *rows : {&dm()->QuoteDataSet, &dm()->StockDataSet, &dm()->StockbackDataSet, &dm()->ContractDataSet})
        EXPECT_EQ(rows->ChangeCount(), 0);
    EXPECT_EQ(dm()->StockDataSet.RecordCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Quote")), 0);
}

KZ_PARTNERS_ROADS(ProvideTabCommandsTest);

} // namespace
