/*
 * Registers the mail window's commands and sets which menu entries can be used as the menus open.
 * The three add functions hand names, caption keys and actions to m_commands, and buildCommands()
 * then finds the commands again by name to fill the window's QAction members. The actions look up
 * the current node or mail when triggered, not when registered. Tool bar and menu entries meet in
 * shared methods such as EditSelected() and runConfigAction(), so a change there reaches both. The
 * popup methods use the members directly, so buildCommands() has to run before a menu opens.
 */
#include "client/communication/MailManager.h"

#include <QAction>
#include <QTreeWidget>

#include "client/communication/CommunicationCommandNames.h"
#include "client/communication/MailEdit.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MailSmallDialogs.h"

// The window's commands by their names, with the menus that enable them as
// they open.

void TMailManagerForm::buildCommands()
{
    // The order matters: captions are set and members looked up only for commands already
    // registered, so a further group of commands belongs above setCaptions().
    addToolBarCommands();
    addMailListCommands();
    addTreeCommands();
    m_commands.setCaptions();
    const auto command = [this](const char *name) { return m_commands.find(QString::fromLatin1(name)); };
    // Pairs a member's address with a command's name, so that the loop can write through it: for
    // the first row, *member is MenuSend itself. A new command that needs a member takes three
    // places: an entry in an add function, the member in the class and a row here, with the same
    // name in entry and row.
    const std::pair<QAction **, const char *> members[] = {
        {&MenuSend, KzCommunicationCommand::MenuSend},
        {&MenuWrite, KzCommunicationCommand::MenuWrite},
        {&Menu_EditTemplate, KzCommunicationCommand::Menu_EditTemplate},
        {&MenuReply, KzCommunicationCommand::MenuReply},
        {&MenuTransmit, KzCommunicationCommand::MenuTransmit},
        {&MenuDelete, KzCommunicationCommand::MenuDelete},
        {&MenuConfig_New, KzCommunicationCommand::MenuConfig_New},
        {&MenuConfig_Edit, KzCommunicationCommand::MenuConfig_Edit},
        {&MenuConfig_Delete, KzCommunicationCommand::MenuConfig_Delete},
        {&MenuConfig_Proxy, KzCommunicationCommand::MenuConfig_Proxy},
        {&MailTimerMenu, KzCommunicationCommand::MailTimerMenu},
        {&PopupMenuViewContact, KzCommunicationCommand::PopupMenuViewContact},
        {&PopupMenuReply, KzCommunicationCommand::PopupMenuReply},
        {&PopunMenuTransmit, KzCommunicationCommand::PopunMenuTransmit},
        {&PopupMenuSendAgain, KzCommunicationCommand::PopupMenuSendAgain},
        {&PopupMenuTransfer, KzCommunicationCommand::PopupMenuTransfer},
        {&PopupMenuReaded, KzCommunicationCommand::PopupMenuReaded},
        {&PopupMenuNotReaded, KzCommunicationCommand::PopupMenuNotReaded},
        {&PopupMenuNewAccount, KzCommunicationCommand::PopupMenuNewAccount},
        {&PopupMenuReceive, KzCommunicationCommand::PopupMenuReceive},
        {&PopupMenuSend, KzCommunicationCommand::PopupMenuSend},
        {&PopupMenuNewFolder, KzCommunicationCommand::PopupMenuNewFolder},
        {&PopupMenuEditFolder, KzCommunicationCommand::PopupMenuEditFolder},
        {&PopupMenuDeleteFolder, KzCommunicationCommand::PopupMenuDeleteFolder},
        {&PopupMenuConfig, KzCommunicationCommand::PopupMenuConfig},
        {&PopupMenuClear, KzCommunicationCommand::PopupMenuClear},
        {&PopupMenuOpen, KzCommunicationCommand::PopupMenuOpen},
        {&PopupMenuSaveAs, KzCommunicationCommand::PopupMenuSaveAs},
        {&PopupMenuDelete, KzCommunicationCommand::PopupMenuDelete},
    };
    for (const auto &[member, name] : members)
        *member = command(name);
}

void TMailManagerForm::addToolBarCommands()
{
    // Makes an action for a mail that does not exist yet, hence the empty id. The edit type is
    // captured by value because the action runs after this function has returned. The account is
    // read from the tree at the trigger, so it follows the node current at that time, and m_dm is
    // tested then too, as it can have gone meanwhile.
    const auto mailEditor = [this](int editType) {
        return [this, editType] {
            if (m_dm)
                m_dm->EditMail(NodeAccount(KzTreeView1->currentItem()), QString(), QString(), editType);
        };
    };
    // Captures the pointer, not the characters, so a name passed here must live as long as the
    // command; the constants do.
    const auto config = [this](const char *name) { return [this, name] { runConfigAction(name); }; };
    // For the accounts, the entry and the action it runs have different names: MenuConfig_New is
    // the entry, MailConfig_New what it hands to runConfigAction(). Sending uses etEdit, the one
    // type for which EditSelected() goes on without a mail: with no current row the message
    // appears and EditMail() is still called.
    m_commands.create<TMailManagerForm>(this,
                                        {
                                            {.name = KzCommunicationCommand::MenuSend,
                                             .captionKey = "MailManagerForm_MenuSend",
                                             .run = [this] { EditSelected(etEdit); }},
                                            {.name = KzCommunicationCommand::MenuWrite,
                                             .captionKey = "MailManagerForm_MenuWrite",
                                             .run = mailEditor(etNew)},
                                            {.name = KzCommunicationCommand::Menu_EditTemplate,
                                             .captionKey = "MailManagerForm_EditTemplate",
                                             .run = mailEditor(etTemplate)},
                                            {.name = KzCommunicationCommand::MenuReply,
                                             .captionKey = "MailManagerForm_MenuReply",
                                             .run = [this] { EditSelected(etReply); }},
                                            {.name = KzCommunicationCommand::MenuTransmit,
                                             .captionKey = "MailManagerForm_MenuTransmit",
                                             .run = [this] { EditSelected(etTransmit); }},
                                            {.name = KzCommunicationCommand::MenuDelete,
                                             .captionKey = "MailManagerForm_MenuDelete",
                                             .run = [this] { DeleteSelected(); }},
                                            {.name = KzCommunicationCommand::MenuConfig_New,
                                             .captionKey = "MailManagerForm_MenuConfig_New",
                                             .run = config(KzCommunicationCommand::MailConfig_New)},
                                            {.name = KzCommunicationCommand::MenuConfig_Edit,
                                             .captionKey = "MailManagerForm_MenuConfig_Edit",
                                             .run = config(KzCommunicationCommand::MailConfig_Edit)},
                                            {.name = KzCommunicationCommand::MenuConfig_Delete,
                                             .captionKey = "MailManagerForm_MenuConfig_Delete",
                                             .run = config(KzCommunicationCommand::MailConfig_Delete)},
                                            {.name = KzCommunicationCommand::MenuConfig_Proxy,
                                             .captionKey = "MailManagerForm_MenuConfig_Proxy",
                                             .run = config(KzCommunicationCommand::SetProxyConfig)},
                                            {.name = KzCommunicationCommand::MailTimerMenu,
                                             .captionKey = "MailManagerForm_MailTimer",
                                             .run =
                                                 [this] {
                                                     // The dialog lives just for this call, and its
                                                     // result is not used: the window does nothing more
                                                     // once it closes.
                                                     TMailTimerEditForm dialog(this);
                                                     runDialog(dialog);
                                                 }},
                                        });
}

void TMailManagerForm::addMailListCommands()
{
    using F = TMailManagerForm;
    // Methods without arguments are given as operation, calls that need a value as a run lambda.
    // Sending again is the tool bar's send under another caption, as both call
    // EditSelected(etEdit). Replying, forwarding, sending again and viewing the contact take the
    // current mail, while moving and marking take the selection: with three rows selected, a reply
    // concerns one mail and a move all three.
    m_commands.create<F>(this,
                         {
                             {.name = KzCommunicationCommand::PopupMenuViewContact,
                              .operation = &F::ViewContact,
                              .captionKey = "MailManagerForm_ViewContact"},
                             {.name = KzCommunicationCommand::PopupMenuReply,
                              .captionKey = "MailManagerForm_PopupMenuReply",
                              .run = [this] { EditSelected(etReply); }},
                             {.name = KzCommunicationCommand::PopunMenuTransmit,
                              .captionKey = "MailManagerForm_PopunMenuTransmit",
                              .run = [this] { EditSelected(etTransmit); }},
                             {.name = KzCommunicationCommand::PopupMenuSendAgain,
                              .captionKey = "MailManagerForm_PopupMenuSendAgain",
                              .run = [this] { EditSelected(etEdit); }},
                             {.name = KzCommunicationCommand::PopupMenuTransfer,
                              .operation = &F::MoveSelected,
                              .captionKey = "MailManagerForm_PopupMenuTransfer"},
                             {.name = KzCommunicationCommand::PopupMenuReaded,
                              .captionKey = "MailManagerForm_SetReaded",
                              .run = [this] { SetSelectedReaded(true); }},
                             {.name = KzCommunicationCommand::PopupMenuNotReaded,
                              .captionKey = "MailManagerForm_SetNotReaded",
                              .run = [this] { SetSelectedReaded(false); }},
                         });
}

void TMailManagerForm::addTreeCommands()
{
    using F = TMailManagerForm;
    // New account and account settings run the same configuration actions as the tool bar's
    // entries. Registering a command does not settle which menu shows it, so the attachments'
    // entries can stand here with the tree's.
    m_commands.create<F>(this,
                         {
                             {.name = KzCommunicationCommand::PopupMenuNewAccount,
                              .captionKey = "MailManagerForm_PopupMenuNewAccount",
                              .run = [this] { runConfigAction(KzCommunicationCommand::MailConfig_New); }},
                             {.name = KzCommunicationCommand::PopupMenuReceive,
                              .captionKey = "MailManagerForm_PopupMenuReceive",
                              .run =
                                  [this] {
                                      // The account comes from the current node, so without one
                                      // there is nothing to receive for.
                                      if (m_dm && KzTreeView1->currentItem())
                                          m_dm->ReceiveMail(NodeAccount(KzTreeView1->currentItem()), false);
                                  }},
                             {.name = KzCommunicationCommand::PopupMenuSend,
                              .captionKey = "MailManagerForm_PopupMenuSend",
                              .run = [this] { EditSelected(etEdit); }},
                             {.name = KzCommunicationCommand::PopupMenuNewFolder,
                              .operation = &F::NewFolder,
                              .captionKey = "MailManagerForm_NewFolder"},
                             {.name = KzCommunicationCommand::PopupMenuEditFolder,
                              .operation = &F::EditFolder,
                              .captionKey = "MailManagerForm_EditFolder"},
                             {.name = KzCommunicationCommand::PopupMenuDeleteFolder,
                              .operation = &F::DeleteFolder,
                              .captionKey = "MailManagerForm_DeleteFolder"},
                             {.name = KzCommunicationCommand::PopupMenuConfig,
                              .captionKey = "MailManagerForm_PopupMenuConfig",
                              .run = [this] { runConfigAction(KzCommunicationCommand::MailConfig_Edit); }},
                             {.name = KzCommunicationCommand::PopupMenuClear,
                              .captionKey = "MailManagerForm_PopupMenuClear",
                              .run =
                                  [this] {
                                      // Works on the rows the list shows at that moment, through
                                      // the same path as the Delete command. On an empty list
                                      // DeleteSelected() finds no keys and returns.
                                      KzListView1->selectAll();
                                      DeleteSelected();
                                  }},
                             // the attachments' menu
                             {.name = KzCommunicationCommand::PopupMenuOpen,
                              .captionKey = "MailManagerForm_PopupMenuOpen",
                              .run =
                                  [this] {
                                      // An empty name means that no attachment is selected, and
                                      // nothing is opened.
                                      if (m_dm && !selectedAttachment().isEmpty())
                                          m_dm->AttachmentOpen(selectedAttachment());
                                  }},
                             {.name = KzCommunicationCommand::PopupMenuSaveAs,
                              .operation = &F::saveAttachmentAs,
                              .captionKey = "MailManagerForm_PopupMenuSaveAs"},
                             {.name = KzCommunicationCommand::PopupMenuDelete,
                              .operation = &F::deleteAttachment,
                              .captionKey = "MailManagerForm_PopupMenuDelete"},
                         });
}

void TMailManagerForm::dxBarPopupMenu2Popup()
{
    // Asks for the selection, not the current row, because a row can stay current while none is
    // selected. Without a selection the entries remain visible but disabled.
    const bool selected = !KzListView1->selectedItems().isEmpty();
    for (QAction *a : {PopupMenuReply, PopunMenuTransmit, PopupMenuSendAgain, PopupMenuTransfer})
        a->setEnabled(selected);
    // Only the selection is tested here, not whether the sender is known: for an unknown one the
    // entry is enabled, and ViewContact() returns without opening a window.
    PopupMenuViewContact->setEnabled(selected);
    PopupMenuReaded->setEnabled(selected);
    PopupMenuNotReaded->setEnabled(selected);
}

void TMailManagerForm::dxBarPopupMenu3Popup()
{
    // Null when no node is current; isUserFolder() below is called with it all the same, so it has
    // to accept null.
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    // These entries disappear without a node, while the folder entries below keep their place and
    // are only disabled.
    for (QAction *a : {PopupMenuReceive, PopupMenuSend, PopupMenuConfig, PopupMenuClear})
        a->setVisible(node != nullptr);
    PopupMenuNewFolder->setEnabled(node != nullptr);
    // Renaming and deleting need a folder of the user's own, whereas a new folder can be asked for
    // under whichever node is current.
    PopupMenuEditFolder->setEnabled(KzMailTree::isUserFolder(node));
    PopupMenuDeleteFolder->setEnabled(KzMailTree::isUserFolder(node));
}
