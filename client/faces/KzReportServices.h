#pragma once

#include "client/faces/KzFace.h"
#include "common/dataset/KzDataSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the editors of the order documents and the report-template manager
// call of the report module: the print of one document through a chosen
// template, and the design of a template of a document's type. The report
// module installs its implementation at registration; the stand-in answers
// the tests of callers (it keeps a line per call and prints nothing).

// The printable documents, one print module each.
enum class KzPrintDocument {
    Quote,     // "QuotePrint"
    Stock,     // "StockPrint"
    Stockback, // "StockbackPrint"
    Redressal, // "RedressalPrint"
    Sale,      // "Sale_OrderPrint"
    Saleback,  // "SalebackPrint"
    Envelope,  // "EnvelopePrint" (report type 6): designed here, printed by PrintEnvelopes
};

class IKzReportServices
{
public:
    virtual ~IKzReportServices() = default;
    // Prints the document `MainDataSet` stands on, with the lines of
    // `DetailDataSet` in the order of `sortedColumns` (the editor's line grid;
    // empty: the dataset's order), through the template `Report_ID`: the
    // modal preview, or the file PrintToFile named. The caller's datasets are
    // copied, never changed. KzError (Chinese) when the template is missing,
    // empty or unreadable; nothing is shown then.
    virtual void Print(KzPrintDocument document, const KzDataSet &MainDataSet, const KzDataSet &DetailDataSet,
                       const QString &Report_ID, const QList<KzSortField> &sortedColumns) = 0;
    // Opens the designer (modal) on `ReportBody`, a template of the document's
    // type; each save in the designer puts the template into `ReportBody`.
    virtual void Design(KzPrintDocument document, QByteArray &ReportBody) = 0;
    // Prints one envelope per row of `Customers` (the customer search's
    // columns) through the template `Report_ID`, the sender's company from the
    // first row of `SelfInfo`: a row without contact shows `Former`, the
    // sender's name is `ContactName`. The modal preview, or the file
    // PrintToFile named; the caller's rows are not changed. KzError (Chinese)
    // when the template is missing, empty or unreadable.
    virtual void PrintEnvelopes(const KzDataSet &Customers, const KzDataSet &SelfInfo, const QString &Report_ID,
                                const QString &Former, const QString &ContactName) = 0;
    // While set, prints are written to this PDF file instead of previewed
    // (a scripted run prints so); empty: the preview again.
    virtual void PrintToFile(const QString &pdfFile) = 0;
};

class KzReportServicesStandIn : public IKzReportServices
{
public:
    void Print(KzPrintDocument document, const KzDataSet &MainDataSet, const KzDataSet &DetailDataSet,
               const QString &Report_ID, const QList<KzSortField> &sortedColumns) override;
    void Design(KzPrintDocument document, QByteArray &ReportBody) override;
    void PrintEnvelopes(const KzDataSet &Customers, const KzDataSet &SelfInfo, const QString &Report_ID,
                        const QString &Former, const QString &ContactName) override;
    void PrintToFile(const QString &pdfFile) override;

    // One line per call ("Print 4 REPORT-ID", "Design 4", "PrintEnvelopes 3 REPORT-ID",
    // "PrintToFile FILE").
    QStringList calls;
    // Shows that printing is not there yet (the program installs the module).
    std::function<void()> presenter;
};

// The installed implementation, or the stand-in (see KzFace).
using KzReportFace = KzFace<IKzReportServices, KzReportServicesStandIn>;
