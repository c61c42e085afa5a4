/*
 * Turns the report templates of a document type into menu actions. The type name selects the
 * templates when the menu is filled; the document itself is asked for when an action is triggered,
 * so the print uses what the editor holds at that moment.
 */
#include "client/widgets/KzPrintMenu.h"

#include <QAction>
#include <QMenu>

#include "client/core/DM_DataAccess.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

QString kzReportTypeName(KzPrintDocument document)
{
    switch (document) {
    case KzPrintDocument::Quote: return QStringLiteral("QuotePrint");
    case KzPrintDocument::Stock: return QStringLiteral("StockPrint");
    case KzPrintDocument::Stockback: return QStringLiteral("StockbackPrint");
    case KzPrintDocument::Redressal: return QStringLiteral("RedressalPrint");
    case KzPrintDocument::Sale: return QStringLiteral("Sale_OrderPrint");
    case KzPrintDocument::Saleback: return QStringLiteral("SalebackPrint");
    case KzPrintDocument::Envelope: return QStringLiteral("EnvelopePrint");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

void kzFillPrintMenu(QMenu &menu, KzPrintDocument document, std::function<KzPrintSource()> source)
{
    // Clearing first keeps a refill from doubling the entries, and leaves the menu empty when
    // there is no data access form.
    menu.clear();
    if (!DM_DataAccessForm)
        return;
    KzDataSet templates;
    templates.setData(DM_DataAccessForm->GetData(QStringLiteral("ReportManagerForm_GetReportByType"),
                                                 {QStringLiteral("ReportType_Name")}, {kzReportTypeName(document)}));
    for (templates.First(); !templates.Eof(); templates.Next()) {
        QAction *item = menu.addAction(kzFieldText(templates, QStringLiteral("Report_Name")));
        const QString reportId = kzFieldText(templates, QStringLiteral("Report_ID"));
        item->setData(reportId);
        // The report id is captured by value because the templates dataset is gone once this
        // function returns.
        kzConnectCommand(item, &QAction::triggered, &menu, [document, reportId, source] {
            const KzPrintSource s = source();
            // Without a head or line dataset nothing is printed; a missing grid only means an
            // empty sort list.
            if (!s.head || !s.lines)
                return;
            KzReportFace::get().Print(document, *s.head, *s.lines, reportId,
                                      s.grid ? s.grid->sortFields() : QList<KzSortField>());
        });
    }
}
