// The orders module's document kinds as rows of the document kinds' table
// test (DocumentKinds.h, the check every module's kinds run), offscreen on a
// local SQLite file and on the throwaway PostgreSQL: a customer's sale order
// and sales return each open new through the module's entry point, take two
// lines from the picker, save under the number claimed at save with their
// lines and leave the caller's list clean; reviewed through the module's own
// review they open again read-only and print on their report.
#include <gtest/gtest.h>

#include "DocumentKinds.h"
#include "SetSaleback_OrderFixture.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/orders/SalebackManagerDM.h"
#include "client/orders/SalesManagerDM.h"

namespace {

// A row of the customer window's lists for the new document `id` of CS.
void appendOrdersKindRow(KzDataSet &rows, const QString &table, const QString &id)
{
    rows.Append();
    rows.FieldByName(table + QStringLiteral("_ID")).setAsString(id);
    rows.FieldByName(QStringLiteral("Cust_ID")).setAsString(QStringLiteral("CS"));
    if (rows.FindField(QStringLiteral("Cust_Name")))
        rows.FieldByName(QStringLiteral("Cust_Name")).setAsString(QStringLiteral("客户CS"));
    rows.FieldByName(QStringLiteral("User_Name")).setAsString(QStringLiteral("admin"));
    rows.FieldByName(table + QStringLiteral("_Review")).setAsBoolean(false);
    rows.FieldByName(table + QStringLiteral("_PayMoney")).setAsCurrency(KzMoney());
}

class OrdersDocumentKindsTest : public SetSaleback_OrderFixture
{
protected:
    void SetUp() override
    {
        // The sales return's review posts its amount through the payment
        // module, which the registry makes as the program makes it.
        KzPriorGatheringServices::setMakeDataModule([] { return new TPriorGatheringManagerDMForm(nullptr); });
        SetSaleback_OrderFixture::SetUp();
    }
    void TearDown() override
    {
        SetSaleback_OrderFixture::TearDown();
        KzPriorGatheringServices::setMakeDataModule({});
    }

    QList<KzDocumentKindCase> kinds()
    {
        return {
            {.title = "SaleOrder",
             .table = "Sale_Order",
             .idField = "Sale_Order_ID",
             .numberField = "Sale_Order_SerialNO",
             .reviewField = "Sale_Order_Review",
             .lineTable = "Sale_Order_Detail",
             .firstNumber = "SO0001",
             .print = KzPrintDocument::Sale,
             .party = true,
             .loadList = [this](KzDataSet &, const QString &) { loadList(); },
             .append = [](KzDataSet &rows,
                          const QString &id) { appendOrdersKindRow(rows, QStringLiteral("Sale_Order"), id); },
             .show =
                 [](KzDataSet &rows, bool isNew) {
                     KzSale_OrderEditorRequest request;
                     request.DataSet = &rows;
                     request.EditType = isNew ? SOETNew : SOETEdit;
                     request.Logname = QStringLiteral("InsertLog_Sale");
                     KzSalesFace::get().ShowSale_OrderEditor(request);
                 },
             .review =
                 [](const QString &id) {
                     TSalesManagerDMForm *dm = TSalesManagerDMForm::instance();
                     dm->StockQuestion = [](const QString &) { return true; };
                     dm->GetData(SOTCustomer, KzSaleOrderFilter{});
                     ASSERT_TRUE(dm->Sale_OrderDataSet.Locate(QStringLiteral("Sale_Order_ID"), id));
                     EXPECT_EQ(dm->ReviewSale_Order(), KzReviewOutcome::Done);
                 }},
            {.title = "SalesReturn",
             .table = "Saleback_Order",
             .idField = "Saleback_Order_ID",
             .numberField = "Saleback_Order_SerialNO",
             .reviewField = "Saleback_Order_Review",
             .lineTable = "Saleback_Order_Detail",
             .firstNumber = "TH0001",
             .print = KzPrintDocument::Saleback,
             .party = true,
             .loadList =
                 [](KzDataSet &rows, const QString &) {
                     rows.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSaleback"),
                                                             {QStringLiteral("Saleback_Order.Cust_ID")},
                                                             {QStringLiteral("CS")}));
                 },
             .append = [](KzDataSet &rows,
                          const QString &id) { appendOrdersKindRow(rows, QStringLiteral("Saleback_Order"), id); },
             .show = [](KzDataSet &rows,
                        bool isNew) { kzShowSaleback_OrderEditor(rows, isNew ? SOETNew : SOETEdit, SOTCustomer); },
             .review =
                 [](const QString &id) {
                     TSalebackManagerDMForm *dm = TSalebackManagerDMForm::instance();
                     dm->Search(SOTCustomer, KzDocumentFilter{});
                     ASSERT_TRUE(dm->Saleback_OrderDataSet.Locate(QStringLiteral("Saleback_Order_ID"), id));
                     dm->ReviewSaleback_Order();
                 }},
        };
    }
};

TEST_P(OrdersDocumentKindsTest, ANewDocumentIsSavedWithItsLinesAndOnceReviewedOpensReadOnlyAndPrints)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const KzDocumentKindCase &kind : kinds())
        kzCheckDocumentKind(kind, {db(), *client, list, products, messages.errors});
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Roads, OrdersDocumentKindsTest, SALE_EDIT_ROADS);
