// Installed when a program links the plot in (the tests): its charts draw
// without loading the plot's library.
#include "client/search/KzDBChart.h"
#include "client/search/chart/KzChartPlotView.h"

namespace {

const bool g_plotLinkedIn = [] {
    KzDBChart::setPlotMaker([](QWidget *parent) -> KzChartPlot * { return new KzChartPlotView(parent); });
    return true;
}();

} // namespace
