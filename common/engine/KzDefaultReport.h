#pragma once

#include <QByteArray>
#include <QList>

// A report type's installed template: the connect check adds it as
// "默认格式" when the type has no template at all.
struct KzDefaultReport
{
    const char *typeId;   // ReportType_ID ("7")
    const char *typeName; // ReportType_Name ("RedressalPrint")
    const char *reportId; // the Report_ID it is installed under
};

// The installed templates: types 1-5 (sale order, sales return, purchase
// order, purchase return, quotation) and 7 (storage transfer), each built
// into the program as resources/reports/<type name>.kzr.
const QList<KzDefaultReport> &kzDefaultReports();
QByteArray kzDefaultReportTemplate(const KzDefaultReport &report);

// The default template of report type 7 (RedressalPrint): the storage-transfer
// slip in the report layer's template format, built into the program as
// resources/reports/RedressalPrint.kzr.
QByteArray kzDefaultReportTemplate();

// Whether a stored template is the stand-in that earlier builds of the
// program installed before the report layer had a layout. Such a template is
// replaced by the real one on connect; any other content is the user's.
bool kzIsPlaceholderReportTemplate(const QByteArray &stored);
