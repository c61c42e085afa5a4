/*
 * Turns a prepared report into drawing calls, on any painter, on a printer or into a PDF file.
 * Printing and PDF writing take the same path: set the page layout, begin the painter, derive dots
 * per millimetre from the device's resolution, then draw page after page through one page routine.
 * Report coordinates are millimetres and are scaled just before drawing, so the same document fits
 * a screen and a printer. PDF output has its text map mended once the painter has ended.
 */
#include "client/report/KzReportPainter.h"

#include <QBuffer>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include "client/core/KzUiText.h"
#include "client/report/KzReport.h"
#include "client/widgets/KzPdfTextMap.h"
#include "common/types/KzError.h"

void kzInstallReportFontFallbacks()
{
    // A static initialised by a lambda: the substitutions are registered at the first call, and
    // later calls do nothing.
    static const bool installed = [] {
        const QString serif = QStringLiteral("Noto Serif CJK SC");
        const QString sans = QStringLiteral("Noto Sans CJK SC");
        for (const char16_t *family : {u"宋体", u"新宋体", u"仿宋", u"仿宋_GB2312", u"楷体", u"楷体_GB2312"})
            QFont::insertSubstitution(QString::fromUtf16(family), serif);
        for (const char *family : {"SimSun", "NSimSun", "FangSong", "KaiTi"})
            QFont::insertSubstitution(QLatin1String(family), serif);
        for (const char16_t *family : {u"黑体", u"微软雅黑", u"幼圆"})
            QFont::insertSubstitution(QString::fromUtf16(family), sans);
        for (const char *family : {"SimHei", "Microsoft YaHei"})
            QFont::insertSubstitution(QLatin1String(family), sans);
        return true;
    }();
    (void)installed;
}

// QPageSize describes paper upright, so a wide page is handed over turned, with the orientation
// carrying the rest: 297 x 210 becomes 210 x 297 plus Landscape. A document without a valid size
// gets A4 upright.
QPageLayout kzReportPageLayout(const KzReportDocument &doc)
{
    const QSizeF size = doc.pageSize.isValid() ? doc.pageSize : QSizeF(210, 297);
    const bool landscape = size.width() > size.height();
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

namespace {

QFont fontOf(const KzReportObject &o)
{
    QFont f(o.font.family);
    f.setPointSizeF(o.font.size);
    f.setBold(o.font.bold);
    f.setItalic(o.font.italic);
    f.setUnderline(o.font.underline);
    // Glyphs straight from the font's character map: substituted forms (the
    // CJK fonts' alternate digits after Latin letters) would lose their text
    // in the PDF's character map, and copying or searching a PDF would miss
    // them.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// A width of 0.25 mm at 10 dots per mm gives a 2.5 dot pen. The square cap runs half a pen width
// past the end points, so borders drawn side by side close at their corners.
QPen penOf(double widthMm, double dotsPerMm)
{
    QPen pen(Qt::black);
    pen.setWidthF(widthMm * dotsPerMm);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

} // namespace

void kzPaintReportPage(QPainter &painter, const KzReportDocument &doc, int page, double dotsPerMm)
{
    // A page number out of range draws nothing and is no error.
    if (page < 0 || page >= doc.pageCount())
        return;
    kzInstallReportFontFallbacks();
    // The object whose font the painter now holds. It starts empty on each page, because the
    // painter may arrive with some other font.
    const KzReportObject *lastFontObject = nullptr;
    auto scaled = [dotsPerMm](const QRectF &r) {
        return QRectF(r.left() * dotsPerMm, r.top() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm);
    };
    for (const KzReportItem &item : doc.pages[page]) {
        const KzReportObject &o = *item.object;
        const QRectF r = scaled(item.rect);
        switch (item.kind) {
        case KzReportObjectKind::Text: {
            if (!item.text.isEmpty()) {
                // Neighbouring texts mostly share one style: set the font only
                // when it changes.
                if (!lastFontObject || !(lastFontObject->font == o.font)) {
                    painter.setFont(fontOf(o));
                    lastFontObject = &o;
                }
                // Set again for each text: the borders of the item before may have left a wide
                // pen.
                painter.setPen(Qt::black);
                int flags = int(o.align);
                if (o.wrap)
                    flags |= Qt::TextWordWrap;
                painter.drawText(r, flags, item.text);
            }
            if (o.borders.size() == 4) {
                painter.setPen(penOf(o.lineWidth, dotsPerMm));
                // The text is already drawn, so a brush left in the painter would fill the box
                // over it.
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            } else if (!o.borders.isEmpty()) {
                painter.setPen(penOf(o.lineWidth, dotsPerMm));
                if (o.borders.contains(u'L'))
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (o.borders.contains(u'T'))
                    painter.drawLine(r.topLeft(), r.topRight());
                if (o.borders.contains(u'R'))
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (o.borders.contains(u'B'))
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
            break;
        }
        case KzReportObjectKind::Line:
            painter.setPen(penOf(o.lineWidth, dotsPerMm));
            // The line is the diagonal of its rectangle: height 0 makes it horizontal, width 0
            // vertical.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case KzReportObjectKind::Frame:
            painter.setPen(penOf(o.lineWidth, dotsPerMm));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case KzReportObjectKind::Image:
            if (!o.image.isNull())
                painter.drawImage(r, o.image);
            break;
        }
    }
}

void kzPaintReportPages(QPainter &painter, QPrinter &printer, const KzReportDocument &doc)
{
    // Resolution is in dots per inch and an inch has 25.4 mm: 254 dpi gives 10 dots per mm.
    const double dotsPerMm = printer.resolution() / 25.4;
    for (int i = 0; i < doc.pageCount(); ++i) {
        // A new page comes between pages, not after the last, so no blank sheet follows.
        if (i > 0)
            printer.newPage();
        kzPaintReportPage(painter, doc, i, dotsPerMm);
    }
}

void kzPrintReport(const KzReportDocument &doc, QPrinter &printer)
{
    printer.setFullPage(true);
    // Set before begin(), so that the first page already has this layout.
    printer.setPageLayout(kzReportPageLayout(doc));
    QPainter painter;
    if (!painter.begin(&printer))
        throw KzError(kzUiText(QStringLiteral("KzReport_CannotPrint")));
    kzPaintReportPages(painter, printer, doc);
    // The output is complete only after end(), so the mending has to follow it.
    painter.end();
    kzMendPrintedPdf(printer);
}

void kzWriteReportPdf(const KzReportDocument &doc, const QString &fileName, const QString &title)
{
    // QSaveFile writes beside the target and replaces it in commit(); a throw before that leaves
    // an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw KzError(kzUiText(QStringLiteral("KzReport_CannotWrite")).arg(fileName, file.errorString()));
    // Written whole first: its text map is mended before the file is.
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block: it is finished and gone before the buffer is read.
        QPdfWriter pdf(&written);
        pdf.setTitle(title);
        pdf.setCreator(QStringLiteral("KzClient"));
        pdf.setPageLayout(kzReportPageLayout(doc));
        const double dotsPerMm = pdf.resolution() / 25.4;
        QPainter painter;
        if (!painter.begin(&pdf))
            throw KzError(kzUiText(QStringLiteral("KzReport_CannotWrite")).arg(fileName, QString()));
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0)
                pdf.newPage();
            kzPaintReportPage(painter, doc, i, dotsPerMm);
        }
        painter.end();
    }
    const QByteArray mended = kzMendPdfTextMap(written.data());
    // A short write skips commit(), so the unfinished file is dropped.
    if (file.write(mended) != mended.size() || !file.commit())
        throw KzError(kzUiText(QStringLiteral("KzReport_CannotWrite")).arg(fileName, file.errorString()));
}
