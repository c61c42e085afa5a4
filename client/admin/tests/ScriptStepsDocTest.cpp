#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/admin/AdminScriptSteps.h"
#include "client/admin/OptionsScriptSteps.h"
#include "client/kit/KzScriptSteps.h"

namespace {

// The module's script-steps document (script-steps.md beside its code)
// lists exactly the verbs the module registers: a verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsTheAdministrationModuleRegisters)
{
    KzScriptSteps steps;
    kzAddAdminScriptSteps(steps);
    kzAddAdminOptionsScriptSteps(steps);
    const auto [registered, documented] = kzRegisteredAndDocumentedVerbs(steps, QStringLiteral("admin"));
    ASSERT_FALSE(registered.isEmpty());
    EXPECT_EQ(documented, registered);
}

} // namespace
