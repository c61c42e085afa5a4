#pragma once

#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzFace.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class KzDataSet;

// What other modules call of the communication module to reach people: the
// mail composer on a new mail to given addresses, the mail search, the
// short-message window on an address-book entry, a customer or a contact,
// and the dial dialog. The communication module installs the implementation;
// the stand-in answers the tests of callers: it keeps the recipients it was
// given.

class IKzMessagingServices
{
public:
    virtual ~IKzMessagingServices() = default;
    // Opens the mail composer on a new mail to the addresses.
    virtual void CreateByMailAddress(const QStringList &MailAddress) = 0;
    // Opens the short-message window with the address-book entry as its only
    // recipient.
    virtual void CreateByAddress_List_ID(const QString &List_ID) = 0;

    // ---- customer commands
    // One condition of a mail search: the field contains the value. The
    // conditions of one search are joined with "or"; the mail module binds
    // the values, nothing of them becomes query text.
    struct MailSearchCondition
    {
        QString field;
        QString value;
        friend bool operator==(const MailSearchCondition &, const MailSearchCondition &) = default;
    };
    // Shows the mail window's list of the mails that meet any condition.
    virtual void SearchMail(const QList<MailSearchCondition> &Conditions) = 0;
    // Opens the short-message window with the customer's, or the contact's,
    // recipients.
    virtual void CreateByCust_ID(const QString &Cust_ID) = 0;
    virtual void CreateByContact_ID(const QString &Contact_ID) = 0;
    // The same with a channel's or a supplier's recipients.
    virtual void CreateByChannel_ID(const QString &Channel_ID) = 0;
    virtual void CreateByProvide_ID(const QString &Provide_ID) = 0;
    // The window with one contact of a supplier or of a channel as its
    // recipient. Their contacts are rows of Contact as a customer's are, so
    // an implementation without a window of its own for them answers as for
    // a customer's contact.
    virtual void CreateByProvideContact_ID(const QString &Contact_ID) { CreateByContact_ID(Contact_ID); }
    virtual void CreateByChannelContact_ID(const QString &Contact_ID) { CreateByContact_ID(Contact_ID); }
    // Several recipients at once (each CreateBy above replaces the window's
    // recipients): the contacts of parties of one kind by their keys, and
    // every contact of the parties listed by theirs (a customer's row
    // without a contact). A recipient met twice is listed once.
    struct NoteRecipients
    {
        KzPartyKind Kind = KzPartyKind::Customer;
        QStringList Contact_IDs;
        QStringList Party_IDs;
        friend bool operator==(const NoteRecipients &, const NoteRecipients &) = default;
    };
    virtual void CreateByRecipients(const NoteRecipients &Recipients) = 0;
    // The dial dialog (TToPhoneForm), shown modally: it offers the numbers of
    // the current row of the contact dataset and calls AddActiveEvent with a
    // subject, a content and the call record's ID to log a finished call.
    using AddActiveEvent =
        std::function<void(const QString &Subject, const QString &Content, const QString &Shorthand_Record_ID)>;
    struct PhoneRequest
    {
        QString Cust_Type;
        QString Contact_Name;
        QString Cust_Name;
        const KzDataSet *ContactDataSet = nullptr;
        // Further numbers the caller offers (a field's text each, one number
        // a line), listed after the contact's.
        QStringList Numbers;
        AddActiveEvent AddActive;
    };
    virtual void ToPhone(const PhoneRequest &Request) = 0;
    // ---- end of customer commands
    // The short-message window with a service case's contact, or with a
    // user of a case's staff, as recipient.
    virtual void CreateByService_ID(const QString &Service_ID) = 0;
    virtual void CreateByServiceUser_ID(const QString &User_ID) = 0;

    // Sends a short message without a window: the calendar's reminders do.
    // Numbers holds one mobile number a line; the party and contact name who
    // the message concerns.
    virtual void SendNote(const QString &Numbers, const QString &Content, const QString &PartyName,
                          const QString &ContactName) = 0;
};

class KzMessagingServicesStandIn : public IKzMessagingServices
{
public:
    enum class Kind {
        Mail,
        Note,
        MailSearch,
        NoteByCustomer,
        NoteByContact,
        Phone,
        NoteByChannel,
        NoteByProvide,
        SendNote,
        NoteByProvideContact,
        NoteByChannelContact,
        NoteByService,
        NoteByServiceUser,
        NoteByRecipients
    };
    struct Call
    {
        Kind kind;
        QStringList recipients;
    };

    void CreateByMailAddress(const QStringList &MailAddress) override;
    void CreateByAddress_List_ID(const QString &List_ID) override;
    // ---- customer commands
    // A search keeps the condition values, a short message the ID, a dial
    // the party kind, customer and contact, then the numbers offered.
    void SearchMail(const QList<MailSearchCondition> &Conditions) override;
    void CreateByCust_ID(const QString &Cust_ID) override;
    void CreateByContact_ID(const QString &Contact_ID) override;
    void CreateByChannel_ID(const QString &Channel_ID) override;
    void CreateByProvide_ID(const QString &Provide_ID) override;
    void CreateByProvideContact_ID(const QString &Contact_ID) override;
    void CreateByChannelContact_ID(const QString &Contact_ID) override;
    // Keeps the contacts, then the parties.
    void CreateByRecipients(const NoteRecipients &Recipients) override;
    void ToPhone(const PhoneRequest &Request) override;
    // The last search and dial as given (a test finishes the call through
    // the dial's callback).
    QList<MailSearchCondition> lastSearch;
    PhoneRequest lastPhone;
    NoteRecipients lastRecipients;
    // ---- end of customer commands
    void CreateByService_ID(const QString &Service_ID) override;
    void CreateByServiceUser_ID(const QString &User_ID) override;
    // Recorded (numbers, content, party, contact).
    void SendNote(const QString &Numbers, const QString &Content, const QString &PartyName,
                  const QString &ContactName) override;

    QList<Call> calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzMessagingFace = KzFace<IKzMessagingServices, KzMessagingServicesStandIn>;
