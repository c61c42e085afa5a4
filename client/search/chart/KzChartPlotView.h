#pragma once

#include <QChartView>
#include <QList>
#include <QStringList>

#include "client/search/KzChartPlot.h"

class QAbstractSeries;
class QBarCategoryAxis;
class QValueAxis;

// The plot on Qt Charts: a bar, a pie and a line series in that order, one
// bar, slice and point per row. Qt Charts has no 3D view.
class KzChartPlotView : public QChartView, public KzChartPlot
{
    Q_OBJECT
public:
    explicit KzChartPlotView(QWidget *parent = nullptr);

    QWidget *widget() override { return this; }
    void draw(const Rows &rows, const Look &look) override;
    void applyLook(const Look &look) override;
    void setTitle(const QString &richText) override;
    QObject *series(int kind) const override;
    int pointCount(int kind) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void applyVisibility();
    void applyZoom();

    Look m_look;
    QAbstractSeries *m_series[SeriesCount] = {nullptr, nullptr, nullptr};
    QList<double> m_values;
    QStringList m_texts;
    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
};
