/*
 * Checks that the script steps document lists the verbs that kzAddCommunicationScriptSteps
 * registers, under the name "communication".
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/communication/CommunicationScriptSteps.h"
#include "client/kit/KzScriptSteps.h"

TEST(CallCenterScriptSteps, TheTableListsTheVerbsTheCommunicationModuleRegisters)
{
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(QStringLiteral("communication"),
                                                              kzAddCommunicationScriptSteps);
}
