#pragma once

#include "client/partners/PartyEditForm.h"

class KzDataSet;

// The channel's edit dialog: base, detail and custom pages (rcChannelBase,
// rcChannelDetail, rcChannelCustom), numbered in the "ChannelNO" series.
class TChannelEditForm : public TPartyEditForm
{
    Q_OBJECT
public:
    explicit TChannelEditForm(QWidget *AOwner = nullptr);

    bool AutoNumber() const override;
    // The next channel number (the data import numbers channels with it).
    static QString GetMaxSerialNO();
};

// The market activity of a channel: title (required), region and person in
// charge from their lists, the period, description and effect; OK saves it.
class TSetChannel_MarketActiveForm : public KzFieldForm
{
    Q_OBJECT
public:
    explicit TSetChannel_MarketActiveForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void DoAction() override;
    void CancelAction() override;

private:
    void openLookup(const QString &field);
};

// Show the dialogs modally on the current row of the list (appended or
// being edited); they save the row or undo it.
void kzShowChannelEditor(KzDataSet &ChannelDataSet);
void kzShowMarketActiveEditor(KzDataSet &MarketActiveDataSet);
