#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "client/faces/KzReportServices.h"
#include "client/report/Report_Root.h"
#include "common/dataset/KzDataSet.h"

// One field of a print module's dictionary: the field and the key of its
// UI text. No key: hidden (an empty alias keeps it out of the designer).
struct KzPrintField
{
    const char *field;
    const char *key = nullptr;
};

// What tells the six print modules apart: their report type, template file,
// the component and link names of the head and line datasets with their keys,
// the dictionary, and the queries that give the designer the fields.
struct KzPrintDocumentKind
{
    KzPrintDocument document;
    const char *reportType;   // "Sale_OrderPrint"
    const char *templateFile; // "Sale.frf"
    const char *headName;     // "Sale_OrderDataSet"
    const char *headLink;     // "fr_Sale_OrderDataSet"
    const char *lineName;
    const char *lineLink;
    const char *headKey; // "Sale_Order_ID"
    const char *lineKey;
    const char *headAliasKey; // "ReportForm_SaleMain"
    const char *lineAliasKey;
    // CurrencyFormat is offered with the system option UseMoneyType only.
    bool currencyFormat;
    QList<KzPrintField> headFields;
    QList<KzPrintField> lineFields;
    // The designer's queries: the head list (its where-parameter and custom
    // parameters get fresh GUIDs, so no row arrives) and the lines.
    const char *headQuery;
    const char *headWhere; // empty: none
    QList<const char *> headParams;
    const char *lineQuery;
    const char *lineWhere;
};

const KzPrintDocumentKind &kzPrintDocumentKind(KzPrintDocument document);

// A print module: the copies of a document's head and lines registered with
// the report engine under the kind's names, the field dictionary, and the
// print and design of one call. Created without owner for one call.
class KzDocumentPrintForm : public TReport_RootForm
{
    Q_OBJECT
public:
    explicit KzDocumentPrintForm(KzPrintDocument document);

    const KzPrintDocumentKind &kind() const { return m_kind; }
    // The head copy (the caller's list, standing on the document) and the
    // line copy, under the kind's component names.
    KzDataSet HeadDataSet;
    KzDataSet LineDataSet;
    // The template to print.
    QString ReportID;
    // The system option as the module was created: CurrencyFormat is
    // offered (with its text) only when on.
    bool UseMoneyType = false;

    void InitVarint() override;

    // Copies the caller's datasets, orders the lines like the grid and
    // previews them on the template `Report_ID` (or writes `pdfFile`, when
    // given, instead of showing the preview).
    void PrintDocument(const KzDataSet &MainDataSet, const KzDataSet &DetailDataSet, const QString &Report_ID,
                       const QList<KzSortField> &sortedColumns, const QString &pdfFile = QString());
    // Gives the datasets their fields and no rows, and designs `ReportBody`.
    void DesignDocument(QByteArray &ReportBody);

private:
    const KzPrintDocumentKind &m_kind;
};

// The class-level entry points of one kind, as the editors and the
// report-template manager call them.
template <KzPrintDocument Document>
class KzDocumentPrintModule : public KzDocumentPrintForm
{
public:
    KzDocumentPrintModule() : KzDocumentPrintForm(Document) {}
    static void Print(const KzDataSet &MainDataSet, const KzDataSet &DetailDataSet, const QString &Report_ID,
                      const QList<KzSortField> &sortedColumns = {})
    {
        KzDocumentPrintModule module;
        module.PrintDocument(MainDataSet, DetailDataSet, Report_ID, sortedColumns);
    }
    static void Design(QByteArray &ReportBody)
    {
        KzDocumentPrintModule module;
        module.DesignDocument(ReportBody);
    }
};

using TReport_QuoteForm = KzDocumentPrintModule<KzPrintDocument::Quote>;
using TReport_StockForm = KzDocumentPrintModule<KzPrintDocument::Stock>;
using TReport_StockbackForm = KzDocumentPrintModule<KzPrintDocument::Stockback>;
using TReport_RedressalForm = KzDocumentPrintModule<KzPrintDocument::Redressal>;
using TReport_SaleForm = KzDocumentPrintModule<KzPrintDocument::Sale>;
using TReport_SalebackForm = KzDocumentPrintModule<KzPrintDocument::Saleback>;
