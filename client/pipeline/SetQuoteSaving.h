#pragma once

#include <QString>

#include "client/faces/KzPipelineServices.h"

class KzDataSet;

// What the quotation editor's OK saves: the quotation row (in the caller's
// dataset) with its lines, for a party of the row's kind named in the party
// box, into the warehouse chosen in the editor.
struct KzQuoteSave
{
    KzDataSet *Quote = nullptr;
    KzDataSet *Lines = nullptr;
    TQuoteEditType Kind = qetCustomer;
    bool IsNew = true;
    // The party box's text: the visible party of exactly that name is the
    // quotation's party.
    QString PartyText;
    QString StorageID;
    QString StorageName;
    QString Logname;
};

// The five checks in their order (KzError with the first failing one's
// text); gives the id of the visible party the box names.
QString kzCheckQuote(const KzQuoteSave &save);

// The checks, then one unit of work: the stored review flag read again under
// the quotation's lock, the number claimed (a new quotation numbered
// automatically, or one without a number, gets the next free number; a
// number typed into a new quotation, or changed in an old one, is held when
// no other quotation has it), the party and warehouse written, head and
// lines saved in one UpdateData. A failure leaves the row as it was shown
// and raises.
void kzSaveQuote(const KzQuoteSave &save);
