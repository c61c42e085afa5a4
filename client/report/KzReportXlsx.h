#pragma once

#include <QString>

struct KzReportDocument;

// Writes the printed texts of a prepared report into an .xlsx file: one row
// per printed line (texts that share a top edge on a page), each text in the
// column of its left edge among all the left edges of the report. The file
// appears whole or not at all: KzError (Chinese) on failure.
void kzExportReportToXlsx(const KzReportDocument &doc, const QString &fileName);
