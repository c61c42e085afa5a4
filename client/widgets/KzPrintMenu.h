#pragma once

#include <QString>

#include <functional>

#include "client/faces/KzReportServices.h"

class KzDataSet;
class QMenu;
class TKzGrid;

// What an editor prints: its head dataset standing on the document, its line
// dataset and the line grid whose order the print follows.
struct KzPrintSource
{
    const KzDataSet *head = nullptr;
    const KzDataSet *lines = nullptr;
    const TKzGrid *grid = nullptr;
};

// The report type whose templates a document's print menu lists
// ("Sale_OrderPrint").
QString kzReportTypeName(KzPrintDocument document);

// Fills an editor's print menu with the templates of the document's report
// type ("ReportManagerForm_GetReportByType"): one item per template, caption
// Report_Name, data Report_ID. Choosing an item prints the document that
// `source` gives through the print face; a failure reaches the user.
void kzFillPrintMenu(QMenu &menu, KzPrintDocument document, std::function<KzPrintSource()> source);
