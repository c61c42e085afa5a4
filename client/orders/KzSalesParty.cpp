/*
 * Finds the customer or channel of a sales document through the data access module and hands the
 * result to the document editor. One flag chooses the query, the name lookup and the picker, while
 * callers get the same structures either way. The editor's overrides that need party data build a
 * fresh party object from the current PartyType and convert its answers into the kit's types, so
 * no rows are kept between calls and a changed PartyType counts from the next call on.
 */
#include "client/orders/KzSalesParty.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

// One query brings the party together with its contacts, so the key and address come from the
// first row and the contact names are gathered over the rows.
KzSalesParty::Found KzSalesParty::lookUp(const QString &name) const
{
    KzDataSet rows;
    rows.setData(DM_DataAccessForm->GetData(m_channel ? QStringLiteral("SetSale_OrderForm_GetContactbyChannel")
                                                      : QStringLiteral("SetSale_OrderForm_GetContactbyCustomer"),
                                            {m_channel ? QStringLiteral("Channel_Name") : QStringLiteral("Cust_Name")},
                                            {name}));
    Found found;
    // Without a row Id stays empty, and lookUpParty reads that as an unknown party.
    if (rows.IsEmpty())
        return found;
    rows.First();
    // The party's key leads every row; a party without contacts has one row.
    found.Id = rows.Fields(0).AsString();
    found.Address = kzFieldValue(rows, QStringLiteral("Cust_Address"));
    FillStringsFromField(rows, found.Contacts, QStringLiteral("Contact_Name"));
    // The single row of a party without contacts has no contact name; left in, it would put a
    // blank entry into the contact list. The comparison drops null and empty strings alike.
    found.Contacts.removeAll(QString());
    return found;
}

KzSalesParty::Contact KzSalesParty::contact(const QString &partyName, const QString &contactName) const
{
    KzDataSet rows;
    if (m_channel)
        rows.setData(DM_DataAccessForm->GetData(QStringLiteral("ChannelManagerDMForm_GetContact"),
                                                {QStringLiteral("Channel_Name"), QStringLiteral("Contact_Name")},
                                                {partyName, contactName}));
    else
        rows.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetContact"),
                                                {QStringLiteral("Cust_Name"), QStringLiteral("Contact_Name")},
                                                {partyName, contactName}));
    Contact c;
    // Known stays false here, which lets a caller tell a missing contact from one that is stored
    // with an empty phone or fax.
    if (rows.IsEmpty())
        return c;
    rows.First();
    c.Known = true;
    c.Phone = DM_ClientForm->GetContactPhone(rows);
    c.Fax = kzFieldValue(rows, QStringLiteral("Contact_Fax"));
    c.Address = kzFieldText(rows, QStringLiteral("Contact_Address"));
    return c;
}

void KzSalesParty::pick(KzDataSet &document) const
{
    KzField *id = document.FindField(QStringLiteral("Cust_ID"));
    KzField *name = document.FindField(QStringLiteral("Cust_Name"));
    if (m_channel)
        KzPartnersFace::get().SelectChannel(id, name);
    else
        KzCustomersFace::get().SelectCustomer(id, name);
}

QString KzSalesParty::storedName(const QString &id) const
{
    return m_channel ? DM_ClientForm->GetChannel_NameByID(id) : DM_ClientForm->GetCust_NameByID(id);
}

// ------------------------------------------------------------------ the sales documents' editor

KzDocumentEditor::FoundParty KzSalesDocumentForm::lookUpParty(const QString &name)
{
    const KzSalesParty::Found found = party().lookUp(name);
    return {.Known = !found.Id.isEmpty(), .Id = found.Id, .Address = found.Address, .Contacts = found.Contacts};
}

KzDocumentEditor::PartyContact KzSalesDocumentForm::partyContact(const QString &partyName, const QString &contactName)
{
    const KzSalesParty::Contact contact = party().contact(partyName, contactName);
    return {.Known = contact.Known, .Phone = contact.Phone, .Fax = contact.Fax, .Address = contact.Address};
}

bool KzSalesDocumentForm::pickParty(KzDataSet &document)
{
    // A document that can't be edited never opens the picker. True says only that the picker ran,
    // not that a party was chosen, since pick returns nothing.
    if (!editable())
        return false;
    party().pick(document);
    return true;
}

QString KzSalesDocumentForm::storedPartyName(const QString &id) const
{
    return party().storedName(id);
}

TFastLookupType KzSalesDocumentForm::partyLookup() const
{
    return channel() ? fltChannel : fltCustomer;
}

KzSchedulerServices::PartyKind KzSalesDocumentForm::calendarParty() const
{
    return channel() ? KzSchedulerServices::PartyKind::Channel : KzSchedulerServices::PartyKind::Customer;
}

QString KzSalesDocumentForm::partyCaptionKey() const
{
    return channel() ? QStringLiteral("SetSale_OrderForm_Channel_Name") : QStringLiteral("SetSale_OrderForm_Cust_Name");
}

void KzSalesDocumentForm::checkHead()
{
    // Tests the key, not the name: a typed name that left Cust_ID empty is refused too.
    if (documentText(QStringLiteral("Cust_ID")).isEmpty())
        refuseEntry(QStringLiteral("SetSale_OrderForm_CustomerIsEmpty"), Edit_Party);
}
