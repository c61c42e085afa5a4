/*
 * Passes the "search" table of the steps document and kzAddSearchScriptSteps to the shared check,
 * which compares the two lists of verbs.
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/search/SearchScriptSteps.h"

TEST(ScriptStepsDoc, TheTableListsTheVerbsTheSearchModuleRegisters)
{
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(QStringLiteral("search"), kzAddSearchScriptSteps);
}
