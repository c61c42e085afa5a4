#pragma once

#include <QPointer>
#include <QString>

#include "client/widgets/TSetForm.h"

class KzDataSet;
class KzField;
class QPushButton;
class TKzGrid;

// The dialog of one lookup list (the Lookup rows of one FieldName) over the
// client services module's shared LookupDataSet: the user picks a value for
// LookupField and, with the system right on base data, adds, edits and
// deletes values. The list of customer ratings also holds a range of points
// per rating, which Apply gives to the customers. Every close saves the list.
class TLookupForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TLookupForm(QWidget *AOwner = nullptr);

    const QString &LookupFieldName() const { return FLookupFieldName; }
    void setLookupFieldName(const QString &name) { FLookupFieldName = name; }
    // The field that receives the chosen value; may be absent.
    KzField *LookupField() const { return FLookupField; }
    void setLookupField(KzField *field) { FLookupField = field; }

    void InitData() override;
    void ApplyRight() override;
    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

    // ---- commands (the buttons)
    virtual void NewClick();
    void EditClick();
    void DeleteClick();
    void RefreshClick();
    void ApplyClick();
    // Select (button and double-click on a row).
    virtual void SelectClick();
    void CancelClick();

    // Whether the ranges of the customer ratings are shown (the view chosen
    // at show).
    bool IntegralView() const { return m_integralView; }

    TKzGrid *KzGrid1 = nullptr;
    QPushButton *KzButton1 = nullptr; // New
    QPushButton *KzButton2 = nullptr; // Edit
    QPushButton *KzButton3 = nullptr; // Delete
    QPushButton *KzButton4 = nullptr; // Select
    QPushButton *KzButton5 = nullptr; // Cancel
    QPushButton *Button_Refresh = nullptr;
    QPushButton *Button_Apply = nullptr;

protected:
    // The shared list every lookup dialog works on.
    KzDataSet &LookupDataSet() const;
    // Saves the pending inserts, edits and deletions of the list.
    void SaveList();
    // Appends a row of this list and lets the user type its value.
    void AppendAndEdit(const QString &entry);
    // Shows the edit dialog over the current row.
    void ShowEditForm();

    QString FLookupFieldName;
    KzField *FLookupField = nullptr;

private:
    void ChooseView();
    // A parent row whose children are still listed may not go.
    bool HasChildren(const QString &fieldName, const QString &lookupId) const;

    bool m_integralView = false;
};
