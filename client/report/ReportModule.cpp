/*
 * Routes print and design requests by kind of document, envelopes to TReport_EnvelopeForm and the
 * others to KzDocumentPrintForm, and passes prints the PDF name last given to PrintToFile.
 */
#include "client/report/ReportModule.h"

#include "client/core/KzUiText.h"
#include "client/report/KzDocumentPrint.h"
#include "client/report/Report_Envelope.h"
#include "common/types/KzError.h"

void KzReportModuleServices::Print(KzPrintDocument document, const KzDataSet &MainDataSet,
                                   const KzDataSet &DetailDataSet, const QString &Report_ID,
                                   const QList<KzSortField> &sortedColumns)
{
    if (document == KzPrintDocument::Envelope) // envelopes print through PrintEnvelopes
        throw KzError(kzUiText(QStringLiteral("Report_RootForm_NoReport")));
    KzDocumentPrintForm module(document);
    // The PDF name stays set between calls, so it applies to each later print until PrintToFile is
    // given another.
    module.PrintDocument(MainDataSet, DetailDataSet, Report_ID, sortedColumns, m_pdfFile);
}

void KzReportModuleServices::Design(KzPrintDocument document, QByteArray &ReportBody)
{
    if (document == KzPrintDocument::Envelope) {
        TReport_EnvelopeForm::Design(ReportBody);
        return;
    }
    KzDocumentPrintForm module(document);
    module.DesignDocument(ReportBody);
}

void KzReportModuleServices::PrintEnvelopes(const KzDataSet &Customers, const KzDataSet &SelfInfo,
                                            const QString &Report_ID, const QString &Former, const QString &ContactName)
{
    TReport_EnvelopeForm::Print(Customers, SelfInfo, Report_ID, Former, ContactName, m_pdfFile);
}

void kzRegisterReportModule()
{
    // install gets a pointer, so the object is static: it must exist for as long as the face may
    // use it.
    static KzReportModuleServices services;
    KzReportFace::install(&services);
}
