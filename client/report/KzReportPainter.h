#pragma once

#include <QPageLayout>
#include <QString>

class QPainter;
class QPrinter;
struct KzReportDocument;

// Drawing prepared reports: on any painter (the preview's pages, a printer,
// a PDF writer), at the device's resolution.

// Maps the Windows font families that stored templates name to the CJK
// families of this system (宋体 → Noto Serif CJK SC, 黑体 → Noto Sans CJK SC),
// so templates keep the family they were designed with. Safe to call often.
void kzInstallReportFontFallbacks();

// The paper of the document, without margins (the template's own margins
// are part of the page).
QPageLayout kzReportPageLayout(const KzReportDocument &doc);

// Draws one page with the painter's origin on the paper's corner;
// `dotsPerMm` is the device's resolution.
void kzPaintReportPage(QPainter &painter, const KzReportDocument &doc, int page, double dotsPerMm);

// Draws every page on a printer already set up; the first page goes on the
// painter's current page.
void kzPaintReportPages(QPainter &painter, QPrinter &printer, const KzReportDocument &doc);

// Prints every page on the printer (or the PDF file it was told to write).
void kzPrintReport(const KzReportDocument &doc, QPrinter &printer);

// Writes the document as a PDF file, whole or not at all (KzError).
void kzWriteReportPdf(const KzReportDocument &doc, const QString &fileName, const QString &title = QString());
