#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"

class KzDataSet;
class KzReport;
class KzReportDesigner;
class Tprintview;

// The base of the print modules: the report engine and designer, the design
// of a template held in a stream with write-back on every save, the copy of
// the caller's datasets, the filling of the last page with blank rows and
// the set-up of the preview window.
//
// A print module registers its datasets with frReport1->addDataSet (component
// name, dataset, report-link name) in its constructor, sets ReportFile, and
// overrides InitVarint to fill frReport1->FieldAliases.
class TReport_RootForm : public TDM_RootForm
{
    Q_OBJECT
public:
    explicit TReport_RootForm(QObject *owner = nullptr);
    ~TReport_RootForm() override;

    KzReport *frReport1 = nullptr;
    // Open while DesignReport runs.
    KzReportDesigner *frDesigner1 = nullptr;
    // The stream being designed; the caller's, not owned.
    QByteArray *FReportData = nullptr;
    // The working report file in the client's temporary folder.
    QString ReportFile;

    // Names the report's datasets and fields and sets its variables; nothing
    // in the base.
    virtual void InitVarint();

    // Loads the template from `Stream`, runs InitVarint and opens the designer
    // (modal). Every save in the designer writes the template to ReportFile
    // and puts that file's content into `Stream`; closing without saving
    // leaves `Stream` as given.
    void DesignReport(QByteArray &Stream);

    // Copies every row of `Source` into `Target` (same fields), with nothing
    // pending in Target's change log; Target ends on the row whose
    // `PrimaryKey` is that of Source's current row. A row Source is editing
    // or inserting is copied with the values it holds now.
    static void CloneDataSet(KzDataSet &Target, const KzDataSet &Source, const QString &PrimaryKey);
    // Appends blank rows (0 in the first field) so that the rows fill whole
    // pages of RowCount; nothing for an empty dataset or RowCount <= 0.
    static void DowWithRowCount(KzDataSet &DataSet, int RowCount);
    // Hides the design button and puts the UI texts into the preview window.
    static void InitPrintViewUI(Tprintview *Preview);

    // The print: the template row of `Report_ID` ("EnvelopePrintForm_GetReport"),
    // `ListDataSet` padded to its row count, the template loaded, InitVarint,
    // the report prepared and shown in a modal preview. `fillVariables` runs
    // before InitVarint. KzError (Chinese) when the row or its template is
    // missing or cannot be read; nothing is shown then.
    void Preview(const QString &Report_ID, KzDataSet &ListDataSet, const std::function<void()> &fillVariables = {});
    // The same up to the prepared report, without the preview (a print
    // written straight to a file).
    void PrepareFromTemplate(const QString &Report_ID, KzDataSet &ListDataSet,
                             const std::function<void()> &fillVariables = {});

    // The client's temporary folder (created when missing). Until the client
    // services module provides it, the folder "temp" in the client's data
    // folder.
    static QString GetTempDir();
    static void setTempDirProvider(std::function<QString()> provider);

private:
    // The designer's save event.
    bool designerSaved();
};
