#pragma once

#include <QString>
#include <QStringList>

#include "client/widgets/KzControls.h"
#include "client/widgets/KzSelectDialogs.h"

class KzField;
class TSelect_ContactDMForm;

// The contact picker: choose a customer (through the customer picker), then
// one of its contacts; the contact's ID and name go into the caller's
// fields. Cancel, or closing without OK, clears the caller's contact ID and
// name.
class TSelect_ContactForm : public KzSelectContactForm
{
    Q_OBJECT
public:
    explicit TSelect_ContactForm(QWidget *AOwner = nullptr);

    // Without OK: clears the caller's contact fields.
    void CancelAction() override;

    // The caller's customer fields, each optional (the contact fields are
    // the base's). Setting Cust_ID (while no Cust_Name is set) shows that
    // customer's name and lists its contacts; setting Cust_Name (while no
    // Cust_ID is set) shows the name and lists the contacts of the first
    // customer of that name.
    KzField *Cust_ID() const { return FCust_ID; }
    void setCust_ID(KzField *field);
    KzField *Cust_Name() const { return FCust_Name; }
    void setCust_Name(KzField *field);

    // The customer box's button: the customer picker over the caller's
    // customer fields; a chosen customer's contacts are listed.
    void PartyButtonClick() override;
    void CustomerButtonClick() { PartyButtonClick(); }
    void OKClick() override;

    bool Selected = false;

    TKzButtonEdit *BE_Customer = nullptr;
    TKzComboBox *Combo_Contact = nullptr;
    QLabel *Label_Customer = nullptr;
    QLabel *Label_Contact = nullptr;

protected:
    KzDataSet *Contacts() const override;

private:
    TSelect_ContactDMForm *DM() const;
    void ShowCustomer(const QString &AName, const QString &ACust_ID);

    KzField *FCust_ID = nullptr;
    KzField *FCust_Name = nullptr;
};
