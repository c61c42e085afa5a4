#include "client/pipeline/PipelineServices.h"

#include "client/faces/KzMainWindowServices.h"
#include "client/pipeline/ProjectManagerDM.h"

void KzPipelineServices::CreateByID(const QString &className, const QString &projectId, TManagerType type)
{
    // The window binds itself to the kind's data module when it is made and
    // loads the list; an open one keeps its list.
    if (!KzMainWindowServices::OpenWindow(className))
        return;
    TProjectManagerDMForm *dm = TProjectManagerDMForm::Instance(type);
    if (dm && !projectId.isEmpty() && dm->ProjectDataSet.Active())
        dm->ProjectDataSet.Locate(QStringLiteral("Project_ID"), projectId);
}

void kzSetPipelineServices()
{
    static KzPipelineServices services;
    KzPipelineFace::install(&services);
}
