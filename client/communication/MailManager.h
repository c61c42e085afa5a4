#pragma once

#include <QPointer>
#include <QString>

#include "client/widgets/TMDIForm.h"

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

    void InitUI() override;
    void InitData() override;
    void RefreshData() override;

    // The account roots and their folders, built again.
    void CreateAccount(const QString &Mail_Config_ID, const QString &Mail_Config_Name);
    // Lists the store's Mail_InfoDataSet.
    void DisplayMailList();
    // The counts of every folder node, then the selected one's on the status.
    void GetHint();
    // The address of the account the window shows.
    QString CurrentAccount() const;
    // Selects the folder node by account name and folder id ("1" inbox …)
    // and loads it at once; false when there is none.
    bool SelectFolder(const QString &accountName, const QString &folderId);
    // Selects the listed mail with the subject and previews it at once.
    bool SelectMail(const QString &subject);
    QString SelectedMailID() const;

    QToolBar *ToolBar = nullptr;
    QToolButton *ReceiveMenu = nullptr;
    QList<QAction *> MenuAccounts; // ten
    QAction *MenuSend = nullptr, *MenuWrite = nullptr, *MenuReply = nullptr, *MenuTransmit = nullptr,
            *MenuDelete = nullptr;
    QLineEdit *KzButtonEdit1 = nullptr;
    QTreeWidget *KzTreeView1 = nullptr;
    QTreeWidget *KzListView1 = nullptr;
    QLabel *lb_Customer = nullptr, *lb_Contact = nullptr, *lb_Status = nullptr;
    TKzWebBrowser *KzWebBrowser1 = nullptr;
    QListWidget *kzListView2 = nullptr;
    QTimer *TreeViewSelectItem = nullptr, *SelectMailItem = nullptr, *ReadedTimer = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void TreeViewSelectItemTimer();
    void SelectMailItemTimer();
    void ReadedTimerTimer();
    void RefreshNodeCount(QTreeWidgetItem *node);
    void EditSelected(int editType);
    void DeleteSelected();
    void Search();
    QString NodeAccount(QTreeWidgetItem *node) const;

    QPointer<TMailManagerDMForm> m_dm;
    QTreeWidgetItem *CurrentNode = nullptr;
    QString CurrentMailID;
    bool m_busy = false; // a timer's work under way: the others wait
};
