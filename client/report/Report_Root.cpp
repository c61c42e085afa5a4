/*
 * Takes a report template from storage to the screen and back. DesignReport loads a caller's
 * stream into the module's one engine, frReport1, and opens a designer whose saves return through
 * designerSaved into that same stream. Preview goes the other way: PrepareFromTemplate fetches a
 * template row, loads it, pads the list rows, sets variables and names and prepares the pages,
 * then a modal window shows them. Both run InitVarint after the load, since a module's names
 * belong to the template just loaded. The static helpers work on datasets and windows handed to
 * them and keep nothing of the module.
 */
#include "client/report/Report_Root.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QToolButton>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/report/KzReport.h"
#include "client/report/KzReportDesigner.h"
#include "client/report/KzReportModal.h"
#include "client/report/PrintView.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

// Holds the provider as a function-local static, so it exists on first use whatever the start-up
// order. Returning a reference lets setTempDirProvider assign through it.
std::function<QString()> &tempDirProvider()
{
    static std::function<QString()> provider;
    return provider;
}

} // namespace

TReport_RootForm::TReport_RootForm(QObject *owner) : TDM_RootForm(owner)
{
    frReport1 = new KzReport(this);
}

TReport_RootForm::~TReport_RootForm() = default;

void TReport_RootForm::InitVarint()
{
}

// Tries the sources in turn, and an empty answer moves on to the data folder, then to the system's
// temporary location. A provider that is set replaces the client module altogether: if it answers
// empty, DM_ClientForm is not asked.
QString TReport_RootForm::GetTempDir()
{
    // The client services module's folder once a user is logged in.
    QString folder = tempDirProvider() ? tempDirProvider()() : DM_ClientForm ? DM_ClientForm->GetTempDir() : QString();
    if (folder.isEmpty() && DM_DataAccessForm)
        folder = QDir(DM_DataAccessForm->dataFolder()).filePath(QStringLiteral("temp"));
    if (folder.isEmpty())
        folder =
            QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("KzClient"));
    if (!QDir(folder).exists()) {
        // Templates being designed are the firm's forms: the owner's only.
        QDir().mkpath(folder);
        // Runs only for a folder created here; the permissions of an existing one stay as they
        // are.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The closing slash is part of the result: designerSaved appends a bare file name to it.
    return QDir(folder).absolutePath() + u'/';
}

void TReport_RootForm::setTempDirProvider(std::function<QString()> provider)
{
    tempDirProvider() = std::move(provider);
}

void TReport_RootForm::DesignReport(QByteArray &Stream)
{
    // Set before the designer opens, because designerSaved writes through this pointer. Both
    // pointers are cleared on the normal and the failing path, as the designer is a local and the
    // stream belongs to the caller.
    FReportData = &Stream;
    try {
        frReport1->LoadFromStream(Stream);
        InitVarint();
        KzReportDesigner designer(frReport1);
        frDesigner1 = &designer;
        // Capturing this is sound here because the designer is destroyed before DesignReport
        // returns.
        designer.OnSaveReport = [this] { return designerSaved(); };
        kzRunReportModal(designer);
    } catch (...) {
        frDesigner1 = nullptr;
        FReportData = nullptr;
        throw;
    }
    frDesigner1 = nullptr;
    FReportData = nullptr;
}

// Saves to the file first and reads it back, so the caller receives the bytes that are on disk.
// Failure leaves as an exception, and if the file cannot be opened the caller's stream still has
// its former content.
bool TReport_RootForm::designerSaved()
{
    // A name chosen here stays in ReportFile, so later saves of this module go to the same file.
    if (ReportFile.isEmpty())
        ReportFile = GetTempDir() + QStringLiteral("Report.frf");
    frReport1->SaveToFile(ReportFile);
    QFile file(ReportFile);
    if (!file.open(QIODevice::ReadOnly))
        throw KzError(kzUiText(QStringLiteral("KzReport_CannotRead")).arg(ReportFile, file.errorString()));
    if (FReportData) {
        FReportData->clear();
        *FReportData = file.readAll();
    }
    return true;
}

void TReport_RootForm::CloneDataSet(KzDataSet &Target, const KzDataSet &Source, const QString &PrimaryKey)
{
    // The rows as they now are, pending changes applied; loaded into Target
    // they count as loaded rows, which is what appending each row and
    // merging the change log would leave. The row an editor is still
    // editing or inserting prints as the editor shows it: a document printed
    // before its OK is the document on the screen, not the saved one (or
    // none at all).
    const KzDataPacket packet = Source.data();
    const KzDataSetState state = Source.State();
    const bool unposted = state == KzDataSetState::Edit || state == KzDataSetState::Insert;
    // Leaves before the key is read, since an empty source has no current row to read it from. A
    // source inserting its first row goes on, because that row must be copied.
    if (packet.rows.isEmpty() && !unposted) {
        Target.setData(packet);
        return;
    }
    const QVariant key = Source.FieldByName(PrimaryKey).Value();
    Target.DisableControls();
    try {
        Target.setData(packet);
        // Locate also puts Target on Source's current row, so it is needed even when nothing is
        // being edited. With rows 1, 2, 3 and row 2 in edit, Target loads three rows, finds 2 and
        // overwrites it; with a fourth being inserted, it is appended instead.
        const bool found = !packet.rows.isEmpty() && Target.Locate(PrimaryKey, key);
        if (state == KzDataSetState::Edit && found)
            Target.ModifyUnlogged(Source.CurrentValues());
        else if (unposted)
            Target.AppendUnlogged(Source.CurrentValues());
    } catch (...) {
        // Pairs with DisableControls above; without it a failed copy would leave Target's controls
        // switched off.
        Target.EnableControls();
        throw;
    }
    Target.EnableControls();
}

void TReport_RootForm::DowWithRowCount(KzDataSet &DataSet, int RowCount)
{
    if (RowCount <= 0 || DataSet.IsEmpty())
        return;
    // With RowCount 10, three rows give (10 - 3) % 10 = 7 blanks. Twenty rows give (10 - 0) % 10 =
    // 0; without the outer remainder a full last page would be followed by a whole blank one.
    const int blanks = (RowCount - DataSet.RecordCount() % RowCount) % RowCount;
    for (int i = 0; i < blanks; ++i) {
        DataSet.Append();
        DataSet.Fields(0).setValue(0);
        DataSet.Post();
    }
    // Keeps the blanks from counting as pending changes. It runs even when no blank was added and
    // covers the dataset's own changes too, so pass a working copy.
    DataSet.MergeChangeLog();
}

void TReport_RootForm::InitPrintViewUI(Tprintview *Preview)
{
    Preview->SpeedButton5->setVisible(false);
    Preview->printview_pagenumbertoobig = kzUiText(QStringLiteral("Tprintview_pagenumbertoobig"));
    Preview->printview_pagenumbererror = kzUiText(QStringLiteral("Tprintview_pagenumbererror"));
    Preview->printview_hintinfo = kzUiText(QStringLiteral("Tprintview_hintinfo"));
    Preview->printview_SaveQuestion = kzUiText(QStringLiteral("Tprintview_SaveQuestion"));
    Preview->printview_question = kzUiText(QStringLiteral("Tprintview_question"));
    Preview->printview_Caption = kzUiText(QStringLiteral("Tprintview_Caption"));
    Preview->Edit1->setToolTip(kzUiText(QStringLiteral("Tprintview_Edit1Hint")));
    Preview->N1->setText(kzUiText(QStringLiteral("Tprintview_N1Caption")));
    Preview->N2->setText(kzUiText(QStringLiteral("Tprintview_N2Caption")));
    Preview->N3->setText(kzUiText(QStringLiteral("Tprintview_N3Caption")));
    Preview->SpeedButton1->setText(kzUiText(QStringLiteral("Tprintview_SpeedButton1Caption")));
    Preview->SpeedButton1->setToolTip(kzUiText(QStringLiteral("Tprintview_SpeedButton1Hint")));
    // A command that shows its hint as its text too shows the UI text.
    auto hint = [](QAction *a, const char *key) {
        const QString text = kzUiText(QLatin1String(key));
        a->setToolTip(text);
        // A command without text stays without one and gets the tooltip alone.
        if (!a->text().isEmpty())
            a->setText(text);
    };
    hint(Preview->SpeedButton2, "Tprintview_SpeedButton2Hint");
    hint(Preview->SpeedButton3, "Tprintview_SpeedButton3Hint");
    hint(Preview->SpeedButton4, "Tprintview_SpeedButton4Hint");
    hint(Preview->SpeedButton5, "Tprintview_SpeedButton5Hint");
    hint(Preview->SpeedButton7, "Tprintview_SpeedButton7Hint");
    hint(Preview->SpeedButton8, "Tprintview_SpeedButton8Hint");
    hint(Preview->SpeedButton9, "Tprintview_SpeedButton9Hint");
    hint(Preview->SpeedButton10, "Tprintview_SpeedButton10Hint");
    hint(Preview->SpeedButton11, "Tprintview_SpeedButton11Hint");
}

// The order matters: checks and load come first, so their errors leave ListDataSet unpadded;
// preparation comes last, when rows, variables and names are all in place.
void TReport_RootForm::PrepareFromTemplate(const QString &Report_ID, KzDataSet &ListDataSet,
                                           const std::function<void()> &fillVariables)
{
    if (!DM_DataAccessForm)
        throw KzError(kzUiText(QStringLiteral("Report_RootForm_NoReport")));
    KzDataSet reportRow;
    reportRow.setData(DM_DataAccessForm->GetData(QStringLiteral("EnvelopePrintForm_GetReport"),
                                                 {QStringLiteral("Report_ID")}, {Report_ID}));
    if (reportRow.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("Report_RootForm_NoReport")));
    const QByteArray stream = reportRow.FieldByName(QStringLiteral("Report_Current")).AsBytes();
    // A template of nothing but white space counts as empty, and is reported as such before the
    // engine tries to read it.
    if (stream.trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("Report_RootForm_EmptyReport")));
    const int rowCount = reportRow.FieldByName(QStringLiteral("Report_RowCount")).AsInteger();
    // Read before the rows are padded: a template that cannot be read
    // leaves the caller's copy as it was.
    frReport1->LoadFromStream(stream);
    DowWithRowCount(ListDataSet, rowCount);
    // Must follow the load, because variables are set in the template that is now in the engine.
    if (fillVariables)
        fillVariables();
    InitVarint();
    frReport1->PrepareReport();
}

void TReport_RootForm::Preview(const QString &Report_ID, KzDataSet &ListDataSet,
                               const std::function<void()> &fillVariables)
{
    // Throws before any window is made, so a failed preparation shows nothing.
    PrepareFromTemplate(Report_ID, ListDataSet, fillVariables);
    auto view = std::make_unique<Tprintview>();
    InitPrintViewUI(view.get());
    // Gives the window the module's own override to call. The view is destroyed on return, so it
    // does not outlive the captured module.
    view->InitVarint = [this] { InitVarint(); };
    view->setReport(frReport1);
    kzRunReportModal(*view);
}
