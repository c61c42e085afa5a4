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

// ---- project and forecast dialogs
// The pipeline module's opportunity and project dialog (TProjectEditForm) and
// its forecast dialog (TSalesForecastEditForm), which other modules show
// modally over their own dataset positioned on the row (appended, or to
// edit); the dataset's events check and save. Until the module installs its
// dialogs, the stand-in keeps a line per call and shows the placeholder that
// the caller's module installed.
#include <functional>

class KzDataSet;
class QObject;

// A dialog's lookup buttons: the button (or grid) and its lookup key.
using KzEditLookupHandler = std::function<void(QObject *Sender, const QString &LookupKey)>;

class IKzProjectDialogs
{
public:
    virtual ~IKzProjectDialogs() = default;
    virtual void ShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) = 0;
    virtual void ShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup) = 0;
};

class KzProjectDialogsStandIn : public IKzProjectDialogs
{
public:
    // The placeholder shown for a dialog of the class (empty: none).
    using Placeholder = std::function<void(const QString &className, KzDataSet &DataSet, TManagerType ManagerType)>;

    void ShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup) override;
    void ShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup) override;
    Placeholder placeholder;
    QStringList calls;
};

// The installed dialogs, or the process's stand-in.
IKzProjectDialogs &kzProjectDialogs();
// The stand-in itself (for its placeholder and its calls).
KzProjectDialogsStandIn &kzProjectDialogsStandIn();
// Installs the module's dialogs (null: the stand-in again). Not owned.
void kzSetProjectDialogs(IKzProjectDialogs *dialogs);
// ---- end of project and forecast dialogs
