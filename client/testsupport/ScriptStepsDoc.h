#pragma once

#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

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

// The verbs `steps` holds for `module` and the verbs the module's document
// lists, each sorted: a module's test asserts the first is not empty and the
// two are equal, so a verb added, renamed or dropped on one side fails there.
template <typename Steps>
std::pair<QStringList, QStringList> kzRegisteredAndDocumentedVerbs(const Steps &steps, const QString &module)
{
    QStringList registered;
    for (const auto &step : steps.all())
        if (step.module == module)
            registered << step.verb;
    QStringList documented = kzDocumentedScriptVerbs(module);
    std::sort(registered.begin(), registered.end());
    std::sort(documented.begin(), documented.end());
    return {registered, documented};
}
