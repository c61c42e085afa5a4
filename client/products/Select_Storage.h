#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"

class QComboBox;
class QLabel;
class QPushButton;

// Picks one warehouse name from a list the caller fills.
class TSelect_StorageForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSelect_StorageForm(QWidget *AOwner = nullptr);
    QComboBox *cb_Storage = nullptr;
    // The chosen name; empty after Cancel.
    QString Selected;

    void InitUI() override;
    // OK: the combo's text becomes Selected.
    void DoAction() override;

    QLabel *Label1 = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel
};
