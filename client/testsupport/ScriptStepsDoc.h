#pragma once

#include <gtest/gtest.h>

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

// A module's test of its document: registers the module's verbs through each
// of `addSteps` and expects the document to list exactly those, none missing,
// none extra, and at least one. A verb added, renamed or dropped on one side
// fails here.
template <typename Steps, typename... AddSteps>
void kzExpectTheDocumentListsTheRegisteredVerbs(const QString &module, AddSteps... addSteps)
{
    Steps steps;
    (addSteps(steps), ...);
    const auto [registered, documented] = kzRegisteredAndDocumentedVerbs(steps, module);
    ASSERT_FALSE(registered.isEmpty()) << module.toStdString();
    EXPECT_EQ(documented, registered) << module.toStdString();
}
