/*
 * Tests the rights editor, where each class of rights is stored per group as one number and each
 * box stands for one bit of it. The fixture registers every module's rows, prepares a normal
 * group, and leaves it to each test to open the window once its own values are in the database.
 * From there a test selects a group, clicks boxes or the select all and select none buttons, and
 * compares the boxes with the numbers read back from the database. The expected values show the
 * bits: New 1, Edit 2, Delete 4, ReadOnly 8, System 16, and 32 for review, which a click drops.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTreeWidgetItem>

#include <memory>

#include "EveryModuleRights.h"
#include "client/admin/AdminCommandNames.h"
#include "client/admin/Right.h"
#include "client/admin/RightClasses.h"
#include "client/admin/tests/AdminFixture.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// These are the texts of the tree nodes, for select(). setRight() and stored() take the group's id
// instead, such as kNormal, though their parameter is also called group.
const QString kNormalName = QStringLiteral("普通");
const QString kSystemName = QStringLiteral("系统管理员");

// The editor over a normal group and the system group; three classes of the
// normal group hold values of their own.
class RightFormTest : public AdminClientTest
{
protected:
    void prepareSuite() override
    {
        // The group must come first with a row for its classes, because setRight() only updates
        // existing rows.
        kzInsertGroupLikeSystem(base(), kNormal, kNormalName);
        // 8 | 32 is 40: ReadOnly plus the review bit, so that a later click can show the 32 being
        // dropped.
        setRight(kNormal, QStringLiteral("rcCustomersBase"), 8 | 32);
        setRight(kNormal, QStringLiteral("rcGoods"), 0);
        setRight(kNormal, QStringLiteral("rcGoodsCost"), 0);
        kzInsertUser(base(), QStringLiteral("U-ZHANG"), QStringLiteral("张三"), QString());
        // The one query right of the normal group; the tests of the two trees count on exactly
        // this record.
        kzInsertRow(base(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-1")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-ZHANG")},
                     {QStringLiteral("Right_Module_ID"), kNormal}});
    }
    void TearDown() override
    {
        // Destroys the window before the base class's TearDown; the registered rights stay until
        // the fixture itself is destroyed.
        window.reset();
        AdminClientTest::TearDown();
    }
    // Kept out of prepareSuite so that a test can change the database first; the window shows what
    // it finds when it is created.
    void open() { window.reset(CreateForm<TRightForm>()); }
    void setRight(const QString &group, const QString &className, int value)
    {
        // The class is named by its text and the subselect finds its id. The placeholders come
        // from base().p(), and the values must stand in the same order. If the group has no row
        // for the class, the update changes nothing and reports nothing.
        base().exec(QStringLiteral("update Right_Group set Right_Group_RightType=%1 where Right_Module_ID=%2 and "
                                   "Right_Class_ID=(select Right_Class_ID from Right_Class where Right_Class_Name=%3)")
                        .arg(base().p(1), base().p(2), base().p(3)),
                    {value, group, className});
    }
    int stored(const QString &group, const QString &className)
    {
        // Asks the database and not the window's data set, so a check on it proves that a click
        // was really saved.
        return base()
            .value(QStringLiteral("select Right_Group_RightType from Right_Group where Right_Module_ID=%1 and "
                                  "Right_Class_ID=(select Right_Class_ID from Right_Class where Right_Class_Name=%2)")
                       .arg(base().p(1), base().p(2)),
                   {group, className})
            .toInt();
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on with the group that
    // was selected before.
    void select(const QString &group) { ASSERT_TRUE(window->SelectTreeNodeByText(window->KzTreeView1, group)); }
    QCheckBox *box(const QString &name)
    {
        QCheckBox *b = window->Box(name);
        EXPECT_NE(b, nullptr) << name.toStdString();
        return b;
    }
    // A click as the user makes it: the box's state flips.
    void click(const QString &name) { box(name)->click(); }
    // The select all and select none buttons work on the page being shown, so a test brings that
    // page up first. A click() on a single box needs no such step.
    void selectPage(const QString &boxName) { window->ShowPageOf(boxName); }

    // Built with the fixture, before any window is opened, so the window finds every module's
    // rows.
    const KzEveryModuleRights rights;
    std::unique_ptr<TRightForm> window;
};

TEST_P(RightFormTest, AClickStoresTheSumOfItsClassOnAllPagesAndDropsReview)
{
    // 64 | 8 is 72; the 64 has no box in the editor. It must be stored before open().
    setRight(kNormal, QStringLiteral("rcContactBase"), 64 | 8);
    open();
    EXPECT_EQ(window->RightState(), MasterRight) << "the list ends on the system group";
    select(kNormalName);
    EXPECT_EQ(window->RightState(), CanUpdateRight);
    EXPECT_TRUE(box(QStringLiteral("rcCustomersBase_ReadOnly"))->isChecked());
    EXPECT_FALSE(box(QStringLiteral("rcCustomersBase_New"))->isChecked());
    // From 40, this click gives 8 + 1 = 9: the ReadOnly box on another page is counted, the 32 is
    // not. The next two clicks give 9 + 2 = 11 and 11 - 8 = 3.
    click(QStringLiteral("rcCustomersBase_New"));
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcCustomersBase")), 8 | 1);
    click(QStringLiteral("rcCustomersBase_Edit"));
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcCustomersBase")), 8 | 1 | 2);
    click(QStringLiteral("rcCustomersBase_ReadOnly"));
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcCustomersBase")), 1 | 2);
    // Bits above the editor's are kept as stored.
    click(QStringLiteral("rcContactBase_New"));
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcContactBase")), 64 | 8 | 1);
    // A System class has its System box only: the stored 63 becomes what
    // the box says.
    click(QStringLiteral("rcUser_System"));
    // The stored 63 contains 16, so the box started checked and the first click clears it. The
    // other bits go too, since no box of this class stands for them.
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcUser")), 0);
    click(QStringLiteral("rcUser_System"));
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcUser")), 16);
    // Each click is saved at once; no change is left waiting in the data set.
    EXPECT_EQ(window->DM->RightGroupDataSet.ChangeCount(), 0);
    selectPage(QStringLiteral("rcCustomersBase_New"));
    window->resize(1280, 800);
    keepPicture(*window, QStringLiteral("RightForm_New.png"));
}

TEST_P(RightFormTest, TheSystemGroupLosesNothingButSelectAllStores)
{
    // Gives the system group one unchecked box, so that there is something for select all to gain.
    setRight(QString(kzSystemGroupId), QStringLiteral("rcCustomers"), 0);
    open();
    select(kSystemName);
    ASSERT_EQ(window->RightState(), MasterRight);
    click(QStringLiteral("rcCustomersBase_New"));
    EXPECT_TRUE(box(QStringLiteral("rcCustomersBase_New"))->isChecked()) << "the click is undone";
    EXPECT_EQ(window->RightState(), MasterRight);
    EXPECT_EQ(stored(QString(kzSystemGroupId), QStringLiteral("rcCustomersBase")), 63);
    // A click that would add a right is undone as well, not only one that would take a right away.
    click(QStringLiteral("rcCustomers_ReadOnly"));
    EXPECT_FALSE(box(QStringLiteral("rcCustomers_ReadOnly"))->isChecked());
    EXPECT_EQ(stored(QString(kzSystemGroupId), QStringLiteral("rcCustomers")), 0);

    selectPage(QStringLiteral("rcCustomers_ReadOnly"));
    window->KzButton2Click(); // select none: nothing
    EXPECT_TRUE(box(QStringLiteral("rcCustomersBase_ReadOnly"))->isChecked());
    EXPECT_EQ(stored(QString(kzSystemGroupId), QStringLiteral("rcCustomersBase")), 63);
    window->KzButton1Click(); // select all: gains
    EXPECT_EQ(window->RightState(), MasterRight);
    EXPECT_TRUE(box(QStringLiteral("rcCustomers_ReadOnly"))->isChecked());
    // The result is 8 and not 8 | 4: the class also has a Delete box, but only the ReadOnly page
    // was shown.
    EXPECT_EQ(stored(QString(kzSystemGroupId), QStringLiteral("rcCustomers")), 8);
    // The group commands are off while it is shown.
    window->PopupMenuRightGroupPopup();
    EXPECT_FALSE(window->DM->Action(QLatin1String(KzAdminCommand::EditRightGroup))->isEnabled());
    EXPECT_FALSE(window->DM->Action(QLatin1String(KzAdminCommand::DeleteRightGroup))->isEnabled());
    EXPECT_TRUE(window->DM->Action(QLatin1String(KzAdminCommand::NewRightGroup))->isEnabled());
}

TEST_P(RightFormTest, ManagingProductsComesWithSeeingTheirCostsBothWays)
{
    open();
    select(kNormalName);
    selectPage(QStringLiteral("rcGoods_System"));
    // Both classes start at 0 from prepareSuite. This one click has to store 16 twice, for the
    // products and for their costs.
    click(QStringLiteral("rcGoods_System"));
    EXPECT_TRUE(box(QStringLiteral("rcGoodsCost_System"))->isChecked());
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcGoods")), 16);
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcGoodsCost")), 16);
    // The rule in the other direction: without the costs, managing products cannot stay, so both
    // fall back to 0.
    click(QStringLiteral("rcGoodsCost_System"));
    EXPECT_FALSE(box(QStringLiteral("rcGoods_System"))->isChecked());
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcGoods")), 0);
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcGoodsCost")), 0);
    // Seeing the costs alone is allowed.
    click(QStringLiteral("rcGoodsCost_System"));
    EXPECT_FALSE(box(QStringLiteral("rcGoods_System"))->isChecked());
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcGoodsCost")), 16);
    window->resize(1280, 800);
    keepPicture(*window, QStringLiteral("RightForm_System.png"));
}

TEST_P(RightFormTest, SelectAllAndNoneLeaveTheNeverShownClassesAlone)
{
    // 5 is a marker that the buttons would not leave in a class with only a System box, where they
    // store 0 or 16.
    for (const char *name :
         {"rcIM", "rcServiceAnalyse", "rcChangeQuestion", "rcProjectQuestion", "rcAfterSaleQuestion"})
        setRight(kNormal, QString::fromLatin1(name), 5);
    setRight(kNormal, QStringLiteral("rcCustomers"), 0);
    open();
    select(kNormalName);
    // One box stands for each page, and both loops must visit all five pages because the buttons
    // act on one page at a time.
    const QStringList pages = {QStringLiteral("rcCustomers_ReadOnly"), QStringLiteral("rcActive_New"),
                               QStringLiteral("rcActive_Edit"), QStringLiteral("rcActive_Delete"),
                               QStringLiteral("rcUser_System")};
    for (const QString &page : pages) {
        selectPage(page);
        window->KzButton2Click();
    }
    // Everything is cleared first, so the sums after the second loop come from select all alone.
    // rcCustomersBase goes from 40 to 0 and rcUser from 63 to 0.
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcCustomers")), 0);
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcCustomersBase")), 0);
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcUser")), 0);
    for (const QString &page : pages) {
        selectPage(page);
        window->KzButton1Click();
    }
    // The sums show which boxes a class has: 12 is ReadOnly and Delete, 13 lacks only Edit, and 15
    // is all four. The review bit does not come back.
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcCustomers")), 8 | 4);
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcServiceUser")), 8 | 1 | 4);
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcActive")), 15);
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcUser")), 16);
    // The hidden boxes took the value on screen, their classes kept theirs.
    EXPECT_TRUE(box(QStringLiteral("rcIM_System"))->isChecked());
    for (const char *name :
         {"rcIM", "rcServiceAnalyse", "rcChangeQuestion", "rcProjectQuestion", "rcAfterSaleQuestion"})
        EXPECT_EQ(stored(kNormal, QString::fromLatin1(name)), 5) << name;
}

TEST_P(RightFormTest, TheRootChangesNothingAndBothTreesShowOneGroup)
{
    open();
    select(kNormalName);
    EXPECT_EQ(window->DM->QueryGroupDataSet.RecordCount(), 1);
    EXPECT_EQ(window->KzTreeView2->currentItem()->text(0), kNormalName);
    // Taken while the normal group is shown, to compare once the root has been selected.
    const bool before = box(QStringLiteral("rcCustomersBase_ReadOnly"))->isChecked();
    QTreeWidgetItem *root = window->KzTreeView1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("权限组"));
    window->KzTreeView1->setCurrentItem(root);
    // The handler is also called directly, so the check does not rest on setCurrentItem() alone to
    // reach it.
    window->KzTreeView1SelectItem(window->KzTreeView1, root);
    EXPECT_EQ(window->RightState(), CanUpdateRight);
    EXPECT_EQ(box(QStringLiteral("rcCustomersBase_ReadOnly"))->isChecked(), before);
    EXPECT_EQ(window->DM->QueryGroupDataSet.RecordCount(), 1);
    EXPECT_EQ(window->DM->CurrentGroupId(), kNormal);
    // The second tree's selection moves the first.
    ASSERT_TRUE(window->SelectTreeNodeByText(window->KzTreeView2, kSystemName));
    EXPECT_EQ(window->KzTreeView1->currentItem()->text(0), kSystemName);
    EXPECT_EQ(window->RightState(), MasterRight);
    EXPECT_GT(window->DM->QueryGroupDataSet.RecordCount(), 0);
    window->PageControl1->setCurrentIndex(2);
    window->resize(1280, 800);
    keepPicture(*window, QStringLiteral("RightForm_Scope.png"));
    window->PageControl1->setCurrentIndex(0);
    keepPicture(*window, QStringLiteral("RightForm_Operators.png"));
}

TEST_P(RightFormTest, PanelsFollowTheLayoutNumbers)
{
    open();
    const QList<QWidget *> business = window->Panels(KzRightPage::System);
    // Must stop the test on a wrong count, because at(4) below needs the panel to exist.
    ASSERT_EQ(business.size(), 9);
    for (int page = 0; page < KzRightPage::Count; ++page)
        for (QWidget *panel : window->Panels(page))
            EXPECT_FALSE(panel->isHidden()) << panel->objectName().toStdString();
    // Eleven shown boxes of the business panel: two rows; a box's cell by its tag.
    EXPECT_EQ(business.at(4)->height(), 25 + 21 + 21 + 3);
    // The third column of the second row, which is tag 8: x is 20 + 110 * 2 = 240 and y is 25 + 21
    // = 46.
    EXPECT_EQ(box(QStringLiteral("rcStockAnalyse_System"))->geometry(), QRect(20 + 110 * 2, 25 + 21, 110, 21));
    EXPECT_TRUE(box(QStringLiteral("rcServiceAnalyse_System"))->isHidden());
    EXPECT_EQ(box(QStringLiteral("rcCustomers_ReadOnly"))->geometry(), QRect(20, 25, 110, 21));
    EXPECT_EQ(box(QStringLiteral("rcCustomersBase_ReadOnly"))->text(), QStringLiteral("基本信息"));
    // A caption belongs to the box, not to the class: the same class reads differently on the
    // Delete and ReadOnly pages.
    EXPECT_EQ(box(QStringLiteral("rcContract_Delete"))->text(), QStringLiteral("合同资料"));
    EXPECT_EQ(box(QStringLiteral("rcContract_ReadOnly"))->text(), QStringLiteral("主窗口"));
    EXPECT_EQ(box(QStringLiteral("rcDataInAddressList_System"))->text(), QStringLiteral("导入通信录"));
    // Three rows (channel panel, 15 boxes).
    EXPECT_EQ(window->Panels(KzRightPage::ReadOnly).at(10)->height(), 25 + 3 * 21 + 3);
    for (int page = 0; page < 4; ++page) {
        // The page controls are nested, so the outer two are set before the inner one picks the
        // page for the picture.
        window->PageControl1->setCurrentIndex(1);
        window->PageControl2->setCurrentIndex(0);
        window->PageControl3->setCurrentIndex(page);
        window->resize(1280, 800);
        keepPicture(*window, QStringLiteral("RightForm_Page%1.png").arg(page));
    }
}

TEST_P(RightFormTest, AClassTheDatabaseLacksStopsTheFillAndTheMatrixStaysReadOnly)
{
    // Removed before open(), so the very first fill of the window already meets the missing class.
    base().exec(QStringLiteral("delete from Right_Class where Right_Class_Name='rcCustomersDemand'"));
    open();
    EXPECT_TRUE(messages.errors.contains(QStringLiteral("权限rcCustomersDemand没有找到！")))
        << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(window->RightState(), ReadOnlyRight);
    messages.errors.clear();
    // The failure while opening was found in messages.errors; the one from selecting a group is
    // caught here by errorOf.
    EXPECT_EQ(errorOf([&] { window->SelectTreeNodeByText(window->KzTreeView1, kNormalName); }),
              QStringLiteral("权限rcCustomersDemand没有找到！"));
    EXPECT_EQ(window->RightState(), ReadOnlyRight);
    // Neither a click nor select all may store from a matrix that was not completely filled: the
    // 40 of prepareSuite stays and no change is pending.
    click(QStringLiteral("rcCustomersBase_New"));
    window->KzButton1Click();
    EXPECT_EQ(stored(kNormal, QStringLiteral("rcCustomersBase")), 8 | 32);
    EXPECT_EQ(window->DM->RightGroupDataSet.ChangeCount(), 0);
    // The root keeps the matrix read-only.
    window->KzTreeView1SelectItem(window->KzTreeView1, window->KzTreeView1->topLevelItem(0));
    EXPECT_EQ(window->RightState(), ReadOnlyRight);
}

// Runs each test on both kinds of database, so the SQL in the helpers above must suit both.
INSTANTIATE_TEST_SUITE_P(Roads, RightFormTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
