/*
 * Runs the contact picker for customers on top of a base dialog that supplies the boxes and
 * labels. The chosen customer reaches the screen through ShowCustomer, whether it comes from a
 * caller's field or from the customer picker, and the contact names come from the data module. The
 * base gets the same loaded contacts through Contacts(). The Selected flag separates a confirmed
 * close from a cancelled one.
 */
#include "client/customers/Select_Contact.h"

#include <memory>

#include "client/core/KzUiText.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/Select_ContactDM.h"
#include "client/customers/Select_Customer.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

const KzSelectContactNames kCustomerContactNames{.formName = "Select_ContactForm",
                                                 .partyBoxName = "BE_Customer",
                                                 .contactBoxName = "Combo_Contact",
                                                 .captionKey = "Select_ContactForm_Caption",
                                                 .partyLabelKey = "Select_ContactForm_Customer",
                                                 .contactLabelKey = "Select_ContactForm_Contact",
                                                 .okKey = "Select_ContactForm_Button1",
                                                 .cancelKey = "Select_ContactForm_Button2"};

} // namespace

TSelect_ContactForm::TSelect_ContactForm(QWidget *AOwner)
    : KzSelectContactForm(kCustomerContactNames, AOwner), BE_Customer(PartyBox), Combo_Contact(ContactBox),
      Label_Customer(PartyLabel), Label_Contact(ContactLabel)
{
}

TSelect_ContactDMForm *TSelect_ContactForm::DM() const
{
    return TSelect_ContactDMForm::Instance();
}

KzDataSet *TSelect_ContactForm::Contacts() const
{
    return &DM()->ContactDataSet;
}

// The name is shown as given, without checking it against the ID; an ID that has no contacts gives
// an empty list.
void TSelect_ContactForm::ShowCustomer(const QString &AName, const QString &ACust_ID)
{
    BE_Customer->setText(AName);
    QStringList names;
    DM()->FillContactList(ACust_ID, names);
    ShowContacts(names);
}

void TSelect_ContactForm::setCust_ID(KzField *field)
{
    FCust_ID = field;
    // With both customer fields in use, the setter called first fills the dialog and the second
    // just stores its field, so the contacts are loaded once.
    if (!field || FCust_Name)
        return;
    const QString id = field->AsString();
    ShowCustomer(DM()->GetCustName(id), id);
}

void TSelect_ContactForm::setCust_Name(KzField *field)
{
    FCust_Name = field;
    if (!field || FCust_ID)
        return;
    const QString name = field->AsString();
    ShowCustomer(name, DM()->GetCustID(name));
}

void TSelect_ContactForm::PartyButtonClick()
{
    std::unique_ptr<TSelect_CustomerForm> picker(CreateForm<TSelect_CustomerForm>(this));
    picker->setCust_ID(FCust_ID);
    picker->setCust_Name(FCust_Name);
    kzRunCustomerDialog(picker.get());
    // An empty ID means the picker closed without a choice, so the current customer and contact
    // list stay as they are.
    if (!picker->SelectedCust_ID.isEmpty())
        ShowCustomer(picker->SelectedCust_Name, picker->SelectedCust_ID);
}

void TSelect_ContactForm::OKClick()
{
    // Set before accept(), so that a CancelAction reached while closing keeps the contact fields.
    Selected = true;
    accept();
}

void TSelect_ContactForm::CancelAction()
{
    KzSelectContactForm::CancelAction();
    if (Selected)
        return;
    kzClearCallerField(FContact_ID);
    kzClearCallerField(FContact_Name);
}
