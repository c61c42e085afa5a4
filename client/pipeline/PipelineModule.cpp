#include "client/pipeline/PipelineModule.h"

#include "client/pipeline/PipelineServices.h"

void kzRegisterPipelineModule()
{
    // ---- project data module and its faces
    kzSetPipelineServices();
    // ---- end of project data module and its faces
}
