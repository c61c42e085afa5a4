#pragma once

#include <QString>
#include <QStringList>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "common/dataset/KzDataSet.h"

// The data module of a party-and-contact picker: the party looked up by its
// key or its exact name (the first row found) and the party's contacts. One
// instance per kind, kept in the client services' registry once made, so
// every picker of that kind shares it until the next login.
class TSelect_PartyContactDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    // Loads the party's contacts into ContactDataSet and lists their names,
    // in the order received.
    void FillContactList(const QString &Party_ID, QStringList &ContactList);
    // The key of the first party of that exact name, the name of the party
    // of that key; empty when there is none.
    QString GetPartyID(const QString &PartyName);
    QString GetPartyName(const QString &Party_ID);

    KzDataSet PartyDataSet;
    KzDataSet ContactDataSet;

protected:
    TSelect_PartyContactDMForm(const char *registryName, const char *infoQuery, const char *idField,
                               const char *nameField, QObject *owner);

private:
    void LoadParty(const QString &field, const QString &value);
    QString m_infoQuery, m_idField, m_nameField;
};

class TSelect_ProvideContactDMForm : public TSelect_PartyContactDMForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "Select_ProvideContactDMForm";
    explicit TSelect_ProvideContactDMForm(QObject *owner = nullptr);
    static TSelect_ProvideContactDMForm *Instance() { return kzDataModule<TSelect_ProvideContactDMForm>(); }

    KzDataSet &ProvideDataSet = PartyDataSet;
    QString GetProvideID(const QString &Provide_Name) { return GetPartyID(Provide_Name); }
    QString GetProvideName(const QString &Provide_ID) { return GetPartyName(Provide_ID); }
};

class TSelect_ChannelContactDMForm : public TSelect_PartyContactDMForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "Select_ChannelContactDMForm";
    explicit TSelect_ChannelContactDMForm(QObject *owner = nullptr);
    static TSelect_ChannelContactDMForm *Instance() { return kzDataModule<TSelect_ChannelContactDMForm>(); }

    KzDataSet &ChannelDataSet = PartyDataSet;
    QString GetChannelID(const QString &Channel_Name) { return GetPartyID(Channel_Name); }
    QString GetChannelName(const QString &Channel_ID) { return GetPartyName(Channel_ID); }
};
