// The stand-in of the pipeline module's project and forecast dialogs.
#include "client/faces/KzPipelineServices.h"

#include "common/dataset/KzDataSetRoutines.h"

void KzProjectDialogsStandIn::ShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                              KzEditLookupHandler EditLookup)
{
    calls.append(QStringLiteral("TProjectEditForm %1%2")
                     .arg(int(ManagerType))
                     .arg(EditLookup ? QStringLiteral(" lookup") : QString()));
    if (placeholder)
        placeholder(QStringLiteral("TProjectEditForm"), DataSet, ManagerType);
    else
        kzDiscardChanges(DataSet); // as a dialog closed without OK
}

void KzProjectDialogsStandIn::ShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup)
{
    calls.append(QStringLiteral("TSalesForecastEditForm%1").arg(EditLookup ? QStringLiteral(" lookup") : QString()));
    if (placeholder)
        placeholder(QStringLiteral("TSalesForecastEditForm"), DataSet, mtChance);
    else
        kzDiscardChanges(DataSet); // as a dialog closed without OK
}
