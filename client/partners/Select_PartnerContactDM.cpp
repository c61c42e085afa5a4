/*
 * Looks a party up by key or exact name and reads its contacts, both through named queries of the
 * data access form. One shared base does the work; the two kinds supply only a registry name, an
 * info query, two field names and a dataset name. Lookups share one party dataset and fills one
 * contact dataset, so callers see the rows of the last call.
 */
#include "client/partners/Select_PartnerContactDM.h"

#include "client/core/DM_DataAccess.h"
#include "common/dataset/KzField.h"

TSelect_PartyContactDMForm::TSelect_PartyContactDMForm(const char *registryName, const char *infoQuery,
                                                       const char *idField, const char *nameField, QObject *owner)
    : TDM_RootForm(owner), m_infoQuery(QString::fromLatin1(infoQuery)), m_idField(QString::fromLatin1(idField)),
      m_nameField(QString::fromLatin1(nameField))
{
    setObjectName(QString::fromLatin1(registryName));
    // Reads the object name back, so that name has to be set first.
    PartyDataSet.setOwnerName(objectName());
    ContactDataSet.setName(QStringLiteral("ContactDataSet"));
    ContactDataSet.setOwnerName(objectName());
}

void TSelect_PartyContactDMForm::FillContactList(const QString &Party_ID, QStringList &ContactList)
{
    ContactDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ContactDM_GetContactList"),
                                                      {QStringLiteral("Cust_ID")}, {Party_ID}));
    // The caller's list is replaced, not extended; a party without contacts leaves it empty.
    ContactList.clear();
    for (ContactDataSet.First(); !ContactDataSet.Eof(); ContactDataSet.Next())
        ContactList << ContactDataSet.FieldByName(QStringLiteral("Contact_Name")).AsString();
    // The loop left the cursor past the last row; later readers of the dataset start at the first
    // contact again.
    ContactDataSet.First();
}

void TSelect_PartyContactDMForm::LoadParty(const QString &field, const QString &value)
{
    // One query serves both directions, because the parameter's name picks the search column:
    // Provide_ID for a key, Provide_Name for a name.
    PartyDataSet.setData(DM_DataAccessForm->GetData(m_infoQuery, {field}, {value}));
    PartyDataSet.First();
}

QString TSelect_PartyContactDMForm::GetPartyID(const QString &PartyName)
{
    LoadParty(m_nameField, PartyName);
    return PartyDataSet.IsEmpty() ? QString() : PartyDataSet.FieldByName(m_idField).AsString();
}

QString TSelect_PartyContactDMForm::GetPartyName(const QString &Party_ID)
{
    LoadParty(m_idField, Party_ID);
    return PartyDataSet.IsEmpty() ? QString() : PartyDataSet.FieldByName(m_nameField).AsString();
}

TSelect_ProvideContactDMForm::TSelect_ProvideContactDMForm(QObject *owner)
    : TSelect_PartyContactDMForm(RegistryName, "Select_ProvideContactDM_GetProvide_Info", "Provide_ID", "Provide_Name",
                                 owner)
{
    // The base leaves this dataset unnamed, since its name differs by kind.
    PartyDataSet.setName(QStringLiteral("ProvideDataSet"));
}

TSelect_ChannelContactDMForm::TSelect_ChannelContactDMForm(QObject *owner)
    : TSelect_PartyContactDMForm(RegistryName, "Select_ChannelContactDM_GetChannel_Info", "Channel_ID", "Channel_Name",
                                 owner)
{
    PartyDataSet.setName(QStringLiteral("ChannelDataSet"));
}
