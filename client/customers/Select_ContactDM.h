#pragma once

#include <QString>
#include <QStringList>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "common/dataset/KzDataSet.h"

// The data module of the contact picker: the contacts of one customer and
// the look-ups of a customer's ID and name. One instance, kept in the client
// services' registry as "Select_ContactDMForm" once made.
class TSelect_ContactDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "Select_ContactDMForm";

    explicit TSelect_ContactDMForm(QObject *owner = nullptr);

    // The registry's one instance, made on first use.
    static TSelect_ContactDMForm *Instance() { return kzDataModule<TSelect_ContactDMForm>(); }

    // Loads the customer's contacts into ContactDataSet and lists their
    // names, in the order returned.
    void FillContactList(const QString &Cust_ID, QStringList &ContactList);
    // The first customer of the name, or of the ID; empty when there is none.
    QString GetCustID(const QString &Cust_Name);
    QString GetCustName(const QString &Cust_ID);

    KzDataSet CustomerDataSet;
    KzDataSet ContactDataSet;

private:
    void LoadCustomer(const QString &field, const QString &value);
};
