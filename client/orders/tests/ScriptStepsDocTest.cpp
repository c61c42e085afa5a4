#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/orders/OrdersScriptSteps.h"
#include "client/orders/PaymentScriptSteps.h"

namespace {

// The module's script-steps document (script-steps.md beside its code)
// lists exactly the verbs the module registers: a verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsTheOrdersModuleRegisters)
{
    KzScriptSteps steps;
    kzAddOrdersScriptSteps(steps);
    kzAddPaymentScriptSteps(steps);
    const auto [registered, documented] = kzRegisteredAndDocumentedVerbs(steps, QStringLiteral("orders"));
    ASSERT_FALSE(registered.isEmpty());
    EXPECT_EQ(documented, registered);
}

} // namespace
