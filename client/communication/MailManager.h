#pragma once

#include <QPointer>
#include <QString>

#include <functional>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TMDIForm.h"

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKzWebBrowser;
class TMailManagerDMForm;

// The mail window: a root per account of the user with its folders (inbox,
// outbox, sent, deleted and the user's own) and their unread counts, the
// mails of the chosen folder, and the preview of the chosen mail with the
// party and contact who sent it and its attachments. Receiving, writing,
// replying, forwarding, sending again and deleting start here.
class TMailManagerForm : public TMDIForm
{
    Q_OBJECT

public:
    explicit TMailManagerForm(QWidget *owner = nullptr);
    ~TMailManagerForm() override;

    // The open mail window, or null.
    static TMailManagerForm *instance();
    // Lists the stored mails from the addresses (one a line; lines that are
    // no address are skipped) in the mail window, which the main window's
    // mail command opens or brings forward (its right checked there). False
    // when no line was an address or no window opened.
    static bool SearchMail(const QStringList &MailList);

    void InitUI() override;
    void InitData() override;
    void RefreshData() override;
    void ApplyRight() override;

    // The account roots and their folders, built again.
    void CreateAccount(const QString &Mail_Config_ID, const QString &Mail_Config_Name);
    // Lists the store's Mail_InfoDataSet; counts its read and unread rows
    // where asked.
    void DisplayMailList(qint64 *read = nullptr, qint64 *unread = nullptr);
    // The counts of every folder node, then the selected one's on the status.
    void GetHint();
    // After a receive, a send or a save: the counts, and the open folder's
    // list again with the mail looked at kept selected (a search's result
    // stays until a folder is chosen).
    void RefreshFolder();
    // The address of the account the window shows.
    QString CurrentAccount() const;
    // Selects the folder node by account name and folder id ("1" inbox …)
    // and loads it at once; false when there is none.
    bool SelectFolder(const QString &accountName, const QString &folderId);
    // Selects the listed mail with the subject and previews it at once.
    bool SelectMail(const QString &subject);
    QString SelectedMailID() const;

    // ---- folders (the tree's menu)
    // A new user folder under the selected node, the selected user folder
    // renamed, or deleted with its sub-folders and the mails filed there.
    void NewFolder();
    void EditFolder();
    void DeleteFolder();
    // ---- mails (the list's menu)
    // Files the selected mails into the folder chosen in the move dialog.
    void MoveSelected();
    void SetSelectedReaded(bool Readed);
    // Opens the window of the party whose contact sent the selected mail.
    void ViewContact();
    // Deletes (or purges) the selected mails; the selection stays in place.
    void DeleteSelected();
    // The charset menu's entry (0 … 16) for the preview.
    void ChooseCharset(int index);
    // The mails whose sender holds one of the addresses (one a line), of the
    // accounts the user may look into; false when no line was an address.
    bool ShowSearchMail(const QStringList &MailList);
    // Shows the mailbox of the user of the name (the combo's choice).
    void ChooseUser(const QString &User_Name);

    QToolBar *ToolBar = nullptr;
    QToolButton *ReceiveMenu = nullptr, *WriteButton = nullptr, *ConfigMenu = nullptr;
    QList<QAction *> MenuAccounts; // ten
    QAction *MenuSend = nullptr, *MenuWrite = nullptr, *MenuReply = nullptr, *MenuTransmit = nullptr,
            *MenuDelete = nullptr, *Menu_EditTemplate = nullptr, *MenuConfig_New = nullptr, *MenuConfig_Edit = nullptr,
            *MenuConfig_Delete = nullptr, *MenuConfig_Proxy = nullptr, *MailTimerMenu = nullptr;
    QAction *ReceiveMenuAction = nullptr, *ConfigMenuAction = nullptr, *WriteMenuAction = nullptr,
            *UserAction = nullptr;
    QComboBox *cb_User = nullptr;
    // The mail list's menu.
    QMenu *dxBarPopupMenu2 = nullptr;
    QAction *PopupMenuViewContact = nullptr, *PopupMenuReply = nullptr, *PopunMenuTransmit = nullptr,
            *PopupMenuSendAgain = nullptr, *PopupMenuTransfer = nullptr, *PopupMenuReaded = nullptr,
            *PopupMenuNotReaded = nullptr;
    // The tree's menu.
    QMenu *dxBarPopupMenu3 = nullptr;
    QAction *PopupMenuNewAccount = nullptr, *PopupMenuReceive = nullptr, *PopupMenuSend = nullptr,
            *PopupMenuNewFolder = nullptr, *PopupMenuEditFolder = nullptr, *PopupMenuDeleteFolder = nullptr,
            *PopupMenuConfig = nullptr, *PopupMenuClear = nullptr;
    // The attachments' menu.
    QMenu *AttachmentMenu = nullptr;
    QAction *PopupMenuOpen = nullptr, *PopupMenuSaveAs = nullptr, *PopupMenuDelete = nullptr;
    // The charset menu of the preview.
    QToolButton *bn_Charset = nullptr;
    QMenu *CharsetMenu = nullptr;
    QList<QAction *> Charsets; // seventeen
    QString CustomCharSet;     // "" follows the stored mail
    QLineEdit *KzButtonEdit1 = nullptr;
    QTreeWidget *KzTreeView1 = nullptr;
    QTreeWidget *KzListView1 = nullptr;
    QLabel *lb_Customer = nullptr, *lb_Contact = nullptr, *lb_Status = nullptr, *lb_User = nullptr;
    TKzWebBrowser *KzWebBrowser1 = nullptr;
    QListWidget *kzListView2 = nullptr;
    QTimer *TreeViewSelectItem = nullptr, *SelectMailItem = nullptr, *ReadedTimer = nullptr;

    // The mail list's and the tree's menus as they open (entries enabled and
    // shown by the selection).
    void dxBarPopupMenu2Popup();
    void dxBarPopupMenu3Popup();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The timers' work; each waits while another's is under way (m_busy,
    // set for the work's life by a KzScopedFlag).
    void TreeViewSelectItemTimer();
    void SelectMailItemTimer();
    void ReadedTimerTimer();
    // The folder's mails into the list, its counts on the node.
    void loadFolder(QTreeWidgetItem *node);
    // The mail in the preview with its attachments and the party who sent it.
    void previewMail(const QString &id);
    void RefreshNodeCount(QTreeWidgetItem *node);
    void ShowNodeCount(QTreeWidgetItem *node, qint64 read, qint64 unread);
    // A folder of the user's own mails, none of them unread.
    static bool HoldsOwnMail(const QString &folder);
    // The tool bar's and the three menus' commands, by their names: the
    // tool bar's, the mail list's, the tree's with the attachments'.
    void buildCommands();
    void addToolBarCommands();
    void addMailListCommands();
    void addTreeCommands();
    // buildWindow's parts: the tool bar, the folder tree with its search box,
    // the mail list over the preview, the timers that follow the selection,
    // the three menus and the preview's charset menu.
    void buildWindow(); // once, from the constructor
    void buildToolBar();
    void buildFolderPane(QWidget *split);
    void buildMailPanes(QWidget *split);
    void connectSelection();
    void buildMenus();
    void buildCharsetMenu();
    void EditSelected(int editType);
    void Search();
    void LoadUserList();
    void ApplyUserCommands();
    void runConfigAction(const char *name);
    void saveAttachmentAs();
    void deleteAttachment();
    QString selectedAttachment() const;
    int runDialog(QDialog &dialog);
    QString NodeAccount(QTreeWidgetItem *node) const;
    // The logged-in user's own mailbox is shown (the commands that change
    // mail are offered).
    bool ownMailbox() const;

    QPointer<TMailManagerDMForm> m_dm;
    KzModuleCommands m_commands;
    QTreeWidgetItem *CurrentNode = nullptr;
    QString CurrentMailID;
    bool m_busy = false;     // a timer's work under way: the others wait (KzScopedFlag)
    bool m_searched = false; // the list shows a search's result, not a folder
    // Sizes the attachment list to its names (within bounds).
    void fitAttachmentList();
    // The attachment list beside the preview: as wide as its longest name
    // needs, within these bounds (pixels).
    static constexpr int AttachmentListMin = 96;
    static constexpr int AttachmentListMax = 300;
    // The charset menu's entries named in the user's language.
    void setCharsetCaptions();
};
