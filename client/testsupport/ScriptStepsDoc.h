#pragma once

#include <QStringList>

// The verbs docs/scripted-runs.md lists for a module: the rows of its step
// table whose Module column is `module`, each once, in the table's order. A module's
// test sets them beside the verbs the module registers, so the table and the
// step registry cannot drift apart.
QStringList kzDocumentedScriptVerbs(const QString &module);
