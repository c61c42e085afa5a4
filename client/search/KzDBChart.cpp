/*
 * Turns the rows of a dataset into plain labels, numbers and texts and gives them to a plot made
 * by a replaceable maker. The chart observes its dataset, so a change there leads to Rebuild,
 * which reads the rows again and draws them in the current look. The look is kept here, so it
 * holds even when there is no plot; drawing calls then do nothing and the chart stays empty.
 */
#include "client/search/KzDBChart.h"

#include <QPixmap>
#include <QSizePolicy>
#include <QVBoxLayout>

#include <utility>

#include "client/core/KzProgramModule.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

QString textOf(const QVariant &v)
{
    if (kzIsNull(v))
        return QString();
    // Money is a type of its own, so its text is taken from KzMoney and not from the general
    // conversion below.
    if (v.userType() == qMetaTypeId<KzMoney>())
        return v.value<KzMoney>().toString();
    return v.toString();
}

KzChartPlot *plotFromLibrary(QWidget *parent)
{
    // Loaded once and never unloaded: the plots it made live on.
    static const KzChartPlotFactory factory = [] {
        // The result is kept for the whole run, a failure included: a missing library is looked
        // for and warned about once, and later charts get null at once.
        QString why;
        auto found = reinterpret_cast<KzChartPlotFactory>(
            kzResolveProgramModule(QLatin1String(kzChartPlotLibrary), kzChartPlotFactory, &why));
        if (!found)
            qWarning("KzClient: the chart library is missing, charts stay empty: %s", qUtf8Printable(why));
        return found;
    }();
    return factory ? factory(parent) : nullptr;
}

KzDBChart::PlotMaker &plotMaker()
{
    static KzDBChart::PlotMaker maker = plotFromLibrary;
    return maker;
}

} // namespace

void KzDBChart::setPlotMaker(PlotMaker maker)
{
    // An empty maker restores the library one. Only charts built afterwards are affected, as the
    // maker is called in the constructor.
    plotMaker() = maker ? std::move(maker) : PlotMaker(plotFromLibrary);
}

KzDBChart::KzDBChart(QWidget *parent) : QWidget(parent)
{
    // Grows as the chart view would, which the layouts were made for.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_plot = plotMaker()(this);
    if (m_plot)
        layout->addWidget(m_plot->widget());
    Rebuild();
}

KzDBChart::~KzDBChart()
{
    // The dataset may outlive the chart and would otherwise go on notifying a destroyed object.
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void KzDBChart::Bind(KzDataSet *dataSet, const QString &labelField, const QString &valueField)
{
    // Binding the same dataset again only changes the fields, so the chart is not registered
    // twice.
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
    // Cleared before Rebuild, which then draws no rows instead of reading a dataset that is going
    // away; the destructor also sees null and leaves it alone.
    m_dataSet = nullptr;
    Rebuild();
}

bool KzDBChart::SeriesActive(int index) const
{
    return index >= 0 && index < SeriesCount && m_look.active[index];
}

void KzDBChart::setSeriesActive(int index, bool active)
{
    if (index < 0 || index >= SeriesCount)
        return;
    // Other series stay as they are, so several can be active; a caller that wants one alone must
    // switch the rest off.
    m_look.active[index] = active;
    if (m_plot)
        m_plot->applyLook(m_look);
}

int KzDBChart::ActiveSeries() const
{
    // The lowest active index wins: with series 1 and 2 on, the answer is 1.
    for (int i = 0; i < SeriesCount; ++i)
        if (m_look.active[i])
            return i;
    return -1;
}

bool KzDBChart::ColorEachPoint(int index) const
{
    return index >= 0 && index < SeriesCount && m_look.colorEach[index];
}

void KzDBChart::setColorEachPoint(int index, bool on)
{
    if (index < 0 || index >= SeriesCount || m_look.colorEach[index] == on)
        return;
    m_look.colorEach[index] = on;
    // Colours belong to the drawn points, so this needs a new draw; applyLook covers only the
    // series shown and the zoom.
    Rebuild();
}

QObject *KzDBChart::Series(int index) const
{
    return m_plot ? m_plot->series(index) : nullptr;
}

int KzDBChart::PointCount(int index) const
{
    return m_plot ? m_plot->pointCount(index) : 0;
}

void KzDBChart::setTitle(const QString &title)
{
    m_title = title;
    // The plot's title is rich text: the text escaped, each line break a
    // line of its own.
    if (m_plot)
        m_plot->setTitle(title.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

void KzDBChart::setZoom(int percent)
{
    m_look.zoom = percent;
    if (m_plot)
        m_plot->applyLook(m_look);
}

bool KzDBChart::SaveAsBitmap(const QString &fileName)
{
    // Saves the widget as it looks now, at its current size. The format is fixed and the name is
    // used as given, without adding an extension.
    return grab().save(fileName, "BMP");
}

void KzDBChart::Rebuild()
{
    if (!m_plot)
        return;
    KzChartPlot::Rows rows;
    if (m_dataSet) {
        const int lf = m_dataSet->fieldIndex(m_labelField);
        const int vf = m_dataSet->fieldIndex(m_valueField);
        // An unknown field gives a negative index and therefore no rows. The three lists grow
        // together, so one position means the same record in each.
        for (int r = 0; lf >= 0 && vf >= 0 && r < m_dataSet->RecordCount(); ++r) {
            rows.labels << textOf(m_dataSet->valueAt(r, lf));
            rows.values << kzToNumber(m_dataSet->valueAt(r, vf));
            rows.texts << textOf(m_dataSet->valueAt(r, vf));
        }
    }
    m_plot->draw(rows, m_look);
}
