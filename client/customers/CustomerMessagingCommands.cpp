// Mail, short messages and the telephone for the current customer or contact,
// through the communication module's services.
#include <QRegularExpression>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/faces/KzMessagingServices.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

namespace {

void showMailNotFound()
{
    KzClientMessages::showInformation(kzUiText(QStringLiteral("CustomerForm_MailNotFound")));
}

// The lines of an address text, trimmed, empty ones dropped.
QStringList addressLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines << trimmed;
    return lines;
}

// A search of the mails whose sender contains any of the addresses; lines
// that are no mail address add nothing.
QList<IKzMessagingServices::MailSearchCondition> senderConditions(const QString &addresses)
{
    QList<IKzMessagingServices::MailSearchCondition> conditions;
    for (const QString &address : addressLines(addresses))
        if (IsEmailAddress(address))
            conditions.append({QStringLiteral("Mail_Info_Form"), address});
    return conditions;
}

void searchMail(const QString &addresses)
{
    const auto conditions = senderConditions(addresses);
    if (!conditions.isEmpty())
        KzMessagingFace::get().SearchMail(conditions);
}

} // namespace

QString TCustomerManagerDMForm::GetContactMailList()
{
    if (!kzHasRows(CustomerDataSet))
        return QString();
    GetDetailData(ctsContact);
    // Only this customer's contacts: while the detail may not load (a save
    // in progress) the list can still hold the previous customer's.
    const QString Cust_ID = kzFieldText(CustomerDataSet, "Cust_ID");
    QStringList mails;
    if (kzHasRows(ContactDataSet)) {
        const int recNo = ContactDataSet.RecNo();
        ContactDataSet.DisableControls();
        for (ContactDataSet.First(); !ContactDataSet.Eof(); ContactDataSet.Next()) {
            if (kzFieldText(ContactDataSet, "Cust_ID") != Cust_ID)
                continue;
            if (const QString mail = kzFieldText(ContactDataSet, "Contact_Mail"); !mail.isEmpty())
                mails << mail;
        }
        ContactDataSet.setRecNo(recNo);
        ContactDataSet.EnableControls();
    }
    if (mails.isEmpty())
        showMailNotFound();
    return mails.join(QLatin1Char('\r'));
}

void TCustomerManagerDMForm::SendMail()
{
    const QString mails = GetContactMailList();
    if (!mails.isEmpty())
        KzMessagingFace::get().CreateByMailAddress(addressLines(mails));
}

void TCustomerManagerDMForm::SearchMail()
{
    const QString mails = GetContactMailList();
    if (!mails.isEmpty())
        searchMail(mails);
}

void TCustomerManagerDMForm::SendNote()
{
    if (kzHasRows(CustomerDataSet))
        KzMessagingFace::get().CreateByCust_ID(kzFieldText(CustomerDataSet, "Cust_ID"));
}

void TCustomerManagerDMForm::SendMail_1()
{
    const QString mail = kzFieldText(ContactDataSet, "Contact_Mail");
    if (mail.trimmed().isEmpty()) {
        showMailNotFound();
        return;
    }
    KzMessagingFace::get().CreateByMailAddress(addressLines(mail));
}

void TCustomerManagerDMForm::SearchMail_1()
{
    const QString mail = kzFieldText(ContactDataSet, "Contact_Mail");
    if (!mail.trimmed().isEmpty())
        searchMail(mail);
}

void TCustomerManagerDMForm::SendNote_1()
{
    if (kzHasRows(ContactDataSet))
        KzMessagingFace::get().CreateByContact_ID(kzFieldText(ContactDataSet, "Contact_ID"));
}

void TCustomerManagerDMForm::ToPhone()
{
    IKzMessagingServices::PhoneRequest request;
    request.Cust_Type = kzUiText(QStringLiteral("IncomingForm_Customer"));
    request.Contact_Name = kzFieldText(ContactDataSet, "Contact_Name");
    request.Cust_Name = kzFieldText(CustomerDataSet, "Cust_Name");
    request.ContactDataSet = &ContactDataSet;
    request.AddActive = [this](const QString &Subject, const QString &Content, const QString &Shorthand_Record_ID) {
        AddCallActive(Subject, Content, Shorthand_Record_ID);
    };
    KzMessagingFace::get().ToPhone(request);
}
