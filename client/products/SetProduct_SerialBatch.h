#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"
#include "common/dataset/KzDataSet.h"

// Serials held in a warehouse, ticked from a list into the caller's list.
class TSetProduct_SerialBatchForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetProduct_SerialBatchForm(QWidget *AOwner = nullptr);

    // The caller's serial list, written on OK.
    KzDataSet *SerialList = nullptr;
    QString Storage_ID;
    bool IsUsed = false;
    KzDataSet BatchSerialDataSet;

    // Fills the tick list; SerialList and Storage_ID are set first.
    void SetProductID(const QString &Product_ID);
};
