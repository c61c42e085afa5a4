/*
 * Holds three small mail dialogs: one picks a folder from a copy of the mail tree, one edits the
 * user's mail timer in minutes, and one names a new or existing folder. The timer and folder name
 * dialogs store the value first and accept only when kzRunCommand reports success, so a failed
 * save leaves them open. Tree nodes carry their account, folder id and name under the KzMailTree
 * roles; the folder dialogs copy or read these instead of relying on the shown text.
 */
#include "client/communication/MailSmallDialogs.h"

#include <QFileIconProvider>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/communication/MailManagerDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzCommand.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

// Copies a whole branch recursively into an item the caller has already placed in a tree. Only the
// text, icon and three KzMailTree roles of column 0 are carried over; a new role on the source
// nodes has to be added here to reach the copy.
void copyNode(const QTreeWidgetItem *from, QTreeWidgetItem *to)
{
    to->setText(0, from->text(0));
    to->setIcon(0, from->icon(0));
    for (int role : {KzMailTree::Config, KzMailTree::Folder, KzMailTree::Name})
        to->setData(0, role, from->data(0, role));
    // Constructing the child with its parent appends it, so the siblings keep the source's order.
    for (int i = 0; i < from->childCount(); ++i)
        copyNode(from->child(i), new QTreeWidgetItem(to));
}

} // namespace

bool KzMailTree::isUserFolder(const QTreeWidgetItem *node)
{
    // A top-level node is refused whatever its data holds, and a null node gives false.
    if (!node || !node->parent())
        return false;
    // The ids are compared as text: under a parent, a folder with a GUID as its id counts as the
    // user's, while "3" or an empty id does not.
    const QString folder = node->data(0, Folder).toString();
    return !folder.isEmpty() && folder != QStringLiteral("1") && folder != QStringLiteral("2")
        && folder != QStringLiteral("3") && folder != QStringLiteral("4");
}

// ------------------------------------------------------------------ move

TMail_MoveForm::TMail_MoveForm(const QTreeWidget *source, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Mail_MoveForm"));
    setWindowTitle(kzUiText("Mail_Move_Caption"));
    auto *layout = new QVBoxLayout(this);
    lb_Label = new QLabel(kzUiText("Mail_Move_Label"), this);
    KzTreeView1 = new QTreeWidget(this);
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A tree item belongs to one tree only, so the nodes are cloned and the source is left as it
    // was. Without a source the list stays empty.
    if (source)
        for (int i = 0; i < source->topLevelItemCount(); ++i)
            copyNode(source->topLevelItem(i), new QTreeWidgetItem(KzTreeView1));
    KzTreeView1->expandAll();
    bn_OK = new QPushButton(kzUiText("Mail_Move_Button1"), this);
    bn_Cancel = new QPushButton(kzUiText("Mail_Move_Button2"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bn_OK);
    buttons->addWidget(bn_Cancel);
    layout->addWidget(lb_Label);
    layout->addWidget(KzTreeView1, 1);
    layout->addLayout(buttons);
    resize(300, 360);
    connect(bn_OK, &QPushButton::clicked, this, [this] {
        // This is an item of the dialog's own copy, not of the source tree, and it is deleted with
        // the dialog. It is null when no item is current.
        FSelected = KzTreeView1->currentItem();
        accept();
    });
    connect(bn_Cancel, &QPushButton::clicked, this, [this] {
        FSelected = nullptr;
        reject();
    });
}

// ------------------------------------------------------------------ interval

TMailTimerEditForm::TMailTimerEditForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MailTimerEditForm"));
    setWindowTitle(kzUiText("MailTimerEdit_Caption"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lb_Name = new QLabel(kzUiText("MailTimerEdit_Time"), this);
    ed_Value = new QLineEdit(this);
    ed_Value->setObjectName(QStringLiteral("ed_Value"));
    row->addWidget(lb_Name);
    row->addWidget(ed_Value, 1);
    lb_Hint = new QLabel(kzUiText("MailTimerEdit_Hint"), this);
    bn_OK = new QPushButton(kzUiText("MailTimerEdit_OK"), this);
    bn_Cancel = new QPushButton(kzUiText("MailTimerEdit_Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bn_OK);
    buttons->addWidget(bn_Cancel);
    layout->addLayout(row);
    layout->addWidget(lb_Hint);
    layout->addLayout(buttons);
    connect(bn_OK, &QPushButton::clicked, this, [this] { bn_OKClick(); });
    connect(bn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The load comes last because InitData writes into ed_Value, which has to exist by then.
    kzRunCommand([this] { InitData(); });
}

void TMailTimerEditForm::InitData()
{
    // The row is looked up by the setting's name and the user's id. It stays in ClientDataSet1,
    // where bn_OKClick later changes it.
    ClientDataSet1.setData(DM_DataAccessForm->GetData(QStringLiteral("MailTimerEdit_GetData"),
                                                      {QStringLiteral("FieldName"), QStringLiteral("FieldValue")},
                                                      {QStringLiteral("MailTimerValue"), DM_ClientForm->User_ID()}));
    ClientDataSet1.First();
    // A user without a stored row sees 0.
    ed_Value->setText(ClientDataSet1.IsEmpty() ? QStringLiteral("0")
                                               : kzFieldText(ClientDataSet1, QStringLiteral("Entry")).trimmed());
}

bool TMailTimerEditForm::bn_OKClick()
{
    bool ok = false;
    // toInt yields 0 for text it cannot read, such as "", "5.5" or a number too large for an int,
    // so only the ok flag tells these from a typed 0, which is valid. kMaxMinutes itself is also
    // accepted.
    const int minutes = ed_Value->text().trimmed().toInt(&ok);
    if (!ok || minutes < 0 || minutes > kMaxMinutes) {
        KzClientMessages::showError(kzUiText("MailTimerEdit_Msg"));
        ed_Value->setFocus();
        return false;
    }
    const bool saved = kzRunCommand([&] {
        ClientDataSet1.First();
        // The first save creates the row with a new id and the same two key values InitData
        // searches by; without them the next load would not find it. Later saves change only
        // Entry.
        if (ClientDataSet1.IsEmpty()) {
            ClientDataSet1.Append();
            ClientDataSet1.FieldByName(QStringLiteral("Lookup_ID")).setValue(NewGUIDText());
            ClientDataSet1.FieldByName(QStringLiteral("FieldName")).setValue(QStringLiteral("MailTimerValue"));
            ClientDataSet1.FieldByName(QStringLiteral("FieldValue")).setValue(DM_ClientForm->User_ID());
        } else {
            ClientDataSet1.Edit();
        }
        ClientDataSet1.FieldByName(QStringLiteral("Entry")).setValue(QString::number(minutes));
        // Post completes the append or edit before the data set is handed on to be stored.
        ClientDataSet1.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), {&ClientDataSet1},
                                      QString());
    });
    if (!saved) {
        // The row as it was: the dialog stays open for another try.
        if (ClientDataSet1.State() != KzDataSetState::Browse)
            ClientDataSet1.Cancel();
        return false;
    }
    // Reached only after a successful save, so a refused or unsaved value never triggers the timer
    // check.
    KzMainWindowServices::CheckMailTimer();
    accept();
    return true;
}

// ------------------------------------------------------------------ folder name

TSetMailFolderForm::TSetMailFolderForm(TMailManagerDMForm &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("SetMailFolderForm"));
    setWindowTitle(kzUiText("SetMailFolderForm_Caption"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(kzUiText("SetMailFolderForm_Name"), this));
    ed_Name = new QLineEdit(this);
    ed_Name->setObjectName(QStringLiteral("ed_Name"));
    ed_Name->setMinimumWidth(220);
    row->addWidget(ed_Name, 1);
    bn_OK = new QPushButton(kzUiText("SetMailFolderForm_OK"), this);
    bn_OK->setObjectName(QStringLiteral("bn_OK"));
    bn_Cancel = new QPushButton(kzUiText("SetMailFolderForm_Cancel"), this);
    bn_Cancel->setObjectName(QStringLiteral("bn_Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bn_OK);
    buttons->addWidget(bn_Cancel);
    layout->addLayout(row);
    layout->addLayout(buttons);
    connect(bn_OK, &QPushButton::clicked, this, [this] { bn_OKClick(); });
    connect(bn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetMailFolderForm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; refilling then would wipe a name being typed. The constructor takes no node, so
    // TreeNode has to be set before the dialog is shown for its name to appear.
    if (!event->spontaneous())
        ed_Name->setText(TreeNode ? TreeNode->data(0, KzMailTree::Name).toString() : QString());
    QDialog::showEvent(event);
}

bool TSetMailFolderForm::bn_OKClick()
{
    const QString name = ed_Name->text();
    QString folderId, parentId, configId;
    // TreeNode set means a rename, which keeps the folder's id, account and parent. Otherwise
    // ParentNode set means a new folder below it, with a fresh id and the parent's account. If
    // both are set, the rename wins.
    if (TreeNode) {
        folderId = TreeNode->data(0, KzMailTree::Folder).toString();
        configId = TreeNode->data(0, KzMailTree::Config).toString();
        const QTreeWidgetItem *parent = TreeNode->parent();
        parentId = parent ? parent->data(0, KzMailTree::Folder).toString() : QString();
    } else if (ParentNode) {
        folderId = NewGUIDText();
        parentId = ParentNode->data(0, KzMailTree::Folder).toString();
        configId = ParentNode->data(0, KzMailTree::Config).toString();
    } else {
        // With neither node there is nothing to name, so the dialog closes without saving.
        reject();
        return false;
    }
    // A parent without a folder id, or no parent at all, is stored as "-1".
    if (parentId.isEmpty())
        parentId = QStringLiteral("-1");
    if (!kzRunCommand([&] { m_dm.SaveFolder(folderId, configId, name, parentId); }))
        return false;
    // The tree follows the stored row.
    if (TreeNode) {
        TreeNode->setData(0, KzMailTree::Name, name);
        TreeNode->setText(0, name);
    } else {
        // The new node gets the same three roles copyNode and isUserFolder rely on, so it can be
        // used at once without reloading the tree.
        auto *node = new QTreeWidgetItem(ParentNode, {name});
        node->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Folder));
        node->setData(0, KzMailTree::Config, configId);
        node->setData(0, KzMailTree::Folder, folderId);
        node->setData(0, KzMailTree::Name, name);
        ParentNode->setExpanded(true);
        // TreeNode now refers to the created folder, so another OK on this dialog would rename it,
        // not add a second one.
        TreeNode = node;
    }
    accept();
    return true;
}
