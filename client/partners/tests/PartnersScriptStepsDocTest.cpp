/*
 * Checks that the document's "partners" section lists the verbs kzAddPartnersScriptSteps
 * registers, compared by a shared template helper.
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/PartnersScriptSteps.h"

TEST(ScriptStepsDoc, TheTableListsTheVerbsTheSuppliersAndChannelsModuleRegisters)
{
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(QStringLiteral("partners"), kzAddPartnersScriptSteps);
}
