// The chart bound to a dataset and the controller beside it, drawn offscreen.
#include <QAbstractSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineSeries>
#include <QSlider>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QValueAxis>

#include <gtest/gtest.h>

#include "client/faces/KzSearchServices.h"
#include "client/search/KzDBChart.h"
#include "client/search/KzDBChartController.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzMoney.h"

namespace {

// `rows` rows of a label and a money value (the row number times 10).
KzDataPacket packet(int rows, const QString &prefix = QStringLiteral("类"))
{
    // With 0 rows the packet still carries both fields, which makes it the base for the tests that
    // append rows of their own.
    KzDataPacket p;
    p.fields = {KzFieldDef{QStringLiteral("class_name"), KzFieldType::String, 50},
                KzFieldDef{QStringLiteral("salesum"), KzFieldType::Currency}};
    // Values start at 10 and never at 0: three rows give 10, 20 and 30, and the last of seven is
    // 70.
    for (int r = 0; r < rows; ++r)
        p.rows.append(KzRow{prefix + QString::number(r), QVariant::fromValue(KzMoney::fromInteger((r + 1) * 10))});
    return p;
}

// The chart's drawing: the plot's chart view, and its series of a kind.
QChart *chartOf(const KzDBChart &chart)
{
    // Finds the view among the chart's child widgets and gives null if there is none; callers use
    // the result directly.
    auto *view = chart.findChild<QChartView *>();
    return view ? view->chart() : nullptr;
}

// The cast yields null if the object behind that kind is not a Qt Charts series.
QAbstractSeries *seriesOf(const KzDBChart &chart, int kind)
{
    return qobject_cast<QAbstractSeries *>(chart.Series(kind));
}

// Holds a chart and a dataset of three rows but does not bind them, so each test decides when
// binding happens and in which order the controller joins.
class KzDBChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The captions are shared by the whole process and have to be set before a controller is
        // built. The three lines of the kind text become the three entries of its box.
        KzChartControllerCaptions &texts = kzChartControllerCaptions();
        texts.ViewKind = QStringLiteral("柱状图\n饼状图\n折线图");
        texts.View3DCaption = QStringLiteral("三维立体");
        texts.ZoomCaption = QStringLiteral("缩放");
        texts.RotationCaption = QStringLiteral("左右旋转");
        texts.ElevationCaption = QStringLiteral("上下旋转");
        rows.setData(packet(3));
        chart.resize(500, 300);
        // Set on the chart itself, so a controller bound later can be seen to read these values
        // rather than impose its own.
        chart.setRotation(360);
        chart.setElevation(315);
    }
    // Declared before the chart, so it is destroyed after it and outlives a binding to it.
    KzDataSet rows;
    KzDBChart chart;
};

} // namespace

TEST_F(KzDBChartTest, AnUnboundControllerIgnoresItsControls)
{
    TKzDBChartController controller;
    EXPECT_EQ(controller.size(), QSize(135, 304));
    EXPECT_EQ(controller.KzComboBox1->count(), 3);
    EXPECT_EQ(controller.KzComboBox1->currentIndex(), 0);
    // The box is clear although the chart is in 3D, since an unbound controller has no chart to
    // read; binding ticks it.
    EXPECT_FALSE(controller.KzCheckBox1->isChecked());
    controller.KzComboBox1->setCurrentIndex(1);
    controller.cxTrackBar1->setValue(50);
    controller.cxTrackBar2->setValue(400);
    controller.KzCheckBox1->click();
    // The chart was never handed to this controller, so it keeps its bars, its zoom of 100, its
    // rotation of 360 and its 3D view.
    EXPECT_EQ(chart.ActiveSeries(), KzDBChart::Bar);
    EXPECT_EQ(chart.Zoom(), 100);
    EXPECT_EQ(chart.Rotation(), 360);
    EXPECT_TRUE(chart.View3D());
    EXPECT_EQ(controller.DBChart(), nullptr);
}

TEST_F(KzDBChartTest, BindingReadsTheChartAndColoursEveryPointOfEverySeries)
{
    chart.Bind(&rows, QStringLiteral("class_name"), QStringLiteral("salesum"));
    TKzDBChartController controller;
    controller.KzComboBox1->setCurrentIndex(2); // unbound: the chart keeps its bars
    // Binding copies from the chart to the controls and not the other way, so the line kind picked
    // just before is dropped.
    controller.setDBChart(&chart);
    EXPECT_EQ(chart.ActiveSeries(), KzDBChart::Bar);
    EXPECT_EQ(controller.cxTrackBar1->value(), 100);
    EXPECT_EQ(controller.cxTrackBar2->value(), 360);
    EXPECT_EQ(controller.cxTrackBar3->value(), 315);
    EXPECT_TRUE(controller.KzCheckBox1->isChecked());
    for (int i = 0; i < KzDBChart::SeriesCount; ++i)
        EXPECT_TRUE(chart.ColorEachPoint(i)) << i;
    // each bar its own colour: one bar set per colour
    EXPECT_EQ(static_cast<QStackedBarSeries *>(chart.Series(KzDBChart::Bar))->count(), 3);

    controller.cxTrackBar2->setValue(controller.cxTrackBar2->maximum());
    // The bar's upper end is therefore 450, and moving the bar reaches the chart at once.
    EXPECT_EQ(chart.Rotation(), 450);
    controller.cxTrackBar3->setValue(300);
    EXPECT_EQ(chart.Elevation(), 300);
    controller.cxTrackBar1->setValue(150);
    EXPECT_EQ(chart.Zoom(), 150);
}

TEST_F(KzDBChartTest, TheKindShowsExactlyOneSeries)
{
    chart.Bind(&rows, QStringLiteral("class_name"), QStringLiteral("salesum"));
    TKzDBChartController controller;
    controller.setDBChart(&chart);
    // The index in the box is the kind: 0 for bars, 1 for the pie, 2 for the line.
    controller.KzComboBox1->setCurrentIndex(1);
    EXPECT_FALSE(chart.SeriesActive(KzDBChart::Bar));
    EXPECT_TRUE(chart.SeriesActive(KzDBChart::Pie));
    EXPECT_FALSE(chart.SeriesActive(KzDBChart::Line));
    // Checks the drawn series as well as the chart's own flag, since the two could drift apart.
    EXPECT_FALSE(seriesOf(chart, KzDBChart::Bar)->isVisible());
    EXPECT_TRUE(seriesOf(chart, KzDBChart::Pie)->isVisible());
    controller.KzComboBox1->setCurrentIndex(0);
    EXPECT_TRUE(chart.SeriesActive(KzDBChart::Bar));
    EXPECT_FALSE(chart.SeriesActive(KzDBChart::Pie));
    EXPECT_FALSE(chart.SeriesActive(KzDBChart::Line));
    // a new result keeps the kind
    controller.KzComboBox1->setCurrentIndex(2);
    // New rows make the chart fill its series again, which must not fall back to the bars.
    rows.setData(packet(5));
    EXPECT_EQ(chart.ActiveSeries(), KzDBChart::Line);
    EXPECT_TRUE(seriesOf(chart, KzDBChart::Line)->isVisible());
}

TEST_F(KzDBChartTest, FlatKeepsTheBarsWhichActAgainIn3D)
{
    chart.Bind(&rows, QStringLiteral("class_name"), QStringLiteral("salesum"));
    TKzDBChartController controller;
    controller.setDBChart(&chart);
    controller.cxTrackBar2->setValue(400);
    controller.KzCheckBox1->click();
    EXPECT_FALSE(chart.View3D());
    // Going flat does not reset the rotation bar; its 400 is still there when 3D returns.
    EXPECT_EQ(controller.cxTrackBar2->value(), 400);
    controller.KzCheckBox1->click();
    EXPECT_TRUE(chart.View3D());
    controller.cxTrackBar2->setValue(420);
    EXPECT_EQ(chart.Rotation(), 420);
}

TEST_F(KzDBChartTest, TheChartFollowsItsDatasetAndABindingReplacesTheLast)
{
    chart.Bind(&rows, QStringLiteral("class_name"), QStringLiteral("salesum"));
    EXPECT_EQ(chart.PointCount(KzDBChart::Line), 3);
    rows.setData(packet(7));
    // No second binding is needed: the chart hears of the dataset's new rows by itself, and it
    // fills the hidden series too.
    EXPECT_EQ(chart.PointCount(KzDBChart::Line), 7);
    EXPECT_EQ(chart.PointCount(KzDBChart::Pie), 7);
    // Index 6 is the seventh row, with the value (6 + 1) * 10 = 70.
    EXPECT_DOUBLE_EQ(static_cast<QLineSeries *>(chart.Series(KzDBChart::Line))->at(6).y(), 70.0);

    KzDataSet other;
    other.setData(packet(2, QStringLiteral("其他")));
    chart.Bind(&other, QStringLiteral("class_name"), QStringLiteral("salesum"));
    EXPECT_EQ(chart.PointCount(KzDBChart::Bar), 2);
    rows.setData(packet(9)); // the first dataset no longer draws
    EXPECT_EQ(chart.PointCount(KzDBChart::Bar), 2);
    // Binding the same dataset again must replace the points, not add to them: 2 stay 2 and do not
    // become 4.
    chart.Bind(&other, QStringLiteral("class_name"), QStringLiteral("salesum"));
    EXPECT_EQ(chart.PointCount(KzDBChart::Pie), 2);
}

TEST_F(KzDBChartTest, TheTitleKeepsItsLineBreaks)
{
    chart.setTitle(QStringLiteral("客户分类\n<按等级>"));
    EXPECT_EQ(chart.Title(), QStringLiteral("客户分类\n<按等级>"));
    // Qt Charts reads a title as rich text, so the angle brackets are escaped and the newline
    // becomes an HTML break. The chart's own title getter still returns the plain text.
    EXPECT_EQ(chartOf(chart)->title(), QStringLiteral("客户分类<br>&lt;按等级&gt;"));
}

TEST_F(KzDBChartTest, SavesABitmapOfAnyNumberOfRows)
{
    QTemporaryDir dir;
    // An empty result, a single row and a crowded chart; with colours per point, 500 rows also
    // mean many separate bar sets.
    for (int n : {0, 1, 500}) {
        rows.setData(packet(n));
        chart.Bind(&rows, QStringLiteral("class_name"), QStringLiteral("salesum"));
        // No controller is bound in this test to turn the colours on, so it is done by hand.
        chart.setColorEachPoint(KzDBChart::Bar, true);

        const QString file = dir.filePath(QStringLiteral("chart%1.bmp").arg(n));
        ASSERT_TRUE(chart.SaveAsBitmap(file)) << n;

        QImage image(file);
        ASSERT_FALSE(image.isNull()) << n;
        EXPECT_EQ(image.size(), chart.size()) << n;
        // A point close to the corner lies outside the plot and shows that the background is
        // painted white.
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << n;
    }
}

// A bound chart in each kind with its controller, as the analysis window
// places them; the pictures go to KZ_GRAB_DIR when it is set (to be looked
// at), and each must show the chart on white with its controller beside it.
TEST_F(KzDBChartTest, EachKindDrawsBesideItsController)
{
    QWidget window;
    window.resize(760, 380);
    auto *layout = new QHBoxLayout(&window);
    // The window owns both widgets as their parent and deletes them when it goes out of scope.
    auto *shown = new KzDBChart(&window);
    auto *controller = new TKzDBChartController(&window);
    layout->addWidget(shown, 1);
    layout->addWidget(controller, 0, Qt::AlignTop);
    KzDataPacket p = packet(0);
    const char *names[] = {"华东", "华南", "华北", "西南", "东北", "西北"};
    // Gives six different heights that do not simply rise: 1250, 2810, 4370, 2180, 3740 and 5300.
    for (int r = 0; r < 6; ++r)
        p.rows.append(KzRow{QString::fromUtf8(names[r]),
                            QVariant::fromValue(KzMoney::fromInteger((r % 3 + 1) * 1250 + r * 310))});
    rows.setData(p);
    shown->setRotation(360);
    shown->setElevation(315);
    shown->Bind(&rows, QStringLiteral("class_name"), QStringLiteral("salesum"));
    shown->setTitle(QStringLiteral("客户分类统计\n按地区"));
    controller->setDBChart(shown);
    window.show();
    const QString dir = qEnvironmentVariable("KZ_GRAB_DIR");
    for (int kind = 0; kind < KzDBChart::SeriesCount; ++kind) {
        controller->KzComboBox1->setCurrentIndex(kind);
        // Grabbing renders the widgets into a picture, so each kind is really drawn even when
        // nothing is saved.
        const QImage picture = window.grab().toImage();
        ASSERT_FALSE(picture.isNull());
        if (!dir.isEmpty())
            picture.save(QStringLiteral("%1/chart-kind-%2.png").arg(dir).arg(kind));
        EXPECT_EQ(shown->ActiveSeries(), kind);
    }
}

// The value axis reads the values the bars stand for, however the chart came
// to its rows: bound to them, or bound empty and the dataset filled later.
TEST_F(KzDBChartTest, TheValueAxisSpansTheValuesDrawn)
{
    // Without a value axis this gives -1, so the comparisons fail with a readable number instead
    // of reading a missing axis.
    const auto axisTop = [this] {
        const QList<QAbstractAxis *> axes = chartOf(chart)->axes(Qt::Vertical);
        return axes.isEmpty() ? -1.0 : static_cast<QValueAxis *>(axes.first())->max();
    };
    chart.show();
    rows.setData(packet(1));
    chart.Bind(&rows, QStringLiteral("class_name"), QStringLiteral("salesum"));
    EXPECT_GE(axisTop(), 10.0);

    KzDataSet later;
    later.setData(packet(0));
    chart.Bind(&later, QStringLiteral("class_name"), QStringLiteral("salesum"));
    // The binding saw no rows, so the axis has to be scaled again when they arrive; four rows
    // reach 40.
    later.setData(packet(4));
    EXPECT_GE(axisTop(), 40.0);
    // Showing and hiding another series must not leave the axis with a different range.
    chart.setSeriesActive(KzDBChart::Line, true);
    chart.setSeriesActive(KzDBChart::Line, false);
    EXPECT_GE(axisTop(), 40.0);
}

// A row without a label keeps its own place: its bar is not read under the
// next row's label, and the labels stay the rows' own.
TEST_F(KzDBChartTest, ARowWithoutALabelKeepsItsOwnBar)
{
    KzDataPacket p = packet(0);
    // One empty label and two equal ones, because a category axis in Qt does not accept the same
    // category twice.
    for (const char *label : {"", "类1", "类1"})
        p.rows.append(KzRow{QString::fromUtf8(label), QVariant::fromValue(KzMoney::fromInteger(10))});
    rows.setData(p);
    chart.Bind(&rows, QStringLiteral("class_name"), QStringLiteral("salesum"));
    // Fewer bars than rows would make the label checks below meaningless, so the test stops here.
    ASSERT_EQ(chart.PointCount(KzDBChart::Bar), 3);
    const QStringList labels =
        static_cast<QBarCategoryAxis *>(chartOf(chart)->axes(Qt::Horizontal).first())->categories();
    // Blanks and zero-width spaces are stripped first, since a label may carry them to stay
    // distinct on the axis while looking unchanged.
    EXPECT_EQ(labels.at(0).trimmed().remove(QChar(0x200B)), QString());
    EXPECT_EQ(labels.at(1).trimmed().remove(QChar(0x200B)), QStringLiteral("类1"));
    EXPECT_EQ(labels.at(2).trimmed().remove(QChar(0x200B)), QStringLiteral("类1"));
}
