#pragma once

#include <QString>

class TKzGrid;

// The file name an export writes: ".xlsx" appended unless the chosen name
// already ends in it (any letter case).
QString kzExportFileName(const QString &chosen);

// Writes the grid as the user sees it into an .xlsx file: captions of the
// shown columns as the first row, then every row in the grid's order with
// every group expanded, group rows, group footers and the footer; numbers and
// money as numbers in the column's display format, dates as dates. The file
// appears whole or not at all: KzError (Chinese) on failure, nothing left.
void kzExportGridToXlsx(const TKzGrid &grid, const QString &fileName);

// The export command: asks for a file, writes it and opens it with the
// desktop's program for it. Cancelling does nothing; a failure is shown.
void ExportGrid(TKzGrid *grid);
