/*
 * Builds the mail composer window, fills it from one TMail_Info record and reads the controls back
 * into a record when Mail_Info is called. The static entry points check that the user has a mail
 * account, prepare the text, and then run setEditType, SetMail_Info and SetCaption before showing
 * the form. Saving and sending are handed to the mail store in m_dm, whose account set is shared,
 * so the loops and lookups here move its current row. Unsaved work is tracked through the modified
 * flags of the edit controls plus m_attachmentsChanged, which SetMail_Info and MailSaved reset and
 * FormClose consults.
 */
#include "client/communication/MailEdit.h"

#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "client/communication/CommunicationCommandNames.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// A guarded pointer: it turns null by itself when the composer is destroyed, so instance() needs
// no cleanup in the destructor.
QPointer<TMailEditForm> g_composer;

// Holds the replacement for the closing message box. It is empty until setCloseQuestion fills it,
// and while it is empty FormClose asks with QMessageBox.
TMailEditForm::Question &closeQuestion()
{
    static TMailEditForm::Question q;
    return q;
}

// Walks the shared account set, so its current row changes: it stops on the user's first account,
// or at the end when there is none. A null store counts as having no account, which is what lets
// CreateByMailInfo use dm without a further check.
bool userHasAccount(TMailManagerDMForm *dm)
{
    if (!dm)
        return false;
    const QString me = DM_ClientForm->User_ID();
    for (dm->MailConfigDataSet.First(); !dm->MailConfigDataSet.Eof(); dm->MailConfigDataSet.Next())
        if (kzFieldText(dm->MailConfigDataSet, QStringLiteral("User_ID")) == me)
            return true;
    return false;
}

} // namespace

// The order matters: InitData reads m_dm and fills the menu slots that InitUI creates. Both are
// virtual, but called from a constructor they resolve to this class's versions, so an override in
// a derived class would not run here.
TMailEditForm::TMailEditForm(QWidget *owner) : TMDIForm(owner)
{
    setObjectName(QStringLiteral("MailEditForm"));
    g_composer = this;
    m_dm = TMailManagerDMForm::instance();
    InitUI();
    InitData();
}

TMailEditForm::~TMailEditForm() = default;

TMailEditForm *TMailEditForm::instance()
{
    return g_composer.data();
}

// Creates the parts in dependency order. The commands come before the tool bar and the attachment
// list because both look their actions up in m_commands, and ToolBar must exist before
// buildToolBar adds to it.
void TMailEditForm::InitUI()
{
    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildCommands();
    buildToolBar();
    const QList<QWidget *> header = buildHeader();
    QSplitter *body = buildBody();
    buildAttachmentList();
    using namespace KzLayouting;
    Column layout{ToolBar};
    for (QWidget *row : header)
        layout.addItem(row);
    layout.addItem(stretch(body, 1)).addItem(ListView1).margins(2).attachTo(this);
    resize(900, 640);
}

// The handlers look at their targets when they run, not when they are registered, so the delete
// command may refer to ListView1 although the list is built later.
void TMailEditForm::buildCommands()
{
    m_commands.create<TMailEditForm>(this,
                                     {
                                         {.name = KzCommunicationCommand::SendMenu,
                                          .captionKey = "MailEditForm_Send",
                                          .run =
                                              [this] {
                                                  if (m_dm)
                                                      m_dm->SendEdit();
                                              }},
                                         {.name = KzCommunicationCommand::SaveMenu,
                                          .captionKey = "MailEditForm_Save",
                                          .run =
                                              [this] {
                                                  if (m_dm)
                                                      m_dm->Save();
                                              }},
                                         {.name = KzCommunicationCommand::AttachmentMenu,
                                          .captionKey = "MailEditForm_Attachment",
                                          .run = [this] { chooseAttachment(); }},
                                         {.name = KzCommunicationCommand::CheckMailMenu,
                                          .captionKey = "MailEditForm_CheckMail",
                                          .run = [this] { CheckMail(); }},
                                         {.name = KzCommunicationCommand::AttachmentDeleteMenu,
                                          .captionKey = "MailEditForm_AttachmentDelete",
                                          .run =
                                              [this] {
                                                  // Deleting a QListWidgetItem also takes it out of
                                                  // its list. The file behind it is left on disk, and
                                                  // the row disappears together with the last item.
                                                  if (QListWidgetItem *item = ListView1->currentItem()) {
                                                      delete item;
                                                      m_attachmentsChanged = true;
                                                  }
                                                  ListView1->setVisible(ListView1->count() > 0);
                                              }},
                                     });
    m_commands.setCaptions();
    SendMenu = m_commands.find(QLatin1String(KzCommunicationCommand::SendMenu));
    SaveMenu = m_commands.find(QLatin1String(KzCommunicationCommand::SaveMenu));
    AttachmentMenu = m_commands.find(QLatin1String(KzCommunicationCommand::AttachmentMenu));
}

// Fills the tool bar from left to right in the order of the calls. The toggled signals are not
// connected until InitData, so checking the standard send type here does not yet call
// SetGroupSend.
void TMailEditForm::buildToolBar()
{
    ToolBar->addActions({SendMenu, SaveMenu, AttachmentMenu});
    auto addMenuButton = [this](const QString &text) {
        auto *button = new QToolButton(ToolBar);
        button->setText(text);
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        button->setMenu(menu);
        ToolBar->addWidget(button);
        return std::make_pair(button, menu);
    };
    auto [headButton, headMenu] = addMenuButton(kzUiText("MailEditForm_MailHead"));
    Q_UNUSED(headButton);
    MailHead_SenderMenu = headMenu->addAction(kzUiText("MailEditForm_MailHead_Sender"));
    MailHead_RevertMenu = headMenu->addAction(kzUiText("MailEditForm_MailHead_Revert"));
    MailHead_HiddenSendMenu = headMenu->addAction(kzUiText("MailEditForm_MailHead_HiddenSend"));
    for (QAction *a : {MailHead_SenderMenu, MailHead_RevertMenu, MailHead_HiddenSendMenu})
        a->setCheckable(true);

    auto [accountButton, accountMenu] = addMenuButton(kzUiText("MailEditForm_ChangeAccount"));
    ChangeAccountButton = accountButton;
    auto *accounts = new QActionGroup(this);
    // Ten empty, hidden actions serve as slots for accounts. A slot's position is the index that
    // ClickAccount receives, and the exclusive action group keeps one account ticked at a time.
    for (int i = 0; i < 10; ++i) {
        QAction *a = accountMenu->addAction(QString());
        a->setCheckable(true);
        a->setVisible(false);
        accounts->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { ClickAccount(i); });
        AccountMenus << a;
    }

    CheckMailMenu = m_commands.find(QLatin1String(KzCommunicationCommand::CheckMailMenu));
    ToolBar->addAction(CheckMailMenu);
    auto [priButton, priMenu] = addMenuButton(kzUiText("MailEditForm_PRI"));
    Q_UNUSED(priButton);
    auto *priorities = new QActionGroup(this);
    // The position in this list carries the meaning: PRIMenus index 0 is priority 1 (highest) and
    // index 4 is priority 5 (lowest). ShowPriority and CollectMail_Info both convert by one, so
    // reordering the keys would change the stored values.
    for (const char *key : {"MailEditForm_PRI_Heightest", "MailEditForm_PRI_Height", "MailEditForm_PRI_Standard",
                            "MailEditForm_PRI_Low", "MailEditForm_PRI_Lowest"}) {
        QAction *a = priMenu->addAction(kzUiText(key));
        a->setCheckable(true);
        priorities->addAction(a);
        PRIMenus << a;
    }
    auto [typeButton, typeMenu] = addMenuButton(kzUiText("MailEditForm_SendType"));
    Q_UNUSED(typeButton);
    auto *types = new QActionGroup(this);
    SendType_StandardMenu = typeMenu->addAction(kzUiText("MailEditForm_SendType_Standard"));
    SendType_GroupMenu = typeMenu->addAction(kzUiText("MailEditForm_SendType_Group"));
    for (QAction *a : {SendType_StandardMenu, SendType_GroupMenu}) {
        a->setCheckable(true);
        types->addAction(a);
    }
    SendType_StandardMenu->setChecked(true);
    ReceiptMenu = ToolBar->addAction(kzUiText("MailEditForm_ReceiptCaption"));
    ReceiptMenu->setCheckable(true);
    ReceiptMenu->setToolTip(kzUiText("MailEditForm_ReceiptHint"));
}

// Returns the rows in the order InitUI stacks them. The helper assigns the new line edit through a
// reference to the member pointer, so each call both creates a row and sets its field; only rows
// that can be hidden have their widget kept too.
QList<QWidget *> TMailEditForm::buildHeader()
{
    QList<QWidget *> rows;
    const auto row = [this, &rows](const char *label, QLineEdit *&edit) {
        auto *w = new QWidget(this);
        auto *l = new QLabel(kzUiText(label), w);
        l->setMinimumWidth(64);
        edit = new QLineEdit(w);
        KzLayouting::Row{l, KzLayouting::stretch(edit, 1)}.margins(4, 1, 4, 1).attachTo(w);
        rows << w;
        return w;
    };
    SenderRow = row("MailEditForm_SenderLabel", SenderEdit);
    SenderEdit->setReadOnly(true);
    RevertRow = row("MailEditForm_RevertLabel", RevertEdit);
    row("MailEditForm_RecipientsLabel", RecipientsEdit);
    row("MailEditForm_CopyLabel", CopyEdit);
    HiddenSendRow = row("MailEditForm_HiddenSendLabel", HiddenSendEdit);
    row("MailEditForm_SubjectLabel", SubjectEdit);
    SenderEdit->setObjectName(QStringLiteral("SenderEdit"));
    RecipientsEdit->setObjectName(QStringLiteral("RecipientsEdit"));
    SubjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
    // These rows start hidden and follow the check state of their entries in the head menu, which
    // start unchecked as well.
    for (QWidget *w : {SenderRow, RevertRow, HiddenSendRow})
        w->setVisible(false);
    return rows;
}

QSplitter *TMailEditForm::buildBody()
{
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    GroupSendPanel = new QWidget(splitter);
    GroupSendMemo = new QPlainTextEdit(GroupSendPanel);
    GroupSendMemo->setObjectName(QStringLiteral("GroupSendMemo"));
    KzLayouting::Column{new QLabel(kzUiText("MailEditForm_GroupSend"), GroupSendPanel), GroupSendMemo}
        .margins(0)
        .attachTo(GroupSendPanel);
    GroupSendPanel->setVisible(false);
    KzDHTMLEdit1 = new TKzDHTMLEdit(splitter);
    splitter->addWidget(GroupSendPanel);
    splitter->addWidget(KzDHTMLEdit1);
    // Index 1 is the editor, so it takes the extra width when the window grows while the group
    // list keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 720});
    return splitter;
}

void TMailEditForm::buildAttachmentList()
{
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setMaximumHeight(56);
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction *remove = m_commands.find(QLatin1String(KzCommunicationCommand::AttachmentDeleteMenu));
    remove->setShortcut(QKeySequence::Delete);
    // With a widget shortcut the Delete key removes an attachment only while the list itself has
    // the focus; a wider context would compete with Delete in the text and address fields.
    remove->setShortcutContext(Qt::WidgetShortcut);
    ListView1->addAction(remove);
    ListView1->setVisible(false);
}

// Offers the current user's accounts and connects the menu entries to the rows they show. The
// connections have to exist before SetMail_Info runs, because it reveals rows by checking the menu
// entries rather than the rows themselves.
void TMailEditForm::InitData()
{
    if (m_dm) {
        KzDataSet &configs = m_dm->MailConfigDataSet;
        for (configs.First(); !configs.Eof(); configs.Next())
            if (kzFieldText(configs, QStringLiteral("User_ID")) == m_dm->CurrentUser_ID)
                AddAccountItem(kzFieldText(configs, QStringLiteral("Mail_Config_Name")),
                               kzFieldText(configs, QStringLiteral("Mail_Config_ID")));
    }
    connect(MailHead_SenderMenu, &QAction::toggled, SenderRow, &QWidget::setVisible);
    connect(MailHead_RevertMenu, &QAction::toggled, RevertRow, &QWidget::setVisible);
    connect(MailHead_HiddenSendMenu, &QAction::toggled, HiddenSendRow, &QWidget::setVisible);
    connect(SendType_GroupMenu, &QAction::toggled, this, [this](bool on) { SetGroupSend(on); });
}

void TMailEditForm::chooseAttachment()
{
    const QString path = QFileDialog::getOpenFileName(this, kzUiText("MailEditForm_Attachment"));
    if (!path.isEmpty())
        AddAttachment(path);
}

void TMailEditForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    if (DM_ClientForm && DM_ClientForm->SystemOptions())
        KzDHTMLEdit1->setIsCanCopy(DM_ClientForm->SystemOptions()->CanCopy);
}

void TMailEditForm::FormActivate(QObject *Sender)
{
    TMDIForm::FormActivate(Sender);
    // Back in the composer: the editor takes the keys again, under the
    // copying option as it stands now (it may have changed meanwhile).
    if (DM_ClientForm && DM_ClientForm->SystemOptions())
        KzDHTMLEdit1->setIsCanCopy(DM_ClientForm->SystemOptions()->CanCopy);
    // focusWidget gives the child that last held the focus in this window. If the user was in an
    // address field, it keeps the focus; the editor takes it only when no child had it.
    QWidget *focused = focusWidget();
    if (!focused || !isAncestorOf(focused))
        KzDHTMLEdit1->setFocus();
}

// Takes the first slot that is still hidden, invisibility being the mark of a free one. The
// account id travels in the action's data for ClickAccount; once all ten slots are used, a further
// account is not listed.
void TMailEditForm::AddAccountItem(const QString &name, const QString &id)
{
    for (QAction *a : std::as_const(AccountMenus)) {
        if (a->isVisible())
            continue;
        a->setText(name);
        a->setData(id);
        a->setVisible(true);
        return;
    }
}

// Makes an account the sender: it moves the store's account set to that row, remembers the id and
// name for CollectMail_Info, and replaces the sender address and the title. An index out of range,
// an empty id or an account no longer in the set leaves the current sender in place.
void TMailEditForm::ClickAccount(int index)
{
    QAction *a = AccountMenus.value(index);
    if (!a)
        return;
    a->setChecked(true);
    const QString id = a->data().toString();
    if (id.isEmpty() || !m_dm)
        return;
    const QVariantMap row = m_dm->MailConfigDataSet.ValuesByKey(QStringLiteral("Mail_Config_ID"), id);
    if (row.isEmpty())
        return;
    m_dm->MailConfigDataSet.Locate(QStringLiteral("Mail_Config_ID"), id);
    FCurrentMail_Config_ID = id;
    SenderEdit->setText(row.value(QStringLiteral("Mail_Config_Address")).toString());
    Mail_Config_Name = row.value(QStringLiteral("Mail_Config_Name")).toString();
    SetCaption();
}

// Compares with the menu text and looks at visible slots only, so the empty text of an unused slot
// cannot match an empty name. With two accounts of the same name the first is chosen; with no
// match the sender stays as it is.
void TMailEditForm::SelectAccountByName(const QString &name)
{
    for (int i = 0; i < AccountMenus.size(); ++i)
        if (AccountMenus.at(i)->isVisible() && AccountMenus.at(i)->text() == name) {
            ClickAccount(i);
            return;
        }
}

// Must come before the title is set, since a template replaces the caption key that SetCaption
// translates. The type also decides the closing question and the record type that CollectMail_Info
// writes.
void TMailEditForm::setEditType(TEditType type)
{
    FEditType = type;
    if (type == etTemplate)
        CustomCaption = QStringLiteral("MailManagerForm_EditTemplate");
}

void TMailEditForm::SetCaption()
{
    setWindowTitle(kzUiText(CustomCaption) + QStringLiteral(" - ") + Mail_Config_Name);
    RepaintCaption();
}

// Maps a stored priority to its menu entry: 0 or less becomes 3 and checks index 2, the standard
// one. A value above 5 checks nothing, and CollectMail_Info then reads it back as 3.
void TMailEditForm::ShowPriority(int priority)
{
    for (QAction *a : std::as_const(PRIMenus))
        a->setChecked(false);
    if (priority <= 0)
        priority = 3;
    if (priority <= 5)
        PRIMenus.at(priority - 1)->setChecked(true);
}

// Runs both from the menu's toggled signal and directly from SetMail_Info. A direct call that
// changes the mode checks the matching action, whose signal enters this method again with the same
// value; the states then agree, so the recursion ends there.
void TMailEditForm::SetGroupSend(bool group)
{
    if (group != SendType_GroupMenu->isChecked())
        (group ? SendType_GroupMenu : SendType_StandardMenu)->setChecked(true);
    GroupSendPanel->setVisible(group);
    RecipientsEdit->setEnabled(!group);
}

// Shows the bare file name but keeps the absolute path in the item's user data. The content is not
// read here: CollectMail_Info opens the file later, so it must still exist when the mail is saved
// or sent.
void TMailEditForm::AddAttachment(const QString &path)
{
    const QFileInfo info(path);
    auto *item = new QListWidgetItem(QFileIconProvider().icon(info), info.fileName(), ListView1);
    item->setData(Qt::UserRole, info.absoluteFilePath());
    ListView1->setVisible(true);
    m_attachmentsChanged = true;
}

QString TMailEditForm::CheckMail()
{
    const QString text =
        kzUiText(IsEmailAddress(RecipientsEdit->text()) ? "MailEditForm_CheckMailPass" : "MailEditForm_CheckMailError");
    KzClientMessages::showInformation(text);
    return text;
}

// Replaces everything shown with the given record. Assigning m_folder deletes the previous
// temporary folder and its files, so the list and the page are rebuilt in the new one. It throws
// KzError when an attachment cannot be written.
void TMailEditForm::SetMail_Info(const TMail_Info &Value, TEditType AEditType)
{
    // The page and its files in a folder of the composer's own, only the
    // owner may enter; it goes with the composer.
    m_folder =
        std::make_unique<QTemporaryDir>(QDir(DM_ClientForm->GetTempDir()).filePath(QStringLiteral("edit-XXXXXX")));
    const QString folder = m_folder->path();
    const QString path = QDir(folder).filePath(QStringLiteral("Send.htm"));
    Mail_ID = Value.Mail_Info_ID;
    SenderEdit->setText(Value.Mail_Info_Form);
    RevertEdit->setText(Value.Mail_Info_Reply);
    RecipientsEdit->setText(Value.Mail_Info_To);
    CopyEdit->setText(Value.Mail_Info_CC);
    HiddenSendEdit->setText(Value.Mail_Info_BCC);
    SubjectEdit->setText(Value.Mail_Info_Subject);
    ReceiptMenu->setChecked(Value.Mail_Info_Receipt);
    // Every recipient row that holds an address is shown: nothing goes to
    // an address the user cannot see. A reply-to that is the sender's own
    // address adds nothing and keeps its row hidden.
    if (!Value.Mail_Info_BCC.trimmed().isEmpty())
        MailHead_HiddenSendMenu->setChecked(true);
    if (!Value.Mail_Info_Reply.trimmed().isEmpty()
        && Value.Mail_Info_Reply.trimmed().compare(Value.Mail_Info_Form.trimmed(), Qt::CaseInsensitive) != 0)
        MailHead_RevertMenu->setChecked(true);
    QString name, underwrite;
    GetConfigNameAndUnderwriteByAddress(Value.Mail_Info_Form, name, underwrite);
    // Picking the account overwrites the sender field with the address stored for that account.
    // When no account matches, the address from the record stays.
    SelectAccountByName(name);
    ShowPriority(Value.Mail_Info_Priority);
    SetGroupSend(!Value.Mail_Info_MailList.isEmpty());
    GroupSendMemo->setPlainText(Value.Mail_Info_MailList.join(QLatin1Char('\n')));
    // Attachments into the temporary folder under safe names; files are
    // listed, inline images only written (the body refers to them there).
    ListView1->clear();
    // Type 2 is a listed attachment and type 1 an image used by the page; CollectMail_Info writes
    // the same two values back.
    for (const TMail_AttachmentInfo &a : Value.Mail_AttachmentInfoList) {
        const QString file = QDir(folder).filePath(KzDocumentFiles::safeBaseName(a.AttachmentInfo_Name));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(a.Mail_AttachmentInfo_Content) < 0)
            throw KzError(kzFormatS(kzUiText("MailEditForm_FileMissing"), {a.AttachmentInfo_Name}));
        out.close();
        // Limits the copy to its owner, as mail content lies in it in plain form.
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (a.AttachmentInfo_Type == 2)
            AddAttachment(file);
    }
    ListView1->setVisible(ListView1->count() > 0);
    // A template keeps its placeholders so that they are still there for the mails made from it;
    // for the other types they are filled in now.
    QString body = Value.Mail_Info_Content;
    if (AEditType != etTemplate)
        body = ReplacePlaceholders(body, Value.Mail_Info_To);
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(body.toUtf8());
    out.close();
    // The page was just written as UTF-8, so the editor is told the charset before it loads the
    // file.
    KzDHTMLEdit1->setCurrentCharset(QStringLiteral("UTF-8"));
    KzDHTMLEdit1->setHtmlFile(path);
    SubjectEdit->setFocus();
    // What is shown now is the mail as it came: nothing typed yet.
    GroupSendMemo->document()->setModified(false);
    // AddAttachment set this flag for every listed file above, though the user attached nothing.
    // The line edits need no such reset, because QLineEdit::setText clears their modified flag.
    m_attachmentsChanged = false;
}

// Clears every flag that Changed looks at, so the two must cover the same controls: a field added
// to one belongs in the other. Taking over the new id makes the next CollectMail_Info refer to the
// saved row.
void TMailEditForm::MailSaved(const QString &Mail_Info_ID)
{
    Mail_ID = Mail_Info_ID;
    for (QLineEdit *edit : {SenderEdit, RevertEdit, RecipientsEdit, CopyEdit, HiddenSendEdit, SubjectEdit})
        edit->setModified(false);
    GroupSendMemo->document()->setModified(false);
    KzDHTMLEdit1->Editor()->document()->setModified(false);
    m_attachmentsChanged = false;
}

bool TMailEditForm::Changed() const
{
    for (const QLineEdit *edit : {SenderEdit, RevertEdit, RecipientsEdit, CopyEdit, HiddenSendEdit, SubjectEdit})
        if (edit->isModified())
            return true;
    return GroupSendMemo->document()->isModified() || KzDHTMLEdit1->Modified() || m_attachmentsChanged;
}

void TMailEditForm::setCloseQuestion(Question q)
{
    closeQuestion() = std::move(q);
}

// Asks about unsaved content before the base class closes the window. Setting caNone and returning
// early is what keeps the composer open. While the program is ending, canCancel is false, so
// neither a Cancel answer nor a failed save can stop the closing.
void TMailEditForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    // Nothing is saved into a database that a restore replaced.
    if (Changed() && m_dm && !KzMainWindowServices::Restored()) {
        // A program that is ending closes the composer whatever it answers.
        const bool canCancel = !KzMainWindowServices::Exited();
        const QString text =
            kzUiText(FEditType == etTemplate ? "MailEditForm_SaveTemplateQuery" : "MailEditForm_SaveQuery");
        const Question &q = closeQuestion();
        // A replacement question gets the same text and the same canCancel value as the message
        // box and must answer with QMessageBox button values.
        const int answer = q
            ? q(text, canCancel)
            : QMessageBox::question(this, windowTitle(), text,
                                    canCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                              : QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::Yes);
        if (answer == QMessageBox::Cancel && canCancel) {
            Action = caNone;
            return;
        }
        // A save that fails (its message shown) keeps the composer open.
        if (answer == QMessageBox::Yes && !m_dm->SaveEditMail() && canCancel) {
            Action = caNone;
            return;
        }
    }
    TMDIForm::FormClose(Sender, Action);
}

// Rebuilds FMail_Info from the controls, clearing both lists first because the record is reused
// between calls. It throws KzError for a file that cannot be read or an empty listed attachment,
// and the record is then only partly filled.
void TMailEditForm::CollectMail_Info()
{
    TMail_Info &m = FMail_Info;
    m.Mail_Config_ID = FCurrentMail_Config_ID;
    m.Mail_Info_ID = Mail_ID;
    m.Mail_Info_Subject = SubjectEdit->text();
    // No pressed priority is a normal one.
    m.Mail_Info_Priority = 3;
    // Undoes the mapping of ShowPriority: a check on index 0 gives 1, on index 4 gives 5.
    for (int i = 0; i < PRIMenus.size(); ++i)
        if (PRIMenus.at(i)->isChecked())
            m.Mail_Info_Priority = i + 1;
    m.Mail_Info_Form = SenderEdit->text();
    m.Mail_Info_To = RecipientsEdit->text();
    // A blank reply-to becomes the sender's address. When such a mail is opened again,
    // SetMail_Info finds both addresses equal and leaves the reply-to row hidden.
    m.Mail_Info_Reply = RevertEdit->text().trimmed().isEmpty() ? m.Mail_Info_Form : RevertEdit->text();
    m.Mail_Info_CC = CopyEdit->text();
    m.Mail_Info_BCC = HiddenSendEdit->text();
    m.Mail_Info_Receipt = ReceiptMenu->isChecked();
    if (FEditType == etTemplate)
        m.Mail_Info_Type = QStringLiteral("5");
    m.Mail_Info_Date = QDateTime::currentDateTime();
    // Receipts go to the reply address, so this has to follow the line that settles
    // Mail_Info_Reply.
    if (m.Mail_Info_Receipt) {
        m.Mail_Info_ReceiptAddress = m.Mail_Info_Reply;
        m.Mail_Info_ReceiptUser = Mail_Config_Name;
    } else {
        m.Mail_Info_ReceiptAddress.clear();
        m.Mail_Info_ReceiptUser.clear();
    }
    m.Mail_Info_MailList.clear();
    // isVisibleTo tells whether the panel would show if the composer did, so the group mode is
    // recognised even while the window itself is hidden. In group mode each non-blank line is one
    // entry: three lines with an empty one between them give two. Otherwise the whole recipients
    // text is a single entry.
    if (GroupSendPanel->isVisibleTo(this)) {
        for (const QString &line : GroupSendMemo->toPlainText().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                m.Mail_Info_MailList << line.trimmed();
    } else if (!m.Mail_Info_To.trimmed().isEmpty()) {
        m.Mail_Info_MailList << m.Mail_Info_To;
    }
    m.Mail_AttachmentInfoList.clear();
    auto readFile = [](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw KzError(kzFormatS(kzUiText("MailEditForm_FileMissing"), {path}));
        return f.readAll();
    };
    for (int i = 0; i < ListView1->count(); ++i) {
        TMail_AttachmentInfo a;
        a.AttachmentInfo_Name = ListView1->item(i)->text();
        a.AttachmentPath = ListView1->item(i)->data(Qt::UserRole).toString();
        a.AttachmentInfo_Type = 2;
        a.Mail_AttachmentInfo_Content = readFile(a.AttachmentPath);
        // Checked for listed attachments only; the page's own files below are taken even when
        // empty.
        if (a.Mail_AttachmentInfo_Content.isEmpty())
            throw KzError(kzUiText("MailEditForm_AttachmentIsEmpty"));
        m.Mail_AttachmentInfoList << a;
    }
    // GetHtml returns the page text and fills this list with the paths of files belonging to it,
    // which are then stored as type 1 entries beside the listed attachments.
    QStringList files;
    m.Mail_Info_Content = KzDHTMLEdit1->GetHtml(files);
    for (const QString &path : std::as_const(files)) {
        TMail_AttachmentInfo a;
        a.AttachmentInfo_Name = QFileInfo(path).fileName();
        a.AttachmentPath = path;
        a.AttachmentInfo_Type = 1;
        a.Mail_AttachmentInfo_Content = readFile(path);
        m.Mail_AttachmentInfoList << a;
    }
}

// Collects afresh on every call, so it reads all attachment files again and can throw. The
// reference points to the member, and the next call overwrites what it shows.
const TMail_Info &TMailEditForm::Mail_Info()
{
    CollectMail_Info();
    return FMail_Info;
}

void TMailEditForm::CreateByMailAddress(const QString &MailAddress)
{
    QStringList lines;
    for (const QString &line : MailAddress.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    CreateByMailAddress(lines);
}

// Finds the user's first account and leaves the store's account set on that row; without one it
// shows an error and opens nothing. Entries that are not mail addresses are left out without a
// message, so the list may end up empty. When the mail set is not open, it is loaded by a newly
// made id, which matches no row and yields just the columns.
void TMailEditForm::CreateByMailAddress(const QStringList &MailAddress)
{
    TMailManagerDMForm *dm = TMailManagerDMForm::instance();
    if (!dm)
        return;
    QString account;
    const QString me = DM_ClientForm->User_ID();
    for (dm->MailConfigDataSet.First(); !dm->MailConfigDataSet.Eof(); dm->MailConfigDataSet.Next())
        if (kzFieldText(dm->MailConfigDataSet, QStringLiteral("User_ID")) == me) {
            account = kzFieldText(dm->MailConfigDataSet, QStringLiteral("Mail_Config_ID"));
            break;
        }
    if (account.isEmpty()) {
        KzClientMessages::showError(kzUiText("MailManagerForm_ConfigIsEmpty"));
        return;
    }
    QStringList list;
    for (const QString &a : MailAddress)
        if (IsEmailAddress(a.trimmed()))
            list << a.trimmed();
    // Without the mail window the listed set is not open: an empty one, so
    // that the composer can open and the save append to it.
    if (!dm->Mail_InfoDataSet.Active())
        dm->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                                {QStringLiteral("Mail_Info_ID")}, {NewGUIDText()}));
    dm->EditMail(account, QString(), list.join(QLatin1Char('\n')), etNew);
}

// Works on a copy of the record, since the reply and forward builders rewrite the mail. The
// account check comes first, so without an account even an already open composer is not brought
// forward.
void TMailEditForm::CreateByMailInfo(const TMail_Info &AMail_Info, TEditType EditType)
{
    TMailManagerDMForm *dm = TMailManagerDMForm::instance();
    if (!userHasAccount(dm)) {
        KzClientMessages::showError(kzUiText("MailManagerForm_ConfigIsEmpty"));
        return;
    }
    if (TMailEditForm *open = instance()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto *form = CreateForm<TMailEditForm>();
    TMail_Info mail = AMail_Info;
    const QString Template = GetTemplateText(mail.Mail_Config_ID);
    form->setEditType(EditType);
    if (EditType == etReply) {
        BuildReplyText(mail, Template);
    } else if (EditType == etTransmit) {
        // The quoted sender and recipients are taken from the listed row of the original mail. If
        // that set is closed or lacks the row, both stay empty.
        QString from, to;
        if (dm->Mail_InfoDataSet.Active()) {
            const QVariantMap row =
                dm->Mail_InfoDataSet.ValuesByKey(QStringLiteral("Mail_Info_ID"), AMail_Info.Mail_Info_ID);
            from = row.value(QStringLiteral("Mail_Info_Form")).toString();
            to = row.value(QStringLiteral("Mail_Info_To")).toString();
        }
        BuildForwardText(mail, Template, from, to);
    } else if (EditType == etTemplate) {
        // A template is stored and not sent, so the send command and the account choice are taken
        // away.
        form->SendMenu->setVisible(false);
        form->ChangeAccountButton->setVisible(false);
    }
    form->SetMail_Info(mail, EditType);
    // SetMail_Info sets the title only when it finds a matching account; this call gives the
    // window its title in the other case too.
    form->SetCaption();
    form->show();
}
