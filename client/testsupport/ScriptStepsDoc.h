#pragma once

#include <QString>
#include <QStringList>

// The document that lists a module's script verbs: `client/<folder>/script-steps.md`
// beside the module's code (the kit's for its shared "party" and "documents"
// steps; the frame's are in docs/scripted-runs.md), relative to the source
// tree.
QString kzScriptStepsDocument(const QString &module);

// The verbs a module's document lists: the rows of its step table whose
// Module column is `module`, each once, in the table's order. A module's test
// sets them beside the verbs the module registers, so the document and the
// step registry cannot drift apart.
QStringList kzDocumentedScriptVerbs(const QString &module);
