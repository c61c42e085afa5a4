#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/products/CheckProductStorageScriptSteps.h"
#include "client/products/CostScriptSteps.h"
#include "client/products/ProductScriptSteps.h"

namespace {

// The module's script-steps document (script-steps.md beside its code)
// lists exactly the verbs the module registers: a verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsTheProductsModuleRegisters)
{
    KzScriptSteps steps;
    kzAddCheckProductStorageScriptSteps(steps);
    kzAddProductScriptSteps(steps);
    kzAddCostScriptSteps(steps);
    const auto [registered, documented] = kzRegisteredAndDocumentedVerbs(steps, QStringLiteral("products"));
    ASSERT_FALSE(registered.isEmpty());
    EXPECT_EQ(documented, registered);
}

} // namespace
