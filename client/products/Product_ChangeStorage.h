#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

enum TChangeStorageType { CSTStock = 0, CSTShipment = 1 };

// The manual stock dialog: a quantity of the product module's current
// product into or out of one warehouse at a price, with its serials.
class TProduct_ChangeStorageForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TProduct_ChangeStorageForm(QWidget *AOwner = nullptr);
    // Set by the caller before the dialog shows; the kind box changes it.
    TChangeStorageType ChangeStorageType = CSTStock;
    QString StorageID;
    QString ProductNumID;
    // The serials entered for this movement.
    KzDataSet AProduct_SerialDataSet;
};
