/*
 * Checks the documented table of script verbs against those the customer module's registration
 * function adds.
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/customers/CustomerScriptSteps.h"
#include "client/kit/KzScriptSteps.h"

TEST(ScriptStepsDoc, TheTableListsTheVerbsTheCustomerModuleRegisters)
{
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(QStringLiteral("customers"), kzAddCustomerScriptSteps);
}
