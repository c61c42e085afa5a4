#pragma once

#include "client/widgets/TSetForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The category dialog of the address book: one box for the name of the
// current category row. OK saves through Type_Save (an empty or taken name
// keeps the dialog open); Cancel and every other way out discard the unsaved
// category.
class TAddress_List_TypeEditForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TAddress_List_TypeEditForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel
};
