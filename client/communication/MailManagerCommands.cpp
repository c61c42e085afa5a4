#include "client/communication/MailManager.h"

#include <QAction>
#include <QTreeWidget>

#include "client/communication/MailEdit.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MailSmallDialogs.h"

// The window's commands by their names, with the menus that enable them as
// they open.

void TMailManagerForm::buildCommands()
{
    addToolBarCommands();
    addMailListCommands();
    addTreeCommands();
    m_commands.setCaptions();
    const auto command = [this](const char *name) { return m_commands.find(QString::fromLatin1(name)); };
    const std::pair<QAction **, const char *> members[] = {
        {&MenuSend, "MenuSend"},
        {&MenuWrite, "MenuWrite"},
        {&Menu_EditTemplate, "Menu_EditTemplate"},
        {&MenuReply, "MenuReply"},
        {&MenuTransmit, "MenuTransmit"},
        {&MenuDelete, "MenuDelete"},
        {&MenuConfig_New, "MenuConfig_New"},
        {&MenuConfig_Edit, "MenuConfig_Edit"},
        {&MenuConfig_Delete, "MenuConfig_Delete"},
        {&MenuConfig_Proxy, "MenuConfig_Proxy"},
        {&MailTimerMenu, "MailTimerMenu"},
        {&PopupMenuViewContact, "PopupMenuViewContact"},
        {&PopupMenuReply, "PopupMenuReply"},
        {&PopunMenuTransmit, "PopunMenuTransmit"},
        {&PopupMenuSendAgain, "PopupMenuSendAgain"},
        {&PopupMenuTransfer, "PopupMenuTransfer"},
        {&PopupMenuReaded, "PopupMenuReaded"},
        {&PopupMenuNotReaded, "PopupMenuNotReaded"},
        {&PopupMenuNewAccount, "PopupMenuNewAccount"},
        {&PopupMenuReceive, "PopupMenuReceive"},
        {&PopupMenuSend, "PopupMenuSend"},
        {&PopupMenuNewFolder, "PopupMenuNewFolder"},
        {&PopupMenuEditFolder, "PopupMenuEditFolder"},
        {&PopupMenuDeleteFolder, "PopupMenuDeleteFolder"},
        {&PopupMenuConfig, "PopupMenuConfig"},
        {&PopupMenuClear, "PopupMenuClear"},
        {&PopupMenuOpen, "PopupMenuOpen"},
        {&PopupMenuSaveAs, "PopupMenuSaveAs"},
        {&PopupMenuDelete, "PopupMenuDelete"},
    };
    for (const auto &[member, name] : members)
        *member = command(name);
}

void TMailManagerForm::addToolBarCommands()
{
    const auto mailEditor = [this](int editType) {
        return [this, editType] {
            if (m_dm)
                m_dm->EditMail(NodeAccount(KzTreeView1->currentItem()), QString(), QString(), editType);
        };
    };
    const auto config = [this](const char *name) { return [this, name] { runConfigAction(name); }; };
    m_commands.create<TMailManagerForm>(
        this,
        {
            {.name = "MenuSend", .captionKey = "MailManagerForm_MenuSend", .run = [this] { EditSelected(etEdit); }},
            {.name = "MenuWrite", .captionKey = "MailManagerForm_MenuWrite", .run = mailEditor(etNew)},
            {.name = "Menu_EditTemplate", .captionKey = "MailManagerForm_EditTemplate", .run = mailEditor(etTemplate)},
            {.name = "MenuReply", .captionKey = "MailManagerForm_MenuReply", .run = [this] { EditSelected(etReply); }},
            {.name = "MenuTransmit",
             .captionKey = "MailManagerForm_MenuTransmit",
             .run = [this] { EditSelected(etTransmit); }},
            {.name = "MenuDelete", .captionKey = "MailManagerForm_MenuDelete", .run = [this] { DeleteSelected(); }},
            {.name = "MenuConfig_New", .captionKey = "MailManagerForm_MenuConfig_New", .run = config("MailConfig_New")},
            {.name = "MenuConfig_Edit",
             .captionKey = "MailManagerForm_MenuConfig_Edit",
             .run = config("MailConfig_Edit")},
            {.name = "MenuConfig_Delete",
             .captionKey = "MailManagerForm_MenuConfig_Delete",
             .run = config("MailConfig_Delete")},
            {.name = "MenuConfig_Proxy",
             .captionKey = "MailManagerForm_MenuConfig_Proxy",
             .run = config("SetProxyConfig")},
            {.name = "MailTimerMenu",
             .captionKey = "MailManagerForm_MailTimer",
             .run =
                 [this] {
                     TMailTimerEditForm dialog(this);
                     runDialog(dialog);
                 }},
        });
}

void TMailManagerForm::addMailListCommands()
{
    using F = TMailManagerForm;
    m_commands.create<F>(
        this,
        {
            {.name = "PopupMenuViewContact", .operation = &F::ViewContact, .captionKey = "MailManagerForm_ViewContact"},
            {.name = "PopupMenuReply",
             .captionKey = "MailManagerForm_PopupMenuReply",
             .run = [this] { EditSelected(etReply); }},
            {.name = "PopunMenuTransmit",
             .captionKey = "MailManagerForm_PopunMenuTransmit",
             .run = [this] { EditSelected(etTransmit); }},
            {.name = "PopupMenuSendAgain",
             .captionKey = "MailManagerForm_PopupMenuSendAgain",
             .run = [this] { EditSelected(etEdit); }},
            {.name = "PopupMenuTransfer",
             .operation = &F::MoveSelected,
             .captionKey = "MailManagerForm_PopupMenuTransfer"},
            {.name = "PopupMenuReaded",
             .captionKey = "MailManagerForm_SetReaded",
             .run = [this] { SetSelectedReaded(true); }},
            {.name = "PopupMenuNotReaded",
             .captionKey = "MailManagerForm_SetNotReaded",
             .run = [this] { SetSelectedReaded(false); }},
        });
}

void TMailManagerForm::addTreeCommands()
{
    using F = TMailManagerForm;
    m_commands.create<F>(
        this,
        {
            {.name = "PopupMenuNewAccount",
             .captionKey = "MailManagerForm_PopupMenuNewAccount",
             .run = [this] { runConfigAction("MailConfig_New"); }},
            {.name = "PopupMenuReceive",
             .captionKey = "MailManagerForm_PopupMenuReceive",
             .run =
                 [this] {
                     if (m_dm && KzTreeView1->currentItem())
                         m_dm->ReceiveMail(NodeAccount(KzTreeView1->currentItem()), false);
                 }},
            {.name = "PopupMenuSend",
             .captionKey = "MailManagerForm_PopupMenuSend",
             .run = [this] { EditSelected(etEdit); }},
            {.name = "PopupMenuNewFolder", .operation = &F::NewFolder, .captionKey = "MailManagerForm_NewFolder"},
            {.name = "PopupMenuEditFolder", .operation = &F::EditFolder, .captionKey = "MailManagerForm_EditFolder"},
            {.name = "PopupMenuDeleteFolder",
             .operation = &F::DeleteFolder,
             .captionKey = "MailManagerForm_DeleteFolder"},
            {.name = "PopupMenuConfig",
             .captionKey = "MailManagerForm_PopupMenuConfig",
             .run = [this] { runConfigAction("MailConfig_Edit"); }},
            {.name = "PopupMenuClear",
             .captionKey = "MailManagerForm_PopupMenuClear",
             .run =
                 [this] {
                     KzListView1->selectAll();
                     DeleteSelected();
                 }},
            // the attachments' menu
            {.name = "PopupMenuOpen",
             .captionKey = "MailManagerForm_PopupMenuOpen",
             .run =
                 [this] {
                     if (m_dm && !selectedAttachment().isEmpty())
                         m_dm->AttachmentOpen(selectedAttachment());
                 }},
            {.name = "PopupMenuSaveAs",
             .operation = &F::saveAttachmentAs,
             .captionKey = "MailManagerForm_PopupMenuSaveAs"},
            {.name = "PopupMenuDelete",
             .operation = &F::deleteAttachment,
             .captionKey = "MailManagerForm_PopupMenuDelete"},
        });
}

void TMailManagerForm::dxBarPopupMenu2Popup()
{
    const bool selected = !KzListView1->selectedItems().isEmpty();
    for (QAction *a : {PopupMenuReply, PopunMenuTransmit, PopupMenuSendAgain, PopupMenuTransfer})
        a->setEnabled(selected);
    PopupMenuViewContact->setEnabled(selected);
    PopupMenuReaded->setEnabled(selected);
    PopupMenuNotReaded->setEnabled(selected);
}

void TMailManagerForm::dxBarPopupMenu3Popup()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    for (QAction *a : {PopupMenuReceive, PopupMenuSend, PopupMenuConfig, PopupMenuClear})
        a->setVisible(node != nullptr);
    PopupMenuNewFolder->setEnabled(node != nullptr);
    PopupMenuEditFolder->setEnabled(KzMailTree::isUserFolder(node));
    PopupMenuDeleteFolder->setEnabled(KzMailTree::isUserFolder(node));
}
