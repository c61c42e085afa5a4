#include "client/frame/KzStartWarmUp.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <gtest/gtest.h>

#include "common/engine/KzDbValue.h"
#include "common/sql/KzCatalogue.h"

// The first test of the program: the font database is not yet gathered.
// While the worker gathers it, the main thread's first look waits for the
// whole list (Qt's lock) instead of finding part of it, and a Chinese text
// measures with the fonts found.
TEST(KzStartWarmUp, TheMainThreadsFirstLookAtTheFontsSeesTheWholeList)
{
    QStringList seen;
    {
        KzStartWarmUp warmUp;
        warmUp.setLocalEngine(false);
        seen = QFontDatabase::families();
    }
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen, QFontDatabase::families());
    EXPECT_GT(QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("客户资料")), 0);
}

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
