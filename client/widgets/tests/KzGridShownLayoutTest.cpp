// A grid's view lays out its header and scroll area when it is shown, also
// for columns added while it was hidden.
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "client/widgets/tests/GridTestSupport.h"

namespace {

// The height the header takes above the rows.
int headerBand(KzGridTableView &view)
{
    return view.viewport()->geometry().top() - view.contentsRect().top();
}

} // namespace

TEST(KzGridShownLayout, ColumnsAddedWhileHiddenAreLaidOutWhenShownAgain)
{
    const struct
    {
        const char *name;
        bool shownBefore; // the grid was shown once before the columns came
    } cases[] = {{"first show", false}, {"shown again", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GridFixture f;
        KzGridTableView &view = *f.grid->view();
        if (c.shownBefore) {
            f.window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
            f.window->hide();
        }
        const int oneLine = view.horizontalHeader()->sizeHint().height();
        // Columns wider than the grid and a caption of three lines.
        for (int i = 0; i < 12; ++i)
            f.grid->addColumn(QStringLiteral("Cust_Extra%1").arg(i), QStringLiteral("附加\n字段\n%1").arg(i)).width =
                120;
        f.window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
        const int threeLines = view.horizontalHeader()->sizeHint().height();
        EXPECT_GT(threeLines, oneLine);
        EXPECT_EQ(headerBand(view), threeLines);
        EXPECT_EQ(view.horizontalHeader()->height(), threeLines);
        EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    }
}
