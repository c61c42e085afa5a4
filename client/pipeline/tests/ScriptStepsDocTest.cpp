/*
 * Compares the script steps document, for the pipeline module, with the verbs that five
 * registering functions add to KzScriptSteps.
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/pipeline/CampaignScriptSteps.h"
#include "client/pipeline/ContractScriptSteps.h"
#include "client/pipeline/PipelineScriptSteps.h"
#include "client/pipeline/QuoteEditScriptSteps.h"
#include "client/pipeline/QuoteScriptSteps.h"

TEST(ScriptStepsDoc, TheTableListsTheVerbsThePipelineModuleRegisters)
{
    // A further registering function has to be passed here too, or its verbs stay out of the
    // comparison.
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(QStringLiteral("pipeline"), kzAddPipelineScriptSteps,
                                                              kzAddQuoteEditScriptSteps, kzAddContractScriptSteps,
                                                              kzAddQuoteScriptSteps, kzAddCampaignScriptSteps);
}
