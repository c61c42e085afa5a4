#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/kit/example/ExampleScriptSteps.h"

namespace {

// The module's script-steps document lists exactly the verbs it registers.
TEST(ExampleScriptStepsDoc, TheTableListsTheVerbsTheExampleModuleRegisters)
{
    KzScriptSteps steps;
    kzAddExampleScriptSteps(steps);
    const auto [registered, documented] = kzRegisteredAndDocumentedVerbs(steps, QStringLiteral("example"));
    ASSERT_FALSE(registered.isEmpty());
    EXPECT_EQ(documented, registered);
}

} // namespace
