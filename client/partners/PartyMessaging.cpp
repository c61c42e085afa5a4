// Reaching a party and its contacts: mail, mail search, short messages, the
// dial dialog, QQ and MSN through the communication module's face, calendar
// entries through the calendar's, and the call recordings of the activity
// lists through the customer module's player.
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzMailAddresses.h"
#include "client/partners/PartyManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

void showMailNotFound()
{
    KzClientMessages::showInformation(kzUiText(QStringLiteral("CustomerForm_MailNotFound")));
}

// Any kind other than Channel comes out as Provide, so a further KzPartyKind value would be filed
// as a supplier until it gets a branch here.
KzSchedulerServices::PartyKind calendarKind(KzPartyKind kind)
{
    return kind == KzPartyKind::Channel ? KzSchedulerServices::PartyKind::Channel
                                        : KzSchedulerServices::PartyKind::Provide;
}

// Wraps the AddEvent and AddBirthdayEvent calls below: their false result becomes a KzError with
// the no-calendar text, so no caller has to test the result itself.
void calendarInstalled(bool opened)
{
    if (!opened)
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

} // namespace

// Collects the trimmed, non-empty mails of the listed contacts and joins them with carriage
// returns: contacts holding "a", blanks and "b" give "a\rb". An empty result means the user has
// already been told that no mail was found, so callers simply stop without a message of their own.
QString TPartyManagerDMForm::GetContactMails()
{
    const bool partyRows = kzHasRows(PartyDataSet);
    // Without a party row the ID stays empty and the reload below is skipped, so no query runs
    // with an empty key.
    const QString partyId = partyRows ? CurrentPartyID() : QString();
    // The contacts of the current party: loaded when the list is closed or
    // empty, or still holds another party's (the tab not loaded yet).
    if (partyRows
        && (!ContactDataSet.Active() || ContactDataSet.IsEmpty()
            || kzFieldText(ContactDataSet, QStringLiteral("Cust_ID")) != partyId)) {
        // A contact still being edited is given up before its list is replaced by the queried
        // rows.
        if (kzEditing(ContactDataSet))
            ContactDataSet.Cancel();
        ContactDataSet.setData(
            DM_DataAccessForm->GetData(m_names.ContactQuery, {QStringLiteral("Cust_ID")}, {partyId}));
    }
    QStringList mails;
    if (kzHasRows(ContactDataSet)) {
        // The walk moves the current row, so its number is kept first. Controls are switched off
        // meanwhile, so that bound views do not follow the cursor through every contact.
        const int recNo = ContactDataSet.RecNo();
        ContactDataSet.DisableControls();
        for (ContactDataSet.First(); !ContactDataSet.Eof(); ContactDataSet.Next())
            if (const QString mail = kzFieldText(ContactDataSet, QStringLiteral("Contact_Mail")).trimmed();
                !mail.isEmpty())
                mails << mail;
        // The position is restored before the controls come back, so the views wake up on the
        // contact that was current before.
        ContactDataSet.setRecNo(recNo);
        ContactDataSet.EnableControls();
    }
    if (mails.isEmpty())
        showMailNotFound();
    return mails.join(QLatin1Char('\r'));
}

// Addresses all contacts of the party in one mail. SendMail_1 is the counterpart for the current
// contact alone.
void TPartyManagerDMForm::SendMail()
{
    const QString mails = GetContactMails();
    if (!mails.isEmpty())
        KzMessagingFace::get().CreateByMailAddress(kzAddressLines(mails));
}

void TPartyManagerDMForm::SearchMail()
{
    const QString mails = GetContactMails();
    if (!mails.isEmpty())
        kzSearchMailFrom(mails);
}

// Reads only the current contact and, unlike GetContactMails, does not load the list: a closed or
// empty list counts as a missing mail and brings up the same message.
void TPartyManagerDMForm::SendMail_1()
{
    const QString mail =
        kzHasRows(ContactDataSet) ? kzFieldText(ContactDataSet, QStringLiteral("Contact_Mail")).trimmed() : QString();
    if (mail.isEmpty()) {
        showMailNotFound();
        return;
    }
    KzMessagingFace::get().CreateByMailAddress(kzAddressLines(mail));
}

// Searches by the current contact's mail. A missing row or a blank mail ends it silently, whereas
// SendMail_1 shows a message in both cases.
void TPartyManagerDMForm::SearchMail_1()
{
    if (!kzHasRows(ContactDataSet))
        return;
    const QString mail = kzFieldText(ContactDataSet, QStringLiteral("Contact_Mail")).trimmed();
    if (!mail.isEmpty())
        kzSearchMailFrom(mail);
}

// The kind in m_names decides which table the ID belongs to, so the party's ID must go to the call
// for its own kind.
void TPartyManagerDMForm::SendNote()
{
    if (!kzHasRows(PartyDataSet))
        return;
    if (m_names.Kind == KzPartyKind::Channel)
        KzMessagingFace::get().CreateByChannel_ID(CurrentPartyID());
    else
        KzMessagingFace::get().CreateByProvide_ID(CurrentPartyID());
}

// Needs a current party as well as a current contact, although only the contact's ID is passed on.
// The kind again selects the matching call.
void TPartyManagerDMForm::SendNote_1()
{
    if (!kzHasRows(PartyDataSet) || !kzHasRows(ContactDataSet))
        return;
    const QString contactId = kzFieldText(ContactDataSet, QStringLiteral("Contact_ID"));
    if (m_names.Kind == KzPartyKind::Channel)
        KzMessagingFace::get().CreateByChannelContact_ID(contactId);
    else
        KzMessagingFace::get().CreateByProvideContact_ID(contactId);
}

// Hands over the field itself rather than its text. Nothing happens without the client form or a
// contact row.
void TPartyManagerDMForm::Contact_QQ()
{
    if (DM_ClientForm && kzHasRows(ContactDataSet))
        DM_ClientForm->OpenQQ(ContactDataSet.FieldByName(QStringLiteral("Contact_QQ")));
}

void TPartyManagerDMForm::Contact_MSN()
{
    if (DM_ClientForm && kzHasRows(ContactDataSet))
        DM_ClientForm->OpenMSN(ContactDataSet.FieldByName(QStringLiteral("Contact_MSN")));
}

// Gathers the names for the dial dialog and gives it a callback that records the call as an
// activity. Missing rows only leave the names empty; the dialog is requested all the same.
void TPartyManagerDMForm::ToPhone()
{
    IKzMessagingServices::PhoneRequest request;
    request.Cust_Type = kzUiText(m_names.PhoneKindKey);
    request.Contact_Name =
        kzHasRows(ContactDataSet) ? kzFieldText(ContactDataSet, QStringLiteral("Contact_Name")) : QString();
    request.Cust_Name = kzHasRows(PartyDataSet) ? kzFieldText(PartyDataSet, m_names.NameField) : QString();
    // This is a pointer to the module's own list, not a copy, so the module has to exist as long
    // as the request is in use.
    request.ContactDataSet = &ContactDataSet;
    const QString partyId = kzHasRows(PartyDataSet) ? CurrentPartyID() : QString();
    request.AddActive = [this, partyId](const QString &Subject, const QString &Content,
                                        const QString &Shorthand_Record_ID) {
        // The callback receives subject, content, record ID, while AddPhoneActive takes the record
        // ID before the content. All are QString, so the compiler would not notice a swap.
        AddPhoneActive(partyId, Subject, Shorthand_Record_ID, Content);
    };
    KzMessagingFace::get().ToPhone(request);
}

// Appends one activity with title, message and recording ID to the open activity list and posts it
// at once. Without a party row nothing is written.
void TPartyManagerDMForm::AddPhoneActive(const QString &, const QString &ActiveTitle,
                                         const QString &Shorthand_Record_ID, const QString &MSG)
{
    if (!kzHasRows(PartyDataSet))
        return;
    // The list may still be closed if its tab was not shown yet; it has to be open before a row
    // can be appended.
    if (!ActiveDataSet.Active())
        loadActivities(false, {m_names.ActiveQuery, m_names.ActiveListQuery}, CurrentPartyID());
    // Drops a half-finished edit, so that the Post below concerns the call's row only.
    if (kzEditing(ActiveDataSet))
        ActiveDataSet.Cancel();
    ActiveDataSet.Append();
    // The dial dialog names the call "去电" when it gives no subject.
    ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Name"))
        .setValue(ActiveTitle.isEmpty() ? kzUiText(QStringLiteral("IncomingForm_ActiveTitleToPhone")) : ActiveTitle);
    ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Msg")).setValue(MSG);
    ActiveDataSet.FieldByName(QStringLiteral("Shorthand_Record_ID")).setValue(Shorthand_Record_ID);
    // Has to be constructed before Post, otherwise an exception thrown there would pass without
    // the cancel.
    const KzRestoreOnFailure onFailure([&] {
        // A refused call activity leaves nothing pending behind.
        if (kzEditing(ActiveDataSet))
            ActiveDataSet.Cancel();
    });
    ActiveDataSet.Post();
}

// Names the party but no contact. Without a party row the name is empty, yet the entry keeps the
// kind of this module.
void TPartyManagerDMForm::AddSchedulerEvent()
{
    const QString name = kzHasRows(PartyDataSet) ? kzFieldText(PartyDataSet, m_names.NameField) : QString();
    calendarInstalled(KzSchedulerServices::AddEvent(calendarKind(m_names.Kind), NewGUIDText(), QString(), QString(),
                                                    name, QString(), QString()));
}

// Names both the party and the current contact; a missing contact row just leaves that name empty.
void TPartyManagerDMForm::AddSchedulerEvent_1()
{
    if (!kzHasRows(PartyDataSet)) {
        // Without a party the entry names nobody; the calendar files an
        // entry without a name as a supplier's.
        calendarInstalled(KzSchedulerServices::AddEvent(KzSchedulerServices::PartyKind::Provide, NewGUIDText(),
                                                        QString(), QString(), QString(), QString(), QString()));
        return;
    }
    const QString contact =
        kzHasRows(ContactDataSet) ? kzFieldText(ContactDataSet, QStringLiteral("Contact_Name")) : QString();
    calendarInstalled(KzSchedulerServices::AddEvent(calendarKind(m_names.Kind), NewGUIDText(), QString(), QString(),
                                                    kzFieldText(PartyDataSet, m_names.NameField), contact, QString()));
}

// Adds a reminder for the current contact's birthday. Without a party it falls back to the plain
// entry of AddSchedulerEvent_1, and without a usable birthday it throws before the calendar is
// called.
void TPartyManagerDMForm::AddSchedulerEvent_2()
{
    if (!kzHasRows(PartyDataSet)) {
        AddSchedulerEvent_1();
        return;
    }
    const KzField *birthday =
        kzHasRows(ContactDataSet) ? ContactDataSet.FindField(QStringLiteral("Contact_Birthday")) : nullptr;
    // The order of the tests counts: the pointer is null without a contact row or without the
    // field, and only then may the value be looked at.
    if (!birthday || birthday->IsNull() || !birthday->AsDateTime().isValid())
        throw KzError(kzUiText(QStringLiteral("ContactForm_AddRemindError")));
    calendarInstalled(KzSchedulerServices::AddBirthdayEvent(
        calendarKind(m_names.Kind), NewGUIDText(), QString(), QString(), kzFieldText(PartyDataSet, m_names.NameField),
        kzFieldText(ContactDataSet, QStringLiteral("Contact_Name")), birthday->AsDateTime().date()));
}

// Gives the recording ID of the current row in the visible activity list. Tab value 1 reads
// ActiveDataSet, 0 gives an empty text, and any other value reads ActivedDataSet. A closed or
// empty list, or one lacking the field, also gives an empty text, which RecordPlay and RecordSave
// take as nothing to do.
QString TPartyManagerDMForm::GetActiveRecordID() const
{
    const int shown = ShownActivityTab();
    const KzDataSet &list = shown == 1 ? ActiveDataSet : ActivedDataSet;
    if (shown == 0 || !list.Active() || list.IsEmpty())
        return QString();
    const KzField *field = list.FindField(QStringLiteral("Shorthand_Record_ID"));
    return field ? field->AsString() : QString();
}

void TPartyManagerDMForm::RecordPlay()
{
    if (const QString id = GetActiveRecordID(); !id.isEmpty())
        KzCustomersFace::get().RecordPlayEx(id);
}

// Takes no ID, so it works even when the selection has moved to another row since playing began.
void TPartyManagerDMForm::RecordStop()
{
    KzCustomersFace::get().RecordStopEx();
}

void TPartyManagerDMForm::RecordSave()
{
    if (const QString id = GetActiveRecordID(); !id.isEmpty())
        KzCustomersFace::get().RecordSaveEx(id);
}
