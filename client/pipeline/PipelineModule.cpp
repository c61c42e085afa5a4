#include "client/pipeline/PipelineModule.h"

void kzRegisterPipelineModule()
{
}
