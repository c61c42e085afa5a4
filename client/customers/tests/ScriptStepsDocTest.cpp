#include <gtest/gtest.h>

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
    const auto [registered, documented] = kzRegisteredAndDocumentedVerbs(steps, QStringLiteral("customers"));
    ASSERT_FALSE(registered.isEmpty());
    EXPECT_EQ(documented, registered);
}

} // namespace
