/*
 * Checks that the documented office script verbs match those that kzAddOfficeScriptSteps
 * registers.
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/office/OfficeScriptSteps.h"

TEST(ScriptStepsDoc, TheTableListsTheVerbsTheOfficeModuleRegisters)
{
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(QStringLiteral("office"), kzAddOfficeScriptSteps);
}
