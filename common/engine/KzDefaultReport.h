#pragma once

#include <QByteArray>

// The default template of report type 7 (RedressalPrint). A placeholder in
// the report layer's template format until that layer defines the layout.
QByteArray kzDefaultReportTemplate();
