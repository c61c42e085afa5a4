#pragma once

#include <QList>
#include <QString>

#include "client/kit/KzColumnRows.h"

struct KzPartyNames;

// How the list of one party kind names the columns that differ between the
// kinds: the stems of the custom columns after the party's prefix, the
// lookup key stem of the select columns, and whether the region is one of
// the lookup columns.
struct KzPartyListShape
{
    QString Custom;    // "TextCustom", "TextChannel"
    QString Date;      // "DateCustom", "DateChannel"
    QString Number;    // "NumberCustom", "NumberChannel"
    QString SelectKey; // "BE_Select", "BE_Cust_Select"
    bool WithRegion = false;
};

// The columns of a party list, in the list's order: the key (hidden), the
// number, the name, the owner's department and name (read-only), the post
// code, the place (lookup buttons), the registration, next and last contact
// dates, the address and home page, the detail lookups, the six custom
// texts, the six selects, three dates and three numbers, and the memo (a
// pop-up memo). Captions are the party's caption prefix and the field.
QList<KzColumnRow> kzPartyListColumns(const KzPartyNames &names, const KzPartyListShape &shape);

// A read-only column of a party window's detail tab.
KzColumnRow kzPartyTabColumn(const char *field, const char *captionKey, int width = 0,
                             KzGridEditor editor = KzGridEditor::Text);

// The columns of the two party windows' detail tabs, read-only (editing
// goes through the tabs' dialogs).
struct KzPartyTabColumns
{
    // Both windows.
    QList<KzColumnRow> Contact, Active, Document, Share;
    // The supplier's: purchase orders and returns, quotations, expenses,
    // contracts, change log.
    QList<KzColumnRow> Stock, Stockback, ProvideQuote, Expense, ProvideContract, ProvideMove;
    // The channel's: its customers, market activities, sale orders and
    // returns, quotations, contracts, consignments, change log.
    QList<KzColumnRow> Customer, Market, Sale, Saleback, ChannelQuote, ChannelContract, Consignment, ChannelMove;
};
const KzPartyTabColumns &kzPartyTabColumns();
