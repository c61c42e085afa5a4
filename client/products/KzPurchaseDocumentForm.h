#pragma once

#include "client/faces/KzProductsServices.h"
#include "client/kit/KzDocumentEditor.h"

// A purchase document's editor (an order or a return): the kit's document
// editor with a supplier for its party. The supplier is picked or typed by
// name, its contacts fill the contact list, and OK takes the supplier the
// box names.
class KzPurchaseDocumentForm : public KzDocumentEditor
{
    Q_OBJECT
public:
    using KzDocumentEditor::KzDocumentEditor;

    TKzDBButtonEdit *&Edit_Provide = Edit_Party;

protected:
    FoundParty lookUpParty(const QString &name) override;
    PartyContact partyContact(const QString &partyName, const QString &contactName) override;
    bool pickParty(KzDataSet &document) override;
    QString storedPartyName(const QString &id) const override;
    TFastLookupType partyLookup() const override { return fltProvide; }
    KzSchedulerServices::PartyKind calendarParty() const override { return KzSchedulerServices::PartyKind::Provide; }
    // The supplier is the one the box names: a name typed over a chosen
    // supplier must not leave the document posting to the old one.
    void checkHead() override;
};
