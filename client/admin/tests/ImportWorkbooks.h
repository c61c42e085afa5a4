#pragma once

#include "client/admin/ImportSource.h"
#include "common/testsupport/BuildPaths.h"

#include <QString>

// The reader program the import runs for workbooks: the one built beside
// KzClient (the test program lies elsewhere).
inline void useBuiltWorkbookReader()
{
    kzSetWorkbookReaderProgram(kzBuiltProgram(QStringLiteral("client/KzWorkbookReader")));
}

// A committed workbook the import tests read (an empty name: their folder,
// with its closing slash); the tests that read one read it through the built
// reader.
inline QString importWorkbook(const QString &name)
{
    useBuiltWorkbookReader();
    return kzSourcePath(QStringLiteral("client/admin/tests/data/") + name);
}
