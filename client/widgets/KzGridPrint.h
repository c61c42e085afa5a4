#pragma once

#include <QString>

class QPrinter;
class TKzGrid;
class TDM_ClientGridUI;

// Page settings of grid printing: A4, margins of 12.7 mm, header and footer
// 6.35 mm from the paper's edge.
void kzSetupGridPrinter(QPrinter &printer);

// Landscape when the grid needs fewer pages that way, else portrait.
void kzChooseGridOrientation(const TKzGrid &grid, QPrinter &printer);

// Prints every row of the grid with every group expanded, the shown
// columns' captions on top of each page, the title in the page header and
// the page number in its footer. Each column is as wide as its caption and
// its widest text need; columns that do not fit a page continue on further
// pages in order (the pages of one block of rows first). Returns the number
// of pages.
int kzRenderGrid(const TKzGrid &grid, QPrinter &printer, const QString &title);

// The print command: the print preview of the grid, from which the user
// prints or sets up pages; afterwards the per-user "…Print" row of the
// grid's layout name is kept (when a store is given).
void PrintGrid(TKzGrid *grid, TDM_ClientGridUI *store = nullptr);
