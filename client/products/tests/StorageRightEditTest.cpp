// The warehouse-rights editor, offscreen, on both databases: every user on
// the left (system users too), the four move buttons, OK saving the right
// list, and Cancel dropping every pending change, removals included.
#include <QItemSelectionModel>

#include "ProductEditorsFixture.h"
#include "TestRows.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/StorageRightEdit.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

using RightsForm = std::unique_ptr<TStorageRightEditForm, FreeForm>;

// The warehouse whose rights list the editor is opened on. "S-B" serves beside it as the control:
// its rows must come through each save unchanged.
const QString kRightStorage = QStringLiteral("S-A");

class StorageRightEditTest : public ProductEditorsTest
{
protected:
    // Leaves two stored rights, one per warehouse, so that a test can tell a save of S-A's list
    // from one that reaches further.
    void SetUp() override
    {
        ProductEditorsTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to
        // be asked for here before rows are inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The users have to exist for the grants to show: the queries below join Users with an
        // inner join, and a right of an unknown user would drop out of them.
        KzStandardCustomers::insertInto(db());
        addStorage(db(), kRightStorage, QStringLiteral("仓库A"));
        addStorage(db(), QStringLiteral("S-B"), QStringLiteral("仓库B"));
        // 李四 may already use 仓库A; 张三 仓库B.
        grant(QStringLiteral("R-1"), KzStandardCustomers::userB, kRightStorage);
        grant(QStringLiteral("R-2"), KzStandardCustomers::userA, QStringLiteral("S-B"));
    }
    void grant(const QString &id, const QString &user, const QString &storage)
    {
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), id},
                     {QStringLiteral("User_ID"), user},
                     {QStringLiteral("Product_Storage_ID"), storage}});
    }
    // The module's rights list of the warehouse as stored.
    void loadRights()
    {
        // The query below does not read DepartmentName, so a row loaded from the database leaves
        // it unset. A department in this list therefore comes from the editor.
        rights.CreateDataSet({{QStringLiteral("Product_Storage_Right_ID"), KzFieldType::String, 36},
                              {QStringLiteral("User_ID"), KzFieldType::String, 36},
                              {QStringLiteral("User_Name"), KzFieldType::String, 50},
                              {QStringLiteral("DepartmentName"), KzFieldType::String, 100},
                              {QStringLiteral("Product_Storage_ID"), KzFieldType::String, 36}});
        auto stored = kzTestRows(db(),
                                 QStringLiteral("select r.Product_Storage_Right_ID, r.User_ID, u.User_Name "
                                                "from Product_Storage_Right r join Users u on u.User_ID=r.User_ID "
                                                "where r.Product_Storage_ID=%1")
                                     .arg(p(1)),
                                 {kRightStorage});
        // The rows go in unlogged because they are already stored: they must not count as pending
        // changes, or Cancel would take them out again and ChangeCount() would not return to 0.
        for (stored->First(); !stored->Eof(); stored->Next())
            rights.AppendUnlogged({{QStringLiteral("Product_Storage_Right_ID"),
                                    kzFieldValue(*stored, QStringLiteral("Product_Storage_Right_ID"))},
                                   {QStringLiteral("User_ID"), kzFieldValue(*stored, QStringLiteral("User_ID"))},
                                   {QStringLiteral("User_Name"), kzFieldValue(*stored, QStringLiteral("User_Name"))},
                                   {QStringLiteral("Product_Storage_ID"), kRightStorage}});
    }
    // Reads the stored rights afresh, then hands the editor the fixture's own list by pointer. The
    // tests therefore see each button's effect in `rights` directly, before anything is saved.
    // Rights granted after this call are not in the list.
    RightsForm open()
    {
        loadRights();
        RightsForm form(CreateForm<TStorageRightEditForm>());
        form->Product_Storage_ID = kRightStorage;
        form->setTargetDataSet(&rights);
        form->show();
        return form;
    }
    // Selects the rows of the grid whose user name is listed.
    static void select(TKzGrid *grid, const QStringList &names)
    {
        KzDataSet *ds = grid->dataSet();
        QItemSelectionModel *selection = grid->view()->selectionModel();
        // Each call replaces the former selection; the names of one call then add up, as the flags
        // below select without clearing.
        selection->clearSelection();
        const int nameField = ds->fieldIndex(QStringLiteral("User_Name"));
        for (int viewRow = 0; viewRow < grid->model()->rowCount(); ++viewRow) {
            // The grid's rows are not the data set's rows, so the view row is translated first. A
            // negative result means there is no data row behind it, and the row is skipped.
            const int row = grid->model()->dataRowOf(viewRow);
            if (row >= 0 && names.contains(ds->valueAt(row, nameField).toString()))
                selection->select(grid->model()->index(viewRow, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // User names of the warehouse's stored rights, sorted.
    QStringList storedUsers(const QString &storage = kRightStorage)
    {
        // Asks the database and not `rights`, so it shows what OK really wrote. Without a
        // distinct, two rights rows of one user come back as two rows.
        auto stored = kzTestRows(db(),
                                 QStringLiteral("select u.User_Name from Product_Storage_Right r join Users u on "
                                                "u.User_ID=r.User_ID where r.Product_Storage_ID=%1")
                                     .arg(p(1)),
                                 {storage});
        QStringList names;
        FillStringsFromField(*stored, names, QStringLiteral("User_Name"));
        // The query sets no order, so the names are sorted here. The sort goes by character code,
        // hence 张三 (5F20) before 李四 (674E) before 王五 (738B); expected lists must be written in
        // that order.
        names.sort();
        return names;
    }
    static QStringList listed(KzDataSet &ds)
    {
        QStringList names;
        FillStringsFromField(ds, names, QStringLiteral("User_Name"));
        names.sort();
        return names;
    }

    // Belongs to the fixture and not to a form, so it outlives the editor and can be examined, or
    // given to a second editor, after the first has closed.
    KzDataSet rights;
};

TEST_P(StorageRightEditTest, TheLeftListHoldsEveryUserWithTheirDepartment)
{
    RightsForm form = open();
    QStringList names = listed(form->SourceDataSet);
    EXPECT_TRUE(names.contains(QStringLiteral("张三")));
    EXPECT_TRUE(names.contains(QStringLiteral("王五")));
    const qint64 users = count(QStringLiteral("select count(*) from Users"));
    EXPECT_EQ(names.size(), users) << "system users included";
    // Locate moves the cursor to the user's row, which the field read below relies on; the
    // assertion stops the test if there is no such row.
    ASSERT_TRUE(form->SourceDataSet.Locate(QStringLiteral("User_Name"), QStringLiteral("王五")));
    EXPECT_EQ(kzFieldText(form->SourceDataSet, "DepartmentName"), QStringLiteral("服务部"));
}

TEST_P(StorageRightEditTest, AddingAUserTwiceLeavesOneRowAndOKSavesThem)
{
    RightsForm form = open();
    // 李四 already holds the right through R-1 and 张三 does not, so the first click meets both a
    // duplicate and a new user, and the second click meets two duplicates.
    select(form->SourceGrid, {QStringLiteral("张三"), QStringLiteral("李四")});
    form->Button_Add->click();
    form->Button_Add->click();
    EXPECT_EQ(listed(rights), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    ASSERT_TRUE(rights.Locate(QStringLiteral("User_Name"), QStringLiteral("张三")));
    // A loaded row has no department, so this value shows that adding copies it over from the left
    // list.
    EXPECT_EQ(kzFieldText(rights, "DepartmentName"), QStringLiteral("销售部"));
    EXPECT_EQ(kzFieldText(rights, "Product_Storage_ID"), kRightStorage);
    form->KzButton1->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(storedUsers(), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
    // 张三 now has a right on both warehouses, so a save that went by user alone would show here.
    EXPECT_EQ(storedUsers(QStringLiteral("S-B")), QStringList{QStringLiteral("张三")}) << "other warehouses untouched";
    EXPECT_EQ(rights.ChangeCount(), 0);
}

TEST_P(StorageRightEditTest, AllInThenAllOutSavesAnEmptyList)
{
    RightsForm form = open();
    form->Button_AddAll->click();
    form->Button_AddAll->click();
    EXPECT_EQ(listed(rights), listed(form->SourceDataSet));
    // The list now mixes the stored row of 李四 with rows that were only added. Saving has to delete
    // the first from the database, while the others leave no trace.
    form->Button_RemoveAll->click();
    EXPECT_TRUE(rights.IsEmpty());
    form->KzButton1->click();
    EXPECT_EQ(storedUsers(), QStringList());
    EXPECT_EQ(storedUsers(QStringLiteral("S-B")), QStringList{QStringLiteral("张三")});
}

TEST_P(StorageRightEditTest, CancelAfterRemovingSavesNothingAndBringsTheRowsBack)
{
    {
        RightsForm form = open();
        select(form->SourceGrid, {QStringLiteral("王五")});
        form->Button_Add->click();
        // 李四 is a stored right and 王五 a new one, so Cancel has both a pending removal and a
        // pending addition to undo.
        select(form->TargetGrid, {QStringLiteral("李四")});
        form->Button_Remove->click();
        EXPECT_EQ(listed(rights), QStringList{QStringLiteral("王五")});
        form->KzButton2->click();
    }
    EXPECT_EQ(listed(rights), QStringList{QStringLiteral("李四")});
    EXPECT_EQ(rights.ChangeCount(), 0);
    EXPECT_EQ(storedUsers(), QStringList{QStringLiteral("李四")});

    // The next, unrelated OK on the same list saves only its own change.
    RightsForm again(CreateForm<TStorageRightEditForm>());
    // The second editor is set up by hand because open() would rebuild `rights` from the database
    // and so hide a change left over from the cancelled one. A leftover would show below as 王五
    // stored or 李四 gone.
    again->Product_Storage_ID = kRightStorage;
    again->setTargetDataSet(&rights);
    again->show();
    select(again->SourceGrid, {QStringLiteral("张三")});
    again->Button_Add->click();
    again->KzButton1->click();
    EXPECT_EQ(storedUsers(), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
}

TEST_P(StorageRightEditTest, RemovingSelectedUsersTakesExactlyThose)
{
    // Both grants come before open(), which loads the list once. With R-1 the warehouse then has
    // three users, and taking two must leave exactly 李四.
    grant(QStringLiteral("R-3"), KzStandardCustomers::userC, kRightStorage);
    grant(QStringLiteral("R-4"), KzStandardCustomers::userA, kRightStorage);
    RightsForm form = open();
    select(form->TargetGrid, {QStringLiteral("王五"), QStringLiteral("张三")});
    form->Button_Remove->click();
    form->KzButton1->click();
    EXPECT_EQ(storedUsers(), QStringList{QStringLiteral("李四")});
}

INSTANTIATE_TEST_SUITE_P(Roads, StorageRightEditTest, PRODUCT_EDITORS_ROADS);

} // namespace
