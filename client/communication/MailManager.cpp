/*
 * Runs the mail window's list side: it shows the mails of a folder or a search in KzListView1,
 * acts on the selected ones and switches between users' mailboxes. Data comes through m_dm, whose
 * Mail_InfoDataSet DisplayMailList() turns into rows. A row answers its mail's key under
 * Qt::UserRole, and the commands collect those keys. A move or a deletion goes to the store first,
 * and only then do the rows go. Selection is followed by timers, so code that must act at once
 * calls the timer's handler itself. m_dm->CurrentUser_ID says whose mailbox is meant.
 */
#include "client/communication/MailManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include "client/communication/MailEdit.h"
#include "client/communication/MailListItem.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MailSmallDialogs.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

// A QPointer empties itself when the window is destroyed, so instance() then gives null rather
// than a dangling pointer.
QPointer<TMailManagerForm> &theWindow()
{
    static QPointer<TMailManagerForm> window;
    return window;
}

} // namespace

TMailManagerForm *TMailManagerForm::instance()
{
    return theWindow().data();
}

bool TMailManagerForm::SearchMail(const QStringList &lines)
{
    bool any = false;
    for (const QString &line : lines)
        any = any || IsEmailAddress(line.trimmed());
    if (!any)
        return false;
    KzMainWindowServices::ClickCommand(KzMainWindowServices::MailWindowCommand);
    // Looked up after the command, since the command may be what creates the window; still null if
    // none was opened.
    TMailManagerForm *window = instance();
    return window && window->ShowSearchMail(lines);
}

TMailManagerForm::TMailManagerForm(QWidget *owner) : TMDIForm(owner)
{
    setObjectName(QStringLiteral("MailManagerForm"));
    theWindow() = this;
    m_dm = TMailManagerDMForm::instance();
    // A new window shows mails as stored until a charset is chosen.
    if (m_dm)
        m_dm->CharSet.clear();
    // The widgets come first, as the later calls use them. LoadUserList() has to fill cb_User
    // before ApplyRight(), which counts its entries to decide whether the user choice shows.
    buildWindow();
    InitUI();
    InitData();
    LoadUserList();
    ApplyRight();
    if (m_dm) {
        // What a receive, a send or a save put into the folders shows at once.
        connect(m_dm, &TMailManagerDMForm::receiveFinished, this,
                [this](const QString &, int count, bool, const QStringList &) {
                    // A receive that brought nothing leaves the list and the counts alone.
                    if (count > 0)
                        RefreshFolder();
                });
        connect(m_dm, &TMailManagerDMForm::sendFinished, this, [this] { RefreshFolder(); });
        connect(m_dm, &TMailManagerDMForm::mailSaved, this, [this] { RefreshFolder(); });
    }
}

TMailManagerForm::~TMailManagerForm()
{
    // Another user's mailbox was shown: the store serves the logged-in user
    // again.
    if (m_dm && DM_ClientForm)
        m_dm->CurrentUser_ID = DM_ClientForm->User_ID();
}

void TMailManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    // A single name offers no choice, so showing the combo takes at least two names as well as the
    // right to other users' mail.
    if (UserAction)
        UserAction->setVisible(cb_User->count() > 1 && DM_ClientForm
                               && DM_ClientForm->HasRight(QStringLiteral("rcMailOther"), rtSystem, roReadOnly));
}

void TMailManagerForm::RefreshData()
{
    CurrentNode = nullptr;
    TreeViewSelectItemTimer();
}

void TMailManagerForm::DisplayMailList(qint64 *read, qint64 *unread)
{
    // Off while the rows go in, so that they are sorted once at the end and not as they arrive.
    KzListView1->setSortingEnabled(false);
    KzListView1->clear();
    KzDataSet &set = m_dm->Mail_InfoDataSet;
    set.First();
    // The rows are made apart from the view and handed over at once: added
    // one by one, the view hears of each. They are the dataset's as loaded
    // (the dataset has no filter or order of its own), shared with it.
    QList<QTreeWidgetItem *> items;
    qint64 readRows = 0, unreadRows = 0;
    if (!set.Eof()) {
        auto rows = std::make_shared<KzMailListRows>();
        rows->packet = set.data();
        const KzDataPacket &packet = rows->packet;
        rows->columns = {
            packet.fieldIndex(QStringLiteral("Mail_Info_Form")), packet.fieldIndex(QStringLiteral("Mail_Info_To")),
            packet.fieldIndex(QStringLiteral("Mail_Info_Subject")), packet.fieldIndex(QStringLiteral("Mail_Info_Date")),
            packet.fieldIndex(QStringLiteral("Mail_Info_Size"))};
        rows->id = packet.fieldIndex(QStringLiteral("Mail_Info_ID"));
        const int date = set.FieldByName(QStringLiteral("Mail_Info_Date")).Index();
        const int readed = set.FieldByName(QStringLiteral("Mail_Info_Readed")).Index();
        // The statement may lack this field, giving -1; the folder test is then skipped and
        // Mail_Info_Readed alone decides.
        const int type = packet.fieldIndex(QStringLiteral("Mail_Info_Type"));
        // From here the rows are read-only, so the columns and the key field must be set before.
        // The packet reference stays good, as moving the pointer does not move the object it
        // points to.
        const std::shared_ptr<const KzMailListRows> shared = std::move(rows);
        const qsizetype count = packet.rows.size();
        items.reserve(count);
        for (qsizetype r = 0; r < count; ++r) {
            const bool isRead = packet.rows.cell(r, readed).toBool()
                || (type >= 0 && HoldsOwnMail(packet.rows.cell(r, type).toString()));
            // Own mail counts as read: of five rows with two marked read and another one in an own
            // folder, three are read and two unread.
            ++(isRead ? readRows : unreadRows);
            items.append(new KzMailListItem(shared, r, KzMailListItem::minuteOf(packet.rows.cell(r, date).toDateTime()),
                                            !isRead));
        }
    }
    KzListView1->addTopLevelItems(items);
    if (read)
        *read = readRows;
    if (unread)
        *unread = unreadRows;
    // Must precede the choice of the first row below: turning sorting on reorders the rows, and
    // topLevelItem(0) is to be the top one as shown.
    KzListView1->setSortingEnabled(true);
    CurrentMailID.clear();
    if (KzListView1->topLevelItemCount() > 0)
        KzListView1->setCurrentItem(KzListView1->topLevelItem(0));
    SelectMailItem->start();
}

QString TMailManagerForm::SelectedMailID() const
{
    // The current row, not the selection: deleting, moving and marking go by selectedItems()
    // instead.
    QTreeWidgetItem *item = KzListView1->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TMailManagerForm::EditSelected(int editType)
{
    const QString id = SelectedMailID();
    if (id.isEmpty()) {
        KzClientMessages::showInformation(kzUiText("MailManagerForm_MailNotFound"));
        // Replying and forwarding stop here without a mail; etEdit goes on, and EditMail() gets an
        // empty id.
        if (editType != etEdit)
            return;
    }
    m_dm->EditMail(NodeAccount(KzTreeView1->currentItem()), id, QString(), editType);
}

void TMailManagerForm::DeleteSelected()
{
    const QList<QTreeWidgetItem *> selected = KzListView1->selectedItems();
    QStringList ids;
    for (QTreeWidgetItem *item : selected)
        ids << item->data(0, Qt::UserRole).toString();
    if (ids.isEmpty() || !m_dm)
        return;
    // Taken before the rows go. With the last of ten rows current and deleted, position 9 is cut
    // to 8, the new last row; -1 for no current row becomes 0.
    const int position = KzListView1->indexOfTopLevelItem(KzListView1->currentItem());
    if (!kzRunCommand([&] { m_dm->DoMail(ids); })) {
        // The list shows what the store holds.
        CurrentNode = nullptr;
        TreeViewSelectItemTimer();
        GetHint();
        return;
    }
    // Deleting a tree item also takes it out of its tree.
    for (QTreeWidgetItem *item : selected)
        delete item;
    const int count = KzListView1->topLevelItemCount();
    if (count > 0) {
        QTreeWidgetItem *next = KzListView1->topLevelItem(qBound(0, position, count - 1));
        KzListView1->setCurrentItem(next);
    }
    CurrentMailID.clear();
    SelectMailItem->start();
    GetHint();
}

void TMailManagerForm::Search()
{
    const QString key = KzButtonEdit1->text().trimmed();
    if (key.isEmpty() || !m_dm)
        return;
    // A folder load still waiting on this timer would replace the search's result.
    TreeViewSelectItem->stop();
    // The typed text is a value of a like pattern, never query text.
    m_dm->Mail_InfoDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_Search"), {}, {}, QStringLiteral("&key,&user"),
                                   {key, TDM_ClientForm::QuotedLiteral(m_dm->CurrentUser_ID)}));
    DisplayMailList();
    m_searched = true;
}

bool TMailManagerForm::SelectMail(const QString &subject)
{
    // Column 2 is the subject. The search makes the subject text of each row it passes, and the
    // first match in the shown order wins.
    for (int i = 0; i < KzListView1->topLevelItemCount(); ++i)
        if (KzListView1->topLevelItem(i)->text(2) == subject) {
            KzListView1->setCurrentItem(KzListView1->topLevelItem(i));
            // The preview runs right away, so a pending timer is stopped to keep it from running
            // again.
            SelectMailItem->stop();
            SelectMailItemTimer();
            return true;
        }
    return false;
}

void TMailManagerForm::keyPressEvent(QKeyEvent *event)
{
    // Delete only in one's own mailbox (the receive menu shows).
    if (event->key() == Qt::Key_Delete && KzListView1->hasFocus() && ownMailbox()) {
        DeleteSelected();
        return;
    }
    TMDIForm::keyPressEvent(event);
}

bool TMailManagerForm::ownMailbox() const
{
    // ApplyUserCommands() sets this action's visibility, so hiding it for another reason would
    // turn off the Delete key too.
    return !ConfigMenuAction || ConfigMenuAction->isVisible();
}

int TMailManagerForm::runDialog(QDialog &dialog)
{
    return dialog.exec();
}

// ------------------------------------------------------------------ mails

void TMailManagerForm::MoveSelected()
{
    QStringList ids;
    const QList<QTreeWidgetItem *> selected = KzListView1->selectedItems();
    for (QTreeWidgetItem *item : selected)
        ids << item->data(0, Qt::UserRole).toString();
    if (!m_dm || ids.isEmpty())
        return;
    TMail_MoveForm dialog(KzTreeView1, this);
    if (runDialog(dialog) != QDialog::Accepted || !dialog.FSelected)
        return;
    // An account's root stands for its inbox (a mail without a folder would
    // be listed nowhere).
    QString folder = dialog.FSelected->data(0, KzMailTree::Folder).toString();
    if (folder.isEmpty())
        folder = QStringLiteral("1");
    const QString account = dialog.FSelected->data(0, KzMailTree::Config).toString();
    // The rows go only after the store has moved the mails; on failure the folder is loaded again
    // instead.
    if (!kzRunCommand([&] { m_dm->MoveMails(ids, folder, account); })) {
        CurrentNode = nullptr;
        TreeViewSelectItemTimer();
        return;
    }
    for (QTreeWidgetItem *item : selected)
        delete item;
    CurrentMailID.clear();
    SelectMailItem->start();
    GetHint();
}

void TMailManagerForm::SetSelectedReaded(bool readed)
{
    QStringList ids;
    for (QTreeWidgetItem *item : KzListView1->selectedItems()) {
        ids << item->data(0, Qt::UserRole).toString();
        // The font is stored on the item, where it overrides the one KzMailListItem::data()
        // derives from m_unread, which is fixed when the row is made.
        for (int c = 0; c < 5; ++c) {
            QFont font = item->font(c);
            font.setBold(!readed);
            item->setFont(c, font);
        }
    }
    if (!m_dm || ids.isEmpty())
        return;
    kzRunCommand([&] { m_dm->SetMailReaded(ids, readed); });
    RefreshNodeCount(KzTreeView1->currentItem());
}

void TMailManagerForm::ViewContact()
{
    const QString id = SelectedMailID();
    if (!m_dm || id.isEmpty())
        return;
    const QVariantMap row = m_dm->Mail_InfoDataSet.ValuesByKey(QStringLiteral("Mail_Info_ID"), id);
    // Of several senders only the first counts: "; first, second" skips the empty piece and gives
    // "first". An empty field gives an empty text, and the method ends without a lookup if no
    // address comes of it.
    const QString first = row.value(QStringLiteral("Mail_Info_Form"))
                              .toString()
                              .split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)
                              .value(0);
    const QString address = TMailManagerDMForm::GetEMail(first.trimmed()).trimmed();
    if (address.isEmpty())
        return;
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetCustomer"), {}, {},
                                             QStringLiteral("&mail"), {address}));
    found.First();
    if (found.Eof())
        return;
    const QString kind = kzFieldText(found, QStringLiteral("ContactType"));
    const QString name = kzFieldText(found, QStringLiteral("CustName"));
    if (kind == QStringLiteral("Customer"))
        KzCustomersFace::get().ShowCustomerByCustName(name);
    else if (kind == QStringLiteral("Channel"))
        KzPartnersFace::get().ShowChannelByChannel_Name(name);
    else
        KzPartnersFace::get().ShowProvideByProvide_Name(name);
}

bool TMailManagerForm::ShowSearchMail(const QStringList &lines)
{
    if (!m_dm)
        return false;
    TreeViewSelectItem->stop();
    // Stays -1 if the command fails before assigning. Zero passes the test, so a search without
    // hits shows an empty list.
    int found = -1;
    if (!kzRunCommand([&] { found = m_dm->SearchMailFrom(lines); }) || found < 0)
        return false;
    DisplayMailList();
    m_searched = true;
    return true;
}

// ------------------------------------------------------------------ other users

void TMailManagerForm::LoadUserList()
{
    if (!m_dm || !DM_ClientForm)
        return;
    QStringList names;
    kzRunCommand([&] {
        KzDataSet users;
        users.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetUser"), {}, {},
                                                 TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues()));
        for (users.First(); !users.Eof(); users.Next())
            names << kzFieldText(users, QStringLiteral("User_Name"));
    });
    // The user's own name is added when the query did not bring it, so the combo can show it even
    // after an empty result.
    const QString me = DM_ClientForm->GetUser_NameByID(DM_ClientForm->User_ID());
    if (!me.isEmpty() && !names.contains(me))
        names << me;
    names.removeDuplicates();
    names.sort();
    // Filling the combo and setting its text emit change signals, which must not pass for a choice
    // of another user.
    const QSignalBlocker block(cb_User);
    cb_User->clear();
    cb_User->addItems(names);
    cb_User->setCurrentText(me);
    UserAction->setVisible(names.size() > 1);
}

void TMailManagerForm::ChooseUser(const QString &name)
{
    if (!m_dm || !DM_ClientForm)
        return;
    const QString id = DM_ClientForm->GetUser_IDByName(name);
    if (id.isEmpty())
        return;
    // Only users of the list (the data scope) with the right to look in.
    if (id != DM_ClientForm->User_ID() && !DM_ClientForm->HasRight(QStringLiteral("rcMailOther"), rtSystem, roReadOnly))
        return;
    // Set before ApplyUserCommands(), which compares this id with the logged-in user's to decide
    // what is offered.
    m_dm->CurrentUser_ID = id;
    {
        const QSignalBlocker block(cb_User);
        cb_User->setCurrentText(name);
    }
    InitData();
    ApplyUserCommands();
    KzListView1->clear();
    CurrentNode = nullptr;
    if (KzTreeView1->topLevelItemCount() > 0)
        KzTreeView1->setCurrentItem(KzTreeView1->topLevelItem(0));
    TreeViewSelectItemTimer();
}

void TMailManagerForm::ApplyUserCommands()
{
    // Without the store or the client module the window counts as showing the own mailbox.
    const bool own = !m_dm || !DM_ClientForm || m_dm->CurrentUser_ID == DM_ClientForm->User_ID();
    for (QAction *a : {MenuSend, WriteMenuAction, ConfigMenuAction, MenuReply, MenuTransmit, MenuDelete, MailTimerMenu,
                       ReceiveMenuAction})
        a->setVisible(own);
    // Another user's mailbox offers no menu that changes mail.
    KzListView1->setContextMenuPolicy(own ? Qt::CustomContextMenu : Qt::NoContextMenu);
    KzTreeView1->setContextMenuPolicy(own ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

// ------------------------------------------------------------------ copying

bool TMailManagerForm::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, since a key press is what makes the event a QKeyEvent.
    // Returning true ends the event here: the watched widget never gets the key, and what the
    // clipboard held before is gone too.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_C && DM_ClientForm
        && !DM_ClientForm->SystemOptions()->CanCopy) {
        QApplication::clipboard()->clear();
        return true;
    }
    return TMDIForm::eventFilter(watched, event);
}
