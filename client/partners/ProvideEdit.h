#pragma once

#include "client/partners/PartyEditForm.h"

class KzDataSet;

// The supplier's edit dialog: base, detail and custom pages (rcProvideBase,
// rcProvideDetail, rcProvideCustom), numbered in the "ProvideNO" series.
class TProvideEditForm : public TPartyEditForm
{
    Q_OBJECT
public:
    explicit TProvideEditForm(QWidget *AOwner = nullptr);

    bool AutoNumber() const override;
    // The next supplier number, as the dialog shows it for a new supplier.
    static QString GetMaxSerialNO();
};

// Shows the dialog modally on the current row of the list (appended or being
// edited); it saves the row or undoes it.
void kzShowProvideEditor(KzDataSet &ProvideDataSet);
