#pragma once

#include <QString>

#include "client/faces/KzProductLineKinds.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

// Prices several chosen products at once: one editable row per product, the
// history of the current row's product, and a batch mode that gives every row
// one quantity and one discount. OK writes the rows with a quantity into the
// picker's chosen lines (TargetData); Cancel leaves them untouched.
class TProduct_AddBymoreFrom : public TSetForm
{
    Q_OBJECT
public:
    explicit TProduct_AddBymoreFrom(QWidget *AOwner = nullptr);

    TSelect_ProductType Select_ProductType = SPTSale;
    QString Cust_ID;
    QString Provide_ID;
    QString StorageID;
    // The picker's chosen lines; not owned.
    KzDataSet *TargetData = nullptr;

    // The rows being priced (the chosen-line columns) and the history of the
    // current row's product.
    KzDataSet ClientDataSet1;
    KzDataSet ClientDataSet2;

    // Appends the current product of a product list (the picker's listed
    // products) as a row to price: its sales price, quantity 0, total 0,
    // full price.
    void AppendProduct(const KzDataSet &Products);
};
