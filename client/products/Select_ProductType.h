#pragma once

#include "client/widgets/TSetForm.h"

class KzDataSet;
class QPushButton;
class QTreeWidget;
class TKzTreeView;

// The product-type picker: a copy of a type tree; OK writes the chosen
// type (not the root) into Dataset's Product_Type_ID and Product_Type_Name.
class TSelect_ProductTypeForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSelect_ProductTypeForm(QWidget *AOwner = nullptr);
    // Copies the nodes of `tree`; the copies share their attributes.
    void CopyTree(const QTreeWidget &tree);
    KzDataSet *Dataset = nullptr;

    void InitUI() override;
    // OK: the selected type into Dataset; the root or no node writes nothing.
    void DoAction() override;

    TKzTreeView *TreeView1 = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel
};
