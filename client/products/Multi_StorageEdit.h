#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"

class KzDataSet;
class KzDataSource;
class QLabel;
class QPushButton;
class TKzDBEdit;
class TKzDBMemo;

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

    void InitUI() override;
    // Refuses an empty name and another warehouse's name, then saves the row.
    void DoAction() override;
    // Drops every unsaved change of the list, so an unsaved new warehouse goes.
    void CancelAction() override;

    KzDataSource *DataSource1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    TKzDBEdit *ed_Name = nullptr;
    TKzDBMemo *en_Memo = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel
};
