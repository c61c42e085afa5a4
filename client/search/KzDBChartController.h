#pragma once

#include <QFrame>
#include <QPointer>

class KzDBChart;
class QLabel;
class QSlider;
class TKzCheckBox;
class TKzComboBox;

// The small frame beside an analysis chart: which series the chart shows,
// the 3D flag, zoom, rotation and elevation. It changes only how the chart
// is drawn, never its data, and does nothing until a chart is bound.
class TKzDBChartController : public QFrame
{
    Q_OBJECT
public:
    explicit TKzDBChartController(QWidget *owner = nullptr);

    KzDBChart *DBChart() const { return FDBChart; }
    // Binds the frame to the chart: the bars and the box take the chart's
    // settings and every series colours each point; the kind stays.
    void setDBChart(KzDBChart *chart);

    TKzComboBox *KzComboBox1;
    TKzCheckBox *KzCheckBox1;
    QLabel *Label1, *Label2, *Label3;
    QSlider *cxTrackBar1, *cxTrackBar2, *cxTrackBar3;

    void cxTrackBar1PropertiesChange();
    void cxTrackBar2PropertiesChange();
    void cxTrackBar3PropertiesChange();
    void KzCheckBox1Click();
    void KzComboBox1PropertiesChange();

private:
    QPointer<KzDBChart> FDBChart;
    bool m_binding = false;
};
