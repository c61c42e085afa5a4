// The products module's document kinds on the kit's one document editor, row
// by row (purchase order, purchase return, storage transfer), offscreen on a
// local SQLite file and on the throwaway PostgreSQL, through the shared
// kinds check (DocumentKinds.h): each opens new through its module's entry
// point, takes two lines from the picker, saves under the number claimed at
// save with its lines and leaves the caller's list clean; once reviewed it
// opens again read-only and prints on its report (the transfer through its
// module's own review). The other modules' kinds run the same check from
// their own tests.
#include <gtest/gtest.h>

#include "DocumentKinds.h"
#include "PurchaseEditorFixture.h"
#include "client/kit/KzDocumentEditor.h"
#include "client/products/Product_RedressalManagerDM.h"
#include "client/products/SetProduct_Redressal.h"

namespace {

void appendPurchaseKindRow(KzDataSet &list, const QString &id, const QString &table)
{
    list.Append();
    list.FieldByName(table + QStringLiteral("_ID")).setAsString(id);
    list.FieldByName(QStringLiteral("Provide_ID")).setAsString(QStringLiteral("S1"));
    list.FieldByName(QStringLiteral("Provide_Name")).setAsString(QStringLiteral("供应商一"));
    list.FieldByName(table + QStringLiteral("_Review")).setAsBoolean(false);
    list.FieldByName(table + QStringLiteral("_PayMoney")).setAsCurrency(KzMoney());
}

// The caller's list: every stored document of the table.
void loadKindList(KzDataSet &list, const TestMainDb &db, const QString &table)
{
    list.setData(queryDb(db, QStringLiteral("select * from %1 order by %1_ID").arg(table)));
}

class DocumentKindsTest : public PurchaseEditorFixture
{
protected:
    void SetUp() override
    {
        PurchaseEditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        TSystemOptions *options = client->SystemOptions();
        options->RedressalNOPrefix = QStringLiteral("DB");
        options->RedressalNOLength = 4;
        options->AutoCreateRedressal_SerialNO = true;
    }

    // The products module's kinds: purchase order, purchase return, storage
    // transfer.
    QList<KzDocumentKindCase> kinds()
    {
        const auto load = [this](const char *table) {
            return [this, table](KzDataSet &rows, const QString &) {
                loadKindList(rows, db(), QString::fromLatin1(table));
            };
        };
        return {
            {.title = "PurchaseOrder",
             .table = "Stock",
             .idField = "Stock_ID",
             .numberField = "Stock_SerialNO",
             .reviewField = "Stock_Review",
             .lineTable = "Stock_Detail",
             .firstNumber = "CG0001",
             .print = KzPrintDocument::Stock,
             .party = true,
             .loadList = load("Stock"),
             .append = [](KzDataSet &rows,
                          const QString &id) { appendPurchaseKindRow(rows, id, QStringLiteral("Stock")); },
             .show =
                 [](KzDataSet &rows, bool isNew) {
                     KzStock_OrderEditorRequest request;
                     request.OrderDataSet = &rows;
                     request.Type = isNew ? SOTNew : SOTEdit;
                     kzShowStock_OrderEditor(request);
                 }},
            {.title = "PurchaseReturn",
             .table = "Stockback",
             .idField = "Stockback_ID",
             .numberField = "Stockback_SerialNO",
             .reviewField = "Stockback_Review",
             .lineTable = "Stockback_Detail",
             .firstNumber = "TH0001",
             .print = KzPrintDocument::Stockback,
             .party = true,
             .loadList = load("Stockback"),
             .append = [](KzDataSet &rows,
                          const QString &id) { appendPurchaseKindRow(rows, id, QStringLiteral("Stockback")); },
             .show =
                 [](KzDataSet &rows, bool isNew) {
                     KzStockback_OrderEditorRequest request;
                     request.OrderDataSet = &rows;
                     request.Type = isNew ? TStockback_OrderType(SOTNew) : TStockback_OrderType(SOTEdit);
                     kzShowStockback_OrderEditor(request);
                 }},
            {.title = "StorageTransfer",
             .table = "Product_Redressal",
             .idField = "Product_Redressal_ID",
             .numberField = "Product_Redressal_NO",
             .reviewField = "Product_Redressal_Review",
             .lineTable = "Product_Redressal_Detail",
             .firstNumber = "DB0001",
             .print = KzPrintDocument::Redressal,
             .party = false,
             .secondWarehouse = "Edit_To",
             .loadList = load("Product_Redressal"),
             .append =
                 [](KzDataSet &rows, const QString &id) {
                     rows.Append();
                     rows.FieldByName(QStringLiteral("Product_Redressal_ID")).setAsString(id);
                     rows.FieldByName(QStringLiteral("Product_Redressal_Date"))
                         .setAsDateTime(QDateTime(QDate(2026, 12, 14), QTime()));
                     rows.FieldByName(QStringLiteral("Product_Redressal_MakerUserID"))
                         .setAsString(DM_ClientForm->User_ID());
                     rows.FieldByName(QStringLiteral("Product_Redressal_Maker")).setAsString(QStringLiteral("admin"));
                     rows.FieldByName(QStringLiteral("Product_Redressal_Review")).setAsBoolean(false);
                 },
             .show = [](KzDataSet &rows, bool) { kzShowProduct_RedressalEditor(rows); },
             .review =
                 [this](const QString &id) {
                     // The module asks before it reviews: Yes.
                     messages.answer = KzClientMessages::Yes;
                     TProduct_RedressalManagerDMForm *dm = TProduct_RedressalManagerDMForm::instance();
                     dm->StockQuestion = [](const QString &) { return true; };
                     KzDocumentFilter all;
                     all.State = 2;
                     dm->Search(all);
                     ASSERT_TRUE(dm->MainDataSet.Locate(QStringLiteral("Product_Redressal_ID"), id));
                     EXPECT_EQ(dm->ReviewExecute(), KzReviewOutcome::Done);
                 }},
        };
    }
};

TEST_P(DocumentKindsTest, ANewDocumentIsSavedWithItsLinesAndOnceReviewedOpensReadOnlyAndPrints)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const KzDocumentKindCase &kind : kinds())
        kzCheckDocumentKind(kind, {db(), *client, list, products, messages.errors});
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Roads, DocumentKindsTest, PURCHASE_EDIT_ROADS);
