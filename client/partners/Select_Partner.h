#pragma once

#include <QString>
#include <QStringList>

#include "client/faces/KzPartnersServices.h"
#include "client/widgets/KzSelectDialogs.h"

class TSelect_PartyContactDMForm;

// The supplier and channel pickers other modules reach through the partners
// face: lists over the parties the user may see and over one party's
// contacts. The two kinds differ only in names, keys and queries.
struct KzPartnerPickerKind
{
    KzPartnerKind kind;
    KzSelectListNames list;
    // The contact picker's data module finds the party and its contacts.
    KzSelectContactNames contact;
};
const KzPartnerPickerKind &kzPartnerPickerKind(KzPartnerKind kind);

// The list picker: at most SelectNum visible parties, searchable by part of
// the name. Setting a caller's field moves the list to its party (by key, or
// the first row of exactly that name); OK or a double click writes the
// current row into the caller's fields that are set and keeps it in
// Selected; Cancel writes nothing.
class KzPartnerListPicker : public KzSelectListForm
{
    Q_OBJECT
public:
    // Loads the first list at once.
    KzPartnerListPicker(KzPartnerKind kind, QWidget *AOwner = nullptr);

    void setParty_ID(KzField *field);
    void setParty_Name(KzField *field);
    KzField *Party_ID() const { return FParty_ID; }
    KzField *Party_Name() const { return FParty_Name; }

    void OKClick() override;

    KzPartyChoice Selected;

    TKzEdit *KzEdit1 = nullptr;       // search text
    QPushButton *KzButton3 = nullptr; // search

private:
    KzField *FParty_ID = nullptr;
    KzField *FParty_Name = nullptr;
};

class TSelect_ProvideForm : public KzPartnerListPicker
{
    Q_OBJECT
public:
    explicit TSelect_ProvideForm(QWidget *AOwner = nullptr) : KzPartnerListPicker(KzPartnerKind::Provide, AOwner) {}
    void setProvide_ID(KzField *field) { setParty_ID(field); }
    void setProvide_Name(KzField *field) { setParty_Name(field); }
    // The supplier chosen with OK (empty after Cancel).
    QString SelectedProvide_ID() const { return Selected.ID; }
    QString SelectedProvide_Name() const { return Selected.Name; }
};

class TSelect_ChannelForm : public KzPartnerListPicker
{
    Q_OBJECT
public:
    explicit TSelect_ChannelForm(QWidget *AOwner = nullptr) : KzPartnerListPicker(KzPartnerKind::Channel, AOwner) {}
    void setChannel_ID(KzField *field) { setParty_ID(field); }
    void setChannel_Name(KzField *field) { setParty_Name(field); }
    // The channel chosen with OK (empty after Cancel).
    QString SelectedChannel_ID() const { return Selected.ID; }
    QString SelectedChannel_Name() const { return Selected.Name; }
};

// The contact picker of one party. The party is the one of the caller's key
// field when that is bound first, else of the name field's text (or a name
// given without fields); its box is read-only and its button opens the list
// picker over the caller's party fields. Choosing a contact writes its name
// and key into the caller's contact fields at once ("无法定位%s" for a name
// the list does not hold). OK with a contact closes; without one it acts as
// Cancel. Whenever the dialog closes without OK, an empty party box clears
// the caller's contact name and an empty contact clears the contact key.
class KzPartnerContactPicker : public KzSelectContactForm
{
    Q_OBJECT
public:
    KzPartnerContactPicker(KzPartnerKind kind, QWidget *AOwner = nullptr);

    void CancelAction() override;

    // The caller's fields, each optional; the party's fields are taken as
    // the request orders them (key first).
    void setRequest(const KzPartyContactRequest &request);
    void setParty_ID(KzField *field);
    void setParty_Name(KzField *field);

    // Lists the contacts of the party of that key or of that exact name (the
    // first such party); a party that is not there lists nothing.
    void FillContactList(const QString &Party_ID);
    void FillContactListByName(const QString &PartyName);

    void PartyButtonClick() override;
    void OKClick() override;

    KzPartyContactChoice result() const;

    // The registry's data module of the kind ("Select_ProvideContactDMForm",
    // "Select_ChannelContactDMForm"): the party looked up and the contacts
    // the last fill read.
    TSelect_PartyContactDMForm *DataModule() const;
    QLabel *Label_Party = nullptr;
    QLabel *Label_Contact = nullptr;
    TKzButtonEdit *KzButtonEdit1 = nullptr; // the party
    TKzComboBox *KzComboBox1 = nullptr;     // its contacts

protected:
    KzDataSet *Contacts() const override;

private:
    const KzPartnerPickerKind &m_kind;
    KzField *FParty_ID = nullptr;
    KzField *FParty_Name = nullptr;
    bool m_chosen = false;
};

class TSelect_ProvideContactForm : public KzPartnerContactPicker
{
    Q_OBJECT
public:
    explicit TSelect_ProvideContactForm(QWidget *AOwner = nullptr)
        : KzPartnerContactPicker(KzPartnerKind::Provide, AOwner)
    {
    }
};

class TSelect_ChannelContactForm : public KzPartnerContactPicker
{
    Q_OBJECT
public:
    explicit TSelect_ChannelContactForm(QWidget *AOwner = nullptr)
        : KzPartnerContactPicker(KzPartnerKind::Channel, AOwner)
    {
    }
};

// Shows the list picker of the kind modally over the caller's fields (either
// may be null); the party chosen with OK, empty after Cancel.
KzPartyChoice kzSelectParty(KzPartnerKind kind, KzField *ID, KzField *Name);
// Shows the contact picker of the kind modally for the request.
KzPartyContactChoice kzSelectPartyContact(KzPartnerKind kind, const KzPartyContactRequest &request);
