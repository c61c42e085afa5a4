/*
 * Answers the contact picker's queries through the shared data access module and keeps the results
 * in two datasets. Contacts stay loaded after the call, because the dialog hands that dataset on
 * to its base, while the customer dataset just serves the latest look-up by ID or by name.
 */
#include "client/customers/Select_ContactDM.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/dataset/KzField.h"

TSelect_ContactDMForm::TSelect_ContactDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    CustomerDataSet.setName(QStringLiteral("CustomerDataSet"));
    CustomerDataSet.setOwnerName(objectName());
    ContactDataSet.setName(QStringLiteral("ContactDataSet"));
    ContactDataSet.setOwnerName(objectName());
}

void TSelect_ContactDMForm::FillContactList(const QString &Cust_ID, QStringList &ContactList)
{
    ContactDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ContactDM_GetContactList"),
                                                      {QStringLiteral("Cust_ID")}, {Cust_ID}));
    // Names are added in row order and duplicates are kept, so list index 2 is the third row of
    // ContactDataSet. The final First() takes the cursor back from the end to the first contact.
    ContactList.clear();
    for (ContactDataSet.First(); !ContactDataSet.Eof(); ContactDataSet.Next())
        ContactList << ContactDataSet.FieldByName(QStringLiteral("Contact_Name")).AsString();
    ContactDataSet.First();
}

// The field name doubles as the query's parameter name, so one query serves both directions. Each
// call replaces the previous customer.
void TSelect_ContactDMForm::LoadCustomer(const QString &field, const QString &value)
{
    CustomerDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("Select_ContactDM_GetCust_Info"), {field}, {value}));
    CustomerDataSet.First();
}

QString TSelect_ContactDMForm::GetCustID(const QString &Cust_Name)
{
    LoadCustomer(QStringLiteral("Cust_Name"), Cust_Name);
    return CustomerDataSet.IsEmpty() ? QString() : CustomerDataSet.FieldByName(QStringLiteral("Cust_ID")).AsString();
}

QString TSelect_ContactDMForm::GetCustName(const QString &Cust_ID)
{
    LoadCustomer(QStringLiteral("Cust_ID"), Cust_ID);
    return CustomerDataSet.IsEmpty() ? QString() : CustomerDataSet.FieldByName(QStringLiteral("Cust_Name")).AsString();
}
