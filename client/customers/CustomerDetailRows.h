#pragma once

#include <QString>
#include <QVariant>

#include "client/core/KzDataSetSnapshot.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

// What the activity, project and forecast commands share.
namespace KzDetailRows {

// The dataset as it was (client/core, shared with the project module).
using Snapshot = KzDataSetSnapshot;

} // namespace KzDetailRows
