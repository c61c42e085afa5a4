/*
 * Lists the couriers by name and gives the chosen one back as a key and a name. The base picker
 * calls Load() for the rows and Choose() to take over the current row.
 */
#include "client/orders/Select_Expressage.h"

#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSetRoutines.h"

TSelect_ExpressageForm::TSelect_ExpressageForm(QWidget *AOwner)
    : KzListPicker(AOwner, QStringLiteral("Select_ExpressageForm"), QStringLiteral("KzGrid1"),
                   QStringLiteral("Expressage_Name"))
{
}

KzDataPacket TSelect_ExpressageForm::Load()
{
    return DM_DataAccessForm->GetData(QStringLiteral("Select_ExpressageForm_GetExpressage"), {}, {});
}

QString TSelect_ExpressageForm::ColumnCaption() const
{
    return kzUiText(QStringLiteral("ExpressageManagerForm_Expressage_Name"));
}

void TSelect_ExpressageForm::Choose()
{
    // Key and name are taken from the same current row, so the two describe one courier.
    SelectNO = kzFieldText(ClientDataSet1, QStringLiteral("Expressage_ID"));
    SelectName = kzFieldText(ClientDataSet1, QStringLiteral("Expressage_Name"));
}
