/*
 * Tests the model that puts a KzDataSet into a Qt table view, with a KzDataSource between them
 * that can be pointed at another dataset or at none. Control runs both ways: moving in the dataset
 * moves the view's current cell, while selecting, editing or sorting in the view acts on the
 * dataset. The long test is one continuous story, in which later steps rely on the rows, pending
 * edits and sort order left by earlier ones. Keep its order when adding steps.
 */
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

#include "client/core/KzDataSetModel.h"
#include "client/core/KzDataSource.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"

namespace {

// Every cell follows from the row number, so expectations can be worked out by hand. Row 3 has
// ID000003, 3 * 12345 = 37035 units shown as 3.7035, class 3, an unset flag because 3 is odd, and
// the time 09:03.
KzDataPacket bigPacket(int rows)
{
    KzDataPacket p;
    p.fields = {{"Cust_ID", KzFieldType::String, 36}, {"Cust_Name", KzFieldType::String, 50},
                {"Cust_Integral", KzFieldType::Currency}, {"Cust_Class", KzFieldType::Integer},
                {"Cust_Demand1", KzFieldType::Boolean}, {"Cust_RegTime", KzFieldType::DateTime}};
    p.rows.reserve(rows);
    const QDateTime base(QDate(2010, 8, 25), QTime(9, 0));
    for (int i = 0; i < rows; ++i)
        p.rows.append({QStringLiteral("ID%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(i),
                       QVariant::fromValue(KzMoney::fromUnits(qint64(i) * 12345)), i % 5, i % 2 == 0,
                       base.addSecs(i * 60)});
    return p;
}

} // namespace

TEST(KzDataSetModel, ShowsAHundredThousandRowsInATableView)
{
    KzDataSet ds;
    ds.setData(bigPacket(100000));
    KzDataSource source(&ds);
    KzDataSetModel model(&source);
    QTableView view;
    view.setModel(&model);
    // Has to follow setModel, because QTableView gets a new selection model there and the earlier
    // one would no longer report the user's moves.
    model.followCurrent(view.selectionModel());
    view.resize(900, 400);
    view.show();
    QApplication::processEvents();

    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Cust_Name");
    EXPECT_EQ(model.data(model.index(99999, 1)).toString(), QStringLiteral("客户99999"));
    EXPECT_EQ(model.data(model.index(3, 2)).toString(), "3.7035");
    EXPECT_EQ(model.data(model.index(3, 4), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(model.data(model.index(1, 5)).toString(), "2010-08-25 09:01:00");

    // The view follows the dataset and the dataset follows the view.
    ASSERT_TRUE(ds.Locate("Cust_ID", "ID054321"));
    EXPECT_EQ(view.currentIndex().row(), 54321);
    view.setCurrentIndex(model.index(99998, 1));
    // Model rows count from 0 and RecNo from 1, so row 99998 is record 99999 while its ID still
    // ends in 99998.
    EXPECT_EQ(ds.RecNo(), 99999);
    EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "ID099998");

    view.scrollTo(model.index(54321, 0));
    model.setHeaderData(1, Qt::Horizontal, QStringLiteral("客户名称"));
    QApplication::processEvents();
    // The picture stays in the temporary folder for a person to look at, and each run overwrites
    // it.
    const QString png = QDir::temp().filePath("kz_dataset_grid.png");
    const QImage shot = view.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(png));
    std::printf("grid picture: %s\n", qPrintable(png));
}

TEST(KzDataSetModel, FollowsInsertsEditsDeletesAndReplacement)
{
    KzDataSet ds;
    ds.setData(bigPacket(5));
    KzDataSource source(&ds);
    KzDataSetModel model(&source);
    QTableView view;
    view.setModel(&model);
    model.followCurrent(view.selectionModel());
    QSignalSpy errors(&model, &KzDataSetModel::errorOccurred);

    // Record 2 is row 1. The new row takes that place, marked "*", and pushes ID000001 down;
    // cancelling brings ID000001 back to row 1.
    ds.setRecNo(2);
    ds.Insert();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(view.currentIndex().row(), 1);
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), "*");
    ds.Cancel();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "ID000001");

    // Editing a cell puts the dataset into edit on that row; moving on posts.
    EXPECT_TRUE(model.setData(model.index(3, 1), QStringLiteral("改名")));
    EXPECT_EQ(ds.State(), KzDataSetState::Edit);
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(model.headerData(3, Qt::Vertical).toString(), QStringLiteral("✎"));
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("改名"));
    // Ticking a box in row 0 first moves the dataset off row 3, which posts the rename. That is
    // the one logged change; the tick itself is still an unposted edit.
    EXPECT_TRUE(model.setData(model.index(0, 4), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(ds.ChangeCount(), 1); // the first edit was posted by the move
    EXPECT_EQ(ds.RecNo(), 1);

    // A refused value is reported, not thrown.
    EXPECT_FALSE(model.setData(model.index(0, 3), QStringLiteral("abc")));
    EXPECT_EQ(errors.count(), 1);

    // A refused post keeps the view on the edited row.
    ds.BeforePost = [](KzDataSet &) { throw KzError(QStringLiteral("名称不能为空！")); };
    view.setCurrentIndex(model.index(2, 0));
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(ds.RecNo(), 1);
    // The view's return to row 0 is expected only once pending events have run.
    QApplication::processEvents();
    EXPECT_EQ(view.currentIndex().row(), 0);
    ds.BeforePost = nullptr;
    ds.Post();

    // Removes ID000000, leaving ID000001 to ID000004; the sort checks below count on those four.
    ds.Delete();
    EXPECT_EQ(model.rowCount(), 4);

    // Sorting by a header orders the dataset; the grid's sort state is kept.
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "ID000004");
    ASSERT_EQ(model.sortColumns().size(), 1);
    KzDataSet copy;
    // The copy begins in the dataset's own order, with ID000001 first, which shows that the grid's
    // sort is not carried over until SortLikeGridView applies it.
    copy.CopyFrom(ds, false);
    EXPECT_EQ(copy.valueAt(0, 0).toString(), "ID000001");
    SortLikeGridView(copy, model);
    EXPECT_EQ(copy.valueAt(0, 0).toString(), "ID000004");
    // Column -1 is Qt's way of asking for no sorting: the list of sort columns empties and the
    // original order returns.
    model.sort(-1);
    EXPECT_TRUE(model.sortColumns().isEmpty());
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "ID000001");
    // Sorted again on purpose, since the last block depends on this descending order surviving
    // each change of dataset.
    model.sort(0, Qt::DescendingOrder);

    // Detached and re-attached, as a data module does around a reload.
    source.setDataSet(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    ds.setData(bigPacket(7));
    source.setDataSet(&ds);
    EXPECT_EQ(model.rowCount(), 7);
    {
        // This dataset is destroyed while still attached. The source has to let go of it, leaving
        // a null dataset and an empty model instead of a dangling pointer.
        KzDataSet shortLived;
        shortLived.setData(bigPacket(2));
        source.setDataSet(&shortLived);
        EXPECT_EQ(model.rowCount(), 2);
    }
    EXPECT_EQ(source.DataSet(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);

    // While controls are disabled nothing reaches the view; enabling catches up.
    source.setDataSet(&ds);
    ds.DisableControls();
    ds.Append();
    ds.FieldByName("Cust_ID").setAsString("NEW");
    ds.Post();
    EXPECT_EQ(model.rowCount(), 7);
    ds.EnableControls();
    EXPECT_EQ(model.rowCount(), 8);
    // "NEW" sorts above every "ID..." key in descending order, so the appended row appears at the
    // top and the current row follows it there.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "NEW"); // still ordered by the grid's sort
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(ds.currentRow(), 0);
}

// Chinese names go by pinyin (a, bei, zhang) and come before Latin text when ascending. Case does
// not separate "apple" from "Apple": as equals they keep their input order in both directions, so
// the descending list is not an exact mirror of the ascending one.
TEST(KzDataSetModel, SortsTextLikeAChineseUser)
{
    KzDataPacket p;
    p.fields = {{"Cust_Name", KzFieldType::String, 50}};
    for (const char *name : {"张三", "apple", "北京", "Banana", "阿里", "Apple"})
        p.rows.append({QString::fromUtf8(name)});
    KzDataSet ds;
    ds.setData(p);
    KzDataSource source(&ds);
    KzDataSetModel model(&source);
    auto shown = [&model] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.data(model.index(row, 0)).toString());
        return names;
    };
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(shown(), QStringList({"阿里", "北京", "张三", "apple", "Apple", "Banana"}));
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(shown(), QStringList({"Banana", "apple", "Apple", "张三", "北京", "阿里"}));
}
