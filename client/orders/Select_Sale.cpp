/*
 * Lists bill numbers for a consignment and gives the chosen one back in SelectNO. FSelectType
 * picks both the query and the column caption, so it has to be set before the dialog loads.
 */
#include "client/orders/Select_Sale.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSetRoutines.h"

TSelect_SaleForm::TSelect_SaleForm(QWidget *AOwner)
    : KzListPicker(AOwner, QStringLiteral("Select_SaleForm"), QStringLiteral("Grid_OrderNO"),
                   QStringLiteral("Sale_Order_SerialNO"))
{
}

KzDataPacket TSelect_SaleForm::Load()
{
    // Only documents of parties the user may see: the order and return
    // lists' own rule.
    const QString query = FSelectType == TSelectType::stStockback ? QStringLiteral("Select_SaleForm_GetStockback")
                                                                  : QStringLiteral("Select_SaleForm_GetSale");
    // The scope's parameter names and values come from two calls and have to correspond to each
    // other.
    return DM_DataAccessForm->GetData(query, {}, {}, TDM_ClientForm::DataScopeParams(),
                                      DM_ClientForm->DataScopeValues());
}

QString TSelect_SaleForm::ColumnCaption() const
{
    return kzUiText(FSelectType == TSelectType::stStockback ? QStringLiteral("Stockback_Order_SerialNO")
                                                            : QStringLiteral("Sale_Order_SerialNO"));
}

void TSelect_SaleForm::Choose()
{
    // Purchase returns are read through this field as well, so both queries must deliver their
    // number as Sale_Order_SerialNO; the caption alone differs.
    SelectNO = kzFieldText(ClientDataSet1, QStringLiteral("Sale_Order_SerialNO"));
}
