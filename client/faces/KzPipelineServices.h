#pragma once

#include <QString>
#include <QStringList>

// What the client's core and main window call of the sales pipeline module. The
// module installs its implementation when it lands; until then the stand-in
// below answers (its windows and dialogs open as placeholders, see
// KzModuleForms).

// The kinds of project windows, as Project.Project_Type stores them.
enum TManagerType { mtChance = 0, mtProject = 1, mtSaleAfter = 2 };

class IKzPipelineServices
{
public:
    virtual ~IKzPipelineServices() = default;
    // Opens (or brings forward) the project window of the kind and positions
    // it on the project (none for an empty ID).
    virtual void CreateByID(const QString &className, const QString &projectId, TManagerType type) = 0;
};

// Answers until the module lands: does nothing of its own and keeps a line
// per call, so callers can be tested.
class KzPipelineServicesStandIn : public IKzPipelineServices
{
public:
    void CreateByID(const QString &className, const QString &projectId, TManagerType type) override;
    QStringList calls;
};

// The installed implementation, or the process's stand-in.
IKzPipelineServices &kzPipelineServices();
// Installs an implementation (null: the stand-in again). Not owned.
void kzSetPipelineServices(IKzPipelineServices *services);
// Whether the module installed its own.
bool kzPipelineServicesInstalled();
