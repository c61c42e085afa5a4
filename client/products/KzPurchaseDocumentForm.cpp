/*
 * Supplies the supplier side of the document editor: looking up a supplier and its contacts by
 * name, picking one, and settling the supplier's ID before the document is saved. Both lookups
 * load their rows into the same TempDataSet, so each copies what it needs into its result before
 * returning.
 */
#include "client/products/KzPurchaseDocumentForm.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzPartnersServices.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

// Known means that the query returned rows, not that there are contacts: a supplier whose contact
// names are all blank is known with an empty list. The address is taken from the first row.
KzDocumentEditor::FoundParty KzPurchaseDocumentForm::lookUpParty(const QString &name)
{
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("SetStock_OrderForm_GetContact"),
                                                   {QStringLiteral("Provide_Name")}, {name}));
    FoundParty found;
    FillStringsFromField(TempDataSet, found.Contacts, QStringLiteral("Contact_Name"));
    found.Contacts.removeAll(QString());
    found.Known = !TempDataSet.IsEmpty();
    if (found.Known) {
        TempDataSet.First();
        found.Address = kzFieldValue(TempDataSet, QStringLiteral("Provide_Address"));
    }
    return found;
}

KzDocumentEditor::PartyContact KzPurchaseDocumentForm::partyContact(const QString &partyName,
                                                                    const QString &contactName)
{
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("SetStock_OrderForm_GetContactPhone"),
                                                   {QStringLiteral("Provide_Name"), QStringLiteral("Contact_Name")},
                                                   {partyName, contactName}));
    PartyContact contact;
    // No match returns the contact as constructed, without a phone, fax or address.
    if (TempDataSet.IsEmpty())
        return contact;
    TempDataSet.First();
    contact.Known = true;
    contact.Phone = DM_ClientForm->GetContactPhone(TempDataSet);
    contact.Fax = kzFieldValue(TempDataSet, QStringLiteral("Contact_Fax"));
    contact.Address = kzFieldText(TempDataSet, QStringLiteral("Contact_Address"));
    return contact;
}

bool KzPurchaseDocumentForm::pickParty(KzDataSet &document)
{
    (void)KzPartnersFace::get().SelectProvide(document.FindField(QStringLiteral("Provide_ID")),
                                              document.FindField(QStringLiteral("Provide_Name")));
    return true;
}

QString KzPurchaseDocumentForm::storedPartyName(const QString &id) const
{
    return DM_ClientForm->GetProvide_NameByID(id);
}

void KzPurchaseDocumentForm::checkHead()
{
    KzDataSet &ds = *document();
    const QString name = kzFieldText(ds, QStringLiteral("Provide_Name")).trimmed();
    // A name of blanks only is trimmed to nothing and refused without a lookup; an unknown name is
    // refused the same way.
    const QString id = name.isEmpty() ? QString() : DM_ClientForm->GetProvide_IDByName(name);
    if (id.isEmpty())
        refuseEntry(textKey(QStringLiteral("ProvideIsEmpty")), Edit_Provide);
    // Writes only when the ID differs, so a document whose supplier is unchanged is not put into
    // edit mode.
    if (kzFieldText(ds, QStringLiteral("Provide_ID")) != id) {
        if (!kzEditing(ds))
            ds.Edit();
        ds.FieldByName(QStringLiteral("Provide_ID")).setAsString(id);
    }
}
