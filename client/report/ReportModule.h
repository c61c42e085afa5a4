#pragma once

#include "client/faces/KzReportServices.h"

// The report module's answer to the print face: each call creates the print
// module of the document for that call alone.
class KzReportModuleServices : public IKzReportServices
{
public:
    void Print(KzPrintDocument document, const KzDataSet &MainDataSet, const KzDataSet &DetailDataSet,
               const QString &Report_ID, const QList<KzSortField> &sortedColumns) override;
    void Design(KzPrintDocument document, QByteArray &ReportBody) override;
    void PrintEnvelopes(const KzDataSet &Customers, const KzDataSet &SelfInfo, const QString &Report_ID,
                        const QString &Former, const QString &ContactName) override;
    void PrintToFile(const QString &pdfFile) override { m_pdfFile = pdfFile; }

private:
    QString m_pdfFile;
};

// Installs the print modules behind the print face.
void kzRegisterReportModule();
