#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/office/OfficeScriptSteps.h"

namespace {

// The module's script-steps document (script-steps.md beside its code)
// lists exactly the verbs the module registers: a verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsTheOfficeModuleRegisters)
{
    KzScriptSteps steps;
    kzAddOfficeScriptSteps(steps);
    QStringList registered;
    for (const KzScriptStep &step : steps.all())
        if (step.module == QLatin1String("office"))
            registered << step.verb;
    QStringList documented = kzDocumentedScriptVerbs(QStringLiteral("office"));
    ASSERT_FALSE(registered.isEmpty());
    std::sort(registered.begin(), registered.end());
    std::sort(documented.begin(), documented.end());
    EXPECT_EQ(documented, registered);
}

} // namespace
