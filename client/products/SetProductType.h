#pragma once

#include "client/widgets/TSetForm.h"

class KzDataSource;
class QLabel;
class QPushButton;
class TKzDBEdit;

// The product-type editor: the name of the current row of the product
// module's type list, which the caller put into insert or edit state. OK
// saves through the module; any close drops what is still unsaved.
class TSetProductTypeForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetProductTypeForm(QWidget *AOwner = nullptr);
    // Set when OK saved the row.
    bool Successed = false;

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

    QLabel *Label1 = nullptr;
    TKzDBEdit *Edit_Product_Type_Name = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

private:
    KzDataSource *m_source = nullptr;
};
