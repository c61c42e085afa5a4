#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldForm.h"

// The dialog of one courier, over the courier list positioned on the row
// (appended, or put into edit). OK refuses an empty name and a name another
// courier has, then saves the row; every way out undoes what is still
// unsaved in the list.
class TExpressageEditForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TExpressageEditForm(QWidget *AOwner = nullptr);

    QString Logname;

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void DoAction() override;
    void CancelAction() override;

    TKzDBEdit *Edit_Expressage_Name = nullptr;
    TKzDBEdit *Edit_Expressage_Contact = nullptr;
    TKzDBEdit *Edit_Expressage_Phone = nullptr;
    TKzDBMemo *Edit_Expressage_Price = nullptr;
    TKzDBMemo *Edit_Expressage_Memo = nullptr;
};

// Shows the dialog modally on the current row of DataSet.
void kzShowExpressageEditor(KzDataSet &DataSet);
