/*
 * Forwards each call on the two dialog faces to the free function that runs the matching dialog.
 * Datasets pass through by reference and stay the caller's, while handlers arrive by value and are
 * moved on, so nothing is kept here between calls. With no data of its own, one object can stand
 * behind both faces.
 */
#include "client/pipeline/ProjectDialogServices.h"

#include "client/pipeline/ProjectDialogs.h"

void KzProjectDialogServices::ShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                              KzEditLookupHandler EditLookup)
{
    kzShowProjectEdit(DataSet, ManagerType, std::move(EditLookup));
}

void KzProjectDialogServices::ShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup)
{
    kzShowSalesForecastEdit(DataSet, std::move(EditLookup));
}

void KzProjectDialogServices::ShowProject_ContactEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                                      KzEditLookupHandler EditLookup)
{
    kzShowProject_ContactEdit(DataSet, ManagerType, std::move(EditLookup));
}

void KzProjectDialogServices::ShowProject_MemberEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                                     KzEditLookupHandler EditLookup)
{
    kzShowProject_MemberEdit(DataSet, ManagerType, std::move(EditLookup));
}

void KzProjectDialogServices::ShowProject_TaskEdit(KzDataSet &DataSet, TManagerType ManagerType,
                                                   KzEditLookupHandler EditLookup,
                                                   std::function<void(KzDataSet &DataSet)> CheckTask)
{
    kzShowProject_TaskEdit(DataSet, ManagerType, std::move(EditLookup), std::move(CheckTask));
}

void KzProjectDialogServices::ShowProject_CompetitorEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup)
{
    kzShowProject_CompetitorEdit(DataSet, std::move(EditLookup));
}

void kzSetProjectDialogs()
{
    // A local static is built on the first call and outlives the function, so the pointers given
    // to the faces stay valid. A repeated call installs the same object again.
    static KzProjectDialogServices services;
    KzProjectDialogsFace::install(&services);
    KzProjectDetailDialogsFace::install(&services);
}
