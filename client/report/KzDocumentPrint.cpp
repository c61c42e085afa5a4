#include "client/report/KzDocumentPrint.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/report/KzReport.h"
#include "client/report/KzReportPainter.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

// The aliases of one dataset's fields. A field the dataset lacks gets no
// alias: a template that prints it stops with the engine's unknown-name
// message, while the documents without it still print.
void aliasFields(KzReportDictionary &d, const QString &dataSet, const KzDataSet &rows,
                 const QList<KzPrintField> &fields, bool currencyFormat, bool useMoneyType)
{
    for (const KzPrintField &f : fields) {
        const QString field = latin(f.field);
        if (f.key && rows.Active() && rows.fieldIndex(field) < 0)
            continue;
        d.setAlias(dataSet + u'.' + field, f.key ? kzUiText(latin(f.key)) : QString());
    }
    if (currencyFormat)
        d.setAlias(dataSet + QStringLiteral(".CurrencyFormat"),
                   useMoneyType ? kzUiText(QStringLiteral("MainForm_CurrencyFormat")) : QString());
}

// Orders the lines as the grid shows them and keeps that order as the rows'
// own, without an index: the blank rows that fill the last page are then
// appended after the lines whatever the sort (under a sort index, a blank
// row sorts among them).
void orderLikeGrid(KzDataSet &lines, const QList<KzSortField> &sortedColumns)
{
    if (sortedColumns.isEmpty() || lines.IsEmpty())
        return;
    SortLikeGridView(lines, sortedColumns);
    KzDataPacket ordered;
    ordered.fields = lines.FieldDefs();
    for (lines.First(); !lines.Eof(); lines.Next()) {
        KzRow row;
        for (int i = 0; i < lines.FieldCount(); ++i)
            row << lines.Fields(i).Value();
        ordered.rows.append(row);
    }
    lines.setIndex(QString(), {});
    lines.setData(ordered);
}

} // namespace

KzDocumentPrintForm::KzDocumentPrintForm(KzPrintDocument document)
    : UseMoneyType(kzUseMoneyType()), m_kind(kzPrintDocumentKind(document))
{
    ReportFile = GetTempDir() + latin(m_kind.templateFile);
    frReport1->addDataSet(latin(m_kind.headName), &HeadDataSet, latin(m_kind.headLink));
    frReport1->addDataSet(latin(m_kind.lineName), &LineDataSet, latin(m_kind.lineLink));
}

void KzDocumentPrintForm::InitVarint()
{
    KzReportDictionary &d = frReport1->FieldAliases;
    d.clear();
    const QString head = kzUiText(latin(m_kind.headAliasKey));
    const QString lines = kzUiText(latin(m_kind.lineAliasKey));
    d.setAlias(latin(m_kind.headName), head);
    d.setAlias(latin(m_kind.lineName), lines);
    aliasFields(d, latin(m_kind.headName), HeadDataSet, m_kind.headFields, m_kind.currencyFormat, UseMoneyType);
    aliasFields(d, latin(m_kind.lineName), LineDataSet, m_kind.lineFields, false, false);
    d.setAlias(latin(m_kind.headLink), head);
    d.setAlias(latin(m_kind.lineLink), lines);
}

void KzDocumentPrintForm::PrintDocument(const KzDataSet &MainDataSet, const KzDataSet &DetailDataSet,
                                        const QString &Report_ID, const QList<KzSortField> &sortedColumns,
                                        const QString &pdfFile)
{
    ReportID = Report_ID;
    CloneDataSet(HeadDataSet, MainDataSet, latin(m_kind.headKey));
    CloneDataSet(LineDataSet, DetailDataSet, latin(m_kind.lineKey));
    orderLikeGrid(LineDataSet, sortedColumns);
    LineDataSet.First();
    if (pdfFile.isEmpty()) {
        Preview(ReportID, LineDataSet);
        return;
    }
    PrepareFromTemplate(ReportID, LineDataSet);
    kzWriteReportPdf(frReport1->prepared(), pdfFile, kzUiText(latin(m_kind.headAliasKey)));
}

void KzDocumentPrintForm::DesignDocument(QByteArray &ReportBody)
{
    QVariantList params;
    QVariantList values;
    if (*m_kind.headWhere) {
        params << latin(m_kind.headWhere);
        values << NewGUIDText();
    }
    QStringList custom;
    QVariantList customValues;
    for (const char *name : m_kind.headParams) {
        custom << latin(name);
        // The scope parameters are literals; the keyword is matched with like.
        static const QStringList keywords = {QStringLiteral("&str"), QStringLiteral("&keyword"), QStringLiteral("&kw")};
        const bool keyword = keywords.contains(custom.last());
        customValues << (keyword ? NewGUIDText() : TDM_ClientForm::QuotedLiteral(NewGUIDText()));
    }
    HeadDataSet.setData(
        DM_DataAccessForm->GetData(latin(m_kind.headQuery), params, values, custom.join(u','), customValues));
    LineDataSet.setData(
        DM_DataAccessForm->GetData(latin(m_kind.lineQuery), {latin(m_kind.lineWhere)}, {NewGUIDText()}));
    DesignReport(ReportBody);
}
