// The entry of the chart plot's library, which the program loads when a
// window first shows a chart.
#include "client/search/chart/KzChartPlotView.h"

extern "C" Q_DECL_EXPORT KzChartPlot *kzNewChartPlot(QWidget *parent)
{
    return new KzChartPlotView(parent);
}
