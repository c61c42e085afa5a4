#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"

class QComboBox;

// Picks one warehouse name from a list the caller fills.
class TSelect_StorageForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSelect_StorageForm(QWidget *AOwner = nullptr);
    QComboBox *cb_Storage = nullptr;
    // The chosen name; empty after Cancel.
    QString Selected;
};
