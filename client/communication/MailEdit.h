#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "client/communication/MailManagerDM.h"
#include "client/kit/KzModuleCommands.h"
#include "client/widgets/TMDIForm.h"

class KzDataSet;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QToolBar;
class QToolButton;
class QWidget;
class TKzDHTMLEdit;

// How the composer was opened.
enum TEditType { etNew = 0, etEdit = 1, etReply = 2, etTransmit = 3, etTemplate = 4 };

// The mail composer: one at a time ("MailEditForm"), a module window. It
// shows one mail record, lets the user change it and gives it back through
// Mail_Info; the mail store saves and sends it. Its class methods build the
// texts a mail starts from (new mail, reply, forward, template).
class TMailEditForm : public TMDIForm
{
    Q_OBJECT

public:
    explicit TMailEditForm(QWidget *owner = nullptr);
    ~TMailEditForm() override;

    // The open composer, or null.
    static TMailEditForm *instance();

    // ---- entry points
    // The addresses one a line.
    static void CreateByMailAddress(const QString &MailAddress);
    static void CreateByMailAddress(const QStringList &MailAddress);
    // The caller keeps the record. A composer already open comes forward
    // and keeps its mail.
    static void CreateByMailInfo(const TMail_Info &AMail_Info, TEditType EditType);

    void SetMail_Info(const TMail_Info &Value, TEditType AEditType);
    // The mail as edited; raises KzError "附件不能为空!" for an empty
    // attachment file.
    const TMail_Info &Mail_Info();
    TEditType EditType() const { return FEditType; }
    void setEditType(TEditType type);
    QString CurrentMail_Config_ID() const { return FCurrentMail_Config_ID; }
    void SetCaption();

    // ---- texts (class methods)
    static QString NewHtmlText(const QString &Underwrite, const QString &Address);
    // The first account whose address occurs in Address (exact case).
    static void GetConfigNameAndUnderwriteByAddress(KzDataSet &configs, const QString &Address, QString &ConfigName,
                                                    QString &Underwrite);
    static void GetConfigNameAndUnderwriteByAddress(const QString &Address, QString &ConfigName, QString &Underwrite);
    static QString GetTemplateText(const QString &Mail_Config_ID);
    static QString GetHtmlHead(const QString &Html);
    static QString GetHtmlBody(const QString &Html);
    static QString GetHtmlTail(const QString &Html);
    static void SplitHtml(const QString &Html, QString &Head, QString &Body, QString &Tail);
    static QString GetMail(const QString &Text);
    static QString GetMailName(const QString &Text);
    static QString GetMailNameUnquoted(const QString &Text);
    // The mail prepared for a reply (To: the quoted sender) gets its quote
    // block; with a template, in the template's "@Content".
    static void BuildReplyText(TMail_Info &mail, const QString &Template);
    // The quoted sender and recipients as they were listed.
    static void BuildForwardText(TMail_Info &mail, const QString &Template, const QString &QuotedFrom,
                                 const QString &QuotedTo);
    // "@Date", "@Content" and "@Contact", in that order.
    static QString ReplacePlaceholders(const QString &Content, const QString &To);

    // ---- controls
    QToolBar *ToolBar = nullptr;
    QAction *SendMenu = nullptr, *SaveMenu = nullptr, *AttachmentMenu = nullptr, *CheckMailMenu = nullptr,
            *ReceiptMenu = nullptr;
    QAction *MailHead_SenderMenu = nullptr, *MailHead_RevertMenu = nullptr, *MailHead_HiddenSendMenu = nullptr;
    QList<QAction *> AccountMenus; // ten
    QList<QAction *> PRIMenus;     // highest .. lowest (priority 1 .. 5)
    QAction *SendType_StandardMenu = nullptr, *SendType_GroupMenu = nullptr;
    QToolButton *ChangeAccountButton = nullptr;
    QLineEdit *SenderEdit = nullptr, *RevertEdit = nullptr, *RecipientsEdit = nullptr, *CopyEdit = nullptr,
              *HiddenSendEdit = nullptr, *SubjectEdit = nullptr;
    QWidget *SenderRow = nullptr, *RevertRow = nullptr, *HiddenSendRow = nullptr;
    QWidget *GroupSendPanel = nullptr;
    QPlainTextEdit *GroupSendMemo = nullptr;
    TKzDHTMLEdit *KzDHTMLEdit1 = nullptr;
    QListWidget *ListView1 = nullptr;

    // Adds a file to the attachment list (the file dialog's choice).
    void AddAttachment(const QString &path);
    void SelectAccountByName(const QString &name);
    void ClickAccount(int index);
    // The check button: the message shown.
    QString CheckMail();

    // The id of the mail shown: the one the composer opened on, or the one
    // it saved last (an outbox row a later save replaces).
    QString ShownMail_ID() const { return Mail_ID; }
    // The mail was saved as the row of the id: nothing typed is unsaved.
    void MailSaved(const QString &Mail_Info_ID);
    // Something was typed or attached since the mail was shown or saved.
    bool Changed() const;
    // Closing with unsaved content asks whether to save it (Yes), drop it
    // (No) or stay (Cancel, offered unless the program is ending); tests
    // answer instead of a person. QMessageBox::Yes / No / Cancel.
    using Question = std::function<int(const QString &text, bool canCancel)>;
    static void setCloseQuestion(Question q);
    void FormClose(QObject *Sender, TCloseAction &Action) override;

    void InitUI() override;
    void InitData() override;
    void FormShow(QObject *Sender) override;
    // The editor's keys and copying option follow the composer's activation.
    void FormActivate(QObject *Sender) override;

private:
    // InitUI's parts: the commands, the tool bar with its menus, the
    // header rows (sender, reply-to, recipients, copies, hidden copies,
    // subject; the hidden ones shown from the head menu), the group list
    // beside the editor, and the attachments.
    void buildCommands();
    void buildToolBar();
    QList<QWidget *> buildHeader();
    QSplitter *buildBody();
    void buildAttachmentList();
    // The attachment command: a file chosen in the open dialog.
    void chooseAttachment();
    void AddAccountItem(const QString &name, const QString &id);
    void ShowPriority(int priority);
    void SetGroupSend(bool group);
    void CollectMail_Info();

    QString Mail_Config_Name;
    QString FCurrentMail_Config_ID;
    QString CustomCaption = QStringLiteral("MailEditForm_Caption");
    TMail_Info FMail_Info;
    TEditType FEditType = etNew;
    QString Mail_ID;
    bool m_attachmentsChanged = false;
    QPointer<TMailManagerDMForm> m_dm;
    std::unique_ptr<QTemporaryDir> m_folder;
    // The tool bar's send, save and attachment commands.
    KzModuleCommands m_commands;
};
