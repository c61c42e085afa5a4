#pragma once

#include <QString>

#include "client/orders/KzListPicker.h"

// The courier picker of the consignment dialog. The caller sets SelectNO to
// the current courier's key, shows it modally and reads SelectNO and
// SelectName; Cancel leaves SelectName empty.
class TSelect_ExpressageForm : public KzListPicker
{
    Q_OBJECT
public:
    explicit TSelect_ExpressageForm(QWidget *AOwner = nullptr);

    QString SelectNO;
    QString SelectName;

protected:
    KzDataPacket Load() override;
    QString ColumnCaption() const override;
    QString PreselectField() const override { return QStringLiteral("Expressage_ID"); }
    QString PreselectValue() const override { return SelectNO; }
    void Choose() override;
    // By name from the first, as the courier window lists them.
    bool SortedDescending() const override { return false; }
};
