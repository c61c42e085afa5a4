#include "client/communication/MailManager.h"

#include <QAction>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "client/communication/CommunicationCommandNames.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MailSmallDialogs.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

// The folder tree: the accounts' roots and folders, their counts, the folder
// a list shows, and the user's own folders and accounts.

void TMailManagerForm::InitData()
{
    if (!m_dm)
        return;
    for (QAction *a : std::as_const(MenuAccounts))
        a->setVisible(false);
    KzTreeView1->clear();
    CurrentNode = nullptr;
    KzDataSet &configs = m_dm->MailConfigDataSet;
    QList<QPair<QString, QString>> own;
    for (configs.First(); !configs.Eof(); configs.Next())
        if (kzFieldText(configs, QStringLiteral("User_ID")) == m_dm->CurrentUser_ID)
            own << qMakePair(kzFieldText(configs, QStringLiteral("Mail_Config_ID")),
                             kzFieldText(configs, QStringLiteral("Mail_Config_Name")));
    // The roots in one order whatever the set's order: a new or renamed
    // account sits where the next session's list will put it, and the
    // database's collation cannot reorder them between roads.
    std::sort(own.begin(), own.end(), [](const auto &a, const auto &b) {
        const int byName = QString::compare(a.second, b.second);
        return byName != 0 ? byName < 0 : a.first < b.first;
    });
    for (const auto &[id, name] : own)
        CreateAccount(id, name);
    GetHint();
}

void TMailManagerForm::CreateAccount(const QString &id, const QString &name)
{
    auto *root = new QTreeWidgetItem(KzTreeView1, {name});
    root->setData(0, KzMailTree::Config, id);
    root->setData(0, KzMailTree::Name, name);
    const QPair<const char *, const char *> system[] = {{"1", "MailManager_ReceiveName"},
                                                        {"2", "MailManager_SendName"},
                                                        {"3", "MailManager_SendedName"},
                                                        {"4", "MailManager_DeleteName"}};
    for (const auto &[folder, key] : system) {
        auto *node = new QTreeWidgetItem(root, {kzUiText(key)});
        node->setData(0, KzMailTree::Config, id);
        node->setData(0, KzMailTree::Folder, QString::fromLatin1(folder));
        node->setData(0, KzMailTree::Name, kzUiText(key));
    }
    KzDataSet folders;
    folders.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetFolder"),
                                               {QStringLiteral("Mail_Config_ID")}, {id}));
    // The user's folders under their parents ("-1": under the account).
    QHash<QString, QTreeWidgetItem *> nodes;
    for (int i = 0; i < root->childCount(); ++i)
        nodes.insert(root->child(i)->data(0, KzMailTree::Folder).toString(), root->child(i));
    nodes.insert(QStringLiteral("-1"), root);
    bool added = true;
    QSet<QString> done;
    while (added) {
        added = false;
        for (folders.First(); !folders.Eof(); folders.Next()) {
            const QString fid = kzFieldText(folders, QStringLiteral("Mail_Folder_ID"));
            QTreeWidgetItem *parent = nodes.value(kzFieldText(folders, QStringLiteral("Mail_Folder_ParentID")));
            if (done.contains(fid) || !parent)
                continue;
            const QString fname = kzFieldText(folders, QStringLiteral("Mail_Folder_Name"));
            auto *node = new QTreeWidgetItem(parent, {fname});
            node->setData(0, KzMailTree::Config, id);
            node->setData(0, KzMailTree::Folder, fid);
            node->setData(0, KzMailTree::Name, fname);
            nodes.insert(fid, node);
            done.insert(fid);
            added = true;
        }
    }
    root->setExpanded(true);
    for (QAction *a : std::as_const(MenuAccounts))
        if (a->isVisible() && a->text() == name)
            return;
    for (QAction *a : std::as_const(MenuAccounts))
        if (!a->isVisible()) {
            a->setText(name);
            a->setData(id);
            a->setVisible(true);
            return;
        }
}

QString TMailManagerForm::NodeAccount(QTreeWidgetItem *node) const
{
    return node ? node->data(0, KzMailTree::Config).toString() : QString();
}

void TMailManagerForm::TreeViewSelectItemTimer()
{
    TreeViewSelectItem->stop();
    if (m_busy || !m_dm) {
        TreeViewSelectItem->start();
        return;
    }
    m_searched = false;
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!node) {
        KzListView1->clear();
        return;
    }
    const KzScopedFlag busy(m_busy);
    kzRunCommand([&] { loadFolder(node); });
}

void TMailManagerForm::loadFolder(QTreeWidgetItem *node)
{
    QString folder = node->data(0, KzMailTree::Folder).toString();
    if (folder.isEmpty())
        folder = QStringLiteral("1");
    // The list's columns without the bodies: a mail's body is read when it
    // is shown or opened.
    m_dm->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("MailManagerDM_MailList"), {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
        {NodeAccount(node), folder}));
    qint64 read = 0, unread = 0;
    DisplayMailList(&read, &unread);
    m_dm->MailConfigDataSet.Locate(QStringLiteral("Mail_Config_ID"), NodeAccount(node));
    // The folder's rows were all just read: they give its counts.
    ShowNodeCount(node, read, unread);
}

void TMailManagerForm::RefreshFolder()
{
    if (!m_dm)
        return;
    if (m_busy) {
        // A folder or preview is being loaded: the folder again after it.
        CurrentNode = nullptr;
        TreeViewSelectItem->start();
        return;
    }
    GetHint();
    if (m_searched || !KzTreeView1->currentItem())
        return;
    const QString kept = SelectedMailID();
    CurrentNode = KzTreeView1->currentItem();
    TreeViewSelectItemTimer();
    if (kept.isEmpty())
        return;
    for (int i = 0; i < KzListView1->topLevelItemCount(); ++i)
        if (KzListView1->topLevelItem(i)->data(0, Qt::UserRole).toString() == kept) {
            KzListView1->setCurrentItem(KzListView1->topLevelItem(i));
            // The preview shows it already.
            CurrentMailID = kept;
            return;
        }
}

void TMailManagerForm::RefreshNodeCount(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // An account's root lists its inbox, and counts it for the status line.
    QString folder = node->data(0, KzMailTree::Folder).toString();
    if (folder.isEmpty()) {
        if (node != KzTreeView1->currentItem())
            return;
        folder = QStringLiteral("1");
    }
    KzDataSet state;
    state.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetMailState"),
                                             {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
                                             {NodeAccount(node), folder}));
    qint64 read = 0, unread = 0;
    for (state.First(); !state.Eof(); state.Next()) {
        const qint64 n = state.FieldByName(QStringLiteral("StateCount")).Value().toLongLong();
        (state.FieldByName(QStringLiteral("Mail_Info_Readed")).Value().toBool() ? read : unread) += n;
    }
    ShowNodeCount(node, read, unread);
}

bool TMailManagerForm::HoldsOwnMail(const QString &folder)
{
    // The outbox and the sent folder: the user wrote what is there, so
    // nothing in them is unread, whatever the row's read mark says.
    return folder == QLatin1String("2") || folder == QLatin1String("3");
}

void TMailManagerForm::ShowNodeCount(QTreeWidgetItem *node, qint64 read, qint64 unread)
{
    if (!node)
        return;
    const QString folder = node->data(0, KzMailTree::Folder).toString();
    if (HoldsOwnMail(folder)) {
        read += unread;
        unread = 0;
    }
    // An account's root keeps its name: its counts (the inbox's, which it
    // lists) go to the status line only.
    const QString name = node->data(0, KzMailTree::Name).toString();
    if (!folder.isEmpty())
        node->setText(0, unread > 0 ? QStringLiteral("%1(%2)").arg(name).arg(unread) : name);
    lb_Status->setText(
        kzFormatS(kzUiText("MailManagerForm_Hint"), {QString::number(read + unread), QString::number(unread)}));
}

void TMailManagerForm::GetHint()
{
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        RefreshNodeCount(*it);
    RefreshNodeCount(KzTreeView1->currentItem());
}

QString TMailManagerForm::CurrentAccount() const
{
    if (!m_dm)
        return QString();
    const QString id = NodeAccount(KzTreeView1->currentItem());
    return m_dm->MailConfigDataSet.ValuesByKey(QStringLiteral("Mail_Config_ID"), id)
        .value(QStringLiteral("Mail_Config_Address"))
        .toString();
}

bool TMailManagerForm::SelectFolder(const QString &accountName, const QString &folderId)
{
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it) {
        QTreeWidgetItem *root = *it;
        while (root->parent())
            root = root->parent();
        if (root->data(0, KzMailTree::Name).toString() == accountName
            && (*it)->data(0, KzMailTree::Folder).toString() == folderId) {
            KzTreeView1->setCurrentItem(*it);
            TreeViewSelectItem->stop();
            CurrentNode = *it;
            TreeViewSelectItemTimer();
            return true;
        }
    }
    return false;
}

void TMailManagerForm::NewFolder()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!m_dm || !node)
        return;
    TSetMailFolderForm dialog(*m_dm, this);
    dialog.ParentNode = node;
    runDialog(dialog);
}

void TMailManagerForm::EditFolder()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!m_dm || !KzMailTree::isUserFolder(node))
        return;
    TSetMailFolderForm dialog(*m_dm, this);
    dialog.TreeNode = node;
    runDialog(dialog);
    RefreshNodeCount(node);
}

void TMailManagerForm::DeleteFolder()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!m_dm || !KzMailTree::isUserFolder(node))
        return;
    if (m_dm->QueryMessage(kzUiText("MailManagerForm_DeleteFolderQuestion")) == KzClientMessages::No)
        return;
    // The folder and every folder under it, depth first.
    QStringList ids;
    std::function<void(QTreeWidgetItem *)> collect = [&](QTreeWidgetItem *n) {
        ids << n->data(0, KzMailTree::Folder).toString();
        for (int i = 0; i < n->childCount(); ++i)
            collect(n->child(i));
    };
    collect(node);
    if (!kzRunCommand([&] { m_dm->DeleteFolders(ids); }))
        return;
    CurrentNode = nullptr;
    delete node;
    TreeViewSelectItemTimer();
}

void TMailManagerForm::runConfigAction(const char *name)
{
    if (!m_dm)
        return;
    QString account, folder;
    if (QTreeWidgetItem *node = KzTreeView1->currentItem()) {
        account = NodeAccount(node);
        folder = node->data(0, KzMailTree::Folder).toString();
        m_dm->MailConfigDataSet.Locate(QStringLiteral("Mail_Config_ID"), account);
    }
    // The store's command runs through the catch point itself.
    if (QAction *action = m_dm->Action(QString::fromLatin1(name)))
        action->trigger();
    if (qstrcmp(name, KzCommunicationCommand::SetProxyConfig) == 0)
        return;
    // A new, renamed or deleted account: the roots and the receive buttons
    // follow the account set. The folder that was open stays open where its
    // account is still there, and the list and its counts agree.
    InitData();
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        if (NodeAccount(*it) == account && (*it)->data(0, KzMailTree::Folder).toString() == folder) {
            KzTreeView1->setCurrentItem(*it);
            break;
        }
    CurrentNode = nullptr;
    TreeViewSelectItem->start();
}
