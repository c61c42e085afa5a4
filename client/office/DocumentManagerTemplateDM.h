#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"

class QAction;
class QWidget;

// The rights a folder's share rows give, in the bit order of ShareType.
enum TFolderRight { frRead = 1, frNew = 2, frWrite = 4, frDelete = 8 };
using TFolderRights = int; // a set of TFolderRight bits

// A folder's or a file's name asked of the user over the document window
// (kzModuleDialogs().ask): it comes in as proposed and goes back as typed;
// not accepted cancels.
struct KzDocumentNaming
{
    enum Kind { Folder, File };
    Kind kind = Folder;
    QWidget *owner = nullptr;
    QString name;
    bool accepted = false;
};

// The share dialog of a folder over the document window: the rights its
// rows carry come back.
struct KzFolderSharing
{
    QString folderId;
    QWidget *owner = nullptr;
    TFolderRights rights = 0;
};

// The branch a tree node belongs to.
enum class TFolderType { ftRoot, ftMy, ftCommon, ftMyShare, ftShare };

// What a tree node stands for.
struct TFolderAttribute
{
    QString Folder_Name;
    TFolderType FolderType = TFolderType::ftRoot;
    TFolderRights FolderRights = 0; // cached: serves only the menus
    QString Folder_ID;
    QString ParentFolder_ID;
    QString Owner_ID;
};

// A node of the folder tree; its attribute goes with it.
class TFolderNode : public QTreeWidgetItem
{
public:
    explicit TFolderNode(const TFolderAttribute &attribute);
    TFolderAttribute attr;
    // A branch node or the root, not a folder.
    bool isFolder() const;
};

// An item of the file list: columns sort by their texts, ignoring case, so
// sizes and dates sort as they show.
class TFileListItem : public QTreeWidgetItem
{
public:
    bool operator<(const QTreeWidgetItem &other) const override;
};

// Columns of the file list.
enum DocumentListColumn { dlName = 0, dlSize, dlType, dlModifyTime, dlFileId, dlColumnCount };

// The document store: builds the folder tree into its window's tree and a
// folder's files into its list, checks the folder rights (asking the server
// at every check) and does every folder and file operation. One instance per
// owning window name ("DocumentManagerForm", "DocumentManagerSearchForm").
class TDocumentManagerTemplateDMForm : public TDM_RootForm
{
    Q_OBJECT

public:
    explicit TDocumentManagerTemplateDMForm(QObject *owner = nullptr);

    // The window whose tree and list the module fills.
    QPointer<QWidget> DocumentManager;
    QPointer<QTreeWidget> TreeItems;
    QPointer<QTreeWidget> ListItems;

    // Answers of the file pickers, replaceable by scripted runs and tests:
    // the file to import ("" cancels), the path to save a copy to.
    std::function<QString()> pickImportFile;
    std::function<QString(const QString &proposed)> pickSavePath;

    // ---- the tree and the list
    void InitTreeView();
    void ShowFileList(TFolderNode *folder);
    TFolderNode *rootNode() const;
    TFolderNode *branchNode(TFolderType type) const;
    TFolderNode *selectedNode() const;
    // The first node with this caption, breadth first; null when none.
    TFolderNode *findNode(const QString &caption) const;
    // The selected list item's file id; "" when none.
    QString selectedFileId() const;

    // ---- rights
    static TFolderRights GetFolderRights(int RightValue) { return RightValue & 15; }
    static bool GetShareType(TFolderRight right, int value) { return (value & right) != 0; }
    bool CheckFolderRight(TFolderRight right, TFolderNode *folder, bool ShowMsg);
    // True when no other file of the folder has the name.
    bool CheckFileExisted(const QString &FolderID, const QString &FileID, const QString &FileName, bool ShowMessage);

    // ---- folders: each returns false after showing why when it is refused
    bool SaveNewFolder(TFolderNode *parent, const QString &name);
    bool RenameFolder(TFolderNode *folder, const QString &name);
    bool DeleteFolder(TFolderNode *folder, bool ask = true);
    void ApplyFolderRights(TFolderNode *folder, TFolderRights rights);

    // ---- files
    // Imports the file into the folder: stored anew, or replacing the file of
    // that name after the question. The stored id, or "" when refused.
    QString ImportFile(TFolderNode *folder, const QString &path, bool askReplace = true);
    void OpenFile(const QString &Document_File_ID);
    void SaveFileCopy(const QString &Document_File_ID, const QString &path);
    bool RenameFile(const QString &Document_File_ID, const QString &name);
    bool DeleteFile(const QString &Document_File_ID, bool ask = true);

    // ---- texts
    static QString SizeText(qint64 bytes);
    static constexpr qint64 kMaxFileBytes = 10276044; // 9.8 MiB, whole bytes

    // ---- the commands of the windows' menus
    void NewFolder();
    void EditFolder();
    void DeleteFolderCommand();
    void ShareFolder();
    void File_Load();
    void File_Save();
    void File_Open();
    void File_ReName();
    void File_Delete();
    QAction *Action(const QString &name) const { return m_commands.find(name); }
    const KzModuleCommands &Commands() const { return m_commands; }

    // Ids of every folder node showing the folder.
    QList<TFolderNode *> nodesOf(const QString &Folder_ID) const;

private:
    // The file commands need a folder (a branch node holds no files) and,
    // but for an import, a file; false after saying which is missing.
    // Asks the user for a folder's or a file's name; true when accepted.
    static bool askName(KzDocumentNaming &naming);
    bool folderChosen(TFolderNode *node) const;
    bool fileChosen(const QString &Document_File_ID) const;
    void createCommands();
    void buildBranch(TFolderNode *branch, const KzDataPacket &packet);
    void addChildren(TFolderNode *node, const QMultiMap<QString, TFolderAttribute> &byParent);
    TFolderNode *shareTop(TFolderNode *folder) const;
    int fetchShareType(const QString &Folder_ID);
    void refreshMyShare(TFolderNode *folder, TFolderRights rights);
    bool folderNameTaken(const QString &name, const QString &parentId, int type, const QString &exceptId);
    void addListItem(const KzDataSet &row, TFolderNode *folder);
    QTreeWidgetItem *listItemOf(const QString &Document_File_ID) const;
    QString storeNew(TFolderNode *folder, const QString &name, const QByteArray &body);
    void replaceStored(TFolderNode *folder, const QString &name, const QByteArray &body);
    // After a failed unit the tree and the list show what the database holds.
    void reloadAfterFailure();
    // Runs `store` in one unit; a failure reloads (above) and is passed on.
    void storeInOneUnit(const std::function<void()> &store);

    KzModuleCommands m_commands;
};
