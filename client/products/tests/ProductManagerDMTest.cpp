// The product data module on a local SQLite file and on the throwaway
// PostgreSQL: manual movements (amounts, average cost, journal, serials, a
// failure rolling everything back), the deletes and their refusals, the type
// editor's save, keyword searches, warehouse rights and the stock-limit lists.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ProductDMTestClient.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/products/SetProductType.h"
#include "common/dataset/KzField.h"

namespace {

// Checks the product data module against a real database: a test stores rows, has the module list
// them, calls an operation and compares both the tables and the module's own datasets. Movements
// go through move(), which positions the module on the stock row and then saves, so the product
// has to be listed first. Questions are answered by messages.answer, and refusals are read from
// errorOf() or messages.errors, depending on how the operation reports them. Tests that loop over
// cases share one database, so they remove or cancel what a case leaves before the next.
const QString kProduct = QStringLiteral("P-MOVE");
const QString kStorage = QStringLiteral("W-MAIN");
const QString kStorageName = QStringLiteral("主仓库");

// A movement as typed. The sign of num decides the direction: "10" goes in, "-4" goes out. The
// price is the purchase price on the way in and the selling price on the way out.
struct Move
{
    const char *num;
    const char *price;
};

// What the journal keeps of a movement. Going in, cost is the typed price and price is the
// product's own Product_Price; going out, cost is the product's average cost and price is the
// typed one. So 10 in at 5 for a product priced 3 gives 10, 5, 3, and 4 out at 9 with an average
// of 6.5 gives -4, 6.5, 9.
struct JournalRow
{
    const char *num;
    const char *cost;
    const char *price;
};

class ProductManagerDMTest : public ProductDMTestClient
{
protected:
    void SetUp() override
    {
        ProductDMTestClient::SetUp();
        // A skip or fatal failure raised in the base SetUp() ends only that function, so it is
        // checked before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStorage(db(), kStorage, kStorageName);
    }

    // One movement of the listed product in the warehouse, as the stock
    // dialog hands it over.
    void move(const Move &m, const KzDataSet &serials)
    {
        // Finds or makes the stock row the save works on. A failing ASSERT leaves move() only; the
        // test that called it runs on.
        ASSERT_FALSE(module().PositionOnStorage(kStorage).isEmpty());
        // The price goes before the quantity here, the reverse of the order in Move.
        module().SaveChangeStorageInfo(money(m.price), money(m.num), kStorage, kStorageName, QStringLiteral("memo"),
                                       serials);
    }
    // Passes a dataset that was never opened, which stands for no serials.
    void move(const Move &m)
    {
        KzDataSet none;
        move(m, none);
    }
    // Gives quantity, cost and price of each journal row as texts. The order follows the row ids,
    // which need not be the order of the movements, so a caller with several rows sorts before
    // comparing.
    QList<QStringList> storedJournal()
    {
        const KzDataPacket rows = queryDb(
            db(),
            QStringLiteral("select Product_Num, Product_Cost, Product_Price, Product_Storage_Name, Product_Name, "
                           "Product_ChangeStorage from Product_ChangeStorage order by Product_ChangeStorage_ID"));
        QList<QStringList> out;
        for (int r = 0; r < rows.rows.size(); ++r)
            out << QStringList{moneyAt(rows, r, 0).toString(), moneyAt(rows, r, 1).toString(),
                               moneyAt(rows, r, 2).toString()};
        return out;
    }
    // Serial rows of a stock row: name -> units.
    QMap<QString, int> storedSerials(const QString &stockRow)
    {
        const KzDataPacket rows =
            queryDb(db(),
                    QStringLiteral("select Product_Serial_Name, Product_Serial_Num from Product_Serial "
                                   "where Product_Num_ID=%1")
                        .arg(p(1)),
                    {stockRow});
        // Keyed by name, so two rows of one name would show as one. A test that cares about
        // doubled rows has to count them as well.
        QMap<QString, int> out;
        for (qsizetype r = 0; r < rows.rows.size(); ++r)
            out.insert(rows.rows.cell(r, 0).toString(), rows.rows.cell(r, 1).toInt());
        return out;
    }
    QString stockRowID()
    {
        const KzDataPacket rows = queryDb(
            db(),
            QStringLiteral("select Product_Num_ID from Product_Num where Product_ID=%1 and Product_Storage_ID=%2")
                .arg(p(1), p(2)),
            {kProduct, kStorage});
        // Empty when the product has no row in the main warehouse yet.
        return rows.rows.isEmpty() ? QString() : rows.rows.cell(0, 0).toString();
    }
    // A serial list as the serial dialog hands it back.
    static void serialList(KzDataSet &list, const QList<QPair<QString, int>> &items)
    {
        list.CreateDataSet({{QStringLiteral("Product_Serial_Name"), KzFieldType::String, 100},
                            {QStringLiteral("Product_Serial_Num"), KzFieldType::Integer}});
        for (const auto &[name, num] : items) {
            list.Append();
            list.FieldByName(QStringLiteral("Product_Serial_Name")).setAsString(name);
            list.FieldByName(QStringLiteral("Product_Serial_Num")).setAsInteger(num);
            // Each row is posted, so the list handed over has no edit still open.
            list.Post();
        }
    }
};

// Amounts, cost and journal after a series of movements; the signed quantity
// alone decides in or out.
TEST_P(ProductManagerDMTest, MovementsKeepAmountAverageCostAndJournal)
{
    // One series of movements, run on a fresh product. startCost serves as the product's
    // Product_Price too, which is where the journal's price of an incoming movement comes from.
    struct Case
    {
        const char *name;
        const char *startAmount; // nullptr: no stock row yet
        const char *startCost;
        QList<Move> moves;
        const char *amount;
        const char *cost;
        QList<JournalRow> journal;
    };
    // Stock coming in averages the cost by amount: 10 at 5 and 10 at 8 give (50 + 80) / 20 = 6.5,
    // and 10 at 2 with 10 more at 4 give (20 + 40) / 20 = 3. Stock going out leaves the cost
    // alone, even where the amount falls below zero: 3 - 5 = -2 at the old cost of 2.
    const QList<Case> cases = {
        {"in on a total of 0 takes the in-price", nullptr, "3", {{"10", "5"}}, "10", "5", {{"10", "5", "3"}}},
        // No stock to average with: a stored -q receiving q costs the in-price.
        {"in on a total of -q", "-10", "3", {{"10", "5"}}, "0", "5", {{"10", "5", "3"}}},
        {"10 at 5 then 10 at 8",
         "0",
         "1",
         {{"10", "5"}, {"10", "8"}},
         "20",
         "6.5",
         {{"10", "5", "1"}, {"10", "8", "1"}}},
        {"then 4 out at 9",
         "0",
         "1",
         {{"10", "5"}, {"10", "8"}, {"-4", "9"}},
         "16",
         "6.5",
         {{"10", "5", "1"}, {"10", "8", "1"}, {"-4", "6.5", "9"}}},
        {"out below zero", "3", "2", {{"-5", "9"}}, "-2", "2", {{"-5", "2", "9"}}},
        // A negative quantity typed with stock in arrives here as out ...
        {"negative quantity with stock in", "10", "2", {{"-3", "7"}}, "7", "2", {{"-3", "2", "7"}}},
        // ... and one typed with stock out as in, which averages.
        {"negative quantity with stock out", "10", "2", {{"10", "4"}}, "20", "3", {{"10", "4", "2"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stores the same product id again, so the journal, the stock rows and the
        // product of the last case go first.
        exec(QStringLiteral("delete from Product_ChangeStorage"));
        exec(QStringLiteral("delete from Product_Num"));
        exec(QStringLiteral("delete from Product"));
        addProduct(db(), kProduct, QStringLiteral("移动商品"), money(c.startCost));
        // The cost changes with the movements while this price does not. In the second movement of
        // "10 at 5 then 10 at 8" the cost is already 5, yet the journal's price is still 1.
        setProductField(kProduct, QStringLiteral("Product_Price"), QVariant::fromValue(money(c.startCost)));
        // Without a start amount there is no stock row, and the first move() has to make it.
        if (c.startAmount)
            addStock(db(), QStringLiteral("N-START"), kProduct, kStorage, money(c.startAmount));
        listProduct(QStringLiteral("移动商品"));
        for (const Move &m : c.moves)
            move(m);
        // The row's id is looked up after the movements, since it may have been made by them.
        EXPECT_EQ(amountOf(stockRowID()).toString(), money(c.amount).toString());
        EXPECT_EQ(costOf(db(), kProduct).toString(), money(c.cost).toString());
        QList<QStringList> expected;
        for (const JournalRow &j : c.journal)
            expected << QStringList{money(j.num).toString(), money(j.cost).toString(), money(j.price).toString()};
        QList<QStringList> stored = storedJournal();
        // Both sides are sorted as text, so the comparison depends neither on the order of the ids
        // nor on the order the case lists its rows in.
        std::sort(stored.begin(), stored.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(stored, expected);
        // The window's lists follow: the stock row, the journal, the cost.
        EXPECT_EQ(module().Product_NumDataSet.FieldByName(QStringLiteral("Product_Num_Amount")).AsCurrency().toString(),
                  money(c.amount).toString());
        // The journal row is stored already. Left pending in the list it would be saved a second
        // time with the next movement.
        EXPECT_EQ(module().ChangeStorage_DataSet.ChangeCount(), 0);
        EXPECT_EQ(module().Product_DataSet.FieldByName(QStringLiteral("Product_Cost")).AsCurrency().toString(),
                  money(c.cost).toString());
    }
}

TEST_P(ProductManagerDMTest, JournalRowCopiesTheProductAndTheServerDate)
{
    // The product refers to its type by id, while the journal row is expected to hold the type's
    // name as a copy.
    addType(QStringLiteral("T-1"), QStringLiteral("打印机类"), QStringLiteral("1"));
    addProduct(db(), kProduct, QStringLiteral("激光打印机"), money("100"));
    // Type and spec are stored before the product is listed, so that they are there when the
    // module reads it.
    setProductField(kProduct, QStringLiteral("Product_Type_ID"), QStringLiteral("T-1"));
    setProductField(kProduct, QStringLiteral("Product_Spec"), QStringLiteral("A4"));
    listProduct(QStringLiteral("激光打印机"));
    move({"2", "90"});
    const KzDataPacket rows =
        queryDb(db(),
                QStringLiteral("select Product_Type, Product_Spec, Product_Name, Product_Storage_Name, Product_Memo, "
                               "Product_ChangeStorage, Product_SerialNO from Product_ChangeStorage"));
    ASSERT_EQ(rows.rows.size(), 1);
    // The indexes below follow the column order of the select.
    const KzRow row = rows.rows.value(0);
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("打印机类"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("A4"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("激光打印机"));
    EXPECT_EQ(row.value(3).toString(), kStorageName);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("memo"));
    // Only the date is compared, so the time of day within the stored value does not matter.
    EXPECT_EQ(row.value(5).toDateTime().date(), today());
    EXPECT_EQ(row.value(6).toString(), QStringLiteral("NO-激光打印机"));
    EXPECT_EQ(module().ChangeStorage_DataSet.RecordCount(), 1);
}

// Serials merge into the stock row's: a known name adds (or takes away) its
// units, a new one is appended.
TEST_P(ProductManagerDMTest, SerialsMergeIntoTheStockRow)
{
    addProduct(db(), kProduct, QStringLiteral("序列号商品"), money("1"), true, true);
    // The row starts with 1 unit, held by SN-A, so amount and serial units agree before the first
    // movement.
    addStock(db(), QStringLiteral("N-S"), kProduct, kStorage, money("1"));
    addSerial(db(), QStringLiteral("N-S"), QStringLiteral("SN-A"), 1);
    listProduct(QStringLiteral("序列号商品"));

    KzDataSet in;
    // SN-A is known and goes from 1 to 2, SN-B is new and comes with 2. The units add up to the
    // movement's 3, and the stock row then holds 4.
    serialList(in, {{QStringLiteral("SN-A"), 1}, {QStringLiteral("SN-B"), 2}});
    move({"3", "5"}, in);
    EXPECT_EQ(storedSerials(QStringLiteral("N-S")),
              (QMap<QString, int>{{QStringLiteral("SN-A"), 2}, {QStringLiteral("SN-B"), 2}}));

    KzDataSet out;
    // Units are listed as positive numbers on the way out too. The negative quantity of the
    // movement is what makes them count down.
    serialList(out, {{QStringLiteral("SN-B"), 2}});
    move({"-2", "9"}, out);
    // A serial used up stays as a row with 0 units. The amount is 1 + 3 - 2 = 2, the same as the
    // units left on SN-A.
    EXPECT_EQ(storedSerials(QStringLiteral("N-S")),
              (QMap<QString, int>{{QStringLiteral("SN-A"), 2}, {QStringLiteral("SN-B"), 0}}));
    EXPECT_EQ(amountOf(QStringLiteral("N-S")).toString(), money("2").toString());
    // The module shows the stock row's serials as stored.
    EXPECT_EQ(module().Product_Serial_DataSet.RecordCount(), 2);
}

// A movement failing at any save leaves amount, cost, journal and serials as
// they were, and nothing of it pending for the next movement.
TEST_P(ProductManagerDMTest, AFailingMovementRollsEverythingBack)
{
    struct Case
    {
        const char *name;
        const char *table;
    };
    // Each name is a table whose insert is made to fail, so the movement breaks off at a different
    // save in each round.
    const QList<Case> cases = {{"journal", "Product_ChangeStorage"}, {"serials", "Product_Serial"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString product = kProduct + QLatin1String(c.table);
        exec(QStringLiteral("delete from Product_ChangeStorage"));
        addProduct(db(), kProduct, QStringLiteral("失败商品"), money("5"), true, true);
        addStock(db(), QStringLiteral("N-F"), kProduct, kStorage, money("10"));
        listProduct(QStringLiteral("失败商品"));
        // Opens the journal list before the failure, so that a row wrongly left in it would show
        // in the counts below.
        module().LoadJournal(std::nullopt);

        // Sets a trigger that makes every insert into this table fail. It stays in force until it
        // is dropped further down.
        failOn(QString::fromLatin1(c.table), QStringLiteral("insert"));
        KzDataSet serials;
        // The movement has to bring a new serial, otherwise nothing would be inserted into
        // Product_Serial and the second case could not fail.
        serialList(serials, {{QStringLiteral("SN-F"), 10}});
        const QString error = errorOf([&] { move({"10", "8"}, serials); });
        EXPECT_FALSE(error.isEmpty());
        // 10 more at 8 would have made the amount 20 and the cost 6.5. Both have to read as
        // before, whichever save failed.
        EXPECT_EQ(amountOf(QStringLiteral("N-F")).toString(), money("10").toString());
        EXPECT_EQ(costOf(db(), kProduct).toString(), money("5").toString());
        EXPECT_EQ(count(QStringLiteral("select count(*) from Product_ChangeStorage")), 0);
        EXPECT_TRUE(storedSerials(QStringLiteral("N-F")).isEmpty());
        // On screen: the stored amount, no journal row, nothing pending.
        EXPECT_EQ(module().Product_NumDataSet.FieldByName(QStringLiteral("Product_Num_Amount")).AsCurrency().toString(),
                  money("10").toString());
        EXPECT_EQ(module().ChangeStorage_DataSet.RecordCount(), 0);
        EXPECT_EQ(module().ChangeStorage_DataSet.ChangeCount(), 0);
        EXPECT_EQ(module().Product_DataSet.FieldByName(QStringLiteral("Product_Cost")).AsCurrency().toString(),
                  money("5").toString());

        // The next movement saves its own journal row only.
        exec(db().type() == TKzDBType::ADO
                 ? QStringLiteral("drop trigger kz_fail_%1_insert on %2")
                       .arg(QString::fromLatin1(c.table).toLower(), QString::fromLatin1(c.table))
                 : QStringLiteral("drop trigger kz_fail_%1_insert").arg(QString::fromLatin1(c.table).toLower()));
        // Goes through without serials. A journal row left pending by the failed movement would be
        // saved along with this one and make the count 2; the amount likewise is 10 + 1, not 21.
        move({"1", "5"});
        EXPECT_EQ(count(QStringLiteral("select count(*) from Product_ChangeStorage")), 1);
        EXPECT_EQ(amountOf(QStringLiteral("N-F")).toString(), money("11").toString());

        // The next round stores the same product and stock row ids again. The journal is cleared
        // at the top of the loop.
        exec(QStringLiteral("delete from Product_Serial"));
        exec(QStringLiteral("delete from Product_Num"));
        exec(QStringLiteral("delete from Product"));
    }
}

// A stock row gone meanwhile is refused with the module's message.
TEST_P(ProductManagerDMTest, AMovementOnAVanishedStockRowIsRefused)
{
    addProduct(db(), kProduct, QStringLiteral("消失商品"), money("5"));
    listProduct(QStringLiteral("消失商品"));
    // Makes the stock row, which is then deleted behind the module's back while the module still
    // stands on it.
    ASSERT_FALSE(module().PositionOnStorage(kStorage).isEmpty());
    exec(QStringLiteral("delete from Product_Num"));
    KzDataSet none;
    EXPECT_EQ(errorOf([&] {
                  // Called directly rather than through move(), which would position again and
                  // make the missing row anew, so that nothing would be refused.
                  module().SaveChangeStorageInfo(money("5"), money("1"), kStorage, kStorageName, QString(), none);
              }),
              kzUiText(QStringLiteral("ProductManagerForm_ProductStorageNotExisted")));
    // Neither a journal row nor a new cost may remain from the refused movement.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_ChangeStorage")), 0);
    EXPECT_EQ(costOf(db(), kProduct).toString(), money("5").toString());
}

// The warehouse rule makes the stock row once, in a unit of its own, and
// positions the module's stock rows on it.
TEST_P(ProductManagerDMTest, PositionOnStorageMakesTheRowOnceAndKeepsIt)
{
    addStorage(db(), QStringLiteral("W-2"), QStringLiteral("二号仓库"));
    addProduct(db(), kProduct, QStringLiteral("定位商品"), money("5"));
    // The other warehouse has a stock row from the start, so the module has to tell the warehouses
    // apart rather than take the row it finds.
    addStock(db(), QStringLiteral("N-2"), kProduct, QStringLiteral("W-2"), money("4"));
    listProduct(QStringLiteral("定位商品"));
    // No row exists for this warehouse yet, so the call makes one. The same call again must give
    // the same id, not a second row.
    const QString made = module().PositionOnStorage(kStorage);
    EXPECT_EQ(made, stockRowID());
    EXPECT_EQ(module().PositionOnStorage(kStorage), made);
    EXPECT_EQ(module().Product_NumDataSet.FieldByName(QStringLiteral("Product_Num_ID")).AsString(), made);
    EXPECT_EQ(module().Product_NumDataSet.RecordCount(), 2);
    // An existing row is found by its warehouse, and moving to it adds nothing: the table still
    // holds two rows.
    EXPECT_EQ(module().PositionOnStorage(QStringLiteral("W-2")), QStringLiteral("N-2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num")), 2);
}

// ---------------------------------------------------------------- deletes

TEST_P(ProductManagerDMTest, DeletingAProductTakesItsRowsOrIsRefusedWhenUsed)
{
    // A kind of document line that may hold the product. One line in any of these tables is enough
    // to refuse the delete.
    struct Case
    {
        const char *lineTable; // nullptr: unused
        const char *lineKey;
    };
    const QList<Case> cases = {{nullptr, nullptr},
                               {"Sale_Order_Detail", "Sale_Order_Detail_ID"},
                               {"Saleback_Order_Detail", "Saleback_Order_Detail_ID"},
                               {"Stock_Detail", "Stock_Detail_ID"},
                               {"Stockback_Detail", "Stockback_Detail_ID"},
                               {"Product_Redressal_Detail", "Product_Redressal_Detail_ID"}};
    messages.answer = KzClientMessages::Yes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lineTable ? c.lineTable : "unused");
        addProduct(db(), kProduct, QStringLiteral("删除商品"), money("5"), true, true);
        addStock(db(), QStringLiteral("N-D"), kProduct, kStorage, money("2"));
        addSerial(db(), QStringLiteral("N-D"), QStringLiteral("SN-D"), 2);
        listProduct(QStringLiteral("删除商品"));
        // Opens the journal list, so that the movement's row in it can be seen to go or stay with
        // the product.
        module().LoadJournal(std::nullopt);
        // Adds the one journal row. With the product, its stock row and its serial, each table now
        // holds exactly one row, which is why one number serves for all the counts below.
        move({"1", "5"});
        if (c.lineTable)
            kzInsertRow(
                db(), QString::fromLatin1(c.lineTable),
                {{QString::fromLatin1(c.lineKey), QStringLiteral("L-1")}, {QStringLiteral("Product_ID"), kProduct}});
        // The list of messages grows over the cases, so it is emptied to compare this case alone.
        messages.errors.clear();
        module().DeleteProduct();
        // A refusal keeps the row in each table, a delete takes them all. The module's lists have
        // to agree with the tables either way.
        const qint64 left = c.lineTable ? 1 : 0;
        EXPECT_EQ(count(QStringLiteral("select count(*) from Product")), left);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num")), left);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Serial")), left);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Product_ChangeStorage")), left);
        EXPECT_EQ(module().Product_DataSet.RecordCount(), int(left));
        EXPECT_EQ(module().ChangeStorage_DataSet.RecordCount(), int(left));
        EXPECT_EQ(messages.errors,
                  c.lineTable ? QStringList{kzUiText(QStringLiteral("ProductManagerForm_CheckProductStateInDelete"))}
                              : QStringList{});
        // The line has to go as well, or the product would still count as used in the next round,
        // where it has the same id.
        if (c.lineTable)
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(c.lineTable)));
        exec(QStringLiteral("delete from Product_ChangeStorage"));
        exec(QStringLiteral("delete from Product_Serial"));
        exec(QStringLiteral("delete from Product_Num"));
        exec(QStringLiteral("delete from Product"));
    }
}

TEST_P(ProductManagerDMTest, DeletingATypeTakesItsSubtreeOrNothing)
{
    // 1 ─ A ─ A1 ─ A1a
    //   │   └ A2
    //   └ B
    ProductTypeTestTree t;
    // Parents come before their children, since a node can only be added under one already in the
    // tree.
    for (const auto &[id, parent] :
         QList<QPair<QString, QString>>{{"A", "1"}, {"A1", "A"}, {"A1a", "A1"}, {"A2", "A"}, {"B", "1"}}) {
        addType(id, QStringLiteral("类") + id, parent);
        t.add(id, QStringLiteral("类") + id, parent);
    }
    // A1 has no product of its own. P-A1a below it is reached only if the whole depth of the tree
    // is walked, not just nodes that hold products.
    const QList<QPair<QString, QString>> products = {{"P-A", "A"}, {"P-A1a", "A1a"}, {"P-A2", "A2"}, {"P-B", "B"}};
    for (const auto &[id, type] : products) {
        addProduct(db(), id, id, money("1"), true, true);
        setProductField(id, QStringLiteral("Product_Type_ID"), type);
        addStock(db(), QStringLiteral("N-") + id, id, kStorage, money("1"));
        addSerial(db(), QStringLiteral("N-") + id, QStringLiteral("SN-") + id, 1);
        kzInsertRow(db(), QStringLiteral("Product_ChangeStorage"),
                    {{QStringLiteral("Product_ChangeStorage_ID"), QStringLiteral("J-") + id},
                     {QStringLiteral("Product_ID"), id}});
    }
    messages.answer = KzClientMessages::Yes;
    // The tree is handed over before InitData() and selected afterwards. DeleteType() works on its
    // current item.
    module().TypeTree = &t.tree;
    module().InitData();
    t.tree.setCurrentItem(t.nodes.value(QStringLiteral("A")));
    module().FilterProduct(t.nodes.value(QStringLiteral("A")));
    // P-A, P-A1a and P-A2; P-B lies outside the subtree.
    EXPECT_EQ(module().Product_DataSet.RecordCount(), 3);

    // A product deep in the subtree on a purchase line: nothing goes.
    kzInsertRow(db(), QStringLiteral("Stock_Detail"),
                {{QStringLiteral("Stock_Detail_ID"), QStringLiteral("L-1")},
                 {QStringLiteral("Product_ID"), QStringLiteral("P-A1a")}});
    // The product on the purchase line sits two levels below the selected type, and still the
    // types and products outside its branch of the subtree stay too. Deleting is all or nothing.
    module().DeleteType();
    EXPECT_EQ(messages.errors,
              QStringList{kzUiText(QStringLiteral("ProductManagerForm_CheckProductStateInDeleteType"))});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Type")), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product")), 4);
    EXPECT_EQ(t.nodes.value(QStringLiteral("1"))->childCount(), 2);

    exec(QStringLiteral("delete from Stock_Detail"));
    module().DeleteType();
    // A, A1, A1a and A2 go with their three products. What remains in each table is B's single
    // row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Type")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Serial")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_ChangeStorage")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product where Product_ID='P-B'")), 1);
    // The list was filtered to the deleted subtree, so nothing is left in it, while the type list
    // keeps B.
    EXPECT_EQ(module().Product_DataSet.RecordCount(), 0);
    EXPECT_EQ(module().Product_TypeDataSet.RecordCount(), 1);
    ASSERT_EQ(t.tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(kzTypeId(t.tree.topLevelItem(0)->child(0)), QStringLiteral("B"));

    // The root stays whatever is asked.
    t.tree.setCurrentItem(t.tree.topLevelItem(0));
    // The answer is still Yes here, so it is the module that keeps the root, not the user.
    module().DeleteType();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Type")), 1);
}

// The warehouse goes with its rights, its empty stock rows and their serials;
// one holding stock stays.
TEST_P(ProductManagerDMTest, DeletingAWarehouseTakesItsRowsOrIsRefusedWhenUsed)
{
    messages.answer = KzClientMessages::Yes;
    addProduct(db(), kProduct, QStringLiteral("仓库商品"), money("1"), true, true);
    addStock(db(), QStringLiteral("N-W"), kProduct, kStorage, money("0"));
    // A serial without units, so the warehouse holds rows to clear away but no stock.
    addSerial(db(), QStringLiteral("N-W"), QStringLiteral("SN-W"), 0);
    grant(kStorage);
    module().Multi_StorageDataSet.Locate(QStringLiteral("Product_Storage_ID"), kStorage);

    // Changed in the database only, after the warehouse was listed. The refusal therefore has to
    // come from the stored amount.
    exec(QStringLiteral("update Product_Num set Product_Num_Amount=1"));
    // This refusal arrives as an exception, unlike that of a product, which is reported through
    // messages.errors.
    EXPECT_EQ(errorOf([&] { module().DeleteMulti_Storage(); }),
              kzUiText(QStringLiteral("Multi_StorageEditForm_DeleteError")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Storage where Product_Storage_ID='W-MAIN'")), 1);
    EXPECT_TRUE(module().Multi_StorageDataSet.Locate(QStringLiteral("Product_Storage_ID"), kStorage));
    // The row must not wait as a pending delete, which the next save of the list would carry out
    // after all.
    EXPECT_EQ(module().Multi_StorageDataSet.ChangeCount(), 0);

    // A negative amount does not count as holding stock: 1 refused the delete, -1 lets it through.
    exec(QStringLiteral("update Product_Num set Product_Num_Amount=-1"));
    module().DeleteMulti_Storage();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Storage where Product_Storage_ID='W-MAIN'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Storage_Right")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Num")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Serial")), 0);
    EXPECT_FALSE(module().Multi_StorageDataSet.Locate(QStringLiteral("Product_Storage_ID"), kStorage));
}

// ---------------------------------------------------------------- types

TEST_P(ProductManagerDMTest, TypeNamesAreUniqueUnderOneParentOnly)
{
    addType(QStringLiteral("A"), QStringLiteral("电脑"), QStringLiteral("1"));
    addType(QStringLiteral("B"), QStringLiteral("配件"), QStringLiteral("1"));
    module().InitData();
    // One new type and whether the save is refused. The error key defaults to the one for a name
    // already taken.
    struct Case
    {
        const char *name;
        const char *parent;
        bool refused;
        const char *error = "SetProductTypeForm_TypeExisted";
    };
    // a nameless type would be a blank node in the tree: refused too
    const QList<Case> cases = {{"电脑", "1", true},
                               {"电脑", "B", false},
                               {"电脑2", "1", false},
                               {"", "1", true, "SetProductTypeForm_NameIsEmpty"},
                               {"  ", "B", true, "SetProductTypeForm_NameIsEmpty"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzDataSet &types = module().Product_TypeDataSet;
        types.Append();
        // The id is built from name and parent, so it differs from case to case and a refusal can
        // only come from the name.
        types.FieldByName(QStringLiteral("Product_Type_ID"))
            .setAsString(QStringLiteral("N-") + QString::fromUtf8(c.name) + QLatin1String(c.parent));
        types.FieldByName(QStringLiteral("Product_Type_Name")).setAsString(QString::fromUtf8(c.name));
        types.FieldByName(QStringLiteral("Product_Type_ParentID")).setAsString(QString::fromLatin1(c.parent));
        const QString error = errorOf([&] { module().SaveTypeData(); });
        EXPECT_EQ(error, c.refused ? kzUiText(QString::fromLatin1(c.error)) : QString());
        // A refused row would otherwise stay in the dataset and be saved or refused again with the
        // next case.
        module().CancelTypeData();
    }
    // The two types from the start and the two accepted cases.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Type")), 4);
    // Editing a type under its own name is no duplicate.
    ASSERT_TRUE(module().Product_TypeDataSet.Locate(QStringLiteral("Product_Type_ID"), QStringLiteral("A")));
    // The check for a taken name has to leave out the row being edited, or no type could be saved
    // again without renaming it.
    module().Product_TypeDataSet.Edit();
    EXPECT_EQ(errorOf([&] { module().SaveTypeData(); }), QString());
}

// A type made with no node selected hangs under the root "1", so the next
// load of the tree shows it; one made on a node goes under that node.
TEST_P(ProductManagerDMTest, NewTypeGoesUnderTheSelectedNodeOrTheRoot)
{
    ProductTypeTestTree t;
    addType(QStringLiteral("A"), QStringLiteral("电脑"), QStringLiteral("1"));
    t.add(QStringLiteral("A"), QStringLiteral("电脑"), QStringLiteral("1"));
    module().TypeTree = &t.tree;
    // Captured by reference below, so each case sets the name before NewType() runs the dialog.
    QString typed;
    // Stands in for the user: writes the name into the row NewType() has appended, saves it and
    // reports success through Successed. The parent is left alone, as choosing it is what is under
    // test.
    dialogs.set([&](TSetForm &dialog) {
        auto &editor = static_cast<TSetProductTypeForm &>(dialog);
        module().Product_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).setAsString(typed);
        module().SaveTypeData();
        editor.Successed = true;
    });
    struct Case
    {
        const char *name;
        const char *selected; // nullptr: none
        const char *parent;
    };
    const QList<Case> cases = {{"无选择", nullptr, "1"}, {"根下", "1", "1"}, {"电脑下", "A", "A"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        typed = QString::fromUtf8(c.name);
        // A null item clears the selection, which is the case of no node chosen.
        t.tree.setCurrentItem(c.selected ? t.nodes.value(QString::fromLatin1(c.selected)) : nullptr);
        module().NewType();
        const KzDataPacket rows = queryDb(
            db(), QStringLiteral("select Product_Type_ParentID from Product_Type where Product_Type_Name=%1").arg(p(1)),
            {typed});
        ASSERT_EQ(rows.rows.size(), 1);
        EXPECT_EQ(rows.rows.cell(0, 0).toString(), QString::fromLatin1(c.parent));
        // t.nodes knows only what the test added itself, so the new node is searched for by its
        // text among the parent's children.
        QTreeWidgetItem *parentNode = t.nodes.value(QString::fromLatin1(c.parent));
        QStringList children;
        for (int i = 0; i < parentNode->childCount(); ++i)
            children << parentNode->child(i)->text(0);
        EXPECT_TRUE(children.contains(typed)) << children.join(u',').toStdString();
    }
    // Closed without saving: nothing stays pending for the next save.
    dialogs.set([](TSetForm &) {});
    module().NewType();
    EXPECT_EQ(module().Product_TypeDataSet.ChangeCount(), 0);
    EXPECT_EQ(module().Product_TypeDataSet.State(), KzDataSetState::Browse);
    // Type A and the three saved cases; the dialog closed without saving added none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product_Type")), 4);
}

TEST_P(ProductManagerDMTest, FilterListsTheNodeAndItsWholeSubtree)
{
    ProductTypeTestTree t;
    for (const auto &[id, parent] :
         QList<QPair<QString, QString>>{{"A", "1"}, {"A1", "A"}, {"A1a", "A1"}, {"B", "1"}}) {
        addType(id, id, parent);
        t.add(id, id, parent);
    }
    for (const auto &[id, type] : QList<QPair<QString, QString>>{{"P-A", "A"}, {"P-A1a", "A1a"}, {"P-B", "B"}}) {
        addProduct(db(), id, id, money("1"));
        setProductField(id, QStringLiteral("Product_Type_ID"), type);
    }
    // Stock in two warehouses for one product: 3 + 4.5 has to appear as a single total of 7.5, on
    // one row of the list.
    addStock(db(), QStringLiteral("N-1"), QStringLiteral("P-A1a"), kStorage, money("3"));
    addStorage(db(), QStringLiteral("W-2"), QStringLiteral("二号"));
    addStock(db(), QStringLiteral("N-2"), QStringLiteral("P-A1a"), QStringLiteral("W-2"), money("4.5"));
    struct Case
    {
        const char *node;
        QStringList products;
    };
    // The order matters for the last case: filtering by the root changes nothing, so it still
    // shows what "B" listed just before.
    const QList<Case> cases = {{"A", {"P-A", "P-A1a"}}, {"A1", {"P-A1a"}}, {"B", {"P-B"}}, {"1", {"P-B"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        module().FilterProduct(t.nodes.value(QString::fromLatin1(c.node)));
        QStringList listed;
        KzDataSet &list = module().Product_DataSet;
        for (list.First(); !list.Eof(); list.Next()) {
            listed << list.FieldByName(QStringLiteral("Product_ID")).AsString();
            // The total is checked wherever the product turns up, that is under A and again under
            // A1.
            if (listed.last() == QStringLiteral("P-A1a")) {
                EXPECT_EQ(list.FieldByName(QStringLiteral("Product_Num_Amount")).AsCurrency().toString(),
                          money("7.5").toString());
            }
        }
        listed.sort();
        EXPECT_EQ(listed, c.products); // the root leaves the list as it was
    }
}

// ---------------------------------------------------------------- searches

TEST_P(ProductManagerDMTest, KeywordsMatchQuotesAndBackslashesAsTyped)
{
    // Each name holds one character that SQL or its LIKE treats specially: a quote, a percent
    // sign, an underscore and a backslash.
    const QList<QPair<QString, QString>> products = {
        {"P-Q", "O'Brien 打印机"}, {"P-PCT", "100% 纸"}, {"P-US", "A_B 墨盒"}, {"P-BS", "back\\slash 碳粉"}};
    for (const auto &[id, name] : products) {
        addProduct(db(), id, name, money("1"));
        // The second search goes by stock, so each product needs a stock row to be found there.
        addStock(db(), QStringLiteral("N-") + id, id, kStorage, money("1"));
    }
    struct Case
    {
        const char *name;
        QString keyword;
        QStringList found;
    };
    // Percent and underscore keep their meaning as wildcards, so O_Br finds O'Brien. The backslash
    // must be an ordinary character: PostgreSQL's LIKE takes it as an escape by default and
    // SQLite's does not, yet both have to give the same result. The expected ids are in sorted
    // order, as the found ones are sorted before comparing.
    const QList<Case> cases = {
        {"a quote", QStringLiteral("'"), {"P-Q"}},
        {"quote inside", QStringLiteral("O'B"), {"P-Q"}},
        {"percent is a wildcard", QStringLiteral("%"), {"P-BS", "P-PCT", "P-Q", "P-US"}},
        {"underscore is a wildcard", QStringLiteral("A_B"), {"P-US"}},
        {"underscore matches any one", QStringLiteral("O_Br"), {"P-Q"}},
        {"a backslash", QStringLiteral("\\"), {"P-BS"}},
        {"backslash before a letter", QStringLiteral("k\\s"), {"P-BS"}},
        {"4000 characters", QString(4000, QLatin1Char('x')), {}},
        {"a statement", QStringLiteral("'; delete from Product; --"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Page 0 searches the product list, page 1 the stock list. Both have to find the same
        // products for a keyword.
        for (int page = 0; page < 2; ++page) {
            KzDataSet &list = page == 0 ? module().Product_DataSet : module().ProductStorageDataSet;
            if (page == 0)
                module().SearchProduct(c.keyword);
            else
                module().SearchProductByStorageInfo(c.keyword);
            QStringList found;
            for (list.First(); !list.Eof(); list.Next())
                found << list.FieldByName(QStringLiteral("Product_ID")).AsString();
            found.sort();
            EXPECT_EQ(found, c.found) << page;
        }
    }
    // All four products are still there, so the keyword holding a statement was only searched for,
    // not run.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Product")), 4);
}

// Outside the system group the stock search, the stock rows, the journal and
// the stock-limit lists show the granted warehouses only.
TEST_P(ProductManagerDMTest, UsersOutsideTheSystemGroupSeeOnlyGrantedWarehouses)
{
    addStorage(db(), QStringLiteral("W-2"), QStringLiteral("二号仓库"));
    addProduct(db(), kProduct, QStringLiteral("权限商品"), money("1"));
    // With an upper limit of 5, both the 10 and the 20 in stock are over it, so each warehouse the
    // user may see gives one row in the limit list.
    setProductField(kProduct, QStringLiteral("Product_Upperlimit"), QVariant::fromValue(money("5")));
    addStock(db(), QStringLiteral("N-1"), kProduct, kStorage, money("10"));
    addStock(db(), QStringLiteral("N-2"), kProduct, QStringLiteral("W-2"), money("20"));
    for (const auto &[id, storage] : QList<QPair<QString, QString>>{{"J-1", kStorage}, {"J-2", "W-2"}})
        kzInsertRow(db(), QStringLiteral("Product_ChangeStorage"),
                    {{QStringLiteral("Product_ChangeStorage_ID"), id},
                     {QStringLiteral("Product_ID"), kProduct},
                     {QStringLiteral("Product_Storage_ID"), storage}});
    // Sorted, so "W-2" stands before "W-MAIN". The expected lists are written in that order.
    const auto storagesOf = [](KzDataSet &ds) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("Product_Storage_ID")).AsString();
        out.sort();
        return out;
    };
    const auto check = [&](const QStringList &expected) {
        module().SearchProductByStorageInfo(QStringLiteral("权限"));
        EXPECT_EQ(storagesOf(module().ProductStorageDataSet), expected);
        module().SearchProduct(QStringLiteral("权限"));
        // Loads the stock rows directly instead of waiting for the delayed load after the search.
        module().GetProduct_Num();
        EXPECT_EQ(storagesOf(module().Product_NumDataSet), expected);
        module().LoadJournal(std::nullopt);
        EXPECT_EQ(storagesOf(module().ChangeStorage_DataSet), expected);
        TProductManagerDMForm::CheckProductStateEx(false);
        QStringList over;
        KzDataSet &upper = TProductManagerDMForm::UpperlimitRows();
        for (upper.First(); !upper.Eof(); upper.Next())
            over << upper.FieldByName(QStringLiteral("Product_Storage_Name")).AsString();
        // Only the number of rows is compared, since this list is read by warehouse name while the
        // expected values are ids.
        EXPECT_EQ(over.size(), expected.size());
    };
    {
        SCOPED_TRACE("system group");
        check({QStringLiteral("W-2"), kStorage});
    }
    // The same data is read again under the limited login, with a right to the main warehouse
    // only. J-2 and the 20 units in W-2 have to drop out.
    logInLimited();
    grant(kStorage);
    {
        SCOPED_TRACE("limited user");
        check({kStorage});
    }
}

// ---------------------------------------------------------------- stock limits

TEST_P(ProductManagerDMTest, StockLimitCheckListsEachWarehouseOutsideTheLimits)
{
    addStorage(db(), QStringLiteral("W-2"), QStringLiteral("二号仓库"));
    // Limits and the amounts in the two warehouses. Each warehouse is held against the limits by
    // itself, not the sum: P-OK has 5 + 5 and P-EDGE 10 + 2.
    struct Product
    {
        const char *id;
        const char *upper;
        const char *lower;
        const char *main;
        const char *second;
    };
    // P-BOTH is over in one warehouse and short in the other; P-NOUPPER has
    // no upper limit and is never reported.
    const QList<Product> products = {{"P-OK", "10", "1", "5", "5"},
                                     {"P-BOTH", "10", "2", "11", "1"},
                                     {"P-NOUPPER", "0", "5", "1", "1"},
                                     {"P-EDGE", "10", "2", "10", "2"}};
    for (const Product &pr : products) {
        const QString id = QString::fromLatin1(pr.id);
        addProduct(db(), id, id, money("1"));
        setProductField(id, QStringLiteral("Product_Upperlimit"), QVariant::fromValue(money(pr.upper)));
        setProductField(id, QStringLiteral("Product_Lowerlimit"), QVariant::fromValue(money(pr.lower)));
        addStock(db(), QStringLiteral("N1-") + id, id, kStorage, money(pr.main));
        addStock(db(), QStringLiteral("N2-") + id, id, QStringLiteral("W-2"), money(pr.second));
    }
    QStringList dialogs;
    // Records the class name of the dialog asked for instead of running it. The lambda refers to
    // the local list, so it is taken out again at the end of the test.
    KzMainWindowServices::setRunDialog(
        [&](const QString &className, const KzMainWindowServices::DialogSetupFn &) { dialogs << className; });
    TProductManagerDMForm::CheckProductStateEx(true);
    const auto rowsOf = [](KzDataSet &ds) {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("Product_Name")).AsString() + QLatin1Char('@')
                    + ds.FieldByName(QStringLiteral("Product_Storage_Name")).AsString();
        out.sort();
        return out;
    };
    // Rows are read as product@warehouse, which shows that P-BOTH is listed with the right
    // warehouse on each side.
    EXPECT_EQ(rowsOf(TProductManagerDMForm::UpperlimitRows()), QStringList{QStringLiteral("P-BOTH@主仓库")});
    EXPECT_EQ(rowsOf(TProductManagerDMForm::LowerlimitRows()), QStringList{QStringLiteral("P-BOTH@二号仓库")});
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("TCheckProductStorageForm")});
    EXPECT_TRUE(messages.errors.isEmpty());

    // All within the limits: told only when asked.
    exec(QStringLiteral("delete from Product where Product_ID='P-BOTH'"));
    dialogs.clear();
    // The flag decides whether a clean result is told: with false there is no message, with true
    // there is one. Neither opens the dialog.
    TProductManagerDMForm::CheckProductStateEx(false);
    EXPECT_TRUE(messages.errors.isEmpty());
    TProductManagerDMForm::CheckProductStateEx(true);
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("CheckProductStorage_CheckStoragenatural"))});
    EXPECT_TRUE(dialogs.isEmpty());
    // Removes the handler while the list it writes to still exists.
    KzMainWindowServices::setRunDialog({});
}

// Each test runs once on SQLite and once on PostgreSQL, where triggers and LIKE behave
// differently.
INSTANTIATE_TEST_SUITE_P(Roads, ProductManagerDMTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
