/*
 * Shows the folder tree and file list of a document data module, once as a program window and once
 * as a picker dialog. The template widget holds the views and menus, while DM supplies the
 * commands and fills the views through pointers that FormActivate hands it. Selecting a tree node
 * refreshes the folder commands and asks DM for the files; a right click recomputes the commands
 * before its menu opens. DM holds one set of view pointers at a time, so FormActivate has to run
 * before DM fills a view.
 */
#include "client/office/DocumentManagerTemplate.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/office/OfficeCommandNames.h"
#include "client/widgets/KzCommand.h"

// Needs a data module registered under ownerName, because DM's actions go straight into the menus
// built here.
TDocumentManagerTemplateForm::TDocumentManagerTemplateForm(const QString &ownerName, QWidget *window)
    : QWidget(window), m_window(window)
{
    setObjectName(QStringLiteral("DocumentManagerTemplate"));
    DM_ClientForm->GetDataModule(ownerName, DM);

    KzTreeView1 = new QTreeWidget(this);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(dlColumnCount);
    // A hidden column keeps its text, so the picker can still read the chosen file's id from it.
    ListView1->setColumnHidden(dlFileId, true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(true);
    // Name, size, type and modify time, in the order of InitUI's header labels; the hidden id
    // column needs no width.
    const int widths[] = {220, 90, 140, 160};
    for (int i = 0; i < 4; ++i)
        ListView1->setColumnWidth(i, widths[i]);

    // Creates m_listStack and FileView, which the splitter and the list menu below use, so it has
    // to come before them.
    buildViews();
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(KzTreeView1);
    splitter->addWidget(m_listStack);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 900});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    // The menu shows DM's own QAction objects and does not take ownership of them. InitUI can
    // therefore set their texts and updateTreeMenu their visibility without touching the menu's
    // contents.
    for (const char *name : {KzOfficeCommand::NewFolder, KzOfficeCommand::EditFolder, KzOfficeCommand::DeleteFolder})
        dxBarPopupMenu1->addAction(DM->Action(QString::fromLatin1(name)));
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addAction(DM->Action(QLatin1String(KzOfficeCommand::ShareFolder)));

    dxBarPopupMenu2 = new QMenu(this);
    dxBarPopupMenu2->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    dxBarPopupMenu2->addMenu(FileView);
    for (const char *name : {KzOfficeCommand::File_Load, KzOfficeCommand::File_Save, KzOfficeCommand::File_Open,
                             KzOfficeCommand::File_ReName})
        dxBarPopupMenu2->addAction(DM->Action(QString::fromLatin1(name)));
    dxBarPopupMenu2->addSeparator();
    dxBarPopupMenu2->addAction(DM->Action(QLatin1String(KzOfficeCommand::File_Delete)));
    // QMenu hides action tool tips by default; without this the reasons that updateListMenu gives
    // for greyed items would not appear.
    dxBarPopupMenu2->setToolTipsVisible(true);

    // Read once, so a right granted or withdrawn later does not reach a template that already
    // exists.
    m_canChange = DM_ClientForm->HasRight(QStringLiteral("rcDocument"), rtSystem, roInsert);

    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this, [this] { KzTreeView1SelectItem(); });
    // updateTreeMenu runs first because it decides whether the menu is enabled; with no command to
    // offer, nothing pops up. The position is relative to the viewport, hence the mapping through
    // it.
    connect(KzTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateTreeMenu();
        if (m_canChange && dxBarPopupMenu1->isEnabled())
            dxBarPopupMenu1->popup(KzTreeView1->viewport()->mapToGlobal(pos));
    });
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(ListView1), static_cast<QAbstractItemView *>(IconView)}) {
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
            if (!m_canChange)
                return;
            updateListMenu();
            dxBarPopupMenu2->popup(view->viewport()->mapToGlobal(pos));
        });
    }
    // A double click on an icon is one on its file in the list.
    connect(IconView, &QAbstractItemView::doubleClicked, this, [this] {
        // Both views share one selection model, so the clicked icon's row is the list's current
        // item. Emitting the list's own signal reaches whatever is connected to it, be it
        // ListView1DblClick or the picker's choice.
        if (QTreeWidgetItem *item = ListView1->currentItem())
            Q_EMIT ListView1->itemDoubleClicked(item, 0);
    });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this] { kzRunCommand([this] { ListView1DblClick(); }); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1ColumnClick(c); });

    installDialogs();
    FormActivate();
}

void TDocumentManagerTemplateForm::buildViews()
{
    IconView = new QListView(this);
    IconView->setObjectName(QStringLiteral("IconView"));
    // With one model and one selection, filling, sorting or selecting in the list shows in the
    // icons without any copying. The model goes first, since setModel gives a view a fresh
    // selection model that the next line then replaces.
    IconView->setModel(ListView1->model());
    IconView->setSelectionModel(ListView1->selectionModel());
    IconView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    IconView->setContextMenuPolicy(Qt::CustomContextMenu);
    IconView->setResizeMode(QListView::Adjust);
    IconView->setWrapping(true);
    m_listStack = new QStackedWidget(this);
    m_listStack->addWidget(ListView1);
    m_listStack->addWidget(IconView);
    // Each file shows the icon of its kind, as the desktop shows it (a
    // plain file's where the desktop names none).
    connect(ListView1->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                static const QFileIconProvider icons;
                for (int row = first; row <= last; ++row) {
                    QTreeWidgetItem *item = ListView1->topLevelItem(row);
                    // An icon set before the insertion is kept.
                    if (!item || !item->icon(0).isNull())
                        continue;
                    // The lookup uses the text of column 0, so an item needs its name before it is
                    // inserted into the list.
                    QIcon icon = icons.icon(QFileInfo(item->text(0)));
                    if (icon.isNull() || icon.availableSizes().isEmpty())
                        icon = style()->standardIcon(QStyle::SP_FileIcon);
                    item->setIcon(0, icon);
                }
            });

    FileView = new QMenu(this);
    FileView->setObjectName(QStringLiteral("FileView"));
    using F = TDocumentManagerTemplateForm;
    m_viewCommands.create<F>(this,
                             {
                                 {.name = KzOfficeCommand::File_Big,
                                  .captionKey = "DocumentManager_FileMenu_View_Big",
                                  .run = [this] { setFileView(TFileViewStyle::Big); }},
                                 {.name = KzOfficeCommand::File_Small,
                                  .captionKey = "DocumentManager_FileMenu_View_Small",
                                  .run = [this] { setFileView(TFileViewStyle::Small); }},
                                 {.name = KzOfficeCommand::File_List,
                                  .captionKey = "DocumentManager_FileMenu_View_List",
                                  .run = [this] { setFileView(TFileViewStyle::List); }},
                                 {.name = KzOfficeCommand::File_Detail,
                                  .captionKey = "DocumentManager_FileMenu_View_Detail",
                                  .run = [this] { setFileView(TFileViewStyle::Detail); }},
                             });
    // setFileView uses all four pointers, so they are filled before its call at the end of this
    // method.
    File_Big = m_viewCommands.find(QLatin1String(KzOfficeCommand::File_Big));
    File_Small = m_viewCommands.find(QLatin1String(KzOfficeCommand::File_Small));
    File_List = m_viewCommands.find(QLatin1String(KzOfficeCommand::File_List));
    File_Detail = m_viewCommands.find(QLatin1String(KzOfficeCommand::File_Detail));
    // One style at a time: the group unpresses the others.
    auto *styles = new QActionGroup(this);
    for (QAction *action : m_viewCommands.actions()) {
        action->setCheckable(true);
        styles->addAction(action);
        FileView->addAction(action);
    }
    setFileView(TFileViewStyle::Detail);
}

// Detail shows the list itself, and the other styles reconfigure the one IconView. Big has
// 32-pixel icons in cells of 110 by 70 with wrapped names; Small has 16-pixel icons running in
// rows; List has the same small icons running in columns.
void TDocumentManagerTemplateForm::setFileView(TFileViewStyle style)
{
    m_fileView = style;
    const QList<QAction *> items = {File_Big, File_Small, File_List, File_Detail};
    // The items stand in the order of the enum, so a style's number is its index: Small is 1 and
    // checks File_Small. A new style needs its place in both. setChecked does not emit triggered,
    // so checking an item here is no second click on it.
    items.at(int(style))->setChecked(true);
    if (style == TFileViewStyle::Detail) {
        m_listStack->setCurrentWidget(ListView1);
        return;
    }
    const bool big = style == TFileViewStyle::Big;
    IconView->setViewMode(big ? QListView::IconMode : QListView::ListMode);
    IconView->setIconSize(big ? QSize(32, 32) : QSize(16, 16));
    // An empty QSize turns the grid off, which lets each item take its own size.
    IconView->setGridSize(big ? QSize(110, 70) : QSize());
    IconView->setFlow(style == TFileViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    IconView->setWordWrap(big);
    m_listStack->setCurrentWidget(IconView);
}

TDocumentManagerTemplateForm::~TDocumentManagerTemplateForm()
{
    // Another window may have made itself DM's target since; its pointers have to stay, so they
    // are cleared just when DM still points at this template's window.
    if (DM && DM->DocumentManager == m_window) {
        DM->DocumentManager = nullptr;
        DM->TreeItems = nullptr;
        DM->ListItems = nullptr;
    }
}

// Gives DM its file dialogs with this widget as their parent. Both return an empty string when the
// user cancels. The last template to install them wins, which is why FormActivate installs them
// again.
void TDocumentManagerTemplateForm::installDialogs()
{
    DM->pickImportFile = [this] { return QFileDialog::getOpenFileName(this); };
    DM->pickSavePath = [this](const QString &proposed) {
        return QFileDialog::getSaveFileName(this, QString(), proposed);
    };
}

// Points DM at this window's tree and list. Where two windows share a module, the one activated
// last receives what DM fills in, so the methods here that make DM load something call this first.
void TDocumentManagerTemplateForm::FormActivate()
{
    if (!DM)
        return;
    DM->DocumentManager = m_window;
    DM->TreeItems = KzTreeView1;
    DM->ListItems = ListView1;
    installDialogs();
}

void TDocumentManagerTemplateForm::InitUI()
{
    const std::pair<const char *, const char *> captions[] = {
        {KzOfficeCommand::NewFolder, "DocumentManagerForm_NewFolder"},
        {KzOfficeCommand::EditFolder, "DocumentManagerForm_EditFolder"},
        {KzOfficeCommand::DeleteFolder, "DocumentManagerForm_DeleteFolder"},
        {KzOfficeCommand::ShareFolder, "DocumentManagerForm_ShareFolder"},
        {KzOfficeCommand::File_Load, "DocumentManager_FileMenu_Load"},
        {KzOfficeCommand::File_Save, "DocumentManager_FileMenu_Save"},
        {KzOfficeCommand::File_Open, "DocumentManager_FileMenu_Open"},
        {KzOfficeCommand::File_ReName, "DocumentManager_FileMenu_ReName"},
        {KzOfficeCommand::File_Delete, "DocumentManager_FileMenu_Delete"},
    };
    // The texts go on DM's actions, which both menus display, so a repeated call renames the
    // entries in place.
    for (const auto &[name, key] : captions)
        DM->Action(QString::fromLatin1(name))->setText(kzUiText(key).trimmed());
    FileView->setTitle(kzUiText("DocumentManager_FileMenu_View"));
    m_viewCommands.setCaptions();
    ListView1->setHeaderLabels({kzUiText("DocumentManager_FileName"), kzUiText("DocumentManager_FileSize"),
                                kzUiText("DocumentManager_FileType"), kzUiText("DocumentManager_ModifyTime"),
                                QString()});
    FormActivate();
    DM->InitTreeView();
    // Depth 0 opens the top-level nodes alone: their direct children show, while deeper folders
    // stay closed.
    KzTreeView1->expandToDepth(0);
}

void TDocumentManagerTemplateForm::RefreshData()
{
    FormActivate();
    ListView1->clear();
    DM->InitTreeView();
    KzTreeView1->expandToDepth(0);
    // Called outright so that the file list and the folder commands match whatever node is current
    // after the rebuild, even none.
    KzTreeView1SelectItem();
}

void TDocumentManagerTemplateForm::selectNode(TFolderNode *node)
{
    FormActivate();
    KzTreeView1->setCurrentItem(node);
    // Setting an item that is already current emits no signal, so this call is what reloads the
    // files in that case.
    KzTreeView1SelectItem();
}

void TDocumentManagerTemplateForm::KzTreeView1SelectItem()
{
    FormActivate();
    updateTreeMenu();
    // Relies on every item in this tree being a TFolderNode.
    auto *node = static_cast<TFolderNode *>(KzTreeView1->currentItem());
    // Null stands for no folder: it is passed for an empty selection and for branch nodes, whose
    // files cannot be listed.
    kzRunCommand([this, node] { DM->ShowFileList(node && node->isFolder() ? node : nullptr); });
}

// Hides the four commands, then shows those the current node allows, and enables the menu if at
// least one is left. Without the change right, without a node or on the root, all of them stay
// hidden. The caller relies on the enabled state to decide whether to pop the menu up.
void TDocumentManagerTemplateForm::updateTreeMenu()
{
    auto *node = static_cast<TFolderNode *>(KzTreeView1->currentItem());
    QAction *newFolder = DM->Action(QLatin1String(KzOfficeCommand::NewFolder));
    QAction *editFolder = DM->Action(QLatin1String(KzOfficeCommand::EditFolder));
    QAction *deleteFolder = DM->Action(QLatin1String(KzOfficeCommand::DeleteFolder));
    QAction *share = DM->Action(QLatin1String(KzOfficeCommand::ShareFolder));
    for (QAction *a : {newFolder, editFolder, deleteFolder, share})
        a->setVisible(false);
    if (!m_canChange || !node || node->attr.FolderType == TFolderType::ftRoot) {
        dxBarPopupMenu1->setEnabled(false);
        return;
    }
    const TFolderType type = node->attr.FolderType;
    const bool sharedBranch = type == TFolderType::ftMyShare || type == TFolderType::ftShare;
    if (!node->isFolder()) {
        // Branch nodes: only a new folder under "我的文档" and "公共文档".
        newFolder->setVisible(!sharedBranch);
    } else {
        const TFolderRights rights = node->attr.FolderRights;
        // Rights are bit flags and count in the two shared branches alone. A shared folder with
        // just frNew offers New and nothing else, while an ftMy folder offers all four whatever
        // its flags say.
        newFolder->setVisible(!sharedBranch || (rights & frNew));
        editFolder->setVisible(!sharedBranch || (rights & frWrite));
        deleteFolder->setVisible(!sharedBranch || (rights & frDelete));
        share->setVisible(type == TFolderType::ftMy);
    }
    dxBarPopupMenu1->setEnabled(newFolder->isVisible() || editFolder->isVisible() || deleteFolder->isVisible()
                                || share->isVisible());
}

// Enables each file command by two tests: the current node has to be a folder, and in a shared
// branch DM has to confirm the right paired with the command. If a shared folder passes for frRead
// alone, Open is enabled and the other four are greyed with the no-right text. Outside the shared
// branches an open folder enables all five.
void TDocumentManagerTemplateForm::updateListMenu()
{
    auto *node = static_cast<TFolderNode *>(KzTreeView1->currentItem());
    const bool open = node && node->isFolder();
    const std::pair<const char *, TFolderRight> items[] = {
        {KzOfficeCommand::File_Load, frNew},      {KzOfficeCommand::File_Save, frWrite},
        {KzOfficeCommand::File_Open, frRead},     {KzOfficeCommand::File_ReName, frWrite},
        {KzOfficeCommand::File_Delete, frDelete},
    };
    const bool sharedBranch =
        open && (node->attr.FolderType == TFolderType::ftMyShare || node->attr.FolderType == TFolderType::ftShare);
    for (const auto &[name, right] : items) {
        bool enabled = open;
        if (enabled && sharedBranch)
            enabled = DM->CheckFolderRight(right, node, false);
        QAction *action = DM->Action(QString::fromLatin1(name));
        action->setEnabled(enabled);
        // A greyed item says why when the pointer rests on it: files live in
        // folders only, or the folder's sharing does not allow it.
        action->setToolTip(enabled ? QString()
                                   : kzUiText(open ? "DocumentManager_NoRight" : "DocumentManagerForm_NoFolder"));
    }
}

void TDocumentManagerTemplateForm::ListView1DblClick()
{
    if (DM->selectedFileId().isEmpty())
        return;
    // The enabled states may date from an earlier selection, as the list menu recomputes them just
    // before it opens, so they are renewed before Open is tested. m_canChange is not consulted
    // here, unlike for the menu.
    updateListMenu();
    QAction *open = DM->Action(QLatin1String(KzOfficeCommand::File_Open));
    if (open->isEnabled() && open->isVisible())
        DM->File_Open();
}

// A click on the current sort column reverses the direction, and another column starts ascending.
// The fields begin as column 0 ascending, so a first click on the name column sorts descending,
// while a first click on column 2 sorts it ascending.
void TDocumentManagerTemplateForm::ListView1ColumnClick(int column)
{
    if (column == FColumnToSort)
        FAscSort = !FAscSort;
    else {
        FColumnToSort = column;
        FAscSort = true;
    }
    ListView1->sortItems(FColumnToSort, FAscSort ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- the module window

TDocumentManagerForm::TDocumentManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    // The name has to be set before the template is built, because it is passed on as the key
    // under which the data module is looked up.
    setObjectName(QStringLiteral("DocumentManagerForm"));
    // Stays in force until FormShow calls Endupdate, so the two calls have to remain a pair.
    Beginupdate();
    Template = new TDocumentManagerTemplateForm(objectName(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Template);
    // Within a constructor this virtual call runs this class's own version, which needs Template,
    // so it comes after the template is built.
    InitUI();
}

void TDocumentManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(QStringLiteral("InsertLog_Document"));
}

void TDocumentManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("DocumentManagerForm_Caption"));
    Template->InitUI();
}

void TDocumentManagerForm::RefreshData()
{
    TMDIForm::RefreshData();
    Template->RefreshData();
}

void TDocumentManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

// Switching back to this window makes DM work on its views again, after another window may have
// claimed the module.
void TDocumentManagerForm::FormActivate(QObject *Sender)
{
    TMDIForm::FormActivate(Sender);
    Template->FormActivate();
}

void TDocumentManagerForm::FormDestroy(QObject *Sender)
{
    // Carries the same log name as the open entry made in FormCreate; change both together.
    kzRunCommand([this] { SetSystemLogByClose(QStringLiteral("InsertLog_Document")); });
    TMDIForm::FormDestroy(Sender);
}

// ---- the picker

TDocumentManagerSearchForm::TDocumentManagerSearchForm(QWidget *AOwner) : TRootForm(AOwner)
{
    // Differs from the module window's name, so the template asks for a data module under a key of
    // its own.
    setObjectName(QStringLiteral("DocumentManagerSearchForm"));
    Beginupdate();
    Template = new TDocumentManagerTemplateForm(objectName(), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Template, 1);
    auto *Panel1 = new QHBoxLayout;
    Panel1->addStretch(1);
    auto *ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("KzButton1"));
    auto *cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("KzButton2"));
    Panel1->addWidget(ok);
    Panel1->addWidget(cancel);
    layout->addLayout(Panel1);
    connect(ok, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { KzButton2Click(); });
    // A double click on a file chooses it.
    disconnect(Template->ListView1, &QTreeWidget::itemDoubleClicked, nullptr, nullptr);
    // The line above drops the template's own connection, so a double click chooses the file
    // instead of opening it. Icons follow suit, because the icon view re-emits this same signal.
    connect(Template->ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { KzButton1Click(); });
    resize(900, 560);
    InitUI();
}

void TDocumentManagerSearchForm::InitUI()
{
    TRootForm::InitUI();
    setWindowTitle(kzUiText("DocumentManagerSearch_Caption"));
    // Both buttons are locals of the constructor and are found again by object name, so the names
    // have to match the ones given there.
    findChild<QPushButton *>(QStringLiteral("KzButton1"))->setText(kzUiText("DocumentManagerSearch_OK"));
    findChild<QPushButton *>(QStringLiteral("KzButton2"))->setText(kzUiText("DocumentManagerSearch_Cancel"));
    Template->InitUI();
}

void TDocumentManagerSearchForm::FormShow(QObject *Sender)
{
    TRootForm::FormShow(Sender);
    Endupdate();
}

// Hands the choice to the caller: the name in AFileName, the id in AFileNameId, both set before
// accept ends the dialog. With no current file it shows an error and the dialog stays open.
void TDocumentManagerSearchForm::KzButton1Click()
{
    QTreeWidgetItem *item = Template->ListView1->currentItem();
    if (!item) {
        KzClientMessages::showError(kzUiText("DocumentManagerSearch_NotSelected"));
        return;
    }
    AFileName = item->text(dlName);
    AFileNameId = item->text(dlFileId);
    accept();
}

void TDocumentManagerSearchForm::KzButton2Click()
{
    // Emptied before the dialog ends, so a caller that reads the fields after Cancel does not find
    // an earlier choice.
    AFileName.clear();
    AFileNameId.clear();
    reject();
}
