/*
 * Lays a grid out on paper and paints it. Column widths are measured in device pixels and cut into
 * bands that each fill one page width, while the expanded rows are cut into blocks of equal line
 * count; one sheet shows one block of one band. Choosing the orientation and rendering use the
 * same measuring functions, so both arrive at the same pages for the same layout. Paper size,
 * full-page mode and orientation have to be set on the printer before rendering, because every
 * rectangle is derived from its page layout. Rendering throws when painting cannot start, and the
 * print command turns that into a message.
 */
#include "client/widgets/KzGridPrint.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "client/core/DM_ClientGridUI.h"
#include "client/core/DM_Root.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzPdfTextMap.h"
#include "common/types/KzError.h"

namespace {
// Taken off all four sides of the full sheet by pageGeometry().
constexpr double kMarginMm = 12.7;
// The title line starts here, which leaves 12.7 - 6.35 = 6.35 mm for its height before the body
// begins.
constexpr double kHeaderMm = 6.35;
// Narrower than this a column shows no word of a caption.
constexpr double kMinColumnMm = 15.0;

struct PrintColumn
{
    // The model's (logical) column; the place on screen is carried by the order of the list.
    int column;
    // Device pixels, padding included; columnBands() stretches it to fill the page.
    double width;
    Qt::Alignment align;
};

// The columns that share one page width: a run of the shown columns, in order.
using ColumnBand = QList<PrintColumn>;

// The grid's own font at a fixed size. Measuring and drawing both start from it; if they used
// different fonts, texts measured to fit would be cut.
QFont printFont(const TKzGrid &grid)
{
    QFont font = grid.font();
    font.setPointSizeF(9);
    return font;
}

QString printedCellText(const KzGridModel &model, int dataRow, int column)
{
    // In a check column any text other than exactly "True", an empty one included, prints as an
    // unticked box.
    QString t = model.cellText(dataRow, column);
    if (model.column(column).editor == KzGridEditor::Check)
        t = t == QLatin1String("True") ? QStringLiteral("☑") : QStringLiteral("☐");
    return t;
}

// Each shown column, in the order the user sees them, at the width its
// caption and its widest cell need (at least kMinColumnMm), in device pixels
// of `device`. The screen's widths are not kept: they would cut the names.
QList<PrintColumn> naturalColumns(const TKzGrid &grid, const QPaintDevice &device)
{
    const KzGridModel &model = *grid.model();
    const QHeaderView *header = grid.view()->horizontalHeader();
    const QFont font = printFont(grid);
    QFont bold = font;
    // Captions and the grid footer are drawn bold, which is wider, so they are measured bold too.
    bold.setBold(true);
    const QFontMetricsF text(font, &device);
    const QFontMetricsF caption(bold, &device);
    // Device pixels per millimetre: at 300 dpi 300 / 25.4 = 11.8.
    const double mm = device.logicalDpiX() / 25.4;
    // One millimetre for each side of the cell; kzRenderGrid() takes the same amount off again
    // when it draws the text.
    const double pad = 2.0 * mm;
    const KzDataSet *ds = model.dataSet();
    const std::vector<KzGridRow> rows = model.expandedRows();

    QList<PrintColumn> columns;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c))
            continue;
        // The width starts at the minimum or the caption, whichever is larger, and from here on
        // only grows.
        double w =
            std::max(kMinColumnMm * mm, caption.horizontalAdvance(model.headerData(c, Qt::Horizontal).toString()));
        // Group title rows are not measured: they are drawn across the whole page, so a long title
        // must not widen a single column.
        for (const KzGridRow &r : rows) {
            if (r.kind == KzGridRowKind::Data)
                w = std::max(w, text.horizontalAdvance(printedCellText(model, r.index, c)));
            else if (r.kind == KzGridRowKind::GroupFooter)
                w = std::max(w, text.horizontalAdvance(model.groupFooterText(r.index, c)));
        }
        if (grid.footerVisible())
            w = std::max(w, caption.horizontalAdvance(model.footerText(c)));
        const int field = model.fieldOf(c);
        // A column without a data set or a field behind it counts as text and is aligned left.
        const KzFieldType type = ds && field >= 0 ? ds->FieldDefs()[field].type : KzFieldType::String;
        const bool numeric = type == KzFieldType::Smallint || type == KzFieldType::Integer
            || type == KzFieldType::Largeint || type == KzFieldType::Float || type == KzFieldType::Currency;
        columns.append({c, w + pad, numeric ? Qt::AlignRight : Qt::AlignLeft});
    }
    return columns;
}

// Splits the columns into runs that fit `pageWidth`, as a spreadsheet prints
// a wide sheet; a column wider than a page gets a page of its own (and its
// longest texts cut). Each run's spare width is shared out by width.
QList<ColumnBand> columnBands(const QList<PrintColumn> &columns, double pageWidth)
{
    // With a page width of 100, columns of 60, 30 and 50 give the bands 60 + 30 and 50, because 90
    // + 50 is over 100. Stretched by 100 / 90 and 100 / 50 they become 66.7 + 33.3 and 100.
    QList<ColumnBand> bands;
    ColumnBand band;
    double used = 0;
    for (PrintColumn c : columns) {
        c.width = std::min(c.width, pageWidth);
        if (!band.isEmpty() && used + c.width > pageWidth) {
            bands.append(band);
            band.clear();
            used = 0;
        }
        band.append(c);
        used += c.width;
    }
    // A grid with no shown column still gets one empty band, so there is a page to carry the title
    // and the group rows.
    if (!band.isEmpty() || bands.isEmpty())
        bands.append(band);
    for (ColumnBand &b : bands) {
        double sum = 0;
        for (const PrintColumn &c : b)
            sum += c.width;
        // The empty band has no width to share out, and the division below needs a sum above zero.
        if (sum <= 0)
            continue;
        const double stretch = pageWidth / sum;
        for (PrintColumn &c : b)
            c.width *= stretch;
    }
    return bands;
}

// Where things go on one sheet of paper of the printer's page layout.
struct PageGeometry
{
    QRectF paper;
    QRectF body;
    double mm;
    double rowHeight;
    int rowsPerPage;
};

// Works on the full sheet, with the origin at the paper's corner. The horizontal resolution serves
// for heights as well.
PageGeometry pageGeometry(const QPageLayout &layout, const QPaintDevice &device, const QFont &font)
{
    PageGeometry g;
    const int dpi = device.logicalDpiX();
    g.paper = QRectF(layout.fullRectPixels(dpi));
    g.mm = dpi / 25.4;
    g.body = g.paper.adjusted(kMarginMm * g.mm, kMarginMm * g.mm, -kMarginMm * g.mm, -kMarginMm * g.mm);
    // Half a font height of air is added to each line. A body 1000 high with lines of 30 then
    // holds int((1000 - 30) / 30) = 32 rows under the captions.
    g.rowHeight = QFontMetricsF(font, &device).height() * 1.5;
    // One line of every page holds the captions.
    g.rowsPerPage = std::max(1, int((g.body.height() - g.rowHeight) / g.rowHeight));
    return g;
}

int rowPageCount(const TKzGrid &grid, int rowsPerPage)
{
    // The grid footer takes a line of its own. 64 rows and a footer at 32 rows a page are (65 +
    // 31) / 32 = 3 pages, the last holding just the footer. An empty grid still makes one page.
    const int lines = int(grid.model()->expandedRows().size()) + (grid.footerVisible() ? 1 : 0);
    return std::max(1, (lines + rowsPerPage - 1) / rowsPerPage);
}

// The columns come in already measured, because their natural widths do not depend on the
// orientation; only the bands and the rows per page do.
int pageCount(const TKzGrid &grid, const QList<PrintColumn> &columns, const QPageLayout &layout,
              const QPaintDevice &device)
{
    const PageGeometry g = pageGeometry(layout, device, printFont(grid));
    return int(columnBands(columns, g.body.width()).size()) * rowPageCount(grid, g.rowsPerPage);
}
} // namespace

void kzSetupGridPrinter(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    // In full-page mode the painter's origin is the paper's corner, not that of the printable
    // area. pageGeometry() counts its margins from there, so without this everything would be
    // shifted.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

void kzChooseGridOrientation(const TKzGrid &grid, QPrinter &printer)
{
    const QList<PrintColumn> columns = naturalColumns(grid, printer);
    // Both layouts are copies: the printer keeps its own until the page counts have been compared.
    QPageLayout portrait = printer.pageLayout();
    portrait.setOrientation(QPageLayout::Portrait);
    QPageLayout landscape = portrait;
    landscape.setOrientation(QPageLayout::Landscape);
    const bool wide = pageCount(grid, columns, landscape, printer) < pageCount(grid, columns, portrait, printer);
    printer.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
}

int kzRenderGrid(const TKzGrid &grid, QPrinter &printer, const QString &title)
{
    const KzGridModel &model = *grid.model();
    const QFont font = printFont(grid);
    // Measured and divided anew on each call, because paper and orientation may have changed in
    // the preview since the last one.
    const QList<PrintColumn> natural = naturalColumns(grid, printer);
    const PageGeometry g = pageGeometry(printer.pageLayout(), printer, font);
    const QList<ColumnBand> bands = columnBands(natural, g.body.width());
    const int rowPages = rowPageCount(grid, g.rowsPerPage);
    const int pages = rowPages * int(bands.size());
    const std::vector<KzGridRow> rows = model.expandedRows();
    const bool footer = grid.footerVisible();
    // Half of the 2 mm that naturalColumns() added to the width.
    const double pad = 1.0 * g.mm;
    const QRectF &body = g.body;
    const double rowHeight = g.rowHeight;

    QPainter p;
    // Thrown before any page is drawn; the caller has to catch it.
    if (!p.begin(&printer))
        throw KzError(kzUiText(QStringLiteral("KzGrid_PrintFailed")));
    p.setFont(font);

    // Draws one line of a band's cells, asking `text` for each by the model's column. It leaves
    // the painter with the plain font and a black pen, which the texts drawn directly below rely
    // on.
    auto drawCells = [&](const ColumnBand &band, double y, const std::function<QString(int)> &text, bool bold,
                         bool shade) {
        double x = body.left();
        QFont f = font;
        f.setBold(bold);
        p.setFont(f);
        if (shade)
            p.fillRect(QRectF(body.left(), y, body.width(), rowHeight), QColor(235, 235, 235));
        for (const PrintColumn &c : band) {
            const QRectF cell(x + pad, y, c.width - 2 * pad, rowHeight);
            // Bold lines, the captions and the grid footer, are set left whatever the column's own
            // alignment.
            const int flags = (bold ? Qt::AlignLeft : c.align) | Qt::AlignVCenter;
            // int() rounds the cell's width down; the extra pixel makes up for it, so that a text
            // measured to fit exactly is not shortened.
            p.drawText(cell, flags, p.fontMetrics().elidedText(text(c.column), Qt::ElideRight, int(cell.width()) + 1));
            p.setPen(QColor(160, 160, 160));
            p.drawLine(QPointF(x, y + rowHeight), QPointF(x + c.width, y + rowHeight));
            p.setPen(Qt::black);
            x += c.width;
        }
        p.setFont(font);
    };

    // Across, then down: the pages of one block of rows carry its columns
    // in order before the next block starts.
    int page = 0;
    for (int block = 0; block < rowPages; ++block) {
        // At 32 rows a page, block 2 starts at row 64. Each band of the block begins again from
        // this row.
        const size_t first = size_t(block) * size_t(g.rowsPerPage);
        for (const ColumnBand &band : bands) {
            // begin() has already opened the first page; asking for a new one there would leave a
            // blank sheet in front.
            if (++page > 1)
                printer.newPage();
            // Page header and footer, 6.35 mm from the edges.
            p.drawText(QRectF(body.left(), g.paper.top() + kHeaderMm * g.mm, body.width(), rowHeight), Qt::AlignCenter,
                       title);
            p.drawText(QRectF(body.left(), g.paper.bottom() - kHeaderMm * g.mm - rowHeight, body.width(), rowHeight),
                       Qt::AlignCenter, kzUiText(QStringLiteral("KzGrid_PrintPage")).arg(page).arg(pages));
            double y = body.top();
            drawCells(
                band, y, [&](int c) { return model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); }, true,
                true);
            y += rowHeight;
            for (size_t next = first; next < rows.size() && next < first + size_t(g.rowsPerPage); ++next) {
                const KzGridRow &r = rows[next];
                // A group's title belongs to no column: it runs across the page and is repeated on
                // the page of every band. Each level moves it 12 device pixels to the right.
                if (r.kind == KzGridRowKind::Group) {
                    const int level = model.groups()[size_t(r.index)].level;
                    QFont f = font;
                    f.setBold(true);
                    p.setFont(f);
                    p.drawText(QRectF(body.left() + 2 + level * 12, y, body.width(), rowHeight),
                               Qt::AlignLeft | Qt::AlignVCenter, model.groupText(r.index));
                    p.setFont(font);
                } else if (r.kind == KzGridRowKind::GroupFooter) {
                    drawCells(
                        band, y, [&](int c) { return model.groupFooterText(r.index, c); }, false, true);
                } else if (r.kind == KzGridRowKind::Data) {
                    drawCells(
                        band, y, [&](int c) { return printedCellText(model, r.index, c); }, false, false);
                }
                y += rowHeight;
            }
            // The footer follows the last row, so only the last block has it, once in each band.
            // rowPageCount() counted this line, which is why there is room for it.
            if (block == rowPages - 1 && footer)
                drawCells(
                    band, y, [&](int c) { return model.footerText(c); }, true, true);
        }
    }
    // Painting has to end first: a PDF is complete only once the painter has finished.
    p.end();
    kzMendPrintedPdf(printer);
    return pages;
}

void PrintGrid(TKzGrid *grid, TDM_ClientGridUI *store)
{
    QPrinter printer(QPrinter::HighResolution);
    kzSetupGridPrinter(printer);
    kzChooseGridOrientation(*grid, printer);
    QPrintPreviewDialog preview(&printer, grid);
    // Without an owner form the page header stays empty.
    const QString title = grid->ownerForm() ? grid->ownerForm()->windowTitle() : QString();
    // The preview asks for painting again whenever its page settings change, and each time the
    // whole grid is rendered. Errors are caught here because an exception must not pass through
    // Qt's signal and event handling.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, grid, [grid, title](QPrinter *target) {
        try {
            kzRenderGrid(*grid, *target, title);
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    });
    preview.exec();
    // Done however the preview was closed, whether or not anything was printed; a failure is shown
    // and goes no further.
    if (store) {
        try {
            store->SavePrintSetting(grid->layoutName());
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    }
}
