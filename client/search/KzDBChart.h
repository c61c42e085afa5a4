#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "client/search/KzChartPlot.h"
#include "common/dataset/KzDataSetObserver.h"

class KzDataSet;

// A chart bound to a dataset: a bar, a pie and a line series in that order,
// exactly one of them shown. Each row of the dataset gives one bar, slice and
// point: its label from the label field, its size from the value field. The
// chart follows the dataset: every new result is drawn again.
//
// The drawing is the plot's (KzChartPlot), from its own library loaded with
// the first chart; without that library the chart keeps its settings and
// draws nothing (a warning in the log says why).
//
// The 3D settings are kept and read back as set; the zoom scales the plot
// area, while the 3D flag, rotation and elevation draw nothing (Qt Charts has
// no 3D view).
class KzDBChart : public QWidget, private KzDataSetObserver
{
    Q_OBJECT
public:
    enum SeriesKind { Bar = KzChartPlot::Bar, Pie = KzChartPlot::Pie, Line = KzChartPlot::Line };
    static constexpr int SeriesCount = KzChartPlot::SeriesCount;

    explicit KzDBChart(QWidget *parent = nullptr);
    ~KzDBChart() override;

    // Binds the chart to the rows of `dataSet` (null: none) and draws them.
    void Bind(KzDataSet *dataSet, const QString &labelField, const QString &valueField);
    KzDataSet *DataSet() const { return m_dataSet; }
    QString LabelField() const { return m_labelField; }
    QString ValueField() const { return m_valueField; }

    // The series of the index (0 bar, 1 pie, 2 line) is the one shown.
    bool SeriesActive(int index) const;
    void setSeriesActive(int index, bool active);
    int ActiveSeries() const; // -1 when none is shown
    bool ColorEachPoint(int index) const;
    void setColorEachPoint(int index, bool on);
    // The drawn series (a QAbstractSeries; tests and the controller look at
    // them), null without the plot.
    QObject *Series(int index) const;
    int PointCount(int index) const;

    // The title; line breaks start new lines.
    QString Title() const { return m_title; }
    void setTitle(const QString &title);

    bool View3D() const { return m_view3D; }
    void setView3D(bool on) { m_view3D = on; }
    int Zoom() const { return m_look.zoom; }
    void setZoom(int percent);
    int Rotation() const { return m_rotation; }
    void setRotation(int degrees) { m_rotation = degrees; }
    int Elevation() const { return m_elevation; }
    void setElevation(int degrees) { m_elevation = degrees; }

    // Saves what the chart shows as a bitmap file (BMP); false when it
    // could not be written.
    bool SaveAsBitmap(const QString &fileName);

    // Draws the rows again (done by itself when the dataset changes).
    void Rebuild();

    // The fixed palette the bars, slices and points take in turn.
    static QColor PaletteColor(int index) { return KzChartPlot::paletteColor(index); }

    // How charts get their plot; by default from the plot's library. A
    // program that links the plot in sets its own.
    using PlotMaker = std::function<KzChartPlot *(QWidget *parent)>;
    static void setPlotMaker(PlotMaker maker);

private:
    void dataSetChanged() override;
    void dataSetDestroyed() override;

    KzChartPlot *m_plot = nullptr; // a child widget: freed with the chart
    KzDataSet *m_dataSet = nullptr;
    QString m_labelField, m_valueField, m_title;
    KzChartPlot::Look m_look;
    bool m_view3D = true;
    int m_rotation = 345;
    int m_elevation = 345;
};
