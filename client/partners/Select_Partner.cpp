/*
 * Lets the user pick a supplier or a channel, or one of its contacts, with the same two dialogs
 * for both kinds. A table per kind supplies the form names, fields, query and text keys, and the
 * data module is chosen by kind as well. Callers go through kzSelectParty or kzSelectPartyContact,
 * which create the dialog, hand over the caller's fields, run it modally and return the choice.
 * The fields set before the dialog runs decide which party it starts on, and the list dialog
 * writes its choice back into them. The contact dialog opens the list dialog on the same fields to
 * change the party.
 */
#include "client/partners/Select_Partner.h"

#include <memory>

#include "client/core/KzCallerFields.h"
#include "client/partners/Select_PartnerContactDM.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzField.h"

// Maps a kind to its table. Both tables are built once and live as long as the program, so the
// dialogs may hold references into them. Only Provide is tested for: a further kind would get the
// channel table until it has a branch of its own.
const KzPartnerPickerKind &kzPartnerPickerKind(KzPartnerKind kind)
{
    static const KzPartnerPickerKind provide{
        .kind = KzPartnerKind::Provide,
        .list = {.formName = "Select_ProvideForm",
                 .searchBoxName = "KzEdit1",
                 .searchButtonName = "KzButton3",
                 .idField = "Provide_ID",
                 .nameField = "Provide_Name",
                 .listQuery = "Select_Provide_GetProvideList",
                 .captionKey = "Select_Provide_Caption",
                 .nameCaptionKey = "ProvideManagerForm_Provide_Name",
                 .searchKey = "Select_Provide_Search",
                 .okKey = "Select_Provide_Button1",
                 .cancelKey = "Select_Provide_Button2",
                 .focusSearch = true},
        .contact = {.formName = "Select_ProvideContactForm",
                    .partyBoxName = "KzButtonEdit1",
                    .contactBoxName = "KzComboBox1",
                    .captionKey = "Select_ProvideContactForm_Caption",
                    .partyLabelKey = "Select_ProvideContactForm_Provide",
                    .contactLabelKey = "Select_ProvideContactForm_Contact",
                    .okKey = "Select_ProvideContactForm_Button1",
                    .cancelKey = "Select_ProvideContactForm_Button2"},
    };
    // The control names are the same as in the supplier table, since one dialog class serves both
    // kinds; form names, fields, query and text keys differ.
    static const KzPartnerPickerKind channel{
        .kind = KzPartnerKind::Channel,
        .list = {.formName = "Select_ChannelForm",
                 .searchBoxName = "KzEdit1",
                 .searchButtonName = "KzButton3",
                 .idField = "Channel_ID",
                 .nameField = "Channel_Name",
                 .listQuery = "Select_Channel_GetChannelList",
                 .captionKey = "Select_Channel_Caption",
                 .nameCaptionKey = "ChannelManagerForm_Channel_Name",
                 .searchKey = "Select_Channel_Search",
                 .okKey = "Select_Channel_Button1",
                 .cancelKey = "Select_Channel_Button2",
                 .focusSearch = true},
        .contact = {.formName = "Select_ChannelContactForm",
                    .partyBoxName = "KzButtonEdit1",
                    .contactBoxName = "KzComboBox1",
                    .captionKey = "Select_ChannelContactForm_Caption",
                    .partyLabelKey = "Select_ChannelContactForm_Channel",
                    .contactLabelKey = "Select_ChannelContactForm_Contact",
                    .okKey = "Select_ChannelContactForm_Button1",
                    .cancelKey = "Select_ChannelContactForm_Button2"},
    };
    return kind == KzPartnerKind::Provide ? provide : channel;
}

// ---------------------------------------------------------------- list picker

KzPartnerListPicker::KzPartnerListPicker(KzPartnerKind kind, QWidget *AOwner)
    : KzSelectListForm(kzPartnerPickerKind(kind).list, AOwner), KzEdit1(SearchBox), KzButton3(SearchButton)
{
}

// Keeps the field for OKClick to write to and moves the list to the party it names. Setting the
// same field again returns early, so a row the user has moved to since is not left.
void KzPartnerListPicker::setParty_ID(KzField *field)
{
    if (field == FParty_ID)
        return;
    FParty_ID = field;
    locateByID(field);
}

// When both fields are set, the search by name runs after the one by ID, because the callers set
// the ID first.
void KzPartnerListPicker::setParty_Name(KzField *field)
{
    if (field == FParty_Name)
        return;
    FParty_Name = field;
    locateByName(field);
}

void KzPartnerListPicker::OKClick()
{
    // An empty list writes empty texts: the user confirmed that no party
    // applies.
    KzPartyChoice row;
    // Key and name are taken from the same row in one call, so the two caller fields cannot end up
    // naming different parties.
    currentRow(&row.ID, &row.Name);
    kzWriteCallerField(FParty_ID, row.ID);
    kzWriteCallerField(FParty_Name, row.Name);
    // Selected is filled only on this path. A cancelled dialog leaves it as it was, which is how
    // PartyButtonClick can do without the result of exec().
    Selected = row;
    accept();
}

// ---------------------------------------------------------------- contact picker

KzPartnerContactPicker::KzPartnerContactPicker(KzPartnerKind kind, QWidget *AOwner)
    : KzSelectContactForm(kzPartnerPickerKind(kind).contact, AOwner), Label_Party(PartyLabel),
      Label_Contact(ContactLabel), KzButtonEdit1(PartyBox), KzComboBox1(ContactBox), m_kind(kzPartnerPickerKind(kind))
{
}

// The order matters: the ID goes in before the name, so a request with both fields fills the
// contacts once, by ID, and setParty_Name merely stores its field. The plain PartyName counts only
// when neither field is given; with a Party_Name field present it is ignored, even if that field
// is empty.
void KzPartnerContactPicker::setRequest(const KzPartyContactRequest &request)
{
    setParty_ID(request.Party_ID);
    setParty_Name(request.Party_Name);
    setContact_Name(request.Contact_Name);
    setContact_ID(request.Contact_ID);
    if (!request.Party_ID && !request.Party_Name && !request.PartyName.isEmpty())
        FillContactListByName(request.PartyName);
}

void KzPartnerContactPicker::setParty_ID(KzField *field)
{
    if (field == FParty_ID)
        return;
    // Stored even when null, which lets a later setParty_Name do the filling.
    FParty_ID = field;
    // Whichever party field comes first decides how the party is found.
    if (field && !FParty_Name)
        FillContactList(field->AsString());
}

// The mirror of setParty_ID: it searches by name only while no ID field is set, as a key
// identifies one party and a name may not.
void KzPartnerContactPicker::setParty_Name(KzField *field)
{
    if (field == FParty_Name)
        return;
    FParty_Name = field;
    if (field && !FParty_ID)
        FillContactListByName(field->AsString());
}

// Returns the shared instance for the dialog's kind. The methods here test the result for null
// before using it.
TSelect_PartyContactDMForm *KzPartnerContactPicker::DataModule() const
{
    if (m_kind.kind == KzPartnerKind::Provide)
        return TSelect_ProvideContactDMForm::Instance();
    return TSelect_ChannelContactDMForm::Instance();
}

// Shows a party and its contacts by key. With an empty key or no data module, the party box is
// cleared, the contact data set closed and an empty list shown, so that nothing of the previous
// party remains.
void KzPartnerContactPicker::FillContactList(const QString &Party_ID)
{
    QStringList names;
    TSelect_PartyContactDMForm *dm = DataModule();
    if (!Party_ID.isEmpty() && dm) {
        dm->FillContactList(Party_ID, names);
        KzButtonEdit1->setText(dm->GetPartyName(Party_ID));
    } else {
        KzButtonEdit1->clear();
        if (dm)
            dm->ContactDataSet.Close();
    }
    ShowContacts(names);
}

void KzPartnerContactPicker::FillContactListByName(const QString &PartyName)
{
    // The first party of exactly that name: two parties may share one.
    TSelect_PartyContactDMForm *dm = DataModule();
    // The id can be non-empty only if dm is set, which is why the call below uses dm without
    // testing it again.
    const QString id = dm && !PartyName.isEmpty() ? dm->GetPartyID(PartyName) : QString();
    QStringList names;
    if (!id.isEmpty())
        dm->FillContactList(id, names);
    else if (dm)
        dm->ContactDataSet.Close();
    // The name stays in the box even when no party was found for it, whereas FillContactList
    // clears the box for an empty key. An unknown name thus shows up with no contacts beside it.
    KzButtonEdit1->setText(PartyName);
    ShowContacts(names);
}

// Points into the shared data module, not into this dialog: the rows change with the next fill or
// close, and the caller must not delete the data set.
KzDataSet *KzPartnerContactPicker::Contacts() const
{
    TSelect_PartyContactDMForm *dm = DataModule();
    return dm ? &dm->ContactDataSet : nullptr;
}

void KzPartnerContactPicker::PartyButtonClick()
{
    // The dialog is both parent and, through the unique_ptr, owner. The picker is destroyed at the
    // end of this method, and Qt then takes it off the parent's children, so it is not deleted
    // twice.
    std::unique_ptr<KzPartnerListPicker> picker(CreateForm<KzPartnerListPicker>(m_kind.kind, this));
    // The list dialog gets the caller's own fields, so its OK writes the new party there at once.
    // Cancelling this contact dialog later does not take that back.
    picker->setParty_ID(FParty_ID);
    picker->setParty_Name(FParty_Name);
    picker->exec();
    // An empty key means cancelled or nothing chosen, and the contacts shown stay.
    if (!picker->Selected.ID.isEmpty())
        FillContactList(picker->Selected.ID);
    // Comes after FillContactList, which sets the box from the data module, so the name picked in
    // the list has the last word.
    if (!picker->Selected.Name.isEmpty())
        KzButtonEdit1->setText(picker->Selected.Name);
}

void KzPartnerContactPicker::OKClick()
{
    // OK without a contact counts as no choice: the dialog is rejected and m_chosen is left alone.
    if (KzComboBox1->currentText().isEmpty()) {
        reject();
        return;
    }
    // result() goes by this flag, not by what exec() returned.
    m_chosen = true;
    accept();
}

void KzPartnerContactPicker::CancelAction()
{
    KzSelectContactForm::CancelAction();
    // What a choice wrote stays; only what names no party or no contact goes.
    if (KzButtonEdit1->text().isEmpty())
        kzClearCallerField(FContact_Name);
    if (KzComboBox1->currentText().isEmpty())
        kzClearCallerField(FContact_ID);
}

// The party's text is returned in either case, the contact's only after a confirmed choice. If the
// user cancels with a party and a contact on show, the caller gets false, the party's name and an
// empty contact.
KzPartyContactChoice KzPartnerContactPicker::result() const
{
    return {m_chosen, KzButtonEdit1->text(), m_chosen ? KzComboBox1->currentText() : QString()};
}

// ---------------------------------------------------------------- shown modally

KzPartyChoice kzSelectParty(KzPartnerKind kind, KzField *ID, KzField *Name)
{
    // The cast gives both branches of the conditional a common type; two different derived
    // pointers would not compile.
    std::unique_ptr<KzPartnerListPicker> picker(
        kind == KzPartnerKind::Provide ? static_cast<KzPartnerListPicker *>(CreateForm<TSelect_ProvideForm>())
                                       : CreateForm<TSelect_ChannelForm>());
    // Both fields are set before exec(), so the list opens on the caller's present party.
    picker->setParty_ID(ID);
    picker->setParty_Name(Name);
    picker->exec();
    // The choice is copied into the return value before the unique_ptr destroys the dialog.
    return picker->Selected;
}

// The contact counterpart of kzSelectParty. The fields in the request must outlive the call, since
// the dialog keeps pointers to them while it runs.
KzPartyContactChoice kzSelectPartyContact(KzPartnerKind kind, const KzPartyContactRequest &request)
{
    std::unique_ptr<KzPartnerContactPicker> picker(
        kind == KzPartnerKind::Provide ? static_cast<KzPartnerContactPicker *>(CreateForm<TSelect_ProvideContactForm>())
                                       : CreateForm<TSelect_ChannelContactForm>());
    picker->setRequest(request);
    picker->exec();
    // Read while the dialog still exists, because result() takes its texts from the controls.
    return picker->result();
}
