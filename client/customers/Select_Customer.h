#pragma once

#include <QString>

#include "client/widgets/KzSelectDialogs.h"

class KzField;
class QLineEdit;
class QPushButton;

// The customer picker: the customers the user may see (owned, shared, or
// owned by a user of the group's data scope), at most SelectNum of them,
// searchable by part of the name. OK or a double-click writes the chosen
// customer's ID and name into the caller's fields that are set and keeps
// them in SelectedCust_ID and SelectedCust_Name; Cancel leaves everything
// untouched.
class TSelect_CustomerForm : public KzSelectListForm
{
    Q_OBJECT
public:
    // Loads the list at once.
    explicit TSelect_CustomerForm(QWidget *AOwner = nullptr);

    // The caller's fields; setting one moves the list to its customer (by ID,
    // or the first row of exactly that name); no match leaves the list where
    // it was.
    KzField *Cust_ID() const { return FCust_ID; }
    void setCust_ID(KzField *field);
    KzField *Cust_Name() const { return FCust_Name; }
    void setCust_Name(KzField *field);

    // OK and double-click: with a row, writes it out; then closes.
    void OKClick() override;

    QString SelectedCust_ID;
    QString SelectedCust_Name;

    QLineEdit *Edit_Search = nullptr;
    QPushButton *Button_Search = nullptr;

private:
    KzField *FCust_ID = nullptr;
    KzField *FCust_Name = nullptr;
};
