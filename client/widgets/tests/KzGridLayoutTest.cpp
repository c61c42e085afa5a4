/*
 * Checks that a grid's column arrangement survives being turned into bytes and read back, and that
 * bytes which are not a layout change nothing. StoreLayout on one grid yields the bytes and
 * RestoreLayout applies them to a second grid built from the same fixture, so state can only reach
 * it through those bytes. The last test calls the writer and reader directly, with no grid between
 * them. For damaged input, a text snapshot of the view is taken before the refused restore and
 * compared with one taken after it.
 */
#include <gtest/gtest.h>

#include "client/widgets/KzGridLayout.h"
#include "client/widgets/tests/GridTestSupport.h"
#include "common/types/KzError.h"

namespace {

// The stored state of every column, as the view now has it.
QStringList viewState(TKzGrid &g)
{
    // The first entry is the overall order; the entries after it follow columnAt, one per column,
    // so a mismatch points at the column that changed.
    QStringList out;
    out << g.columnOrder().join(u',');
    for (int i = 0; i < g.columnCount(); ++i) {
        const KzGridColumn &c = g.columnAt(i);
        // The sort direction is glued to the sort index: width 120, visible, sortIndex 0,
        // descending and groupIndex -1 give "w120 v1 s0d g-1" after the name.
        out << QStringLiteral("%1 w%2 v%3 s%4%5 g%6")
                   .arg(c.name)
                   .arg(g.columnWidth(c.name))
                   .arg(g.columnVisible(c.name))
                   .arg(c.sortIndex)
                   .arg(c.descending ? QStringLiteral("d") : QString())
                   .arg(c.groupIndex);
    }
    return out;
}

} // namespace

// Each arrangement a user makes comes back on a grid of the same design;
// filter and summaries are not part of a layout.
TEST(KzGridLayout, RoundTripOfEachProperty)
{
    // One arrangement to try: change runs on the source grid, check then receives the source and
    // the restored grid, in that order.
    struct Case
    {
        const char *what;
        std::function<void(TKzGrid &)> change;
        std::function<void(TKzGrid &, TKzGrid &)> check;
    };
    const std::vector<Case> cases = {
        {"order",
         [](TKzGrid &g) {
             g.setColumnOrder({"Column_Cust_Money", "Column_Cust_Type"});
         },
         [](TKzGrid &a, TKzGrid &b) {
             EXPECT_EQ(b.columnOrder(), a.columnOrder());
             EXPECT_EQ(b.columnOrder().first(), QStringLiteral("Column_Cust_Money"));
         }},
        {"width", [](TKzGrid &g) { g.setColumnWidth("Column_Cust_Type", 233); },
         [](TKzGrid &, TKzGrid &b) { EXPECT_EQ(b.columnWidth("Column_Cust_Type"), 233); }},
        {"visibility",
         [](TKzGrid &g) {
             g.setColumnVisible("Column_Cust_Type", false);
             g.setColumnVisible("Column_Cust_ID", true);
         },
         [](TKzGrid &, TKzGrid &b) {
             EXPECT_FALSE(b.columnVisible("Column_Cust_Type"));
             EXPECT_TRUE(b.columnVisible("Column_Cust_ID"));
         }},
        {"hidden column keeps its width",
         [](TKzGrid &g) {
             g.setColumnWidth("Column_Cust_Type", 150);
             g.setColumnVisible("Column_Cust_Type", false);
         },
         [](TKzGrid &, TKzGrid &b) {
             // The width was set before hiding, so showing the column again must bring back 150
             // and not the design width.
             b.setColumnVisible("Column_Cust_Type", true);
             EXPECT_EQ(b.columnWidth("Column_Cust_Type"), 150);
         }},
        {"sorting on two columns",
         [](TKzGrid &g) {
             g.setSorting({{"Column_Cust_Count", true}, {"Column_Cust_Name", false}});
         },
         [](TKzGrid &a, TKzGrid &b) {
             EXPECT_EQ(b.sortFields(), a.sortFields());
             // The data set's index is compared too, since restoring the sort fields alone would
             // leave the rows in their old order.
             EXPECT_EQ(b.dataSet()->IndexFields(), a.dataSet()->IndexFields());
         }},
        {"grouping", [](TKzGrid &g) { g.setGroupColumns({"Column_Cust_Type"}); },
         [](TKzGrid &, TKzGrid &b) {
             EXPECT_EQ(b.groupColumns(), QStringList({"Column_Cust_Type"}));
             // Three rows are the three collapsed groups; ungrouped, the fixture shows six.
             EXPECT_EQ(b.visibleRowCount(), 3);
         }},
        {"filter is not stored", [](TKzGrid &g) { g.setFilterValues("Column_Cust_Type", {"A批发"}); },
         [](TKzGrid &, TKzGrid &b) {
             EXPECT_FALSE(b.filtered());
             EXPECT_EQ(b.visibleRowCount(), 6);
         }},
        {"summaries are not stored", [](TKzGrid &g) { g.setFooterSummary("Column_Cust_Money", KzSummaryKind::Sum); },
         [](TKzGrid &, TKzGrid &b) { EXPECT_EQ(b.column("Column_Cust_Money")->footerSummary, KzSummaryKind::None); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GridFixture a;
        GridFixture b;
        c.change(*a.grid);
        const QByteArray bytes = a.grid->StoreLayout();
        b.grid->RestoreLayout(bytes);
        // This comparison has to run before check, because the hidden column case makes a column
        // visible on b and would change its bytes.
        EXPECT_EQ(b.grid->StoreLayout(), bytes);
        c.check(*a.grid, *b.grid);
    }
}

// A stored column that the design no longer has is gone after restoring;
// a design column the bytes lack keeps its design.
TEST(KzGridLayout, DesignDecidesWhichColumnsExist)
{
    GridFixture older;
    older.grid->addColumn("Cust_ID", "旧列", KzGridEditor::Text, "Column_Old");
    older.grid->setColumnOrder({"Column_Old", "Column_Cust_Type"});
    older.grid->setSorting({{"Column_Old", false}});
    const QByteArray bytes = older.grid->StoreLayout();

    GridFixture newer;
    newer.grid->addColumn("Cust_Name", "新列", KzGridEditor::Text, "Column_New").width = 77;
    // The width was assigned through the returned reference after the column had been added, so
    // the grid is told about it here.
    newer.grid->columnChanged("Column_New");
    newer.grid->RestoreLayout(bytes);
    EXPECT_EQ(newer.grid->column("Column_Old"), nullptr);
    EXPECT_FALSE(newer.grid->columnOrder().contains("Column_Old"));
    // The stored order began with Column_Old; with that dropped, Column_Cust_Type moves up to
    // first, and Column_New, unknown to the bytes, goes last.
    EXPECT_EQ(newer.grid->columnOrder().first(), QStringLiteral("Column_Cust_Type"));
    EXPECT_EQ(newer.grid->columnOrder().last(), QStringLiteral("Column_New"));
    EXPECT_EQ(newer.grid->columnWidth("Column_New"), 77);
    // The only sort key was on the dropped column, so no sorting is left.
    EXPECT_TRUE(newer.grid->sortFields().isEmpty());
}

// Bytes that are not a layout are refused with a clear message, and the view
// stays exactly as it was.
TEST(KzGridLayout, DamagedBytesAreRefusedAndTheViewIsUnchanged)
{
    GridFixture source;
    source.grid->setSorting({{"Column_Cust_Name", true}});
    source.grid->setColumnWidth("Column_Cust_Type", 120);
    const QByteArray good = source.grid->StoreLayout();

    auto corrupt = [&](int at, char value) {
        QByteArray b = good;
        b[at] = value;
        return b;
    };
    // Each entry breaks one thing in otherwise good bytes. The flags offset is the start of the
    // name, plus its 14 characters, plus six further bytes.
    QList<QPair<QString, QByteArray>> damaged = {
        {"empty", QByteArray()},
        {"other magic", corrupt(0, 'X')},
        {"unknown version", corrupt(4, 9)},
        {"trailing byte", good + 'x'},
        {"column count too high", corrupt(6, char(good[6] + 1))},
        {"name length zero", corrupt(8, 0)},
        {"flags unknown", corrupt(good.indexOf("Column_Cust_ID") + 14 + 6, char(0x80))},
        {"text", QByteArray("<layout/>")},
    };
    // Starts at 1 because the empty case is listed above; steps of 7 let the cuts fall at
    // different places within the column records.
    for (int cut = 1; cut < good.size(); cut += 7)
        damaged.append({QStringLiteral("cut at %1").arg(cut), good.left(cut)});
    for (const auto &[what, bytes] : damaged) {
        SCOPED_TRACE(what.toStdString());
        GridFixture f;
        // The good bytes hold sorting but no grouping, so a restore that was applied even in part
        // would show against this grouped view.
        f.grid->setGroupColumns({"Column_Cust_Type"});
        const QStringList before = viewState(*f.grid);
        const QByteArray beforeBytes = f.grid->StoreLayout();
        try {
            f.grid->RestoreLayout(bytes);
            // Reached only when nothing was thrown; the failure is not fatal, so the state checks
            // below still run.
            ADD_FAILURE() << "accepted";
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("表格布局数据已损坏，无法读取！"));
        }
        EXPECT_EQ(viewState(*f.grid), before);
        EXPECT_EQ(f.grid->StoreLayout(), beforeBytes);
        EXPECT_EQ(f.grid->visibleRowCount(), 3);
    }
}

// The reader takes what the writer wrote, field by field.
TEST(KzGridLayout, BytesRoundTrip)
{
    KzGridLayoutData d;
    // Chinese characters in a name, zeros and -1 cover text beyond ASCII and negative numbers.
    d.columns = {{"Column_客户", 1, 120, false, 0, true, -1}, {"B", 0, 0, true, -1, false, 0}};
    const KzGridLayoutData back = kzReadGridLayout(kzWriteGridLayout(d));
    EXPECT_EQ(back.columns, d.columns);
}
