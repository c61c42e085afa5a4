// The products module's document kinds on the kit's one document editor, row
// by row (purchase order, purchase return, storage transfer), offscreen on a
// local SQLite file and on the throwaway PostgreSQL: each opens new through
// its module's entry point, takes two lines from the picker, saves under the
// number claimed at save with its lines and leaves the caller's list clean;
// once reviewed it opens again read-only.
#include <gtest/gtest.h>

#include "PurchaseEditorFixture.h"
#include "client/kit/KzDocumentEditor.h"
#include "client/products/SetProduct_Redressal.h"
#include "client/widgets/KzStoragePicker.h"

namespace {

struct KindRow
{
    const char *title;
    const char *table;
    const char *idField;
    const char *numberField;
    const char *reviewField;
    const char *lineTable;
    // The number the first document of the kind takes.
    const char *firstNumber;
    // The kind has a party (and so a party box) and an amount.
    bool party;
    // The kind's own second warehouse box (a transfer's "to").
    const char *secondWarehouse;
    // The new row as the kind's list window appends it.
    void (*append)(KzDataSet &list, const QString &id);
    // The kind's entry point on the list's current row.
    void (*show)(KzDataSet &list, bool isNew);
};

void appendPurchase(KzDataSet &list, const QString &id, const QString &table)
{
    list.Append();
    list.FieldByName(table + QStringLiteral("_ID")).setAsString(id);
    list.FieldByName(QStringLiteral("Provide_ID")).setAsString(QStringLiteral("S1"));
    list.FieldByName(QStringLiteral("Provide_Name")).setAsString(QStringLiteral("供应商一"));
    list.FieldByName(table + QStringLiteral("_Review")).setAsBoolean(false);
    list.FieldByName(table + QStringLiteral("_PayMoney")).setAsCurrency(KzMoney());
}

const KindRow kKinds[] = {
    {.title = "PurchaseOrder",
     .table = "Stock",
     .idField = "Stock_ID",
     .numberField = "Stock_SerialNO",
     .reviewField = "Stock_Review",
     .lineTable = "Stock_Detail",
     .firstNumber = "CG0001",
     .party = true,
     .secondWarehouse = nullptr,
     .append = [](KzDataSet &list, const QString &id) { appendPurchase(list, id, QStringLiteral("Stock")); },
     .show =
         [](KzDataSet &list, bool isNew) {
             KzStock_OrderEditorRequest request;
             request.OrderDataSet = &list;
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
     .party = true,
     .secondWarehouse = nullptr,
     .append = [](KzDataSet &list, const QString &id) { appendPurchase(list, id, QStringLiteral("Stockback")); },
     .show =
         [](KzDataSet &list, bool isNew) {
             KzStockback_OrderEditorRequest request;
             request.OrderDataSet = &list;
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
     .party = false,
     .secondWarehouse = "Edit_To",
     .append =
         [](KzDataSet &list, const QString &id) {
             list.Append();
             list.FieldByName(QStringLiteral("Product_Redressal_ID")).setAsString(id);
             list.FieldByName(QStringLiteral("Product_Redressal_Date"))
                 .setAsDateTime(QDateTime(QDate(2026, 12, 14), QTime()));
             list.FieldByName(QStringLiteral("Product_Redressal_Maker")).setAsString(QStringLiteral("admin"));
             list.FieldByName(QStringLiteral("Product_Redressal_Review")).setAsBoolean(false);
         },
     .show = [](KzDataSet &list, bool) { kzShowProduct_RedressalEditor(list); }},
};

class DocumentKindsTest : public PurchaseEditorFixture
{
protected:
    static QString field(const char *name) { return QString::fromLatin1(name); }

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

    // Shows the kind's editor on the list's current row; `act` works in it
    // and a dialog still open afterwards is cancelled.
    void openEditor(const KindRow &kind, bool isNew, const std::function<void(KzDocumentEditor *)> &act)
    {
        bool shown = false;
        auto watch = whenEditorShows<KzDocumentEditor>([&](KzDocumentEditor *dialog) {
            shown = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->KzButton2->click();
        });
        kind.show(list, isNew);
        EXPECT_TRUE(shown);
    }
    void checkKind(const KindRow &row);
};

TEST_P(DocumentKindsTest, ANewDocumentIsSavedWithItsLinesAndOnceReviewedOpensReadOnly)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const KindRow &row : kKinds) {
        SCOPED_TRACE(row.title);
        list.Close();
        messages.errors.clear();
        products.picks.clear();
        checkKind(row);
    }
}

void DocumentKindsTest::checkKind(const KindRow &row)
{
    const auto kind = [&row]() -> const KindRow & { return row; };
    loadList(field(kind().table));
    const QString id = QStringLiteral("NEW-1");
    kind().append(list, id);
    openEditor(row, true, [&](KzDocumentEditor *dialog) {
        EXPECT_EQ(dialog->Edit_Party != nullptr, kind().party);
        EXPECT_EQ(dialog->Edit_Money != nullptr, kind().party);
        EXPECT_TRUE(dialog->Edit_SerialNO->isReadOnly());
        KzStoragePicker(client->StockServices()).SetStorageNameByID(dialog->Edit_StorageName, QStringLiteral("W1"));
        Q_EMIT dialog->Edit_StorageName->activated(dialog->Edit_StorageName->currentIndex());
        if (kind().secondWarehouse) {
            auto *to = dialog->findChild<QComboBox *>(field(kind().secondWarehouse));
            ASSERT_NE(to, nullptr);
            to->setCurrentIndex(to->findText(QStringLiteral("仓库二")));
            Q_EMIT to->activated(to->currentIndex());
        }
        products.nextPick = {{QStringLiteral("P1"), money("2"), money("10")},
                             {QStringLiteral("P2"), money("1"), money("20")}};
        dialog->AddProduct->trigger();
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 2);
        // The lines hold the warehouse.
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        dialog->KzButton1->click();
        EXPECT_FALSE(dialog->isVisible()) << messages.errors.join(u'|').toStdString();
    });
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(stored(field(kind().table), id, field(kind().numberField)).toString(),
              QString::fromLatin1(kind().firstNumber));
    EXPECT_EQ(storedCount(field(kind().lineTable), field(kind().idField), id), 2);
    EXPECT_EQ(list.ChangeCount(), 0);
    EXPECT_EQ(kzFieldText(list, field(kind().idField)), id);

    db().exec(QStringLiteral("update %1 set %2 = 1").arg(field(kind().table), field(kind().reviewField)));
    loadList(field(kind().table));
    ASSERT_TRUE(list.Locate(field(kind().idField), id));
    openEditor(row, false, [&](KzDocumentEditor *dialog) {
        EXPECT_FALSE(dialog->AddProduct->isEnabled());
        EXPECT_FALSE(dialog->DeleteProduct->isEnabled());
        EXPECT_TRUE(dialog->Edit_SerialNO->isReadOnly());
        EXPECT_TRUE(dialog->Edit_Memo->isReadOnly());
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        if (dialog->Edit_Party) {
            EXPECT_TRUE(dialog->Edit_Party->isReadOnly());
        }
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 2);
    });
    EXPECT_EQ(list.ChangeCount(), 0);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Roads, DocumentKindsTest, PURCHASE_EDIT_ROADS);
