/*
 * Holds a user's mail accounts, proxy setting and loaded mails in datasets, and writes their
 * changes to the database through DM_DataAccessForm. Receiving starts one thread per account:
 * FilterNewMail tells which server mails are not stored yet, MailsReceived stores the fetched ones
 * together with their customer activities, and ReceiveComplete frees the account and reports the
 * result. FReceiveList is the shared record of running receives and must be emptied, with its
 * threads ended, before the module goes. Account and proxy edits stay local in their datasets
 * until the matching save method checks them, seals the password and sends the change.
 */
#include "client/communication/MailManagerDM.h"
#include "client/core/KzWhereParams.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTimer>
#include <QUuid>

#include <atomic>

#include "client/communication/AccountPasswords.h"
#include "client/communication/MailProgress.h"
#include "client/communication/MailReceiveThread.h"
#include "client/communication/components/KzMSNPop.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/settings/KzSecretBox.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"
#include <QLabel>

namespace {

// Used when a joint save fails and MailsReceived falls back to saving mail by mail, so the log
// shows why one receive made many commits.
Q_LOGGING_CATEGORY(lcMailStore, "kz.mail.store")

std::atomic<qint64> g_mailSizeLimit{50LL * 1024 * 1024};

// A negative maxLength means no limit. Otherwise only the first maxLength characters are kept: a
// subject of 300 characters with a limit of 255 loses its last 45. The dataset must already be in
// append or edit state.
void setText(KzDataSet &set, const char *field, const QString &text, int maxLength = -1)
{
    set.FieldByName(QString::fromLatin1(field)).setValue(maxLength < 0 ? text : text.left(maxLength));
}

} // namespace

// ------------------------------------------------------------------ module

TMailManagerDMForm::TMailManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    // Loading waits for the client form because InitData reads the user and the data scope from
    // it. Without a client form the module is built with empty datasets.
    createCommands();
    if (DM_ClientForm)
        InitData();
}

TMailManagerDMForm::~TMailManagerDMForm()
{
    // The receive threads were given a pointer to this module, so they have to be ended before its
    // members are destroyed.
    CancelReceiving();
    CancelSending();
}

// Returns null as long as there is no client form, so callers have to test the result.
TMailManagerDMForm *TMailManagerDMForm::instance()
{
    TMailManagerDMForm *dm = nullptr;
    if (DM_ClientForm)
        DM_ClientForm->GetDataModule(kName, dm);
    return dm;
}

void TMailManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
    // CurrentUser_ID is set here and not in InitDataEx, so loading another user's data through
    // InitDataEx leaves it alone. UsedProxyConfig writes it into a new proxy row.
    CurrentUser_ID = DM_ClientForm->User_ID();
    InitDataEx(CurrentUser_ID);
}

void TMailManagerDMForm::InitDataEx(const QString &AUser_ID)
{
    QVariantList scope = DM_ClientForm->DataScopeValues();
    // The first scope value is replaced by the wanted user, so the accounts read are those of
    // AUser_ID whatever user the client's scope names. This relies on DataScopeValues returning at
    // least one value, with the user in first place.
    scope[0] = kzQuotedLiteral(AUser_ID);
    MailConfigDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailConfig"), {}, {},
                                                         TDM_ClientForm::DataScopeParams(), scope));
    ProxyConfigDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_ProxyConfig"),
                                                          {QStringLiteral("User_ID")}, {AUser_ID}));
}

QString TMailManagerDMForm::IndexText(const QString &uid, const QString &AMail_Config_ID)
{
    return kzMailIndexText(uid, AMail_Config_ID);
}

// ------------------------------------------------------------------ mails

namespace {

// The mail's columns into the current row of `mails` (appended or edited).
// Texts longer than their columns are cut, so a long subject cannot make the
// whole mail fail.
void fillMailRow(KzDataSet &mails, const TMail_Info &mail)
{
    // This id ties the mail to its attachment rows and, for mails that are not templates, to the
    // Mail_Index_Text of the index row. All of them have to be written from the same Mail_Info_ID.
    setText(mails, "Mail_Info_ID", mail.Mail_Info_ID);
    setText(mails, "Mail_Config_ID", mail.Mail_Config_ID);
    setText(mails, "Mail_Info_Subject", mail.Mail_Info_Subject, 255);
    mails.FieldByName(QStringLiteral("Mail_Info_Date")).setValue(mail.Mail_Info_Date);
    mails.FieldByName(QStringLiteral("Mail_Info_SaveDate")).setValue(mail.Mail_Info_SaveDate);
    mails.FieldByName(QStringLiteral("Mail_Info_Size")).setValue(mail.Mail_Info_Size());
    mails.FieldByName(QStringLiteral("Mail_Info_Priority")).setValue(mail.Mail_Info_Priority);
    setText(mails, "Mail_Info_Form", mail.Mail_Info_Form, 255);
    setText(mails, "Mail_Info_To", mail.Mail_Info_To);
    // The list becomes one text with a line feed between entries, so a reader has to split on the
    // line feed to get it back.
    setText(mails, "Mail_Info_MailList", mail.Mail_Info_MailList.join(QLatin1Char('\n')));
    setText(mails, "Mail_Info_CharSet", mail.Mail_Info_CharSet, 50);
    mails.FieldByName(QStringLiteral("Mail_Info_Receipted")).setValue(mail.Mail_Info_Receipt);
    setText(mails, "Mail_Info_ReceiptAddress", mail.Mail_Info_ReceiptAddress, 255);
    setText(mails, "Mail_Info_ReceiptUser", mail.Mail_Info_ReceiptUser, 100);
    // The body as UTF-8 bytes: every character survives.
    mails.FieldByName(QStringLiteral("Mail_Info_Content")).setValue(mail.Mail_Info_Content.toUtf8());
    setText(mails, "Mail_Info_Format", mail.Mail_Info_Format, 20);
    // A row filled here always starts as unread, also when an existing template is saved again.
    // SetMailReaded changes the flag later.
    mails.FieldByName(QStringLiteral("Mail_Info_Readed")).setValue(false);
    setText(mails, "Mail_Info_Type", mail.Mail_Info_Type, 50);
    setText(mails, "Mail_Info_Reply", mail.Mail_Info_Reply);
    setText(mails, "Mail_Info_CC", mail.Mail_Info_CC);
    setText(mails, "Mail_Info_BCC", mail.Mail_Info_BCC);
    // The row is posted here, so callers only open it with Append or Edit and must not go on
    // writing to it afterwards.
    mails.Post();
}

// Adds rows and leaves those already in the dataset alone, so SaveReceivedMails can collect the
// attachments of many mails in one dataset. A caller that replaces a mail's attachments has to
// delete the old rows first.
void appendAttachments(KzDataSet &attachments, const TMail_Info &mail)
{
    for (const TMail_AttachmentInfo &a : mail.Mail_AttachmentInfoList) {
        attachments.Append();
        setText(attachments, "Mail_AttachmentInfo_ID", NewGUIDText());
        setText(attachments, "Mail_Info_ID", mail.Mail_Info_ID);
        // The name comes from the mail itself, so it is reduced to a base name before it is
        // stored, and then cut to 255 characters.
        setText(attachments, "Mail_AttachmentInfo_Name", KzDocumentFiles::safeBaseName(a.AttachmentInfo_Name), 255);
        // Shared with the record, not copied: a large attachment is held once.
        attachments.FieldByName(QStringLiteral("Mail_AttachmentInfo_Content")).setValue(a.Mail_AttachmentInfo_Content);
        attachments.FieldByName(QStringLiteral("Mail_AttachmentInfo_Size")).setValue(a.AttachmentInfo_Size());
        attachments.FieldByName(QStringLiteral("Mail_AttachmentInfo_Type")).setValue(a.AttachmentInfo_Type);
        attachments.Post();
    }
    // The raw source is kept as one more attachment row, told apart from real attachments by
    // kzMailSourceType. A mail without source gets no such row.
    if (!mail.Mail_Info_Source.isEmpty()) {
        attachments.Append();
        setText(attachments, "Mail_AttachmentInfo_ID", NewGUIDText());
        setText(attachments, "Mail_Info_ID", mail.Mail_Info_ID);
        setText(attachments, "Mail_AttachmentInfo_Name", QStringLiteral("source.eml"));
        attachments.FieldByName(QStringLiteral("Mail_AttachmentInfo_Content")).setValue(mail.Mail_Info_Source);
        attachments.FieldByName(QStringLiteral("Mail_AttachmentInfo_Size")).setValue(mail.Mail_Info_Source.size());
        attachments.FieldByName(QStringLiteral("Mail_AttachmentInfo_Type")).setValue(kzMailSourceType);
        attachments.Post();
    }
}

} // namespace

void TMailManagerDMForm::SaveMailInfo(const TMail_Info &mail)
{
    // Type 5 is the template, which is saved over its earlier row when there is one. Each other
    // type is inserted as a new mail together with an index row.
    const bool isTemplate = mail.Mail_Info_Type == QStringLiteral("5");
    KzDataSet mails, index, attachments;
    if (isTemplate) {
        mails.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                 {QStringLiteral("Mail_Info_ID")}, {mail.Mail_Info_ID}));
        mails.First();
        // A template saved for the first time has no row yet and is appended; later saves edit the
        // row found by its id, so the same template does not pile up.
        if (mails.IsEmpty())
            mails.Append();
        else
            mails.Edit();
    } else {
        // A GUID made just now matches no stored mail, so the query returns the columns without
        // rows. The -1 for the index below serves the same purpose.
        mails.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                 {QStringLiteral("Mail_Info_ID")}, {NewGUIDText()}));
        mails.Append();
        index.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetMailID"),
                                                 {QStringLiteral("Mail_Index_ID")}, {-1}));
        index.Append();
        setText(index, "Mail_Index_Text", mail.Mail_Info_ID);
        index.Post();
    }
    fillMailRow(mails, mail);

    // The record's attachments replace every one the mail had.
    attachments.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_Attachment"),
                                                   {QStringLiteral("Mail_Info_ID")}, {mail.Mail_Info_ID}));
    attachments.First();
    // Delete moves on to the following row by itself, so the loop tests for an empty dataset
    // instead of calling Next, which would skip rows.
    while (!attachments.IsEmpty())
        attachments.Delete();
    appendAttachments(attachments, mail);

    // The tables are written in one unit, so that a failure between them cannot leave a mail
    // without its attachments or its index row. The rows are prepared before it opens, which keeps
    // the unit short.
    KzUnitOfWork work(*DM_DataAccessForm);
    if (isTemplate)
        DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info,Mail_AttachmentInfo"),
                                      QStringLiteral("Mail_Info_ID,Mail_AttachmentInfo_ID"), {&mails, &attachments},
                                      QString());
    else
        DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info,Mail_Index,Mail_AttachmentInfo"),
                                      QStringLiteral("Mail_Info_ID,Mail_Index_Text,Mail_AttachmentInfo_ID"),
                                      {&mails, &index, &attachments}, QString());
    work.commit();
    // From here on Mail_InfoDataSet holds the rows of this save in place of what it held before.
    // DoMail and SetMailReaded look up their ids in that dataset.
    Mail_InfoDataSet.setData(mails.data());
}

void TMailManagerDMForm::SaveReceivedMails(const QList<TMail_Info> &received)
{
    // Received mails are new to the store (their index rows were looked up
    // before fetching): no rows to replace, so the empty rows are read once
    // and every mail goes in with one change.
    KzDataSet mails, index, attachments;
    mails.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"), {QStringLiteral("Mail_Info_ID")},
                                             {NewGUIDText()}));
    index.setData(
        DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetMailID"), {QStringLiteral("Mail_Index_ID")}, {-1}));
    attachments.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_Attachment"),
                                                   {QStringLiteral("Mail_Info_ID")}, {NewGUIDText()}));
    // Each pass adds one mail row, one index row and any number of attachment rows, all with the
    // same Mail_Info_ID. Three mails with two attachments and a source each give 3, 3 and 9 rows.
    for (const TMail_Info &mail : received) {
        mails.Append();
        fillMailRow(mails, mail);
        index.Append();
        setText(index, "Mail_Index_Text", mail.Mail_Info_ID);
        index.Post();
        appendAttachments(attachments, mail);
    }
    // MailsReceived already has a unit open when it calls this method, so there this one is nested
    // inside it and the activities written afterwards belong to the same outer unit.
    KzUnitOfWork work(*DM_DataAccessForm);
    DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info,Mail_Index,Mail_AttachmentInfo"),
                                  QStringLiteral("Mail_Info_ID,Mail_Index_Text,Mail_AttachmentInfo_ID"),
                                  {&mails, &index, &attachments}, QString());
    work.commit();
}

// Deletes in two steps. A mail of another type is first turned into type 4 and keeps its row; a
// mail that already has type 4 is removed for good. Calling this twice with the same id therefore
// purges the mail.
void TMailManagerDMForm::DoMail(const QStringList &MailIDList)
{
    for (const QString &id : MailIDList) {
        // Ids that are not among the loaded mails are passed over without an error, as is every id
        // when no mails are loaded.
        if (!Mail_InfoDataSet.Active() || !Mail_InfoDataSet.Locate(QStringLiteral("Mail_Info_ID"), id))
            continue;
        if (kzFieldText(Mail_InfoDataSet, QStringLiteral("Mail_Info_Type")) == QStringLiteral("4")) {
            Mail_InfoDataSet.Delete();
        } else {
            Mail_InfoDataSet.Edit();
            setText(Mail_InfoDataSet, "Mail_Info_Type", QStringLiteral("4"));
            Mail_InfoDataSet.Post();
        }
        // One delta for both tables by the mail's key: a purged mail takes
        // its attachments along; a moved one changes nothing there.
        KzUnitOfWork work(*DM_DataAccessForm);
        // The same dataset is passed once for each table, because both are matched by
        // Mail_Info_ID. The unit lies inside the loop, so each mail is committed by itself and a
        // failure at the third id leaves the first two done.
        DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info,Mail_AttachmentInfo"),
                                      QStringLiteral("Mail_Info_ID,Mail_Info_ID"),
                                      {&Mail_InfoDataSet, &Mail_InfoDataSet}, QString());
        work.commit();
    }
}

// Returns true only if at least one flag really changed, so a caller can tell whether there is
// anything to refresh.
bool TMailManagerDMForm::SetMailReaded(const QStringList &Mail_ID, bool Readed)
{
    bool changed = false;
    for (const QString &id : Mail_ID) {
        if (!Mail_InfoDataSet.Active() || !Mail_InfoDataSet.Locate(QStringLiteral("Mail_Info_ID"), id))
            continue;
        // Mails already in the wanted state are skipped, which keeps them out of the change and
        // avoids a database call when none is left.
        if (Mail_InfoDataSet.FieldByName(QStringLiteral("Mail_Info_Readed")).Value().toBool() == Readed)
            continue;
        Mail_InfoDataSet.Edit();
        Mail_InfoDataSet.FieldByName(QStringLiteral("Mail_Info_Readed")).setValue(Readed);
        Mail_InfoDataSet.Post();
        changed = true;
    }
    // All changed rows go out in one update after the loop, unlike DoMail, which writes after each
    // mail.
    if (changed)
        DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"), {&Mail_InfoDataSet},
                                      QString());
    return changed;
}

// Splits the server's uids into those to fetch, which are returned, and those this account has
// stored, whose sizes go to storedHere if the caller asks for them. The returned uids keep the
// order of AllMailList.
QStringList TMailManagerDMForm::FilterNewMail(const QString &AMail_Config_ID, const QStringList &AllMailList,
                                              QHash<QString, qint64> *storedHere)
{
    if (AllMailList.isEmpty())
        return {};
    // Only the ids in question are looked up, not the whole index.
    QStringList texts;
    // Each uid is looked up in two forms, the index text that includes the account and the bare
    // uid, so two uids put four literals into the query.
    for (const QString &uid : AllMailList)
        texts << kzQuotedLiteral(IndexText(uid, AMail_Config_ID)) << kzQuotedLiteral(uid);
    KzDataSet known;
    known.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_KnownMailID"), {}, {},
                                             QStringLiteral("&Mail_Index_Text"), {texts.join(QLatin1Char(','))}));
    QSet<QString> stored;
    for (known.First(); !known.Eof(); known.Next())
        stored.insert(kzFieldText(known, QStringLiteral("Mail_Index_Text")));
    QStringList fresh, indexedHere;
    for (const QString &uid : AllMailList) {
        // Only the form with the account shows that the mail was stored for this very account. A
        // match on the bare uid keeps the mail from being fetched again but does not put it into
        // storedHere.
        const bool here = stored.contains(IndexText(uid, AMail_Config_ID));
        if (here)
            indexedHere << uid;
        if (!here && !stored.contains(uid))
            fresh << uid;
    }
    // StoredCopies builds its query from the uids, so it is not called with none. In that case the
    // caller's hash stays as it was, which means it should be passed in empty.
    if (storedHere && !indexedHere.isEmpty())
        *storedHere = StoredCopies(AMail_Config_ID, indexedHere);
    return fresh;
}

QHash<QString, qint64> TMailManagerDMForm::StoredCopies(const QString &AMail_Config_ID, const QStringList &uids)
{
    // The database knows a stored mail by its index text, while the caller thinks in server uids.
    // This map leads from the one back to the other when the result is read.
    QHash<QString, QString> uidOf;
    QStringList keys;
    for (const QString &uid : uids) {
        const QString key = IndexText(uid, AMail_Config_ID);
        uidOf.insert(key, uid);
        keys << kzQuotedLiteral(key);
    }
    KzDataSet copies;
    copies.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_StoredMailSource"), {}, {},
                                              QStringLiteral("&Mail_Config_ID,&Mail_Info_ID"),
                                              QVariantList{kzQuotedLiteral(AMail_Config_ID), keys.join(u',')}));
    QHash<QString, qint64> sizes;
    for (copies.First(); !copies.Eof(); copies.Next()) {
        // A null size is returned as -1. The caller can so tell three cases apart: a known size, a
        // mail stored without a size, and a uid that is missing from the hash because no row came
        // back.
        const QVariant size = copies.FieldByName(QStringLiteral("Mail_AttachmentInfo_Size")).Value();
        // A row whose id was not asked for gives an empty uid here and is left out.
        const QString uid = uidOf.value(kzFieldText(copies, QStringLiteral("Mail_Info_ID")));
        if (!uid.isEmpty())
            sizes.insert(uid, kzIsNull(size) || !size.isValid() ? qint64(-1) : size.toLongLong());
    }
    return sizes;
}

// ------------------------------------------------------------------ activities

QString TMailManagerDMForm::GetEMail(const QString &AStr)
{
    // Takes the part after the first opening bracket and drops the last character, the closing
    // bracket: from "Name <box>" come "box>" and then "box". Text without a bracket is used whole.
    // Whatever fails IsEmailAddress comes back as an empty string, which MailToActivity takes as
    // nothing to do.
    QString address = AStr;
    const qsizetype open = AStr.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        address = AStr.mid(open + 1);
        address.chop(1);
    }
    address = address.trimmed();
    return IsEmailAddress(address) ? address : QString();
}

// Records the mail as an activity of the customer or partner its address belongs to, and does
// nothing if the address is invalid or unknown. lookedUp is an optional cache from address to
// party, shared over a batch so that many mails from one sender cost one query.
void TMailManagerDMForm::MailToActivity(const TMail_Info &mail, QHash<QString, QVariantMap> *lookedUp)
{
    // An id that parses as a GUID marks a sent mail, whose other party is the recipient. Any other
    // id marks a received mail, whose other party is the sender. Changing how mail ids are made
    // would turn this choice around.
    const bool sent = !QUuid::fromString(mail.Mail_Info_ID).isNull();
    const QString address = GetEMail(sent ? mail.Mail_Info_To : mail.Mail_Info_Form);
    if (address.isEmpty())
        return;
    QVariantMap party;
    if (lookedUp && lookedUp->contains(address)) {
        party = lookedUp->value(address);
    } else {
        // The address is a value bound into a like pattern, whatever it holds.
        KzDataSet found;
        found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetCustomer"), {}, {},
                                                 QStringLiteral("&mail"), {address}));
        // Only the first match counts when several contacts fit the address.
        found.First();
        if (!found.Eof())
            for (const char *field : {"Cust_ID", "ContactType", "Contact_Name"})
                party.insert(QString::fromLatin1(field), kzFieldText(found, QString::fromLatin1(field)));
        // The result is cached even when nothing was found, so an unknown sender is also looked up
        // just once per batch.
        if (lookedUp)
            lookedUp->insert(address, party);
    }
    if (party.isEmpty())
        return;
    MailToActivityOf(mail, sent, party);
}

// Writes the activity and the row that links it to the party, then updates the party's last
// contact time. It opens no unit itself; during a receive it runs inside the one of MailsReceived,
// so the activity is undone along with the mail.
void TMailManagerDMForm::MailToActivityOf(const TMail_Info &mail, bool sent, const QVariantMap &found)
{
    const QString party = found.value(QStringLiteral("Cust_ID")).toString();
    const QString kind = found.value(QStringLiteral("ContactType")).toString();
    KzDataSet active, links;
    active.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Active"),
                                              {QStringLiteral("Cust_Active_ID")}, {NewGUIDText()}));
    links.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetCust_Active_List"),
                                             {QStringLiteral("Cust_Active_List_ID")}, {NewGUIDText()}));
    // The id is made once and put into both rows, as it is what joins the link to its activity.
    const QString activeId = NewGUIDText();
    const QDateTime now = DM_ClientForm->GetDateTime();
    active.Append();
    setText(active, "Cust_ID", party);
    setText(active, "Cust_Active_ID", activeId);
    active.FieldByName(QStringLiteral("Cust_Active_Edit")).setValue(true);
    setText(active, "User_ID", DM_ClientForm->User_ID());
    setText(active, "User_Name", DM_ClientForm->User_Name());
    // Start and end get the same moment, so the activity marks a point in time and has no
    // duration.
    active.FieldByName(QStringLiteral("Cust_Active_Start")).setValue(now);
    active.FieldByName(QStringLiteral("Cust_Active_End")).setValue(now);
    active.FieldByName(QStringLiteral("Cust_Active_Done")).setValue(false);
    active.FieldByName(QStringLiteral("IsScheduler")).setValue(false);
    setText(active, "Contact_Name", found.value(QStringLiteral("Contact_Name")).toString(), 100);
    setText(active, "Cust_Active_Name",
            kzUiText(sent ? QStringLiteral("MailManagerForm_PopupMenuSend")
                          : QStringLiteral("MailManagerForm_PopupMenuReceive")));
    setText(active, "Cust_Active_Msg", mail.Mail_Info_Subject);
    active.Post();
    links.Append();
    setText(links, "Cust_Active_List_ID", NewGUIDText());
    setText(links, "Cust_Active_ID", activeId);
    setText(links, "Cust_ID", party);
    links.FieldByName(QStringLiteral("Active_Type")).setValue(0);
    links.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                  QStringLiteral("Cust_Active_ID,Cust_Active_List_ID"), {&active, &links}, QString());
    // Customers and channels are named by their kind; every other kind, an empty one included, is
    // handled as a provider.
    if (kind == QStringLiteral("Customer"))
        KzCustomersFace::get().UpdateCust_LastTime(party);
    else if (kind == QStringLiteral("Channel"))
        KzPartnersFace::get().UpdateChannel_LastTime(party);
    else
        KzPartnersFace::get().UpdateProvide_LastTime(party);
}

// ------------------------------------------------------------------ accounts

QString TMailManagerDMForm::SealPassword(const QString &plain)
{
    return kzSealAccountPassword(plain);
}

QString TMailManagerDMForm::UnsealPassword(const QString &stored)
{
    return kzUnsealAccountPassword(stored);
}

// The new row is not posted before the dialog runs. It stays in append state until SaveMailConfig
// posts it or MailConfig_Cancel drops it.
void TMailManagerDMForm::MailConfig_New()
{
    MailConfigDataSet.Append();
    setText(MailConfigDataSet, "Mail_Config_ID", NewGUIDText());
    setText(MailConfigDataSet, "User_ID", DM_ClientForm->User_ID());
    // 25 and 110 are the standard SMTP and POP3 ports without encryption, in keeping with
    // Mail_Config_SSL being false below. Changing one default calls for a look at the other.
    MailConfigDataSet.FieldByName(QStringLiteral("Mail_Config_SMTPPort")).setValue(25);
    MailConfigDataSet.FieldByName(QStringLiteral("Mail_Config_POPPort")).setValue(110);
    MailConfigDataSet.FieldByName(QStringLiteral("Mail_Config_Cycle")).setValue(0);
    MailConfigDataSet.FieldByName(QStringLiteral("Mail_Config_SMTPValidate")).setValue(true);
    MailConfigDataSet.FieldByName(QStringLiteral("Mail_Config_POPDelete")).setValue(true);
    MailConfigDataSet.FieldByName(QStringLiteral("Mail_Config_SSL")).setValue(false);
    MailConfigDataSet.FieldByName(QStringLiteral("Mail_Config_Selected")).setValue(false);
    kzModuleDialogs().run(QString::fromLatin1(AccountDialog), this);
}

void TMailManagerDMForm::MailConfig_Edit()
{
    if (MailConfigDataSet.IsEmpty())
        return;
    // The row is put into edit state before the dialog opens, so that MailConfig_Cancel can
    // restore its values.
    MailConfigDataSet.Edit();
    kzModuleDialogs().run(QString::fromLatin1(AccountDialog), this);
}

// Checks the current account row and shows the message itself, so callers only have to stop on
// false. It changes nothing in the row.
bool TMailManagerDMForm::CheckMailConfig()
{
    static const char *const required[] = {
        "Mail_Config_Name",      "Mail_Config_Address", "Mail_Config_SMTPServer", "Mail_Config_SMTPPort",
        "Mail_Config_POPServer", "Mail_Config_POPPort", "Mail_Config_POPAccount", "Mail_Config_POPPassword",
    };
    for (const char *field : required) {
        QString value = kzFieldText(MailConfigDataSet, QString::fromLatin1(field)).trimmed();
        // The password is unsealed for the test, so what counts is whether there is a password and
        // not whether its sealed form has any characters.
        if (qstrcmp(field, "Mail_Config_POPPassword") == 0)
            value = UnsealPassword(value);
        if (value.isEmpty()) {
            KzClientMessages::showError(kzUiText(QStringLiteral("MailConfigForm_CheckData")));
            return false;
        }
    }
    KzDataSet same;
    // The second condition leaves out the account's own row. Without it, editing an existing
    // account would always find its own address and be refused.
    same.setData(
        DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailExisted"),
                                   {QStringLiteral("Mail_Config_Address"), QStringLiteral("Mail_Config_ID<>")},
                                   {kzFieldText(MailConfigDataSet, QStringLiteral("Mail_Config_Address")).trimmed(),
                                    kzFieldText(MailConfigDataSet, QStringLiteral("Mail_Config_ID"))}));
    if (!same.IsEmpty()) {
        KzClientMessages::showError(kzUiText(QStringLiteral("MailConfigForm_Existed")));
        return false;
    }
    return true;
}

void TMailManagerDMForm::MailConfig_Save()
{
    SaveMailConfig();
}

// Returns true when the account is saved or there was nothing to save. False means the check
// failed and its message was shown; the row is then still as the user left it and can be
// corrected.
bool TMailManagerDMForm::SaveMailConfig()
{
    // An unfinished edit shows only in the state and a posted one only in the change count, so
    // both are tested before the save is skipped.
    if (MailConfigDataSet.State() == KzDataSetState::Browse && MailConfigDataSet.ChangeCount() == 0)
        return true;
    if (!CheckMailConfig())
        return false;
    // Names and addresses without stray blanks; the password sealed.
    for (const char *field : {"Mail_Config_Name", "Mail_Config_Address", "Mail_Config_SMTPServer",
                              "Mail_Config_POPServer", "Mail_Config_POPAccount"})
        setText(MailConfigDataSet, field, kzFieldText(MailConfigDataSet, QString::fromLatin1(field)).trimmed());
    // Sealing comes after the check and before the row is posted, so the sealed form is what goes
    // into the change sent to the database.
    setText(MailConfigDataSet, "Mail_Config_POPPassword",
            SealPassword(kzFieldText(MailConfigDataSet, QStringLiteral("Mail_Config_POPPassword"))));
    // Ends the open append or edit, so that the row is part of the change that UpdateData sends.
    MailConfigDataSet.CheckBrowseMode();
    DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Config"), QStringLiteral("Mail_Config_ID"), {&MailConfigDataSet},
                                  QString());
    return true;
}

void TMailManagerDMForm::MailConfig_Cancel()
{
    // The open edit is dropped first, then the changes that were posted but not yet sent.
    MailConfigDataSet.Cancel();
    MailConfigDataSet.CancelUpdates();
}

void TMailManagerDMForm::MailConfig_Delete()
{
    if (MailConfigDataSet.IsEmpty())
        return;
    const QString name = kzFieldText(MailConfigDataSet, QStringLiteral("Mail_Config_Name"));
    if (QueryMessage(kzFormatS(kzUiText(QStringLiteral("MailConfigForm_DeleteQuery")), {name}))
        != KzClientMessages::Yes)
        return;
    const QString id = kzFieldText(MailConfigDataSet, QStringLiteral("Mail_Config_ID"));
    // The database is changed first. If that throws, the account stays in the dataset and the user
    // still sees it.
    DM_DataAccessForm->ExecSQL(QStringLiteral("MailManagerDM_DeleteMailConfig"), {}, {},
                               QStringLiteral("&Mail_Config_ID"), {kzQuotedLiteral(id)}, QString());
    // The row is already gone from the database, so it is removed without a change entry;
    // otherwise the next save of accounts would send the deletion again.
    MailConfigDataSet.DeleteUnlogged();
}

void TMailManagerDMForm::SetProxyConfig()
{
    kzModuleDialogs().run(QString::fromLatin1(ProxyDialog), this);
}

// The proxy is switched on by having a row and off by having none; GetReceiveConfig reads it that
// way. Only the dataset changes here, so ProxyConfig_Save has to follow, or ProxyConfig_Cancel to
// undo it. If the wanted state is already there, nothing happens.
void TMailManagerDMForm::UsedProxyConfig(bool Used)
{
    if (Used && ProxyConfigDataSet.IsEmpty()) {
        ProxyConfigDataSet.Append();
        setText(ProxyConfigDataSet, "Mail_ProxyConfig_ID", NewGUIDText());
        setText(ProxyConfigDataSet, "User_ID", CurrentUser_ID);
        ProxyConfigDataSet.FieldByName(QStringLiteral("Mail_ProxyConfig_Authentication")).setValue(true);
        setText(ProxyConfigDataSet, "Mail_ProxyConfig_Version", QStringLiteral("Socket5"));
        ProxyConfigDataSet.Post();
    } else if (!Used && !ProxyConfigDataSet.IsEmpty()) {
        ProxyConfigDataSet.First();
        ProxyConfigDataSet.Delete();
    }
}

bool TMailManagerDMForm::CheckProxyConfig()
{
    // No row means that no proxy is used, which is a valid setting. The password is not among the
    // required fields below.
    if (ProxyConfigDataSet.IsEmpty())
        return true;
    for (const char *field :
         {"Mail_ProxyConfig_Version", "Mail_ProxyConfig_Host", "Mail_ProxyConfig_Port", "Mail_ProxyConfig_User"}) {
        if (kzFieldText(ProxyConfigDataSet, QString::fromLatin1(field)).trimmed().isEmpty()) {
            KzClientMessages::showError(kzUiText(QStringLiteral("Mail_ProxyConfig_CheckData")));
            return false;
        }
    }
    return true;
}

void TMailManagerDMForm::ProxyConfig_Save()
{
    // The open edit is posted before the check. If the check fails, nothing is sent, and the
    // posted change stays in the dataset until it is corrected or cancelled.
    ProxyConfigDataSet.CheckBrowseMode();
    if (!CheckProxyConfig())
        return;
    if (!ProxyConfigDataSet.IsEmpty()) {
        const QString stored = kzFieldText(ProxyConfigDataSet, QStringLiteral("Mail_ProxyConfig_Password"));
        // A password the user did not touch is still in sealed form. The test keeps it from being
        // sealed a second time, after which one unsealing would no longer give the password back.
        if (!stored.isEmpty() && !KzSecretBox::isSealed(stored)) {
            ProxyConfigDataSet.Edit();
            setText(ProxyConfigDataSet, "Mail_ProxyConfig_Password", SealPassword(stored));
            ProxyConfigDataSet.Post();
        }
    }
    // Sent even when the dataset is empty, since that is how the deletion made by
    // UsedProxyConfig(false) reaches the database.
    DM_DataAccessForm->UpdateData(QStringLiteral("Mail_ProxyConfig"), QStringLiteral("Mail_ProxyConfig_ID"),
                                  {&ProxyConfigDataSet}, QString());
}

void TMailManagerDMForm::ProxyConfig_Cancel()
{
    ProxyConfigDataSet.Cancel();
    ProxyConfigDataSet.CancelUpdates();
}

// Builds the connection settings from the account row with the password in plain form. An unknown
// id gives a default TMailConfig and no error. The proxy is filled only if the caller passes one
// and a proxy row exists, so IsUsed otherwise keeps the caller's value.
TMailConfig TMailManagerDMForm::GetReceiveConfig(const QString &AMail_Config_ID, TProxyConfig *proxy)
{
    TMailConfig config;
    const QVariantMap row = MailConfigDataSet.ValuesByKey(QStringLiteral("Mail_Config_ID"), AMail_Config_ID);
    if (!row.isEmpty()) {
        config.POPServer = row.value(QStringLiteral("Mail_Config_POPServer")).toString().trimmed();
        config.POPPort = row.value(QStringLiteral("Mail_Config_POPPort")).toInt();
        config.SMTPServer = row.value(QStringLiteral("Mail_Config_SMTPServer")).toString().trimmed();
        config.SMTPPort = row.value(QStringLiteral("Mail_Config_SMTPPort")).toInt();
        config.Account = row.value(QStringLiteral("Mail_Config_POPAccount")).toString();
        config.Password = UnsealPassword(row.value(QStringLiteral("Mail_Config_POPPassword")).toString());
        config.POPDelete = row.value(QStringLiteral("Mail_Config_POPDelete")).toBool();
        config.SMTPValidate = row.value(QStringLiteral("Mail_Config_SMTPValidate")).toBool();
        config.UseSSL = row.value(QStringLiteral("Mail_Config_SSL")).toBool();
    }
    if (proxy && !ProxyConfigDataSet.IsEmpty()) {
        ProxyConfigDataSet.First();
        proxy->IsUsed = true;
        proxy->Version = kzFieldText(ProxyConfigDataSet, QStringLiteral("Mail_ProxyConfig_Version"));
        proxy->Host = kzFieldText(ProxyConfigDataSet, QStringLiteral("Mail_ProxyConfig_Host"));
        proxy->Port = ProxyConfigDataSet.FieldByName(QStringLiteral("Mail_ProxyConfig_Port")).Value().toInt();
        proxy->User = kzFieldText(ProxyConfigDataSet, QStringLiteral("Mail_ProxyConfig_User"));
        proxy->Password = UnsealPassword(kzFieldText(ProxyConfigDataSet, QStringLiteral("Mail_ProxyConfig_Password")));
    }
    return config;
}

// ------------------------------------------------------------------ receiving

qint64 TMailManagerDMForm::MailSizeLimit()
{
    return g_mailSizeLimit;
}

void TMailManagerDMForm::setMailSizeLimit(qint64 bytes)
{
    // The limit is atomic, so it can be set while another thread reads it. ReceiveMail copies it
    // into the account at the start, so a change applies to later receives and not to a running
    // one.
    g_mailSizeLimit = bytes;
}

void TMailManagerDMForm::ReceiveMail(const QString &MailConfigID, bool IsAuto)
{
    // An entry in FReceiveList means that the account is being received. A second request is
    // dropped until ReceiveComplete removes the entry, so two threads never fetch the same mailbox
    // for this module.
    if (MailConfigID.isEmpty() || FReceiveList.contains(MailConfigID))
        return;
    KzMailReceiveAccount account;
    account.Mail_Config_ID = MailConfigID;
    // Settings, temporary folder and size limit are collected here before the thread exists, so it
    // is handed finished values and need not read the datasets for them.
    account.config = GetReceiveConfig(MailConfigID);
    account.IsAuto = IsAuto;
    account.tempFolder = DM_ClientForm->GetTempDir();
    account.sizeLimit = MailSizeLimit();
    auto *thread = new KzMailReceiveThread(this, account);
    FReceiveList.insert(MailConfigID, thread);
    // Every receive shows its progress window, also an automatic one.
    auto *progress = new TMailProgressForm;
    progress->setThread(thread);
    progress->Label1->setText(account.config.Account);
    progress->show();
    // Emitted before start, so that listeners can connect to the thread before it does anything.
    Q_EMIT receiveStarted(thread);
    thread->start();
}

void TMailManagerDMForm::ReceiveAll(const QString &AUser_ID, bool IsAuto)
{
    // The ids are collected first, because the loop depends on the dataset's current row and
    // should be over before ReceiveMail uses the same dataset.
    QStringList accounts;
    for (MailConfigDataSet.First(); !MailConfigDataSet.Eof(); MailConfigDataSet.Next())
        if (kzFieldText(MailConfigDataSet, QStringLiteral("User_ID")) == AUser_ID)
            accounts << kzFieldText(MailConfigDataSet, QStringLiteral("Mail_Config_ID"));
    for (const QString &id : accounts)
        ReceiveMail(id, IsAuto);
}

void TMailManagerDMForm::CancelReceiving()
{
    // Works on a copy of the list, so entries removed meanwhile do not disturb the loops. The
    // QPointer turns null when its thread is deleted, hence the tests.
    const QList<QPointer<KzMailReceiveThread>> threads = FReceiveList.values();
    for (const QPointer<KzMailReceiveThread> &t : threads)
        if (t)
            t->Shutdown();
    // The waiting is a second loop so that all threads are told to stop before the first wait.
    // They then end side by side and the total is about the slowest one, not the sum of all.
    for (const QPointer<KzMailReceiveThread> &t : threads)
        if (t)
            t->wait();
    FReceiveList.clear();
}

void TMailManagerDMForm::MailReceived(TMail_Info &mail)
{
    QHash<QString, QVariantMap> lookedUp;
    // The mail is moved into the list, so the caller must not rely on its contents after the call.
    // The type and save date are set on the moved mail as well.
    QList<TMail_Info> one{std::move(mail)};
    const QStringList errors = MailsReceived(one, lookedUp);
    // One mail went in, so there is exactly one entry, and an empty text means that it was stored.
    // A failure is turned back into an exception for callers that handle a single mail.
    if (!errors.constFirst().isEmpty())
        throw KzError(errors.constFirst());
}

// Returns one text for each mail, in the order of the list: empty if the mail was stored,
// otherwise the reason. Failed saves are reported this way and not thrown, so the caller has to
// check each entry before it treats a mail as stored.
QStringList TMailManagerDMForm::MailsReceived(QList<TMail_Info> &mails, QHash<QString, QVariantMap> &lookedUp)
{
    // The time is read once, so all mails of a batch carry the same save date.
    const QDateTime now = DM_ClientForm->GetDateTime();
    for (TMail_Info &mail : mails) {
        mail.Mail_Info_Type = QStringLiteral("1");
        mail.Mail_Info_SaveDate = now;
    }
    // The mails and their activities in one unit, one durable commit for
    // all: a failure leaves none of them, so none is deleted on the server.
    auto store = [&](const QList<TMail_Info> &some) {
        KzUnitOfWork work(*DM_DataAccessForm);
        SaveReceivedMails(some);
        for (const TMail_Info &mail : some)
            MailToActivity(mail, &lookedUp);
        work.commit();
    };
    // A KzError brings its own message for the user. Other standard exceptions get a general text,
    // so technical wording does not reach the dialog.
    auto why = [](const std::exception_ptr &failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const KzError &e) {
            return e.message();
        } catch (const std::exception &) {
        }
        return kzUiText(QStringLiteral("MailReceive_SaveFailed"));
    };
    QStringList errors(mails.size());
    std::exception_ptr failure;
    try {
        store(mails);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // With a single mail, saving it alone would only repeat what just failed, so the reason is
        // recorded at once.
        if (mails.size() == 1) {
            errors[0] = why(failure);
        } else {
            // One mail the store refuses keeps no other out: each on its own.
            qCWarning(lcMailStore) << "the mails of a receive are saved one by one after a failed save";
            // If the second of three mails is refused, the joint save stores none. This loop then
            // stores the first and third in units of their own, and errors ends up as empty,
            // reason, empty.
            for (qsizetype i = 0; i < mails.size(); ++i) {
                try {
                    store({mails.at(i)});
                } catch (...) {
                    errors[i] = why(std::current_exception());
                }
            }
        }
    }
    // The signals wait until all saving is over, so a listener that reads the mail from the
    // database finds it committed.
    for (qsizetype i = 0; i < mails.size(); ++i)
        if (errors.at(i).isEmpty())
            Q_EMIT mailStored(mails.at(i).Mail_Info_ID);
    return errors;
}

void TMailManagerDMForm::ReceiveComplete(const QString &AMail_Config_ID, int count, bool IsAuto,
                                         const QStringList &failures)
{
    // Removed first, so that the account can be received again even from a slot of receiveFinished
    // or while a message is open.
    FReceiveList.remove(AMail_Config_ID);
    const QVariantMap row = MailConfigDataSet.ValuesByKey(QStringLiteral("Mail_Config_ID"), AMail_Config_ID);
    const QString name = row.value(QStringLiteral("Mail_Config_Name")).toString();
    // A pass that never connected has no count to tell: its one message is
    // why (a refused password, no server), not a timeout beside it.
    if (count >= 0)
        ShowMailNotice(name, count, IsAuto, true);
    Q_EMIT receiveFinished(name, count, IsAuto, failures);
    // What went wrong, after the notice: the connection, a mail that failed,
    // a mail left on the server for its size.
    if (!failures.isEmpty())
        KzClientMessages::showError(failures.join(QLatin1Char('\n')));
}

void TMailManagerDMForm::ShowMailNotice(const QString &accountName, int count, bool IsAuto, bool IsReceive, int failed)
{
    auto *notice = new TKzMSNPopForm(this);
    notice->Title = kzUiText(QStringLiteral("MailManagerDM_MSNPopCaption")) + QStringLiteral("  ") + accountName;
    // A count of -1 stands for a connection that timed out and is replaced by that text; other
    // counts are put into the receive or send message.
    notice->MessageText = count == -1 ? kzUiText(QStringLiteral("MailProgress_ConnectTimeOut"))
                                      : kzFormatS(kzUiText(IsReceive ? QStringLiteral("MailManagerDM_ReceiveCount")
                                                                     : QStringLiteral("MailManagerDM_SendCount")),
                                                  {QString::number(count)});
    // For sending with failures, the text chosen above is replaced by one that names both numbers,
    // the sent and the failed.
    if (!IsReceive && failed > 0)
        notice->MessageText = kzFormatS(kzUiText(QStringLiteral("MailManagerDM_SendCountFailed")),
                                        {QString::number(count), QString::number(failed)});
    notice->AnimateTime = 600;
    // The notice of an automatic run stays far longer than the 5000 of one the user started, so it
    // is still there for somebody who was away.
    notice->StayTime = IsAuto ? 90000000 : 5000;
    // The notice is deleted one second after closing and not inside its own callback, where it
    // would still be in use. The timer is bound to the notice, so it does nothing if the notice is
    // destroyed earlier, for example along with this module.
    notice->OnClose = [notice] { QTimer::singleShot(1000, notice, [notice] { notice->deleteLater(); }); };
    notice->Popup();
    LastNotice = notice;
}
