/*
 * Records report calls as text lines; printing and designing then run presenter when one is set,
 * after the line is already in calls.
 */
#include "client/faces/KzReportServices.h"

void KzReportServicesStandIn::Print(KzPrintDocument document, const KzDataSet &, const KzDataSet &,
                                    const QString &Report_ID, const QList<KzSortField> &)
{
    calls.append(QStringLiteral("Print %1 %2").arg(int(document)).arg(Report_ID));
    if (presenter)
        presenter();
}

// The template bytes are not touched, so the caller keeps what it passed.
void KzReportServicesStandIn::Design(KzPrintDocument document, QByteArray &)
{
    calls.append(QStringLiteral("Design %1").arg(int(document)));
    if (presenter)
        presenter();
}

void KzReportServicesStandIn::PrintEnvelopes(const KzDataSet &Customers, const KzDataSet &, const QString &Report_ID,
                                             const QString &, const QString &)
{
    // The row count stands for the customers: three rows give "PrintEnvelopes 3" and the
    // template's ID.
    calls.append(QStringLiteral("PrintEnvelopes %1 %2").arg(Customers.RecordCount()).arg(Report_ID));
    if (presenter)
        presenter();
}

void KzReportServicesStandIn::PrintToFile(const QString &pdfFile)
{
    calls.append(QStringLiteral("PrintToFile ") + pdfFile);
}
