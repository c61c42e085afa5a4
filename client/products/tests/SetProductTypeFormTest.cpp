// The product-type editor, offscreen, on both databases: the name typed goes
// into the module's type row the caller opened; OK reports success only when
// the module's save returned, and every close hands the unsaved row back to
// the module to drop.
#include "ProductEditorsFixture.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/SetProductType.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

using TypeForm = std::unique_ptr<TSetProductTypeForm, FreeForm>;

class SetProductTypeFormTest : public ProductEditorsTest
{
protected:
    void SetUp() override
    {
        ProductEditorsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dm = TProductManagerDMForm::Instance();
        kzOpenLikeTable(types(), QStringLiteral("Product_Type"));
    }
    KzDataSet &types() { return dm->Product_TypeDataSet; }
    // A new type row under the root, as NewType opens it.
    void appendType()
    {
        types().Append();
        types().FieldByName(QStringLiteral("Product_Type_ID")).setAsString(QStringLiteral("T-NEW"));
        types().FieldByName(QStringLiteral("Product_Type_ParentID")).setAsString(QStringLiteral("1"));
    }
    TypeForm open()
    {
        TypeForm form(CreateForm<TSetProductTypeForm>());
        form->show();
        return form;
    }

    TProductManagerDMForm *dm = nullptr;
};

TEST_P(SetProductTypeFormTest, TheTypedNameGoesIntoTheModulesRowAndOKReportsSuccess)
{
    appendType();
    TypeForm form = open();
    EXPECT_EQ(form->objectName(), QStringLiteral("SetProductTypeForm"));
    typeText(form->Edit_Product_Type_Name, QStringLiteral("打印耗材 'A'"));
    EXPECT_EQ(kzFieldText(types(), "Product_Type_Name"), QStringLiteral("打印耗材 'A'"));
    EXPECT_FALSE(form->Successed);
    form->KzButton1->click();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_TRUE(form->Successed);
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_P(SetProductTypeFormTest, EditingShowsTheCurrentName)
{
    types().AppendUnlogged({{QStringLiteral("Product_Type_ID"), QStringLiteral("T-1")},
                            {QStringLiteral("Product_Type_Name"), QStringLiteral("显示器")},
                            {QStringLiteral("Product_Type_ParentID"), QStringLiteral("1")}});
    ASSERT_TRUE(types().Locate(QStringLiteral("Product_Type_ID"), QStringLiteral("T-1")));
    types().Edit();
    TypeForm form = open();
    EXPECT_EQ(form->Edit_Product_Type_Name->text(), QStringLiteral("显示器"));
    form->KzButton2->click();
    EXPECT_FALSE(form->Successed);
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

INSTANTIATE_TEST_SUITE_P(Roads, SetProductTypeFormTest, PRODUCT_EDITORS_ROADS);

} // namespace
