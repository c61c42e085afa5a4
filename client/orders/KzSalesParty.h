#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "client/faces/KzSalesServices.h"
#include "client/kit/KzDocumentEditor.h"

class KzDataSet;

// The party of a sales document (sale order, sales return): a customer or a
// channel, whose key the document keeps in Cust_ID and whose name in
// Cust_Name whichever it is. The editors of both documents look the party up
// by the name typed, fill the contact list from it, take a contact's phone,
// fax and address, and open the party's picker the same way.
class KzSalesParty
{
public:
    explicit KzSalesParty(bool channel) : m_channel(channel) {}

    bool channel() const { return m_channel; }
    void setChannel(bool channel) { m_channel = channel; }

    // What the name finds: the party's key (empty when no party has the
    // name), its address and its contacts' names.
    struct Found
    {
        QString Id;
        QVariant Address;
        QStringList Contacts;
    };
    Found lookUp(const QString &name) const;

    // One contact of the party named: phone, fax, address; empty when the
    // party has no contact of that name.
    struct Contact
    {
        bool Known = false;
        QString Phone;
        QVariant Fax;
        QString Address;
    };
    Contact contact(const QString &partyName, const QString &contactName) const;

    // The party's picker on the document's Cust_ID and Cust_Name.
    void pick(KzDataSet &document) const;

    // The stored party's name by key; empty when it is gone.
    QString storedName(const QString &id) const;

private:
    bool m_channel;
};

// A sales document's editor (a sale order, a sales return): the kit's
// document editor with a customer or a channel for its party, as the list
// it was opened from says. The party is looked up by the name typed, its
// contacts fill the contact list and its picker is the customer's or the
// channel's.
class KzSalesDocumentForm : public KzDocumentEditor
{
public:
    using KzDocumentEditor::KzDocumentEditor;

    TSale_OrderType PartyType = SOTCustomer;

protected:
    bool channel() const { return PartyType == SOTChannel; }
    KzSalesParty party() const { return KzSalesParty(channel()); }

    FoundParty lookUpParty(const QString &name) override;
    PartyContact partyContact(const QString &partyName, const QString &contactName) override;
    bool pickParty(KzDataSet &document) override;
    QString storedPartyName(const QString &id) const override;
    TFastLookupType partyLookup() const override;
    KzSchedulerServices::PartyKind calendarParty() const override;
    QString partyCaptionKey() const override;
    // The document names a party.
    void checkHead() override;
};
