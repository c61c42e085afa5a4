// The product window over its data module on a local SQLite file and on the
// throwaway PostgreSQL: the type tree built from the type rows, the states of
// the product and warehouse menus, the rights of users lacking them, the
// journal search and the journal of a user's warehouses, and the four pages
// as the system group and a limited user see them.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ProductWindowFixture.h"
#include "client/core/KzDataSource.h"
#include "client/products/ProductCommandNames.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/products/SetProductType.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The tree as text: a node, then its children in brackets, in the order shown.
QString outline(const QTreeWidgetItem *node)
{
    QString out = node->text(0);
    QStringList children;
    // Depth-first, so each child's own bracketed text is complete before it is joined: A with
    // children A1 and A2, where A1 holds X, gives A[A1[X],A2].
    for (int i = 0; i < node->childCount(); ++i)
        children << outline(node->child(i));
    // A leaf adds no brackets, so a tree with no types reads as the bare root text.
    if (!children.isEmpty())
        out += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    return out;
}

// Every node carries its own attribute, pointing back at it, with the ids of
// its type and its parent's.
void expectAttributesFit(const QTreeWidgetItem *node)
{
    const TProduct_TypeAttribute *attribute = kzTypeAttribute(node);
    // A failed assertion leaves only this call. The callers further up go on with the node's
    // siblings, and the node's text in the message tells which one failed.
    ASSERT_NE(attribute, nullptr) << node->text(0).toStdString();
    EXPECT_EQ(attribute->TypeTreeNode, node);
    EXPECT_EQ(attribute->Product_TypeName(), node->text(0));
    // The root has no parent node, so only nodes below it have their parent id compared.
    if (node->parent()) {
        EXPECT_EQ(attribute->Product_Type_ParentID, kzTypeId(node->parent()));
    }
    for (int i = 0; i < node->childCount(); ++i)
        expectAttributesFit(node->child(i));
}

// One digit per flag in the order given, so {true, false} gives "10" and a failed comparison shows
// which position differs.
QString bits(std::initializer_list<bool> values)
{
    QString out;
    for (bool v : values)
        out += v ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// What the rights decide in the window, as text: the cost columns of the
// product, journal, stock-row and stock-search grids; the menus of the tree
// and the product grid; print and export of the three grids; the stock-limit
// button; the warehouse page.
QString rightsState(TProductManagerForm &w)
{
    // Grid columns are looked up by component name, the field name behind the prefix "Column_".
    const auto shown = [](TKzGrid *grid, const char *field) {
        return grid->columnVisible(QStringLiteral("Column_") + QString::fromLatin1(field));
    };
    // The command is dereferenced without a check, so a name passed here has to belong to a
    // command the window has.
    const auto enabled = [&w](const char *name) { return w.Command(QString::fromLatin1(name))->isEnabled(); };
    const auto hasMenu = [](QWidget *view) { return view->contextMenuPolicy() == Qt::CustomContextMenu; };
    // The data module opens products read-only when the grid has no menu.
    EXPECT_EQ(w.KzGrid1->contextMenuPolicy() == Qt::NoContextMenu, !hasMenu(w.KzGrid1->view()));
    // The order of the digits is what the expected strings rely on: the five cost digits are
    // KzGrid1, KzGrid2, KzGrid6 and then the two columns of KzGrid7. The button is judged by
    // isHidden, which reports an explicit hide and does not depend on whether the window itself is
    // on screen.
    return QStringLiteral("cost:%1 menus:%2 print:%3 export:%4 limit:%5 storages:%6")
        .arg(bits({shown(w.KzGrid1, "Product_Cost"), shown(w.KzGrid2, "Product_Cost"), shown(w.KzGrid6, "CostTotal"),
                   shown(w.KzGrid7, "Product_Cost"), shown(w.KzGrid7, "CostTotal")}),
             bits({hasMenu(w.KzTreeView1), hasMenu(w.KzGrid1->view())}),
             bits({enabled("PrintProduct"), enabled("PrintStorage"), enabled("PrintStorageInfo")}),
             bits({enabled("ExportProduct"), enabled("ExportStorage"), enabled("ExportStorageInfo")}),
             bits({!w.KzButton5->isHidden()}),
             bits({w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.TabSheet_Multi_Storage))}));
}

// Right bits without the system operation (16): the class grants no
// system right, every other bit stays.
constexpr int kRightsWithoutSystem = 63 & ~16;

} // namespace

// Each case replaces the type rows, loads them, opens the window and compares the whole tree as
// one string, so a missing, extra or misplaced node shows up alike.
TEST_P(ProductWindowTest, TreeFollowsTheTypeRows)
{
    struct Type
    {
        const char *id, *name, *parent;
    };
    struct Case
    {
        const char *what;
        QList<Type> types;
        const char *tree;
    };
    // The rows are given out of order on purpose of the sort: B comes before A in the second case,
    // yet A is expected first. In the circle case P names Q as parent and Q names P, so no path
    // leads from the root "1" to either and only A appears.
    const QList<Case> cases = {
        {"no types: the root alone", {}, "全部"},
        {"children under their parents, each level in name order",
         {{"T-B", "B", "1"}, {"T-A", "A", "1"}, {"T-A2", "A2", "T-A"}, {"T-A1", "A1", "T-A"}, {"T-X", "X", "T-A1"}},
         "全部[A[A1[X],A2],B]"},
        {"a type whose parent is gone hangs nowhere", {{"T-A", "A", "1"}, {"T-O", "Orphan", "T-GONE"}}, "全部[A]"},
        {"types whose parents run in a circle hang nowhere",
         {{"T-A", "A", "1"}, {"T-P", "P", "T-Q"}, {"T-Q", "Q", "T-P"}},
         "全部[A]"},
        {"a row claiming the root's id is left out", {{"1", "Root again", "1"}, {"T-A", "A", "1"}}, "全部[A]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The database lives on through the loop and T-A occurs in four of the cases, so rows of
        // the previous case have to go before the next ones are added.
        db().exec(QStringLiteral("delete from Product_Type"));
        for (const Type &t : c.types)
            addType(QString::fromUtf8(t.id), QString::fromUtf8(t.name), QString::fromUtf8(t.parent));
        // The types are loaded before the window opens, and the tree is examined right after
        // opening with no further call to build it.
        readTypes();
        TProductManagerForm *w = openWindow();
        // Guards the next line, since topLevelItem(0) is null in an empty tree.
        ASSERT_EQ(w->KzTreeView1->topLevelItemCount(), 1);
        QTreeWidgetItem *root = w->KzTreeView1->topLevelItem(0);
        EXPECT_EQ(outline(root), QString::fromUtf8(c.tree));
        // This holds in the last case too, where a type row carries the id "1": the root keeps its
        // id and its own text, not "Root again".
        EXPECT_EQ(kzTypeId(root), QStringLiteral("1"));
        EXPECT_TRUE(root->isExpanded());
        expectAttributesFit(root);
    }
}

TEST_P(ProductWindowTest, TreeNodesShowTheirImages)
{
    addType(QStringLiteral("T-A"), QStringLiteral("A"), QStringLiteral("1"));
    addType(QStringLiteral("T-A1"), QStringLiteral("A1"), QStringLiteral("T-A"));
    readTypes();
    TProductManagerForm *w = openWindow();
    QTreeWidgetItem *root = w->KzTreeView1->topLevelItem(0);
    EXPECT_EQ(TProductManagerForm::NodeImage(root), TProductManagerForm::RootImage);
    // One node directly under the root and one a level deeper, so the image is shown not to depend
    // on depth below the root.
    for (QTreeWidgetItem *node : {root->child(0), root->child(0)->child(0)}) {
        EXPECT_EQ(TProductManagerForm::NodeImage(node), TProductManagerForm::TypeImage);
        EXPECT_EQ(TProductManagerForm::NodeImage(node, true), TProductManagerForm::TypeSelectedImage);
        EXPECT_FALSE(node->icon(0).isNull());
    }
    // A type the data module adds under a node gets the same images.
    w->KzTreeView1->setCurrentItem(root->child(0));
    // Stands in for the user while the dialog is open: fills in the name, saves the row and marks
    // the dialog as successful. It has to be in place before NewType runs, and the cast relies on
    // NewType opening a TSetProductTypeForm.
    dialogs.set([this](TSetForm &dialog) {
        dm()->Product_TypeDataSet.FieldByName(QStringLiteral("Product_Type_Name")).setAsString(QStringLiteral("New"));
        dm()->SaveTypeData();
        static_cast<TSetProductTypeForm &>(dialog).Successed = true;
    });
    dm()->NewType();
    dialogs.set({});
    // A already holds A1, so the new node is looked for at the end, index 1. The assertion on its
    // text makes sure that this is the added node and not A1.
    QTreeWidgetItem *added = root->child(0)->child(root->child(0)->childCount() - 1);
    ASSERT_EQ(added->text(0), QStringLiteral("New"));
    EXPECT_EQ(TProductManagerForm::NodeImage(added), TProductManagerForm::TypeImage);
    EXPECT_EQ(TProductManagerForm::NodeImage(added, true), TProductManagerForm::TypeSelectedImage);
}

// Every case opens a fresh window under one set of rights and compares its full state, so a right
// that also changed something unrelated would fail the comparison.
TEST_P(ProductWindowTest, RightsAsUsersLackingThem)
{
    struct Case
    {
        const char *who;
        bool system;
        // Each number is the set of bits the user keeps, not the set taken away: 63 & ~16 leaves
        // 47, and 0 leaves nothing. An empty list means that no right is cut.
        QList<QPair<QString, int>> lacking;
        const char *state;
    };
    // Each single-right case turns one group of digits to 0 and leaves the others at 1. The
    // storages digit is 0 even for a group with every right, so the warehouse page follows
    // membership in the system group and not these bits.
    const QList<Case> cases = {
        {"the system group", true, {}, "cost:11111 menus:11 print:111 export:111 limit:1 storages:1"},
        {"a group with every right, outside the system group",
         false,
         {},
         "cost:11111 menus:11 print:111 export:111 limit:1 storages:0"},
        {"without rcGoodsCost",
         false,
         {{QStringLiteral("rcGoodsCost"), kRightsWithoutSystem}},
         "cost:00000 menus:11 print:111 export:111 limit:1 storages:0"},
        {"without rcGoods",
         false,
         {{QStringLiteral("rcGoods"), kRightsWithoutSystem}},
         "cost:11111 menus:00 print:111 export:111 limit:1 storages:0"},
        {"without rcPrint (the stock search too)",
         false,
         {{QStringLiteral("rcPrint"), kRightsWithoutSystem}},
         "cost:11111 menus:11 print:000 export:111 limit:1 storages:0"},
        {"without rcDataOut (the stock search too)",
         false,
         {{QStringLiteral("rcDataOut"), kRightsWithoutSystem}},
         "cost:11111 menus:11 print:111 export:000 limit:1 storages:0"},
        {"without rcStorageWarning",
         false,
         {{QStringLiteral("rcStorageWarning"), kRightsWithoutSystem}},
         "cost:11111 menus:11 print:111 export:111 limit:0 storages:0"},
        {"with no bit on any of them",
         false,
         {{QStringLiteral("rcGoodsCost"), 0},
          {QStringLiteral("rcGoods"), 0},
          {QStringLiteral("rcPrint"), 0},
          {QStringLiteral("rcDataOut"), 0},
          {QStringLiteral("rcStorageWarning"), 0}},
         "cost:00000 menus:00 print:000 export:000 limit:0 storages:0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        // The old window is closed before the rights change, so the state read below comes from a
        // window opened under the new ones.
        closeWindow();
        if (c.system)
            client->setRight_Module_ID(QString(kzSystemGroupId));
        else
            loginLimited(c.lacking);
        TProductManagerForm *w = openWindow();
        w->show();
        EXPECT_EQ(rightsState(*w), QString::fromUtf8(c.state));
        // A restored layout brings back no column the rights hide.
        w->RestoreUI();
        EXPECT_EQ(rightsState(*w), QString::fromUtf8(c.state));
        // Lacking rights have to take effect silently: neither opening the window nor restoring
        // its layout may report an error.
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(ProductWindowTest, StockEntriesNeedAProductThatKeepsStock)
{
    // The last argument is the flag under test. Both products have the same cost argument, so the
    // flag is the difference that matters for the menu entries.
    addProduct(db(), QStringLiteral("P-STOCK"), QStringLiteral("库存品"), money("5"), true);
    addProduct(db(), QStringLiteral("P-SERVICE"), QStringLiteral("服务"), money("5"), false);
    struct Case
    {
        const char *what;
        // A condition handed to readProducts: "where 1=2" matches no row and gives the empty list,
        // while an empty text loads both products.
        const char *where;
        const char *current;
        bool enabled;
    };
    const QList<Case> cases = {
        {"an empty list", "where 1=2", nullptr, false},
        {"a product that keeps stock", "", "P-STOCK", true},
        {"a product that keeps none", "", "P-SERVICE", false},
    };
    TProductManagerForm *w = openWindow();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        readProducts(QString::fromLatin1(c.where));
        // Both products are loaded in the other two cases, so the dataset has to be moved to the
        // one meant, because the menu is judged by the current record. The empty list has nothing
        // to move to.
        if (c.current) {
            ASSERT_TRUE(dm()->Product_DataSet.Locate(QStringLiteral("Product_ID"), QString::fromLatin1(c.current)));
        }
        // Called directly in place of opening the menu. The window was opened before the rows were
        // loaded, so the entries have to be brought up to date here.
        w->PrepareProductMenu();
        EXPECT_EQ(w->Command(QStringLiteral("Stock"))->isEnabled(), c.enabled);
        EXPECT_EQ(w->Command(QStringLiteral("Shipment"))->isEnabled(), c.enabled);
    }
    // Both entries sit in the product menu under their component names.
    EXPECT_TRUE(w->MenuProduct->actions().contains(w->Command(QStringLiteral("Stock"))));
    EXPECT_TRUE(w->MenuProduct->actions().contains(w->Command(QStringLiteral("Shipment"))));
}

TEST_P(ProductWindowTest, EditAndDeleteNeedAProduct)
{
    // The product keeps no stock, so editing and deleting are shown to depend on there being a row
    // and not on the stock flag.
    addProduct(db(), QStringLiteral("P-1"), QStringLiteral("商品"), money("5"), false);
    TProductManagerForm *w = openWindow();
    // The empty list comes first in the same window, so entries once disabled also have to become
    // enabled again.
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "a product" : "no product");
        readProducts(rows ? QString() : QStringLiteral("where 1=2"));
        w->PrepareProductMenu();
        EXPECT_EQ(w->Command(QLatin1String(KzProductCommand::EditProduct))->isEnabled(), rows);
        EXPECT_EQ(w->Command(QLatin1String(KzProductCommand::DeleteProduct))->isEnabled(), rows);
    }
}

TEST_P(ProductWindowTest, TheDefaultWarehouseCannotBeDeleted)
{
    addStorage(db(), QStringLiteral("S-2"), QStringLiteral("二号库"));
    TProductManagerForm *w = openWindow();
    // Holds the fixture's warehouse "1" next to the added S-2. The Locate below fails the test if
    // either is missing.
    dm()->Multi_StorageDataSet.setData(queryDb(db(), QStringLiteral("select * from Product_Storage")));
    for (const auto &[id, deletable] :
         QList<QPair<QString, bool>>{{QStringLiteral("1"), false}, {QStringLiteral("S-2"), true}}) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_TRUE(dm()->Multi_StorageDataSet.Locate(QStringLiteral("Product_Storage_ID"), id));
        w->PrepareStorageMenu();
        // Only deletion differs between the two warehouses; the next check wants editing enabled
        // for both, so the menu as a whole is not switched off for "1".
        EXPECT_EQ(w->Command(QLatin1String(KzProductCommand::DeleteMulti_Storage))->isEnabled(), deletable);
        EXPECT_TRUE(w->Command(QLatin1String(KzProductCommand::EditMulti_Storage))->isEnabled());
    }
}

TEST_P(ProductWindowTest, JournalSearchNeedsBothDates)
{
    TProductManagerForm *w = openWindow();
    // Compared with whole messages, so it has to match the window's text to the character.
    const QString dateEmpty = QStringLiteral("请先选择日期的范围！");
    struct Case
    {
        QDate from, to;
        bool refused;
    };
    // A default QDate is null and stands for an empty date box. Both boxes empty, either one alone
    // empty, and both filled are covered.
    const QList<Case> cases = {
        {{}, {}, true},
        {QDate(2026, 12, 1), {}, true},
        {{}, QDate(2026, 12, 31), true},
        {QDate(2026, 12, 1), QDate(2026, 12, 31), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " .. " + c.to.toString(Qt::ISODate).toStdString());
        // Without this the refusal of an earlier case would still be in the list and fail the last
        // case, which expects none.
        messages.errors.clear();
        w->KzDateEdit1->setDate(c.from);
        w->KzDateEdit2->setDate(c.to);
        w->KzButton1->click();
        // Only the presence of this one message decides a case; other messages are merely printed
        // when the check fails.
        EXPECT_EQ(messages.errors.contains(dateEmpty), c.refused)
            << messages.errors.join(QLatin1Char('\n')).toStdString();
    }
}

// Runs the named query through the data access layer and opens no window, so it tests the rows
// delivered and not their display.
TEST_P(ProductWindowTest, JournalOfGrantedWarehousesOnly)
{
    addStorage(db(), QStringLiteral("S-MINE"), QStringLiteral("我的库"));
    addStorage(db(), QStringLiteral("S-OTHER"), QStringLiteral("别人的库"));
    addProduct(db(), QStringLiteral("P-1"), QStringLiteral("商品"), money("5"));
    // The only grant: U-CLERK gets S-MINE, and no row names S-OTHER or U-NOBODY.
    kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-1")},
                 {QStringLiteral("User_ID"), QStringLiteral("U-CLERK")},
                 {QStringLiteral("Product_Storage_ID"), QStringLiteral("S-MINE")}});
    // The date column bears the same name as its table. Entries are stamped at midnight, so a day
    // given as the upper bound still takes in its own entries: 12 December 00:00 is not later than
    // 12 December.
    const auto journal = [this](const char *id, const char *product, const char *storage, const QDate &day) {
        kzInsertRow(db(), QStringLiteral("Product_ChangeStorage"),
                    {{QStringLiteral("Product_ChangeStorage_ID"), QString::fromLatin1(id)},
                     {QStringLiteral("Product_ChangeStorage"), QDateTime(day, QTime(0, 0))},
                     {QStringLiteral("Product_ID"), QString::fromLatin1(product)},
                     {QStringLiteral("Product_Storage_ID"), QString::fromLatin1(storage)},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money("1"))}});
    };
    journal("J-MINE-10", "P-1", "S-MINE", QDate(2026, 12, 10));
    journal("J-OTHER-10", "P-1", "S-OTHER", QDate(2026, 12, 10));
    journal("J-MINE-12", "P-1", "S-MINE", QDate(2026, 12, 12));
    // Lies in the granted warehouse but names a product that has no row, and no case expects it
    // back.
    journal("J-GONE-12", "P-GONE", "S-MINE", QDate(2026, 12, 12));

    struct Case
    {
        const char *what;
        const char *user;
        QDate from, to;
        QStringList ids;
    };
    // Of the four entries the clerk sees two: J-OTHER-10 drops out by warehouse and J-GONE-12 by
    // product. From the 11th to the 12th J-MINE-10 drops out as well. In the last case the quotes
    // would end a plain literal and add a condition true for each row; quoted, the whole text is
    // one id that matches nobody.
    const QList<Case> cases = {
        {"whole journal", "U-CLERK", {}, {}, {QStringLiteral("J-MINE-10"), QStringLiteral("J-MINE-12")}},
        {"one day", "U-CLERK", QDate(2026, 12, 11), QDate(2026, 12, 12), {QStringLiteral("J-MINE-12")}},
        {"a user without warehouses", "U-NOBODY", {}, {}, {}},
        {"a quote in the user's id stays a value", "U-CLERK' or ''='", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QVariantList params;
        QVariantList values;
        // Conditions and values run in parallel, first to first. Without dates both lists stay
        // empty and the search has no date bounds.
        if (c.from.isValid()) {
            params << QStringLiteral("Product_ChangeStorage>=") << QStringLiteral("Product_ChangeStorage<=");
            values << c.from << c.to;
        }
        KzDataSet rows;
        // The user's id goes in as text in place of &User_ID, so it is passed as a finished
        // literal with its quotes already handled, unlike the dates, which travel as values.
        rows.setData(access->GetData(QStringLiteral("Product_GetStorage_1"), params, values, QStringLiteral("&User_ID"),
                                     {TDM_ClientForm::QuotedLiteral(QString::fromUtf8(c.user))}));
        QStringList ids;
        for (int r = 0; r < rows.RecordCount(); ++r)
            ids << rows.valueAt(r, rows.fieldIndex(QStringLiteral("Product_ChangeStorage_ID"))).toString();
        // The order of the delivered rows is not part of the test, so the expected lists are
        // written in sorted order.
        ids.sort();
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_P(ProductWindowTest, SelectingATypeListsItsSubtree)
{
    addType(QStringLiteral("T-A"), QStringLiteral("A"), QStringLiteral("1"));
    addType(QStringLiteral("T-A1"), QStringLiteral("A1"), QStringLiteral("T-A"));
    addType(QStringLiteral("T-B"), QStringLiteral("B"), QStringLiteral("1"));
    // The name equals the id, so the keyword used at the end matches the product by either field.
    const auto product = [this](const char *id, const char *type) {
        kzInsertRow(db(), QStringLiteral("Product"),
                    {{QStringLiteral("Product_ID"), QString::fromLatin1(id)},
                     {QStringLiteral("Product_Name"), QString::fromLatin1(id)},
                     {QStringLiteral("Product_Type_ID"), QString::fromLatin1(type)}});
    };
    product("P-A", "T-A");
    product("P-A1", "T-A1");
    product("P-B", "T-B");
    // Loads through the data module's own start-up call instead of readTypes, and before the
    // window opens, so the tree has nodes to select.
    dm()->InitData();
    TProductManagerForm *w = openWindow();
    const auto listed = [this] {
        QStringList ids;
        KzDataSet &rows = dm()->Product_DataSet;
        // A dataset that is not open counts as an empty list, and its rows are not touched.
        for (int r = 0; rows.Active() && r < rows.RecordCount(); ++r)
            ids << rows.valueAt(r, rows.fieldIndex(QStringLiteral("Product_ID"))).toString();
        ids.sort();
        return ids;
    };
    QTreeWidgetItem *root = w->KzTreeView1->topLevelItem(0);
    w->KzTreeView1->setCurrentItem(root->child(0)); // A
    // P-A1 belongs to T-A1, a child of T-A, so selecting A has to reach below the type itself.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("P-A"), QStringLiteral("P-A1")}));
    w->KzTreeView1->setCurrentItem(root->child(1)); // B
    EXPECT_EQ(listed(), QStringList{QStringLiteral("P-B")});
    // The root leaves the list as it was.
    w->KzTreeView1->setCurrentItem(root);
    // Depends on the step before: the expected P-B is what selecting B left behind, while a reload
    // for the root would have changed the list.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("P-B")});
    // Enter in the keyword box searches.
    w->KzEdit2->setText(QStringLiteral("P-A1"));
    QTest::keyClick(w->KzEdit2, Qt::Key_Return);
    // P-A1 was not in the list before the search, so the search has to fetch it and not just
    // filter the rows shown.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("P-A1")});
}

// Rows of every list of the window, as the data module would load them, so
// that the pages can be looked at.
class ProductWindowPagesTest : public ProductWindowTest
{
protected:
    // Writes to the database only; the window's datasets get nothing until readLists runs, so the
    // two are called in that order.
    void fillLists()
    {
        addType(QStringLiteral("T-E"), QStringLiteral("电子产品"), QStringLiteral("1"));
        addType(QStringLiteral("T-P"), QStringLiteral("手机"), QStringLiteral("T-E"));
        addType(QStringLiteral("T-O"), QStringLiteral("办公用品"), QStringLiteral("1"));
        addStorage(db(), QStringLiteral("S-2"), QStringLiteral("二号库"));
        kzInsertRow(db(), QStringLiteral("Product"),
                    {{QStringLiteral("Product_ID"), QStringLiteral("P-1")},
                     {QStringLiteral("Product_Type_ID"), QStringLiteral("T-P")},
                     {QStringLiteral("Product_SerialNO"), QStringLiteral("P00000001")},
                     {QStringLiteral("Product_Name"), QStringLiteral("智能手机 X1")},
                     {QStringLiteral("Product_Spec"), QStringLiteral("128GB 黑色")},
                     {QStringLiteral("Product_Unit"), QStringLiteral("台")},
                     {QStringLiteral("Product_Cost"), QVariant::fromValue(money("6.5"))},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money("8"))},
                     {QStringLiteral("Product_IsStorage"), 1},
                     {QStringLiteral("Product_UseSerial"), 1},
                     {QStringLiteral("Product_Upperlimit"), QVariant::fromValue(money("100"))},
                     {QStringLiteral("Product_Lowerlimit"), QVariant::fromValue(money("5"))},
                     {QStringLiteral("Product_Memo"), QStringLiteral("新品")}});
        // Two stock rows of one product, 16 and 4, add up to the 20.00 that the test expects in
        // the footer. The serial numbers below hang on N-1, the row readLists picks them by.
        addStock(db(), QStringLiteral("N-1"), QStringLiteral("P-1"), QStringLiteral("1"), money("16"));
        addStock(db(), QStringLiteral("N-2"), QStringLiteral("P-1"), QStringLiteral("S-2"), money("4"));
        addSerial(db(), QStringLiteral("N-1"), QStringLiteral("SN0001"), 1);
        addSerial(db(), QStringLiteral("N-1"), QStringLiteral("SN0002"), 1);
        int n = 0;
        // The figures fit the other rows: 10 + 10 - 4 leaves the 16 in warehouse 1, and 10 at 5
        // with 10 at 8 average 130 / 20 = 6.5, the product's cost and the cost of the outgoing
        // entry.
        for (const auto &[num, cost] :
             QList<QPair<const char *, const char *>>{{"10", "5"}, {"10", "8"}, {"-4", "6.5"}})
            kzInsertRow(db(), QStringLiteral("Product_ChangeStorage"),
                        {{QStringLiteral("Product_ChangeStorage_ID"), QStringLiteral("J-%1").arg(++n)},
                         {QStringLiteral("Product_ChangeStorage"), QDateTime(QDate(2026, 12, 14), QTime(0, 0))},
                         {QStringLiteral("Product_ID"), QStringLiteral("P-1")},
                         {QStringLiteral("Product_SerialNO"), QStringLiteral("P00000001")},
                         {QStringLiteral("Product_Name"), QStringLiteral("智能手机 X1")},
                         {QStringLiteral("Product_Type"), QStringLiteral("手机")},
                         {QStringLiteral("Product_Unit"), QStringLiteral("台")},
                         {QStringLiteral("Product_Cost"), QVariant::fromValue(money(cost))},
                         {QStringLiteral("Product_Num"), QVariant::fromValue(money(num))},
                         {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")},
                         {QStringLiteral("Product_Storage_Name"), QStringLiteral("总仓库")}});
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-ADMIN")},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")}});
    }

    // Fills the datasets straight from SQL, including the joined names and totals the grids show.
    // Called again after a change of login, before the pages are opened for that user.
    void readLists()
    {
        TProductManagerDMForm *m = dm();
        readTypes();
        // The sum is taken in a subquery so that a product stays one row however many warehouses
        // hold it: P-1 appears once with 20. The left join keeps products without a type.
        const QString products = QStringLiteral(
            "select Product.*, Product_Type.Product_Type_Name, (select sum(Product_Num_Amount) from Product_Num "
            "where Product_Num.Product_ID=Product.Product_ID) as Product_Num_Amount from Product left join "
            "Product_Type on Product_Type.Product_Type_ID=Product.Product_Type_ID");
        m->Product_DataSet.setData(queryDb(db(), products));
        // One row per stock row, with totals worked out from the product: N-1 gives 6.5 * 16 = 104
        // at cost and 8 * 16 = 128 at price, N-2 gives 26 and 32.
        const QString stock = QStringLiteral(
            "select Product_Num.*, Product_Storage.Product_Storage_Name, "
            "Product.Product_Cost*Product_Num.Product_Num_Amount as CostTotal, "
            "Product.Product_Price*Product_Num.Product_Num_Amount as PriceTotal from Product_Num "
            "left join Product_Storage on Product_Storage.Product_Storage_ID=Product_Num.Product_Storage_ID "
            "left join Product on Product.Product_ID=Product_Num.Product_ID");
        m->Product_NumDataSet.setData(queryDb(db(), stock));
        m->Product_Serial_DataSet.setData(
            queryDb(db(), QStringLiteral("select * from Product_Serial where Product_Num_ID='N-1'")));
        m->ChangeStorage_DataSet.setData(queryDb(db(), QStringLiteral("select * from Product_ChangeStorage")));
        m->Multi_StorageDataSet.setData(queryDb(db(), QStringLiteral("select * from Product_Storage")));
        // The department is a fixed text in the query; only the user's name comes from a table,
        // through the grant that fillLists adds.
        m->Storage_RightDataSet.setData(
            queryDb(db(),
                    QStringLiteral("select Users.User_Name, '管理部' as DepartmentName from Product_Storage_Right "
                                   "inner join Users on Users.User_ID=Product_Storage_Right.User_ID")));
        // Starts from the stock rows, so here P-1 appears twice, once per warehouse, unlike in the
        // product list above. A product without a stock row does not appear.
        m->ProductStorageDataSet.setData(queryDb(
            db(),
            QStringLiteral("select Product.*, Product_Type.Product_Type_Name, Product_Num.Product_Num_Amount, "
                           "Product_Storage.Product_Storage_Name, "
                           "Product.Product_Cost*Product_Num.Product_Num_Amount as CostTotal, "
                           "Product.Product_Price*Product_Num.Product_Num_Amount as PriceTotal from Product_Num "
                           "inner join Product on Product.Product_ID=Product_Num.Product_ID left join "
                           "Product_Type on Product_Type.Product_Type_ID=Product.Product_Type_ID left join "
                           "Product_Storage on Product_Storage.Product_Storage_ID=Product_Num.Product_Storage_ID")));
    }

    // Each page the user sees, grabbed whole.
    void grabPages(const QString &who)
    {
        TProductManagerForm *w = openWindow();
        w->show();
        w->KzTreeView1->expandAll();
        // Both are callable members of the data module that may be unset, and calling an empty one
        // would fail, so they are checked after the window is open and before use.
        ASSERT_TRUE(dm()->ShowStockPanel && dm()->ShowSerialPanel);
        dm()->ShowStockPanel(true);
        dm()->ShowSerialPanel(true);
        for (int i = 0; i < w->PageControl1->count(); ++i) {
            // Pages hidden by the rights give no picture, so a limited user ends up with fewer
            // than the system group.
            if (!w->PageControl1->isTabVisible(i))
                continue;
            w->PageControl1->setCurrentIndex(i);
            // The page has to be current first, because the picture is of the whole window. The
            // user and the page's object name go into the picture's name, which keeps the two
            // passes apart.
            const QImage shot = kzGrabWidget(
                w, QStringLiteral("ProductManagerForm_%1_%2").arg(who, w->PageControl1->widget(i)->objectName()));
            EXPECT_EQ(shot.size(), w->size());
        }
    }
};

TEST_P(ProductWindowPagesTest, PagesAsSystemAndLimitedUser)
{
    fillLists();
    readLists();
    grabPages(QStringLiteral("System"));
    // Refers to the window of the system pass only. After the second grabPages the checks read the
    // member window afresh.
    TProductManagerForm *w = window;
    EXPECT_TRUE(w->KzGrid1->columnVisible(QStringLiteral("Column_Product_Cost")));
    // grabPages asked for both panels, and they have to be still shown after it has gone through
    // the pages.
    EXPECT_FALSE(w->Panel2->isHidden());
    EXPECT_FALSE(w->Panel3->isHidden());
    // The footer sums the two stock rows, 16 + 4, and shows two decimals.
    EXPECT_EQ(w->KzGrid6->footerText(QStringLiteral("Column_Product_Num_Amount")), QStringLiteral("20.00"));

    // The cut in rcGoodsCost is what hides the cost column below; the warehouse page goes because
    // this user is outside the system group.
    loginLimited(
        {{QStringLiteral("rcGoodsCost"), kRightsWithoutSystem}, {QStringLiteral("rcPrint"), kRightsWithoutSystem}});
    readLists();
    grabPages(QStringLiteral("Limited"));
    EXPECT_FALSE(window->KzGrid1->columnVisible(QStringLiteral("Column_Product_Cost")));
    EXPECT_FALSE(window->PageControl1->isTabVisible(window->PageControl1->indexOf(window->TabSheet_Multi_Storage)));
}

// The derived fixture is a suite of its own and does not take over the base suite's parameters, so
// it needs its own instantiation. Each test runs once per database, and testRoadName supplies the
// ending of its name.
INSTANTIATE_TEST_SUITE_P(Roads, ProductWindowPagesTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

// Covers the tests declared on the base fixture. A further database would have to be added to both
// lists.
INSTANTIATE_TEST_SUITE_P(Roads, ProductWindowTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
