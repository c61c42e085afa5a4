/*
 * Flattens a prepared report once into plain per-page records, then replays them to a PDF file on
 * each write. The constructor does all the reading of report items and the font setup, so a loop
 * around write times only painting and PDF output. The records hold values, so the report need not
 * outlive the object.
 */
#pragma once

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QRectF>
#include <QString>

#include "client/report/KzReport.h"
#include "client/report/KzReportPainter.h"

// The texts and rules of a prepared report at their places, drawn straight
// on a QPdfWriter: what the PDF costs without our layer. The benches of the
// printed documents set it beside their own print.
class KzDirectPdf
{
public:
    explicit KzDirectPdf(const KzReportDocument &doc) : m_layout(kzReportPageLayout(doc))
    {
        for (const auto &page : doc.pages) {
            QList<Text> texts;
            for (const KzReportItem &item : page)
                texts.append({item.rect, item.text, int(item.object->align), item.object->font.bold,
                              item.object->font.size, !item.object->borders.isEmpty()});
            m_pages.append(texts);
        }
        kzInstallReportFontFallbacks();
    }

    void write(const QString &file) const
    {
        QPdfWriter pdf(file);
        pdf.setPageLayout(m_layout);
        // Item places are taken as millimetres: at 1200 dpi one is about 47.2 dots, and the 0.2 mm
        // pen about 9.4.
        const double dpm = pdf.resolution() / 25.4;
        QPainter p(&pdf);
        QFont font(QStringLiteral("宋体"));
        font.setStyleStrategy(QFont::PreferNoShaping);
        QPen pen(Qt::black);
        pen.setWidthF(0.2 * dpm);
        for (int i = 0; i < m_pages.size(); ++i) {
            // The writer already stands on its first page; a break for page 0 would leave a blank
            // one in front.
            if (i > 0)
                pdf.newPage();
            for (const Text &t : m_pages[i]) {
                const QRectF r(t.rect.left() * dpm, t.rect.top() * dpm, t.rect.width() * dpm, t.rect.height() * dpm);
                if (!t.text.isEmpty()) {
                    font.setPointSizeF(t.size);
                    font.setBold(t.bold);
                    p.setFont(font);
                    p.setPen(Qt::black);
                    p.drawText(r, t.flags, t.text);
                }
                // One border is enough for a full rectangle. Text and rules share the painter's
                // pen, so each sets its own.
                if (t.ruled) {
                    p.setPen(pen);
                    p.drawRect(r);
                }
            }
        }
    }

private:
    struct Text
    {
        QRectF rect;
        QString text;
        int flags;
        bool bold;
        double size;
        bool ruled;
    };
    QPageLayout m_layout;
    QList<QList<Text>> m_pages;
};
