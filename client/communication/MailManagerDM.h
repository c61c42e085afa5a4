#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "client/communication/MailRecords.h"
#include "client/communication/MailStore.h"
#include "client/core/DM_Root.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"

class KzMailReceiveThread;
class TMailSendThread;
class TKzMSNPopForm;
class TKzWebBrowser;
class QTemporaryDir;
class QAction;

// The mail store: the user's accounts and proxy row, saving composed and
// received mails with their attachments and index rows, read marks, moving
// to the deleted folder, the account actions and receiving. One instance,
// "MailManagerDMForm"; every operation runs on the main thread. The receive
// and send threads reach it only as their store interfaces.
// The failed recipients after a send pass, with why each failed, asked for
// (kzModuleDialogs().ask): `again` are the lines to send again (none: the
// user gave up).
struct KzMailFailedLinesAsking
{
    const QStringList &lines;
    const QStringList &reasons;
    QStringList again;
};

class TMailManagerDMForm : public TDM_RootForm, public IKzMailReceiveStore, public IKzMailSendStore
{
    Q_OBJECT

public:
    explicit TMailManagerDMForm(QObject *owner = nullptr);
    // Cancels the receive threads and waits for them.
    ~TMailManagerDMForm() override;

    static inline const QString kName = QStringLiteral("MailManagerDMForm");
    static TMailManagerDMForm *instance();

    KzDataSet MailConfigDataSet, ProxyConfigDataSet, Mail_InfoDataSet;
    QString CurrentUser_ID;

    void InitData() override;
    void InitDataEx(const QString &AUser_ID);

    // ---- mails
    // Stores the mail with its attachments in one unit: the template ("5")
    // in place, any other mail as a new row with its index row. Raises on a
    // failure, which leaves nothing of the mail.
    void SaveMailInfo(const TMail_Info &AMail_Info);
    // Moves each mail listed in Mail_InfoDataSet to the deleted folder, or
    // purges it (with its attachments) when it is there already.
    void DoMail(const QStringList &MailIDList);
    bool SetMailReaded(const QStringList &Mail_ID, bool Readed);
    // The unique ids of the account that no index row knows, in order.
    // Index texts are "<uid>@<account>"; a bare "<uid>" row of an older store
    // counts as known for every account. `storedHere` gets the ids indexed
    // for this very account whose mail the account holds, with the size of
    // the message as stored (an index row alone deletes nothing).
    QStringList FilterNewMail(const QString &AMail_Config_ID, const QStringList &AllMailList,
                              QHash<QString, qint64> *storedHere = nullptr) override;
    static QString IndexText(const QString &uid, const QString &AMail_Config_ID);
    // The account's stored mails among the unique ids, with the size of the
    // message as it was read (-1 when none was kept).
    QHash<QString, qint64> StoredCopies(const QString &AMail_Config_ID, const QStringList &uids);

    // ---- folders, moving and searching
    // Names a user folder: a new row under the parent folder ("-1": directly
    // under the account), or the new name of the folder when its row is
    // there. Raises on a failure.
    void SaveFolder(const QString &Mail_Folder_ID, const QString &Mail_Config_ID, const QString &Name,
                    const QString &ParentID);
    // Deletes the folders with the mails filed in them and their attachments,
    // in one unit.
    void DeleteFolders(const QStringList &FolderIDs);
    // Files the mails listed in Mail_InfoDataSet into the folder of the
    // account; the number moved.
    int MoveMails(const QStringList &MailIDList, const QString &FolderID, const QString &AMail_Config_ID);
    // The accounts whose mails the logged-in user may look into: the own
    // ones, and those of the data scope with the right to other users' mail.
    QStringList SearchableAccounts() const;
    // Fills Mail_InfoDataSet with the mails whose sender holds one of the
    // addresses (each matched as itself; lines that are no address are
    // skipped) of the searchable accounts, newest first, each once; the
    // number of mails, or -1 when no line was an address (the set is then
    // left alone).
    int SearchMailFrom(const QStringList &MailList);

    // ---- activities
    // The address inside an address text ("Name <a@b>" or "a@b"); empty
    // unless it is a mail address.
    static QString GetEMail(const QString &AStr);
    // Records the mail as an activity of the party whose contact has the
    // sender's (received) or recipient's (composed) address, and sets the
    // party's last contact to today. Nothing when no contact has it.
    // `lookedUp` keeps the parties found by address (none found: an empty
    // map) for the mails after, so one receive looks each sender up once.
    void MailToActivity(const TMail_Info &AMail_Info, QHash<QString, QVariantMap> *lookedUp = nullptr);

    // ---- accounts and proxy
    void MailConfig_New();
    void MailConfig_Edit();
    void MailConfig_Save();
    // The save behind MailConfig_Save: false after its message.
    bool SaveMailConfig();
    void MailConfig_Delete();
    void MailConfig_Cancel();
    // False after its message when a field is empty or the address is taken.
    bool CheckMailConfig();
    void SetProxyConfig();
    void UsedProxyConfig(bool Used);
    void ProxyConfig_Save();
    void ProxyConfig_Cancel();
    bool CheckProxyConfig();
    // The password sealed for storing, and back; one that does not unseal
    // reads as empty.
    static QString SealPassword(const QString &plain);
    static QString UnsealPassword(const QString &stored);
    // The account's settings for a thread (password unsealed).
    TMailConfig GetReceiveConfig(const QString &AMail_Config_ID, TProxyConfig *proxy = nullptr);

    // ---- receiving
    void ReceiveMail(const QString &MailConfigID, bool IsAuto);
    void ReceiveAll(const QString &AUser_ID, bool IsAuto);
    bool IsReceiving(const QString &MailConfigID) const { return FReceiveList.contains(MailConfigID); }
    int ReceivingCount() const { return int(FReceiveList.size()); }
    // Asks every receive thread to stop, and waits for them.
    void CancelReceiving();
    // Stores received mails (a receive thread's batch), each with its
    // activity, in one unit, one durable commit; when that
    // fails, each on its own. Per mail the failure's message, empty when
    // stored.
    QStringList MailsReceived(QList<TMail_Info> &mails, QHash<QString, QVariantMap> &lookedUp) override;
    // The largest mail fetched, in bytes (a setting; 50 MB).
    static qint64 MailSizeLimit();
    static void setMailSizeLimit(qint64 bytes);

    // ---- composing
    // Opens the composer (TEditType as int: new 0, edit 1, reply 2,
    // forward 3, template 4) for the account, or the listed mail's account.
    void EditMail(const QString &AConfig_ID, const QString &Mail_ID, const QString &MailList, int EditType);
    // The mail of the set's row with the id, with its attachments; false
    // when the row is not there.
    bool LoadMailInfo(KzDataSet &set, const QString &Mail_ID, TMail_Info &mail);
    // A reply or forward keeps no recipient the received mail named besides
    // its To: no copies, blind copies, reply-to or group lines.
    static void ForgetSendersRecipients(TMail_Info &mail);
    // Takes the composer's mail and saves it (the outbox, or the template);
    // false after its message. The outbox row the composer showed is
    // replaced, not kept beside it.
    bool SaveEditMail(QString *AConfig_ID = nullptr);
    // Deletes the mail with its attachments when it is in the outbox.
    void DropOutboxMail(const QString &Mail_Info_ID);
    void Save();
    // Saves and sends the composer's mail, then closes the composer.
    void SendEdit();

    // ---- preview and attachments
    // The charset the preview decodes with; empty: the mail as stored.
    QString CharSet;
    // The previewed mail's file attachments (no content).
    KzDataSet AttachmentInfoDataSet;
    // Shows the listed mail: asks once for a read receipt the sender asked
    // for, writes its page and inline images into the preview's own folder
    // and lists its attachments in AttachmentInfoDataSet. False when the
    // mail is not listed.
    bool Browse(const QString &Mail_ID, TKzWebBrowser *Browser);
    // The preview's own folder (owner-only, emptied when the store goes).
    QString ViewFolder();
    // The attachment's content into the file; false when it is not there.
    bool SaveAttachmentAs(const QString &Mail_AttachmentInfo_ID, const QString &path);
    // Opens the attachment with the desktop's program; a program or script
    // is refused with its message.
    void AttachmentOpen(const QString &Mail_AttachmentInfo_ID);
    // Deletes the attachment of the previewed mail (own mailbox only).
    bool AttachmentDelete(const QString &Mail_AttachmentInfo_ID);

    // ---- sending
    // The mail the composer saved last; a send takes a copy of it.
    TMail_Info FMail_Info;
    // Sends FMail_Info through the account on a thread of its own.
    void SendMail(const QString &AMail_Config_ID);
    int SendingCount() const;
    // Asks every send thread to stop, and waits for them.
    void CancelSending();
    // The notice after a receive or send: the count, or the connection's
    // failure (count -1); an automatic receive's notice waits for the user.
    // A send with failed lines names their number.
    void ShowMailNotice(const QString &accountName, int count, bool IsAuto, bool IsReceive, int failed = 0);
    // The last notice shown (tests look at it).
    QPointer<TKzMSNPopForm> LastNotice;

    // The account and proxy dialogs the actions open through the kit's
    // dialogs (kzModuleDialogs), on the row the action prepared.
    static constexpr const char *AccountDialog = "TMailConfigForm";
    static constexpr const char *ProxyDialog = "TMail_ProxyConfigForm";

    QAction *Action(const QString &name) const { return m_commands.find(name); }

Q_SIGNALS:
    // A receive thread was made and is about to start (its progress window
    // listens to it).
    void receiveStarted(KzMailReceiveThread *thread);
    // An account's pass has ended: its name, the new mails stored (-1: no
    // connection), automatic, the failures and the mails left on the server.
    void receiveFinished(const QString &accountName, int count, bool IsAuto, const QStringList &failures);
    // A mail was stored (after its activity).
    void mailStored(const QString &Mail_Info_ID);
    // The composer's mail was saved (the outbox, or the template).
    void mailSaved(const QString &Mail_Info_ID);
    // A send thread was made and is about to start.
    void sendStarted(TMailSendThread *thread);
    // A send has ended: the lines sent and failed; the mail moved to the
    // sent folder only when every line went out.
    void sendFinished(const QString &Mail_Info_ID, int sent, int failed, bool moved);

private:
    // ---- the threads' store
    QObject *mailStoreObject() override { return this; }
    void MailSent(const TMail_Info &mail) override;
    QStringList MailSendFailed(const QStringList &lines, const QStringList &reasons) override;
    void SendComplete(const QString &Mail_Info_ID, const QString &AMail_Config_ID, int sent, int failed, bool everyLine,
                      const QStringList &errors) override;
    void ReceiveComplete(const QString &AMail_Config_ID, int count, bool IsAuto, const QStringList &failures) override;
    QList<QPointer<TMailSendThread>> FSendList;
    std::shared_ptr<QTemporaryDir> m_viewFolder;
    // Browse's steps: the read receipt asked for (sent when the user agrees;
    // asked once), the page's content (its body read, or decoded again in
    // the chosen charset; `decodedAgain` says which), its inline images
    // written beside it.
    void answerReceipt(const QVariantMap &row, const QString &Mail_ID);
    QByteArray previewContent(const QVariantMap &row, const QString &Mail_ID, bool *decodedAgain);
    void writePreviewImages(const QString &folder, const QString &Mail_ID);
    void MailReceived(TMail_Info &mail);
    // New received mails with their index rows and attachments, in one change.
    void SaveReceivedMails(const QList<TMail_Info> &mails);
    void MailToActivityOf(const TMail_Info &mail, bool sent, const QVariantMap &party);
    void createCommands();

    QHash<QString, QPointer<KzMailReceiveThread>> FReceiveList;
    KzModuleCommands m_commands;
};
