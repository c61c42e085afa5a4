#pragma once

#include <QByteArray>

// The default template of report type 7 (RedressalPrint): the storage-transfer
// slip in the report layer's template format, built into the program as
// resources/reports/RedressalPrint.kzr.
QByteArray kzDefaultReportTemplate();

// Whether a stored template is the stand-in that earlier builds of the
// program installed before the report layer had a layout. Such a template is
// replaced by the real one on connect; any other content is the user's.
bool kzIsPlaceholderReportTemplate(const QByteArray &stored);
