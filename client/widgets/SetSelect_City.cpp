#include "client/widgets/SetSelect_City.h"

#include "client/core/DM_Client.h"
#include "client/widgets/KzGrid.h"

TSetSelect_CityForm::TSetSelect_CityForm(QWidget *AOwner) : TLookupForm(AOwner)
{
    setObjectName(QStringLiteral("SetSelect_CityForm"));
}

void TSetSelect_CityForm::InitData()
{
    // Only the children of the parent; the list's Refresh still shows every
    // row of the level.
    TSetForm::InitData();
    DM_ClientForm->GetLookupdata(FLookupFieldName, parentid);
    KzGrid1->setDataSource(DM_ClientForm->LookupDataSource);
}

void TSetSelect_CityForm::NewClick()
{
    AppendAndEdit(parentid);
}
