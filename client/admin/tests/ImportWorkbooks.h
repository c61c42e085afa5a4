#pragma once

#include "common/testsupport/BuildPaths.h"

#include <QString>

// A committed workbook the import tests read (an empty name: their folder,
// with its closing slash).
inline QString importWorkbook(const QString &name)
{
    return kzSourcePath(QStringLiteral("client/admin/tests/data/") + name);
}
