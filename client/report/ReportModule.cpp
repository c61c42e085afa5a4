#include "client/report/ReportModule.h"

#include "client/report/KzDocumentPrint.h"

void KzReportModuleServices::Print(KzPrintDocument document, const KzDataSet &MainDataSet,
                                   const KzDataSet &DetailDataSet, const QString &Report_ID,
                                   const QList<KzSortField> &sortedColumns)
{
    KzDocumentPrintForm module(document);
    module.PrintDocument(MainDataSet, DetailDataSet, Report_ID, sortedColumns, m_pdfFile);
}

void KzReportModuleServices::Design(KzPrintDocument document, QByteArray &ReportBody)
{
    KzDocumentPrintForm module(document);
    module.DesignDocument(ReportBody);
}

void kzRegisterReportModule()
{
    static KzReportModuleServices services;
    KzReportFace::install(&services);
}
