/*
 * Passes requests from the messaging interface on to the mail, short-message and dial windows.
 * Most of the recipient calls first click the main window's note command, then give the open
 * window a query name, the field to search and its key. If no window instance exists after the
 * click, the request ends there without a message. Mail, direct sending and dialling go straight
 * to their own entry points.
 */
#include "client/communication/MessagingServices.h"

#include "client/communication/MailEdit.h"
#include "client/communication/MailManager.h"

#include "client/communication/NoteManager.h"
#include "client/communication/ToPhoneForm.h"
#include "client/faces/KzMainWindowServices.h"

void KzMessagingServices::CreateByMailAddress(const QStringList &MailAddress)
{
    TMailEditForm::CreateByMailAddress(MailAddress);
}
void KzMessagingServices::CreateByAddress_List_ID(const QString &List_ID)
{
    // The click must come before instance() is asked, since the window may not exist until the
    // command has opened it.
    KzMainWindowServices::ClickCommand(KzMainWindowServices::NoteWindowCommand);
    if (TNoteManagerForm *window = TNoteManagerForm::instance())
        window->LoadRecipients(QStringLiteral("NoteManager_GetAddress_ListByID"), QStringLiteral("Address_List_ID"),
                               List_ID, false, false);
}
void KzMessagingServices::SearchMail(const QList<MailSearchCondition> &Conditions)
{
    QStringList senders;
    // Only conditions on the Mail_Info_Form field count, in whatever letter case the name is
    // written; conditions on other fields are dropped. With one such condition of value "a" and
    // one on another field, the search gets just "a"; with none it gets an empty list.
    for (const MailSearchCondition &c : Conditions)
        if (c.field.compare(QLatin1String("Mail_Info_Form"), Qt::CaseInsensitive) == 0)
            senders << c.value;
    TMailManagerForm::SearchMail(senders);
}
namespace {

// The window as the main window's command opens it (its rights checked
// there), then the recipients; nothing when it did not open.
void openWith(const QString &query, const QString &whereName, const QString &key, bool scoped, bool activities)
{
    // The click reports nothing back here, so a null instance() afterwards is the only sign that
    // the window did not open.
    KzMainWindowServices::ClickCommand(KzMainWindowServices::NoteWindowCommand);
    if (TNoteManagerForm *window = TNoteManagerForm::instance())
        window->LoadRecipients(query, whereName, key, scoped, activities);
}

} // namespace

void KzMessagingServices::CreateByCust_ID(const QString &Cust_ID)
{
    openWith(QStringLiteral("NoteManager_GetCustomerByID"), QStringLiteral("Cust_ID"), Cust_ID, true, true);
}
void KzMessagingServices::CreateByContact_ID(const QString &Contact_ID)
{
    // Uses the same query as a customer's own id; only the field name differs, so the key is
    // matched against the contact instead of the customer.
    openWith(QStringLiteral("NoteManager_GetCustomerByID"), QStringLiteral("Contact_ID"), Contact_ID, true, true);
}
void KzMessagingServices::CreateByChannel_ID(const QString &Channel_ID)
{
    openWith(QStringLiteral("NoteManager_GetChannelByID"), QStringLiteral("Channel_ID"), Channel_ID, false, true);
}
void KzMessagingServices::CreateByProvide_ID(const QString &Provide_ID)
{
    openWith(QStringLiteral("NoteManager_GetProvideByID"), QStringLiteral("Provide_ID"), Provide_ID, false, true);
}
// A supplier's or a channel's contact is a row of Contact under its party,
// not a customer's: it is found among that party kind's recipients.
void KzMessagingServices::CreateByProvideContact_ID(const QString &Contact_ID)
{
    openWith(QStringLiteral("NoteManager_GetProvideByID"), QStringLiteral("Contact_ID"), Contact_ID, false, true);
}
void KzMessagingServices::CreateByChannelContact_ID(const QString &Contact_ID)
{
    openWith(QStringLiteral("NoteManager_GetChannelByID"), QStringLiteral("Contact_ID"), Contact_ID, false, true);
}

void KzMessagingServices::CreateByRecipients(const NoteRecipients &Recipients)
{
    // Holds bare pointers to string literals, which live as long as the program, so wrapping them
    // in QLatin1String below is valid without a copy.
    struct Source
    {
        const char *query;
        const char *partyField;
        bool scoped;
    };
    // Channel and Provide have their own queries; any other kind falls through to the customer
    // query, the only one here with scoped set. A new party kind would therefore be looked up
    // among customers until it gets a branch. For Channel the result is NoteManager_GetChannelByID
    // with the field Channel_ID and scoped false.
    const Source source = Recipients.Kind == KzPartyKind::Channel
        ? Source{"NoteManager_GetChannelByID", "Channel_ID", false}
        : Recipients.Kind == KzPartyKind::Provide ? Source{"NoteManager_GetProvideByID", "Provide_ID", false}
                                                  : Source{"NoteManager_GetCustomerByID", "Cust_ID", true};
    KzMainWindowServices::ClickCommand(KzMainWindowServices::NoteWindowCommand);
    // Contact ids and party ids travel as two separate lists in this order. Both are string lists
    // by use, so swapping them could go unnoticed by the compiler.
    if (TNoteManagerForm *window = TNoteManagerForm::instance())
        window->LoadRecipientLists(QLatin1String(source.query), QLatin1String(source.partyField),
                                   Recipients.Contact_IDs, Recipients.Party_IDs, source.scoped, true);
}

void KzMessagingServices::SendNote(const QString &Numbers, const QString &Content, const QString &PartyName,
                                   const QString &ContactName)
{
    // A static call: it neither clicks the command nor needs a window instance.
    TNoteManagerForm::SendNote(Numbers, Content, PartyName, ContactName);
}

void KzMessagingServices::ToPhone(const PhoneRequest &Request)
{
    // An empty std::function tests false and would throw if called, so the normal dialog runs
    // unless a replacement is set. The member is static, so a replacement applies to every
    // instance until it is cleared.
    if (showToPhone)
        showToPhone(Request);
    else
        kzRunToPhone(Request);
}

// A service case's party and contact, or a staff member: never activities.
void KzMessagingServices::CreateByService_ID(const QString &Service_ID)
{
    openWith(QStringLiteral("NoteManager_GetServiceByID"), QStringLiteral("Service_ID"), Service_ID, false, false);
}

void KzMessagingServices::CreateByServiceUser_ID(const QString &User_ID)
{
    openWith(QStringLiteral("NoteManager_GetServiceUserByID"), QStringLiteral("User_ID"), User_ID, false, false);
}
