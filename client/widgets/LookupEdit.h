#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"

class QLabel;
class QPushButton;
class TKzDBEdit;

// Enters or changes one value of a lookup list: the current row of the
// shared LookupDataSet, appended or put into edit by the list dialog. OK
// checks the value (not empty, not yet in the same list) and saves the list;
// every other way out cancels the pending row.
class TLookupEditForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TLookupEditForm(QWidget *AOwner = nullptr);

    const QString &LookupFieldName() const { return FLookupFieldName; }
    void setLookupFieldName(const QString &name) { FLookupFieldName = name; }

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

    QLabel *Label1 = nullptr;
    TKzDBEdit *KzDBEdit1 = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel

private:
    // The value check; shows its message and returns false when it fails.
    bool ValueAccepted();

    QString FLookupFieldName;
};
