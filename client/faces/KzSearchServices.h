#pragma once

#include <QString>

// What the search, analysis and reports module takes from the main window:
// the captions of the chart view-control frame (TKzDBChartController), which
// the main window fills from the UI texts whenever it shows.
struct KzChartControllerCaptions
{
    QString ViewKind;
    QString View3DCaption;
    QString ZoomCaption;
    QString RotationCaption;
    QString ElevationCaption;
};

// The process-wide captions.
KzChartControllerCaptions &kzChartControllerCaptions();
