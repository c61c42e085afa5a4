#pragma once

// The courier module's dialogs as its tests stand in for them: a stand-in
// gets the list on the row being inserted or edited and leaves it as the
// dialog would.

#include <functional>

#include "client/kit/KzModuleDialogs.h"
#include "client/orders/ExpressageManagerDM.h"

inline std::function<void(KzConsignmentEditing &)>
consignmentEditor(std::function<void(KzDataSet &list, TSelectType kind, const QString &logname)> run)
{
    return [run = std::move(run)](KzConsignmentEditing &editing) { run(editing.list, editing.kind, editing.logname); };
}

inline std::function<void(KzExpressageEditing &)> expressageEditor(std::function<void(KzDataSet &list)> run)
{
    return [run = std::move(run)](KzExpressageEditing &editing) { run(editing.list); };
}
