// The product data module's delayed detail loads after a move in a list,
// the panels it shows and hides, the stock commands' refresh of the listed
// total, and the questions of its deletes answered No.
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include "ProductDMTestClient.h"
#include "client/products/ProductCommandNames.h"
#include "client/products/Product_ChangeStorage.h"
#include "common/dataset/KzField.h"

namespace {

// Drives the product data module through moves in its lists and through its commands, with its
// real timers running. SetUp() stores one product that keeps stock and serials and one that keeps
// none, hooks the panel callbacks and lists both by a search. A test moves with Locate(), waits in
// settled() until the timer has run out, and then reads the detail dataset: Timer1 stands before
// the stock rows, Timer3 before the serials and Timer2 before the warehouse rights. Commands are
// triggered as actions, with dialogs and questions answered by the fixture.
class ProductManagerDMEventsTest : public ProductDMTestClient
{
protected:
    void SetUp() override
    {
        ProductDMTestClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addStorage(db(), QStringLiteral("W-A"), QStringLiteral("甲仓库"));
        addProduct(db(), QStringLiteral("P-STOCK"), QStringLiteral("事件-库存"), money("2"), true, true);
        addProduct(db(), QStringLiteral("P-NONE"), QStringLiteral("事件-服务"), money("2"), false);
        addStock(db(), QStringLiteral("N-A"), QStringLiteral("P-STOCK"), QStringLiteral("W-A"), money("3"));
        // The one serial carries 3 units, matching the stock row's amount.
        addSerial(db(), QStringLiteral("N-A"), QStringLiteral("SN-1"), 3);
        // Hooked up before the search, so that panel changes from the first listing on reach the
        // fields below.
        module().ShowStockPanel = [this](bool shown) { stockPanel = shown; };
        module().ShowSerialPanel = [this](bool shown) { serialPanel = shown; };
        module().SearchProduct(QStringLiteral("事件"));
    }
    // Runs the event loop until the timer is inactive, or gives false after 5 seconds. A timer
    // that was never started counts as settled at once, so a test that expects a load has to check
    // isActive() first.
    static bool settled(QTimer *timer)
    {
        return QTest::qWaitFor([timer] { return !timer->isActive(); }, 5000);
    }

    // Empty until the module calls back. An empty value equals neither true nor false, so a
    // callback that never came fails the comparison even where false is expected.
    std::optional<bool> stockPanel;
    std::optional<bool> serialPanel;
};

TEST_P(ProductManagerDMEventsTest, AMoveLoadsTheStockRowsAndSerialsOfAStockKeepingProduct)
{
    struct Case
    {
        const char *product;
        bool stock;
        bool serial;
    };
    const QList<Case> cases = {{"P-STOCK", true, true}, {"P-NONE", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.product);
        // Drops the stock rows of the case before. Without this the Active() check for P-NONE
        // could see P-STOCK's rows instead of proving that nothing was loaded.
        module().Product_NumDataSet.Close();
        ASSERT_TRUE(module().Product_DataSet.Locate(QStringLiteral("Product_ID"), QString::fromLatin1(c.product)));
        EXPECT_EQ(stockPanel, c.stock);
        EXPECT_EQ(serialPanel, c.serial);
        // Only the product that keeps stock starts the delayed load.
        EXPECT_EQ(module().Timer1->isActive(), c.stock);
        ASSERT_TRUE(settled(module().Timer1));
        if (!c.stock) {
            EXPECT_FALSE(module().Product_NumDataSet.Active());
            continue;
        }
        ASSERT_EQ(module().Product_NumDataSet.RecordCount(), 1);
        EXPECT_EQ(module().Product_NumDataSet.FieldByName(QStringLiteral("Product_Storage_Name")).AsString(),
                  QStringLiteral("甲仓库"));
        // Serials belong to a stock row, so this timer is waited for only after the stock rows are
        // in.
        ASSERT_TRUE(settled(module().Timer3));
        ASSERT_EQ(module().Product_Serial_DataSet.RecordCount(), 1);
        EXPECT_EQ(module().Product_Serial_DataSet.FieldByName(QStringLiteral("Product_ID")).AsString(),
                  QStringLiteral("P-STOCK"));
    }
}

TEST_P(ProductManagerDMEventsTest, AMoveAmongWarehousesLoadsWhoMayUseTheWarehouse)
{
    // The user row holds the department's lookup id D-1. The rights list is expected to show the
    // text behind it.
    exec(
        QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-1', 'Department', '仓储部')"));
    exec(QStringLiteral("insert into Users (User_ID, User_Name, Department) values ('U-1', '保管员', 'D-1')"));
    kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-1")},
                 {QStringLiteral("User_ID"), QStringLiteral("U-1")},
                 {QStringLiteral("Product_Storage_ID"), QStringLiteral("W-A")}});
    // Loads the warehouse list, which has to hold W-A before Locate() can move to it.
    module().InitData();
    ASSERT_TRUE(module().Multi_StorageDataSet.Locate(QStringLiteral("Product_Storage_ID"), QStringLiteral("W-A")));
    ASSERT_TRUE(settled(module().Timer2));
    KzDataSet &rights = module().Storage_RightDataSet;
    ASSERT_EQ(rights.RecordCount(), 1);
    EXPECT_EQ(rights.FieldByName(QStringLiteral("User_Name")).AsString(), QStringLiteral("保管员"));
    EXPECT_EQ(rights.FieldByName(QStringLiteral("DepartmentName")).AsString(), QStringLiteral("仓储部"));
}

// Whatever the stock dialog did, the listed product shows the total of the
// stock rows shown afterwards.
TEST_P(ProductManagerDMEventsTest, TheStockCommandsRefreshTheListedTotal)
{
    addStorage(db(), QStringLiteral("W-B"), QStringLiteral("乙仓库"));
    ASSERT_TRUE(module().Product_DataSet.Locate(QStringLiteral("Product_ID"), QStringLiteral("P-STOCK")));
    QList<TChangeStorageType> kinds;
    // Runs inside each trigger() in place of the modal loop. The cast holds because the two
    // commands triggered below open the stock dialog.
    dialogs.set([&](TSetForm &dialog) {
        auto &stock = static_cast<TProduct_ChangeStorageForm &>(dialog);
        kinds << stock.ChangeStorageType;
        // The first call makes the W-B stock row, the second finds it again. Afterwards the module
        // stands on W-B, while the listed total must still count W-A.
        module().PositionOnStorage(QStringLiteral("W-B"));
        // A dataset never opened stands for a movement without serials.
        KzDataSet none;
        module().SaveChangeStorageInfo(money("4"), stock.ChangeStorageType == CSTStock ? money("5") : money("-1"),
                                       QStringLiteral("W-B"), QStringLiteral("乙仓库"), QString(), none);
    });
    module().Action(QLatin1String(KzProductCommand::ChangeStorage_Stock))->trigger();
    module().Action(QLatin1String(KzProductCommand::ChangeStorage_Shipment))->trigger();
    // Each command opened the dialog once, with its own kind.
    EXPECT_EQ(kinds, (QList<TChangeStorageType>{CSTStock, CSTShipment}));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // 3 in 甲, 5 - 1 in 乙.
    EXPECT_EQ(module().Product_DataSet.FieldByName(QStringLiteral("Product_Num_Amount")).AsCurrency().toString(),
              money("7").toString());
    // The new total is only shown. It must not wait in the product list as a change to be saved.
    EXPECT_EQ(module().Product_DataSet.ChangeCount(), 0);
}

TEST_P(ProductManagerDMEventsTest, DeletesAnsweredNoChangeNothing)
{
    messages.answer = KzClientMessages::No;
    ProductTypeTestTree t;
    addType(QStringLiteral("A"), QStringLiteral("甲类"), QStringLiteral("1"));
    // DeleteType works on the tree's current item, so a node other than the root has to be
    // selected for the question to come up.
    t.tree.setCurrentItem(t.add(QStringLiteral("A"), QStringLiteral("甲类"), QStringLiteral("1")));
    module().TypeTree = &t.tree;
    module().InitData();
    module().SearchProduct(QStringLiteral("事件"));
    // Together with the search above this gives each of the three commands a current row to ask
    // about.
    ASSERT_TRUE(module().Multi_StorageDataSet.Locate(QStringLiteral("Product_Storage_ID"), QStringLiteral("W-A")));
    for (const char *command :
         {KzProductCommand::DeleteType, KzProductCommand::DeleteProduct, KzProductCommand::DeleteMulti_Storage})
        module().Action(QString::fromLatin1(command))->trigger();
    // One question for each command, in the order triggered.
    EXPECT_EQ(messages.questions,
              (QStringList{kzUiText(QStringLiteral("ProductManagerForm_DeleteTypeQuery")),
                           kzUiText(QStringLiteral("ProductManagerForm_DeleteProductQuestion")),
                           kzUiText(QStringLiteral("Multi_StorageEditForm_Question"))}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Type")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Storage where Product_Storage_ID='W-A'")), 1);
    EXPECT_EQ(t.tree.topLevelItem(0)->childCount(), 1);
}

// Both databases run the same tests, since the loads and totals come from their queries.
INSTANTIATE_TEST_SUITE_P(Roads, ProductManagerDMEventsTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
