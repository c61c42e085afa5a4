#pragma once

#include "client/widgets/TSetForm.h"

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

    void DoAction() override;
    void CancelAction() override;
};
