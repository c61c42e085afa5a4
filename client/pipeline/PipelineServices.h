#pragma once

#include "client/faces/KzPipelineServices.h"

// The pipeline module's side of its face: the project windows by kind.
class KzPipelineServices : public IKzPipelineServices
{
public:
    // Opens (or brings forward) the kind's window through the main window
    // and moves its list to the project (an empty or unknown ID: no move).
    void CreateByID(const QString &className, const QString &projectId, TManagerType type) override;
};

// Installs the module's services into the pipeline face.
void kzSetPipelineServices();
