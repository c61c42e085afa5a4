/*
 * Shows a copy of a product-type tree and writes the type picked in it into two fields of the
 * caller's dataset. The caller sets Dataset and calls CopyTree before the dialog runs. OK goes
 * through DoAction and then closes the dialog, whether or not a type was written. The write only
 * changes the current row; posting or saving it stays with the caller.
 */
#include "client/products/Select_ProductType.h"

#include <QPushButton>

#include "client/core/KzUiText.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

TSelect_ProductTypeForm::TSelect_ProductTypeForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Select_ProductTypeForm"));
    TreeView1 = new TKzTreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setMinimumSize(280, 320);
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    Column{stretch(TreeView1, 1), Row{Stretch{}, KzButton1, KzButton2}}.fixedSize().attachTo(this);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] {
        DoAction();
        accept();
    });
    // Cancel closes without DoAction, so Dataset keeps its values.
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    InitUI();
}

void TSelect_ProductTypeForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Select_ProductTypeForm_Caption")));
    KzButton1->setText(kzUiText(QStringLiteral("Select_ProductTypeForm_KzButton1")));
    KzButton2->setText(kzUiText(QStringLiteral("Select_ProductTypeForm_KzButton2")));
}

void TSelect_ProductTypeForm::CopyTree(const QTreeWidget &tree)
{
    TreeView1->clear();
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        // Top-level items of another class fail the cast and are left out with their whole
        // subtree.
        const auto *node = dynamic_cast<const TProductTypeNode *>(tree.topLevelItem(i));
        if (node)
            TreeView1->addTopLevelItem(TProductTypeNode::cloneTree(*node));
    }
    TreeView1->expandAll();
    // The first root becomes current, and DoAction ignores roots, so pressing OK at once changes
    // nothing.
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

void TSelect_ProductTypeForm::DoAction()
{
    TSetForm::DoAction();
    const QTreeWidgetItem *node = TreeView1->currentItem();
    const TProduct_TypeAttribute *type = kzTypeAttribute(node);
    // Products belong to a real type: the root stands for all of them.
    if (!node || !node->parent() || !type || !Dataset || !Dataset->Active())
        return;
    // A row already in edit or insert mode, such as a new product, is written as it is.
    if (!kzEditing(*Dataset))
        Dataset->Edit();
    Dataset->FieldByName(QStringLiteral("Product_Type_ID")).setAsString(type->Product_Type_ID);
    Dataset->FieldByName(QStringLiteral("Product_Type_Name")).setAsString(type->Product_TypeName());
}
