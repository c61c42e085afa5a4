#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"

class KzDataSet;

// The warehouse editor: name and memo of the current row of the bound
// dataset (in insert or edit state); OK saves it, any close drops what is
// still unsaved.
class TMulti_StorageEditForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TMulti_StorageEditForm(QWidget *AOwner = nullptr);
    // The warehouse list the dialog edits (DataSource1's dataset).
    void setDataSet(KzDataSet *dataSet);
    // The name saved by OK.
    QString AProduct_Storage_Name;
};
