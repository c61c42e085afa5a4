// The type commands of the product data module: new, edit, save, cancel and
// the delete of a whole subtree.
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/ProductManagerDMNames.h"
#include "client/products/Product_TypeAttribute.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Must equal the ID that kzBuildProductTypeTree gives the root node, or types stored under it
// would not be found when the tree is built.
const QString kRootTypeID = QStringLiteral("1");

// The QPointer turns null when the window's tree is destroyed, so the commands then act as if no
// node were selected.
QTreeWidgetItem *selectedNode(const QPointer<QTreeWidget> &tree)
{
    return tree ? tree->currentItem() : nullptr;
}

// Quotes each ID separately and joins them with commas, ready to replace a marker in the query
// text. An empty list gives empty text, so callers must pass at least one ID.
QString quotedList(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << kzQuotedLiteral(id);
    return quoted.join(u',');
}

} // namespace

// Walks the children from last to first and adds the node itself at the end. For A with children B
// and C, where C has a child D, the result is D, C, B, A. The list therefore holds at least the
// node's own ID.
QStringList TProductManagerDMForm::subtreeTypeIDs(QTreeWidgetItem *node)
{
    QStringList ids;
    for (int i = node->childCount() - 1; i >= 0; --i)
        ids << subtreeTypeIDs(node->child(i));
    ids << kzTypeId(node);
    return ids;
}

void TProductManagerDMForm::NewType()
{
    if (!Product_TypeDataSet.Active())
        return;
    QTreeWidgetItem *node = selectedNode(TypeTree);
    // Without a selected node the type goes to the top of the tree (parent
    // "1"), where the next load finds it again.
    const QString parentID = node ? kzTypeId(node) : kRootTypeID;
    // The key and parent are set before the editor opens because SaveTypeData needs both to look
    // for another type of the same name under that parent.
    Product_TypeDataSet.Append();
    Product_TypeDataSet.FieldByName(KzProductNames::kTypeID).setAsString(NewGUIDText());
    Product_TypeDataSet.FieldByName(KzProductNames::kTypeParentID).setAsString(parentID);

    KzProductTypeEditing editing;
    kzModuleDialogs().ask(editing);
    if (!editing.saved) {
        CancelTypeData(); // whatever closed the editor, nothing of it stays pending
        return;
    }
    // The type is already stored at this point, so without a tree there is only the display left
    // to skip.
    if (!TypeTree)
        return;
    // Read after the dialog, since the name is the one the user typed there.
    auto attribute = std::make_shared<TProduct_TypeAttribute>(
        Product_TypeDataSet.FieldByName(KzProductNames::kTypeName).AsString(),
        Product_TypeDataSet.FieldByName(KzProductNames::kTypeID).AsString(), parentID);
    auto *item = new TProductTypeNode(attribute);
    QTreeWidgetItem *parent = node;
    // With nothing selected, the node goes under the first top-level item, which matches the
    // parent ID "1" stored above. Only in an empty tree does it become a top-level item itself.
    if (!parent && TypeTree->topLevelItemCount() > 0)
        parent = TypeTree->topLevelItem(0); // the root
    if (parent)
        parent->addChild(item);
    else
        TypeTree->addTopLevelItem(item);
    if (SetNodeImage)
        SetNodeImage(item);
}

void TProductManagerDMForm::EditType()
{
    QTreeWidgetItem *node = selectedNode(TypeTree);
    // The root has no parent and stands for no stored type, so it can't be edited.
    if (!node || !node->parent() || !Product_TypeDataSet.Active() || Product_TypeDataSet.IsEmpty())
        return;
    const QString typeID = kzTypeId(node);
    // The tree's selection does not move the dataset, so the row has to be found by ID before Edit
    // acts on it.
    if (!Product_TypeDataSet.Locate(KzProductNames::kTypeID, typeID))
        return;
    Product_TypeDataSet.Edit();
    KzProductTypeEditing editing;
    kzModuleDialogs().ask(editing);
    if (!editing.saved) {
        CancelTypeData();
        return;
    }
    // Looked up again, because the row current before the dialog need not be the current one after
    // it.
    if (!Product_TypeDataSet.Locate(KzProductNames::kTypeID, typeID))
        return;
    const QString name = Product_TypeDataSet.FieldByName(KzProductNames::kTypeName).AsString();
    if (TProduct_TypeAttribute *attribute = kzTypeAttribute(node))
        attribute->setProduct_TypeName(name);
    // The listed products of the type show the new name; nothing to save.
    if (!Product_DataSet.Active())
        return;
    // The loop below moves the current row, so the product's key is kept to return to it. An empty
    // list has no key, and the invalid QVariant marks that.
    const QVariant keep =
        Product_DataSet.IsEmpty() ? QVariant() : Product_DataSet.FieldByName(KzProductNames::kProductID).Value();
    // Keeps bound views from following the scan row by row. It must be matched by the
    // EnableControls at the end.
    Product_DataSet.DisableControls();
    for (Product_DataSet.First(); !Product_DataSet.Eof(); Product_DataSet.Next()) {
        // Only products directly of this type carry its name; those of its subtypes keep theirs.
        if (Product_DataSet.FieldByName(KzProductNames::kTypeID).AsString() == typeID)
            Product_DataSet.ModifyUnlogged({{KzProductNames::kTypeName, name}});
    }
    if (keep.isValid())
        Product_DataSet.Locate(KzProductNames::kProductID, keep);
    Product_DataSet.EnableControls();
}

// Posts the row, checks the name and only then writes to the database. An empty or already used
// name throws before the write, and the posted change stays pending so that the user can correct
// it or CancelTypeData can drop it.
void TProductManagerDMForm::SaveTypeData()
{
    KzDataSet &types = Product_TypeDataSet;
    if (kzEditing(types))
        types.Post();
    if (types.FieldByName(KzProductNames::kTypeName).AsString().trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("SetProductTypeForm_NameIsEmpty")));
    // Looks for another type with the same name under the same parent. The condition on
    // Product_Type_ID leaves out the row itself, so saving a type without renaming it passes.
    // "Tools" may exist under two different parents, but not twice under one.
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(
        QStringLiteral("ProductManagerDMForm_TypeExisted"),
        {KzProductNames::kTypeName, KzProductNames::kTypeParentID, QStringLiteral("Product_Type_ID<>")},
        {types.FieldByName(KzProductNames::kTypeName).AsString(),
         types.FieldByName(KzProductNames::kTypeParentID).AsString(),
         types.FieldByName(KzProductNames::kTypeID).AsString()}));
    if (!found.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("SetProductTypeForm_TypeExisted")));
    DM_DataAccessForm->UpdateData(QStringLiteral("Product_Type"), KzProductNames::kTypeID, {&types}, QString());
}

// Works in two steps, because SaveTypeData may already have posted the row before it failed.
// Cancel drops an edit still open, and CancelUpdates then drops what was posted but not saved.
void TProductManagerDMForm::CancelTypeData()
{
    if (kzEditing(Product_TypeDataSet))
        Product_TypeDataSet.Cancel();
    if (Product_TypeDataSet.Active())
        Product_TypeDataSet.CancelUpdates();
}

void TProductManagerDMForm::DeleteType()
{
    QTreeWidgetItem *node = selectedNode(TypeTree);
    if (!node || !node->parent() || !Product_TypeDataSet.Active() || Product_TypeDataSet.IsEmpty())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("ProductManagerForm_DeleteTypeQuery"))) != KzClientMessages::Yes)
        return;
    // Collected while the nodes still exist; removeTypeSubtreeLocally deletes them later.
    const QString typeList = quotedList(subtreeTypeIDs(node));

    // Kept outside the block so that the unit of work has ended before the message box opens and
    // waits for the user.
    bool refused = false;
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        // The products of the subtree as stored, not only those listed.
        KzDataSet products;
        products.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetTypeProductIDs"), {}, {},
                                                    QStringLiteral("&Product_Type_ID"), {typeList}));
        QStringList productIDs;
        for (products.First(); !products.Eof(); products.Next())
            productIDs << products.FieldByName(KzProductNames::kProductID).AsString();
        // A subtree without products has nothing to check, and an empty ID list would leave a gap
        // in the query text.
        if (!productIDs.isEmpty()) {
            KzDataSet used;
            used.setData(DM_DataAccessForm->GetData(KzProductNames::kCheckProductState, {}, {},
                                                    QStringLiteral("&Product_ID"), {quotedList(productIDs)}));
            refused = !used.IsEmpty();
        }
        // A refusal skips commit, so the unit ends without changes. If one product out of fifty is
        // in use, the whole subtree stays.
        if (!refused) {
            DM_DataAccessForm->ExecSQL(QStringLiteral("ProductManagerDM_TypeDelete"), {}, {},
                                       QStringLiteral("&Product_Type_ID"), {typeList}, QString());
            work.commit();
        }
    }
    if (refused) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("ProductManagerForm_CheckProductStateInDeleteType")));
        return;
    }
    // Reached only after the commit. If a query throws, the tree and the lists still show what is
    // stored.
    removeTypeSubtreeLocally(node);
    Product_DataSet.setFiltered(false);
    ChangeStorage_DataSet.setFiltered(false);
}

// Removes the children first, since deleting a node also destroys the nodes below it while their
// types and products still have to leave the lists. Each recursive call deletes its own node, so
// childCount falls and the loop ends.
void TProductManagerDMForm::removeTypeSubtreeLocally(QTreeWidgetItem *node)
{
    while (node->childCount() > 0)
        removeTypeSubtreeLocally(node->child(node->childCount() - 1));
    const QString typeID = kzTypeId(node);
    if (Product_TypeDataSet.Locate(KzProductNames::kTypeID, typeID))
        Product_TypeDataSet.DeleteUnlogged();
    if (Product_DataSet.Active()) {
        Product_DataSet.DisableControls();
        // The loop has no step of its own: a delete makes the following row current, so Next is
        // called only for rows that stay. Stepping after a delete as well would skip the second of
        // two neighbouring products of the type.
        for (Product_DataSet.First(); !Product_DataSet.Eof();) {
            if (Product_DataSet.FieldByName(KzProductNames::kTypeID).AsString() != typeID) {
                Product_DataSet.Next();
                continue;
            }
            const QVariant productID = Product_DataSet.FieldByName(KzProductNames::kProductID).Value();
            if (ChangeStorage_DataSet.Active())
                while (ChangeStorage_DataSet.DeleteUnloggedByKey(KzProductNames::kProductID, productID)) {
                }
            Product_DataSet.DeleteUnlogged();
        }
        Product_DataSet.EnableControls();
    }
    // Deleting a QTreeWidgetItem also takes it out of its parent and the tree, so the caller's
    // pointer is no longer valid.
    delete node;
}
