/*
 * Lets the user pick a customer from a searchable list that the base dialog builds from the names
 * given here. The caller's fields first position the list and later receive the result. The choice
 * is also kept in the dialog itself, so a caller that set no fields can still read it.
 */
#include "client/customers/Select_Customer.h"

#include "client/core/KzCallerFields.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzField.h"

namespace {

const KzSelectListNames kCustomerListNames{.formName = "Select_CustomerForm",
                                           .searchBoxName = "Edit_Search",
                                           .searchButtonName = "Button_Search",
                                           .idField = "Cust_ID",
                                           .nameField = "Cust_Name",
                                           .listQuery = "Select_ContactDM_GetCustList",
                                           .captionKey = "Select_Customer_Caption",
                                           .nameCaptionKey = "CustomerForm_Cust_Name",
                                           .searchKey = "Select_Customer_Search",
                                           .okKey = "Select_Customer_Button1",
                                           .cancelKey = "Select_Customer_Button2"};

} // namespace

TSelect_CustomerForm::TSelect_CustomerForm(QWidget *AOwner)
    : KzSelectListForm(kCustomerListNames, AOwner), Edit_Search(SearchBox), Button_Search(SearchButton)
{
}

void TSelect_CustomerForm::setCust_ID(KzField *field)
{
    FCust_ID = field;
    locateByID(field);
}

void TSelect_CustomerForm::setCust_Name(KzField *field)
{
    FCust_Name = field;
    locateByName(field);
}

// Without a current row nothing is written and SelectedCust_ID keeps its value, but the dialog
// still closes as accepted. Callers should therefore test SelectedCust_ID, as the contact picker
// does, rather than the dialog result.
void TSelect_CustomerForm::OKClick()
{
    QString id;
    QString name;
    if (currentRow(&id, &name)) {
        kzWriteCallerField(FCust_ID, id);
        kzWriteCallerField(FCust_Name, name);
        SelectedCust_ID = id;
        SelectedCust_Name = name;
    }
    accept();
}
