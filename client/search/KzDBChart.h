#pragma once

#include <QChartView>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "common/dataset/KzDataSetObserver.h"

class KzDataSet;
class QAbstractSeries;
class QBarCategoryAxis;
class QValueAxis;

// A chart bound to a dataset: a bar, a pie and a line series in that order,
// exactly one of them shown. Each row of the dataset gives one bar, slice and
// point: its label from the label field, its size from the value field. The
// chart follows the dataset: every new result is drawn again.
//
// The 3D settings are kept and read back as set; the zoom scales the plot
// area, while the 3D flag, rotation and elevation draw nothing (Qt Charts has
// no 3D view).
class KzDBChart : public QChartView, private KzDataSetObserver
{
    Q_OBJECT
public:
    enum SeriesKind { Bar = 0, Pie = 1, Line = 2 };
    static constexpr int SeriesCount = 3;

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
    // The drawn series (tests and the controller look at them).
    QAbstractSeries *Series(int index) const;
    int PointCount(int index) const;

    // The title; line breaks start new lines.
    QString Title() const { return m_title; }
    void setTitle(const QString &title);

    bool View3D() const { return m_view3D; }
    void setView3D(bool on) { m_view3D = on; }
    int Zoom() const { return m_zoom; }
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
    static QColor PaletteColor(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void dataSetChanged() override;
    void dataSetDestroyed() override;
    void applyVisibility();
    void applyZoom();

    KzDataSet *m_dataSet = nullptr;
    QString m_labelField, m_valueField, m_title;
    bool m_active[SeriesCount] = {true, false, false};
    bool m_colorEach[SeriesCount] = {false, false, false};
    bool m_view3D = true;
    int m_zoom = 100;
    int m_rotation = 345;
    int m_elevation = 345;
    QAbstractSeries *m_series[SeriesCount] = {nullptr, nullptr, nullptr};
    QList<double> m_values;
    QStringList m_texts;
    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
};
