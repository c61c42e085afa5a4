/*
 * Shows bulletins in an upper grid, with the current one's details and recipients below, and
 * offers the commands that act on them. The form keeps no bulletin data of its own: grids and
 * detail fields are bound to the data sources of TBulletinDMForm, which also owns the bulletin
 * actions, so moving in the upper grid changes the lower part. The constructor builds the widgets,
 * then the commands, then sets captions and rights, because the later steps use what the earlier
 * ones made. Whether Edit and Delete are available is worked out again when the menu opens or a
 * row is double-clicked.
 */
#include "client/office/Bulletin.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>

#include "client/core/DM_Client.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/office/BulletinDM.h"
#include "client/office/OfficeCommandNames.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/KzLayouting.h"

namespace {

// The module's commands that InitUI captions. Each name serves twice, as the key of the action and
// as the key of its text in kzUiText, so a new entry needs both.
const char *const kDmCommands[] = {KzOfficeCommand::Bulletin_Add, KzOfficeCommand::Bulletin_Edit,
                                   KzOfficeCommand::Bulletin_Delete, KzOfficeCommand::Bulletin_AddScheduler};

} // namespace

// The Beginupdate here is closed by the Endupdate in FormShow; the two must stay paired.
TBulletinForm::TBulletinForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("BulletinForm"));
    Beginupdate();
    DM = kzDataModule<TBulletinDMForm>();

    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    // The first argument is the data field, the last the column's own name, by which widths and
    // captions are set later. The caption stays empty until InitUI fills it.
    KzGrid1->addColumn(QStringLiteral("Bulletin_Title"), QString(), KzGridEditor::Text,
                       QStringLiteral("Grid_Bulletin_Title"));
    KzGrid1->addColumn(QStringLiteral("Bulletin_Text"), QString(), KzGridEditor::Text,
                       QStringLiteral("Grid_Bulletin_Text"));
    KzGrid1->addColumn(QStringLiteral("User_Name"), QString(), KzGridEditor::Text, QStringLiteral("Grid_User_Name"));
    KzGrid1->addColumn(QStringLiteral("Bulletin_Time"), QString(), KzGridEditor::Text,
                       QStringLiteral("Grid_Bulletin_Time"));
    KzGrid1->setColumnWidth(QStringLiteral("Grid_Bulletin_Title"), 260);
    KzGrid1->setColumnWidth(QStringLiteral("Grid_Bulletin_Text"), 420);
    KzGrid1->setColumnWidth(QStringLiteral("Grid_Bulletin_Time"), 160);
    KzGrid2 = new TKzGrid(this);
    KzGrid2->setObjectName(QStringLiteral("KzGrid2"));
    KzGrid2->addColumn(QStringLiteral("User_Name"), QString(), KzGridEditor::Text, QStringLiteral("Grid_User_Name_1"));
    KzGrid2->addColumn(QStringLiteral("Bulletin_List_Readed"), QString(), KzGridEditor::Check,
                       QStringLiteral("Grid_Readed_1"));
    // Both grids only display: a bulletin is changed through the Edit action, and its recipients
    // through the dialog that action opens.
    for (TKzGrid *grid : {KzGrid1, KzGrid2}) {
        grid->setAllReadOnly(true);
        grid->setCellSelect(false);
        grid->setNavigatorVisible(false);
        grid->setNewItemRowVisible(false);
    }

    // buildDetail places KzGrid2 in the lower splitter, so that grid has to exist by now.
    QSplitter *lower = buildDetail();
    KzGrid2->setColumnWidth(QStringLiteral("Grid_User_Name_1"), 100);
    KzGrid2->setColumnWidth(QStringLiteral("Grid_Readed_1"), 90);
    KzGrid2->setMinimumWidth(215);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(KzGrid1);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    BarManager = new QToolBar(this);
    BarManager->setObjectName(QStringLiteral("BarManager"));
    BarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    KzLayouting::Column{BarManager, KzLayouting::stretch(splitter, 1)}.margins(0).attachTo(this);
    buildCommands();
    // Comes after buildCommands, which creates dxBarPopupMenu1; before it the pointer is still
    // null.
    kzAttachGridMenu(KzGrid1, dxBarPopupMenu1, [this] { dxBarPopupMenu1Popup(); });
    connect(KzGrid1->view(), &QAbstractItemView::doubleClicked, this,
            [this] { kzRunCommand([this] { KzGrid1DBTableView1DblClick(); }); });

    // Both calls use GridCommands, and InitUI also looks up the detail labels by name, so neither
    // can move above the building steps.
    InitUI();
    ApplyRight();
}

// Builds the lower half and returns it for the constructor to place: the title, author and time
// fields above the text on the left, KzGrid2 on the right. The fields stay empty until
// buildCommands binds them.
QSplitter *TBulletinForm::buildDetail()
{
    using namespace KzLayouting;
    // The detail of the current bulletin, read-only.
    auto *detail = new QWidget(this);
    const auto readOnly = [detail](const char *name) {
        auto *edit = kzNewNamed<QLineEdit>(detail, name);
        edit->setReadOnly(true);
        return edit;
    };
    ed_Title = readOnly("ed_Title");
    ed_UserName = readOnly("ed_UserName");
    ed_Time = readOnly("ed_Time");
    Column{Row{Field("KzLabel1", stretch(ed_Title, 3)), Field("KzLabel2", stretch(ed_UserName, 1)),
               Field("KzLabel3", stretch(ed_Time, 1))}}
        .margins(0)
        .attachTo(detail);
    // The whole time shows, the title takes what is left.
    ed_Time->setMinimumWidth(ed_Time->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")) + 16);
    // Room for six full-width characters in the field's own font, plus 16 pixels for the frame and
    // margins.
    ed_UserName->setMinimumWidth(ed_UserName->fontMetrics().horizontalAdvance(QStringLiteral("管理员管理员")) + 16);
    KzDBMemo1 = kzNewNamed<QPlainTextEdit>(detail, "KzDBMemo1");
    KzDBMemo1->setReadOnly(true);
    auto *lower = new QSplitter(Qt::Horizontal, this);
    auto *textPart = new QWidget(lower);
    Column{detail, stretch(KzDBMemo1, 1)}.margins(0).attachTo(textPart);
    // The order of adding gives the indexes used below: the text part is 0 and takes stretch 3,
    // KzGrid2 is 1 and takes stretch 1.
    lower->addWidget(textPart);
    lower->addWidget(KzGrid2);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 1);
    return lower;
}

// Fills the menu and the toolbar with the same actions in the same order, so enabling or
// captioning an action once shows in both. Without a data module only the grid commands are added
// and the grids stay unbound.
void TBulletinForm::buildCommands()
{
    // The order of these names matters: the separators below are placed by index. The grid is
    // handed over as a function, so it is looked up when it is needed.
    GridCommands = new KzGridCommands(this,
                                      {QStringLiteral("Bulletin_Print"), QStringLiteral("Bulletin_Export"),
                                       QStringLiteral("Bulletin_SetGrid"), QStringLiteral("FullExpand"),
                                       QStringLiteral("FullCollapse")},
                                      [this] { return KzGrid1; });
    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    if (DM) {
        for (const char *name :
             {KzOfficeCommand::Bulletin_Add, KzOfficeCommand::Bulletin_Edit, KzOfficeCommand::Bulletin_Delete}) {
            dxBarPopupMenu1->addAction(DM->Action(QString::fromLatin1(name)));
            BarManager->addAction(DM->Action(QString::fromLatin1(name)));
        }
        dxBarPopupMenu1->addSeparator();
        BarManager->addSeparator();
        dxBarPopupMenu1->addAction(DM->Action(QLatin1String(KzOfficeCommand::Bulletin_AddScheduler)));
        BarManager->addAction(DM->Action(QLatin1String(KzOfficeCommand::Bulletin_AddScheduler)));
        KzGrid1->setDataSource(DM->BulletinDataSource);
        KzGrid2->setDataSource(DM->Bulletin_ListDataSource);
        // The bindings use the same source as KzGrid1, which is what makes the detail follow the
        // grid's current row.
        new KzFieldBinding(ed_Title, DM->BulletinDataSource, QStringLiteral("Bulletin_Title"));
        new KzFieldBinding(ed_UserName, DM->BulletinDataSource, QStringLiteral("User_Name"));
        new KzFieldBinding(ed_Time, DM->BulletinDataSource, QStringLiteral("Bulletin_Time"));
        new KzFieldBinding(KzDBMemo1, DM->BulletinDataSource, QStringLiteral("Bulletin_Text"));
    }
    const QList<QAction *> grid = GridCommands->actions();
    for (int i = 0; i < grid.size(); ++i) {
        // A separator goes before indexes 0, 2 and 3. With the five names in the order given
        // above, that sets apart Print and Export (0, 1), SetGrid (2), and FullExpand and
        // FullCollapse (3, 4).
        if (i == 0 || i == 2 || i == 3) {
            dxBarPopupMenu1->addSeparator();
            BarManager->addSeparator();
        }
        dxBarPopupMenu1->addAction(grid[i]);
        BarManager->addAction(grid[i]);
    }
}

void TBulletinForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("Bulletin_Caption"));
    KzGrid1->setColumnCaption(QStringLiteral("Grid_Bulletin_Title"), kzUiText("Bulletin_Title"));
    KzGrid1->setColumnCaption(QStringLiteral("Grid_Bulletin_Text"), kzUiText("Bulletin_Text"));
    KzGrid1->setColumnCaption(QStringLiteral("Grid_User_Name"), kzUiText("Bulletin_UserName"));
    KzGrid1->setColumnCaption(QStringLiteral("Grid_Bulletin_Time"), kzUiText("Bulletin_Time"));
    KzGrid2->setColumnCaption(QStringLiteral("Grid_User_Name_1"), kzUiText("Bulletin_User_Name"));
    KzGrid2->setColumnCaption(QStringLiteral("Grid_Readed_1"), kzUiText("Bulletin_Readed"));
    // The labels are not kept as members, so they are found by object name. The result is used
    // unchecked: renaming a label in buildDetail without changing it here would dereference null.
    findChild<QLabel *>(QStringLiteral("KzLabel1"))->setText(kzUiText("Bulletin_Title"));
    findChild<QLabel *>(QStringLiteral("KzLabel2"))->setText(kzUiText("Bulletin_UserName"));
    findChild<QLabel *>(QStringLiteral("KzLabel3"))->setText(kzUiText("Bulletin_Time"));
    if (DM)
        for (const char *name : kDmCommands)
            DM->Action(QString::fromLatin1(name))->setText(kzUiText(name));
    GridCommands->setCaptions(QStringLiteral("Bulletin_Print"), QStringLiteral("Bulletin_Export"));
}

// Narrows the commands to the user's rights. For Edit and Delete it can only switch off, never on,
// because the present state is part of the condition; dxBarPopupMenu1Popup is what raises them
// again.
void TBulletinForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    if (!DM || !DM_ClientForm)
        return;
    const QString rc = QStringLiteral("rcAffiche");
    // Add needs no current bulletin, so the right alone decides.
    DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Add))->setEnabled(DM_ClientForm->HasRight(rc, rtEdit, roInsert));
    // With an empty list dxBarPopupMenu1Popup has set Edit to false, and false && true stays false
    // even for a user who holds the right.
    DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Edit))
        ->setEnabled(DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Edit))->isEnabled()
                     && DM_ClientForm->HasRight(rc, rtEdit, roEdit));
    DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Delete))
        ->setEnabled(DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Delete))->isEnabled()
                     && DM_ClientForm->HasRight(rc, rtEdit, roDelete));
    GridCommands->applyRights(kzHoldsSystemRight);
}

// First sets Edit and Delete by whether there is a row, then lets ApplyRight take away what the
// user may not do. The order is essential: reversed, a row alone would enable both commands
// whatever the rights.
void TBulletinForm::dxBarPopupMenu1Popup()
{
    const bool hasRow = DM && !DM->BulletinDataSet.IsEmpty();
    DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Edit))->setEnabled(hasRow);
    DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Delete))->setEnabled(hasRow);
    ApplyRight();
}

// A double-click does not pass through the menu, so the states are refreshed here first; the edit
// then runs under the same conditions as the menu entry.
void TBulletinForm::KzGrid1DBTableView1DblClick()
{
    dxBarPopupMenu1Popup();
    if (QAction *edit = DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Edit)); edit->isEnabled())
        edit->trigger();
}

// Only the upper grid's layout is stored and restored. KzGrid2 starts with the widths set in the
// constructor each time.
void TBulletinForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TBulletinForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

void TBulletinForm::FindData()
{
    TMDIForm::FindData();
    KzGrid1->ShowFilterDialog();
}

// The module reloads both bulletins and recipients and filters the recipients again, so the form
// has nothing more to update.
void TBulletinForm::RefreshData()
{
    TMDIForm::RefreshData();
    if (DM)
        DM->InitData();
}

void TBulletinForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(QStringLiteral("InsertLog_Bulletin"));
}

void TBulletinForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

// Writes the closing entry under the same name as the opening one in FormCreate, and before the
// base class does its own part.
void TBulletinForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QStringLiteral("InsertLog_Bulletin")); });
    TMDIForm::FormDestroy(Sender);
}
