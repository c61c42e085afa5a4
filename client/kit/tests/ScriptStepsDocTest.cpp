#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptStepsDoc.h"
#include "client/kit/KzDocumentSteps.h"
#include "client/kit/KzPartySteps.h"
#include "client/kit/KzScriptSteps.h"

namespace {

// The step table of docs/scripted-runs.md lists exactly the verbs the kit's
// shared steps register (the document editors' and the party windows'): a
// verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsOfTheKitsSharedSteps)
{
    KzScriptSteps steps;
    kzAddDocumentScriptSteps(steps);
    kzAddPartyScriptSteps(steps);
    for (const QString &module : {kzDocumentStepsModule(), kzPartyStepsModule()}) {
        QStringList registered;
        for (const KzScriptStep &step : steps.all())
            if (step.module == module)
                registered << step.verb;
        QStringList documented = kzDocumentedScriptVerbs(module);
        ASSERT_FALSE(registered.isEmpty()) << module.toStdString();
        std::sort(registered.begin(), registered.end());
        std::sort(documented.begin(), documented.end());
        EXPECT_EQ(documented, registered) << module.toStdString();
    }
}

} // namespace
