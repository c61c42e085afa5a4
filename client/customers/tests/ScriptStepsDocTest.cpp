#include <gtest/gtest.h>

#include <algorithm>

#include "ScriptStepsDoc.h"
#include "client/customers/CustomerScriptSteps.h"
#include "client/kit/KzScriptSteps.h"

namespace {

// The module's script-steps document (script-steps.md beside its code)
// lists exactly the verbs the module registers: a verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsTheCustomerModuleRegisters)
{
    KzScriptSteps steps;
    kzAddCustomerScriptSteps(steps);
    QStringList registered;
    for (const KzScriptStep &step : steps.all())
        if (step.module == QLatin1String("customers"))
            registered << step.verb;
    QStringList documented = kzDocumentedScriptVerbs(QStringLiteral("customers"));
    ASSERT_FALSE(registered.isEmpty());
    std::sort(registered.begin(), registered.end());
    std::sort(documented.begin(), documented.end());
    EXPECT_EQ(documented, registered);
}

} // namespace
