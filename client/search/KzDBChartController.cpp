/*
 * Builds the control frame beside a chart and turns each change of a control into a setter call on
 * the bound chart. setDBChart goes the other way: it loads the chart's zoom, rotation, elevation
 * and 3D flag into the controls with their signals blocked. The chart is held by a QPointer, which
 * turns null when the chart is destroyed, and each handler tests it first.
 */
#include "client/search/KzDBChartController.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "client/faces/KzSearchServices.h"
#include "client/search/KzDBChart.h"
#include "client/widgets/KzControls.h"

namespace {

// The range goes in before the position because a QSlider clamps to its current range, 0 to 99 at
// first: 300 set too early would become 99, then 270 once the range 270 to 450 arrived.
QSlider *trackBar(QWidget *parent, int left, int top, int minimum, int maximum, int position)
{
    auto *bar = new QSlider(Qt::Horizontal, parent);
    bar->setTickPosition(QSlider::NoTicks);
    bar->setRange(minimum, maximum);
    bar->setValue(position);
    bar->setGeometry(left, top, 128, 24);
    return bar;
}

} // namespace

TKzDBChartController::TKzDBChartController(QWidget *owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("KzDBChartController"));
    setFixedSize(135, 304);
    const KzChartControllerCaptions &texts = kzChartControllerCaptions();

    KzComboBox1 = new TKzComboBox(this);
    KzComboBox1->setObjectName(QStringLiteral("KzComboBox1"));
    KzComboBox1->setGeometry(7, 3, 121, 21);
    // A row's place in this list is the series index handed to the chart, so the caption text must
    // name bar, pie and line in that order.
    KzComboBox1->addItems(texts.ViewKind.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    KzComboBox1->setCurrentIndex(0);

    KzCheckBox1 = new TKzCheckBox(texts.View3DCaption, this);
    KzCheckBox1->setObjectName(QStringLiteral("KzCheckBox1"));
    KzCheckBox1->setGeometry(3, 27, 102, 21);
    KzCheckBox1->setChecked(false);

    Label1 = new QLabel(texts.ZoomCaption, this);
    Label1->move(9, 50);
    cxTrackBar1 = trackBar(this, 0, 65, 0, 200, 0);
    Label2 = new QLabel(texts.RotationCaption, this);
    Label2->move(9, 95);
    cxTrackBar2 = trackBar(this, 4, 112, 270, 450, 270);
    Label3 = new QLabel(texts.ElevationCaption, this);
    Label3->move(9, 142);
    cxTrackBar3 = trackBar(this, 0, 160, 270, 450, 270);
    cxTrackBar1->setObjectName(QStringLiteral("cxTrackBar1"));
    cxTrackBar2->setObjectName(QStringLiteral("cxTrackBar2"));
    cxTrackBar3->setObjectName(QStringLiteral("cxTrackBar3"));
    for (QLabel *label : {Label1, Label2, Label3})
        label->adjustSize();

    connect(cxTrackBar1, &QSlider::valueChanged, this, &TKzDBChartController::cxTrackBar1PropertiesChange);
    connect(cxTrackBar2, &QSlider::valueChanged, this, &TKzDBChartController::cxTrackBar2PropertiesChange);
    connect(cxTrackBar3, &QSlider::valueChanged, this, &TKzDBChartController::cxTrackBar3PropertiesChange);
    // clicked, unlike toggled, is not emitted by setChecked, so setting the box from code leaves
    // the chart alone.
    connect(KzCheckBox1, &QCheckBox::clicked, this, &TKzDBChartController::KzCheckBox1Click);
    connect(KzComboBox1, &QComboBox::currentIndexChanged, this, &TKzDBChartController::KzComboBox1PropertiesChange);
}

void TKzDBChartController::setDBChart(KzDBChart *chart)
{
    // Null unbinds: the controls keep their positions and the handlers no longer do anything.
    FDBChart = chart;
    if (!chart)
        return;
    // Reading the chart's settings into the controls must not write them
    // back through the change handlers (a value outside a bar's range would
    // come back clamped).
    const QSignalBlocker b1(cxTrackBar1), b2(cxTrackBar2), b3(cxTrackBar3), b4(KzCheckBox1);
    // A zoom of 250 shows as 200, the bar's end, while the chart keeps 250 until the user moves
    // the bar.
    cxTrackBar1->setValue(chart->Zoom());
    cxTrackBar2->setValue(chart->Rotation());
    cxTrackBar3->setValue(chart->Elevation());
    KzCheckBox1->setChecked(chart->View3D());
    for (int i = 0; i < KzDBChart::SeriesCount; ++i)
        chart->setColorEachPoint(i, true);
}

void TKzDBChartController::cxTrackBar1PropertiesChange()
{
    if (FDBChart)
        FDBChart->setZoom(cxTrackBar1->value());
}

void TKzDBChartController::cxTrackBar2PropertiesChange()
{
    if (FDBChart)
        FDBChart->setRotation(cxTrackBar2->value());
}

void TKzDBChartController::cxTrackBar3PropertiesChange()
{
    if (FDBChart)
        FDBChart->setElevation(cxTrackBar3->value());
}

void TKzDBChartController::KzCheckBox1Click()
{
    if (FDBChart)
        FDBChart->setView3D(KzCheckBox1->isChecked());
}

void TKzDBChartController::KzComboBox1PropertiesChange()
{
    if (!FDBChart)
        return;
    // Only one series may show, so all are switched off before the chosen one goes on.
    for (int i = 0; i < KzDBChart::SeriesCount; ++i)
        FDBChart->setSeriesActive(i, false);
    FDBChart->setSeriesActive(KzComboBox1->currentIndex(), true);
}
