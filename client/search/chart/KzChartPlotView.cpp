#include "client/search/chart/KzChartPlotView.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFontMetrics>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadialGradient>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace {

constexpr int kMostValueLabels = 60;

} // namespace

KzChartPlotView::KzChartPlotView(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::white);
    chart()->setTheme(QChart::ChartThemeLight);
    chart()->setBackgroundBrush(Qt::white);
    chart()->setBackgroundRoundness(0);
    chart()->legend()->setVisible(false);
    chart()->setAnimationOptions(QChart::NoAnimation);
}

QObject *KzChartPlotView::series(int kind) const
{
    return kind >= 0 && kind < SeriesCount ? m_series[kind] : nullptr;
}

int KzChartPlotView::pointCount(int kind) const
{
    QObject *s = series(kind);
    if (auto *pie = qobject_cast<QPieSeries *>(s))
        return int(pie->count());
    if (auto *line = qobject_cast<QLineSeries *>(s))
        return int(line->count());
    if (s && s == m_series[Bar] && m_axisX)
        return int(m_axisX->count());
    return 0;
}

void KzChartPlotView::setTitle(const QString &richText)
{
    chart()->setTitle(richText);
}

void KzChartPlotView::applyLook(const Look &look)
{
    m_look = look;
    applyVisibility();
    applyZoom();
}

void KzChartPlotView::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    applyZoom();
}

void KzChartPlotView::applyZoom()
{
    // The plot area shrinks or grows about its centre; a zoom of 0 still
    // leaves a sliver to draw in.
    const QRectF all = chart()->rect();
    if (all.isEmpty())
        return;
    chart()->setPlotArea(QRectF());
    const double factor = qBound(0.05, m_look.zoom / 100.0, 1.0);
    if (factor >= 1.0)
        return;
    QRectF plot = chart()->plotArea();
    const QPointF centre = plot.center();
    plot.setSize(plot.size() * factor);
    plot.moveCenter(centre);
    chart()->setPlotArea(plot);
}

void KzChartPlotView::draw(const Rows &rows, const Look &look)
{
    m_look = look;
    QChart *c = chart();
    c->removeAllSeries();
    // The axes are made once and refilled: an axis removed and replaced
    // while the chart waits for its next layout went on drawing its old
    // labels beside the new one's.
    if (!m_axisX) {
        m_axisX = new QBarCategoryAxis;
        m_axisY = new QValueAxis;
        c->addAxis(m_axisX, Qt::AlignBottom);
        c->addAxis(m_axisY, Qt::AlignLeft);
    }

    const QStringList &labels = rows.labels;
    const QList<double> &values = rows.values;
    const QStringList &texts = rows.texts;
    const int n = int(values.size());
    // Labels of a category axis must differ: a repeated or empty label gets
    // invisible trailing blanks.
    QStringList categories;
    for (int i = 0; i < n; ++i) {
        // An empty label would read as the bar's number.
        QString label = labels.at(i).isEmpty() ? QString(QChar(0x200B)) : labels.at(i);
        while (categories.contains(label))
            label += QChar(0x200B);
        categories << label;
    }

    // Bars: Qt 6.4 colours a bar set, not a bar; one set per palette colour
    // in a stacked series gives each bar its own colour (with every other
    // set 0 at that place).
    auto *bars = new QStackedBarSeries;
    const int sets = m_look.colorEach[Bar] ? qMin(n, paletteSize) : qMin(n, 1);
    for (int s = 0; s < sets; ++s) {
        auto *set = new QBarSet(QString());
        set->setColor(paletteColor(s));
        set->setBorderColor(paletteColor(s).darker(140));
        for (int i = 0; i < n; ++i)
            set->append(i % qMax(sets, 1) == s ? values.at(i) : 0.0);
        bars->append(set);
    }
    // The values above the bars are drawn by the view (drawForeground): the
    // series' own labels would label every set's zero bars as well.
    bars->setLabelsVisible(false);
    m_values = values;
    m_texts = texts;

    auto *pie = new QPieSeries;
    for (int i = 0; i < n; ++i) {
        QPieSlice *slice = pie->append(labels.at(i), qMax(values.at(i), 0.0));
        const QColor colour = m_look.colorEach[Pie] ? paletteColor(i) : paletteColor(0);
        QRadialGradient gradient(QPointF(0.5, 0.5), 0.75);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, colour.lighter(160));
        gradient.setColorAt(1, colour);
        slice->setBrush(gradient);
        slice->setLabel(QStringLiteral("%1 %2").arg(labels.at(i), texts.at(i)));
        slice->setLabelVisible(true);
    }

    auto *line = new QLineSeries;
    for (int i = 0; i < n; ++i)
        line->append(i, values.at(i));
    line->setPointsVisible(false);
    line->setColor(paletteColor(0));
    if (m_look.colorEach[Line])
        for (int i = 0; i < n; ++i)
            line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, paletteColor(i));

    c->addSeries(bars);
    c->addSeries(pie);
    c->addSeries(line);
    m_series[Bar] = bars;
    m_series[Pie] = pie;
    m_series[Line] = line;

    m_axisX->clear();
    m_axisX->append(categories);
    double low = 0, high = 0;
    for (double v : values)
        low = qMin(low, v), high = qMax(high, v);
    m_axisY->setRange(low, high > low ? high * 1.1 : low + 1);
    for (QAbstractSeries *s : {static_cast<QAbstractSeries *>(bars), static_cast<QAbstractSeries *>(line)}) {
        s->attachAxis(m_axisX);
        s->attachAxis(m_axisY);
    }
    applyVisibility();
    applyZoom();
}

void KzChartPlotView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    // Each bar's value above it, where a few dozen bars leave room to read.
    if (!m_look.active[Bar] || !m_series[Bar] || m_values.isEmpty() || m_values.size() > kMostValueLabels)
        return;
    painter->save();
    painter->setPen(Qt::black);
    const QFontMetrics metrics(painter->font());
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        const QPointF top = chart()->mapToPosition(QPointF(double(i), m_values.at(i)), m_series[Bar]);
        const QPointF at = mapFromScene(chart()->mapToScene(top));
        const QString text = m_texts.at(i);
        const int width = metrics.horizontalAdvance(text);
        QRectF box(at.x() - width / 2.0 - 3, at.y() - metrics.height() - 4, width + 6, metrics.height() + 2);
        painter->fillRect(box, QColor(255, 255, 225));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignCenter, text);
    }
    painter->restore();
}

void KzChartPlotView::applyVisibility()
{
    for (int i = 0; i < SeriesCount; ++i)
        if (m_series[i])
            m_series[i]->setVisible(m_look.active[i]);
    const bool axes = m_look.active[Bar] || m_look.active[Line];
    if (m_axisX)
        m_axisX->setVisible(axes);
    if (m_axisY)
        m_axisY->setVisible(axes);
}
