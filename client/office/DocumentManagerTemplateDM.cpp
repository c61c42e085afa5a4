/*
 * Keeps documents in database tables and shows them through a folder tree and a file list.
 * InitTreeView builds a root with four branches (own, common, shared by the user, shared with the
 * user), and ShowFileList fills the list for one folder. Changes check input and rights first,
 * then store inside a KzUnitOfWork, and only after the commit touch the widgets. When storing
 * fails, reloadAfterFailure rebuilds the tree from the database, which deletes every node, so
 * TFolderNode pointers must not be kept across it. The commands at the end work on the current
 * selection and pass on to the methods that store.
 */
#include "client/office/DocumentManagerTemplateDM.h"
#include "client/core/KzWhereParams.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMultiMap>
#include <QQueue>

#include <algorithm>
#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzProgressWindows.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

// Reads the current row of a folder query into a tree attribute. The branch type comes from the
// caller and not from the row, because the same stored folder can appear both in the own branch
// and in the my-share branch.
TFolderAttribute attributeOf(const KzDataSet &rows, TFolderType type)
{
    TFolderAttribute a;
    a.FolderType = type;
    a.Folder_ID = kzFieldText(rows, "Folder_ID");
    a.ParentFolder_ID = kzFieldText(rows, "Folder_Parent_ID");
    a.Folder_Name = kzFieldText(rows, "Folder_Name");
    a.Owner_ID = kzFieldText(rows, "Folder_Owner_User_ID");
    const QVariant share = rows.FieldByName(QStringLiteral("ShareType")).Value();
    const bool hasShare = !kzIsNull(share);
    const int value = share.toInt();
    // Rights are filled in only where sharing matters: in both share branches, and in the own
    // branch when ShareType is not null. Common folders and unshared own folders keep the default
    // FolderRights.
    if (type == TFolderType::ftMyShare || type == TFolderType::ftShare || (type == TFolderType::ftMy && hasShare))
        a.FolderRights = TDocumentManagerTemplateDMForm::GetFolderRights(value);
    return a;
}

// Entries of params and values pair up by position. A custom marker such as &User_ID goes with
// text the caller has already turned into a literal through kzQuotedLiteral.
KzDataPacket loaded(const QString &query, const QVariantList &params, const QVariantList &values,
                    const QString &custom = QString(), const QVariantList &customValues = {})
{
    return DM_DataAccessForm->GetData(query, params, values, custom, customValues);
}

// A dataset opened on a packet where it is declared.
struct Rows : KzDataSet
{
    Rows(const KzDataPacket &packet) { setData(packet); } // NOLINT: converting on purpose
};

// The stored file's bytes in the first row of `packet`, read where the
// packet holds them: a file of megabytes is written for viewing or saved
// without being copied once more first. Valid while the packet lives.
QByteArray storedBodyInPlace(const KzDataPacket &packet)
{
    const int field = packet.fieldIndex(QStringLiteral("Document_File_Body"));
    if (field < 0 || packet.rows.isEmpty())
        return QByteArray();
    const KzRowColumn *column = packet.rows.column(field);
    // Only a plain bytes column whose first cell is neither null nor stored as an odd value can be
    // pointed at directly. Other cells take the slower route at the end, through cell and
    // toByteArray.
    if (column && column->kind == KzCellKind::Bytes && !column->oddValue(0) && !column->isNull(0)) {
        const QByteArrayView bytes = column->bytesAt(0);
        // fromRawData takes no ownership and makes no copy, so the result points into the packet's
        // memory. Callers must hold the packet in a named variable for as long as they use these
        // bytes.
        return QByteArray::fromRawData(bytes.data(), bytes.size());
    }
    return packet.rows.cell(0, field).toByteArray();
}

// The file's bytes in one buffer of its size: readAll grows its buffer as
// it goes and holds half as much again at its peak, and a file growing
// meanwhile would pass the size checked before. A device without a size
// (a pipe) is read to its end.
QByteArray readWholeFile(const QString &path, bool *ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return QByteArray();
    if (f.isSequential())
        return f.readAll();
    const qint64 size = f.size();
    QByteArray body(size, Qt::Uninitialized);
    qint64 got = 0;
    // A single read may deliver less than was asked for, so the loop continues until the measured
    // size is reached. With a size of 1000 and a file cut to 600 meanwhile, the next read gives 0,
    // the loop ends with got at 600 and the buffer is truncated to that. If the file grows to 1500
    // instead, the result still holds 1000 bytes.
    while (got < size) {
        const qint64 n = f.read(body.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    // The loop ends in the same way at the end of the file and on a read error, so the device's
    // error state tells them apart. Without this test a half-read file would be stored as if it
    // were complete.
    if (f.error() != QFileDevice::NoError) {
        *ok = false;
        return QByteArray();
    }
    body.truncate(got); // it shrank meanwhile
    return body;
}

} // namespace

TFolderNode::TFolderNode(const TFolderAttribute &attribute) : attr(attribute)
{
    setText(0, attr.Folder_Name);
}

// Orders rows by the column the user sorts on, ignoring case. An item outside a tree widget has no
// sort column and is compared by column 0.
bool TFileListItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
}

// Tells stored folders from the fixed nodes. The four branch nodes carry made-up ids such as
// "ftMy", so the "ft" prefix marks them, and methods that rename, delete or list files refuse them
// by this test.
bool TFolderNode::isFolder() const
{
    return attr.FolderType != TFolderType::ftRoot && !attr.Folder_ID.startsWith(QStringLiteral("ft"));
}

TDocumentManagerTemplateDMForm::TDocumentManagerTemplateDMForm(QObject *owner) : TDM_RootForm(owner)
{
    createCommands();
}

// Formats a byte count with a step of 1024: 1023 gives "1023" without a unit, 1536 gives "1.50KB"
// and 1048576 gives "1.00MB". Negative counts and counts from 1073741824 up give an empty text.
QString TDocumentManagerTemplateDMForm::SizeText(qint64 bytes)
{
    if (bytes < 0)
        return QString();
    if (bytes < 1024)
        return QString::number(bytes);
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 2) + QStringLiteral("KB");
    if (bytes < 1073741824)
        return QString::number(double(bytes) / 1048576.0, 'f', 2) + QStringLiteral("MB");
    return QString();
}

// ---- the tree

void TDocumentManagerTemplateDMForm::InitTreeView()
{
    if (!TreeItems)
        return;
    // Clearing deletes all the nodes, so a TFolderNode pointer obtained before this call is
    // dangling after it.
    TreeItems->clear();
    TFolderAttribute rootAttr;
    rootAttr.Folder_Name = kzUiText("DocumentManagerForm_Root");
    auto *root = new TFolderNode(rootAttr);
    TreeItems->addTopLevelItem(root);
    const QString user = DM_ClientForm->User_ID();
    const struct
    {
        const char *key;
        TFolderType type;
        const char *id;
        bool owned;
    } branches[] = {
        {"DocumentManagerForm_MyDocument", TFolderType::ftMy, "ftMy", true},
        {"DocumentManagerForm_CommonDocument", TFolderType::ftCommon, "ftCommon", true},
        {"DocumentManagerForm_MyShareDocument", TFolderType::ftMyShare, "ftMyShare", false},
        {"DocumentManagerForm_ShareDocument", TFolderType::ftShare, "ftShare", false},
    };
    // The branch ids double as parent keys in the database: SaveNewFolder stores "ftMy" or
    // "ftCommon" as the Folder_Parent_ID of a first-level folder, and addChildren looks children
    // up by the same text. Changing an id here would hide the folders already stored under it.
    for (const auto &b : branches) {
        TFolderAttribute a;
        a.Folder_Name = kzUiText(b.key);
        a.FolderType = b.type;
        a.Folder_ID = QString::fromLatin1(b.id);
        // New folders inherit Owner_ID from their parent node, so the own and common branches
        // carry the current user. The shared branches have no owner and accept no folder directly
        // below them.
        a.Owner_ID = b.owned ? user : QString();
        root->addChild(new TFolderNode(a));
    }
    const QString userLiteral = kzQuotedLiteral(user);
    // branchNode searches below the root, so the four branch nodes must be in the tree before this
    // point.
    buildBranch(branchNode(TFolderType::ftMy),
                loaded(QStringLiteral("DocumentManagerTemplateDM_GetFolder"),
                       {QStringLiteral("Folder_Type"), QStringLiteral("Folder_Owner_User_ID")}, {0, user}));
    // Common folders are asked for by type alone, without an owner, so those of all users appear.
    buildBranch(branchNode(TFolderType::ftCommon),
                loaded(QStringLiteral("DocumentManagerTemplateDM_GetFolder"), {QStringLiteral("Folder_Type")}, {1}));
    // The shared branches: their first level from the list query, below it
    // the subfolders among all folders of the owners.
    const struct
    {
        TFolderType type;
        const char *listQuery;
        const char *allQuery;
    } shared[] = {
        {TFolderType::ftMyShare, "DocumentManagerTemplateDM_GetMyShareFolderList",
         "DocumentManagerTemplateDM_GetMyShareFolder"},
        {TFolderType::ftShare, "DocumentManagerTemplateDM_GetShareFolderList",
         "DocumentManagerTemplateDM_GetShareFolder"},
    };
    for (const auto &s : shared) {
        TFolderNode *branch = branchNode(s.type);
        Rows list = loaded(QString::fromLatin1(s.listQuery), {}, {}, QStringLiteral("&User_ID"), {userLiteral});
        Rows all = loaded(QString::fromLatin1(s.allQuery), {}, {}, QStringLiteral("&User_ID"), {userLiteral});
        QMultiMap<QString, TFolderAttribute> byParent;
        for (all.First(); !all.Eof(); all.Next()) {
            const TFolderAttribute a = attributeOf(all, s.type);
            byParent.insert(a.ParentFolder_ID, a);
        }
        // The first-level nodes are remembered separately because sortChildren changes their
        // positions under the branch. Their subfolders are then added through these pointers,
        // which sorting leaves valid.
        QList<TFolderNode *> firstLevel;
        for (list.First(); !list.Eof(); list.Next()) {
            auto *node = new TFolderNode(attributeOf(list, s.type));
            branch->addChild(node);
            firstLevel << node;
        }
        branch->sortChildren(0, Qt::AscendingOrder);
        for (TFolderNode *node : firstLevel)
            addChildren(node, byParent);
    }
    root->setExpanded(true);
}

// Builds an own or common branch from one query that holds the folders of all levels. The rows are
// grouped by parent id first, so they may arrive in any order, with a child before its parent.
void TDocumentManagerTemplateDMForm::buildBranch(TFolderNode *branch, const KzDataPacket &packet)
{
    Rows rows = packet;
    QMultiMap<QString, TFolderAttribute> byParent;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const TFolderAttribute a = attributeOf(rows, branch->attr.FolderType);
        byParent.insert(a.ParentFolder_ID, a);
    }
    // Starts with the branch's own id, such as "ftMy", as the parent key. A folder whose chain of
    // parents does not lead back to that id is not shown.
    addChildren(branch, byParent);
    branch->sortChildren(0, Qt::AscendingOrder);
}

void TDocumentManagerTemplateDMForm::addChildren(TFolderNode *node,
                                                 const QMultiMap<QString, TFolderAttribute> &byParent)
{
    // Iterative, so that a cycle of parents stored by mistake cannot recurse
    // without end: a folder already placed is not placed again.
    QSet<QString> placed;
    QQueue<TFolderNode *> pending;
    pending.enqueue(node);
    while (!pending.isEmpty()) {
        TFolderNode *parent = pending.dequeue();
        // Takes the children of one parent and sorts them by name without regard to case, since
        // the map orders by parent id only.
        QList<TFolderAttribute> children = byParent.values(parent->attr.Folder_ID);
        std::sort(children.begin(), children.end(), [](const TFolderAttribute &a, const TFolderAttribute &b) {
            return a.Folder_Name.compare(b.Folder_Name, Qt::CaseInsensitive) < 0;
        });
        for (TFolderAttribute a : children) {
            // Leaves out folders already placed and the starting folder itself. With A as the
            // parent of B and B as the parent of A, starting at A places B once and then stops.
            if (placed.contains(a.Folder_ID) || a.Folder_ID == node->attr.Folder_ID)
                continue;
            placed.insert(a.Folder_ID);
            // Only a stored folder passes its rights down. Directly below a branch node the folder
            // keeps the rights read from its own row, and from there they spread level by level,
            // because each child is queued with the rights it has just received.
            if (parent->isFolder())
                a.FolderRights = parent->attr.FolderRights; // a child takes over its parent's rights
            auto *child = new TFolderNode(a);
            parent->addChild(child);
            pending.enqueue(child);
        }
    }
}

TFolderNode *TDocumentManagerTemplateDMForm::rootNode() const
{
    return TreeItems && TreeItems->topLevelItemCount() > 0 ? static_cast<TFolderNode *>(TreeItems->topLevelItem(0))
                                                           : nullptr;
}

// Finds one of the four branches by type among the root's direct children. Gives null when there
// is no tree or it has not been built, which callers have to test where that can happen.
TFolderNode *TDocumentManagerTemplateDMForm::branchNode(TFolderType type) const
{
    TFolderNode *root = rootNode();
    if (!root)
        return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        auto *node = static_cast<TFolderNode *>(root->child(i));
        if (node->attr.FolderType == type)
            return node;
    }
    return nullptr;
}

TFolderNode *TDocumentManagerTemplateDMForm::selectedNode() const
{
    return TreeItems ? static_cast<TFolderNode *>(TreeItems->currentItem()) : nullptr;
}

// Searches level by level from the root, so among nodes with equal captions the one nearest the
// root wins. The caption must match exactly, including case.
TFolderNode *TDocumentManagerTemplateDMForm::findNode(const QString &caption) const
{
    QQueue<QTreeWidgetItem *> pending;
    if (TFolderNode *root = rootNode())
        pending.enqueue(root);
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.dequeue();
        if (item->text(0) == caption)
            return static_cast<TFolderNode *>(item);
        for (int i = 0; i < item->childCount(); ++i)
            pending.enqueue(item->child(i));
    }
    return nullptr;
}

// Collects all nodes that show the folder, not just the first. A folder the user shares stands
// both in the own branch and in the my-share branch, and a rename, an addition or a deletion has
// to reach both.
QList<TFolderNode *> TDocumentManagerTemplateDMForm::nodesOf(const QString &Folder_ID) const
{
    QList<TFolderNode *> nodes;
    QQueue<QTreeWidgetItem *> pending;
    if (TFolderNode *root = rootNode())
        pending.enqueue(root);
    while (!pending.isEmpty()) {
        auto *item = static_cast<TFolderNode *>(pending.dequeue());
        if (item->attr.Folder_ID == Folder_ID)
            nodes << item;
        for (int i = 0; i < item->childCount(); ++i)
            pending.enqueue(item->child(i));
    }
    return nodes;
}

// ---- the list

void TDocumentManagerTemplateDMForm::ShowFileList(TFolderNode *folder)
{
    if (!ListItems)
        return;
    // The list is emptied before the folder is tested, so a null pointer, the root or a branch
    // node leaves it empty instead of showing the previous folder's files.
    ListItems->clear();
    if (!folder || !folder->isFolder())
        return;
    Rows files = loaded(QStringLiteral("DocumentManagerTemplateDM_GetFileList"), {QStringLiteral("Folder_ID")},
                        {folder->attr.Folder_ID});
    for (files.First(); !files.Eof(); files.Next())
        addListItem(files, folder);
}

// Adds one row for the dataset's current record. The record must come from the file list query, as
// the name, size, modify time and id are read from it by field name.
void TDocumentManagerTemplateDMForm::addListItem(const KzDataSet &constRow, TFolderNode *folder)
{
    if (!ListItems)
        return;
    KzDataSet &row = const_cast<KzDataSet &>(constRow);
    auto *item = new TFileListItem;
    const QString name = kzFieldText(row, "Document_File_Name");
    item->setText(dlName, name);
    item->setText(dlSize, SizeText(row.FieldByName(QStringLiteral("Document_File_Size")).Value().toLongLong()));
    static const QMimeDatabase mimes;
    // The type is judged by the file extension alone, since the file's content is not fetched for
    // the list.
    item->setText(dlType, mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment());
    item->setText(dlModifyTime,
                  row.FieldByName(QStringLiteral("Document_ModifyTime"))
                      .Value()
                      .toDateTime()
                      .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The id travels in a column of its own; listItemOf and selectedFileId read it back from there
    // to link a row to its database record.
    item->setText(dlFileId, kzFieldText(row, "Document_File_ID"));
    item->setData(0, Qt::UserRole, folder ? folder->attr.Folder_ID : QString());
    ListItems->addTopLevelItem(item);
}

QTreeWidgetItem *TDocumentManagerTemplateDMForm::listItemOf(const QString &Document_File_ID) const
{
    if (!ListItems)
        return nullptr;
    for (int i = 0; i < ListItems->topLevelItemCount(); ++i)
        if (ListItems->topLevelItem(i)->text(dlFileId) == Document_File_ID)
            return ListItems->topLevelItem(i);
    return nullptr;
}

QString TDocumentManagerTemplateDMForm::selectedFileId() const
{
    if (!ListItems || !ListItems->currentItem())
        return QString();
    return ListItems->currentItem()->text(dlFileId);
}

// ---- rights

TFolderNode *TDocumentManagerTemplateDMForm::shareTop(TFolderNode *folder) const
{
    // Climbs to the highest stored folder of the branch, the one whose parent is a branch node.
    // For a folder C inside B inside the shared folder A it gives A, whose share type then decides
    // for C as well.
    TFolderNode *node = folder;
    while (node && node->parent() && static_cast<TFolderNode *>(node->parent())->isFolder())
        node = static_cast<TFolderNode *>(node->parent());
    return node;
}

// Reads the share type from the database at the time of the call. A folder without a row yields 0.
int TDocumentManagerTemplateDMForm::fetchShareType(const QString &Folder_ID)
{
    Rows rows =
        loaded(QStringLiteral("DocumentManagerTemplateDM_GetFolderRight"), {QStringLiteral("Folder_ID")}, {Folder_ID});
    rows.First();
    return rows.Eof() ? 0 : rows.FieldByName(QStringLiteral("ShareType")).Value().toInt();
}

// Decides whether the user may do something in a folder. Own and common folders, and their branch
// nodes, are allowed without a query; the root and the two share branch nodes are refused without
// a message. For shared folders the current value is fetched from the database, so rights changed
// since the tree was built take effect here.
bool TDocumentManagerTemplateDMForm::CheckFolderRight(TFolderRight right, TFolderNode *folder, bool ShowMsg)
{
    if (!folder)
        return false;
    const TFolderType type = folder->attr.FolderType;
    if (type == TFolderType::ftMy || type == TFolderType::ftCommon)
        return true;
    if (type == TFolderType::ftRoot || !folder->isFolder())
        return false;
    TFolderNode *top = shareTop(folder);
    const int value = fetchShareType(top->attr.Folder_ID);
    if (GetShareType(right, value))
        return true;
    if (ShowMsg)
        KzClientMessages::showError(kzUiText("DocumentManager_NoRight"));
    // On refusal the tree is brought in line with the rights just read. With rights of 0 the
    // folder's node in the my-share branch is deleted, which can be top itself, so a caller must
    // not use the folder pointer after a false result.
    refreshMyShare(top, GetFolderRights(value));
    return false;
}

// Brings the my-share branch in line with a folder's new rights. A first-level node with the same
// id is removed or updated with its subtree; if there is none, an own folder with rights other
// than 0 is copied in. Nothing is stored, only the tree changes.
void TDocumentManagerTemplateDMForm::refreshMyShare(TFolderNode *folder, TFolderRights rights)
{
    folder->attr.FolderRights = rights;
    TFolderNode *myShare = branchNode(TFolderType::ftMyShare);
    if (!myShare)
        return;
    TFolderNode *found = nullptr;
    for (int i = 0; i < myShare->childCount(); ++i)
        if (static_cast<TFolderNode *>(myShare->child(i))->attr.Folder_ID == folder->attr.Folder_ID)
            found = static_cast<TFolderNode *>(myShare->child(i));
    if (found) {
        if (rights == 0) {
            // Deleting the item takes it and its subfolders out of the tree. It may be the very
            // node passed in, so folder must not be touched after this line.
            delete found;
            return;
        }
        // The new rights go to all nodes below as well, matching addChildren, where a child takes
        // over its parent's rights.
        QQueue<QTreeWidgetItem *> pending;
        pending.enqueue(found);
        while (!pending.isEmpty()) {
            auto *n = static_cast<TFolderNode *>(pending.dequeue());
            n->attr.FolderRights = rights;
            for (int i = 0; i < n->childCount(); ++i)
                pending.enqueue(n->child(i));
        }
        return;
    }
    // Only folders of the own branch can gain a place among the user's shares. For a folder from
    // the other users' branch the change ends with the rights set on the node itself.
    if (rights == 0 || folder->attr.FolderType != TFolderType::ftMy)
        return;
    // A copy of the folder with its subfolders, as the other users see it.
    std::function<TFolderNode *(TFolderNode *)> copy = [&](TFolderNode *source) {
        TFolderAttribute a = source->attr;
        a.FolderType = TFolderType::ftMyShare;
        a.FolderRights = rights;
        auto *node = new TFolderNode(a);
        for (int i = 0; i < source->childCount(); ++i)
            node->addChild(copy(static_cast<TFolderNode *>(source->child(i))));
        return node;
    };
    myShare->addChild(copy(folder));
    myShare->sortChildren(0, Qt::AscendingOrder);
}

void TDocumentManagerTemplateDMForm::ApplyFolderRights(TFolderNode *folder, TFolderRights rights)
{
    refreshMyShare(folder, rights);
}

// Returns true when the name is free and false when another file in the folder already has it, the
// reverse of what the name suggests. FileID is the file to leave out of the search, so a file does
// not collide with itself; ImportFile passes a fresh id to leave out none.
bool TDocumentManagerTemplateDMForm::CheckFileExisted(const QString &FolderID, const QString &FileID,
                                                      const QString &FileName, bool ShowMessage)
{
    Rows rows = loaded(
        QStringLiteral("DocumentManagerTemplateDM_GetFileList"),
        {QStringLiteral("Folder_ID"), QStringLiteral("Document_File_Name"), QStringLiteral("Document_File_ID<>")},
        {FolderID, FileName, FileID});
    if (rows.IsEmpty())
        return true;
    if (ShowMessage)
        KzClientMessages::showError(kzUiText("DocumentManagerForm_FileExisted"));
    return false;
}

// ---- folders

bool TDocumentManagerTemplateDMForm::folderNameTaken(const QString &name, const QString &parentId, int type,
                                                     const QString &exceptId)
{
    QVariantList params{QStringLiteral("Folder_Name"), QStringLiteral("Folder_Parent_ID"),
                        QStringLiteral("Folder_ID<>")};
    QVariantList values{name, parentId, exceptId};
    // First-level own folders have the parent id "ftMy" whoever owns them. Without the owner
    // condition another user's folder of the same name would count as a duplicate.
    if (type == 0) {
        params << QStringLiteral("Folder_Owner_User_ID");
        values << DM_ClientForm->User_ID();
    }
    Rows rows = loaded(QStringLiteral("DocumentManagerTemplateDM_FolderIsExist"), params, values);
    rows.First();
    // The query answers with a number in its first field, and a number above 0 means the name is
    // taken. No row at all counts as free.
    return !rows.Eof() && rows.Fields(0).Value().toInt() > 0;
}

// Creates a subfolder under a stored folder or under the own or common branch node. Returns false
// after a refused right, an empty name or a duplicate, so that the caller can ask again; a failure
// while storing comes out as an exception.
bool TDocumentManagerTemplateDMForm::SaveNewFolder(TFolderNode *parent, const QString &rawName)
{
    if (!parent || parent->attr.FolderType == TFolderType::ftRoot
        || (!parent->isFolder()
            && (parent->attr.FolderType == TFolderType::ftMyShare || parent->attr.FolderType == TFolderType::ftShare)))
        return false;
    if (!CheckFolderRight(frNew, parent, true))
        return false;
    const QString name = rawName.trimmed();
    if (name.isEmpty()) {
        KzClientMessages::showError(kzUiText("DocumentManager_FolderEmpty"));
        return false;
    }
    // The stored type knows only common (1) and own (0). A folder made inside a shared one is
    // stored as 0, and its Owner_ID comes from the parent, so it belongs to the owner of the
    // shared folder and not to the user creating it.
    const int type = parent->attr.FolderType == TFolderType::ftCommon ? 1 : 0;
    const QString id = NewGUIDText();
    if (folderNameTaken(name, parent->attr.Folder_ID, type, id)) {
        KzClientMessages::showError(kzUiText("DocumentManager_FolderExisted"));
        return false;
    }
    KzDataSet row;
    // Asking for an id generated a moment ago finds no row, but gives an empty dataset with the
    // table's columns, ready for Append.
    row.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManagerTemplateDM_GetFolder"),
                                           {QStringLiteral("Folder_ID")}, {id}));
    row.Append();
    row.FieldByName(QStringLiteral("Folder_ID")).setValue(id);
    row.FieldByName(QStringLiteral("Folder_Parent_ID")).setValue(parent->attr.Folder_ID);
    row.FieldByName(QStringLiteral("Folder_Name")).setValue(name);
    row.FieldByName(QStringLiteral("Folder_Type")).setValue(type);
    row.FieldByName(QStringLiteral("Folder_Owner_User_ID")).setValue(parent->attr.Owner_ID);
    row.FieldByName(QStringLiteral("Folder_Create_User_ID")).setValue(DM_ClientForm->User_ID());
    row.FieldByName(QStringLiteral("Folder_CreateTime")).setValue(DM_ClientForm->GetDateTime());
    row.Post();
    storeInOneUnit([&] {
        DM_DataAccessForm->UpdateData(QStringLiteral("Document_Folder"), QStringLiteral("Folder_ID"), {&row},
                                      QString());
    });
    // The new folder under every node showing the parent folder.
    for (TFolderNode *node : nodesOf(parent->attr.Folder_ID)) {
        TFolderAttribute a;
        a.Folder_Name = name;
        // Each new node takes its branch type and rights from the node it hangs under, so the same
        // folder is an own folder in one branch and a share in the other.
        a.FolderType = node->attr.FolderType;
        a.FolderRights = node->isFolder() ? node->attr.FolderRights : 0;
        a.Folder_ID = id;
        a.ParentFolder_ID = parent->attr.Folder_ID;
        a.Owner_ID = parent->attr.Owner_ID;
        node->addChild(new TFolderNode(a));
        node->sortChildren(0, Qt::AscendingOrder);
        node->setExpanded(true);
    }
    return true;
}

// Renames a stored folder after checking the right and the name. The row is read again first,
// because the folder may have been removed since the tree was built.
bool TDocumentManagerTemplateDMForm::RenameFolder(TFolderNode *folder, const QString &rawName)
{
    if (!folder || !folder->isFolder())
        return false;
    if (!CheckFolderRight(frWrite, folder, true))
        return false;
    const QString name = rawName.trimmed();
    if (name.isEmpty()) {
        KzClientMessages::showError(kzUiText("DocumentManager_FolderEmpty"));
        return false;
    }
    Rows row = loaded(QStringLiteral("DocumentManagerTemplateDM_GetFolder"), {QStringLiteral("Folder_ID")},
                      {folder->attr.Folder_ID});
    if (row.IsEmpty()) {
        // The tree is out of date, so it is rebuilt before the error goes out. That deletes the
        // node behind folder, which must not be used from here on.
        reloadAfterFailure();
        throw KzError(kzUiText("DocumentManager_FolderGone"));
    }
    row.First();
    const int type = row.FieldByName(QStringLiteral("Folder_Type")).Value().toInt();
    // The folder's own id is left out of the search, so a change of case only, such as "plans" to
    // "Plans", is not refused as a duplicate of itself.
    if (folderNameTaken(name, folder->attr.ParentFolder_ID, type, folder->attr.Folder_ID)) {
        KzClientMessages::showError(kzUiText("DocumentManager_FolderExisted"));
        return false;
    }
    row.Edit();
    row.FieldByName(QStringLiteral("Folder_Name")).setValue(name);
    row.Post();
    storeInOneUnit([&] {
        DM_DataAccessForm->UpdateData(QStringLiteral("Document_Folder"), QStringLiteral("Folder_ID"), {&row},
                                      QString());
    });
    for (TFolderNode *node : nodesOf(folder->attr.Folder_ID)) {
        node->attr.Folder_Name = name;
        node->setText(0, name);
    }
    return true;
}

bool TDocumentManagerTemplateDMForm::DeleteFolder(TFolderNode *folder, bool ask)
{
    if (!folder || !folder->isFolder())
        return false;
    if (ask && QueryMessage(kzUiText("DocumentManager_FolderDelete")) != KzClientMessages::Yes)
        return false;
    if (!CheckFolderRight(frDelete, folder, true))
        return false;
    // The id is copied because the nodes are deleted below, and folder is usually one of them.
    // After a successful call the caller's pointer is no longer valid.
    const QString id = folder->attr.Folder_ID;
    // The subtree is found by the database inside the unit, so subfolders
    // another user made since this tree was read go too.
    storeInOneUnit([&] {
        DM_DataAccessForm->ExecSQL(QStringLiteral("DocumentManagerTemplateDM_FolderDelete"), {}, {},
                                   QStringLiteral("&Folder_ID"), {kzQuotedLiteral(id)},
                                   QStringLiteral("Document_Folder"));
    });
    const QList<TFolderNode *> nodes = nodesOf(id);
    for (TFolderNode *node : nodes)
        delete node;
    if (ListItems)
        ListItems->clear();
    return true;
}

// ---- files

QString TDocumentManagerTemplateDMForm::ImportFile(TFolderNode *folder, const QString &path, bool askReplace)
{
    if (!folder || !folder->isFolder())
        return QString();
    if (!CheckFolderRight(frNew, folder, true))
        return QString();
    const QString name = QFileInfo(path).fileName().trimmed();
    if (name.isEmpty()) {
        KzClientMessages::showError(kzUiText("DocumentManager_FolderEmpty"));
        return QString();
    }
    // A file that does not exist gets a size of -1, which passes the limit below; the failed open
    // in readWholeFile then reports it.
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const bool isNew = CheckFileExisted(folder->attr.Folder_ID, NewGUIDText(), name, false);
    if (!isNew) {
        // Replacing needs the right to write in addition to the right to add checked above. A user
        // who may only add can import new names but not overwrite an existing file.
        if (!CheckFolderRight(frWrite, folder, true))
            return QString();
        if (askReplace && QueryMessage(kzUiText("DocumentManagerForm_FileExistedQuestion")) != KzClientMessages::Yes)
            return QString();
    }
    // The limit is tested on the size on disk, before reading, so an oversized file is not brought
    // into memory.
    if (size > kMaxFileBytes) {
        KzClientMessages::showError(kzUiText("DocumentManagerForm_FileTooBig"));
        return QString();
    }
    bool ok = false;
    const QByteArray body = readWholeFile(path, &ok);
    if (!ok)
        throw KzError(kzUiText("CustomerForm_DocumentWriteError").arg(name));
    const std::unique_ptr<QDialog> progress =
        kzMakeDocumentProgress(kzUiText("DocumentManagerForm_LoadProgress"), DocumentManager.data());
    if (DocumentManager)
        progress->show();
    {
        // The guard covers storing alone. Errors raised before this block, such as an unreadable
        // file, have changed nothing in the database and need no reload of the tree.
        const KzRestoreOnFailure onFailure([&] { reloadAfterFailure(); });
        if (isNew)
            return storeNew(folder, name, body);
        replaceStored(folder, name, body);
    }
    // replaceStored returns no id, so it is looked up by folder and name.
    Rows row =
        loaded(QStringLiteral("DocumentManagerTemplateDM_GetFileList"),
               {QStringLiteral("Folder_ID"), QStringLiteral("Document_File_Name")}, {folder->attr.Folder_ID, name});
    return kzFieldText(row, "Document_File_ID");
}

// Stores a new file record and returns its id. It opens its own unit instead of going through
// storeInOneUnit, because ImportFile already has the guard that reloads the tree.
QString TDocumentManagerTemplateDMForm::storeNew(TFolderNode *folder, const QString &name, const QByteArray &body)
{
    const QString id = NewGUIDText();
    Rows file = loaded(QStringLiteral("DocumentManagerTemplateDM_GetFile"), {QStringLiteral("Document_File_ID")}, {id});
    const QDateTime now = DM_ClientForm->GetDateTime();
    file.Append();
    file.FieldByName(QStringLiteral("Document_File_ID")).setValue(id);
    file.FieldByName(QStringLiteral("Folder_ID")).setValue(folder->attr.Folder_ID);
    file.FieldByName(QStringLiteral("Document_File_Name")).setValue(name);
    file.FieldByName(QStringLiteral("Document_File_Create_ID")).setValue(DM_ClientForm->User_ID());
    file.FieldByName(QStringLiteral("Document_File_Owner_ID")).setValue(folder->attr.Owner_ID);
    file.FieldByName(QStringLiteral("Document_File_Body")).setValue(body);
    file.FieldByName(QStringLiteral("Document_File_Size")).setValue(qint64(body.size()));
    file.FieldByName(QStringLiteral("Document_CreateTime")).setValue(now);
    file.FieldByName(QStringLiteral("Document_ModifyTime")).setValue(now);
    file.Post();
    KzUnitOfWork work(*DM_DataAccessForm);
    DM_DataAccessForm->UpdateData(QStringLiteral("Document_File"), QStringLiteral("Document_File_ID"), {&file},
                                  QString());
    work.commit();
    // The row is read back through the list query after the commit, so the list item is filled
    // from the same fields as in ShowFileList.
    Rows row =
        loaded(QStringLiteral("DocumentManagerTemplateDM_GetFileList"), {QStringLiteral("Document_File_ID")}, {id});
    row.First();
    if (!row.Eof())
        addListItem(row, folder);
    return id;
}

// Puts new content into the existing record, which keeps its id, creator, owner and creation time.
// Expects the caller to have checked the rights and asked the user.
void TDocumentManagerTemplateDMForm::replaceStored(TFolderNode *folder, const QString &name, const QByteArray &body)
{
    Rows existing =
        loaded(QStringLiteral("DocumentManagerTemplateDM_GetFileList"),
               {QStringLiteral("Folder_ID"), QStringLiteral("Document_File_Name")}, {folder->attr.Folder_ID, name});
    existing.First();
    if (existing.Eof())
        throw KzError(kzUiText("DocumentManagerForm_FileGone"));
    const QString id = kzFieldText(existing, "Document_File_ID");
    // A one-row dataset holding the stored row as saved, so that only an
    // update of it reaches the server and the old body is never fetched.
    Rows file = loaded(QStringLiteral("DocumentManagerTemplateDM_GetFile"), {QStringLiteral("Document_File_ID")},
                       {NewGUIDText()});
    QVariantMap stored;
    for (const char *f : {"Document_File_ID", "Folder_ID", "Document_File_Name", "Document_File_Create_ID",
                          "Document_File_Owner_ID", "Document_CreateTime"})
        stored.insert(QString::fromLatin1(f), existing.FieldByName(QString::fromLatin1(f)).Value());
    stored.insert(QStringLiteral("Document_File_Body"), QByteArray(" "));
    stored.insert(QStringLiteral("Document_File_Size"), 1);
    file.AppendUnlogged(stored);
    const QDateTime now = DM_ClientForm->GetDateTime();
    file.Edit();
    file.FieldByName(QStringLiteral("Document_File_Body")).setValue(body);
    file.FieldByName(QStringLiteral("Document_File_Size")).setValue(qint64(body.size()));
    file.FieldByName(QStringLiteral("Document_ModifyTime")).setValue(now);
    file.Post();
    KzUnitOfWork work(*DM_DataAccessForm);
    DM_DataAccessForm->UpdateData(QStringLiteral("Document_File"), QStringLiteral("Document_File_ID"), {&file},
                                  QString());
    // An update of a row another user deleted meanwhile changes nothing:
    // that is a conflict, not a replaced file.
    Rows after =
        loaded(QStringLiteral("DocumentManagerTemplateDM_GetFileList"), {QStringLiteral("Document_File_ID")}, {id});
    after.First();
    // The check runs before the commit, so throwing here leaves the unit uncommitted. After
    // storing 2048 bytes the row must read back with a size of 2048; a missing row or another size
    // counts as a conflict.
    if (after.Eof() || after.FieldByName(QStringLiteral("Document_File_Size")).Value().toLongLong() != body.size())
        throw KzError(kzUiText("DocumentManagerForm_FileGone"));
    work.commit();
    if (QTreeWidgetItem *item = listItemOf(id)) {
        item->setText(dlSize, SizeText(body.size()));
        item->setText(dlModifyTime, now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
}

void TDocumentManagerTemplateDMForm::OpenFile(const QString &Document_File_ID)
{
    // The packet is kept in a variable of its own because storedBodyInPlace points into it; it has
    // to outlive the call to View. A record that is gone ends the method quietly.
    const KzDataPacket packet = loaded(QStringLiteral("DocumentManagerTemplateDM_GetFile"),
                                       {QStringLiteral("Document_File_ID")}, {Document_File_ID});
    Rows file = packet;
    file.First();
    if (file.Eof())
        return;
    const QString name = kzFieldText(file, "Document_File_Name");
    if (name.trimmed().isEmpty())
        throw KzError(kzUiText("DocumentManager_FolderEmpty"));
    KzDocumentFiles::View(DM_ClientForm->GetTempDir(), name, storedBodyInPlace(packet));
}

void TDocumentManagerTemplateDMForm::SaveFileCopy(const QString &Document_File_ID, const QString &path)
{
    const KzDataPacket packet = loaded(QStringLiteral("DocumentManagerTemplateDM_GetFile"),
                                       {QStringLiteral("Document_File_ID")}, {Document_File_ID});
    // A missing record is noticed before the target is opened. Opening truncates, so testing later
    // would empty a file the user already had at that path.
    if (packet.rows.isEmpty())
        return;
    QFile out(path);
    const QByteArray body = storedBodyInPlace(packet);
    // A write that takes fewer bytes than the body holds, as on a full disk, is reported like a
    // failed open. An empty body passes, since 0 bytes written equals its size.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(body) != body.size())
        throw KzError(kzUiText("CustomerForm_DocumentWriteError").arg(QFileInfo(path).fileName()));
}

// Changes only the name of a stored file. Rights are not checked here; File_ReName does that
// before calling. Returns false for an empty or taken name and for a record that is gone.
bool TDocumentManagerTemplateDMForm::RenameFile(const QString &Document_File_ID, const QString &rawName)
{
    const QString name = rawName.trimmed();
    if (name.isEmpty()) {
        KzClientMessages::showError(kzUiText("DocumentManager_FolderEmpty"));
        return false;
    }
    Rows row = loaded(QStringLiteral("DocumentManagerTemplateDM_GetFileList"), {QStringLiteral("Document_File_ID")},
                      {Document_File_ID});
    row.First();
    if (row.Eof())
        return false;
    const QString folderId = kzFieldText(row, "Folder_ID");
    if (!CheckFileExisted(folderId, Document_File_ID, name, true))
        return false;
    // A dataset of just the key and the name is enough for the update, so neither the body nor the
    // other columns are loaded. The old name is entered unlogged first, which makes the edit below
    // an update of an existing row.
    KzDataSet file;
    file.CreateDataSet({{QStringLiteral("Document_File_ID"), KzFieldType::String, 36},
                        {QStringLiteral("Document_File_Name"), KzFieldType::String, 255}});
    file.AppendUnlogged({{QStringLiteral("Document_File_ID"), Document_File_ID},
                         {QStringLiteral("Document_File_Name"), kzFieldText(row, "Document_File_Name")}});
    file.Edit();
    file.FieldByName(QStringLiteral("Document_File_Name")).setValue(name);
    file.Post();
    storeInOneUnit([&] {
        DM_DataAccessForm->UpdateData(QStringLiteral("Document_File"), QStringLiteral("Document_File_ID"), {&file},
                                      QString());
    });
    if (QTreeWidgetItem *item = listItemOf(Document_File_ID))
        item->setText(dlName, name);
    return true;
}

// Deletes one file record and its list row. Like RenameFile it leaves the rights to the caller,
// here File_Delete.
bool TDocumentManagerTemplateDMForm::DeleteFile(const QString &Document_File_ID, bool ask)
{
    if (Document_File_ID.isEmpty())
        return false;
    if (ask && QueryMessage(kzUiText("DocumentManagerForm_FileDeleteQuestion")) == KzClientMessages::No)
        return false;
    storeInOneUnit([&] {
        DM_DataAccessForm->ExecSQL(QStringLiteral("DocumentManagerTemplateDM_DeleteFile"), {}, {},
                                   QStringLiteral("&Document_File_ID"), {kzQuotedLiteral(Document_File_ID)},
                                   QStringLiteral("document_file"));
    });
    // When the file is not in the list, listItemOf gives null and the delete does nothing.
    delete listItemOf(Document_File_ID);
    return true;
}

// Runs one change as a unit: it is committed only if store returns normally, and an exception
// skips the commit and travels on to the caller. Widget updates belong after this call, so that
// they show only what was committed.
void TDocumentManagerTemplateDMForm::storeInOneUnit(const std::function<void()> &store)
{
    // Declared before the unit and therefore destroyed after it, so the unit has already ended
    // when the guard acts and the reload does not run inside it.
    const KzRestoreOnFailure onFailure([&] { reloadAfterFailure(); });
    KzUnitOfWork work(*DM_DataAccessForm);
    store();
    work.commit();
}

// Rebuilds the tree and the list from the database and restores the selection where possible. It
// swallows its own exceptions, as it can run while another one is on its way to the caller.
void TDocumentManagerTemplateDMForm::reloadAfterFailure()
{
    if (!TreeItems)
        return;
    // The selection by folder id, found again in the rebuilt tree.
    const TFolderNode *selected = selectedNode();
    // Id and type are copied out because InitTreeView deletes the selected node.
    const QString id = selected ? selected->attr.Folder_ID : QString();
    const TFolderType type = selected ? selected->attr.FolderType : TFolderType::ftRoot;
    try {
        InitTreeView();
        TFolderNode *again = nullptr;
        // The id alone is not enough, since a shared folder has one node in the own branch and one
        // in the my-share branch. The type picks the node in the branch the user was in.
        for (TFolderNode *node : nodesOf(id))
            if (node->attr.FolderType == type)
                again = node;
        if (again)
            TreeItems->setCurrentItem(again);
        // With no match again is null, which empties the list, so files of a vanished folder do
        // not stay on view.
        ShowFileList(again);
    } catch (...) {
        // The failure's own message is the one to show.
    }
}

// ---- commands

void TDocumentManagerTemplateDMForm::NewFolder()
{
    TFolderNode *node = selectedNode();
    if (!node || node->attr.FolderType == TFolderType::ftRoot)
        return;
    // The right is tested before the dialog, so a user without it is not asked for a name in vain.
    // SaveNewFolder tests it once more, because it can change while the dialog is open.
    if (!CheckFolderRight(frNew, node, true))
        return;
    KzDocumentNaming naming{.kind = KzDocumentNaming::Folder, .owner = DocumentManager, .name = {}, .accepted = false};
    // Asks again as long as the name is refused, and ends when the folder is saved or the user
    // cancels. askName resets only the accepted flag, so the last name goes into the next round.
    while (askName(naming)) {
        if (SaveNewFolder(node, naming.name))
            return;
    }
}

// Renames the selected folder, offering its current name. The dialog returns after each refusal by
// RenameFolder, until a name is accepted or the user cancels.
void TDocumentManagerTemplateDMForm::EditFolder()
{
    TFolderNode *node = selectedNode();
    if (!node || !node->isFolder())
        return;
    if (!CheckFolderRight(frWrite, node, true))
        return;
    KzDocumentNaming naming{
        .kind = KzDocumentNaming::Folder, .owner = DocumentManager, .name = node->attr.Folder_Name, .accepted = false};
    while (askName(naming)) {
        if (RenameFolder(node, naming.name))
            return;
    }
}

void TDocumentManagerTemplateDMForm::DeleteFolderCommand()
{
    DeleteFolder(selectedNode(), true);
}

void TDocumentManagerTemplateDMForm::ShareFolder()
{
    TFolderNode *node = selectedNode();
    if (!node || !node->isFolder())
        return;
    // The sharing dialog answers through rights, and this method stores nothing itself. The value
    // is then applied to the tree: 0 takes the folder out of the my-share branch, another value
    // adds or updates it there.
    KzFolderSharing sharing{.folderId = node->attr.Folder_ID, .owner = DocumentManager, .rights = 0};
    kzModuleDialogs().ask(sharing);
    ApplyFolderRights(node, sharing.rights);
}

// The flag is cleared before each showing, so an acceptance from an earlier round cannot count for
// this one.
bool TDocumentManagerTemplateDMForm::askName(KzDocumentNaming &naming)
{
    naming.accepted = false;
    kzModuleDialogs().ask(naming);
    return naming.accepted;
}

bool TDocumentManagerTemplateDMForm::folderChosen(TFolderNode *node) const
{
    if (node && node->isFolder())
        return true;
    KzClientMessages::showError(kzUiText("DocumentManagerForm_NoFolder"));
    return false;
}

bool TDocumentManagerTemplateDMForm::fileChosen(const QString &Document_File_ID) const
{
    if (!Document_File_ID.isEmpty())
        return true;
    KzClientMessages::showError(kzUiText("DocumentManagerSearch_NotSelected"));
    return false;
}

void TDocumentManagerTemplateDMForm::File_Load()
{
    TFolderNode *node = selectedNode();
    // The tests run from left to right and stop at the first failure, so the user sees one message
    // at most. A file picker that has not been set ends the command silently.
    if (!folderChosen(node) || !CheckFolderRight(frNew, node, true) || !pickImportFile)
        return;
    const QString path = pickImportFile();
    if (!path.isEmpty())
        ImportFile(node, path);
}

void TDocumentManagerTemplateDMForm::File_Save()
{
    TFolderNode *node = selectedNode();
    const QString id = selectedFileId();
    if (!folderChosen(node) || !fileChosen(id) || !CheckFolderRight(frRead, node, true) || !pickSavePath)
        return;
    // currentItem cannot be null here: selectedFileId gives an empty id without a list or a
    // current row, and fileChosen has already refused that. An empty path from the picker means
    // there is nothing to save.
    const QString path = pickSavePath(KzDocumentFiles::safeBaseName(ListItems->currentItem()->text(dlName)));
    if (!path.isEmpty())
        SaveFileCopy(id, path);
}

void TDocumentManagerTemplateDMForm::File_Open()
{
    TFolderNode *node = selectedNode();
    const QString id = selectedFileId();
    if (!folderChosen(node) || !fileChosen(id) || !CheckFolderRight(frRead, node, true))
        return;
    OpenFile(id);
}

// Asks for the new name once. Unlike the folder commands it does not repeat the dialog when
// RenameFile refuses the name.
void TDocumentManagerTemplateDMForm::File_ReName()
{
    TFolderNode *node = selectedNode();
    const QString id = selectedFileId();
    if (!folderChosen(node) || !fileChosen(id) || !CheckFolderRight(frWrite, node, true))
        return;
    KzDocumentNaming naming{.kind = KzDocumentNaming::File,
                            .owner = DocumentManager,
                            .name = ListItems->currentItem()->text(dlName),
                            .accepted = false};
    if (askName(naming))
        RenameFile(id, naming.name);
}

void TDocumentManagerTemplateDMForm::File_Delete()
{
    TFolderNode *node = selectedNode();
    const QString id = selectedFileId();
    // The right is taken from the folder selected in the tree, not from the folder id kept on the
    // list row. The question to the user comes after it, inside DeleteFile.
    if (!folderChosen(node) || !fileChosen(id) || !CheckFolderRight(frDelete, node, true))
        return;
    DeleteFile(id, true);
}
