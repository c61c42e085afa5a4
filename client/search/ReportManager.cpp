/*
 * Lists the report types and, for the selected type, its print templates, which the user can add,
 * rename, design, restore, delete or export. Moving through the types restarts a short timer,
 * whose handler loads that type's templates into ReportDataSet. The menu handlers check the right
 * first, then that a template exists; those that change data alter the current row and pass it to
 * saveReport, which writes it in one unit of work and undoes the local change on failure. Both
 * grids are read-only views of the datasets, so every edit goes through these handlers.
 */
#include "client/search/ReportManager.h"

#include <QFileDialog>
#include <QMenu>
#include <QSaveFile>
#include <QSplitter>
#include <QTimer>

#include <exception>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzReportServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/search/SearchCommandNames.h"
#include "client/search/SetReport.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QLatin1String kReportManagerLogName("InsertLog_Report");
// The ReportType value that marks a default template: it shows as style A and cannot be deleted.
// Any other value, an empty one included, shows as style B.
const QLatin1String kDefault("default");

// typeName is compared with the ReportType_Name column, so it must match the stored name exactly,
// case included; captionKey is a UI text key, not the text itself.
struct KzReportTypeRow
{
    const char *typeName;
    const char *captionKey;
    KzPrintDocument document;
};

// The report types the system prints, each with the caption it shows under
// and the document whose print module designs its templates.
const QList<KzReportTypeRow> &reportTypes()
{
    static const QList<KzReportTypeRow> rows = {
        {KzSearchCommand::EnvelopePrint, "ReportManagerForm_EnvelopeReport", KzPrintDocument::Envelope},
        {"QuotePrint", "ReportManagerForm_QuoteReport", KzPrintDocument::Quote},
        {"StockbackPrint", "ReportManagerForm_StockbackReport", KzPrintDocument::Stockback},
        {"Sale_OrderPrint", "ReportManagerForm_SaleReport", KzPrintDocument::Sale},
        {"SalebackPrint", "ReportManagerForm_SalebackReport", KzPrintDocument::Saleback},
        {"StockPrint", "ReportManagerForm_StockReport", KzPrintDocument::Stock},
        {"RedressalPrint", "ReportManagerForm_RedressalPrint", KzPrintDocument::Redressal},
    };
    return rows;
}

// Null for a type that is not in the table. TypeCaption then shows the stored name, and
// Menu_DesignClick opens no designer.
const KzReportTypeRow *reportType(const QString &typeName)
{
    for (const KzReportTypeRow &row : reportTypes())
        if (typeName == QLatin1String(row.typeName))
            return &row;
    return nullptr;
}

} // namespace

TReportManagerForm::TReportManagerForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("ReportManagerForm"));
    // Paired with the Endupdate in FormShow, so the update bracket stays open through the whole
    // setup until the form is shown.
    Beginupdate();
    ReportTypeDataSet.setName(QStringLiteral("ReportTypeDataSet"));
    ReportDataSet.setName(QStringLiteral("ReportDataSet"));
    // Both data sources must exist before createGrids, which binds the grids to them.
    ReportTypeDataSource = new KzDataSource(&ReportTypeDataSet, this);
    ReportDataSource = new KzDataSource(&ReportDataSet, this);

    createGrids();
    using namespace KzLayouting;
    auto *left = new QWidget(this);
    Column{lb_ReportType, stretch(KzGrid1, 1)}.margins(0).attachTo(left);
    auto *splitter = kzNamed(new QSplitter(Qt::Horizontal, this), "cxSplitter1");
    splitter->addWidget(left);
    splitter->addWidget(KzGrid2);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 440});
    Button_OK = kzNewNamed<TKzButton>(this, "Button_OK");
    Button_Cancel = kzNewNamed<TKzButton>(this, "Button_Cancel");
    Column{stretch(splitter, 1), Row{Stretch{1}, Button_OK, Button_Cancel}}.attachTo(this);
    resize(640, 420);

    // Must come before InitUI, which sets the texts of the actions created here.
    createMenu();

    // Moving through the types restarts the timer: the templates are read
    // once, 50 ms after the last move.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { kzRunCommand([this] { Timer1Timer(); }); });
    // Set only after the timer exists, because moving to the first type in InitData already calls
    // this handler.
    ReportTypeDataSet.AfterScroll = [this](KzDataSet &) { Timer1->start(); };
    ReportDataSet.AfterScroll = [this](KzDataSet &) { UpdateMenu(); };

    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    InitUI();
    InitData();
}

void TReportManagerForm::createGrids()
{
    lb_ReportType = new TKzLabel(this);
    lb_ReportType->setObjectName(QStringLiteral("lb_ReportType"));
    lb_ReportType->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1
        ->addColumn(QStringLiteral("ReportType_Name"), QString(), KzGridEditor::Text,
                    QStringLiteral("Grid_ReportType_Name"))
        .width = 150;
    // The width was written straight into the column through the returned reference, so the grid
    // is told of the change here. The name must be the one given to addColumn, which InitUI uses
    // again for the caption.
    KzGrid1->columnChanged(QStringLiteral("Grid_ReportType_Name"));
    KzGrid1->setDataSource(ReportTypeDataSource);
    KzGrid1->setMinimumSize(170, 320);
    KzGrid2 = new TKzGrid(this);
    KzGrid2->setObjectName(QStringLiteral("KzGrid2"));
    KzGrid2->addColumn(QStringLiteral("ReportType"), QString(), KzGridEditor::Text, QStringLiteral("Grid_ReportType"))
        .width = 90;
    KzGrid2->addColumn(QStringLiteral("Report_Name"), QString(), KzGridEditor::Text, QStringLiteral("Grid_Report_Name"))
        .width = 180;
    KzGrid2
        ->addColumn(QStringLiteral("Report_RowCount"), QString(), KzGridEditor::Text,
                    QStringLiteral("Grid_Report_RowCount"))
        .width = 80;
    for (const char *name : {"Grid_ReportType", "Grid_Report_Name", "Grid_Report_RowCount"})
        KzGrid2->columnChanged(QString::fromLatin1(name));
    KzGrid2->setDataSource(ReportDataSource);
    KzGrid2->setMinimumSize(420, 320);
    // Rows change only through the menu handlers, which check the right and save; editing in a
    // cell would go around both.
    for (TKzGrid *grid : {KzGrid1, KzGrid2}) {
        grid->setAllReadOnly(true);
        grid->setNewItemRowVisible(false);
        grid->setNavigatorVisible(false);
        grid->setCellSelect(false);
    }
    // Only the shown text is replaced. The dataset keeps the stored type name, which
    // Menu_DesignClick needs to find the print module.
    KzGrid1->OnGetDisplayText() = [](int, const KzGridColumn &, QString &shown) { shown = TypeCaption(shown); };
    KzGrid2->OnGetDisplayText() = [](int, const KzGridColumn &column, QString &shown) {
        if (column.fieldName.compare(QLatin1String("ReportType"), Qt::CaseInsensitive) == 0)
            shown = kzUiText(shown == kDefault ? "ReportManagerForm_ReprotStyle_A" : "ReportManagerForm_ReprotStyle_B");
    };
}

void TReportManagerForm::createMenu()
{
    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    using W = TReportManagerForm;
    m_commands.create<W>(this,
                         {
                             {.name = KzSearchCommand::Menu_AddReport, .operation = &W::Menu_AddReportClick},
                             {.name = KzSearchCommand::Menu_EditReport, .operation = &W::Menu_EditReportClick},
                             {.name = KzSearchCommand::Menu_DeleteReport, .operation = &W::Menu_DeleteReportClick},
                             {.name = KzSearchCommand::Menu_Design, .operation = &W::Menu_DesignClick},
                             {.name = KzSearchCommand::Menu_Restore, .operation = &W::Menu_RestoreClick},
                             {.name = KzSearchCommand::Menu_SaveAs, .operation = &W::Menu_SaveAsClick},
                         });
    // The lookup uses the same name constants as the table above; a command renamed in one place
    // only would not be found, and InitUI uses these pointers without a test.
    Menu_AddReport = m_commands.find(QLatin1String(KzSearchCommand::Menu_AddReport));
    Menu_EditReport = m_commands.find(QLatin1String(KzSearchCommand::Menu_EditReport));
    Menu_DeleteReport = m_commands.find(QLatin1String(KzSearchCommand::Menu_DeleteReport));
    Menu_Design = m_commands.find(QLatin1String(KzSearchCommand::Menu_Design));
    Menu_Restore = m_commands.find(QLatin1String(KzSearchCommand::Menu_Restore));
    Menu_SaveAs = m_commands.find(QLatin1String(KzSearchCommand::Menu_SaveAs));
    dxBarPopupMenu1->addActions({Menu_AddReport, Menu_EditReport, Menu_DeleteReport});
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addActions({Menu_Design, Menu_Restore, Menu_SaveAs});
    kzAttachGridMenu(KzGrid2, dxBarPopupMenu1, [this] { UpdateMenu(); });
}

QString TReportManagerForm::TypeCaption(const QString &typeName)
{
    const KzReportTypeRow *row = reportType(typeName);
    return row ? kzUiText(row->captionKey) : typeName;
}

void TReportManagerForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText("ReportManagerForm_Caption"));
    lb_ReportType->setText(kzUiText("ReportManagerForm_ReprotType"));
    KzGrid1->setColumnCaption(QStringLiteral("Grid_ReportType_Name"), kzUiText("ReportManagerForm_ReprotTypeName"));
    KzGrid2->setColumnCaption(QStringLiteral("Grid_ReportType"), kzUiText("ReportManagerForm_ReprotStyle"));
    KzGrid2->setColumnCaption(QStringLiteral("Grid_Report_Name"), kzUiText("ReportManagerForm_Title"));
    KzGrid2->setColumnCaption(QStringLiteral("Grid_Report_RowCount"), kzUiText("ReportManagerForm_RowCount"));
    Menu_AddReport->setText(kzUiText("ReportManagerForm_AddReprot"));
    Menu_EditReport->setText(kzUiText("ReportManagerForm_EditReprot"));
    Menu_DeleteReport->setText(kzUiText("ReportManagerForm_DeleteReprot"));
    Menu_Design->setText(kzUiText("ReportManagerForm_Design"));
    Menu_Restore->setText(kzUiText("ReportManagerForm_Restore"));
    Menu_SaveAs->setText(kzUiText("ReportManagerForm_SavtAs"));
    Button_OK->setText(kzUiText("ReportManagerForm_OK"));
    Button_Cancel->setText(kzUiText("ReportManagerForm_Cancel"));
}

void TReportManagerForm::InitData()
{
    TSetForm::InitData();
    ReportTypeDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ReportManagerForm_GetReportType"), {}, {}));
    ReportTypeDataSet.First();
    // Started explicitly so that the templates load, and the menu is updated, even if First moved
    // nothing, as with an empty type list. If AfterScroll has already started the timer, this only
    // restarts it, and a single load follows.
    Timer1->start();
}

void TReportManagerForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    SetSystemLogByOpen(kReportManagerLogName);
}

void TReportManagerForm::FormDestroy(QObject *Sender)
{
    // Uses the same log name as the opening entry in FormCreate and mirrors its order: the entry
    // is written before the base class tears down.
    SetSystemLogByClose(kReportManagerLogName);
    TSetForm::FormDestroy(Sender);
}

void TReportManagerForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    Endupdate();
}

QString TReportManagerForm::selectedTypeId() const
{
    // With no types the ID is empty, and the template query then runs with that empty ID.
    return kzHasRows(ReportTypeDataSet) ? kzFieldText(ReportTypeDataSet, QStringLiteral("ReportType_ID")) : QString();
}

void TReportManagerForm::Timer1Timer()
{
    // Stops a load still waiting when this is called directly; after the timer's own timeout the
    // single-shot timer is already stopped.
    Timer1->stop();
    ReportDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ReportManagerForm_GetReport"),
                                                     {QStringLiteral("ReportType_ID")}, {selectedTypeId()}));
    ReportDataSet.First();
    // Called here as well as from AfterScroll, so the actions are also disabled when the new type
    // has no template and there is no row to scroll to.
    UpdateMenu();
}

bool TReportManagerForm::hasTemplate() const
{
    return kzHasRows(ReportDataSet);
}

void TReportManagerForm::UpdateMenu()
{
    // Adding copies the selected template's default: nothing to copy from
    // while the type lists no template.
    const bool any = hasTemplate();
    // One condition governs all six actions. The handlers test hasTemplate again themselves, so
    // they do not depend on the menu being up to date.
    for (QAction *action : {Menu_AddReport, Menu_EditReport, Menu_DeleteReport, Menu_Design, Menu_Restore, Menu_SaveAs})
        action->setEnabled(any);
}

// Comes first in each menu handler and ends the command by throwing, before any dialog opens or
// any row changes. A missing client form counts as no right.
void TReportManagerForm::requireRight() const
{
    if (!DM_ClientForm || !DM_ClientForm->HasRight(QStringLiteral("rcPrintModule"), rtSystem, roReadOnly))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
}

int TReportManagerForm::showSetReport(TSetReportForm &dialog)
{
    // When OnSetReportDialog is set, it takes the place of the modal loop: FormShow is called by
    // hand because exec does not run, and the callback must accept the dialog itself. A QDialog
    // that was neither accepted nor rejected has the result 0, which is Rejected.
    if (!OnSetReportDialog)
        return dialog.exec();
    dialog.FormShow(&dialog);
    OnSetReportDialog(dialog);
    return dialog.result();
}

// Writes the pending change of ReportDataSet to the database. The name is checked for duplicates
// only when one is passed; delete, design and restore leave the name alone and pass none.
void TReportManagerForm::saveReport(const QString &checkedName)
{
    KzDataSet &ds = ReportDataSet;
    // After a delete the current row is a neighbour of the removed one, or there is none. The ID
    // read here is then the row to return to, or empty.
    const QString reportId = kzFieldText(ds, QStringLiteral("Report_ID"));
    const QString typeId = kzFieldText(ds, QStringLiteral("ReportType_ID"));
    // An added or edited row is still open and has to be posted before UpdateData can send it;
    // after Delete there is nothing to post.
    if (ds.State() == KzDataSetState::Insert || ds.State() == KzDataSetState::Edit)
        ds.Post();
    {
        // Declared before the unit of work and therefore destroyed after it: when an exception
        // leaves this block, the unit ends first, and then the local rows go back to their state
        // before the change.
        const KzRestoreOnFailure onFailure([&] { ds.CancelUpdates(); });
        KzUnitOfWork work(*DM_DataAccessForm);
        if (!checkedName.isEmpty()) {
            // Under the name's lock row: another user saving the same name
            // into the type waits until this unit ends, then finds it.
            kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QStringLiteral("Report_Name"),
                        typeId + QLatin1Char('\n') + checkedName);
            if (kzReportNameTaken(typeId, reportId, checkedName))
                throw KzError(kzUiText(QStringLiteral("SetReportForm_Existed")));
        }
        DM_DataAccessForm->UpdateData(QStringLiteral("Report"), QStringLiteral("Report_ID"), {&ds}, QString());
        work.commit();
    }
    // Puts the selection back on the row that was current before the save, provided there was one.
    if (!reportId.isEmpty())
        ds.Locate(QStringLiteral("Report_ID"), reportId);
    UpdateMenu();
}

void TReportManagerForm::Menu_AddReportClick()
{
    requireRight();
    if (!hasTemplate())
        return;
    TSetReportForm dialog(this);
    const QString typeId = kzFieldText(ReportDataSet, QStringLiteral("ReportType_ID"));
    dialog.ReportTypeID = typeId;
    // The type ID and the body are read before Append, which makes the new, still blank row the
    // current one.
    const QByteArray body = ReportDataSet.FieldByName(QStringLiteral("Report_Default")).AsBytes();
    // An accepted dialog with an empty name adds nothing and gives no message.
    if (showSetReport(dialog) != QDialog::Accepted || dialog.ReportName.isEmpty())
        return;
    // A user's template: ReportType stays empty.
    ReportDataSet.Append();
    ReportDataSet.FieldByName(QStringLiteral("Report_ID")).setValue(NewGUIDText());
    ReportDataSet.FieldByName(QStringLiteral("ReportType_ID")).setValue(typeId);
    // The selected template's default body, not its edited one, goes into both fields. Restoring
    // the new template later therefore leads back to this starting layout.
    ReportDataSet.FieldByName(QStringLiteral("Report_Default")).setAsBytes(body);
    ReportDataSet.FieldByName(QStringLiteral("Report_Current")).setAsBytes(body);
    ReportDataSet.FieldByName(QStringLiteral("Report_Name")).setValue(dialog.ReportName);
    // The dialog holds the row count as text: "12" is stored as 12, and a text that does not read
    // as a number becomes 0.
    ReportDataSet.FieldByName(QStringLiteral("Report_RowCount")).setValue(dialog.RowCount.toInt());
    saveReport(dialog.ReportName);
}

void TReportManagerForm::Menu_EditReportClick()
{
    requireRight();
    if (!hasTemplate())
        return;
    TSetReportForm dialog(this);
    dialog.ReportID = kzFieldText(ReportDataSet, QStringLiteral("Report_ID"));
    dialog.ReportTypeID = kzFieldText(ReportDataSet, QStringLiteral("ReportType_ID"));
    dialog.ReportName = kzFieldText(ReportDataSet, QStringLiteral("Report_Name"));
    // The count travels as text to the dialog and back: 12 is shown as "12" and stored as 12
    // again.
    dialog.RowCount = QString::number(ReportDataSet.FieldByName(QStringLiteral("Report_RowCount")).AsInteger());
    if (showSetReport(dialog) != QDialog::Accepted)
        return;
    // The row is opened for editing only after the dialog is accepted, so cancelling leaves
    // nothing to undo.
    ReportDataSet.Edit();
    ReportDataSet.FieldByName(QStringLiteral("Report_Name")).setValue(dialog.ReportName);
    ReportDataSet.FieldByName(QStringLiteral("Report_RowCount")).setValue(dialog.RowCount.toInt());
    saveReport(dialog.ReportName);
}

void TReportManagerForm::Menu_DeleteReportClick()
{
    requireRight();
    if (!hasTemplate())
        return;
    if (QueryMessage(kzUiText("ReportManagerForm_DeleteQuery")) != KzClientMessages::Yes)
        return;
    // Tested after the question but before the row is touched: a default template is refused with
    // the dataset unchanged.
    if (kzFieldText(ReportDataSet, QStringLiteral("ReportType")) == kDefault)
        throw KzError(kzUiText("ReportManagerForm_DeleteError"));
    ReportDataSet.Delete();
    // Delete removed the row only locally; this sends the deletion, and if that fails
    // CancelUpdates brings the row back.
    saveReport();
}

void TReportManagerForm::Menu_DesignClick()
{
    requireRight();
    if (!hasTemplate())
        return;
    QByteArray body = ReportDataSet.FieldByName(QStringLiteral("Report_Current")).AsBytes();
    // The name comes from the types dataset: the template row's own ReportType column holds the
    // style, default or user's, not the type.
    const QString typeName = kzFieldText(ReportTypeDataSet, QStringLiteral("ReportType_Name"));
    // For a type that is not in the table the designer is skipped and the body is written back as
    // it was read.
    if (const KzReportTypeRow *row = reportType(typeName))
        KzReportFace::get().Design(row->document, body);
    // Written back also when the designer saved nothing (then unchanged);
    // a template the designer could not read stopped above, storing nothing.
    ReportDataSet.Edit();
    ReportDataSet.FieldByName(QStringLiteral("Report_Current")).setAsBytes(body);
    saveReport();
}

void TReportManagerForm::Menu_RestoreClick()
{
    requireRight();
    if (!hasTemplate())
        return;
    if (QueryMessage(kzUiText("ReportManagerForm_RestoreQuery")) != KzClientMessages::Yes)
        return;
    ReportDataSet.Edit();
    // Only Report_Current is overwritten. Report_Default stays as it is, so a template can be
    // restored any number of times.
    ReportDataSet.FieldByName(QStringLiteral("Report_Current"))
        .setAsBytes(ReportDataSet.FieldByName(QStringLiteral("Report_Default")).AsBytes());
    saveReport();
    // Reached only when the save succeeded, because saveReport leaves by an exception on failure.
    KzClientMessages::showInformation(kzUiText("ReportManagerForm_RestoreSuccess"));
}

void TReportManagerForm::Menu_SaveAsClick()
{
    requireRight();
    if (!hasTemplate())
        return;
    // ChooseSaveFile, when set, replaces the file dialog. An empty name from either means the user
    // cancelled.
    const QString chosen = ChooseSaveFile ? ChooseSaveFile() : QFileDialog::getSaveFileName(this);
    if (chosen.isEmpty())
        return;
    // The bytes are our report format: the file always gets its ending.
    const QString fileName = chosen + QStringLiteral(".kzr");
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed write
    // leaves an existing file of that name unchanged.
    QSaveFile file(fileName);
    // The steps run in this order and stop at the first failure, so errorString in the message
    // describes the step that failed. An empty template body still gives a file, since writing 0
    // bytes is not an error.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(ReportDataSet.FieldByName(QStringLiteral("Report_Current")).AsBytes()) < 0 || !file.commit())
        throw KzError(kzUiText(QStringLiteral("KzReport_CannotWrite")).arg(fileName, file.errorString()));
}
