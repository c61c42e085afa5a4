/*
 * Shows a repository of folders and articles as a tree beside a read-only page viewer, and lets
 * users search, add, edit, move and delete items. The data module supplies rows and pages;
 * CreateTree turns the rows into nodes that carry an item's key and kind, and making a node
 * current lets ViewInfo load its title and page. After a change the module's rows are loaded
 * again, the tree is rebuilt and the item is selected by key, because rebuilding frees all nodes
 * and no node pointer outlives it. Adding and editing through the menu share addOrEdit, which runs
 * the article dialog and hands it a callback for moving the item.
 */
#include "client/office/InfoManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMultiMap>
#include <QPushButton>
#include <QQueue>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/KzRights.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/office/InfoManagerDM.h"
#include "client/office/OfficeCommandNames.h"
#include "client/office/Select_InfoType.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// What a node carries in column 0 beside its caption: the item's key and its kind. The root gets
// only a key, so its kind reads as an empty string.
constexpr int KeyRole = Qt::UserRole;
constexpr int KindRole = Qt::UserRole + 1;

// Shared by all article dialogs; while it is empty, run() uses the modal loop.
TSetInfoForm::Runner &setInfoRunner()
{
    static TSetInfoForm::Runner r;
    return r;
}

// The character sets of the viewer's menu, in its order.
const std::pair<const char *, const char *> kCharsets[] = {
    {"GB2312", "MailManager_Charset13"},        {"GBK", "MailManager_Charset16"},
    {"UTF-8", "MailManager_Charset15"},         {"BIG5", "MailManager_Charset14"},
    {"GB18030", "MailManager_Charset17"},       {"euc-jp", "MailManager_Charset7"},
    {"ks_c_5601-1987", "MailManager_Charset8"}, {"windows-1252", "MailManager_Charset12"},
    {"windows-874", "MailManager_Charset9"},    {"windows-1256", "MailManager_Charset1"},
    {"windows-1251", "MailManager_Charset2"},   {"windows-1253", "MailManager_Charset3"},
    {"windows-1257", "MailManager_Charset4"},   {"windows-1250", "MailManager_Charset5"},
    {"windows-1255", "MailManager_Charset6"},   {"windows-1254", "MailManager_Charset10"},
    {"windows-1258", "MailManager_Charset11"},
};

} // namespace

// ---- the article dialog

TSetInfoForm::TSetInfoForm(QWidget *AOwner) : TRootForm(AOwner)
{
    setObjectName(QStringLiteral("SetInfoForm"));
    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("KzLabel1"));
    ed_Title = new QLineEdit(this);
    ed_Title->setObjectName(QStringLiteral("ed_Title"));
    titleRow->addWidget(label);
    titleRow->addWidget(ed_Title, 1);
    layout->addLayout(titleRow);
    dhe_Edit = new TKzDHTMLEdit(this);
    dhe_Edit->setObjectName(QStringLiteral("dhe_Edit"));
    layout->addWidget(dhe_Edit, 1);
    auto *buttons = new QHBoxLayout;
    bn_Type = new QPushButton(this);
    bn_Type->setObjectName(QStringLiteral("bn_Type"));
    bn_OK = new QPushButton(this);
    bn_OK->setObjectName(QStringLiteral("bn_OK"));
    bn_Cancel = new QPushButton(this);
    bn_Cancel->setObjectName(QStringLiteral("bn_Cancel"));
    buttons->addWidget(bn_Type);
    buttons->addStretch(1);
    buttons->addWidget(bn_OK);
    buttons->addWidget(bn_Cancel);
    layout->addLayout(buttons);
    connect(bn_OK, &QPushButton::clicked, this, [this] {
        // addOrEdit looks at this flag and not at the result of exec(), so saving also works when
        // a runner takes the place of the modal loop.
        Saved = true;
        accept();
    });
    connect(bn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(bn_Type, &QPushButton::clicked, this, [this] {
        // The owner of the dialog sets moveItem after construction; until then the button does
        // nothing.
        if (moveItem)
            kzRunCommand(moveItem);
    });
    resize(820, 600);
    // Needs the label and the buttons above, since it finds the label by name and writes the
    // captions.
    InitUI();
}

void TSetInfoForm::InitUI()
{
    TRootForm::InitUI();
    setWindowTitle(kzUiText("InfoManager_SetCaption"));
    findChild<QLabel *>(QStringLiteral("KzLabel1"))->setText(kzUiText("InfoManager_Title"));
    bn_OK->setText(kzUiText("InfoManager_OK"));
    bn_Cancel->setText(kzUiText("InfoManager_Cancel"));
    bn_Type->setText(kzUiText("InfoManager_Type"));
}

void TSetInfoForm::setRunner(Runner runner)
{
    setInfoRunner() = std::move(runner);
}

// Returns nothing: the caller reads Saved and the editors afterwards, whichever way the dialog was
// run.
void TSetInfoForm::run()
{
    if (setInfoRunner())
        setInfoRunner()(*this);
    else
        exec();
}

// ---- the window

TInfoManagerForm::TInfoManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("InfoManagerForm"));
    // Stays in force past the constructor; FormShow makes the matching Endupdate call.
    Beginupdate();
    DM_ClientForm->GetDataModule(QStringLiteral("InfoManagerDMForm"), DM);

    KzTreeView1 = new QTreeWidget(this);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    KzEdit3 = new QLineEdit(this);
    KzEdit3->setObjectName(QStringLiteral("KzEdit3"));
    bn_Search = new QPushButton(this);
    bn_Search->setObjectName(QStringLiteral("bn_Search"));
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(KzEdit3, 1);
    searchRow->addWidget(bn_Search);
    leftLayout->addLayout(searchRow);
    leftLayout->addWidget(KzTreeView1, 1);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("KzLabel1"));
    KzEdit1 = new QLineEdit(this);
    KzEdit1->setObjectName(QStringLiteral("KzEdit1"));
    // Only displays the title of the current item; titles are changed in the article dialog.
    KzEdit1->setEnabled(false);
    bn_Charset = new QToolButton(this);
    bn_Charset->setObjectName(QStringLiteral("bn_Charset"));
    bn_Charset->setPopupMode(QToolButton::InstantPopup);
    titleRow->addWidget(label);
    titleRow->addWidget(KzEdit1, 1);
    titleRow->addWidget(bn_Charset);
    rightLayout->addLayout(titleRow);
    KzDHTMLEdit1 = new TKzDHTMLEdit(this);
    KzDHTMLEdit1->setObjectName(QStringLiteral("KzDHTMLEdit1"));
    KzDHTMLEdit1->setReadOnly(true);
    KzDHTMLEdit1->ToolBar()->hide();
    rightLayout->addWidget(KzDHTMLEdit1, 1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // The page side takes the extra width when the window grows, while the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({280, 900});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    auto *charsets = new QMenu(bn_Charset);
    charsets->setObjectName(QStringLiteral("dxBarPopupMenu5"));
    int n = 0;
    for (const auto &[charset, key] : kCharsets) {
        QAction *a = charsets->addAction(QString());
        // The number comes from the place in kCharsets, not from the caption key: UTF-8 is third
        // and so becomes Charset3, though its caption is MailManager_Charset15. Reordering the
        // table renames the actions.
        a->setObjectName(QStringLiteral("Charset%1").arg(++n));
        a->setCheckable(true);
        a->setData(QString::fromLatin1(charset));
        // Kept on the action so that InitUI can set the caption again without going back to the
        // table.
        a->setProperty("captionKey", QString::fromLatin1(key));
        connect(a, &QAction::triggered, this, [this, a] { setCharset(a->data().toString()); });
    }
    bn_Charset->setMenu(charsets);

    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    using F = TInfoManagerForm;
    // These names tie the commands to the rest of the window: InitUI picks the caption by them and
    // ApplyRight the right to ask for. A new command needs an entry in the captions table of
    // InitUI too.
    m_commands.create<F>(this,
                         {
                             {.name = KzOfficeCommand::AddFolder, .operation = &F::AddFolder},
                             {.name = KzOfficeCommand::AddArticle, .operation = &F::AddArticle},
                             {.name = KzOfficeCommand::EditFolder, .operation = &F::EditFolder},
                             {.name = KzOfficeCommand::Delete, .operation = &F::Delete},
                         });
    dxBarPopupMenu1->addActions(m_commands.actions());
    connect(KzTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!dxBarPopupMenu1->actions().isEmpty())
            dxBarPopupMenu1->popup(KzTreeView1->viewport()->mapToGlobal(pos));
    });
    // The node is null when the tree has no current item, which ViewInfo takes as nothing to show.
    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([this, node] { ViewInfo(node); }); });
    connect(bn_Search, &QPushButton::clicked, this, [this] { kzRunCommand([this] { bn_SearchClick(); }); });
    connect(KzEdit3, &QLineEdit::returnPressed, bn_Search, &QPushButton::click);

    // The order matters: captions and rights are applied to the actions created above, and
    // CreateTree reads the rows that InitData loads.
    InitUI();
    ApplyRight();
    DM->InitData();
    CreateTree();
}

void TInfoManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("InfoManager_Caption"));
    findChild<QLabel *>(QStringLiteral("KzLabel1"))->setText(kzUiText("InfoManager_Title"));
    bn_Search->setText(kzUiText("InfoManager_Search"));
    bn_Charset->setText(kzUiText("InfoManager_Charset"));
    for (QAction *a : bn_Charset->menu()->actions())
        a->setText(kzUiText(a->property("captionKey").toString()));
    const std::pair<const char *, const char *> captions[] = {{KzOfficeCommand::AddFolder, "InfoManager_AddFolder"},
                                                              {KzOfficeCommand::AddArticle, "InfoManager_AddArticle"},
                                                              {KzOfficeCommand::EditFolder, "InfoManager_EditFolder"},
                                                              {KzOfficeCommand::Delete, "InfoManager_Delete"}};
    // Commands are matched by object name, so their order in the menu does not matter and one
    // without an entry keeps the text it has.
    for (QAction *a : dxBarPopupMenu1->actions())
        for (const auto &[name, key] : captions)
            if (a->objectName() == QLatin1String(name))
                a->setText(kzUiText(key));
}

// Derives the needed right from the command's name: names that begin with "Add" ask for inserting,
// the delete command for deleting, and whatever remains for editing. A command without its right
// is hidden, not greyed out.
void TInfoManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    const QString rc = QStringLiteral("rcRepository");
    for (QAction *a : dxBarPopupMenu1->actions()) {
        const QString name = a->objectName();
        TUserRightOper oper = roEdit;
        if (name.startsWith(QLatin1String("Add")))
            oper = roInsert;
        else if (name == QLatin1String(KzOfficeCommand::Delete))
            oper = roDelete;
        a->setVisible(DM_ClientForm->HasRight(rc, rtEdit, oper));
    }
    // Copying out of the viewer follows the system option.
    KzDHTMLEdit1->setIsCanCopy(!DM_ClientForm->SystemOptions() || DM_ClientForm->SystemOptions()->CanCopy);
}

void TInfoManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(QStringLiteral("InsertLog_Info"));
}

void TInfoManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    // Ends the update begun in the constructor, once the base class has handled showing.
    Endupdate();
}

void TInfoManagerForm::FormDestroy(QObject *Sender)
{
    // Uses the same log name as FormCreate, and runs before the base class does its own closing
    // work.
    kzRunCommand([this] { SetSystemLogByClose(QStringLiteral("InsertLog_Info")); });
    TMDIForm::FormDestroy(Sender);
}

void TInfoManagerForm::RefreshData()
{
    TMDIForm::RefreshData();
    // The key has to be read before CreateTree frees the node. The tree comes back arranged by
    // parents, also when a search's finds were showing, and selectKey falls back to the root if
    // the item is gone.
    const QString key = keyOf(KzTreeView1->currentItem());
    DM->InitData();
    CreateTree();
    selectKey(key);
}

// A null node gives an empty string, so callers can pass currentItem() unchecked.
QString TInfoManagerForm::keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QString TInfoManagerForm::kindOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, KindRole).toString() : QString();
}

// Null until CreateTree has run for the first time; afterwards the tree has exactly one top-level
// node.
QTreeWidgetItem *TInfoManagerForm::rootNode() const
{
    return KzTreeView1->topLevelItemCount() > 0 ? KzTreeView1->topLevelItem(0) : nullptr;
}

// Searches level by level from the root, whether or not the nodes are expanded; null when no node
// has the key.
QTreeWidgetItem *TInfoManagerForm::nodeOf(const QString &key) const
{
    QQueue<QTreeWidgetItem *> pending;
    if (QTreeWidgetItem *root = rootNode())
        pending.enqueue(root);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *n = pending.dequeue();
        if (keyOf(n) == key)
            return n;
        for (int i = 0; i < n->childCount(); ++i)
            pending.enqueue(n->child(i));
    }
    return nullptr;
}

// Captions may repeat, and the node nearest the root wins: a "Plans" directly under the root is
// found before a "Plans" inside one of its folders.
QTreeWidgetItem *TInfoManagerForm::findNode(const QString &caption) const
{
    QQueue<QTreeWidgetItem *> pending;
    if (QTreeWidgetItem *root = rootNode())
        pending.enqueue(root);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *n = pending.dequeue();
        if (n->text(0) == caption)
            return n;
        for (int i = 0; i < n->childCount(); ++i)
            pending.enqueue(n->child(i));
    }
    return nullptr;
}

// Builds the nodes in two passes, so a row may come before its parent's row: first each row
// becomes a loose node filed under its parent's key, then they are hung up from the root down.
// With flat set, all are filed under the root, since the parent of a search's find need not be
// among the rows. The caller owns the returned root and, through it, the placed nodes.
QTreeWidgetItem *TInfoManagerForm::itemTree(KzDataSet &rows, bool flat)
{
    auto *root = new QTreeWidgetItem({kzUiText("InfoManager_RootCaption")});
    root->setData(0, KeyRole, TInfoManagerDMForm::kRootKey);
    QMultiMap<QString, QTreeWidgetItem *> byParent;
    QList<QTreeWidgetItem *> all;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        auto *node = new QTreeWidgetItem({kzFieldText(rows, "Folder_Name")});
        node->setData(0, KeyRole, kzFieldText(rows, "Folder_ID"));
        node->setData(0, KindRole, kzFieldText(rows, "Document_File_Type"));
        all << node;
        byParent.insert(flat ? TInfoManagerDMForm::kRootKey : kzFieldText(rows, "Folder_Parent_ID"), node);
    }
    // Placed from the root down; an item whose parent is not reachable (a
    // broken chain stored earlier) is not shown and freed.
    QSet<QTreeWidgetItem *> placed;
    QQueue<QTreeWidgetItem *> pending;
    pending.enqueue(root);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *parent = pending.dequeue();
        QList<QTreeWidgetItem *> children = byParent.values(keyOf(parent));
        // QString's < compares character codes, so capitals come first: "Zoo" stands before
        // "apple".
        std::sort(children.begin(), children.end(),
                  [](QTreeWidgetItem *a, QTreeWidgetItem *b) { return a->text(0) < b->text(0); });
        for (QTreeWidgetItem *child : children) {
            // Two rows with the same key would both fetch the same children; the second finds them
            // placed already, so no node is added twice.
            if (placed.contains(child))
                continue;
            placed.insert(child);
            parent->addChild(child);
            pending.enqueue(child);
        }
    }
    // Two items that name each other as parent are never reached from the root and end here.
    // Unplaced nodes were not attached to anything, so each delete frees just that one node.
    for (QTreeWidgetItem *node : all)
        if (!placed.contains(node))
            delete node;
    return root;
}

void TInfoManagerForm::CreateTree(bool searched)
{
    // Clearing the tree would otherwise report a change of the current item and start ViewInfo in
    // the middle of the rebuild. The blocker ends with this method, so a selectKey afterwards does
    // load the page.
    const QSignalBlocker quiet(KzTreeView1);
    KzTreeView1->clear();
    QTreeWidgetItem *root = itemTree(DM->FolderDataSet, searched);
    KzTreeView1->addTopLevelItem(root);
    root->setExpanded(true);
}

// Selecting is also what refreshes the viewer: setCurrentItem raises currentItemChanged, which
// calls ViewInfo. An unknown key, such as that of a deleted item, selects the root.
void TInfoManagerForm::selectKey(const QString &key)
{
    QTreeWidgetItem *node = nodeOf(key);
    if (!node)
        node = rootNode();
    KzTreeView1->setCurrentItem(node);
    if (node)
        node->setExpanded(true);
}

// Returns the number of attachments of the item shown, 0 for the root or no node. Both of these
// clear the title and show a blank page, as does an item for which WritePage gives no file, though
// that one keeps its title.
int TInfoManagerForm::ViewInfo(QTreeWidgetItem *node)
{
    const QString key = keyOf(node);
    KzDHTMLEdit1->HTML_ID = key;
    if (!node || key == TInfoManagerDMForm::kRootKey) {
        KzEdit1->clear();
        KzDHTMLEdit1->setHtmlFile(QStringLiteral("about:blank"));
        return 0;
    }
    KzEdit1->setText(DM->Title(key));
    const QString page = DM->WritePage(key);
    KzDHTMLEdit1->setHtmlFile(page.isEmpty() ? QStringLiteral("about:blank") : page);
    return DM->AttachmentCount(key);
}

void TInfoManagerForm::bn_SearchClick()
{
    const QString kw = KzEdit3->text().trimmed();
    DM->InitDataEx(kw);
    // A find may lack its parent among the rows, so finds are listed flat under the root; an empty
    // or blank search word brings the hierarchy back.
    CreateTree(!kw.isEmpty());
}

void TInfoManagerForm::setCharset(const QString &charset)
{
    CustomCharSet = charset;
    // Checks exactly the chosen entry. A click on the entry already checked would uncheck it by
    // itself, and this loop sets it again.
    for (QAction *a : bn_Charset->menu()->actions())
        a->setChecked(a->data().toString() == charset);
    KzDHTMLEdit1->setCurrentCharset(charset);
}

// Adds an item without the dialog, under the current node or, when there is none, under the root.
// The local editor is never shown; it loads the page file so that GetHtml can return the text and
// fill the list of files, both of which SaveItem needs.
QString TInfoManagerForm::AddItem(const QString &kind, const QString &title, const QString &pageFile)
{
    QTreeWidgetItem *parent = KzTreeView1->currentItem();
    const QString parentKey = parent ? keyOf(parent) : TInfoManagerDMForm::kRootKey;
    TKzDHTMLEdit editor;
    editor.setHtmlFile(pageFile);
    QStringList files;
    const QString html = editor.GetHtml(files);
    const QString key = DM->SaveItem(QString(), parentKey, kind, title, html, files);
    DM->InitData();
    CreateTree();
    selectKey(key);
    return key;
}

// Adds or edits one item through the article dialog. An empty key stands for an item not stored
// yet, and both the callback and the final save go by it. The root cannot be edited, but new items
// can be put under it.
void TInfoManagerForm::addOrEdit(const QString &kind, bool isNew)
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!isNew && (!node || keyOf(node) == TInfoManagerDMForm::kRootKey))
        return;
    QString parentKey = node ? keyOf(node) : TInfoManagerDMForm::kRootKey;
    QString key = isNew ? QString() : keyOf(node);
    // Holds the start page of a new item and deletes it when it goes out of scope. It is declared
    // before the dialog and so is destroyed after it, which keeps the page there as long as the
    // editor shows it.
    QTemporaryDir scratch;
    QString page;
    if (isNew) {
        page = scratch.filePath(QStringLiteral("Info.htm"));
        QFile f(page);
        if (f.open(QIODevice::WriteOnly))
            f.write(TInfoManagerDMForm::NewItemPage().toUtf8());
    } else {
        page = DM->WritePage(key);
    }
    TSetInfoForm dialog(this);
    dialog.ed_Title->setText(
        isNew ? kzUiText(kind == TInfoManagerDMForm::kFolderKind ? "InfoManager_NewFolder" : "InfoManager_NewArticle")
              : DM->Title(key));
    dialog.dhe_Edit->setHtmlFile(page);
    // Captures locals by reference, which works because the callback is used only while
    // dialog.run() below is still running. What it changes in parentKey is what the save
    // afterwards uses.
    dialog.moveItem = [this, &key, &parentKey, &dialog] {
        // The whole tree, also while the window shows a search's finds.
        KzDataSet items;
        items.setData(DM->AllItems());
        // Frees the whole tree when the callback ends. The picker only gets a plain pointer and,
        // being declared later, is destroyed first.
        const std::unique_ptr<QTreeWidgetItem> tree(itemTree(items, false));
        TSelect_InfoTypeForm picker(tree.get(), key, &dialog);
        picker.run();
        const QString parent = picker.chosenKey();
        // An empty key means that nothing was chosen, and an item cannot be put into itself.
        if (parent.isEmpty() || parent == key)
            return;
        // A new item not saved yet: the category is where OK saves it.
        if (key.isEmpty()) {
            parentKey = parent;
            return;
        }
        // The move of a stored item takes effect at once, so leaving the dialog with Cancel does
        // not undo it. The rebuild also frees the node fetched at the top of addOrEdit; from here
        // on only the key may be used.
        if (DM->MoveItem(key, parent)) {
            DM->InitData();
            CreateTree();
            selectKey(key);
        }
    };
    dialog.run();
    if (!dialog.Saved)
        return;
    QStringList files;
    const QString html = dialog.dhe_Edit->GetHtml(files);
    // SaveItem returns the key of the stored item. For a new one this replaces the empty key, so
    // that selectKey can find it in the rebuilt tree.
    key = DM->SaveItem(key, parentKey, kind, dialog.ed_Title->text(), html, files);
    DM->InitData();
    CreateTree();
    selectKey(key);
}

void TInfoManagerForm::AddFolder()
{
    addOrEdit(TInfoManagerDMForm::kFolderKind, true);
}

void TInfoManagerForm::AddArticle()
{
    addOrEdit(TInfoManagerDMForm::kArticleKind, true);
}

// Serves articles as well as folders, as the kind is read from the node. Without a node the kind
// is empty, and addOrEdit returns before using it.
void TInfoManagerForm::EditFolder()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    addOrEdit(node ? node->data(0, KindRole).toString() : QString(), false);
}

// Asks first, then deletes the current item; the root is left alone.
void TInfoManagerForm::Delete()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!node || keyOf(node) == TInfoManagerDMForm::kRootKey)
        return;
    if (QueryMessage(kzUiText("InfoManager_DeleteQuestion")) != KzClientMessages::Yes)
        return;
    // Picked before the rebuild, while the node still exists, and remembered by key. With
    // collapsed A and B under the root, deleting B selects A, and deleting A selects the root.
    QTreeWidgetItem *next = KzTreeView1->itemAbove(node);
    const QString nextKey = next ? keyOf(next) : TInfoManagerDMForm::kRootKey;
    DM->DeleteItem(keyOf(node));
    DM->InitData();
    CreateTree();
    selectKey(nextKey);
}
