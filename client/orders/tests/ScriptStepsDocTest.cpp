/*
 * Compares the orders module's script-step document with the verbs that kzAddOrdersScriptSteps and
 * kzAddPaymentScriptSteps register, both handed to one shared check.
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/orders/OrdersScriptSteps.h"
#include "client/orders/PaymentScriptSteps.h"

TEST(ScriptStepsDoc, TheTableListsTheVerbsTheOrdersModuleRegisters)
{
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(QStringLiteral("orders"), kzAddOrdersScriptSteps,
                                                              kzAddPaymentScriptSteps);
}
