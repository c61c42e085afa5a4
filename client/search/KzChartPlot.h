#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// The drawing side of a dataset's chart (KzDBChart): Qt Charts and the
// OpenGL libraries it brings are only loaded once a window shows a chart, so
// the drawing lives in a library of its own (`kzChartPlotLibrary`) behind
// this interface. The chart hands it plain rows; the plot knows no dataset.
class KzChartPlot
{
public:
    enum SeriesKind { Bar = 0, Pie = 1, Line = 2 };
    static constexpr int SeriesCount = 3;

    // How the rows are drawn: the series shown, those that colour each
    // point, and the zoom of the plot area in percent.
    struct Look
    {
        bool active[SeriesCount] = {true, false, false};
        bool colorEach[SeriesCount] = {false, false, false};
        int zoom = 100;
    };

    // One row of the dataset: the label, the value as a number, the value as
    // the grid writes it.
    struct Rows
    {
        QStringList labels;
        QList<double> values;
        QStringList texts;
    };

    virtual ~KzChartPlot() = default;

    // The plot's widget, a child of the chart.
    virtual QWidget *widget() = 0;
    // Draws the rows again in the look.
    virtual void draw(const Rows &rows, const Look &look) = 0;
    // Shows the look's series and zoom without drawing the rows again.
    virtual void applyLook(const Look &look) = 0;
    // The title as rich text.
    virtual void setTitle(const QString &richText) = 0;
    // The drawn series of the kind (a QAbstractSeries), null before a draw.
    virtual QObject *series(int kind) const = 0;
    virtual int pointCount(int kind) const = 0;

    // The fixed palette the bars, slices and points take in turn. White on
    // the white background would hide a bar: the palette skips it.
    static QColor paletteColor(int index)
    {
        static const QColor palette[] = {
            QColor(0xff, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0xff, 0xff, 0x00), QColor(0x00, 0x00, 0xff),
            QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80), QColor(0xff, 0x00, 0xff), QColor(0x00, 0x80, 0x80),
            QColor(0x00, 0x00, 0x80), QColor(0x80, 0x00, 0x00), QColor(0x00, 0xff, 0x00), QColor(0x80, 0x80, 0x00),
            QColor(0x80, 0x00, 0x80), QColor(0xc0, 0xc0, 0xc0), QColor(0x00, 0xff, 0xff), QColor(0x00, 0x00, 0x00)};
        const QColor c = palette[index % paletteSize];
        return c == Qt::white ? QColor(0xff, 0x80, 0x40) : c;
    }
    static constexpr int paletteSize = 16;
};

// The library with the plot, and its function that makes one.
inline constexpr char kzChartPlotLibrary[] = "libkzchartplot.so";
inline constexpr char kzChartPlotFactory[] = "kzNewChartPlot";
using KzChartPlotFactory = KzChartPlot *(*)(QWidget *parent);
