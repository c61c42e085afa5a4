#include "client/frame/KzStartWarmUp.h"

#include <gtest/gtest.h>

#include "common/engine/KzDbValue.h"
#include "common/sql/KzCatalogue.h"

// A start that ends before its data folder is known (a missing folder
// argument, a second instance) still ends: nobody says what the engine is.
TEST(KzStartWarmUp, EndsWhenNobodySaidWhereTheEngineRuns)
{
    {
        const KzStartWarmUp warmUp;
    }
    SUCCEED();
}

// Told once (the folder's check), the warm-up ends without being told again
// at its end; the main thread reads what the worker built, while it builds.
TEST(KzStartWarmUp, ToldOnceItEndsAndTheMainThreadReadsWhatItBuilt)
{
    KzStartWarmUp warmUp;
    warmUp.setLocalEngine(true);
    EXPECT_NE(KzSchemaNames::instance().table(QStringLiteral("Right_UserRight")), nullptr);
    EXPECT_FALSE(KzCatalogue::builtIn().version().isEmpty());
    EXPECT_FALSE(KzCatalogue::builtIn().entries().isEmpty());
}
