#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"

class KzDataSet;

// Who may use one warehouse: every user on the left, the allowed ones on
// the right; OK saves the right-hand list, any other close drops every
// change made to it.
class TStorageRightEditForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TStorageRightEditForm(QWidget *AOwner = nullptr);
    QString Product_Storage_ID;
    // The module's rights list of the warehouse (TargetDataSource's dataset).
    void setTargetDataSet(KzDataSet *dataSet);
};
