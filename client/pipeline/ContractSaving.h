#pragma once

#include <QString>

#include "client/faces/KzPipelineServices.h"
#include "client/widgets/FastLookup.h"

class KzDataSet;
struct KzContractEditRequest;

// The party lists of a contract's kind. The contract stores its party kind
// as 0 customer, 1 supplier, 2 channel, while the type-ahead list counts 0
// customer, 1 channel, 2 supplier: the two are never cast into each other.
TFastLookupType kzContractTypeAheadKind(TContractType ContractType);

// The party's key for a name, as a customer, supplier or channel by the
// stored kind (0, 1, 2); empty when there is none of that name.
QString kzContractPartyIDByName(int Contract_SType, const QString &Name);
// Whether a party of that key and kind still exists.
bool kzContractPartyExists(int Contract_SType, const QString &Cust_ID);

// The contract dialog's OK, over the row of the request's dataset in insert
// or edit state, with the text now in the party box:
//  1. the six checks in order (party, name, dates, number, party still
//     there, typed party), each failing with its message;
//  2. in one unit of work: for an edit, the stored contract not reviewed
//     meanwhile; the number claimed for a new contract (the next one when
//     automatic numbering is on or nothing was typed; a typed one refused
//     when another contract holds it) or for a changed one; the row posted
//     with the kind and the typed party's key, and saved with the link to
//     the request's sale order in the same call;
//  3. the other open modules' lists mirrored.
// A failure leaves the row unsaved in its edit state (a claimed number taken
// back), so the dialog can stay open.
void kzSaveContract(const KzContractEditRequest &Request, const QString &PartyText);
