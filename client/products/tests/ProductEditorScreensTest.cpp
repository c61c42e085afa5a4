// Every dialog of the product and warehouse editors as the user sees it,
// grabbed whole into $KZ_TEST_ARTIFACTS: captions from the UI texts, the
// cost hidden from a user without the cost right, the picture page.
#include <QComboBox>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "ProductEditorsFixture.h"
#include "TestRows.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/Multi_StorageEdit.h"
#include "client/products/ProductImageBox.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/products/Select_ProductType.h"
#include "client/products/Select_Storage.h"
#include "client/products/SetProduct.h"
#include "client/products/SetProductType.h"
#include "client/products/StorageRightEdit.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"

namespace {

// Fills the editor dialogs with sample data, shows each one and grabs it to a picture under a
// fixed name. SetUp() stores the type and the options the product editor works with, and
// productForm() builds one filled-in editor, used once as the system user and once under a limited
// login. Options and login have to be in place before a form is created. Datasets and trees a
// dialog works on are declared before its Form, so they outlive the dialog when the test's scope
// ends.
template <class T>
using Form = std::unique_ptr<T, FreeForm>;

class ProductEditorScreensTest : public ProductEditorsTest
{
protected:
    // Grabs once the layout has given the dialog its size.
    static void grab(QWidget *form, const QString &name)
    {
        // show() only queues part of the work. Running the event loop once lets the pending layout
        // and paint events through before the grab.
        form->show();
        QApplication::processEvents();
        kzGrabWidget(form, name);
    }
    void SetUp() override
    {
        ProductEditorsTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns from that function only, so it has
        // to be asked for here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The stored type that productForm() names in NewProduct(). It hangs under "1", the id the
        // type trees here use for their root.
        kzInsertRow(db(), QStringLiteral("Product_Type"),
                    {{QStringLiteral("Product_Type_ID"), QStringLiteral("T-1")},
                     {QStringLiteral("Product_Type_Name"), QStringLiteral("笔记本电脑")},
                     {QStringLiteral("Product_Type_ParentID"), QStringLiteral("1")}});
        // option() replaces the row and has the client read its options again, so both values hold
        // for editors created afterwards.
        option(QStringLiteral("ProductNO"), QStringLiteral("SP"), 6);
        option(QStringLiteral("AutoCreateProduct_SerialNO"), QStringLiteral("yes"));
    }
    // Gives a shown editor for a new product of type T-1 with the base page filled in. typeText()
    // sends its event straight to the box, so typing the cost also works for the limited user,
    // whose cost box is hidden.
    Form<TSetProductForm> productForm()
    {
        Form<TSetProductForm> form(CreateForm<TSetProductForm>());
        form->NewProduct(QStringLiteral("T-1"), QStringLiteral("笔记本电脑"));
        form->show();
        typeText(form->Edit_Product_Name, QStringLiteral("联想笔记本 X1"));
        typeText(form->Edit_Product_Spec, QStringLiteral("14英寸 16G"));
        typeText(form->Edit_Product_Unit, QStringLiteral("台"));
        typeText(form->Edit_Product_Cost, QStringLiteral("5200"));
        typeText(form->Edit_Product_Price, QStringLiteral("6999"));
        form->Edit_Product_UseSerial->click();
        typeText(form->Edit_Product_Memo, QStringLiteral("含三年上门保修"));
        return form;
    }
};

TEST_P(ProductEditorScreensTest, TheProductEditorsPages)
{
    Form<TSetProductForm> form = productForm();
    grab(form.get(), QStringLiteral("SetProductForm-base"));
    // Pages count from 0: the base page was grabbed as the editor opened, 1 holds the custom texts
    // and 2 the picture.
    form->PageControl1->setCurrentIndex(1);
    typeText(form->Edit_Product_TextCustom[0], QStringLiteral("产地：北京"));
    grab(form.get(), QStringLiteral("SetProductForm-custom"));
    // The picture box loads from a path, so a plain image is written to a directory that goes away
    // with the test. A failed save stops the test rather than grabbing an empty page.
    QTemporaryDir dir;
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("p.png"))));
    form->Edit_Product_Image->loadFromFile(dir.filePath(QStringLiteral("p.png")));
    form->PageControl1->setCurrentIndex(2);
    grab(form.get(), QStringLiteral("SetProductForm-image"));

    // Has to come before the second productForm(), so that this editor is created under the
    // limited group.
    loginLimited({{QStringLiteral("rcGoodsCost"), 15}});
    Form<TSetProductForm> limited = productForm();
    // isVisible() is also false for any child of a window not yet shown, so this check rests on
    // productForm() having called show().
    EXPECT_FALSE(limited->Edit_Product_Cost->isVisible());
    grab(limited.get(), QStringLiteral("SetProductForm-limited-user"));
}

TEST_P(ProductEditorScreensTest, TheTypeEditorAndPicker)
{
    // The dataset belongs to the module's shared instance. It gets the table's columns but no
    // rows, and the appended row is the one being edited while the dialog is open.
    KzDataSet &types = TProductManagerDMForm::Instance()->Product_TypeDataSet;
    kzOpenLikeTable(types, QStringLiteral("Product_Type"));
    types.Append();
    types.FieldByName(QStringLiteral("Product_Type_ID")).setAsString(QStringLiteral("T-NEW"));
    Form<TSetProductTypeForm> typeForm(CreateForm<TSetProductTypeForm>());
    typeForm->show();
    typeText(typeForm->Edit_Product_Type_Name, QStringLiteral("打印耗材"));
    grab(typeForm.get(), QStringLiteral("SetProductTypeForm"));
    // The appended row was never posted. Cancelling it keeps the shared dataset from staying in
    // its insert state.
    types.Cancel();

    QTreeWidget tree;
    // The root is the one node with an empty parent id.
    auto *root = new TProductTypeNode(
        std::make_shared<TProduct_TypeAttribute>(QStringLiteral("全部商品"), QStringLiteral("1"), QString()));
    tree.addTopLevelItem(root);
    int n = 0;
    for (const QString &name : {QStringLiteral("笔记本电脑"), QStringLiteral("台式机"), QStringLiteral("打印耗材")}) {
        // n is raised here, before the child below reads it: the second round gives T-2 and then
        // T-2a with parent T-2.
        auto *node = new TProductTypeNode(
            std::make_shared<TProduct_TypeAttribute>(name, QStringLiteral("T-%1").arg(++n), QStringLiteral("1")));
        root->addChild(node);
        node->addChild(new TProductTypeNode(std::make_shared<TProduct_TypeAttribute>(
            name + QStringLiteral("配件"), QStringLiteral("T-%1a").arg(n), QStringLiteral("T-%1").arg(n))));
    }
    Form<TSelect_ProductTypeForm> picker(CreateForm<TSelect_ProductTypeForm>());
    picker->CopyTree(tree);
    // The choice is made in the picker's own tree, so it has to follow CopyTree(). In the source
    // tree child(1) is the second type, T-2.
    picker->TreeView1->setCurrentItem(picker->TreeView1->topLevelItem(0)->child(1));
    grab(picker.get(), QStringLiteral("Select_ProductTypeForm"));
}

TEST_P(ProductEditorScreensTest, TheWarehouseDialogs)
{
    KzStandardCustomers::insertInto(db());
    addStorage(db(), QStringLiteral("S-A"), QStringLiteral("北京仓"));
    KzDataSet warehouses;
    // Taking the rows from the server function gives the dataset the columns the real warehouse
    // list has. The row appended next is the new warehouse the dialog edits.
    warehouses.setData(access->GetData(QStringLiteral("ProductManagerDMForm_GetMulti_Storage"), {}, {}));
    warehouses.Append();
    warehouses.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(QStringLiteral("S-NEW"));
    Form<TMulti_StorageEditForm> edit(CreateForm<TMulti_StorageEditForm>());
    edit->setDataSet(&warehouses);
    edit->show();
    typeText(edit->ed_Name, QStringLiteral("上海仓"));
    edit->en_Memo->setPlainText(QStringLiteral("浦东新区"));
    grab(edit.get(), QStringLiteral("Multi_StorageEditForm"));

    // The target list is built by hand and starts empty, so what it holds at the grab comes from
    // AddAll() less the row deleted after it.
    KzDataSet rights;
    rights.CreateDataSet({{QStringLiteral("Product_Storage_Right_ID"), KzFieldType::String, 36},
                          {QStringLiteral("User_ID"), KzFieldType::String, 36},
                          {QStringLiteral("User_Name"), KzFieldType::String, 50},
                          {QStringLiteral("DepartmentName"), KzFieldType::String, 100},
                          {QStringLiteral("Product_Storage_ID"), KzFieldType::String, 36}});
    Form<TStorageRightEditForm> right(CreateForm<TStorageRightEditForm>());
    right->Product_Storage_ID = QStringLiteral("S-A");
    right->setTargetDataSet(&rights);
    right->show();
    right->SourceDataSet.First();
    right->SourceGrid->focusDataRow(1);
    right->AddAll();
    rights.First();
    rights.Delete();
    grab(right.get(), QStringLiteral("StorageRightEditForm"));

    Form<TSelect_StorageForm> pick(CreateForm<TSelect_StorageForm>());
    // The box is filled by hand, so this dialog is shown without loading the warehouses.
    pick->cb_Storage->addItems({QStringLiteral("总仓"), QStringLiteral("北京仓")});
    grab(pick.get(), QStringLiteral("Select_StorageForm"));
}

// The picture names carry no road, so a second road would grab every dialog again under the same
// names.
INSTANTIATE_TEST_SUITE_P(Roads, ProductEditorScreensTest, ::testing::Values(TestRoad::LocalSqlite), testRoadName);

} // namespace
