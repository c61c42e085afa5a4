#pragma once

#include <functional>

#include "client/faces/KzPipelineServices.h"

class KzDataSet;

// The modal dialogs of the pipeline module, each over the caller's dataset
// positioned on the row (appended by the caller, or to edit). None of them
// saves: OK checks what the dialog checks and posts the row, so that the
// owner's dataset events check again and save; Cancel and every other way
// out discard the dataset's unsaved changes, an appended row included.
// EditLookup receives every lookup button of the dialog with its "BE_" key.

// The opportunity, project or after-sale case (TProjectEditForm); its texts
// follow ManagerType. OK runs the customer module's CheckProject first.
void kzShowProjectEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup);

// A products-and-services line (TSalesForecastEditForm); OK refuses an empty
// product.
void kzShowSalesForecastEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup);

// A contact of the customer side (TProject_ContactEditForm); no check of its own.
void kzShowProject_ContactEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup);

// A team member (TProject_MemberEditForm); an empty name keeps the dialog open.
void kzShowProject_MemberEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup);

// A task (TProject_TaskEditForm); OK runs CheckTask (the project data
// module's) on the row before it posts.
using KzRowCheck = std::function<void(KzDataSet &DataSet)>;
void kzShowProject_TaskEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup,
                            KzRowCheck CheckTask);

// A competitor (TProject_CompetitorEditForm); an empty name keeps the dialog
// open.
void kzShowProject_CompetitorEdit(KzDataSet &DataSet, KzEditLookupHandler EditLookup);
