#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/PartnersScriptSteps.h"

namespace {

// The module's script-steps document lists exactly the verbs the module
// registers: a verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsTheSuppliersAndChannelsModuleRegisters)
{
    KzScriptSteps steps;
    kzAddPartnersScriptSteps(steps);
    const auto [registered, documented] = kzRegisteredAndDocumentedVerbs(steps, QStringLiteral("partners"));
    ASSERT_FALSE(registered.isEmpty());
    EXPECT_EQ(documented, registered);
}

} // namespace
