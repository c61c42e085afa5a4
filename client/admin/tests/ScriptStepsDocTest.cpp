/*
 * Checks that the script steps document lists the verbs registered for "admin", which come from
 * two functions, the general steps and the options steps.
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/admin/AdminScriptSteps.h"
#include "client/admin/OptionsScriptSteps.h"
#include "client/kit/KzScriptSteps.h"

TEST(ScriptStepsDoc, TheTableListsTheVerbsTheAdministrationModuleRegisters)
{
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(QStringLiteral("admin"), kzAddAdminScriptSteps,
                                                              kzAddAdminOptionsScriptSteps);
}
