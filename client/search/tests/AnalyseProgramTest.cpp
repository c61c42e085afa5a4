// The whole program, scripted, on the embedded default and over TCP: a
// customer classification with its chart drawn and saved, a channel trend and a
// channel classification over a month whose last evening counts.
#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

// Feeds a fixed script of steps to the client program and judges the run by the lines it logs and
// the picture it saves. The test first inserts customers and channels into the database of the
// place, then runs the program once and searches its output for the expected rows. The chart file
// is the one result read back from disk. The class adds nothing to its base; it gives this suite
// its own name, which the instantiation at the end runs once per place.
class AnalyseProgramRun : public PlaceProgramRun
{
};

TEST_P(AnalyseProgramRun, AClassificationWithItsChartATrendAndAMonthOfChannels)
{
    const QString admin = QString(kzSystemUserId);
    // Every customer belongs to the system user and has the same registration time, so only the
    // rate tells them apart in the classification.
    const auto customer = [&](const char *id, const char *rate) {
        insert("Customers",
               {v("Cust_ID", id), v("User_ID", admin), v("Cust_Name", QStringLiteral("客户") + id),
                v("Cust_Rate", rate), v("Cust_RegTime", "2010-03-09 00:00:00")});
    };
    customer("C1", "A");
    customer("C2", "A");
    customer("C3", "B");
    const auto channel = [&](const char *id, const char *reg) {
        insert("Channel",
               {v("Channel_ID", id), v("User_ID", admin), v("Channel_Name", QStringLiteral("渠道") + id),
                v("Channel_RegTime", reg)});
    };
    // The unfiltered trend sees all three channels: March has 2 of 3, or 66.67%, and April 1 of 3,
    // or 33.33%.
    channel("H1", "2010-03-02 00:00:00");
    channel("H2", "2010-03-31 23:00:00"); // the last evening of the month
    channel("H3", "2010-04-01 00:00:00");
    QTemporaryDir dir;
    const QString chart = dir.filePath(QStringLiteral("chart"));
    // The order matters: each run works on the page and values set before it, and the chart is
    // saved while the customer classification is still the open page.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("command 6"),
        QStringLiteral("analysis-page NavBar1Item_CustomerAnalyse_Class"),
        QStringLiteral("analysis-set Combobox_Analyse_Class 客户等级"),
        QStringLiteral("analysis-run"),
        QStringLiteral("chart-kind 饼状图"),
        QStringLiteral("chart-save ") + chart,
        QStringLiteral("analysis-page NavBar2Item_ChannelTrend"),
        QStringLiteral("analysis-run"),
        QStringLiteral("analysis-page NavBar2Item_ChannelType"),
        QStringLiteral("analysis-set de_ChannelDateFrom 2010-03-01"),
        QStringLiteral("analysis-set de_ChannelDateTo 2010-03-31"),
        QStringLiteral("analysis-run"),
        QStringLiteral("analysis-set Combobox_Analyse_Class 无此项"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    // The rest reads the output of a finished run, so a bad exit stops here and shows the whole
    // log.
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    const QString log = lines.join(QLatin1Char('\n'));
    // Looks for the whole line anywhere in the output, whatever its position, and goes on after a
    // miss so that one run reports every missing line.
    const auto has = [&lines, &log](const QString &line) {
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n---\n" << log.toStdString();
    };
    has(QStringLiteral("script: analysis-page ok 统计分析-客户分类分析"));
    has(QStringLiteral("script: analysis-run -> 2 rows"));
    has(QStringLiteral("script: analysis-row A|2|66.67%"));
    has(QStringLiteral("script: analysis-row B|1|33.33%"));
    has(QStringLiteral("script: chart-kind ok"));
    // The script named the file without an extension, and the program adds the suffix itself.
    has(QStringLiteral("script: chart-save ok ") + chart + QStringLiteral(".bmp"));
    // The pie was drawn (by the chart library the program loads when the
    // window opens): its first slice is red, on white.
    const QImage picture(chart + QStringLiteral(".bmp"));
    ASSERT_FALSE(picture.isNull());
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // White fails this test because its green and blue are 255; only strong red counts.
            red += c.red() > 200 && c.green() < 120 && c.blue() < 120 ? 1 : 0;
        }
    EXPECT_GT(red, 100);
    has(QStringLiteral("script: analysis-page ok 统计分析-渠道增长趋势"));
    has(QStringLiteral("script: analysis-row 2010-03|2|66.67%"));
    has(QStringLiteral("script: analysis-row 2010-04|1|33.33%"));
    // H1 and H2 lie in the range and H3 does not. If the end date meant midnight of 2010-03-31, H2
    // at 23:00 would drop out and the count would be 1.
    has(QStringLiteral("script: analysis-row admin|2|100.00%"));
    // A step that fails is logged and the script goes on to quit, so the exit code is still 0.
    has(QStringLiteral("script: analysis-set failed: no item 无此项"));
}

INSTANTIATE_TEST_SUITE_P(Places, AnalyseProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);
