#pragma once

#include <QString>
#include <QStringList>

// The program's own libraries that only some windows use, loaded on their
// first use instead of at every start (with the libraries they bring).

// Where they lie, in order: beside the program in the build, under
// lib/kzcrm when installed.
QStringList kzProgramModuleFolders();

// Loads `fileName` from the first of those folders that has it (once; it
// stays loaded, since what it made lives on) and returns its function
// `symbol`. Null when no folder has a loadable file with that function; then
// `why` (when given) holds the loader's reason.
void *kzResolveProgramModule(const QString &fileName, const char *symbol, QString *why = nullptr);
