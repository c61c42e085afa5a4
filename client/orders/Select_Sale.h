#pragma once

#include <QString>

#include "client/faces/KzSalesServices.h"
#include "client/orders/KzListPicker.h"

// The bill picker of the consignment dialog: the numbers of the reviewed
// documents a consignment of that kind may name (sale orders for customers
// and channels, purchase returns for suppliers), of the parties the user may
// see. The caller sets FSelectType and SelectNO, shows it modally and reads
// SelectNO: the choice, or what it was on Cancel.
class TSelect_SaleForm : public KzListPicker
{
    Q_OBJECT
public:
    explicit TSelect_SaleForm(QWidget *AOwner = nullptr);

    TSelectType FSelectType = TSelectType::stSale;
    QString SelectNO;

protected:
    KzDataPacket Load() override;
    QString ColumnCaption() const override;
    QString PreselectField() const override { return QStringLiteral("Sale_Order_SerialNO"); }
    QString PreselectValue() const override { return SelectNO; }
    void Choose() override;
};
