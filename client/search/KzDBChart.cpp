#include "client/search/KzDBChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFontMetrics>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPixmap>
#include <QRadialGradient>
#include <QStackedBarSeries>
#include <QValueAxis>

#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

const QColor kPalette[] = {
    QColor(0xff, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0xff, 0xff, 0x00), QColor(0x00, 0x00, 0xff),
    QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80), QColor(0xff, 0x00, 0xff), QColor(0x00, 0x80, 0x80),
    QColor(0x00, 0x00, 0x80), QColor(0x80, 0x00, 0x00), QColor(0x00, 0xff, 0x00), QColor(0x80, 0x80, 0x00),
    QColor(0x80, 0x00, 0x80), QColor(0xc0, 0xc0, 0xc0), QColor(0x00, 0xff, 0xff), QColor(0x00, 0x00, 0x00)};
constexpr int kPaletteSize = int(sizeof(kPalette) / sizeof(kPalette[0]));
constexpr int kMostValueLabels = 60;

QString textOf(const QVariant &v)
{
    if (kzIsNull(v))
        return QString();
    if (v.userType() == qMetaTypeId<KzMoney>())
        return v.value<KzMoney>().toString();
    return v.toString();
}

} // namespace

QColor KzDBChart::PaletteColor(int index)
{
    // White on the white background would hide a bar: the palette skips it.
    QColor c = kPalette[index % kPaletteSize];
    return c == Qt::white ? QColor(0xff, 0x80, 0x40) : c;
}

KzDBChart::KzDBChart(QWidget *parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::white);
    chart()->setTheme(QChart::ChartThemeLight);
    chart()->setBackgroundBrush(Qt::white);
    chart()->setBackgroundRoundness(0);
    chart()->legend()->setVisible(false);
    chart()->setAnimationOptions(QChart::NoAnimation);
    Rebuild();
}

KzDBChart::~KzDBChart()
{
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void KzDBChart::Bind(KzDataSet *dataSet, const QString &labelField, const QString &valueField)
{
    if (m_dataSet != dataSet) {
        if (m_dataSet)
            m_dataSet->removeObserver(this);
        m_dataSet = dataSet;
        if (m_dataSet)
            m_dataSet->addObserver(this);
    }
    m_labelField = labelField;
    m_valueField = valueField;
    Rebuild();
}

void KzDBChart::dataSetChanged()
{
    Rebuild();
}

void KzDBChart::dataSetDestroyed()
{
    m_dataSet = nullptr;
    Rebuild();
}

bool KzDBChart::SeriesActive(int index) const
{
    return index >= 0 && index < SeriesCount && m_active[index];
}

void KzDBChart::setSeriesActive(int index, bool active)
{
    if (index < 0 || index >= SeriesCount)
        return;
    m_active[index] = active;
    applyVisibility();
}

int KzDBChart::ActiveSeries() const
{
    for (int i = 0; i < SeriesCount; ++i)
        if (m_active[i])
            return i;
    return -1;
}

bool KzDBChart::ColorEachPoint(int index) const
{
    return index >= 0 && index < SeriesCount && m_colorEach[index];
}

void KzDBChart::setColorEachPoint(int index, bool on)
{
    if (index < 0 || index >= SeriesCount || m_colorEach[index] == on)
        return;
    m_colorEach[index] = on;
    Rebuild();
}

QAbstractSeries *KzDBChart::Series(int index) const
{
    return index >= 0 && index < SeriesCount ? m_series[index] : nullptr;
}

int KzDBChart::PointCount(int index) const
{
    if (auto *pie = qobject_cast<QPieSeries *>(Series(index)))
        return int(pie->count());
    if (auto *line = qobject_cast<QLineSeries *>(Series(index)))
        return int(line->count());
    if (Series(index) == m_series[Bar] && m_axisX)
        return int(m_axisX->count());
    return 0;
}

void KzDBChart::setTitle(const QString &title)
{
    m_title = title;
    // The chart's title is rich text: the text escaped, each line break a
    // line of its own.
    chart()->setTitle(title.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

void KzDBChart::setZoom(int percent)
{
    m_zoom = percent;
    applyZoom();
}

bool KzDBChart::SaveAsBitmap(const QString &fileName)
{
    return grab().save(fileName, "BMP");
}

void KzDBChart::resizeEvent(QResizeEvent *event)
{
    QChartView::resizeEvent(event);
    applyZoom();
}

void KzDBChart::applyZoom()
{
    // The plot area shrinks or grows about its centre; a zoom of 0 still
    // leaves a sliver to draw in.
    const QRectF all = chart()->rect();
    if (all.isEmpty())
        return;
    chart()->setPlotArea(QRectF());
    const double factor = qBound(0.05, m_zoom / 100.0, 1.0);
    if (factor >= 1.0)
        return;
    QRectF plot = chart()->plotArea();
    const QPointF centre = plot.center();
    plot.setSize(plot.size() * factor);
    plot.moveCenter(centre);
    chart()->setPlotArea(plot);
}

void KzDBChart::Rebuild()
{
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

    QStringList labels, texts;
    QList<double> values;
    if (m_dataSet) {
        const int lf = m_dataSet->fieldIndex(m_labelField);
        const int vf = m_dataSet->fieldIndex(m_valueField);
        for (int r = 0; lf >= 0 && vf >= 0 && r < m_dataSet->RecordCount(); ++r) {
            labels << textOf(m_dataSet->valueAt(r, lf));
            values << kzToNumber(m_dataSet->valueAt(r, vf));
            texts << textOf(m_dataSet->valueAt(r, vf));
        }
    }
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
    const int sets = m_colorEach[Bar] ? qMin(n, kPaletteSize) : qMin(n, 1);
    for (int s = 0; s < sets; ++s) {
        auto *set = new QBarSet(QString());
        set->setColor(PaletteColor(s));
        set->setBorderColor(PaletteColor(s).darker(140));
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
        const QColor colour = m_colorEach[Pie] ? PaletteColor(i) : PaletteColor(0);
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
    line->setColor(PaletteColor(0));
    if (m_colorEach[Line])
        for (int i = 0; i < n; ++i)
            line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, PaletteColor(i));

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

void KzDBChart::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    // Each bar's value above it, where a few dozen bars leave room to read.
    if (!m_active[Bar] || !m_series[Bar] || m_values.isEmpty() || m_values.size() > kMostValueLabels)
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

void KzDBChart::applyVisibility()
{
    for (int i = 0; i < SeriesCount; ++i)
        if (m_series[i])
            m_series[i]->setVisible(m_active[i]);
    const bool axes = m_active[Bar] || m_active[Line];
    if (m_axisX)
        m_axisX->setVisible(axes);
    if (m_axisY)
        m_axisY->setVisible(axes);
}
