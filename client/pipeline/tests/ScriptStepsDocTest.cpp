#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/pipeline/CampaignScriptSteps.h"
#include "client/pipeline/ContractScriptSteps.h"
#include "client/pipeline/PipelineScriptSteps.h"
#include "client/pipeline/QuoteEditScriptSteps.h"
#include "client/pipeline/QuoteScriptSteps.h"

namespace {

// The module's script-steps document (script-steps.md beside its code)
// lists exactly the verbs the module registers: a verb added, renamed or dropped on one side fails here.
TEST(ScriptStepsDoc, TheTableListsTheVerbsThePipelineModuleRegisters)
{
    KzScriptSteps steps;
    kzAddPipelineScriptSteps(steps);
    kzAddQuoteEditScriptSteps(steps);
    kzAddContractScriptSteps(steps);
    kzAddQuoteScriptSteps(steps);
    kzAddCampaignScriptSteps(steps);
    const auto [registered, documented] = kzRegisteredAndDocumentedVerbs(steps, QStringLiteral("pipeline"));
    ASSERT_FALSE(registered.isEmpty());
    EXPECT_EQ(documented, registered);
}

} // namespace
