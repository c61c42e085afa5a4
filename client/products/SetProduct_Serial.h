#pragma once

#include <QString>

#include "client/core/KzProductLineKinds.h"
#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

// Serial numbers typed one by one with a count, for a quantity of one
// product; goods leaving a warehouse take only serials it holds.
class TSetProduct_SerialForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetProduct_SerialForm(QWidget *AOwner = nullptr);

    QString Product_ID;
    TSelect_ProductType Select_ProductType = SPTSale;
    QString StorageID;
    QString Product_Num_ID;
    // The serial list being edited.
    KzDataSet Product_SerialDataSet;
    // Set by OK.
    bool Successed = false;

    // Loads the list from a serial text ("A;2,B").
    void SetProduct_Serial(const QString &Value);
    // The list as a serial text ("A;2,B;1").
    QString GetProduct_Serial() const;
    // The units of the list.
    int GetProductNumber() const;
};
