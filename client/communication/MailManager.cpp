#include "client/communication/MailManager.h"

#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include "client/communication/MailEdit.h"
#include "client/communication/MailManagerDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/widgets/KzWebBrowser.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

enum Role { RoleConfig = Qt::UserRole, RoleFolder, RoleName };

QString ui(const char *key)
{
    return kzUiText(QString::fromLatin1(key));
}

} // namespace

TMailManagerForm::TMailManagerForm(QWidget *owner) : TMDIForm(owner)
{
    setObjectName(QStringLiteral("MailManagerForm"));
    m_dm = TMailManagerDMForm::instance();
    InitUI();
    InitData();
}

void TMailManagerForm::InitUI()
{
    setWindowTitle(ui("MailManagerForm_Caption"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar);
    ReceiveMenu = new QToolButton(ToolBar);
    ReceiveMenu->setText(ui("MailManagerForm_ReceiveMenu"));
    ReceiveMenu->setPopupMode(QToolButton::InstantPopup);
    auto *accounts = new QMenu(ReceiveMenu);
    ReceiveMenu->setMenu(accounts);
    ToolBar->addWidget(ReceiveMenu);
    for (int i = 0; i < 10; ++i) {
        QAction *a = accounts->addAction(QString());
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, a] {
            if (m_dm)
                m_dm->ReceiveMail(a->data().toString(), false);
        });
        MenuAccounts << a;
    }
    MenuSend = ToolBar->addAction(ui("MailManagerForm_MenuSend"));
    MenuWrite = ToolBar->addAction(ui("MailManagerForm_MenuWrite"));
    MenuReply = ToolBar->addAction(ui("MailManagerForm_MenuReply"));
    MenuTransmit = ToolBar->addAction(ui("MailManagerForm_MenuTransmit"));
    MenuDelete = ToolBar->addAction(ui("MailManagerForm_MenuDelete"));
    connect(MenuSend, &QAction::triggered, this, [this] { EditSelected(etEdit); });
    connect(MenuReply, &QAction::triggered, this, [this] { EditSelected(etReply); });
    connect(MenuTransmit, &QAction::triggered, this, [this] { EditSelected(etTransmit); });
    connect(MenuDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(MenuWrite, &QAction::triggered, this, [this] {
        if (m_dm)
            m_dm->EditMail(NodeAccount(KzTreeView1->currentItem()), QString(), QString(), etNew);
    });

    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QWidget(split);
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    KzButtonEdit1 = new QLineEdit(left);
    KzButtonEdit1->setObjectName(QStringLiteral("KzButtonEdit1"));
    KzTreeView1 = new QTreeWidget(left);
    KzTreeView1->setHeaderHidden(true);
    l->addWidget(KzButtonEdit1);
    l->addWidget(KzTreeView1);
    auto *right = new QSplitter(Qt::Vertical, split);
    KzListView1 = new QTreeWidget(right);
    KzListView1->setRootIsDecorated(false);
    KzListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    KzListView1->setSortingEnabled(true);
    KzListView1->setHeaderLabels({ui("MailManager_MailFrom"), ui("MailManager_MailTo"), ui("MailManager_MailSubject"),
                                  ui("MailManager_MailDate"), ui("MailManager_MailSize")});
    for (int c : {0, 1})
        KzListView1->setColumnWidth(c, 155);
    KzListView1->setColumnWidth(2, 278);
    KzListView1->setColumnWidth(3, 130);
    KzListView1->sortByColumn(3, Qt::DescendingOrder);
    auto *preview = new QWidget(right);
    auto *p = new QVBoxLayout(preview);
    p->setContentsMargins(0, 0, 0, 0);
    auto *labels = new QHBoxLayout;
    lb_Customer = new QLabel(preview);
    lb_Contact = new QLabel(preview);
    labels->addWidget(lb_Customer);
    labels->addWidget(lb_Contact);
    labels->addStretch();
    p->addLayout(labels);
    auto *body = new QHBoxLayout;
    KzWebBrowser1 = new TKzWebBrowser(preview);
    kzListView2 = new QListWidget(preview);
    kzListView2->setFixedWidth(96);
    kzListView2->setVisible(false);
    body->addWidget(KzWebBrowser1, 1);
    body->addWidget(kzListView2);
    p->addLayout(body, 1);
    split->setSizes({161, 800});
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    lb_Status = new QLabel(this);
    layout->addWidget(lb_Status);

    TreeViewSelectItem = new QTimer(this);
    SelectMailItem = new QTimer(this);
    ReadedTimer = new QTimer(this);
    for (QTimer *t : {TreeViewSelectItem, SelectMailItem, ReadedTimer})
        t->setSingleShot(true);
    TreeViewSelectItem->setInterval(600);
    SelectMailItem->setInterval(600);
    ReadedTimer->setInterval(8000);
    connect(TreeViewSelectItem, &QTimer::timeout, this, [this] { TreeViewSelectItemTimer(); });
    connect(SelectMailItem, &QTimer::timeout, this, [this] { SelectMailItemTimer(); });
    connect(ReadedTimer, &QTimer::timeout, this, [this] { ReadedTimerTimer(); });
    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node == CurrentNode)
            return;
        CurrentNode = node;
        TreeViewSelectItem->start();
    });
    connect(KzListView1, &QTreeWidget::currentItemChanged, this, [this] {
        SelectMailItem->start();
        ReadedTimer->start();
    });
    connect(KzButtonEdit1, &QLineEdit::returnPressed, this, [this] { Search(); });
    connect(kzListView2, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        try {
            if (m_dm)
                m_dm->AttachmentOpen(item->data(Qt::UserRole).toString());
        } catch (const KzError &e) {
            KzClientMessages::showError(e.message());
        }
    });
    resize(1100, 700);
}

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
    for (const auto &[id, name] : own)
        CreateAccount(id, name);
    GetHint();
}

void TMailManagerForm::RefreshData()
{
    CurrentNode = nullptr;
    TreeViewSelectItemTimer();
}

void TMailManagerForm::CreateAccount(const QString &id, const QString &name)
{
    auto *root = new QTreeWidgetItem(KzTreeView1, {name});
    root->setData(0, RoleConfig, id);
    root->setData(0, RoleName, name);
    const QPair<const char *, const char *> system[] = {{"1", "MailManager_ReceiveName"},
                                                        {"2", "MailManager_SendName"},
                                                        {"3", "MailManager_SendedName"},
                                                        {"4", "MailManager_DeleteName"}};
    for (const auto &[folder, key] : system) {
        auto *node = new QTreeWidgetItem(root, {ui(key)});
        node->setData(0, RoleConfig, id);
        node->setData(0, RoleFolder, QString::fromLatin1(folder));
        node->setData(0, RoleName, ui(key));
    }
    KzDataSet folders;
    folders.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetFolder"),
                                               {QStringLiteral("Mail_Config_ID")}, {id}));
    // The user's folders under their parents ("-1": under the account).
    QHash<QString, QTreeWidgetItem *> nodes;
    for (int i = 0; i < root->childCount(); ++i)
        nodes.insert(root->child(i)->data(0, RoleFolder).toString(), root->child(i));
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
            node->setData(0, RoleConfig, id);
            node->setData(0, RoleFolder, fid);
            node->setData(0, RoleName, fname);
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
    return node ? node->data(0, RoleConfig).toString() : QString();
}

void TMailManagerForm::TreeViewSelectItemTimer()
{
    TreeViewSelectItem->stop();
    if (m_busy || !m_dm) {
        TreeViewSelectItem->start();
        return;
    }
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!node) {
        KzListView1->clear();
        return;
    }
    m_busy = true;
    QString folder = node->data(0, RoleFolder).toString();
    if (folder.isEmpty())
        folder = QStringLiteral("1");
    try {
        m_dm->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("MailManagerDM_MailInfo"),
            {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")}, {NodeAccount(node), folder}));
        DisplayMailList();
        RefreshNodeCount(node);
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
    }
    m_busy = false;
}

void TMailManagerForm::DisplayMailList()
{
    KzListView1->setSortingEnabled(false);
    KzListView1->clear();
    KzDataSet &set = m_dm->Mail_InfoDataSet;
    for (set.First(); !set.Eof(); set.Next()) {
        auto *item = new QTreeWidgetItem(KzListView1,
                                         {kzFieldText(set, QStringLiteral("Mail_Info_Form")),
                                          kzFieldText(set, QStringLiteral("Mail_Info_To")),
                                          kzFieldText(set, QStringLiteral("Mail_Info_Subject")),
                                          set.FieldByName(QStringLiteral("Mail_Info_Date"))
                                              .Value()
                                              .toDateTime()
                                              .toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                          kzFieldText(set, QStringLiteral("Mail_Info_Size"))});
        item->setData(0, Qt::UserRole, kzFieldText(set, QStringLiteral("Mail_Info_ID")));
        QFont font = item->font(0);
        font.setBold(!set.FieldByName(QStringLiteral("Mail_Info_Readed")).Value().toBool());
        for (int c = 0; c < 5; ++c)
            item->setFont(c, font);
    }
    KzListView1->setSortingEnabled(true);
    CurrentMailID.clear();
    if (KzListView1->topLevelItemCount() > 0)
        KzListView1->setCurrentItem(KzListView1->topLevelItem(0));
    SelectMailItem->start();
}

QString TMailManagerForm::SelectedMailID() const
{
    QTreeWidgetItem *item = KzListView1->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TMailManagerForm::SelectMailItemTimer()
{
    SelectMailItem->stop();
    if (m_busy || !m_dm) {
        SelectMailItem->start();
        return;
    }
    const QString id = SelectedMailID();
    if (id.isEmpty()) {
        KzWebBrowser1->navigate(QStringLiteral("about:blank"));
        kzListView2->clear();
        kzListView2->setVisible(false);
        CurrentMailID.clear();
        lb_Customer->clear();
        lb_Contact->clear();
        return;
    }
    if (id == CurrentMailID)
        return;
    m_busy = true;
    CurrentMailID = id;
    try {
        m_dm->Browse(id, KzWebBrowser1);
        kzListView2->clear();
        KzDataSet &files = m_dm->AttachmentInfoDataSet;
        for (files.First(); !files.Eof(); files.Next()) {
            const QString name = kzFieldText(files, QStringLiteral("Mail_AttachmentInfo_Name"));
            auto *item = new QListWidgetItem(QFileIconProvider().icon(QFileIconProvider::File), name, kzListView2);
            item->setData(Qt::UserRole, kzFieldText(files, QStringLiteral("Mail_AttachmentInfo_ID")));
        }
        kzListView2->setVisible(kzListView2->count() > 0);
        // The other party: the recipient of a mail composed here, else the
        // sender.
        const QVariantMap row = m_dm->Mail_InfoDataSet.ValuesByKey(QStringLiteral("Mail_Info_ID"), id);
        const bool composed = !QUuid::fromString(id).isNull();
        const QString address = TMailManagerDMForm::GetEMail(
            row.value(composed ? QStringLiteral("Mail_Info_To") : QStringLiteral("Mail_Info_Form")).toString());
        lb_Customer->clear();
        lb_Contact->clear();
        if (!address.isEmpty()) {
            KzDataSet found;
            found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetCustomer"), {}, {},
                                                     QStringLiteral("&mail"), {address}));
            found.First();
            if (!found.Eof()) {
                const QString kind = kzFieldText(found, QStringLiteral("ContactType"));
                const char *key = kind == QStringLiteral("Customer") ? "CustomerForm_Cust_Name"
                    : kind == QStringLiteral("Channel")              ? "ChannelManagerForm_Channel_Name"
                                                                     : "ProvideManagerForm_Provide_Name";
                lb_Customer->setText(ui(key) + QStringLiteral(": ") + kzFieldText(found, QStringLiteral("CustName")));
                lb_Contact->setText(ui("ContactForm_Contact_Name") + QStringLiteral(": ")
                                    + kzFieldText(found, QStringLiteral("Contact_Name")));
            }
        }
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
    }
    m_busy = false;
}

void TMailManagerForm::ReadedTimerTimer()
{
    ReadedTimer->stop();
    if (m_busy || !m_dm) {
        ReadedTimer->start();
        return;
    }
    const QString id = SelectedMailID();
    if (id.isEmpty())
        return;
    m_busy = true;
    try {
        if (m_dm->SetMailReaded({id}, true)) {
            if (QTreeWidgetItem *item = KzListView1->currentItem())
                for (int c = 0; c < 5; ++c) {
                    QFont font = item->font(c);
                    font.setBold(false);
                    item->setFont(c, font);
                }
            RefreshNodeCount(KzTreeView1->currentItem());
        }
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
    }
    m_busy = false;
}

void TMailManagerForm::RefreshNodeCount(QTreeWidgetItem *node)
{
    if (!node || node->data(0, RoleFolder).toString().isEmpty())
        return;
    KzDataSet state;
    state.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetMailState"),
                                             {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
                                             {NodeAccount(node), node->data(0, RoleFolder).toString()}));
    qint64 read = 0, unread = 0;
    for (state.First(); !state.Eof(); state.Next()) {
        const qint64 n = state.FieldByName(QStringLiteral("StateCount")).Value().toLongLong();
        (state.FieldByName(QStringLiteral("Mail_Info_Readed")).Value().toBool() ? read : unread) += n;
    }
    const QString name = node->data(0, RoleName).toString();
    node->setText(0, unread > 0 ? QStringLiteral("%1(%2)").arg(name).arg(unread) : name);
    lb_Status->setText(
        kzFormatS(ui("MailManagerForm_Hint"), {QString::number(read + unread), QString::number(unread)}));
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

void TMailManagerForm::EditSelected(int editType)
{
    const QString id = SelectedMailID();
    if (id.isEmpty()) {
        KzClientMessages::showInformation(ui("MailManagerForm_MailNotFound"));
        if (editType != etEdit)
            return;
    }
    try {
        m_dm->EditMail(NodeAccount(KzTreeView1->currentItem()), id, QString(), editType);
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
    }
}

void TMailManagerForm::DeleteSelected()
{
    QStringList ids;
    for (QTreeWidgetItem *item : KzListView1->selectedItems())
        ids << item->data(0, Qt::UserRole).toString();
    if (ids.isEmpty() || !m_dm)
        return;
    try {
        m_dm->DoMail(ids);
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
    }
    CurrentNode = nullptr;
    TreeViewSelectItemTimer();
    GetHint();
}

void TMailManagerForm::Search()
{
    const QString key = KzButtonEdit1->text().trimmed();
    if (key.isEmpty() || !m_dm)
        return;
    TreeViewSelectItem->stop();
    try {
        // The typed text is a value of a like pattern, never query text.
        m_dm->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("MailManagerDM_Search"), {}, {}, QStringLiteral("&key,&Mail_Config_ID"),
            {key, TDM_ClientForm::QuotedLiteral(NodeAccount(KzTreeView1->currentItem()))}));
        DisplayMailList();
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
    }
}

bool TMailManagerForm::SelectFolder(const QString &accountName, const QString &folderId)
{
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it) {
        QTreeWidgetItem *root = *it;
        while (root->parent())
            root = root->parent();
        if (root->data(0, RoleName).toString() == accountName && (*it)->data(0, RoleFolder).toString() == folderId) {
            KzTreeView1->setCurrentItem(*it);
            TreeViewSelectItem->stop();
            CurrentNode = *it;
            TreeViewSelectItemTimer();
            return true;
        }
    }
    return false;
}

bool TMailManagerForm::SelectMail(const QString &subject)
{
    for (int i = 0; i < KzListView1->topLevelItemCount(); ++i)
        if (KzListView1->topLevelItem(i)->text(2) == subject) {
            KzListView1->setCurrentItem(KzListView1->topLevelItem(i));
            SelectMailItem->stop();
            SelectMailItemTimer();
            return true;
        }
    return false;
}

void TMailManagerForm::keyPressEvent(QKeyEvent *event)
{
    // Delete only in one's own mailbox (the receive menu shows).
    if (event->key() == Qt::Key_Delete && KzListView1->hasFocus() && ReceiveMenu->isVisible()) {
        DeleteSelected();
        return;
    }
    TMDIForm::keyPressEvent(event);
}
