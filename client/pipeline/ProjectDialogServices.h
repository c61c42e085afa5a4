#pragma once

#include "client/faces/KzPipelineServices.h"
#include "client/pipeline/ProjectManagerDM.h"

// The module's dialogs behind the two dialog faces: the project editor and
// the forecast dialog, which the customer module opens too, and the four
// small dialogs of the project data module.
class KzProjectDialogServices : public IKzProjectDialogs, public IKzProjectDetailDialogs
{
public:
    void ShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) override;
    void ShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup) override;
    void ShowProject_ContactEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) override;
    void ShowProject_MemberEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) override;
    void ShowProject_TaskEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup,
                              std::function<void(KzDataSet &DataSet)> CheckTask) override;
    void ShowProject_CompetitorEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup) override;
};

// Installs the dialogs into both faces.
void kzSetProjectDialogs();
