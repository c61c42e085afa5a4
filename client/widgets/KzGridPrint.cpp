#include "client/widgets/KzGridPrint.h"

#include <QHeaderView>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "client/core/DM_ClientGridUI.h"
#include "client/core/DM_Root.h"
#include "client/widgets/KzGrid.h"
#include "common/types/KzError.h"

namespace {
constexpr double kMarginMm = 12.7;
constexpr double kHeaderMm = 6.35;

struct PrintColumn
{
    int column;
    double width;
    Qt::Alignment align;
};
} // namespace

void kzSetupGridPrinter(QPrinter &printer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

int kzRenderGrid(const TKzGrid &grid, QPrinter &printer, const QString &title)
{
    const KzGridModel &model = *grid.model();
    const QHeaderView *header = grid.view()->horizontalHeader();
    QPainter p;
    if (!p.begin(&printer))
        throw KzError(kzUiText(QStringLiteral("KzGrid_PrintFailed")));
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double mm = printer.resolution() / 25.4;
    const QRectF body = paper.adjusted(kMarginMm * mm, kMarginMm * mm, -kMarginMm * mm, -kMarginMm * mm);
    QFont font = grid.font();
    font.setPointSizeF(9);
    p.setFont(font);
    const double rowHeight = p.fontMetrics().height() * 1.5;
    const double pad = 1.0 * mm;

    QList<PrintColumn> columns;
    double total = 0;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (header->isSectionHidden(c))
            continue;
        const double w = std::max(20, model.column(c).width) * printer.resolution() / 96.0;
        const KzDataSet *ds = model.dataSet();
        const int field = model.fieldOf(c);
        const KzFieldType type = ds && field >= 0 ? ds->FieldDefs()[field].type : KzFieldType::String;
        const bool numeric = type == KzFieldType::Smallint || type == KzFieldType::Integer ||
                             type == KzFieldType::Largeint || type == KzFieldType::Float || type == KzFieldType::Currency;
        columns.append({c, w, numeric ? Qt::AlignRight : Qt::AlignLeft});
        total += w;
    }
    const double scale = total > body.width() ? body.width() / total : 1.0;
    for (PrintColumn &c : columns)
        c.width *= scale;

    const std::vector<KzGridRow> rows = model.expandedRows();
    bool footer = grid.footerVisible();
    const int perPage = std::max(1, int((body.height() - rowHeight) / rowHeight));
    const int lines = int(rows.size()) + (footer ? 1 : 0);
    const int pages = std::max(1, (lines + perPage - 1) / perPage);

    auto drawCells = [&](double y, const std::function<QString(int)> &text, bool bold, bool shade) {
        double x = body.left();
        QFont f = font;
        f.setBold(bold);
        p.setFont(f);
        if (shade)
            p.fillRect(QRectF(body.left(), y, total * scale, rowHeight),
                       QColor(235, 235, 235));
        for (const PrintColumn &c : columns) {
            const QRectF cell(x + pad, y, c.width - 2 * pad, rowHeight);
            const int flags = (bold ? Qt::AlignLeft : c.align) | Qt::AlignVCenter;
            p.drawText(cell, flags, p.fontMetrics().elidedText(text(c.column), Qt::ElideRight, int(cell.width())));
            p.setPen(QColor(160, 160, 160));
            p.drawLine(QPointF(x, y + rowHeight), QPointF(x + c.width, y + rowHeight));
            p.setPen(Qt::black);
            x += c.width;
        }
        p.setFont(font);
    };

    size_t next = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            printer.newPage();
        // Page header and footer, 6.35 mm from the edges.
        p.drawText(QRectF(body.left(), paper.top() + kHeaderMm * mm, body.width(), rowHeight), Qt::AlignCenter, title);
        p.drawText(QRectF(body.left(), paper.bottom() - kHeaderMm * mm - rowHeight, body.width(), rowHeight),
                   Qt::AlignCenter,
                   kzUiText(QStringLiteral("KzGrid_PrintPage")).arg(page).arg(pages));
        double y = body.top();
        drawCells(y, [&](int c) { return model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); }, true, true);
        y += rowHeight;
        for (int line = 0; line < perPage && next < rows.size(); ++line, ++next) {
            const KzGridRow &r = rows[next];
            if (r.kind == KzGridRowKind::Group) {
                const int level = model.groups()[size_t(r.index)].level;
                QFont f = font;
                f.setBold(true);
                p.setFont(f);
                p.drawText(QRectF(body.left() + 2 + level * 12, y, body.width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           model.groupText(r.index));
                p.setFont(font);
            } else if (r.kind == KzGridRowKind::GroupFooter) {
                drawCells(y, [&](int c) { return model.groupFooterText(r.index, c); }, false, true);
            } else if (r.kind == KzGridRowKind::Data) {
                drawCells(y, [&](int c) {
                    QString t = model.cellText(r.index, c);
                    if (model.column(c).editor == KzGridEditor::Check)
                        t = t == QLatin1String("True") ? QStringLiteral("☑") : QStringLiteral("☐");
                    return t;
                }, false, false);
            }
            y += rowHeight;
        }
        if (page == pages && footer)
            drawCells(y, [&](int c) { return model.footerText(c); }, true, true);
    }
    p.end();
    return pages;
}

void PrintGrid(TKzGrid *grid, TDM_ClientGridUI *store)
{
    QPrinter printer(QPrinter::HighResolution);
    kzSetupGridPrinter(printer);
    QPrintPreviewDialog preview(&printer, grid);
    const QString title = grid->ownerForm() ? grid->ownerForm()->windowTitle() : QString();
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, grid, [grid, title](QPrinter *target) {
        try {
            kzRenderGrid(*grid, *target, title);
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    });
    preview.exec();
    if (store) {
        try {
            store->SavePrintSetting(grid->layoutName());
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    }
}
