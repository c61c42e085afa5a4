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
// Returns the number of data rows written. A display hook that rewrites a
// cell's text makes that cell a text.
int kzExportGridToXlsx(const TKzGrid &grid, const QString &fileName);

// Where the export's save dialog starts: the user's documents folder (else
// the home folder) and the caption of the grid's window as the file name.
QString kzExportStartPath(const TKzGrid &grid);

// The export command: asks for a file, writes it, says how many rows it
// holds and opens it with the desktop's program for it. Cancelling does
// nothing; a failure is shown.
void ExportGrid(TKzGrid *grid);
