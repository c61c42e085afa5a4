/*
 * Records each messaging request as a Call, in order of arrival, instead of opening a window. A
 * Call is a kind plus a flat list of strings whose meaning depends on that kind. The mail search,
 * the multiple-recipient note and the dial also keep their whole argument in a member, because the
 * flat list loses part of it; the next request of the same sort overwrites that copy.
 */
#include "client/faces/KzMessagingServices.h"

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

void KzMessagingServicesStandIn::CreateByMailAddress(const QStringList &MailAddress)
{
    calls.append({Kind::Mail, MailAddress});
}

void KzMessagingServicesStandIn::CreateByAddress_List_ID(const QString &List_ID)
{
    calls.append({Kind::Note, {List_ID}});
}

// ---- customer commands

void KzMessagingServicesStandIn::SearchMail(const QList<MailSearchCondition> &Conditions)
{
    lastSearch = Conditions;
    QStringList values;
    for (const MailSearchCondition &c : Conditions)
        values << c.value;
    calls.append({Kind::MailSearch, values});
}

void KzMessagingServicesStandIn::CreateByCust_ID(const QString &Cust_ID)
{
    calls.append({Kind::NoteByCustomer, {Cust_ID}});
}

void KzMessagingServicesStandIn::CreateByContact_ID(const QString &Contact_ID)
{
    calls.append({Kind::NoteByContact, {Contact_ID}});
}

void KzMessagingServicesStandIn::CreateByChannel_ID(const QString &Channel_ID)
{
    calls.append({Kind::NoteByChannel, {Channel_ID}});
}

void KzMessagingServicesStandIn::CreateByProvide_ID(const QString &Provide_ID)
{
    calls.append({Kind::NoteByProvide, {Provide_ID}});
}

void KzMessagingServicesStandIn::CreateByProvideContact_ID(const QString &Contact_ID)
{
    // Overridden to keep a kind of its own; the inherited version would forward to
    // CreateByContact_ID and be recorded as NoteByContact.
    calls.append({Kind::NoteByProvideContact, {Contact_ID}});
}

void KzMessagingServicesStandIn::CreateByChannelContact_ID(const QString &Contact_ID)
{
    calls.append({Kind::NoteByChannelContact, {Contact_ID}});
}

void KzMessagingServicesStandIn::CreateByRecipients(const NoteRecipients &Recipients)
{
    lastRecipients = Recipients;
    // Duplicates stay in. Contacts A, B and party C give A, B, C, so only lastRecipients tells
    // where the parties begin.
    const QStringList all = Recipients.Contact_IDs + Recipients.Party_IDs;
    calls.append({Kind::NoteByRecipients, all});
}

void KzMessagingServicesStandIn::ToPhone(const PhoneRequest &Request)
{
    // The copy shares the caller's dataset by pointer, so lastPhone.ContactDataSet is usable only
    // while that dataset lives.
    lastPhone = Request;
    // These three are added even when empty, so the numbers start at index 3.
    QStringList lines{Request.Cust_Type, Request.Cust_Name, Request.Contact_Name};
    lines << Request.Numbers;
    // The numbers the dialog offers, in its order.
    const KzDataSet *contact = Request.ContactDataSet;
    if (contact && contact->Active() && !contact->IsEmpty()) {
        for (const char *name : {"Contact_PhoneWork", "Contact_Fax", "Contact_Mobile", "Contact_PhoneHome"}) {
            // A missing field counts as an empty number and is skipped like a blank one.
            const KzField *field = contact->FindField(QString::fromLatin1(name));
            const QString number = field ? field->AsString().trimmed() : QString();
            if (!number.isEmpty())
                lines << number;
        }
    }
    calls.append({Kind::Phone, lines});
}

// ---- end of customer commands

void KzMessagingServicesStandIn::CreateByService_ID(const QString &Service_ID)
{
    calls.append({Kind::NoteByService, {Service_ID}});
}

void KzMessagingServicesStandIn::CreateByServiceUser_ID(const QString &User_ID)
{
    calls.append({Kind::NoteByServiceUser, {User_ID}});
}

void KzMessagingServicesStandIn::SendNote(const QString &Numbers, const QString &Content, const QString &PartyName,
                                          const QString &ContactName)
{
    calls.append({Kind::SendNote, {Numbers, Content, PartyName, ContactName}});
}
