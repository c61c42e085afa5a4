/*
 * Builds the call-log window and connects its filter bar, grid and menu to the data module held in
 * m_dm, which does the querying and saving. FormCreate sets captions, fetches the module and
 * applies rights; FormShow then runs the first search, so m_dm has to be set by that time. The
 * grid and the menu commands share the module's ClientDataSet1: search replaces its rows, edits
 * change them, and commands read the current row or walk the whole list. Commands that touch the
 * list go through runOnList(), which holds the grid disabled meanwhile. Exporting and deleting
 * recordings are static and work on the dataset passed to them.
 */
#include "client/communication/IncomingManager.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "client/communication/CommunicationCommandNames.h"
#include "client/communication/IncomingManagerDM.h"
#include "client/communication/TelephoneBox.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

// One table serves two steps: the constructor makes the grid columns from it, and InitUI() later
// looks up the captions by captionKey. A column added here therefore needs a caption key as well
// as a field that the list query returns.
const QList<KzColumnRow> &TIncomingManagerForm::columns()
{
    static const QList<KzColumnRow> rows = {
        {.field = QStringLiteral("Shorthand_Date"),
         .captionKey = QStringLiteral("IncomingForm_Date"),
         .editor = KzGridEditor::Date},
        {.field = QStringLiteral("Shorthand_Content"),
         .captionKey = QStringLiteral("CustomerForm_Cust_Active_Msg"),
         .editor = KzGridEditor::Memo},
        {.field = QStringLiteral("Shorthand_Type"),
         .captionKey = QStringLiteral("IncomingForm_Type"),
         .editor = KzGridEditor::PickList},
        {.field = QStringLiteral("Shorthand_CustName"), .captionKey = QStringLiteral("CustomerForm_Cust_Name")},
        {.field = QStringLiteral("Shorthand_Contact"), .captionKey = QStringLiteral("ContactForm_Contact_Name")},
        {.field = QStringLiteral("Shorthand_Phone"), .captionKey = QStringLiteral("IncomingForm_Phone")},
        {.field = QStringLiteral("User_Name"),
         .captionKey = QStringLiteral("IncomingManager_Grid_User_Name"),
         .readOnly = true},
        {.field = QStringLiteral("Shorthand_IsNew"),
         .captionKey = QStringLiteral("IncomingForm_NewCustomer"),
         .editor = KzGridEditor::Check},
    };
    return rows;
}

// The widgets come first because the filter bar, the layout and buildCommands() all take their
// pointers. Texts are left out here and set in InitUI().
TIncomingManagerForm::TIncomingManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("IncomingManagerForm"));
    KzComboBox3 = new TKzComboBox(this);
    KzComboBox3->setObjectName(QStringLiteral("KzComboBox3"));
    KzDateEdit1 = new TKzDateEdit(this);
    KzDateEdit1->setObjectName(QStringLiteral("KzDateEdit1"));
    KzDateEdit2 = new TKzDateEdit(this);
    KzDateEdit2->setObjectName(QStringLiteral("KzDateEdit2"));
    cxComboBox2 = new TKzComboBox(this);
    cxComboBox2->setObjectName(QStringLiteral("cxComboBox2"));
    cxComboBox2->setMinimumWidth(120);
    Button_Search = new QPushButton(this);
    Button_Search->setObjectName(QStringLiteral("Button_Search"));
    Button_Save = new QPushButton(this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Label_Info = new QLabel(this);
    Label_Info->setObjectName(QStringLiteral("Label_Info"));
    Label_Info->setStyleSheet(QStringLiteral("color: red;"));
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    // Existing calls can be edited in the grid, but it offers no blank row for entering a new one.
    KzGrid1->setNewItemRowVisible(false);
    for (const KzColumnRow &row : columns()) {
        KzGridColumn &c = kzAddColumnFromRow(KzGrid1, row);
        // The choices come from the same KindTexts() that ShorthandTypeOf() compares against. A
        // text from elsewhere would match no kind there and count as a customer.
        if (row.field == QLatin1String("Shorthand_Type"))
            c.pickList = TIncomingManagerDMForm::KindTexts();
    }
    // Search and the period box report through m_filter, connected below. Button_Save only takes a
    // place in the bar as Other, so its click is connected separately.
    QHBoxLayout *bar =
        m_filter.build(this,
                       {
                           {KzFilterPart::Period, KzComboBox3, QStringLiteral("IncomingManager_cyc")},
                           {KzFilterPart::From, KzDateEdit1, QStringLiteral("IncomingManager_from")},
                           {KzFilterPart::To, KzDateEdit2, QStringLiteral("IncomingManager_to")},
                           {KzFilterPart::User, cxComboBox2, QStringLiteral("IncomingManager_Grid_User_Name")},
                           {KzFilterPart::Search, Button_Search},
                           {KzFilterPart::Other, Button_Save},
                       },
                       true);
    KzLayouting::Column{bar, Label_Info, KzLayouting::stretch(KzGrid1, 1)}.attachTo(this);
    // Needs KzGrid1 to exist, since the popup menu is attached to it at the end.
    buildCommands();
    m_filter.onSearch(this, [this] { Button_SearchClick(); });
    kzConnectCommand(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
    m_filter.onPeriod(this, [this] { KzComboBox3Change(); });
}

// Creates the module's own commands first, then the general grid commands, and finally the menu
// that mixes both. The menu finds the module's commands by name, so they have to be created before
// it is filled.
void TIncomingManagerForm::buildCommands()
{
    using W = TIncomingManagerForm;
    // The lambdas read m_dm when they run, not now: it is still null while the constructor works.
    // Button_Stop skips runOnList() because stopping playback needs neither the list nor the
    // module.
    m_commands.create<W>(this,
                         {
                             {.name = KzCommunicationCommand::AddCustomer,
                              .captionKey = "IncomingManager_AddCustomer",
                              .run = [this] { runOnList([this] { m_dm->AddCustomer(); }); }},
                             {.name = KzCommunicationCommand::AddActive,
                              .captionKey = "IncomingManager_AddActive",
                              .run =
                                  [this] {
                                      // AddActive() throws when the party is not found, so the
                                      // message is reached only after it has returned. AddCustomer
                                      // above shows none here because AddCustomerInfo() shows its
                                      // own.
                                      runOnList([this] {
                                          m_dm->AddActive();
                                          KzClientMessages::showInformation(kzUiText("IncomingManager_AddSuccess"));
                                      });
                                  }},
                             {.name = KzCommunicationCommand::RecOutput,
                              .captionKey = "IncomingManager_Output",
                              .run = [this] { runOnList([this] { OutputRecFile(m_dm->ClientDataSet1); }); }},
                             {.name = KzCommunicationCommand::RecDelete,
                              .captionKey = "IncomingManager_DeleteRec",
                              .run =
                                  [this] {
                                      // The two names are the table and key of ClientDataSet1, the
                                      // same pair SaveData() uses. DeleteRecFile() needs them to
                                      // save the cleared links.
                                      runOnList([this] {
                                          DeleteRecFile(m_dm->ClientDataSet1, QStringLiteral("Shorthand"),
                                                        QStringLiteral("Shorthand_ID"));
                                      });
                                  }},
                             {.name = KzCommunicationCommand::Button_Play,
                              .captionKey = "IncomingForm_PlayRecord",
                              .run = [this] { runOnList([this] { m_dm->PlayRecord(); }); }},
                             {.name = KzCommunicationCommand::Button_Stop,
                              .captionKey = "IncomingForm_StopRecord",
                              .run = [] { KzCustomersFace::get().RecordStopEx(); }},
                         });
    // The callback holds a QPointer, so once the grid has been destroyed the commands get null
    // instead of a dangling pointer.
    m_gridCommands = new KzGridCommands(this, {"Print", "Export", "SetGrid", "FullExpand", "FullCollapse"},
                                        [grid = QPointer<TKzGrid>(KzGrid1)] { return grid.data(); });
    m_commands.adopt(m_gridCommands->actions());
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PopupMenu->addActions({Command(QLatin1String(KzCommunicationCommand::AddCustomer)),
                           Command(QLatin1String(KzCommunicationCommand::AddActive))});
    PopupMenu->addSeparator();
    PopupMenu->addActions({Command(QLatin1String(KzCommunicationCommand::RecOutput)),
                           Command(QLatin1String(KzCommunicationCommand::RecDelete))});
    PopupMenu->addSeparator();
    PopupMenu->addActions({Command(QLatin1String(KzCommunicationCommand::Button_Play)),
                           Command(QLatin1String(KzCommunicationCommand::Button_Stop))});
    PopupMenu->addSeparator();
    PopupMenu->addActions(
        {m_gridCommands->action(KzGridCommands::Print), m_gridCommands->action(KzGridCommands::Export)});
    PopupMenu->addSeparator();
    PopupMenu->addAction(m_gridCommands->action(KzGridCommands::Columns));
    PopupMenu->addActions(
        {m_gridCommands->action(KzGridCommands::Expand), m_gridCommands->action(KzGridCommands::Collapse)});
    kzAttachGridMenu(KzGrid1, PopupMenu, [this] { MenuPopup(); });
}

// Sets every text from its key and then the default period. It runs in FormCreate before any data
// is loaded, so the dates are in place when FormShow searches.
void TIncomingManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("IncomingManager_Caption"));
    m_filter.setCaptions(QString());
    Button_Search->setText(kzUiText("IncomingManager_Search"));
    Button_Save->setText(kzUiText("IncomingManager_Save"));
    Label_Info->setText(kzUiText("IncomingManager_Info"));
    m_commands.setCaptions();
    m_gridCommands->setCaptions(QStringLiteral("IncomingManager_Print"), QStringLiteral("IncomingManager_Export"));
    kzSetColumnCaptions(KzGrid1, columns());
    if (DM_ClientForm) {
        FillStatwheel(*DM_ClientForm, KzComboBox3);
        KzComboBox3->setCurrentIndex(TDM_ClientForm::StatwheelDefaultIndex);
        // Called directly because selecting an index is no sure trigger: a QComboBox sends no
        // change signal when that index is already current.
        KzComboBox3Change();
    }
}

// Fetches the module, has it load an empty list and the user names, then binds the grid and
// refills the user box. The box is cleared first, so running this again through RefreshData() does
// not double the names.
void TIncomingManagerForm::InitData()
{
    m_dm = kzDataModule<TIncomingManagerDMForm>();
    // Without a module the window still opens; searching, saving and the list commands each test
    // m_dm and do nothing.
    if (!m_dm)
        return;
    m_dm->InitData();
    KzGrid1->setDataSource(m_dm->DataSource1);
    cxComboBox2->clear();
    // The blank entry stands for all users: Search() leaves out the User_Name condition when the
    // text is empty.
    cxComboBox2->addItem(QString());
    // This loop runs at most once and serves as an if that names the dataset. The break at its end
    // is essential: the condition stays true after the rows are read, so without it the names
    // would be added again without end.
    for (KzDataSet &users = m_dm->UserDataSet; users.Active() && !users.IsEmpty();) {
        users.First();
        while (!users.Eof()) {
            cxComboBox2->addItem(kzFieldText(users, QStringLiteral("User_Name")));
            users.Next();
        }
        break;
    }
    // Has to follow the filling, since a non-editable QComboBox can select only a text it already
    // lists.
    cxComboBox2->setCurrentText(DM_ClientForm->User_Name());
}

// Only the rights that hold for the whole window are applied here. Those that depend on the
// current row are worked out in MenuPopup().
void TIncomingManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    // The note shows only while no telephone box is open.
    Label_Info->setVisible(!DM_ClientForm || DM_ClientForm->CPE_ID == kzNoTelephoneBox);
    m_gridCommands->applyRights(kzHoldsSystemRight);
}

void TIncomingManagerForm::RefreshData()
{
    InitData();
}

// Beginupdate() stays open when this returns; FormShow() closes it with Endupdate() after the
// first search. The two handlers have to be changed together.
void TIncomingManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    Beginupdate();
    InitUI();
    kzRunCommand([this] { InitData(); });
    ApplyRight();
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

void TIncomingManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    // Opens on the current user's calls of this month.
    kzRunCommand([this] { Button_SearchClick(); });
    Endupdate();
}

// The closing log entry is made before the base handler runs, under the same LogName as the
// opening one.
void TIncomingManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    TMDIForm::FormDestroy(Sender);
}

void TIncomingManagerForm::KzComboBox3Change()
{
    m_filter.periodChange();
}

// A date range needs both ends. If either date is empty, the other is ignored and the search
// covers all dates for the chosen user; with a blank user as well, it asks for the whole list.
void TIncomingManagerForm::Button_SearchClick()
{
    if (!m_dm)
        return;
    if (!KzDateEdit1->isNull() && !KzDateEdit2->isNull())
        m_dm->Search(KzDateEdit1->date(), KzDateEdit2->date(), cxComboBox2->currentText());
    else
        m_dm->Search(cxComboBox2->currentText());
}

void TIncomingManagerForm::Button_SaveClick()
{
    if (m_dm)
        m_dm->SaveData();
}

void TIncomingManagerForm::MenuPopup()
{
    // The tests run left to right, so a missing module or inactive dataset is never read further.
    // The uses of rows below rely on this: GetShorthandType() and the field reads are reached only
    // when there is a current row.
    const bool rows = m_dm && m_dm->ClientDataSet1.Active() && !m_dm->ClientDataSet1.IsEmpty();
    Command(QLatin1String(KzCommunicationCommand::AddActive))
        ->setEnabled(rows && DM_ClientForm->HasRight(QStringLiteral("rcActive"), rtEdit, roInsert));
    // The insert right of the row's kind, not any customer class's.
    Command(QLatin1String(KzCommunicationCommand::AddCustomer))
        ->setEnabled(rows && TIncomingManagerDMForm::CanInsertParty(m_dm->GetShorthandType()));
    // Export and delete walk the whole list, so having rows is enough. Play depends on the current
    // row's own recording and is tested separately below.
    Command(QLatin1String(KzCommunicationCommand::RecOutput))->setEnabled(rows);
    Command(QLatin1String(KzCommunicationCommand::RecDelete))->setEnabled(rows);
    const bool recorded = rows && !kzFieldText(m_dm->ClientDataSet1, QStringLiteral("Shorthand_Record_ID")).isEmpty();
    Command(QLatin1String(KzCommunicationCommand::Button_Play))->setEnabled(recorded);
    Command(QLatin1String(KzCommunicationCommand::Button_Stop))->setEnabled(recorded);
}

// Commands use and move the cursor of the dataset the grid shows, or change its rows. Disabling
// the grid keeps the user from moving to another row or editing in the middle of that.
void TIncomingManagerForm::runOnList(const std::function<void()> &work)
{
    if (!m_dm)
        return;
    // The list stays still while the work runs.
    KzGrid1->setEnabled(false);
    // The destructor enables the grid again on every way out, including a KzError thrown by
    // work(), as when an activity's party is not found.
    struct Enable
    {
        TKzGrid *grid;
        ~Enable() { grid->setEnabled(true); }
    } enable{KzGrid1};
    work();
}

// ---------------------------------------------------------------- recordings

void TIncomingManagerForm::DeleteRecFile(KzDataSet &DataSet, const QString &TableName, const QString &FieldName)
{
    if (!DM_ClientForm)
        return;
    // The question comes before any row is touched, so every answer but Yes leaves both the
    // dataset and the database as they were.
    if (KzClientMessages::ask(kzUiText("IncomingManager_DeleteQuery"), kzUiText("RootForm_QueryMessageCaption"))
        != KzClientMessages::Yes)
        return;
    // An empty list has nothing to delete: said plainly, nothing written.
    if (!DataSet.Active() || DataSet.IsEmpty())
        throw KzError(kzUiText("IncomingManager_NoRecord"));
    // The query is made with a fresh GUID that no recording has. It returns the columns of the
    // recording table without rows, ready for the deletions collected below.
    KzDataSet records;
    KzWhereParams none;
    none.add(QStringLiteral("Shorthand_Record.Shorthand_Record_ID"), NewGUIDText());
    records.setData(DM_DataAccessForm->GetData(QStringLiteral("Incoming_GetRecord"), none.Params, none.ParamValues));
    // The recording rows to delete, one per listed call that has one.
    DataSet.First();
    while (!DataSet.Eof()) {
        const QString id = kzFieldText(DataSet, QStringLiteral("Shorthand_Record_ID"));
        if (!id.isEmpty()) {
            // The row is added outside the change log and then deleted, so the deletion is what
            // the save carries out. Only the key is needed, and the recording itself is never
            // loaded.
            records.AppendUnlogged({{QStringLiteral("Shorthand_Record_ID"), id}});
            records.Delete();
            // The link is cleared in the same pass. Otherwise the call would go on pointing at a
            // recording that the save removes.
            DataSet.Edit();
            DataSet.FieldByName(QStringLiteral("Shorthand_Record_ID")).setValue(QVariant());
            DataSet.Post();
        }
        DataSet.Next();
    }
    // Tables, keys and datasets are matched by position. From the menu this gives
    // "Shorthand_Record,Shorthand" with "Shorthand_Record_ID,Shorthand_ID" for records and
    // DataSet. Since the whole DataSet is passed, other pending edits in the grid are saved along
    // with the cleared links.
    DM_DataAccessForm->UpdateData(QStringLiteral("Shorthand_Record,") + TableName,
                                  QStringLiteral("Shorthand_Record_ID,") + FieldName, {&records, &DataSet}, QString());
}

void TIncomingManagerForm::OutputRecFile(const KzDataSet &DataSet)
{
    const QString folder = QFileDialog::getExistingDirectory(nullptr, kzUiText("IncomingManager_SelectDir"));
    // The dialog returns an empty path when it is cancelled.
    if (folder.isEmpty())
        return;
    OutputRecFileTo(DataSet, folder);
}

// Fetches one recording at a time, takes its bytes from the row or else from the stored file, and
// writes them under a name built from the call. Calls without a recording are passed over.
int TIncomingManagerForm::OutputRecFileTo(const KzDataSet &constDataSet, const QString &folder)
{
    // The cast is needed to move the cursor, not to change rows. The walk ends past the last row,
    // so the caller's current row is not kept.
    KzDataSet &DataSet = const_cast<KzDataSet &>(constDataSet);
    const QDir dir(folder);
    const QString recordDir = QDir(DM_DataAccessForm->dataFolder()).filePath(QStringLiteral("RecordFile"));
    int written = 0;
    // Counts every row, including those skipped, so the number in a file name is the call's place
    // in the list. With three calls of which the second has no recording, the names end in _0 and
    // _2.
    int counter = 0;
    DataSet.First();
    for (; !DataSet.Eof(); DataSet.Next(), ++counter) {
        const QString id = kzFieldText(DataSet, QStringLiteral("Shorthand_Record_ID"));
        if (id.isEmpty())
            continue;
        KzDataSet record;
        KzWhereParams where;
        where.add(QStringLiteral("Shorthand_Record.Shorthand_Record_ID"), id);
        record.setData(
            DM_DataAccessForm->GetData(QStringLiteral("Incoming_GetRecord"), where.Params, where.ParamValues));
        // The call has a link but its recording row is not there: it is skipped and not counted as
        // written.
        if (record.IsEmpty())
            continue;
        record.First();
        QByteArray body = record.FieldByName(QStringLiteral("Shorthand_Record_Body")).Value().toByteArray();
        if (body.isEmpty()) {
            // A recording kept as a file is exported as a copy of that file:
            // only its base name counts, inside this workstation's folder.
            const QString stored = kzFieldText(record, QStringLiteral("Shorthand_Record_Path"));
            QFile source(QDir(recordDir).filePath(KzDocumentFiles::safeBaseName(stored)));
            if (!stored.isEmpty() && source.open(QIODevice::ReadOnly))
                body = source.readAll();
        }
        // Customer A, contact B, phone 123 and user C in the fourth row give "A_B_123_C_3.wav"
        // before safeBaseName() is applied. The row number keeps two calls with the same details
        // from overwriting each other within one export.
        const QString name = KzDocumentFiles::safeBaseName(
            QStringList{kzFieldText(DataSet, QStringLiteral("Shorthand_CustName")),
                        kzFieldText(DataSet, QStringLiteral("Shorthand_Contact")),
                        kzFieldText(DataSet, QStringLiteral("Shorthand_Phone")),
                        kzFieldText(DataSet, QStringLiteral("User_Name")), QString::number(counter)}
                .join(u'_')
            + QStringLiteral(".wav"));
        // Succeeds only when the file opens and takes every byte; a partial write counts as
        // failure. Truncate replaces a file of the same name left by an earlier export.
        const auto write = [&body](const QString &path) {
            QFile out(path);
            return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(body) == body.size();
        };
        // If the readable name cannot be written, one more try is made under a fresh GUID. The ||
        // stops after the first success, so a call adds at most one to the count.
        if (write(dir.filePath(name)) || write(dir.filePath(NewGUIDText() + QStringLiteral(".wav"))))
            ++written;
    }
    return written;
}
