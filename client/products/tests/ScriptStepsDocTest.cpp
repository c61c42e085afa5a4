/*
 * Hands the three functions that register the products steps to a shared check, which compares
 * their verbs with the document's table for "products".
 */
#include <gtest/gtest.h>

#include "ScriptStepsDoc.h"
#include "client/kit/KzScriptSteps.h"
#include "client/products/CheckProductStorageScriptSteps.h"
#include "client/products/CostScriptSteps.h"
#include "client/products/ProductScriptSteps.h"

TEST(ScriptStepsDoc, TheTableListsTheVerbsTheProductsModuleRegisters)
{
    kzExpectTheDocumentListsTheRegisteredVerbs<KzScriptSteps>(
        QStringLiteral("products"), kzAddCheckProductStorageScriptSteps, kzAddProductScriptSteps, kzAddCostScriptSteps);
}
